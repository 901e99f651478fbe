/*
 * Converts days to the workbook's date numbers and reads the program's own "dd-MMM-yyyy" texts
 * back into dates.
 */
#include "workbook/detail/DateText.h"

#include "workbook/CellValue.h"

#include <QLocale>
#include <QStringView>
#include <vector>

namespace workbook::detail {

// 30 December 1899 is day 0, so 1 January 1900 is 2 and earlier days are negative.
double dateOfDay(const QDate& day) {
    return double(QDate(1899, 12, 30).daysTo(day));
}

double dateToSerial(const QDate& day, bool date1904) {
    return serialOfDate(dateOfDay(day), date1904);
}

namespace {

// The short month names of a locale, January first.
std::vector<QString> monthNames(const QLocale& locale) {
    std::vector<QString> names;
    for (int m = 1; m <= 12; ++m) {
        names.push_back(locale.monthName(m, QLocale::ShortFormat));
    }
    return names;
}

} // namespace

std::optional<QDate> parseDayMonthYear(const QString& text) {
    // The day is the first two characters and the year the last four, with dashes next to them:
    // "09-Dec-2026" has 11 characters and dashes at 2 and 6.
    if (text.size() < 10 || text[2] != u'-' || text[text.size() - 5] != u'-') {
        return std::nullopt;
    }
    bool okDay = false;
    bool okYear = false;
    const int day = QStringView(text).left(2).toInt(&okDay);
    const int year = QStringView(text).right(4).toInt(&okYear);
    // toInt accepts a sign, so both day characters must also be digits.
    if (!okDay || !okYear || !text[0].isDigit() || !text[1].isDigit()) {
        return std::nullopt;
    }
    // The month lies between the dashes: size - 8 characters from index 3, three for "Dec".
    const QStringView month = QStringView(text).mid(3, text.size() - 8);
    // The program writes these texts in the C locale, its months named in English.
    static const std::vector<QString> english = monthNames(QLocale::c());
    for (int m = 1; m <= 12; ++m) {
        if (month.compare(english[size_t(m - 1)], Qt::CaseInsensitive) == 0) {
            // A known month with a day it lacks, such as 31-Feb-2026, gives nullopt.
            const QDate date(year, m, day);
            if (date.isValid()) {
                return date;
            }
            return std::nullopt;
        }
    }
    return std::nullopt;
}

} // namespace workbook::detail
