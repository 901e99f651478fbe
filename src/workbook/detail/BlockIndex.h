#pragma once

#include "platform/MemoryAllowance.h"
#include "workbook/detail/BlockParts.h"
#include "workbook/detail/SheetModel.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace workbook::detail {

// Blocks of cells on the worksheets, each with its owner, found again by the blocks they meet:
// a search calls back with the owner of every block it meets, each owner once however many of
// its blocks a search meets, and never again in a later search. Filled first, then searched.
//
// A stored block meets a searched one when their columns and their rows overlap. Two ranges
// overlap when the stored one holds the first of the searched one, or starts within it; so a
// stored block meets the searched one in at least one of three ways, each the work of an index of
// its own (BlockParts.h), and a block met in two ways is reported once:
//  - it holds the searched block's first column and overlaps its rows: the blocks over more than
//    one column, filed under the aligned column spans they fill, are looked up in the spans that
//    hold that column;
//  - it starts in the searched columns and holds the first searched row below its own first row:
//    the blocks over more than one row, filed under the narrowest aligned row span that holds
//    them, are looked up in the spans that hold that row;
//  - its first cell lies in the searched block: the first cells, in a wavelet matrix.
// Each takes O(log N) for each of the 15 or 20 widths of span, or for each of the 14 bits of a
// column, and O(log N) for each block it finds, however wide the blocks are and however many lie
// in the searched columns or rows without meeting it. Building takes O(N log N).
class BlockIndex {
public:
    // What the index takes is charged to `charge` as it grows.
    explicit BlockIndex(platform::MemoryCharge& charge)
        : charge_(charge), holdingColumn_(charge), holdingRow_(charge), firstCells_(charge) {}

    void add(int worksheet, const CellRect& block, uint32_t owner);
    void build();
    void meet(int worksheet, const CellRect& block, const std::function<void(uint32_t)>& met);

private:
    platform::MemoryCharge& charge_;
    ColumnPieces holdingColumn_;
    TallBlocks holdingRow_;
    FirstCells firstCells_;
    uint32_t owners_ = 0;        // one more than the greatest
    std::vector<bool> reported_; // by owner
};

} // namespace workbook::detail
