#pragma once

#include "platform/MemoryAllowance.h"
#include "workbook/detail/SheetModel.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace workbook::detail {

// Blocks of cells on the worksheets, each with its owner, found again by the blocks they meet:
// a search calls back with the owner of every block it meets, each owner once however many of
// its blocks a search meets, and never again in a later search. Filled first, then searched.
//
// A block is kept in the aligned column spans of each width 2^k that its columns fill (at most
// two of a width, however wide it is). The spans that hold blocks are listed in order of
// worksheet, width and place, each with its blocks sorted by first row and the greatest last row
// over each range of them. At each width a search finds the first listed span its columns meet
// by binary search and walks on through the listed spans up to its last column: it takes
// O(W log S + (P + m) log B) for W widths, S spans listed, the P of them its columns meet and the
// m of the B blocks it meets, however wide it is and however far apart the spans lie. Building
// takes O(B log B).
class BlockIndex {
public:
    // What the index takes is charged to `charge` as it grows.
    explicit BlockIndex(platform::MemoryCharge& charge) : charge_(charge) {}

    void add(int worksheet, const CellRect& block, uint32_t owner);
    void build();
    void meet(int worksheet, const CellRect& block, const std::function<void(uint32_t)>& met);

private:
    static constexpr int kWidths = 15; // column spans of 1, 2, 4 ... 16384 columns
    struct Entry {
        uint64_t span = 0; // worksheet, width and place of the column span
        int32_t firstRow = 0;
        int32_t lastRow = 0;
        uint32_t owner = 0;
    };
    // The entries of one column span and the tree of their greatest last rows: node 1 is the
    // root, the leaves start at `leaves`.
    struct Span {
        uint64_t key = 0;
        uint32_t first = 0; // of its entries in entries_
        uint32_t count = 0;
        uint32_t tree = 0; // of its nodes in tree_
        uint32_t leaves = 0;
    };
    // Ordered as worksheet, then width, then place.
    static uint64_t spanKey(int worksheet, int width, int place);
    // Meets the entries among the first `prefix` of the span under `node` whose last row is at
    // least `row`, and forgets them.
    void meetIn(const Span& span, uint32_t node, uint32_t low, uint32_t high, uint32_t prefix,
                int32_t row, const std::function<void(uint32_t)>& met);

    platform::MemoryCharge& charge_;
    std::vector<Entry> entries_;
    std::vector<int32_t> tree_;
    std::vector<Span> spans_;    // in order of key
    std::vector<bool> reported_; // by owner
};

} // namespace workbook::detail
