/*
 * Turns each key typed into a date picker's dd-MMM-yyyy text into a step: a date to take, a
 * refusal, or nothing yet. type() sends a key to typeWhole when the whole text was selected, else
 * to the separator, digit or letter handler. Those gather characters in Typed for the current Part
 * and call take() once complete() says no further digit fits, or when a separator or settle() ends
 * the part. take() builds the shown date with only that part replaced and clears Typed either way.
 * text() and selection() rebuild the field from the shown date and the pending characters.
 */
#include "DateTyping.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>

namespace {

// A whole date typed longer than this cannot be one; the key is refused.
constexpr int kMaxWholeText = 32;

bool isDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Characters that end a part, as the desktop's date pickers take them.
bool isSeparator(QChar c) {
    return c == QLatin1Char('-') || c == QLatin1Char('/') || c == QLatin1Char('.') ||
           c == QLatin1Char(',') || c == QLatin1Char(' ');
}

// The C locale's short names, so the field reads and writes the same abbreviations whatever the
// user's locale.
QString monthName(int month) {
    return QLocale::c().monthName(month, QLocale::ShortFormat);
}

// The first month whose name starts with the letters, ignoring case; 0 when none does.
int monthOf(const QString& letters) {
    // Months are tried in calendar order, so "ma" gives 3 (Mar) before May and "ju" gives 6 (Jun)
    // before Jul.
    for (int month = 1; month <= 12; ++month) {
        if (monthName(month).startsWith(letters, Qt::CaseInsensitive)) {
            return month;
        }
    }
    return 0;
}

bool hasLetters(const QString& typed) {
    return !typed.isEmpty() && typed.front().isLetter();
}

bool within(const QDate& date, const TDateBounds& bounds) {
    // An invalid bound sets no limit on its side.
    return (!bounds.Minimum.isValid() || date >= bounds.Minimum) &&
           (!bounds.Maximum.isValid() || date <= bounds.Maximum);
}

// The date in the month and year, its day kept where the month has it, else the month's last.
QDate clampedDate(int year, int month, int day) {
    // Example: year 2023, month 2, day 31 gives 28-Feb-2023. An invalid year/month pair gives an
    // invalid date.
    const QDate first(year, month, 1);
    return first.isValid() ? QDate(year, month, std::min(day, first.daysInMonth())) : QDate();
}

// A year typed with one or two digits lies between 1950 and 2049, as the desktop reads it.
int yearOf(const QString& digits) {
    // Examples: "49" gives 2049, "50" gives 1950, "7" gives 2007; "123" stays year 123.
    const int value = digits.toInt();
    if (digits.size() > 2) {
        return value;
    }
    return value < 50 ? 2000 + value : 1900 + value;
}

TDatePart nextPart(TDatePart part) {
    // Year is followed by Year, so moving on from the last part stays there.
    return part == TDatePart::Day ? TDatePart::Month : TDatePart::Year;
}

} // namespace

QString TDateTyping::format(const QDate& date) {
    // Example: 5 March 2024 gives "05-Mar-2024".
    return QLocale::c().toString(date, QStringLiteral("dd-MMM-yyyy"));
}

std::optional<QDate> TDateTyping::parse(const QString& text) {
    // The year must have exactly four digits; "31-Feb-2024" matches but builds an invalid date and
    // is refused below.
    static const QRegularExpression form(QStringLiteral("^(\\d{1,2})-([A-Za-z]{3})-(\\d{4})$"));
    const QRegularExpressionMatch match = form.match(text.trimmed());
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    const int month = monthOf(match.captured(2));
    const QDate date(match.captured(3).toInt(), month, match.captured(1).toInt());
    if (month == 0 || !date.isValid()) {
        return std::nullopt;
    }
    return date;
}

TDateTyping::TStep TDateTyping::takeWhole(const QString& text, const TDateBounds& bounds) {
    const std::optional<QDate> date = parse(text);
    if (!date || !within(*date, bounds)) {
        return {std::nullopt, true};
    }
    return {date, false};
}

TDatePart TDateTyping::partAt(int position) {
    // In "05-Mar-2024" positions 0 to 2 (up to the dash after the day) are the day, 3 to 6 the
    // month, 7 on the year.
    if (position <= 2) {
        return TDatePart::Day;
    }
    return position <= 6 ? TDatePart::Month : TDatePart::Year;
}

std::pair<int, int> TDateTyping::spanOf(TDatePart part) {
    switch (part) {
    case TDatePart::Day:
        return {0, 2};
    case TDatePart::Month:
        return {3, 3};
    case TDatePart::Year:
        break;
    }
    return {7, 4};
}

TDateTyping::TStep TDateTyping::type(QChar c, TDatePart part, const QDate& shown,
                                     const TDateBounds& bounds, bool wholeSelected) {
    // While something is pending, the caller's part and selection are ignored, so further keys
    // keep going into the part they started in.
    if (!pending()) {
        if (part != Part) {
            Arrived = false;
        }
        Part = part;
        Whole = wholeSelected;
    }
    if (Whole) {
        return typeWhole(c, bounds);
    }
    // Handled before Arrived is cleared below, because typeSeparator reads it.
    if (isSeparator(c)) {
        return typeSeparator(shown, bounds);
    }
    Arrived = false;
    if (isDigit(c)) {
        return typeDigit(c, shown, bounds);
    }
    if (c.isLetter()) {
        return typeLetter(c, shown, bounds);
    }
    // Any other character is refused and leaves Typed as it was.
    return {std::nullopt, true};
}

TDateTyping::TStep TDateTyping::typeWhole(QChar c, const TDateBounds& bounds) {
    // A text that has grown to 32 characters refuses further keys until it is settled or
    // cancelled.
    if (Typed.size() >= kMaxWholeText) {
        return {std::nullopt, true};
    }
    Typed += c;
    // Taken as soon as it reads as a date, as the desktop's pickers take each complete entry; an
    // impossible one waits for Enter or the move out of the field to be refused.
    if (const std::optional<QDate> date = parse(Typed); date && within(*date, bounds)) {
        // cancel() clears Typed and Whole before the date is returned; the year becomes the
        // current part.
        cancel();
        Part = TDatePart::Year;
        return {date, false};
    }
    return {};
}

TDateTyping::TStep TDateTyping::typeDigit(QChar c, const QDate& shown, const TDateBounds& bounds) {
    // A digit after month letters starts the month again as a number.
    if (Part == TDatePart::Month && hasLetters(Typed)) {
        Typed.clear();
    }
    Typed += c;
    // Example: in the day, "4" is complete at once and taken; "1" waits for a second digit.
    return complete() ? take(shown, bounds, true) : TStep{};
}

TDateTyping::TStep TDateTyping::typeLetter(QChar c, const QDate& shown, const TDateBounds& bounds) {
    if (Part != TDatePart::Month) {
        return {std::nullopt, true};
    }
    QString letters = hasLetters(Typed) ? Typed + c : QString(c);
    // Example: Typed "Ma" plus 'r' gives "Mar"; "Ja" plus 'x' continues no name, and "x" alone
    // names no month, so the key is refused.
    if (monthOf(letters) == 0) {
        // A letter that continues no month's name starts a new one.
        letters = QString(c);
        if (monthOf(letters) == 0) {
            return {std::nullopt, true};
        }
    }
    Typed = letters;
    // Taken only at three letters, even when two already pick one month, as "Fe" does.
    return Typed.size() == 3 ? take(shown, bounds, true) : TStep{};
}

TDateTyping::TStep TDateTyping::typeSeparator(const QDate& shown, const TDateBounds& bounds) {
    if (!Typed.isEmpty()) {
        const TStep step = take(shown, bounds, false);
        // A separator takes the part without take()'s own advance, then moves on only when the
        // part was taken; a refused part stays current.
        if (!step.Refused) {
            Part = nextPart(Part);
        }
        return step;
    }
    // The separator after a completed part is the one the date's form has there.
    if (!Arrived) {
        Part = nextPart(Part);
    }
    Arrived = false;
    return {};
}

bool TDateTyping::complete() const {
    // digitValue() is -1 for a letter, so only the size decides then. A day starting with 4 to 9,
    // or a month starting with 2 to 9, cannot take a second digit.
    const int first = Typed.isEmpty() ? 0 : Typed.front().digitValue();
    switch (Part) {
    case TDatePart::Day:
        return Typed.size() >= 2 || first >= 4;
    case TDatePart::Month:
        return Typed.size() >= 2 || first >= 2;
    case TDatePart::Year:
        break;
    }
    return Typed.size() >= 4;
}

TDateTyping::TStep TDateTyping::take(const QDate& shown, const TDateBounds& bounds, bool advance) {
    const std::optional<QDate> date = typedDate(shown);
    // Cleared before the check, so after a refusal the field shows the held date again.
    Typed.clear();
    Arrived = false;
    if (!date || !within(*date, bounds)) {
        return {std::nullopt, true};
    }
    if (advance && Part != TDatePart::Year) {
        Part = nextPart(Part);
        Arrived = true;
    }
    return {date, false};
}

std::optional<QDate> TDateTyping::typedDate(const QDate& shown) const {
    QDate date;
    switch (Part) {
    case TDatePart::Day:
        // No clamping here: day 31 in a 30-day month is invalid and refused; an empty Typed reads
        // as day 0.
        date = QDate(shown.year(), shown.month(), Typed.toInt());
        break;
    case TDatePart::Month: {
        const int month = hasLetters(Typed) ? monthOf(Typed) : Typed.toInt();
        if (month >= 1 && month <= 12) {
            // The shown day is clamped: 31-Jan with month 2 gives 28 or 29 Feb.
            date = clampedDate(shown.year(), month, shown.day());
        }
        break;
    }
    case TDatePart::Year:
        // Example: 29-Feb-2024 with year "2023" gives 28-Feb-2023.
        date = clampedDate(yearOf(Typed), shown.month(), shown.day());
        break;
    }
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

TDateTyping::TStep TDateTyping::settle(const QDate& shown, const TDateBounds& bounds) {
    if (Whole) {
        // Whole text is taken or refused at once, and its typing ends either way.
        const TStep step = takeWhole(Typed, bounds);
        cancel();
        if (!step.Refused) {
            Part = TDatePart::Year;
        }
        return step;
    }
    Arrived = false;
    // Nothing typed settles as an empty step, neither taken nor refused.
    return Typed.isEmpty() ? TStep{} : take(shown, bounds, false);
}

void TDateTyping::erase() {
    Typed.chop(1);
}

void TDateTyping::cancel() {
    Typed.clear();
    Whole = false;
    Arrived = false;
}

QString TDateTyping::partText(TDatePart part, const QDate& shown) const {
    if (part == Part && !Typed.isEmpty()) {
        // Letters show as the full abbreviation of the first month they start: "ma" shows "Mar".
        return hasLetters(Typed) ? monthName(monthOf(Typed)) : Typed;
    }
    const auto [start, length] = spanOf(part);
    return format(shown).mid(start, length);
}

QString TDateTyping::text(const QDate& shown) const {
    if (Whole) {
        // While the whole date is being typed, the field shows only what was typed.
        return Typed;
    }
    const QChar dash = QLatin1Char('-');
    return partText(TDatePart::Day, shown) + dash + partText(TDatePart::Month, shown) + dash +
           partText(TDatePart::Year, shown);
}

std::pair<int, int> TDateTyping::selection(const QDate& shown) const {
    if (Whole) {
        return {static_cast<int>(Typed.size()), 0};
    }
    int start = 0;
    // The start adds the widths of the parts before the current one, plus one per dash, since a
    // part being typed can be shorter than its span: a day typed as "1" puts the month at position
    // 2, not 3.
    for (TDatePart part = TDatePart::Day; part != Part; part = nextPart(part)) {
        start += static_cast<int>(partText(part, shown).size()) + 1;
    }
    return {start, static_cast<int>(partText(Part, shown).size())};
}
