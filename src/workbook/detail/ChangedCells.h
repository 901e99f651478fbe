#pragma once

#include "workbook/detail/SheetModel.h"

#include <map>
#include <vector>

namespace workbook::detail {

struct RowChange;

// The cells of a workbook whose values were written or moved since it was opened, worksheet by
// worksheet (0-based), as blocks in the rows where the cells are now: what the stored results of
// its formulas may be stale by. A block written next to the last one joins it, so that a column
// or a block written cell by cell is one block.
class ChangedCells {
public:
    void written(int worksheet, const CellRect& block);
    // Whole rows inserted or deleted: the blocks recorded before move with their cells, and
    // every row from the change down is changed (its cells moved).
    void rowsChanged(int worksheet, const RowChange& change);
    // A change whose extent is not known (a change of rows that failed part of the way): every
    // cell of the workbook counts as changed.
    void everything() { everything_ = true; }

    bool empty() const { return !everything_ && blocks_.empty(); }
    bool isEverything() const { return everything_; }
    // The worksheets with changed blocks, and the blocks of one.
    const std::map<int, std::vector<CellRect>>& blocks() const { return blocks_; }

private:
    bool everything_ = false;
    std::map<int, std::vector<CellRect>> blocks_;
};

} // namespace workbook::detail
