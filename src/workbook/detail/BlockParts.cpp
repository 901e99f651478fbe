/*
 * Three searchable parts of a block index. Each is filled with add, made ready with build and then
 * searched with find; every vector's memory is charged before it grows and given back once it is
 * no longer needed. SpanFiling groups items in an open-addressed table under a key of worksheet,
 * level and place of an aligned span, and sorts each group by one coordinate. ColumnPieces and
 * TallBlocks file their pieces there and narrow a group's range by a second row bound through
 * lastRows_ or negatedFirstRows_. FirstCells sorts first cells by row and answers rectangle
 * searches with a wavelet matrix over their columns, erasing each cell it reports at every level
 * so that no later search meets it.
 */
#include "workbook/detail/BlockParts.h"

#include "workbook/WaitHook.h"

#include <algorithm>
#include <bit>
#include <limits>

namespace workbook::detail {

namespace {

// Gives back what a vector no longer needed held.
template <typename T> void release(std::vector<T>& v, platform::MemoryCharge& charge) {
    // The charge falls by the vector's capacity, never below zero; swapping with an empty vector
    // frees the storage, which clear would keep.
    const uint64_t bytes = uint64_t(v.capacity()) * sizeof(T);
    std::vector<T>().swap(v);
    charge.hold(charge.bytes() - std::min(charge.bytes(), bytes));
}

template <typename T> void grow(std::vector<T>& v, platform::MemoryCharge& charge) {
    // Room for one more element is reserved through the charge before each push_back, so the
    // growth is charged before the vector takes it.
    platform::reserveCharged(v, v.size() + 1, charge);
}

// The set bits of a word, counted in a few instructions on every processor (std::popcount calls
// a library function where the build may not assume the instruction).
int setBits(uint64_t word) {
    // Counts bits in pairs, then nibbles, then bytes; the multiplication sums the eight byte
    // counts into the top byte. For example, 0b1011 gives 3.
    word -= (word >> 1) & 0x5555555555555555;
    word = (word & 0x3333333333333333) + ((word >> 2) & 0x3333333333333333);
    word = (word + (word >> 4)) & 0x0f0f0f0f0f0f0f0f;
    return int((word * 0x0101010101010101) >> 56);
}

} // namespace

uint64_t alignedSpanKey(int worksheet, int level, uint32_t place) {
    // The worksheet fills the top 32 bits, the level bits 24 to 31 and the place the low 24.
    // Worksheet 2, level 3, place 5 gives 0x0000000203000005.
    return (uint64_t(uint32_t(worksheet)) << 32) | (uint64_t(level) << 24) | uint64_t(place);
}

void SpanFiling::add(const Item& item) {
    grow(items_, charge_);
    items_.push_back(item);
}

size_t SpanFiling::slotOf(uint64_t span) const {
    // Fibonacci hashing: the high bits of the key times 2^64 over the golden ratio.
    const int bits = std::countr_zero(slots_.size());
    // bits is the base-2 log of the table's size, a power of two, so the product's top bits index
    // it directly.
    size_t slot = size_t((span * 0x9e3779b97f4a7c15) >> (64 - bits));
    // Linear probing: a slot with end 0 is empty, as a filed span ends past its first item. The
    // table holds at least twice as many slots as spans, so an empty slot always ends the loop.
    while (slots_[slot].end != 0 && slots_[slot].span != span) {
        slot = (slot + 1) & (slots_.size() - 1);
    }
    return slot;
}

std::vector<SpanFiling::Item> SpanFiling::build() {
    // Sorting by key, then by sortedBy, puts each key's items together in the order find's binary
    // searches need.
    std::sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
        return a.span != b.span ? a.span < b.span : a.sortedBy < b.sortedBy;
    });
    size_t spans = 0;
    for (size_t i = 0; i < items_.size(); ++i) {
        spans += i == 0 || items_[i].span != items_[i - 1].span ? 1 : 0;
    }
    // Twice the spans rounded up to a power of two keeps at most half the slots used: 3 spans give
    // 8 slots, and no span still gives 2.
    const size_t slots = std::bit_ceil(std::max<size_t>(2 * spans, 2));
    platform::reserveCharged(slots_, slots, charge_);
    slots_.assign(slots, Slot{});
    platform::reserveCharged(sortedBy_, items_.size(), charge_);
    platform::reserveCharged(owners_, items_.size(), charge_);
    // sortedBy_ and owners_ keep the sorted order, so a slot's first and end index both, and the
    // items build returns line up with them too.
    for (size_t first = 0; first < items_.size();) {
        size_t end = first;
        for (; end < items_.size() && items_[end].span == items_[first].span; ++end) {
            sortedBy_.push_back(items_[end].sortedBy);
            owners_.push_back(items_[end].owner);
        }
        const uint64_t span = items_[first].span;
        slots_[slotOf(span)] = {span, uint32_t(first), uint32_t(end)};
        // The worksheet is the key's high half. As the keys are sorted, each worksheet's spans
        // come together, and sheetLevels_ gets one entry per worksheet in key order.
        const int32_t worksheet = int32_t(span >> 32);
        if (sheetLevels_.empty() || sheetLevels_.back().worksheet != worksheet) {
            grow(sheetLevels_, charge_);
            sheetLevels_.push_back({worksheet, 0});
        }
        // One bit per level that has a span on the worksheet, so a search visits only those
        // levels: spans at levels 0 and 3 give 0b1001.
        sheetLevels_.back().levels |= uint32_t(1) << ((span >> 24) & 0xff);
        first = end;
    }
    // The sorted items go back to the caller, which reads their other fields by the same indexes.
    return std::move(items_);
}

uint32_t SpanFiling::levelsOf(int worksheet) const {
    const auto found = std::lower_bound(
        sheetLevels_.begin(), sheetLevels_.end(), worksheet,
        [](const SheetLevels& sheet, int wanted) { return sheet.worksheet < wanted; });
    return found != sheetLevels_.end() && found->worksheet == worksheet ? found->levels : 0;
}

std::pair<size_t, size_t> SpanFiling::find(uint64_t span, int32_t low, int32_t high) const {
    const Slot& slot = slots_[slotOf(span)];
    // No span of that key was filed, so the range is empty.
    if (slot.end == 0) {
        return {0, 0};
    }
    const auto first = sortedBy_.begin() + std::ptrdiff_t(slot.first);
    const auto end = sortedBy_.begin() + std::ptrdiff_t(slot.end);
    // A search often takes a span's first or last items (its rows or columns reach past them).
    const auto from = low <= *first ? first : std::lower_bound(first, end, low);
    const auto to = high >= *(end - 1) ? end : std::upper_bound(from, end, high);
    // The range is given as positions in sortedBy_ that hold the span's items with sortedBy from
    // low to high.
    return {size_t(from - sortedBy_.begin()), size_t(to - sortedBy_.begin())};
}

void ColumnPieces::add(int worksheet, int firstColumn, int lastColumn, int firstRow, int lastRow,
                       uint32_t owner) {
    // The columns cut into aligned spans: each as wide as its start and the columns left allow.
    for (int first = firstColumn; first <= lastColumn;) {
        // The piece doubles while its start is aligned to the doubled width and it still ends
        // within the block. Columns 3 to 12 become [3], [4..7], [8..11] and [12], at levels 0, 2,
        // 2 and 0.
        int level = 0;
        while (level + 1 < kLevels && first % (2 << level) == 0 &&
               first + (2 << level) - 1 <= lastColumn) {
            ++level;
        }
        // Filed sorted by first row, with the last row kept for find. A block's pieces are
        // disjoint, so one column lies in at most one of them.
        pieces_.add({alignedSpanKey(worksheet, level, uint32_t(first >> level)), firstRow, lastRow,
                     0, owner});
        first += 1 << level;
    }
}

void ColumnPieces::build() {
    // The items come back in pieces_' sorted order, so lastRows_ shares its indexes with pieces_'
    // positions.
    std::vector<SpanFiling::Item> items = pieces_.build();
    std::vector<int32_t> lastRows;
    platform::reserveCharged(lastRows, items.size(), charge_);
    for (const SpanFiling::Item& item : items) {
        lastRows.push_back(item.first);
    }
    release(items, charge_);
    lastRows_.build(lastRows, charge_);
    release(lastRows, charge_);
}

void ColumnPieces::find(int worksheet, int column, int firstRow, int lastRow,
                        const OwnerFound& found) {
    // Clearing the lowest set bit each turn visits each filed level once; at each, only the span
    // at place column >> level can hold the column.
    for (uint32_t levels = pieces_.levelsOf(worksheet); levels != 0; levels &= levels - 1) {
        const int level = std::countr_zero(levels);
        // The pieces that start at or above the last row searched, and end at or below the first.
        const auto [from, to] =
            pieces_.find(alignedSpanKey(worksheet, level, uint32_t(column >> level)),
                         std::numeric_limits<int32_t>::min(), lastRow);
        // pieces_.find bounds the first row; take, given the range and firstRow, settles the last
        // row and reports each owner through found.
        lastRows_.take(from, to, firstRow, [&](size_t piece) { found(pieces_.owner(piece)); });
    }
}

void TallBlocks::add(int worksheet, int firstRow, int lastRow, int firstColumn, uint32_t owner) {
    // The narrowest aligned span holding both rows is as wide as their highest differing bit.
    const int level = std::bit_width(uint32_t(firstRow ^ lastRow));
    blocks_.add({alignedSpanKey(worksheet, level, uint32_t(firstRow >> level)), firstColumn,
                 firstRow, lastRow, owner});
}

void TallBlocks::build() {
    std::vector<SpanFiling::Item> items = blocks_.build();
    std::vector<int32_t> rows;
    platform::reserveCharged(rows, items.size(), charge_);
    for (const SpanFiling::Item& item : items) {
        // First rows are negated so that, like last rows, they are searched by a lower bound: a
        // first row at or above r is a negated first row of at least -r.
        rows.push_back(-item.first);
    }
    negatedFirstRows_.build(rows, charge_);
    // rows is reused for the last rows, in the same item order, once negatedFirstRows_ has been
    // built from it.
    for (size_t i = 0; i < items.size(); ++i) {
        rows[i] = items[i].second;
    }
    release(items, charge_);
    lastRows_.build(rows, charge_);
    release(rows, charge_);
}

void TallBlocks::find(int worksheet, int row, int firstColumn, int lastColumn,
                      const OwnerFound& found) {
    for (uint32_t levels = blocks_.levelsOf(worksheet); levels != 0; levels &= levels - 1) {
        const int level = std::countr_zero(levels); // never 0: no block holds a single row
        const uint32_t place = uint32_t(row >> level);
        const auto [from, to] =
            blocks_.find(alignedSpanKey(worksheet, level, place), firstColumn, lastColumn);
        // Every block of the span starts in its upper half and ends in its lower.
        const int middle = int(place << level) + (1 << (level - 1));
        // Above the middle, every block of the span ends below row, so it holds row just when its
        // first row is at or above it. For rows 5 to 9 the middle is 8: row 6 meets the block and
        // row 4 does not. Below the middle, only the last row decides.
        if (row < middle) {
            negatedFirstRows_.take(from, to, -row, [&](size_t block) {
                // Dropping the block from the other structure keeps a later search in the other
                // half from reporting it again.
                lastRows_.forget(block);
                found(blocks_.owner(block));
            });
        } else {
            lastRows_.take(from, to, row, [&](size_t block) {
                negatedFirstRows_.forget(block);
                found(blocks_.owner(block));
            });
        }
    }
}

void FirstCells::add(int worksheet, int row, int column, uint32_t owner) {
    grow(cells_, charge_);
    cells_.push_back({worksheet, row, uint32_t(column), owner});
}

void FirstCells::build() {
    // Equal cells become neighbours, each worksheet becomes a run, and rows ascend within it for
    // find's binary search.
    std::sort(cells_.begin(), cells_.end(), [](const Cell& a, const Cell& b) {
        return a.worksheet != b.worksheet ? a.worksheet < b.worksheet
               : a.row != b.row           ? a.row < b.row
                                          : a.column < b.column;
    });
    // Each cell once, with the range of its owners; the columns of the distinct cells.
    std::vector<uint32_t> columns;
    platform::reserveCharged(owners_, cells_.size(), charge_);
    for (size_t i = 0; i < cells_.size(); ++i) {
        const Cell& cell = cells_[i];
        // Every owner is kept, so ownersFrom_ gives each distinct cell its run of owners_: two
        // blocks starting at one cell share one entry of rows_ and have two owners.
        owners_.push_back(cell.owner);
        if (i > 0 && cell.worksheet == cells_[i - 1].worksheet && cell.row == cells_[i - 1].row &&
            cell.column == cells_[i - 1].column) {
            continue;
        }
        if (sheets_.empty() || sheets_.back().worksheet != cell.worksheet) {
            if (!sheets_.empty()) {
                sheets_.back().end = uint32_t(rows_.size());
            }
            grow(sheets_, charge_);
            sheets_.push_back({cell.worksheet, uint32_t(rows_.size()), 0});
        }
        grow(rows_, charge_);
        rows_.push_back(cell.row);
        grow(columns, charge_);
        columns.push_back(cell.column);
        grow(ownersFrom_, charge_);
        ownersFrom_.push_back(uint32_t(i));
    }
    grow(ownersFrom_, charge_);
    // A closing entry lets take read the end of the last cell's owners as ownersFrom_[cell + 1].
    ownersFrom_.push_back(uint32_t(cells_.size()));
    if (!sheets_.empty()) {
        sheets_.back().end = uint32_t(rows_.size());
    }
    release(cells_, charge_);

    // The cells' places in row order, in the order of each level in turn.
    const size_t n = rows_.size();
    std::vector<uint32_t> order;
    platform::reserveCharged(order, n, charge_);
    for (size_t i = 0; i < n; ++i) {
        order.push_back(uint32_t(i));
    }
    std::vector<uint32_t> next;
    platform::reserveCharged(next, n, charge_);
    next.resize(n);
    platform::reserveCharged(levels_, kBits, charge_);
    levels_.resize(kBits);
    WaitCounter wait;
    for (int level = 0; level < kBits; ++level) {
        // Level 0 splits on the column's highest bit, and each lower level on the next bit down.
        const int bit = kBits - 1 - level;
        Level& bits = levels_[size_t(level)];
        // One word more than n / 64 needs, so setBefore can be asked at position n, a range's end.
        const size_t words = n / 64 + 1;
        platform::reserveCharged(bits.words, words, charge_);
        bits.words.assign(words, Word{});
        size_t clear = 0;
        for (size_t i = 0; i < n; ++i) {
            wait.step();
            if (((columns[order[i]] >> bit) & 1) != 0) {
                bits.words[i / 64].bits |= uint64_t(1) << (i % 64);
            } else {
                ++clear;
            }
        }
        uint32_t set = 0;
        for (size_t word = 0; word < words; ++word) {
            // Each word keeps the count of set bits in the words before it, so a rank is one
            // lookup plus one setBits.
            bits.words[word].setBefore = set;
            set += uint32_t(setBits(bits.words[word].bits));
        }
        bits.clear = uint32_t(clear);
        // The cells with the bit clear first, then those with it set, each in the order they had.
        size_t clearAt = 0;
        size_t setAt = clear;
        for (size_t i = 0; i < n; ++i) {
            const bool isSet = ((bits.words[i / 64].bits >> (i % 64)) & 1) != 0;
            next[isSet ? setAt++ : clearAt++] = order[i];
        }
        order.swap(next);
    }
    // After the last level, order maps each position past the last level to the cell's index in
    // row order.
    inRows_.swap(order);
    release(next, charge_);
    release(columns, charge_);
    // One set of present positions per level and one past the last, which take reaches from any
    // level and findIn reaches for a node of one column.
    platform::reserveCharged(present_, kBits + 1, charge_);
    present_.resize(kBits + 1);
    for (PresentPositions& present : present_) {
        present.assign(n, charge_);
    }
}

uint32_t FirstCells::setBefore(int level, uint32_t position) const {
    const Word& word = levels_[size_t(level)].words[position / 64];
    // Position 70 counts word 1's running total plus its bits 0 to 5.
    return word.setBefore + uint32_t(setBits(word.bits & ((uint64_t(1) << (position % 64)) - 1)));
}

uint32_t FirstCells::down(int level, uint32_t position) const {
    const Level& bits = levels_[size_t(level)];
    const uint32_t set = setBefore(level, position);
    // A set bit moves past every clear one, to clear plus its rank among set bits; a clear one
    // keeps its rank among clear bits, as build's stable partition placed them.
    return ((bits.words[position / 64].bits >> (position % 64)) & 1) != 0 ? bits.clear + set
                                                                          : position - set;
}

void FirstCells::find(int worksheet, int firstRow, int lastRow, int firstColumn, int lastColumn,
                      const OwnerFound& found) {
    const auto sheet =
        std::lower_bound(sheets_.begin(), sheets_.end(), worksheet,
                         [](const Sheet& s, int wanted) { return s.worksheet < wanted; });
    if (sheet == sheets_.end() || sheet->worksheet != worksheet) {
        return;
    }
    const auto sheetRows = rows_.begin() + std::ptrdiff_t(sheet->first);
    const auto sheetEnd = rows_.begin() + std::ptrdiff_t(sheet->end);
    // At level 0, positions are in row order, so the rows from firstRow to lastRow form one range;
    // the descent then narrows the columns.
    const auto from = std::lower_bound(sheetRows, sheetEnd, firstRow);
    const auto to = std::upper_bound(from, sheetEnd, lastRow);
    findIn(0, uint32_t(from - rows_.begin()), uint32_t(to - rows_.begin()), 0, (1u << kBits) - 1,
           uint32_t(firstColumn), uint32_t(lastColumn), found);
}

void FirstCells::findIn(int level, uint32_t from, uint32_t to, uint32_t low, uint32_t high,
                        uint32_t firstColumn, uint32_t lastColumn, const OwnerFound& found) {
    const PresentPositions& present = present_[size_t(level)];
    // Nothing is reported when the node's columns miss the search or every position left in the
    // range was erased by an earlier take.
    if (high < firstColumn || lastColumn < low || present.next(from) >= to) {
        return;
    }
    if (firstColumn <= low && high <= lastColumn) {
        // take erases each position it reports, so next(p + 1) moves past it.
        for (size_t p = present.next(from); p < to; p = present.next(p + 1)) {
            take(level, uint32_t(p), found);
        }
        return;
    }
    // Not a single column, which lies in the search's columns or not: a level is left.
    const uint32_t middle = low + (high - low + 1) / 2;
    const uint32_t setFrom = setBefore(level, from);
    const uint32_t setTo = setBefore(level, to);
    const uint32_t clear = levels_[size_t(level)].clear;
    // Clear-bit cells keep their rank among clear bits, and set-bit cells follow the level's clear
    // cells, so both ranges map by rank.
    findIn(level + 1, from - setFrom, to - setTo, low, middle - 1, firstColumn, lastColumn, found);
    findIn(level + 1, clear + setFrom, clear + setTo, middle, high, firstColumn, lastColumn, found);
}

void FirstCells::take(int level, uint32_t position, const OwnerFound& found) {
    // Erased at this level and each below on the way down to the cell; then at each above, from
    // the cell's place in row order down to this level.
    for (int below = level; below < kBits; ++below) {
        present_[size_t(below)].erase(position);
        position = down(below, position);
    }
    present_[kBits].erase(position);
    // inRows_ gives the cell's index in row order, which is also its position at level 0, where
    // the second walk starts.
    const uint32_t cell = inRows_[position];
    position = cell;
    for (int above = 0; above < level; ++above) {
        present_[size_t(above)].erase(position);
        position = down(above, position);
    }
    // Every block whose first cell is this one is reported, duplicates having shared the cell.
    for (uint32_t owner = ownersFrom_[cell]; owner < ownersFrom_[cell + 1]; ++owner) {
        found(owners_[owner]);
    }
}

} // namespace workbook::detail
