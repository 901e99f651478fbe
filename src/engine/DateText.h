#pragma once

#include "engine/DatePattern.h"
#include "platform/MemoryAllowance.h"

#include <QHash>
#include <QLocale>
#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace engine {

// How the date texts of one task list are read: its short dates in the order decided for the
// whole list where the locale's forms write both, and the numbers its texts hold as serials of
// its workbook's date system.
struct DateReading {
    DayMonthOrder order = DayMonthOrder::Either;
    bool date1904 = false;
};

// The date-time value of a text (days since 30 Dec 1899, the time as the fraction), or nothing
// when the text is no date. Read in the locale of dates, the one LC_ALL, else LC_TIME, else LANG
// names ("C" for none). Accepted: a number as that locale writes it (a serial of the reading's
// date system), and the dates the locale writes (LocaleDateForms): Qt's and the C library's
// forms of it, its short dates with numbers, ISO 8601 dates and date-times, the year, month and day
// with the marks 年月日, and the month named in the locale's language or in English, each
// optionally followed by a time of day. No date is before 1 January 1900, nor a number before the
// first day of its date system. A text two forms of the locale read as different dates is none
// unless the reading's order chooses one.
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

// The locale of dates as a message names it, and the short date it writes with numbers, as its
// format ("dd.MM.yy") and as an example ("22.03.26").
struct UserDateForm {
    QString locale;
    QString format;
    QString example;
};
UserDateForm UserLocaleDateForm();

// The dates a typed text stands for in a list read day first, month first, or in either order
// (nothing decided): the same for every text but a short date written with numbers that forms
// of the locale writing the two orders read apart ("03/04/26" under es_PR: Qt writes MM/dd/yy,
// the C library dd/MM/yy). In either order such a text is none: `dayFirst` and `monthFirst` are
// its two readings, to be named.
struct TextDates {
    std::optional<double> dayFirst;
    std::optional<double> monthFirst;
    std::optional<double> either;

    std::optional<double> in(DayMonthOrder order) const {
        switch (order) {
        case DayMonthOrder::DayFirst:
            return dayFirst;
        case DayMonthOrder::MonthFirst:
            return monthFirst;
        case DayMonthOrder::Either:
            break;
        }
        return either;
    }
    // Read as two dates, one in each order.
    bool twoReadings() const { return !either && dayFirst && monthFirst; }
};

// Decides the one order of day and month for the short dates of a list of texts, each counted
// as it comes: where some texts read only day first and none only month first, day first; the
// other way round, month first; else either (a text two orders read apart stays unread). Only a
// locale whose forms write both orders has texts of both kinds; a list holding both has no
// order, the first text of each kind kept, by its place in the list, to be named.
class DayMonthOrderChoice {
public:
    void add(const QString& text, std::size_t place);
    // A text by its dates, as DateTextCache read them.
    void add(const TextDates& dates, std::size_t place);
    bool mixed() const { return dayFirstOnly_.has_value() && monthFirstOnly_.has_value(); }
    DayMonthOrder order() const {
        if (dayFirstOnly_ && !monthFirstOnly_) {
            return DayMonthOrder::DayFirst;
        }
        if (monthFirstOnly_ && !dayFirstOnly_) {
            return DayMonthOrder::MonthFirst;
        }
        return DayMonthOrder::Either;
    }
    const std::optional<std::size_t>& firstDayFirstOnly() const { return dayFirstOnly_; }
    const std::optional<std::size_t>& firstMonthFirstOnly() const { return monthFirstOnly_; }

private:
    std::optional<std::size_t> dayFirstOnly_;
    std::optional<std::size_t> monthFirstOnly_;
};

// The dates of the distinct texts of a task list's date columns, each text read once (DateOfText,
// in each order of day and month) for the choice of the list's order and for every data set;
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
    // A text's entry: its shared text, its three dates and the table's share.
    static constexpr std::uint64_t kBytesPerText = 72;
    static constexpr qsizetype kTextsCharged = 4096;
    QHash<QString, std::array<double, 3>> dates_; // NaN: no date
    bool date1904_ = false;
    std::uint64_t forms_ = 0; // the forms of the locale of dates it was read with, as made
    platform::MemoryCharge charge_;
};

// The whole day of a date-time value, truncated towards zero.
int WholeDay(double dateTime);

// A whole day as "dd-MMM-yyyy" (English month abbreviations), for example "09-Dec-2026".
QString DayText(int day);

} // namespace engine
