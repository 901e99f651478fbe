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

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace engine {

class LocaleDateForms;

// One form's reading of a text: the date and time of day it is written as, the form that read it
// (LocaleDateForms::form) and how the text wrote what the form lets it write in more than one way,
// so that the form writes the text again (LocaleDateForms::write).
struct FormReading {
    QDate date;
    double time = 0; // the time of day that followed the date, as a fraction of the day
    std::uint16_t form = 0;
    std::uint8_t yearDigits = 0;
    std::uint64_t marksLeftOut = 0;      // the form's optional marks the text left out, by element
    std::array<std::int16_t, 4> names{}; // the names read, in the form's order (DateNames::stem)
};

// What one text reads as in the forms of a locale: every form's reading, at most one each.
struct FormReadings {
    std::vector<FormReading> readings;
    // The reading of the text in a list read in `order`: the one date the forms of that order
    // and those of either read it as; nothing when none does, or two read it as different dates.
    std::optional<FormReading> in(DayMonthOrder order, const LocaleDateForms& forms) const;
};

// The forms in which one locale writes dates, each compiled into a pattern of fields and marks
// (DatePattern), and the reading of a text against them: Qt's short, long and narrow dates of the
// locale, the C library's %x and %c (where the system has the locale), and the forms every locale
// reads (ISO "yyyy-MM-dd", the year, month and day with 年月日 or 년월일, "22-Mar-2026" and the
// month named in English), each with or without its weekday; a time of day in one of the locale's
// forms (Qt's, the C library's %X and %r, or "18:00", "6:30 PM") may follow. Names and words
// compare as the locale folds letter case.
//
// A text is read by every form that writes it so, each giving a day from 1 January 1900 to 31
// December 9999 that exists in the calendar the form writes; where two read it as different
// dates, the order of day and month decided for the list chooses between them, or nothing
// does. A name is read whole, never its beginning with the rest of the word taken as another
// field. Where the C library writes the years of one era over the whole calendar (the Buddhist
// years of Thai), a year from that era's first in the calendar (2443) on is the era's, one nearer
// that than the calendar's first (2171 to 2442) is neither's, and a year of two digits, which may
// be either calendar's, is not read. The C library's era forms read the
// era's name and year as the day they write (令和8年 is 2026).
class LocaleDateForms {
public:
    // The forms of the locale the environment names ("de_DE.UTF-8"): Qt's for its language and
    // territory, the C library's where the system has the locale.
    explicit LocaleDateForms(const QByteArray& localeName);
    // The forms of `locale` and of what the C library writes, when given.
    LocaleDateForms(const QLocale& locale, const std::optional<CLibraryDates>& cLibrary);

    // Every form's reading of a trimmed text.
    FormReadings read(QStringView text) const;
    // The forms of dates, in the order they are tried.
    const std::vector<DatePattern>& forms() const { return dates_; }
    const DatePattern& form(std::size_t index) const { return dates_[index]; }
    // The text the form that read `reading` writes for its date and time of day, with the names,
    // marks and digits of years the reading took: folded, a space between any two of its parts.
    QString write(const FormReading& reading) const;

    const QLocale& locale() const { return locale_; }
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
    std::vector<CLibraryEra> eras_;
    std::vector<int> eraNames_; // the name of each era, by its number in the names
    int eraYearsFrom_ = 0;      // from this year on, a year is one of the era's (2443); 0: none
    DateNames names_;
    std::vector<DatePattern> dates_; // in the order they are tried
    std::vector<DatePattern> times_;
    qsizetype longestText_ = 0;
};

} // namespace engine
