#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>

namespace engine {

// The order in which the day and the month of a short date written with numbers are read: the
// user locale's, or the other way round.
enum class DayMonthOrder : std::uint8_t { Locale, Swapped };

// How the date texts of one task list are read: its short dates in the order decided for the
// whole list, and the numbers its texts hold as serials of its workbook's date system.
struct DateReading {
    DayMonthOrder order = DayMonthOrder::Locale;
    bool date1904 = false;
};

// The date-time value of a text (days since 30 Dec 1899, the time as the fraction), or nothing
// when the text is no date. Accepted: a number (a serial of the reading's date system),
// "dd-MMM-yyyy", ISO "yyyy-MM-dd", and the user locale's date formats: its short date also with
// one- or two-digit days and months and two- or four-digit years, the day and the month in the
// reading's order; each optionally followed by a time. No date is before 1 January 1900, nor a
// number before the first day of its date system.
std::optional<double> ParseDateText(const QString& text, DateReading reading = {});

// The date test of the task validation for a text typed in a cell: the trimmed text has at least
// 3 characters and the text converts to a date-time (ParseDateText).
std::optional<double> DateOfText(const QString& text, DateReading reading = {});

// The date of a date cell that holds a number, from the text of the date the number stands for
// in the workbook's date system (days since 30 Dec 1899): nothing when that text is no number or
// the number comes before the first day of the date system.
std::optional<double> DateOfNumberCell(const QString& text, bool date1904);

// What a task keeps of a date cell's text, judged as it is read: nothing when it is longer, white
// space at either end aside, than any date and time of day can be written (it is no date however
// it is read), else the text, its white space cut when it made the text longer than that.
QString KeptDateText(QString text);

// Whether the user locale's short date writes the day before the month.
bool LocaleWritesDayFirst();

// Decides the one order of day and month for the short dates of a list of texts, each counted
// as it comes: the locale's, unless some texts are dates only the other way round and none is a
// date only the locale's way. A list holding both kinds has no order; the first text of each kind
// is kept, by its place in the list, to be named.
class DayMonthOrderChoice {
public:
    void add(const QString& text, std::size_t place);
    bool mixed() const { return localeOnly_.has_value() && swappedOnly_.has_value(); }
    DayMonthOrder order() const {
        return swappedOnly_ && !localeOnly_ ? DayMonthOrder::Swapped : DayMonthOrder::Locale;
    }
    const std::optional<std::size_t>& firstLocaleOnly() const { return localeOnly_; }
    const std::optional<std::size_t>& firstSwappedOnly() const { return swappedOnly_; }

private:
    std::optional<std::size_t> localeOnly_;
    std::optional<std::size_t> swappedOnly_;
};

// The whole day of a date-time value, truncated towards zero.
int WholeDay(double dateTime);

// A whole day as "dd-MMM-yyyy" (English month abbreviations), for example "09-Dec-2026".
QString DayText(int day);

} // namespace engine
