#pragma once

#include "platform/MemoryAllowance.h"

#include <QHash>
#include <QLocale>
#include <QString>

#include <array>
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
// when the text is no date. Read in the locale of dates, the one LC_ALL, else LC_TIME, else LANG
// names ("C" for none). Accepted: a number as that locale writes it (a serial of the reading's
// date system), and the dates the locale writes (LocaleDateForms): Qt's and the C library's
// forms of it, its short dates with numbers with the day and the month in the reading's order,
// ISO "yyyy-MM-dd", the year, month and day with the marks 年月日, and the month named in the
// locale's language or in English, each optionally followed by a time of day. No date is before
// 1 January 1900, nor a number before the first day of its date system.
std::optional<double> ParseDateText(const QString& text, DateReading reading = {});

// The date test of the task validation for a text typed in a cell: a number whatever its length,
// any other text of at least 3 characters, white space at either end aside, that converts to a
// date-time (ParseDateText).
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

// The locale of dates as a message names it, and the short date it writes with numbers, as its
// format ("dd.MM.yy") and as an example ("22.03.26").
struct UserDateForm {
    QString locale;
    QString format;
    QString example;
};
UserDateForm UserLocaleDateForm();

// The dates a typed text stands for with its day and month in the order of the locale's form
// that reads it and the other way round: the same for every text but a short date written with
// numbers in one of the locale's forms (that does not write the year first).
struct TextDates {
    std::optional<double> locale;
    std::optional<double> swapped;

    std::optional<double> in(DayMonthOrder order) const {
        return order == DayMonthOrder::Locale ? locale : swapped;
    }
};

// Decides the one order of day and month for the short dates of a list of texts, each counted
// as it comes: the locale's, unless some texts are dates only the other way round and none is a
// date only the locale's way. A list holding both kinds has no order; the first text of each kind
// is kept, by its place in the list, to be named.
class DayMonthOrderChoice {
public:
    void add(const QString& text, std::size_t place);
    // A text by its dates, as DateTextCache read them.
    void add(const TextDates& dates, std::size_t place);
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

// The dates of the distinct texts of a task list's date columns, each text read once (DateOfText,
// in both orders of day and month) for the choice of the list's order and for every data set;
// read again from scratch when the date system changes, or a text new to it is read under
// another locale of dates (a run's list is read under one). Holds every distinct text the list
// has (the text shared with its row, not copied), what it takes charged to the memory of the
// list's rows.
class DateTextCache {
public:
    // Charges what the cache holds, and will hold, to `use` (nothing when null).
    void chargeTo(platform::MemoryUse* use);
    TextDates datesOf(const QString& text, bool date1904);
    std::optional<double> dateOfText(const QString& text, const DateReading& reading) {
        return datesOf(text, reading.date1904).in(reading.order);
    }

private:
    // A text's entry: its shared text, its two dates and the table's share.
    static constexpr std::uint64_t kBytesPerText = 64;
    static constexpr qsizetype kTextsCharged = 4096;
    QHash<QString, std::array<double, 2>> dates_; // NaN: no date
    bool date1904_ = false;
    std::uint64_t forms_ = 0; // the forms of the locale of dates it was read with, as made
    platform::MemoryCharge charge_;
};

// The whole day of a date-time value, truncated towards zero.
int WholeDay(double dateTime);

// A whole day as "dd-MMM-yyyy" (English month abbreviations), for example "09-Dec-2026".
QString DayText(int day);

} // namespace engine
