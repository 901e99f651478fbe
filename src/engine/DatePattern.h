#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace engine {

// What one part of a written date is.
enum class DateField : std::uint8_t {
    Day,
    Month,
    Year,
    EraYear, // a year of one of the locale's eras (the Buddhist year in Thai, 令和8年)
    EraName, // the name of one of the locale's eras ("令和", "พ.ศ.")
    MonthName,
    Weekday,
    Hour24,
    Hour12,
    Minute,
    Second,
    Millis,    // a fraction of the second, its digits read as its first three tell milliseconds
    DayPeriod, // AM or PM
    Zone,      // a time zone's name or offset
    Offset,    // ISO 8601's zone: "Z", or an offset from UTC ("+01:00", "-0530", "+01")
    Word,      // words a form writes around its fields ("de", "den", "г", "年")
    Mark,      // one punctuation mark
    Time,      // a time of day in any form of the locale, to the end of the text
};

bool IsNumberField(DateField field);
bool IsTimeField(DateField field);

struct DateElement {
    DateField field = DateField::Mark;
    std::uint16_t digits = 0;  // a number's counts of digits read: bit n for n digits
    std::uint16_t written = 0; // those the format writes, before the reading allowed others
    bool optional = false;     // a mark the text may leave out
    QString text;              // a word's or mark's folded text, white space left out
};

// The order of the day and the month in a date written with numbers only: the order a form
// writes, or one a task list is read in. Either: a form that names its month or writes the year
// first (it reads one date whatever order a list takes), or a list whose order nothing decided.
enum class DayMonthOrder : std::uint8_t { Either, DayFirst, MonthFirst };

// Whether a form of the order `form` reads the dates of a list read in `list`.
inline bool ReadsIn(DayMonthOrder form, DayMonthOrder list) {
    return form == DayMonthOrder::Either || list == DayMonthOrder::Either || form == list;
}

// One form of writing a date, a time of day, or both, as the fields and literal marks it writes
// in order.
struct DatePattern {
    std::vector<DateElement> elements;
    // The order of the day and the month of a date written with numbers only, the year last.
    DayMonthOrder order = DayMonthOrder::Either;
    // Writes a time of day of its own: no other follows it.
    bool timed = false;

    bool has(DateField field) const;
    // A text that tells two patterns apart, to drop repeats.
    QString key() const;
};

// A form as Qt's date and time formats write it ("dddd, d MMMM yyyy", "h:mm AP"); nothing for a
// form of no date or time.
std::optional<DatePattern> QtFormatPattern(QStringView format);

// How the C library's conversions that name other formats (%x, %X, %c, %r, %EY, ...) expand, and
// whether the locale has eras.
struct StrftimeExpansions {
    QString dateFormat;        // %x
    QString timeFormat;        // %X
    QString dateTimeFormat;    // %c
    QString amPmTimeFormat;    // %r; empty where the locale writes no AM and PM
    QString eraDateFormat;     // %Ex
    QString eraTimeFormat;     // %EX
    QString eraDateTimeFormat; // %Ec
    QString dateCommandFormat; // date_fmt, what the date command writes
    // The ways the eras write their years (%EY), each once: "%EC%Ey年", and "%EC元年" for the
    // first year of a Japanese era; none without eras.
    QStringList eraYearFormats;
    bool eras = false; // %EC names an era, %Ey is a year of it
};

// The forms of a date as the C library's strftime writes it ("%a %d %b %Y %T"), one for each way
// the eras write their years where the format writes one (%EY); none for a form that writes
// fields no date is read from (day of the year, week numbers).
std::vector<DatePattern> StrftimePatterns(QStringView format, const StrftimeExpansions& expand);
// The one form of a format that writes no era year (%X, %r): nothing where it writes none.
std::optional<DatePattern> StrftimePattern(QStringView format, const StrftimeExpansions& expand);

// The pattern without its weekday and the words and marks that go with it ("dddd 'den' "),
// nothing when it has no weekday.
std::optional<DatePattern> WithoutWeekday(const DatePattern& pattern);
// The date of a pattern that writes a date and a time, nothing when it has no time or no date.
std::optional<DatePattern> WithoutTime(const DatePattern& pattern);
// A pattern of a date followed by a time of day in any of the locale's forms.
DatePattern FollowedByTime(DatePattern pattern);

} // namespace engine
