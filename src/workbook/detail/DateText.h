#pragma once

#include <QDate>
#include <QString>
#include <optional>

namespace workbook::detail {

// The object model's date of a day: the days since 30 December 1899.
double dateOfDay(const QDate& day);

// The serial that shows a day in a workbook of the date system (serialOfDate).
double dateToSerial(const QDate& day, bool date1904);

// Reads a text of the program's own date pattern "dd-MMM-yyyy" (09-Dec-2026, the month
// abbreviation in English, as the program writes it in the C locale). nullopt for any other text:
// what a user types is read by the one reader of dates in the locale of dates, above this layer.
std::optional<QDate> parseDayMonthYear(const QString& text);

} // namespace workbook::detail
