#include "DateText.h"

#include "excel/Automation.h"

#include <QDate>
#include <QLocale>
#include <QStringList>
#include <QTime>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <type_traits>
#include <utility>

namespace engine {

namespace {

const QDate kDayZero(1899, 12, 30);

// The calendar's first day, 1 January 1900: no date comes before it (a spreadsheet shows none).
constexpr double kFirstDay = 2.0;
// The day after the spreadsheet's last date, 31 Dec 9999.
constexpr double kMaxDateTime = 2958466.0;

// The first day a serial of the date system stands for: 1 January 1900 (serial 1), or 1 January
// 1904 (serial 0 of the 1904 system).
double FirstDayOf(bool date1904) {
    return date1904 ? automation::DateOfSerial(0.0, true) : kFirstDay;
}

// A date-time value when it lies from `firstDay` up to the last date, else nothing.
std::optional<double> InCalendar(double dateTime, double firstDay) {
    if (std::isfinite(dateTime) && dateTime >= firstDay && dateTime < kMaxDateTime) {
        return dateTime;
    }
    return std::nullopt;
}

const QStringList kTimeFormats = {QStringLiteral("h:mm:ss"),     QStringLiteral("h:mm"),
                                  QStringLiteral("h:mm:ss.zzz"), QStringLiteral("h:mm:ss AP"),
                                  QStringLiteral("h:mm AP"),     QStringLiteral("h:mm:ssAP"),
                                  QStringLiteral("h:mmAP")};
// The forms read the same in every locale: ISO, and forms that name the month in English.
const QString kIsoFormat = QStringLiteral("yyyy-MM-dd");
const QStringList kNamedMonthFormats = {QStringLiteral("dd-MMM-yyyy"), QStringLiteral("d-MMM-yyyy"),
                                        QStringLiteral("d MMM yyyy"),
                                        QStringLiteral("d MMMM yyyy")};

std::optional<QTime> ParseTime(const QString& text) {
    for (const QString& format : kTimeFormats) {
        const QTime time = QLocale::c().toTime(text, format);
        if (time.isValid()) {
            return time;
        }
    }
    return std::nullopt;
}

// A date read from a trimmed text, with the part of the text it was read from and the time of day
// that followed it (midnight when none did).
template <typename Date> struct DateAndTime {
    Date date;
    QString datePart;
    QTime time;
};

// A trimmed text read as a date alone, or as a date followed by a time of day: split at the first
// space or 'T' where `readDate` reads the part before it and the rest is a time. `readDate` gives
// an optional date, nothing when a part is none.
template <typename ReadDate>
auto ReadDateAndTime(const QString& t, const ReadDate& readDate)
    -> std::optional<DateAndTime<typename std::invoke_result_t<ReadDate, QString>::value_type>> {
    if (auto date = readDate(t)) {
        return {{std::move(*date), t, QTime(0, 0)}};
    }
    for (qsizetype i = 0; i < t.size(); ++i) {
        if (t[i] != QLatin1Char(' ') && t[i] != QLatin1Char('T')) {
            continue;
        }
        QString datePart = t.left(i).trimmed();
        auto date = readDate(datePart);
        if (!date) {
            continue;
        }
        if (const std::optional<QTime> time = ParseTime(t.mid(i + 1).trimmed())) {
            return {{std::move(*date), std::move(datePart), *time}};
        }
    }
    return std::nullopt;
}

QDate FixedFormDate(const QString& text) {
    // Only the forms a text may have are tried, each costing microseconds: a text without a letter
    // names no month, one without a hyphen is not ISO.
    if (std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetter(); })) {
        for (const QString& format : kNamedMonthFormats) {
            const QDate date = QLocale::c().toDate(text, format);
            if (date.isValid()) {
                return date;
            }
        }
    }
    return text.contains(u'-') ? QLocale::c().toDate(text, kIsoFormat) : QDate();
}

// The day, month and year of a short date written with numbers, as the locale's order places
// them.
struct ShortDateNumbers {
    int day = 0;
    int month = 0;
    int year = 0;

    QDate date(DayMonthOrder order) const {
        return order == DayMonthOrder::Locale ? QDate(year, month, day) : QDate(year, day, month);
    }
};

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

    bool dayFirst() const {
        return numeric && std::find(fields.begin(), fields.end(), u'd') <
                              std::find(fields.begin(), fields.end(), u'M');
    }

    // The numbers of a text written in this form, with one- or two-digit days and months and two-
    // or four-digit years; nothing when the text has another form. The text after the last number
    // may be left out.
    std::optional<ShortDateNumbers> numbers(QStringView text) const {
        if (!numeric || !text.startsWith(literals[0])) {
            return std::nullopt;
        }
        qsizetype at = literals[0].size();
        ShortDateNumbers read;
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
                return std::nullopt;
            }
            int& target = fields[f] == u'd' ? read.day : fields[f] == u'M' ? read.month : read.year;
            // Two-digit years in the window that ends in 2029, as the short date reads them.
            target = isYear && digits == 2 ? (value < 30 ? 2000 : 1900) + value : value;
            const QStringView rest = text.mid(at);
            if (f == 2 && (rest.isEmpty() || rest == literals[3])) {
                break;
            }
            if (f == 2 || !rest.startsWith(literals[f + 1])) {
                return std::nullopt;
            }
            at += literals[f + 1].size();
        }
        return read;
    }
};

// What the reading of dates takes from the user's locale: the system's, or the program's default
// locale when it sets one.
struct LocaleDates {
    QLocale locale;
    NumericShortDate shortDate;
    // The longest text a date followed by a time of day may take, with room to spare: twice what
    // the formats read write at most (the locale's long format with its longest names of days and
    // months). A date's serial number is far shorter. A longer text is no date, and is refused
    // before any parse (a number parse alone takes a few milliseconds for a text of 32,767
    // characters).
    qsizetype longestText = 0;

    explicit LocaleDates(const QLocale& user)
        : locale(user), shortDate(user.dateFormat(QLocale::ShortFormat)) {
        qsizetype date = 0;
        for (int month = 1; month <= 12; ++month) {
            // A week of each month: every name of a day with every name of a month.
            for (int day = 22; day <= 28; ++day) {
                const QDate at(2000, month, day);
                for (const QString& format : kNamedMonthFormats) {
                    date = std::max(date, QLocale::c().toString(at, format).size());
                }
                for (QLocale::FormatType type : {QLocale::ShortFormat, QLocale::LongFormat}) {
                    date = std::max(date, user.toString(at, type).size());
                }
            }
        }
        qsizetype time = 0;
        for (const QString& format : kTimeFormats) {
            for (const QTime at : {QTime(11, 59, 59, 999), QTime(23, 59, 59, 999)}) {
                time = std::max(time, QLocale::c().toString(at, format).size());
            }
        }
        longestText = 2 * (date + 1 + time);
    }
};

// Made again only when the user's locale changes; each thread keeps its own.
const LocaleDates& UserLocaleDates() {
    thread_local std::optional<LocaleDates> cached;
    const QLocale user;
    if (!cached || cached->locale != user) {
        cached.emplace(user);
    }
    return *cached;
}

QDate ParseDate(const QString& text, DayMonthOrder order, const LocaleDates& dates) {
    if (const QDate date = FixedFormDate(text); date.isValid()) {
        return date;
    }
    // The order decided for a list is the other way round from the locale's: the platform's
    // reading of the short date would read the locale's.
    if (order == DayMonthOrder::Swapped) {
        if (const std::optional<ShortDateNumbers> numbers = dates.shortDate.numbers(text)) {
            return numbers->date(order);
        }
    }
    for (QLocale::FormatType type : {QLocale::ShortFormat, QLocale::LongFormat}) {
        QDate date = dates.locale.toDate(text, type);
        if (date.isValid()) {
            // Two-digit years read as 1900..1999; take them into this century's window instead.
            if (dates.locale.dateFormat(type).count(QLatin1Char('y')) == 2 && date.year() < 1930) {
                date = date.addYears(100);
            }
            return date;
        }
    }
    // The platform's reading of the short date wants as many digits as the format shows; a user
    // writes the day and month with one digit or two, and the year with two or four.
    const std::optional<ShortDateNumbers> numbers = dates.shortDate.numbers(text);
    return numbers ? numbers->date(DayMonthOrder::Locale) : QDate();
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

// The number a trimmed text holds, as the C locale or the user's locale writes it.
std::optional<double> NumberOfText(const QString& t, const LocaleDates& dates) {
    if (const std::optional<double> plain = PlainDecimal(t)) {
        return plain;
    }
    bool ok = false;
    double number = QLocale::c().toDouble(t, &ok);
    if (!ok) {
        number = dates.locale.toDouble(t, &ok);
    }
    return ok ? std::optional<double>(number) : std::nullopt;
}

// The date of a trimmed text that holds a date, alone or followed by a time of day (the one read
// with the day and month in the given order), as the date-time value.
std::optional<double> CalendarDateTime(const QString& t, DayMonthOrder order,
                                       const LocaleDates& dates) {
    const auto read = ReadDateAndTime(t, [&](const QString& part) -> std::optional<QDate> {
        const QDate date = ParseDate(part, order, dates);
        return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
    });
    if (!read) {
        return std::nullopt;
    }
    const double day = static_cast<double>(kDayZero.daysTo(read->date));
    return InCalendar(day + read->time.msecsSinceStartOfDay() / 86400000.0, kFirstDay);
}

// ParseDateText of a trimmed, non-empty text.
std::optional<double> ParseTrimmed(const QString& t, DateReading reading) {
    const LocaleDates& dates = UserLocaleDates();
    if (t.size() > dates.longestText) {
        return std::nullopt;
    }
    if (const std::optional<double> number = NumberOfText(t, dates)) {
        // The serial's day in the workbook's date system, as a number cell's.
        return InCalendar(automation::DateOfSerial(*number, reading.date1904),
                          FirstDayOf(reading.date1904));
    }
    return CalendarDateTime(t, reading.order, dates);
}

// Whether the text has white space at either end; the texts of date cells have none and are read
// without a trimmed copy.
bool Padded(const QString& text) {
    return !text.isEmpty() && (text.front().isSpace() || text.back().isSpace());
}

// Which orders of day and month make a text a date as the user locale's short date written with
// numbers ("22/03/2026"). Every other text (a number, ISO or "dd-MMM-yyyy", a locale's long date,
// no date at all) and a short date that is no date either way are None.
enum class ShortDateOrders : std::uint8_t { None, LocaleOnly, SwappedOnly, Either };

ShortDateOrders ShortDateOrdersOf(const QString& text) {
    if (Padded(text)) {
        return ShortDateOrdersOf(text.trimmed());
    }
    const LocaleDates& dates = UserLocaleDates();
    if (text.isEmpty() || text.size() > dates.longestText || !dates.shortDate.numeric) {
        return ShortDateOrders::None;
    }
    // The short date alone or followed by a time of day, as ParseDateText finds them.
    const auto read =
        ReadDateAndTime(text, [&](const QString& part) { return dates.shortDate.numbers(part); });
    // A number, or a form every locale reads alike, is read as it is whatever the order.
    if (!read || NumberOfText(text, dates) || FixedFormDate(read->datePart).isValid()) {
        return ShortDateOrders::None;
    }
    const bool locale = read->date.date(DayMonthOrder::Locale).isValid();
    const bool swapped = read->date.date(DayMonthOrder::Swapped).isValid();
    if (locale && swapped) {
        return ShortDateOrders::Either;
    }
    return locale    ? ShortDateOrders::LocaleOnly
           : swapped ? ShortDateOrders::SwappedOnly
                     : ShortDateOrders::None;
}

} // namespace

QString KeptDateText(QString text) {
    const qsizetype longest = UserLocaleDates().longestText;
    if (text.size() <= longest) {
        return text;
    }
    const auto space = [](QChar c) { return c.isSpace(); };
    const auto first = std::find_if_not(text.cbegin(), text.cend(), space);
    const auto last = std::find_if_not(text.crbegin(), std::make_reverse_iterator(first), space);
    const qsizetype length = last.base() - first;
    return length <= longest ? text.mid(first - text.cbegin(), length) : QString();
}

std::optional<double> ParseDateText(const QString& text, DateReading reading) {
    if (Padded(text)) {
        return ParseDateText(text.trimmed(), reading);
    }
    if (text.isEmpty()) {
        return std::nullopt;
    }
    return ParseTrimmed(text, reading);
}

std::optional<double> DateOfText(const QString& text, DateReading reading) {
    if (Padded(text)) {
        return DateOfText(text.trimmed(), reading);
    }
    if (text.size() < 3) {
        return std::nullopt;
    }
    return ParseTrimmed(text, reading);
}

std::optional<double> DateOfNumberCell(const QString& text, bool date1904) {
    const std::optional<double> date = NumberOfText(text, UserLocaleDates());
    return date ? InCalendar(*date, FirstDayOf(date1904)) : std::nullopt;
}

bool LocaleWritesDayFirst() {
    return UserLocaleDates().shortDate.dayFirst();
}

void DayMonthOrderChoice::add(const QString& text, std::size_t place) {
    if (mixed()) {
        return;
    }
    switch (ShortDateOrdersOf(text)) {
    case ShortDateOrders::LocaleOnly:
        if (!localeOnly_) {
            localeOnly_ = place;
        }
        break;
    case ShortDateOrders::SwappedOnly:
        if (!swappedOnly_) {
            swappedOnly_ = place;
        }
        break;
    case ShortDateOrders::None:
    case ShortDateOrders::Either:
        break;
    }
}

int WholeDay(double dateTime) {
    return static_cast<int>(std::trunc(dateTime));
}

QString DayText(int day) {
    return QLocale::c().toString(kDayZero.addDays(day), QStringLiteral("dd-MMM-yyyy"));
}

} // namespace engine
