#pragma once

#include <QString>

#include <optional>

namespace engine {

// The date-time value of a text (days since 30 Dec 1899, the time as the fraction), or nothing
// when the text is not a date. Accepted: a number (that count of days), "dd-MMM-yyyy", ISO
// "yyyy-MM-dd", and the user locale's date formats: its short date also with one- or two-digit
// days and months and two- or four-digit years, and with the day and the month the other way
// round where the locale's order gives no date; each optionally followed by a time.
std::optional<double> ParseDateText(const QString& text);

// What a task keeps of a date cell's text, judged as it is read: nothing when it is longer, white
// space at either end aside, than any date and time of day can be written (it is no date however
// it is read), else the text, its white space cut when it made the text longer than that.
QString KeptDateText(QString text);

// The date test of the task validation for a text typed in a cell: the trimmed text has at least
// 3 characters and the text converts to a date-time.
std::optional<double> DateOfText(const QString& text);

// The whole day of a date-time value, truncated towards zero.
int WholeDay(double dateTime);

// A whole day as "dd-MMM-yyyy" (English month abbreviations), for example "09-Dec-2026".
QString DayText(int day);

} // namespace engine
