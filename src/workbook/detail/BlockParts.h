#pragma once

#include "platform/MemoryAllowance.h"
#include "workbook/detail/ForgettingTrees.h"

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

// The three indexes a BlockIndex is made of, each finding the blocks that meet a searched block
// in one of three ways (BlockIndex.h). Rows and columns count from 0 here; every index is filled
// first, then built, then searched, and forgets what a search found.
namespace workbook::detail {

// Called with the owner of each block a search finds.
using OwnerFound = std::function<void(uint32_t owner)>;

// The key of an aligned span of rows or columns of a worksheet: 2^level wide, the place-th of
// its width. Keys order spans by worksheet, then width, then place.
uint64_t alignedSpanKey(int worksheet, int level, uint32_t place);

// Items filed under aligned spans, each with its owner and a value it is sorted by within its
// span; the items of a span whose values lie in a range are a range of positions, found through a
// hash table of the spans in O(1) and a binary search of the span's values.
class SpanFiling {
public:
    // An item as added, with two values its index keeps beside it.
    struct Item {
        uint64_t span = 0;
        int32_t sortedBy = 0;
        int32_t first = 0;
        int32_t second = 0;
        uint32_t owner = 0;
    };

    explicit SpanFiling(platform::MemoryCharge& charge) : charge_(charge) {}

    void add(const Item& item);
    // Returns the items in order of position, for the index to keep what it needs of them.
    std::vector<Item> build();
    // The positions [from, to) of the items filed under the span whose values are in [low, high].
    std::pair<size_t, size_t> find(uint64_t span, int32_t low, int32_t high) const;
    uint32_t owner(size_t position) const { return owners_[position]; }
    // The levels (bit `level` set) of the spans of a worksheet that hold items: a search looks in
    // no other.
    uint32_t levelsOf(int worksheet) const;

private:
    // A span and the positions of its items; empty (end 0) where no span is.
    struct Slot {
        uint64_t span = 0;
        uint32_t first = 0;
        uint32_t end = 0;
    };

    struct SheetLevels {
        int32_t worksheet = 0;
        uint32_t levels = 0;
    };

    size_t slotOf(uint64_t span) const;

    platform::MemoryCharge& charge_;
    std::vector<Item> items_;              // as added, until built
    std::vector<Slot> slots_;              // open addressing, at most half of them taken
    std::vector<SheetLevels> sheetLevels_; // in order of worksheet
    std::vector<int32_t> sortedBy_;        // by position
    std::vector<uint32_t> owners_;         // by position
};

// Blocks over more than one column, each filed under the aligned column spans its columns fill
// (at most two of each of the 15 widths 1, 2, 4 ... 16384) with its rows. A search for the blocks
// that hold a column and overlap a range of rows looks in the one span of each width that holds
// the column: O(15 log N + m log N) for N pieces, the m it finds.
class ColumnPieces {
public:
    explicit ColumnPieces(platform::MemoryCharge& charge) : charge_(charge), pieces_(charge) {}

    void add(int worksheet, int firstColumn, int lastColumn, int firstRow, int lastRow,
             uint32_t owner);
    void build();
    void find(int worksheet, int column, int firstRow, int lastRow, const OwnerFound& found);

private:
    static constexpr int kLevels = 15;

    platform::MemoryCharge& charge_;
    SpanFiling pieces_;          // sorted by first row
    ForgettingMaxTree lastRows_; // by position
};

// Blocks over more than one row, each filed once under the narrowest aligned row span that holds
// its rows (its first row in the span's upper half, its last in the lower), sorted there by first
// column. A search for the blocks that hold a row and start in a range of columns looks in the
// one span of each of the 20 widths 2 ... 1048576 that holds the row: where the row is in the
// upper half, a block holds it when it starts at or above it, else when it ends at or below it.
// O(20 log N + m log N) for N blocks, the m it finds.
class TallBlocks {
public:
    explicit TallBlocks(platform::MemoryCharge& charge) : charge_(charge), blocks_(charge) {}

    void add(int worksheet, int firstRow, int lastRow, int firstColumn, uint32_t owner);
    void build();
    void find(int worksheet, int row, int firstColumn, int lastColumn, const OwnerFound& found);

private:
    platform::MemoryCharge& charge_;
    SpanFiling blocks_; // sorted by first column
    // By position: the first row negated (the greatest are those that start highest) and the
    // last row. A block found by one is forgotten by the other.
    ForgettingMaxTree negatedFirstRows_;
    ForgettingMaxTree lastRows_;
};

// The first cell of every block, found by a rectangle that holds it. Each cell is kept once with
// the owners of the blocks that start there, in order of worksheet and row, and its column in a
// wavelet matrix: at each of the 14 bits of a column, from the highest, a bit for each cell in
// the order of the level above, whose cells with the bit clear come first, then those with it
// set, each in the order they had. The cells of a range of rows are a range of the first order;
// the columns of a search are at most two ranges of the cells of each level. A search takes
// O(14 log N / 6 + 14 m) for the m cells it finds, and O(1) for each of their owners; the index
// takes about 17 bytes for each cell and 4 for each owner.
class FirstCells {
public:
    explicit FirstCells(platform::MemoryCharge& charge) : charge_(charge) {}

    void add(int worksheet, int row, int column, uint32_t owner);
    void build();
    void find(int worksheet, int firstRow, int lastRow, int firstColumn, int lastColumn,
              const OwnerFound& found);

private:
    static constexpr int kBits = 14; // of a column, 0 to 16383
    struct Cell {
        int32_t worksheet = 0;
        int32_t row = 0;
        uint32_t column = 0;
        uint32_t owner = 0;
    };
    struct Sheet {
        int32_t worksheet = 0;
        uint32_t first = 0; // of its cells in row order
        uint32_t end = 0;
    };
    // 64 bits of a level of the matrix, with the count of set bits before them: one read of
    // memory for each step of a cell down the levels.
    struct Word {
        uint64_t bits = 0;
        uint32_t setBefore = 0;
    };
    // A level: a bit for each cell, and how many are clear.
    struct Level {
        std::vector<Word> words;
        uint32_t clear = 0;
    };

    uint32_t setBefore(int level, uint32_t position) const;
    // Where the cell at `position` of a level stands in the level below.
    uint32_t down(int level, uint32_t position) const;
    // Finds the present cells of positions [from, to) of a level, whose columns are
    // [low, high], that lie in columns [firstColumn, lastColumn].
    void findIn(int level, uint32_t from, uint32_t to, uint32_t low, uint32_t high,
                uint32_t firstColumn, uint32_t lastColumn, const OwnerFound& found);
    // Reports the owners of the cell at `position` of a level and erases it from every level.
    void take(int level, uint32_t position, const OwnerFound& found);

    platform::MemoryCharge& charge_;
    std::vector<Cell> cells_; // as added, until built
    std::vector<Sheet> sheets_;
    std::vector<int32_t> rows_;        // by cell, in row order
    std::vector<uint32_t> ownersFrom_; // by cell: the first of its owners; and the end of the last
    std::vector<uint32_t> owners_;     // in the order of their cells
    std::vector<uint32_t> inRows_;     // in the order of the last level: the cell
    std::vector<Level> levels_;        // kBits of them
    std::vector<PresentPositions> present_; // the cells not found yet, at each level and the last
};

} // namespace workbook::detail
