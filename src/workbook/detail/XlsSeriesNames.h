#pragma once

namespace workbook::detail {

class Package;

// The hidden worksheet that holds the series names; a number in brackets is added when the
// workbook already has a sheet of that name.
inline constexpr const char* kSeriesNamesSheet = "Chart Series Names";

// An .xls chart keeps a series name only as a reference to a cell: LibreOffice's .xls export
// drops a name given as literal text, and the chart then shows "Column B" in its place. Names
// every series of the package's charts that is named by literal text by a cell of a new hidden
// worksheet holding that text (one cell for each distinct text), the text kept as the
// reference's cache, so that the chart shows the same name in either format. Returns whether
// the package changed: a package without such a series is left as it is.
bool nameSeriesByCells(Package& package);

} // namespace workbook::detail
