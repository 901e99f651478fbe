#include "DateForms.h"

#include <QStringList>
#include <QTime>

#include <algorithm>

namespace engine {

namespace {

const QStringList kTimeFormats = {QStringLiteral("h:mm:ss"),     QStringLiteral("h:mm"),
                                  QStringLiteral("h:mm:ss.zzz"), QStringLiteral("h:mm:ss AP"),
                                  QStringLiteral("h:mm AP"),     QStringLiteral("h:mm:ssAP"),
                                  QStringLiteral("h:mmAP")};
// No time of day in the forms above is longer.
constexpr qsizetype kLongestTime = 24;

// The short date of the C locale names its month; it writes numbers month first.
const QString kCShortFormat = QStringLiteral("M/d/yy");

// White space and the invisible marks of writing direction separate the parts of a date.
bool Separates(QChar c) {
    return c.isSpace() || c.category() == QChar::Other_Format;
}

std::optional<double> TimeOfDay(QStringView text) {
    if (text.size() > kLongestTime) {
        return std::nullopt;
    }
    // A no-break space may stand before "PM", as the locales write times.
    QString t = text.toString();
    std::replace_if(t.begin(), t.end(), Separates, QLatin1Char(' '));
    for (const QString& format : kTimeFormats) {
        const QTime time = QLocale::c().toTime(t, format);
        if (time.isValid()) {
            return time.msecsSinceStartOfDay() / 86400000.0;
        }
    }
    return std::nullopt;
}

// The marks that follow the year, month and day in Chinese, Japanese and Korean dates.
bool IsYearMark(QChar c) {
    return c == u'年' || c == u'년';
}
bool IsMonthMark(QChar c) {
    return c == u'月' || c == u'월';
}
bool IsDayMark(QChar c) {
    return c == u'日' || c == u'일';
}

QString Folded(QStringView name) {
    QString folded = name.toString().toCaseFolded().trimmed();
    while (folded.endsWith(u'.')) {
        folded.chop(1);
    }
    return folded;
}

// A year of two digits in the window that ends in 2029, as the short date reads it.
int FullYear(int value, int digits) {
    return digits == 2 ? (value < 30 ? 2000 : 1900) + value : value;
}

} // namespace

struct LocaleDateForms::Token {
    enum class Kind : std::uint8_t { Number, Word, Mark };
    Kind kind = Kind::Mark;
    qsizetype begin = 0;
    qsizetype end = 0;
    int value = 0; // a number's value (its first nine digits), a mark's character
    int digits = 0;

    bool number() const { return kind == Kind::Number; }
    bool mark(char16_t c) const { return kind == Kind::Mark && value == c; }
};

// The first parts of a text: a date and what may follow it fit in far fewer.
struct LocaleDateForms::Tokens {
    static constexpr std::size_t kMost = 16;
    std::array<Token, kMost> items;
    std::size_t count = 0;

    explicit Tokens(QStringView t) {
        qsizetype i = 0;
        while (i < t.size() && count < kMost) {
            const QChar c = t[i];
            if (Separates(c)) {
                ++i;
                continue;
            }
            Token token;
            token.begin = i;
            const bool afterNumber =
                count > 0 && items[count - 1].number() && items[count - 1].end == i;
            if (c.isDigit()) {
                token.kind = Token::Kind::Number;
                for (; i < t.size() && t[i].isDigit(); ++i, ++token.digits) {
                    if (token.digits < 9) {
                        token.value = token.value * 10 + t[i].digitValue();
                    }
                }
            } else if (c.isLetter() &&
                       !(afterNumber && (IsYearMark(c) || IsMonthMark(c) || IsDayMark(c)))) {
                token.kind = Token::Kind::Word;
                while (i < t.size() && (t[i].isLetter() || t[i].isMark())) {
                    ++i;
                }
            } else {
                token.value = c.unicode();
                ++i;
            }
            token.end = i;
            items[count++] = token;
        }
    }

    const Token* at(std::size_t i) const { return i < count ? &items[i] : nullptr; }
};

LocaleDateForms::LocaleDateForms(const QLocale& locale) : locale_(locale) {
    shortFormat_ =
        locale.language() == QLocale::C ? kCShortFormat : locale.dateFormat(QLocale::ShortFormat);
    // The fields of the short date and the marks around them; quoted text is a mark too.
    int field = 0;
    bool numeric = true;
    for (qsizetype i = 0; i < shortFormat_.size();) {
        const QChar c = shortFormat_[i];
        qsizetype run = 1;
        while (i + run < shortFormat_.size() && shortFormat_[i + run] == c) {
            ++run;
        }
        if (c == u'd' || c == u'M' || c == u'y') {
            const bool repeated = std::find(fields_.begin(), fields_.begin() + std::min(field, 3),
                                            c.unicode()) != fields_.begin() + std::min(field, 3);
            if (field == 3 || repeated || (c != u'y' && run > 2)) {
                numeric = false;
                break;
            }
            fields_[std::size_t(field++)] = c.unicode();
        } else if (field > 0) {
            for (qsizetype k = i; k < i + run; ++k) {
                if (!Separates(shortFormat_[k]) && shortFormat_[k] != u'\'') {
                    marks_[std::size_t(field - 1)] += shortFormat_[k];
                }
            }
        }
        i += run;
    }
    numericShort_ = numeric && field == 3;
    dayFirst_ = numericShort_ && std::find(fields_.begin(), fields_.end(), u'd') <
                                     std::find(fields_.begin(), fields_.end(), u'M');

    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const auto addName = [this](const QString& name, Name kind, int month) {
        const QString folded = Folded(name);
        if (folded.isEmpty() ||
            std::any_of(folded.begin(), folded.end(), [](QChar c) { return c.isDigit(); })) {
            return;
        }
        // A month's name wins over a weekday's written alike ("mar" in Spanish).
        if (kind == Name::Month) {
            months_.insert(folded, month);
            words_.insert(folded, Name::Month);
        } else if (!words_.contains(folded)) {
            words_.insert(folded, kind);
        }
    };
    for (const QLocale& names : {locale, english}) {
        for (int m = 1; m <= 12; ++m) {
            for (QLocale::FormatType type : {QLocale::LongFormat, QLocale::ShortFormat}) {
                addName(names.monthName(m, type), Name::Month, m);
                addName(names.standaloneMonthName(m, type), Name::Month, m);
            }
        }
    }
    addName(QStringLiteral("Sept"), Name::Month, 9);
    for (const QLocale& names : {locale, english}) {
        for (int d = 1; d <= 7; ++d) {
            for (QLocale::FormatType type : {QLocale::LongFormat, QLocale::ShortFormat}) {
                addName(names.dayName(d, type), Name::Weekday, 0);
                addName(names.standaloneDayName(d, type), Name::Weekday, 0);
            }
        }
    }
    // The words the locale's formats write beside their fields ("de" in "d 'de' MMMM").
    for (QLocale::FormatType type : {QLocale::LongFormat, QLocale::ShortFormat}) {
        const QString format = locale.dateFormat(type);
        bool quoted = false;
        QString word;
        for (const QChar c : format + QLatin1Char(' ')) {
            if (c == u'\'') {
                quoted = !quoted;
            }
            if (c.isLetter() && (quoted || !QStringLiteral("dMyhHmsaAptz").contains(c))) {
                word += c;
            } else if (!word.isEmpty()) {
                addName(word, Name::Literal, 0);
                word.clear();
            }
        }
    }

    qsizetype date = 0;
    for (int month = 1; month <= 12; ++month) {
        // A week of each month: every name of a day with every name of a month.
        for (int day = 22; day <= 28; ++day) {
            const QDate at(2000, month, day);
            for (const QLocale& writer : {locale, english, QLocale::c()}) {
                for (QLocale::FormatType type : {QLocale::ShortFormat, QLocale::LongFormat}) {
                    date = std::max(date, writer.toString(at, type).size());
                }
            }
        }
    }
    longestText_ = 2 * (date + 1 + kLongestTime);
}

QString LocaleDateForms::example() const {
    return locale_.toString(QDate(2026, 3, 22), shortFormat_);
}

LocaleDateForms::Name LocaleDateForms::nameOf(QStringView word, int* month) const {
    const QString folded = Folded(word);
    const auto found = words_.constFind(folded);
    if (found == words_.constEnd()) {
        return Name::None;
    }
    if (*found == Name::Month && month != nullptr) {
        *month = months_.value(folded);
    }
    return *found;
}

std::optional<TypedDate> LocaleDateForms::read(QStringView text) const {
    const Tokens tokens(text);
    std::size_t at = 0;
    const auto wordAt = [&](std::size_t i, int* month = nullptr) {
        const Token* t = tokens.at(i);
        return t != nullptr && t->kind == Token::Kind::Word
                   ? nameOf(text.mid(t->begin, t->end - t->begin), month)
                   : Name::None;
    };
    const auto skipMarks = [&](std::initializer_list<char16_t> marks) {
        while (const Token* t = tokens.at(at)) {
            if (std::none_of(marks.begin(), marks.end(), [&](char16_t m) { return t->mark(m); })) {
                break;
            }
            ++at;
        }
    };
    // A weekday before the date, with its comma or dot.
    if (wordAt(at) == Name::Weekday) {
        ++at;
        skipMarks({u',', u'.'});
    }
    const Token* first = tokens.at(at);
    if (first == nullptr) {
        return std::nullopt;
    }
    std::optional<TypedDate> date =
        first->number() ? readNumbersFirst(tokens, at, text) : readMonthFirst(tokens, at, text);
    if (!date || at == 0) {
        return std::nullopt;
    }
    // After the date: the locale's words and dots ("г."), a weekday, then a time of day or
    // nothing.
    qsizetype end = tokens.items[at - 1].end;
    while (const Token* t = tokens.at(at)) {
        const Name name = wordAt(at);
        if (t->mark(u'.') || t->mark(u',') || name == Name::Literal || name == Name::Weekday) {
            end = t->end;
            ++at;
        } else {
            break;
        }
    }
    // ISO writes a 'T' between the date and the time.
    const bool isoTime = end + 1 < text.size() && (text[end] == u'T' || text[end] == u't') &&
                         text[end - 1].isDigit() && text[end + 1].isDigit();
    QStringView rest = text.mid(isoTime ? end + 1 : end);
    while (!rest.isEmpty() && Separates(rest.front())) {
        rest = rest.mid(1);
    }
    if (!rest.isEmpty()) {
        const std::optional<double> time = TimeOfDay(rest.trimmed());
        if (!time) {
            return std::nullopt;
        }
        date->time = *time;
    }
    return date;
}

// Dates that begin with a number: "22/03/2026", "2026-03-22", "2026年3月22日", "22. März 2026",
// "2026. március 22.".
std::optional<TypedDate> LocaleDateForms::readNumbersFirst(const Tokens& tokens, std::size_t& at,
                                                           QStringView text) const {
    const Token first = tokens.items[at++];
    const auto marksAt = [&]() {
        QString marks;
        while (const Token* t = tokens.at(at)) {
            if (t->kind != Token::Kind::Mark || marks.size() == 3) {
                break;
            }
            marks += QChar(char16_t(t->value));
            ++at;
        }
        return marks;
    };
    const auto skipLiterals = [&]() {
        while (const Token* t = tokens.at(at)) {
            if (t->kind != Token::Kind::Word ||
                nameOf(text.mid(t->begin, t->end - t->begin), nullptr) != Name::Literal) {
                break;
            }
            ++at;
        }
    };
    const QString firstMarks = marksAt();
    skipLiterals();
    const Token* next = tokens.at(at);
    if (next == nullptr) {
        return std::nullopt;
    }
    TypedDate date;
    int month = 0;
    if (next->kind == Token::Kind::Word &&
        nameOf(text.mid(next->begin, next->end - next->begin), &month) == Name::Month) {
        // The day or the year, the month's name, the other.
        ++at;
        marksAt();
        skipLiterals();
        const Token* last = tokens.at(at);
        if (last == nullptr || !last->number()) {
            return std::nullopt;
        }
        ++at;
        const bool dayFirst = first.digits <= 2 && last->digits == 4;
        const bool yearFirst = first.digits == 4 && last->digits <= 2;
        if (!dayFirst && !yearFirst) {
            return std::nullopt;
        }
        date.year = dayFirst ? last->value : first.value;
        date.day = dayFirst ? first.value : last->value;
        date.month = month;
        return date;
    }
    if (!next->number() || firstMarks.isEmpty()) {
        return std::nullopt;
    }
    const Token second = tokens.items[at++];
    const QString secondMarks = marksAt();
    const Token* third = tokens.at(at);
    if (third == nullptr || !third->number()) {
        return std::nullopt;
    }
    ++at;
    const std::array<Token, 3> numbers = {first, second, *third};
    const auto dayOrMonth = [](const Token& t) { return t.digits >= 1 && t.digits <= 2; };
    const auto year = [](const Token& t) { return t.digits == 2 || t.digits == 4; };
    if (firstMarks.size() == 1 && IsYearMark(firstMarks[0]) && secondMarks.size() == 1 &&
        IsMonthMark(secondMarks[0])) {
        if (!year(first) || !dayOrMonth(second) || !dayOrMonth(*third)) {
            return std::nullopt;
        }
        if (const Token* mark = tokens.at(at); mark != nullptr && mark->kind == Token::Kind::Mark &&
                                               IsDayMark(QChar(char16_t(mark->value)))) {
            ++at;
        }
        return TypedDate{FullYear(first.value, first.digits), second.value, third->value, false};
    }
    if (numericShort_ && firstMarks == marks_[0] && secondMarks == marks_[1]) {
        // The short date the locale writes, also with one- or two-digit days and months and two-
        // or four-digit years.
        bool fits = true;
        for (std::size_t f = 0; f < 3; ++f) {
            const Token& n = numbers[f];
            const char16_t field = fields_[f];
            fits = fits && (field == u'y' ? year(n) : dayOrMonth(n));
            (field == u'y'   ? date.year
             : field == u'M' ? date.month
                             : date.day) = field == u'y' ? FullYear(n.value, n.digits) : n.value;
        }
        if (fits) {
            // A locale that writes the year first has one order of day and month after it.
            date.swappable = fields_[0] != u'y';
            if (!marks_[2].isEmpty() && tokens.at(at) != nullptr &&
                tokens.at(at)->mark(marks_[2][0].unicode())) {
                ++at;
            }
            return date;
        }
    }
    // ISO, and the year first in any locale: year, month, day, each mark alike.
    const bool yearFirstMarks = firstMarks == secondMarks &&
                                (firstMarks == u"-" || firstMarks == u"/" || firstMarks == u".");
    if (yearFirstMarks && first.digits == 4 && dayOrMonth(second) && dayOrMonth(*third)) {
        return TypedDate{first.value, second.value, third->value, false};
    }
    return std::nullopt;
}

// Dates that begin with the month's name: "March 22, 2026", "Mar. 22 2026".
std::optional<TypedDate> LocaleDateForms::readMonthFirst(const Tokens& tokens, std::size_t& at,
                                                         QStringView text) const {
    const Token& word = tokens.items[at];
    int month = 0;
    if (word.kind != Token::Kind::Word ||
        nameOf(text.mid(word.begin, word.end - word.begin), &month) != Name::Month) {
        return std::nullopt;
    }
    ++at;
    const auto skip = [&]() {
        while (const Token* t = tokens.at(at)) {
            if (!t->mark(u'.') && !t->mark(u',') && !t->mark(u'-') && !t->mark(u'/')) {
                break;
            }
            ++at;
        }
    };
    skip();
    const Token* day = tokens.at(at);
    if (day == nullptr || !day->number() || day->digits > 2) {
        return std::nullopt;
    }
    ++at;
    skip();
    const Token* year = tokens.at(at);
    if (year == nullptr || !year->number() || year->digits != 4) {
        return std::nullopt;
    }
    ++at;
    return TypedDate{year->value, month, day->value, false};
}

} // namespace engine
