#pragma once

#include "platform/MemoryAllowance.h"
#include "workbook/CellValue.h"
#include "workbook/WaitHook.h"
#include "workbook/detail/RowIndex.h"
#include "workbook/detail/SheetTextMarks.h"
#include "workbook/detail/XmlEdit.h"

#include <pugixml.hpp>

#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace workbook::detail {

class WorkbookModel;

struct CellRect {
    int firstRow = 1, firstColumn = 1, lastRow = 1, lastColumn = 1;
};

// One worksheet part: its XML tree edited in place and an index of its rows and cells by
// number, so that a cell is found in constant time (in a row whose cells stand from column A on
// without gaps; by halving in any other) and a column of N cells is written in O(N). The index
// holds a slot for each cell the sheet holds and a page of slots for the rows near each row it
// holds, and is charged to the workbook's memory as it grows. The index is in SheetIndex.cpp, the
// cells in SheetCells.cpp, the views and visibility in SheetViews.cpp.
class SheetModel {
public:
    SheetModel(WorkbookModel& workbook, std::string part);

    const std::string& part() const { return part_; }
    pugi::xml_document& doc();
    void markModified();
    bool isModified() const;
    // Rebuilds the index after the sheet's XML was changed from outside (row shifting): the rows
    // were moved at a caller's request, and the index of them is charged as what is written.
    void invalidateIndex() {
        indexed_ = false;
        rowsMoved_ = true;
    }

    CellValue value(int row, int column);
    // Whether the cell holds a formula whose result the file does not store (written by a
    // program that does not calculate): its value then reads as empty, which it is not.
    bool lacksFormulaResult(int row, int column);
    int styleOf(int row, int column);
    // Writes a value; an empty value or "" clears the value and keeps the style.
    void setValue(int row, int column, const CellValue& value);
    // As setValue, without marking the part modified: a block of writes marks it once. Returns
    // whether the sheet changed (false for clearing a cell that does not exist).
    bool writeValue(int row, int column, const CellValue& value);
    void setStyle(int row, int column, int xf);
    // Asks the processor ahead for the memory of the cells a walk down `column` reaches a few
    // rows after `row`; a hint only, and nothing when the sheet is not indexed.
    void prefetchDownColumn(int row, int column) const;

    CellRect usedRange();
    // How many cells the row holds.
    int cellCount(int row);
    // Visits the cells the sheet holds in the block, row by row and in each row by column, in
    // time that grows with the rows and cells held there, not with the block's size.
    void eachCellIn(const CellRect& block, const std::function<void(int row, int column)>& visit);
    bool hasFormulas();

    // What the part's text holds, from one pass over it, made once for every sheet of the part:
    // for a part whose tree was never built, which the workbook then need not build to learn
    // that it leaves it as it is.
    const SheetTextMarks& textMarks();
    // Whether a formula of the sheet may name the worksheet (0-based among the worksheets):
    // true once the part's tree is built, which then answers.
    bool mayReferTo(int worksheet);

    void setRowsHidden(int firstRow, int lastRow, bool hidden);
    void setColumnsHidden(int firstColumn, int lastColumn, bool hidden);
    bool hasAutoFilter();
    void removeAutoFilter();

    void setTabSelected(bool selected);
    void select(const QString& sqref, const QString& activeCell);
    bool frozenPanes();
    bool splitPanes();
    void removePanes();

    // Brings the dimension element up to date before the part is written.
    void prepareSave();

private:
    static const CellSlot* findCell(const std::vector<CellSlot>& cells, int column);
    platform::MemoryUse& indexMemory();
    // The charge of what the index grows by as cells and rows are written: with what is written
    // into the part (see Package::writtenUse), not with what the file holds.
    platform::MemoryCharge& writtenIndexCharge();
    // The styles of the columns from the cols element (the last of those naming a column).
    void readColumnStyles(pugi::xml_node cols);
    // The row's cell after `column`, before which a new cell of that column goes.
    pugi::xml_node cellAfter(int row, int column) const;
    // Records a new cell of the row in the index, its slot charged first.
    void indexNewCell(int row, int column, pugi::xml_node cell);
    void ensureIndex();
    // The rows' cells indexed on a few threads, each taking rows of its own; false, the index
    // left to indexRows, for a sheet of few rows or rows not numbered upwards or a reference
    // outside the worksheet.
    bool indexRowsInParallel(const char* rowTag, const char* cellTag, const char* formulaTag);
    // Row by row; raises on the first row or reference outside the worksheet.
    void indexRows(const char* rowTag, const char* cellTag, const char* formulaTag);
    pugi::xml_node root();
    // The name of a worksheet element with the part's prefix; raises when the part is not a
    // worksheet.
    const char* tag(const char* local);
    pugi::xml_node cellNode(int row, int column);
    pugi::xml_node makeRow(int row);
    pugi::xml_node makeCell(int row, int column);
    // Removes the cell's value, formula and inline string with the attributes that type them;
    // returns its first extLst child, before which new content goes.
    pugi::xml_node clearContent(pugi::xml_node cell);
    // Writes out the formulas of the shared formula group `group` into its members' cells.
    void expandSharedFormula(const std::string& group);
    // A cell of a shared formula group: its formula's node and its place.
    struct SharedCell {
        pugi::xml_node formula;
        int row = 0;
        int column = 0;
    };
    // A group: its master (none when the sheet holds none) and its members.
    struct SharedGroup {
        SharedCell master;
        std::vector<SharedCell> members;
    };
    using SharedGroups = std::unordered_map<std::string, SharedGroup>;
    // The sheet's shared formula groups by their "si", found in one walk of its cells when the
    // first is written out, so that each takes time for its own members only; dropped with the
    // index. What they take is charged with it.
    void findSharedGroups();
    pugi::xml_node sheetView(bool create);
    pugi::xml_node childInOrder(const char* name);

    WorkbookModel& workbook_;
    std::string part_;
    PartNames names_;
    std::string prefix_; // of the part's own elements ("x:"), compared in place on hot paths
    bool namesKnown_ = false;
    bool indexed_ = false;
    bool formulas_ = false;
    pugi::xml_node sheetData_;
    RowIndex rows_;
    platform::MemoryCharge indexCharge_; // what rows_ and its rows' cells take as built
    std::vector<platform::MemoryCharge> writtenIndexCharges_; // what they grew by, by use
    bool rowsMoved_ = false;
    int lastRow_ = 0;
    pugi::xml_node hintRow_;
    int hintRowNumber_ = 0;
    std::vector<int> columnStyles_;
    std::optional<SharedGroups> sharedGroups_;
    WaitCounter wait_; // of the cells written, rows made, formulas written out, rows measured
};

// Sets or clears tabSelected on the first sheet view of any sheet part (worksheet, chart sheet).
bool setSheetViewTabSelected(pugi::xml_document& doc, bool selected);

} // namespace workbook::detail
