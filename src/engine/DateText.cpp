#include "DateText.h"

#include <QDate>
#include <QLocale>
#include <QStringList>
#include <QTime>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace engine {

namespace {

const QDate kDayZero(1899, 12, 30);

// The spreadsheet's range of dates: 1 Jan 100 to 31 Dec 9999.
constexpr double kMinDateTime = -657434.0;
constexpr double kMaxDateTime = 2958466.0;

double DateTimeValue(const QDate& date, const QTime& time) {
    const double day = static_cast<double>(kDayZero.daysTo(date));
    const double fraction = time.msecsSinceStartOfDay() / 86400000.0;
    // Before day 0 the fraction counts away from zero, as the date-time type stores it.
    return day < 0 ? day - fraction : day + fraction;
}

const QStringList kTimeFormats = {QStringLiteral("h:mm:ss"),     QStringLiteral("h:mm"),
                                  QStringLiteral("h:mm:ss.zzz"), QStringLiteral("h:mm:ss AP"),
                                  QStringLiteral("h:mm AP"),     QStringLiteral("h:mm:ssAP"),
                                  QStringLiteral("h:mmAP")};
const QStringList kDateFormats = {QStringLiteral("dd-MMM-yyyy"), QStringLiteral("d-MMM-yyyy"),
                                  QStringLiteral("yyyy-MM-dd"), QStringLiteral("d MMM yyyy"),
                                  QStringLiteral("d MMMM yyyy")};

// The longest text a date followed by a time of day may take, with room to spare: twice what the
// formats read write at most (the user locale's long format with its longest names of days and
// months). A date's serial number is far shorter. A longer text is no date, and is refused before
// any parse (a number parse alone takes a few milliseconds for a text of 32,767 characters).
qsizetype LongestDateTimeText() {
    static const qsizetype longest = [] {
        const QLocale system = QLocale::system();
        qsizetype date = 0;
        for (int month = 1; month <= 12; ++month) {
            // A week of each month: every name of a day with every name of a month.
            for (int day = 22; day <= 28; ++day) {
                const QDate at(2000, month, day);
                for (const QString& format : kDateFormats) {
                    date = std::max(date, QLocale::c().toString(at, format).size());
                }
                for (QLocale::FormatType type : {QLocale::ShortFormat, QLocale::LongFormat}) {
                    date = std::max(date, system.toString(at, type).size());
                }
            }
        }
        qsizetype time = 0;
        for (const QString& format : kTimeFormats) {
            for (const QTime at : {QTime(11, 59, 59, 999), QTime(23, 59, 59, 999)}) {
                time = std::max(time, QLocale::c().toString(at, format).size());
            }
        }
        return 2 * (date + 1 + time);
    }();
    return longest;
}

std::optional<QTime> ParseTime(const QString& text) {
    for (const QString& format : kTimeFormats) {
        const QTime time = QLocale::c().toTime(text, format);
        if (time.isValid()) {
            return time;
        }
    }
    return std::nullopt;
}

// A locale's short date written with numbers only ("M/d/yy", "dd.MM.yyyy", "yyyy/MM/dd"): the
// order of its day, month and year and the texts before, between and after them.
struct NumericShortDate {
    bool numeric = false; // false: the short date names its month or day, or lacks a field
    std::array<char16_t, 3> fields{}; // u'd', u'M', u'y' in the locale's order
    std::array<QString, 4> literals;

    explicit NumericShortDate(const QString& format) {
        int field = 0;
        for (qsizetype i = 0; i < format.size();) {
            const char16_t c = format[i].unicode();
            if (c == u'\'') {
                // Quoted text; two quotes stand for one.
                qsizetype end = i + 1;
                while (end < format.size()) {
                    if (format[end] == u'\'' && end + 1 < format.size() &&
                        format[end + 1] == u'\'') {
                        literals[std::size_t(field)] += u'\'';
                        end += 2;
                    } else if (format[end] == u'\'') {
                        break;
                    } else {
                        literals[std::size_t(field)] += format[end++];
                    }
                }
                i = end + 1;
                continue;
            }
            qsizetype run = 1;
            while (i + run < format.size() && format[i + run] == format[i]) {
                ++run;
            }
            const bool dayOrMonth = c == u'd' || c == u'M';
            if (dayOrMonth || c == u'y') {
                if ((dayOrMonth && run > 2) || field == 3 ||
                    std::find(fields.begin(), fields.begin() + field, c) !=
                        fields.begin() + field) {
                    return;
                }
                fields[std::size_t(field++)] = c;
            } else {
                literals[std::size_t(field)] += format.mid(i, run);
            }
            i += run;
        }
        numeric = field == 3;
    }

    // The date a text written in this order gives, with one- or two-digit days and months and two-
    // or four-digit years; when it gives none, the date with the day and the month swapped; else
    // an invalid date. The text after the last number may be left out.
    QDate read(QStringView text) const {
        if (!numeric || !text.startsWith(literals[0])) {
            return QDate();
        }
        qsizetype at = literals[0].size();
        int day = 0;
        int month = 0;
        int year = 0;
        for (std::size_t f = 0; f < 3; ++f) {
            qsizetype digits = 0;
            int value = 0;
            while (at + digits < text.size() && digits < 4 && text[at + digits].isDigit()) {
                value = value * 10 + text[at + digits].digitValue();
                ++digits;
            }
            at += digits;
            const bool isYear = fields[f] == u'y';
            if (isYear ? digits != 2 && digits != 4 : digits < 1 || digits > 2) {
                return QDate();
            }
            int& target = fields[f] == u'd' ? day : fields[f] == u'M' ? month : year;
            // Two-digit years in the window that ends in 2029, as the short date reads them.
            target = isYear && digits == 2 ? (value < 30 ? 2000 : 1900) + value : value;
            const QStringView rest = text.mid(at);
            if (f == 2 && (rest.isEmpty() || rest == literals[3])) {
                break;
            }
            if (f == 2 || !rest.startsWith(literals[f + 1])) {
                return QDate();
            }
            at += literals[f + 1].size();
        }
        const QDate date(year, month, day);
        return date.isValid() ? date : QDate(year, day, month);
    }
};

QDate ParseDate(const QString& text) {
    for (const QString& format : kDateFormats) {
        const QDate date = QLocale::c().toDate(text, format);
        if (date.isValid()) {
            return date;
        }
    }
    const QLocale system = QLocale::system();
    for (QLocale::FormatType type : {QLocale::ShortFormat, QLocale::LongFormat}) {
        QDate date = system.toDate(text, type);
        if (date.isValid()) {
            // Two-digit years read as 1900..1999; take them into this century's window instead.
            if (system.dateFormat(type).count(QLatin1Char('y')) == 2 && date.year() < 1930) {
                date = date.addYears(100);
            }
            return date;
        }
    }
    // The platform's reading of the short date wants as many digits as the format shows; a user
    // writes the day and month with one digit or two, and the year with two or four.
    static const NumericShortDate shortDate(system.dateFormat(QLocale::ShortFormat));
    return shortDate.read(text);
}

// The number of a plain decimal text ("46027", "-0.25"), the form a date cell's serial value takes
// as text: read directly, as the C locale reads it, since each task brings two such texts to
// every data set's validation. Any other form (signs, exponents, separators) gives nothing.
std::optional<double> PlainDecimal(const QString& text) {
    char chars[32];
    const qsizetype n = text.size();
    if (n == 0 || n >= qsizetype(sizeof chars)) {
        return std::nullopt;
    }
    bool point = false;
    bool digitBefore = false;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c >= u'0' && c <= u'9') {
            digitBefore = true;
        } else if ((c == u'-' && i == 0) || (c == u'.' && !point && digitBefore)) {
            point = point || c == u'.';
            digitBefore = false;
        } else {
            return std::nullopt;
        }
        chars[i] = static_cast<char>(c);
    }
    double number = 0;
    if (!digitBefore || std::from_chars(chars, chars + n, number).ec != std::errc()) {
        return std::nullopt;
    }
    return number;
}

// ParseDateText of a trimmed, non-empty text.
std::optional<double> ParseTrimmed(const QString& t) {
    if (t.size() > LongestDateTimeText()) {
        return std::nullopt;
    }
    bool ok = false;
    double number = 0;
    if (const std::optional<double> plain = PlainDecimal(t)) {
        number = *plain;
        ok = true;
    } else {
        number = QLocale::c().toDouble(t, &ok);
        if (!ok) {
            number = QLocale::system().toDouble(t, &ok);
        }
    }
    if (ok) {
        if (std::isfinite(number) && number >= kMinDateTime && number < kMaxDateTime) {
            return number;
        }
        return std::nullopt;
    }

    QDate date = ParseDate(t);
    if (date.isValid()) {
        return DateTimeValue(date, QTime(0, 0));
    }
    // A date followed by a time of day.
    for (int i = 0; i < t.size(); ++i) {
        if (t[i] != QLatin1Char(' ') && t[i] != QLatin1Char('T')) {
            continue;
        }
        date = ParseDate(t.left(i).trimmed());
        if (!date.isValid()) {
            continue;
        }
        const std::optional<QTime> time = ParseTime(t.mid(i + 1).trimmed());
        if (time) {
            return DateTimeValue(date, *time);
        }
    }
    return std::nullopt;
}

// Whether the text has white space at either end; the texts of date cells have none and are read
// without a trimmed copy.
bool Padded(const QString& text) {
    return !text.isEmpty() && (text.front().isSpace() || text.back().isSpace());
}

} // namespace

QString KeptDateText(QString text) {
    if (text.size() <= LongestDateTimeText()) {
        return text;
    }
    const auto space = [](QChar c) { return c.isSpace(); };
    const auto first = std::find_if_not(text.cbegin(), text.cend(), space);
    const auto last = std::find_if_not(text.crbegin(), std::make_reverse_iterator(first), space);
    const qsizetype length = last.base() - first;
    return length <= LongestDateTimeText() ? text.mid(first - text.cbegin(), length) : QString();
}

std::optional<double> ParseDateText(const QString& text) {
    if (Padded(text)) {
        return ParseDateText(text.trimmed());
    }
    if (text.isEmpty()) {
        return std::nullopt;
    }
    return ParseTrimmed(text);
}

std::optional<double> DateOfText(const QString& text) {
    if (Padded(text)) {
        return DateOfText(text.trimmed());
    }
    if (text.size() < 3) {
        return std::nullopt;
    }
    return ParseTrimmed(text);
}

int WholeDay(double dateTime) {
    return static_cast<int>(std::trunc(dateTime));
}

QString DayText(int day) {
    return QLocale::c().toString(kDayZero.addDays(day), QStringLiteral("dd-MMM-yyyy"));
}

} // namespace engine
