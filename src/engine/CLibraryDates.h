#pragma once

#include "engine/DatePattern.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace engine {

// What the C library writes for one locale's dates, as its locale data gives it: the formats of
// %x, %X, %c and %r, its month and weekday names, its AM and PM, and its era (the Buddhist years
// of Thai). Read through newlocale, so the program's own locale is left alone.
struct CLibraryDates {
    StrftimeExpansions formats;
    std::array<QStringList, 12> months;  // full, abbreviated, standalone forms
    std::array<QStringList, 7> weekdays; // full and abbreviated
    QString am;
    QString pm;
    // A year of the era less the year it is: 543 in Thai.
    int eraOffset = 0;
    // The longest date and time the locale writes, in characters.
    qsizetype longestText = 0;
};

// Nothing when the C library has no such locale (or writes it in an encoding not read).
std::optional<CLibraryDates> ReadCLibraryDates(const QByteArray& localeName);

} // namespace engine
