#pragma once

#include "workbook/detail/CachePoints.h"

#include <pugixml.hpp>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace workbook::detail {

class Package;

// One cell as a chart cache needs it: the value for number caches, the displayed text for text
// caches (category labels, series titles).
struct ChartCell {
    enum class Kind { Empty, Number, Text, Boolean, Error };
    Kind kind = Kind::Empty;
    double number = 0;
    std::string text;
};

// The cells a chart's caches are refreshed from.
class ChartCellSource {
public:
    virtual ~ChartCellSource() = default;
    // Whether the workbook has a worksheet of that name (ignoring case).
    virtual bool hasSheet(const std::string& sheet) const = 0;
    // The last used row and column of the sheet; whole rows and columns are read up to them, and
    // no range is read past them: a range reaching the sheet's last row counts its whole length
    // of points and has points only for the cells there are.
    virtual int lastRow(const std::string& sheet) const = 0;
    virtual int lastColumn(const std::string& sheet) const = 0;
    virtual ChartCell cell(const std::string& sheet, int row, int column) const = 0;
    // The cell for a number cache: its kind and number; the displayed text may be left out.
    virtual ChartCell value(const std::string& sheet, int row, int column) const {
        return cell(sheet, row, column);
    }
    // Told, walking down a column, of the row reached; may ask for the cells below it ahead.
    virtual void walkingDown(const std::string& sheet, int row, int column) const {
        (void)sheet, (void)row, (void)column;
    }
    // Visits, row by row and in each row by column, the cells of the block that may hold
    // something (by default every cell): a range over a sheet's empty rows costs nothing.
    virtual void eachCell(const std::string& sheet, int firstRow, int lastRow, int firstColumn,
                          int lastColumn,
                          const std::function<void(int row, int column)>& visit) const {
        (void)sheet;
        for (int row = firstRow; row <= lastRow; ++row) {
            for (int column = firstColumn; column <= lastColumn; ++column) {
                visit(row, column);
            }
        }
    }
};

// The processing instruction that stands for a cache's points kept as values: its value is the
// index of the points in the part's runs of points (Package::points), written in its place when
// the part is serialised. A chart over thousands of days then holds one array of values per
// cache instead of three nodes per point.
inline constexpr const char* kPointsMarker = "krv-points";

// Refreshes the cached values of every number and text reference of a chart part (series
// values, categories, titles) from the cells their formulas name, so that a viewer that reads
// only the caches shows the workbook's data. A formula that is not made of plain references to
// worksheets of the workbook (a defined name, another workbook, #REF!) keeps its cache. Returns
// whether the part changed. With `points` the points are not made nodes: each rebuilt cache
// gets a marker and its points in `points`, which the refresh replaces whole.
// With `known`, the points read for a formula are kept there and taken from there by the next
// cache with the same formula and kind (the charts of a workbook share their category cells).
using KnownPoints = std::map<std::string, CachePoints>;
bool refreshChartCaches(pugi::xml_document& chart, const ChartCellSource& cells,
                        std::vector<CachePoints>* points = nullptr, KnownPoints* known = nullptr);

// The most series a chart may have: spreadsheet programs open no chart of more.
inline constexpr int kMaxChartSeries = 255;
// How many series a chart part's plot area holds, of all its chart types.
int chartSeriesCount(const pugi::xml_document& chart);
// Raises workbook::Error, the chart and the workbook named, when the chart part has more series
// than that: a template those programs could not open is refused before any work on it.
void requireOpenableChart(Package& package, const std::string& part);

} // namespace workbook::detail
