#pragma once

#include "engine/DateText.h"

#include <QDate>
#include <QHash>
#include <QLocale>
#include <QString>
#include <QStringView>

#include <array>
#include <cstdint>
#include <optional>

namespace engine {

// The fields of a date read from the shape of a typed text. A short date written with numbers in
// the locale's own form keeps its day and month as the locale places them: the order decided for
// a task list may read them the other way round. Every other form has one reading.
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

// The forms in which the users of one locale type dates, read in one pass over the start of a
// text: its short date written with numbers (in the C locale, which writes none, month first as
// "M/d/yy"), ISO "yyyy-MM-dd", the year, month and day with the marks 年月日 (년월일), and dates
// naming their month in the locale's language or in English, with or without the weekday, commas
// and the day's dot ("22. März 2026", "Sunday, March 22, 2026", "22-Mar-2026"). A time of day
// may follow the date. The text is cut into numbers, words and marks once; no form parses it
// again, so a text costs the same whatever follows its first words.
class LocaleDateForms {
public:
    explicit LocaleDateForms(const QLocale& locale);

    // The date a trimmed text is written as, its fields not yet checked against the calendar.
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
    struct Token;
    struct Tokens;
    enum class Name : std::uint8_t { None, Month, Weekday, Literal };

    Name nameOf(QStringView word, int* month) const;
    std::optional<TypedDate> readNumbersFirst(const Tokens& tokens, std::size_t& at,
                                              QStringView text) const;
    std::optional<TypedDate> readMonthFirst(const Tokens& tokens, std::size_t& at,
                                            QStringView text) const;

    QLocale locale_;
    QString shortFormat_;
    // The locale's short date written with numbers: its fields (u'd', u'M', u'y') in order, and
    // the marks between and after them, white space left out.
    bool numericShort_ = false;
    std::array<char16_t, 3> fields_{};
    std::array<QString, 3> marks_;
    bool dayFirst_ = false;
    // Month names, weekday names and the words a locale's formats write beside the fields ("de",
    // "г"), case folded, their final dot left out.
    QHash<QString, int> months_;
    QHash<QString, Name> words_;
    qsizetype longestText_ = 0;
};

} // namespace engine
