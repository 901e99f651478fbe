#pragma once

#include "platform/MemoryAllowance.h"
#include "workbook/detail/SheetModel.h"

#include <array>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

namespace workbook::detail {

// Blocks of cells on the worksheets, each with its owner, found again by the blocks they meet:
// a search calls back with the owner of every block it meets, each owner once however many of
// its blocks a search meets, and never again in a later search. Filled first, then searched. A
// block is kept in a column span of each width 2^k that its columns fill (a few, however wide it
// is), each span's blocks sorted by first row with the greatest last row over each range of them; a
// search looks only at the spans its own columns meet, in time that grows with the logarithm of the
// blocks and with what it finds.
class BlockIndex {
public:
    // What the index takes is charged to `charge` as it grows.
    explicit BlockIndex(platform::MemoryCharge& charge) : charge_(charge) {}

    void add(int worksheet, const CellRect& block, uint32_t owner);
    void build();
    void meet(int worksheet, const CellRect& block, const std::function<void(uint32_t)>& met);

private:
    static constexpr int kLevels = 15; // column spans of 1, 2, 4 ... 16384 columns
    struct Entry {
        uint64_t span = 0; // worksheet, width and place of the column span
        int32_t firstRow = 0;
        int32_t lastRow = 0;
        uint32_t owner = 0;
    };
    // The entries of one column span and the tree of their greatest last rows: node 1 is the
    // root, the leaves start at `leaves`.
    struct Span {
        uint32_t first = 0; // of its entries in entries_
        uint32_t count = 0;
        uint32_t tree = 0; // of its nodes in tree_
        uint32_t leaves = 0;
    };
    // The places of the spans a worksheet holds, at each width.
    struct Places {
        std::array<int, kLevels> low;
        std::array<int, kLevels> high;
        Places() {
            low.fill(INT32_MAX);
            high.fill(-1);
        }
    };
    static uint64_t spanKey(int worksheet, int level, int place);
    // Meets the entries among the first `prefix` of the span under `node` whose last row is at
    // least `row`, and forgets them.
    void meetIn(const Span& span, uint32_t node, uint32_t low, uint32_t high, uint32_t prefix,
                int32_t row, const std::function<void(uint32_t)>& met);

    platform::MemoryCharge& charge_;
    std::vector<Entry> entries_;
    std::vector<int32_t> tree_;
    std::unordered_map<uint64_t, Span> spans_;
    std::unordered_map<int, Places> places_;
    std::vector<bool> reported_; // by owner
};

} // namespace workbook::detail
