#include "workbook/detail/ChangedCells.h"

#include "workbook/detail/FormulaRefs.h"

#include <optional>

namespace workbook::detail {

namespace {

bool contains(const CellRect& outer, const CellRect& inner) {
    return outer.firstRow <= inner.firstRow && inner.lastRow <= outer.lastRow &&
           outer.firstColumn <= inner.firstColumn && inner.lastColumn <= outer.lastColumn;
}

// The block of the cells of both, when they make one: one inside the other, or side by side
// along a whole edge.
std::optional<CellRect> joined(const CellRect& a, const CellRect& b) {
    if (contains(a, b)) {
        return a;
    }
    if (contains(b, a)) {
        return b;
    }
    if (a.firstColumn == b.firstColumn && a.lastColumn == b.lastColumn &&
        (a.lastRow + 1 == b.firstRow || b.lastRow + 1 == a.firstRow)) {
        return CellRect{std::min(a.firstRow, b.firstRow), a.firstColumn,
                        std::max(a.lastRow, b.lastRow), a.lastColumn};
    }
    if (a.firstRow == b.firstRow && a.lastRow == b.lastRow &&
        (a.lastColumn + 1 == b.firstColumn || b.lastColumn + 1 == a.firstColumn)) {
        return CellRect{a.firstRow, std::min(a.firstColumn, b.firstColumn), a.lastRow,
                        std::max(a.lastColumn, b.lastColumn)};
    }
    return std::nullopt;
}

} // namespace

void ChangedCells::written(int worksheet, const CellRect& block) {
    if (everything_) {
        return;
    }
    std::vector<CellRect>& blocks = blocks_[worksheet];
    CellRect added = block;
    while (!blocks.empty()) {
        const std::optional<CellRect> both = joined(blocks.back(), added);
        if (!both) {
            break;
        }
        added = *both;
        blocks.pop_back();
    }
    blocks.push_back(added);
}

void ChangedCells::rowsChanged(int worksheet, const RowChange& change) {
    if (everything_) {
        return;
    }
    std::vector<CellRect>& blocks = blocks_[worksheet];
    std::vector<CellRect> kept;
    for (CellRect block : blocks) {
        // A block from the changed row down lies in the moved rows, which the last block holds.
        if (block.firstRow < change.at && shiftRows(block.firstRow, block.lastRow, change)) {
            kept.push_back(block);
        }
    }
    kept.push_back(CellRect{change.at, 1, kMaxRows, kMaxColumns});
    blocks = std::move(kept);
}

} // namespace workbook::detail
