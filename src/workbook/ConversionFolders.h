#pragma once

#include <QDir>
#include <QLatin1String>
#include <QString>

namespace workbook {

// The names of the private folders (platform::PrivateTempFolder) that .xls conversions make in the
// temporary folder: a conversion's input, output and LibreOffice profile; a package handed to
// LibreOffice with its chart series named by cells; the packages a run keeps converted; the
// package a save as .xls writes before it is converted.
inline constexpr QLatin1String kConversionFolder("krv-convert-");
inline constexpr QLatin1String kSeriesFolder("krv-series-");
inline constexpr QLatin1String kKeptFolder("krv-kept-");
inline constexpr QLatin1String kSaveFolder("krv-save-");

// Removes from the temporary folder `root` the conversion folders of programs that were killed
// (each holds a copy of a user's workbook): only this user's, never one whose program still runs.
// Every conversion does it before it makes its folder; the program may also do it as it starts.
void removeFoldersOfKilledConversions(const QString& root = QDir::tempPath());

} // namespace workbook
