#include "DateText.h"

#include "engine/DateForms.h"
#include "excel/Automation.h"

#include <QDate>
#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <string>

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

// The name of the locale that decides dates, as the C library takes it: LC_ALL, else LC_TIME,
// else LANG; "C" when none is set.
const char* DateLocaleName() {
    for (const char* variable : {"LC_ALL", "LC_TIME", "LANG"}) {
        const char* name = std::getenv(variable);
        if (name != nullptr && *name != '\0') {
            return name;
        }
    }
    return "C";
}

// What the reading of dates takes from the locale of dates, and how many times it was made.
// Made again only when that locale changes; each thread keeps its own.
struct UserForms {
    const LocaleDateForms& forms;
    std::uint64_t made;
};
UserForms UserDateFormsMade() {
    thread_local std::optional<LocaleDateForms> cached;
    thread_local std::string cachedName;
    thread_local std::uint64_t made = 0;
    const char* name = DateLocaleName();
    if (!cached || cachedName != name) {
        cachedName = name;
        cached.emplace(QByteArray(name));
        ++made;
    }
    return {*cached, made};
}

const LocaleDateForms& UserDateForms() {
    return UserDateFormsMade().forms;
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

// The number of a date cell's text, made by the program in the C locale's form.
std::optional<double> NumberOfCellText(const QString& t) {
    if (const std::optional<double> plain = PlainDecimal(t)) {
        return plain;
    }
    bool ok = false;
    const double number = QLocale::c().toDouble(t, &ok);
    return ok ? std::optional<double>(number) : std::nullopt;
}

// The number a trimmed text typed in a cell holds, as the user's locale writes numbers: a decimal
// written with a point is a number only where the locale writes its decimals so ("11.02" is the
// eleventh of February in German).
std::optional<double> NumberOfTypedText(const QString& t, const LocaleDateForms& forms) {
    const bool pointDecimal = forms.locale().decimalPoint() == QStringLiteral(".");
    if (const std::optional<double> plain = PlainDecimal(t);
        plain && (pointDecimal || !t.contains(u'.'))) {
        return plain;
    }
    // A letter other than an exponent's makes no number: a date followed by words is passed over
    // at its first word.
    if (std::any_of(t.begin(), t.end(),
                    [](QChar c) { return c.isLetter() && c != u'e' && c != u'E'; })) {
        return std::nullopt;
    }
    bool ok = false;
    double number = 0;
    if (pointDecimal) {
        number = QLocale::c().toDouble(t, &ok);
    }
    if (!ok) {
        number = forms.locale().toDouble(t, &ok);
    }
    return ok ? std::optional<double>(number) : std::nullopt;
}

// The dates of a trimmed, non-empty text in either order of day and month: a number is a serial
// of the date system whatever its length, the same in both; any other text is a date of at least
// `shortest` characters, read once.
TextDates DatesOfTrimmed(const QString& t, bool date1904, qsizetype shortest) {
    const LocaleDateForms& forms = UserDateForms();
    if (t.size() > forms.longestText()) {
        return {};
    }
    if (const std::optional<double> number = NumberOfTypedText(t, forms)) {
        // The serial's day in the workbook's date system, as a number cell's.
        const std::optional<double> date =
            InCalendar(automation::DateOfSerial(*number, date1904), FirstDayOf(date1904));
        return {date, date, date};
    }
    if (t.size() < shortest) {
        return {};
    }
    const FormReadings readings = forms.read(t);
    if (readings.readings.empty()) {
        return {};
    }
    const auto in = [&](DayMonthOrder order) -> std::optional<double> {
        const std::optional<FormReading> r = readings.in(order, forms);
        return r ? InCalendar(static_cast<double>(kDayZero.daysTo(r->date)) + r->time, kFirstDay)
                 : std::nullopt;
    };
    return {in(DayMonthOrder::DayFirst), in(DayMonthOrder::MonthFirst), in(DayMonthOrder::Either)};
}

// Whether the text has white space at either end; the texts of date cells have none and are read
// without a trimmed copy.
bool Padded(const QString& text) {
    return !text.isEmpty() && (text.front().isSpace() || text.back().isSpace());
}

TextDates DatesOfText(const QString& text, bool date1904, qsizetype shortest) {
    if (Padded(text)) {
        return DatesOfText(text.trimmed(), date1904, shortest);
    }
    return text.isEmpty() ? TextDates{} : DatesOfTrimmed(text, date1904, shortest);
}

// The validation's test wants three characters of a text that holds no number.
constexpr qsizetype kShortestDateText = 3;

} // namespace

QString KeptDateText(QString text) {
    const qsizetype longest = UserDateForms().longestText();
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
    return DatesOfText(text, reading.date1904, 1).in(reading.order);
}

std::optional<double> DateOfText(const QString& text, DateReading reading) {
    return DatesOfText(text, reading.date1904, kShortestDateText).in(reading.order);
}

std::optional<double> DateOfNumberCell(const QString& text, bool date1904) {
    const std::optional<double> date = NumberOfCellText(text);
    return date ? InCalendar(*date, FirstDayOf(date1904)) : std::nullopt;
}

UserDateForm UserLocaleDateForm() {
    const LocaleDateForms& forms = UserDateForms();
    return {forms.locale().name(), forms.shortFormat(), forms.example()};
}

void DateTextCache::chargeTo(platform::MemoryUse* use) {
    charge_ = platform::MemoryCharge(use, 0);
    charge_.hold(std::uint64_t(dates_.size()) * kBytesPerText);
}

TextDates DateTextCache::datesOf(const QString& text, bool date1904) {
    if (date1904 != date1904_) {
        dates_.clear();
        date1904_ = date1904;
    }
    if (const auto found = dates_.constFind(text); found != dates_.constEnd()) {
        const auto date = [](double d) {
            return std::isnan(d) ? std::nullopt : std::optional<double>(d);
        };
        return {date((*found)[0]), date((*found)[1]), date((*found)[2])};
    }
    // The locale is looked up for a text not yet read only: a look-up of the environment costs
    // more than a found text.
    if (const std::uint64_t forms = UserDateFormsMade().made; forms != forms_) {
        dates_.clear();
        forms_ = forms;
    }
    const TextDates dates = DatesOfText(text, date1904, kShortestDateText);
    // Charged a block of texts at a time, before the block is taken.
    if (dates_.size() % kTextsCharged == 0) {
        charge_.hold(std::uint64_t(dates_.size() + kTextsCharged) * kBytesPerText);
    }
    dates_.insert(text,
                  {dates.dayFirst.value_or(std::nan("")), dates.monthFirst.value_or(std::nan("")),
                   dates.either.value_or(std::nan(""))});
    return dates;
}

void DayMonthOrderChoice::add(const QString& text, std::size_t place) {
    add(DatesOfText(text, false, kShortestDateText), place);
}

void DayMonthOrderChoice::add(const TextDates& dates, std::size_t place) {
    if (mixed()) {
        return;
    }
    if (dates.dayFirst && !dates.monthFirst && !dayFirstOnly_) {
        dayFirstOnly_ = place;
    } else if (dates.monthFirst && !dates.dayFirst && !monthFirstOnly_) {
        monthFirstOnly_ = place;
    }
}

int WholeDay(double dateTime) {
    return static_cast<int>(std::trunc(dateTime));
}

QString DayText(int day) {
    return QLocale::c().toString(kDayZero.addDays(day), QStringLiteral("dd-MMM-yyyy"));
}

} // namespace engine
