#pragma once

#include <QString>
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
    EraYear, // a year of the locale's era (the Buddhist year in Thai)
    MonthName,
    Weekday,
    Hour24,
    Hour12,
    Minute,
    Second,
    Millis,
    DayPeriod, // AM or PM
    Zone,      // a time zone's name or offset
    Word,      // words a form writes around its fields ("de", "den", "г", "年")
    Mark,      // one punctuation mark
    Time,      // a time of day in any form of the locale, to the end of the text
};

bool IsNumberField(DateField field);
bool IsTimeField(DateField field);

struct DateElement {
    DateField field = DateField::Mark;
    std::uint16_t digits = 0; // a number's counts of digits allowed: bit n for n digits
    bool optional = false;    // a mark the text may leave out
    QString text;             // a word's or mark's folded text, white space left out
};

// One form of writing a date, a time of day, or both, as the fields and literal marks it writes
// in order.
struct DatePattern {
    std::vector<DateElement> elements;
    // Numbers only, the year not first: the day and the month may stand the other way round.
    bool swappable = false;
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
// whether the locale's era years read.
struct StrftimeExpansions {
    QString dateFormat;        // %x
    QString timeFormat;        // %X
    QString dateTimeFormat;    // %c
    QString amPmTimeFormat;    // %r; empty where the locale writes no AM and PM
    QString eraDateFormat;     // %Ex
    QString eraTimeFormat;     // %EX
    QString eraDateTimeFormat; // %Ec
    QString eraYearFormat;     // %EY, empty without an era
    QString eraName;           // %EC, empty without an era
    bool eraYears = false;     // %Ey reads as a year of the era
};

// A form as the C library's strftime writes it ("%a %d %b %Y %T"); nothing for a form that
// writes fields no date is read from (day of the year, week numbers).
std::optional<DatePattern> StrftimePattern(QStringView format, const StrftimeExpansions& expand);

// The pattern without its weekday and the words and marks that go with it ("dddd 'den' "),
// nothing when it has no weekday.
std::optional<DatePattern> WithoutWeekday(const DatePattern& pattern);
// The date of a pattern that writes a date and a time, nothing when it has no time or no date.
std::optional<DatePattern> WithoutTime(const DatePattern& pattern);
// A pattern of a date followed by a time of day in any of the locale's forms.
DatePattern FollowedByTime(DatePattern pattern);

} // namespace engine
