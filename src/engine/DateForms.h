#pragma once

#include "engine/CLibraryDates.h"
#include "engine/DateNames.h"
#include "engine/DatePattern.h"
#include "engine/DateText.h"

#include <QByteArray>
#include <QDate>
#include <QLocale>
#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

namespace engine {

// The fields of a date read from the shape of a typed text. A short date written with numbers in
// one of the locale's forms keeps its day and month as that form places them: the order decided
// for a task list may read them the other way round. Every other form has one reading.
struct TypedDate {
    int year = 0;
    int month = 0;
    int day = 0;
    bool swappable = false;
    double time = 0; // the time of day that followed the date, as a fraction of the day

    QDate date(DayMonthOrder order) const {
        return swappable && order == DayMonthOrder::Swapped ? QDate(year, day, month)
                                                            : QDate(year, month, day);
    }
};

// The forms in which one locale writes dates, each compiled into a pattern of fields and marks
// (DatePattern), and the reading of a text against them: Qt's short, long and narrow dates of the
// locale, the C library's %x and %c (where the system has the locale), and the forms every locale
// reads (ISO "yyyy-MM-dd", the year, month and day with 年月日 or 년월일, "22-Mar-2026" and the
// month named in English), each with or without its weekday; a time of day in one of the locale's
// forms (Qt's, the C library's %X and %r, or "18:00", "6:30 PM") may follow. Names and words
// compare as the locale folds letter case.
//
// A text two forms read as different dates is read by the first form, in this order: the C
// library's forms that write the year of the locale's era (so that in Thai "22/03/2569" is 22
// March 2026, and any year from 2443 on is a Buddhist one), Qt's, the C library's others, then
// those of every locale. A form's reading counts only when it is a day from 1 January 1900 to 31
// December 9999 (in either order of day and month where that may be swapped).
class LocaleDateForms {
public:
    // The forms of the locale the environment names ("de_DE.UTF-8"): Qt's for its language and
    // territory, the C library's where the system has the locale.
    explicit LocaleDateForms(const QByteArray& localeName);
    // The forms of `locale` and of what the C library writes, when given.
    LocaleDateForms(const QLocale& locale, const std::optional<CLibraryDates>& cLibrary);

    // The date a trimmed text is written as, its fields checked against the calendar.
    std::optional<TypedDate> read(QStringView text) const;

    const QLocale& locale() const { return locale_; }
    // Whether the short date writes the day before the month.
    bool dayFirst() const { return dayFirst_; }
    // The short date the locale writes with numbers, as its format ("dd.MM.yy") and as the text
    // of an example day.
    const QString& shortFormat() const { return shortFormat_; }
    QString example() const;
    // The longest text a date followed by a time of day may take, with room to spare: twice what
    // the locale writes at most. A longer text is no date, and is refused before it is read.
    qsizetype longestText() const { return longestText_; }

private:
    class Reader;

    void addNames(const std::optional<CLibraryDates>& cLibrary);
    void addPatterns(const std::optional<CLibraryDates>& cLibrary);
    void addDate(std::optional<DatePattern> pattern);
    void addTime(std::optional<DatePattern> pattern);

    QLocale locale_;
    QString shortFormat_;
    bool dayFirst_ = false;
    int eraOffset_ = 0;
    DateNames names_;
    std::vector<DatePattern> dates_; // in the order they are tried
    std::vector<DatePattern> times_;
    qsizetype longestText_ = 0;
};

} // namespace engine
