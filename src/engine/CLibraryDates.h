#pragma once

#include "engine/DatePattern.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <QDate>

#include <array>
#include <optional>
#include <vector>

namespace engine {

// One era of a locale's calendar (one entry of the C library's ERA) as far as it lies from 1
// January 1900 to 31 December 9999: its name, its first and last days, and the year of the
// calendar its year 0 is.
struct CLibraryEra {
    QString name;
    QDate first;
    QDate last;
    int offset = 0; // the year is the era's year and this: -543 in Thai, 2018 in 令和
};

// What the C library writes for one locale's dates, as its locale data gives it: the formats of
// %x, %X, %c, %r, the era's %Ex and %Ec and the date command's date_fmt, its month and weekday
// names, its AM and PM, and its eras (the Buddhist years of Thai, the Japanese emperors' eras).
// Read through newlocale, so the program's own locale is left alone.
struct CLibraryDates {
    StrftimeExpansions formats;
    std::array<QStringList, 12> months;  // full, abbreviated, standalone forms
    std::array<QStringList, 7> weekdays; // full and abbreviated, Sunday first
    QString am;
    QString pm;
    std::vector<CLibraryEra> eras;
    // The longest date and time the locale writes, in characters.
    qsizetype longestText = 0;
};

// Nothing when the C library has no such locale (or writes it in an encoding not read).
std::optional<CLibraryDates> ReadCLibraryDates(const QByteArray& localeName);

} // namespace engine
