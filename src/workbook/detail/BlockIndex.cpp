/*
 * Clamps each block to the sheet, counted from 0, and hands it to the parts able to find it. A
 * search clamps the searched block the same way, asks the three parts in turn, and passes on only
 * owners not reported before, so the caller hears each owner once over the index's life. Every add
 * comes before build, and build before meet, which indexes reported_ by owner.
 */
#include "workbook/detail/BlockIndex.h"

#include "workbook/detail/FormulaRefs.h"

#include <algorithm>
#include <optional>

namespace workbook::detail {

namespace {

// The widths of span and the bits of a column the parts are made for.
static_assert(kMaxColumns == 1 << 14 && kMaxRows == 1 << 20);

// The cells of a block that lie on the sheet, counted from 0; none when it lies off the sheet.
std::optional<CellRect> onSheet(const CellRect& block) {
    // A block reaching past the sheet is cut to it: rows 1 to 5 become 0 to 4, and a first row of
    // 0 also becomes 0.
    const CellRect cells{std::max(block.firstRow, 1) - 1, std::max(block.firstColumn, 1) - 1,
                         std::min(block.lastRow, kMaxRows) - 1,
                         std::min(block.lastColumn, kMaxColumns) - 1};
    // A block wholly past one edge ends with its first after its last: first row kMaxRows + 3
    // becomes kMaxRows + 2, while its last becomes kMaxRows - 1.
    if (cells.firstRow > cells.lastRow || cells.firstColumn > cells.lastColumn) {
        return std::nullopt;
    }
    return cells;
}

} // namespace

void BlockIndex::add(int worksheet, const CellRect& block, uint32_t owner) {
    const std::optional<CellRect> cells = onSheet(block);
    if (!cells) {
        return;
    }
    owners_ = std::max(owners_, owner + 1);
    firstCells_.add(worksheet, cells->firstRow, cells->firstColumn, owner);
    // A block of one column gets no column pieces, and one of one row no tall block; a single cell
    // is found through its first cell alone.
    if (cells->firstColumn < cells->lastColumn) {
        holdingColumn_.add(worksheet, cells->firstColumn, cells->lastColumn, cells->firstRow,
                           cells->lastRow, owner);
    }
    if (cells->firstRow < cells->lastRow) {
        holdingRow_.add(worksheet, cells->firstRow, cells->lastRow, cells->firstColumn, owner);
    }
}

void BlockIndex::build() {
    holdingColumn_.build();
    holdingRow_.build();
    firstCells_.build();
    // reported_ keeps one bit per owner, charged here as owners_ / 8 + 1 bytes.
    charge_.hold(charge_.bytes() + owners_ / 8 + 1);
    reported_.assign(owners_, false);
}

void BlockIndex::meet(int worksheet, const CellRect& block,
                      const std::function<void(uint32_t)>& met) {
    const std::optional<CellRect> cells = onSheet(block);
    if (!cells) {
        return;
    }
    const OwnerFound once = [this, &met](uint32_t owner) {
        if (!reported_[owner]) {
            reported_[owner] = true;
            met(owner);
        }
    };
    holdingColumn_.find(worksheet, cells->firstColumn, cells->firstRow, cells->lastRow, once);
    holdingRow_.find(worksheet, cells->firstRow, cells->firstColumn, cells->lastColumn, once);
    firstCells_.find(worksheet, cells->firstRow, cells->lastRow, cells->firstColumn,
                     cells->lastColumn, once);
}

} // namespace workbook::detail
