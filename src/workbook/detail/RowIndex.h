#pragma once

#include "platform/MemoryAllowance.h"

#include <pugixml.hpp>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <memory>
#include <vector>

namespace workbook::detail {

// A cell of a row, by column.
struct CellSlot {
    int column = 0;
    pugi::xml_node node;
};

// A row: its node and its cells in column order, none for the columns between.
struct RowSlot {
    pugi::xml_node node;
    std::vector<CellSlot> cells;
};

// The slots of a worksheet's rows by number, in pages of rows made when a row of theirs is: a
// sheet takes memory for the pages its rows fall in, not for every row number up to its last (a
// row at the foot of the sheet takes one page). A row is found in constant time; each page marks
// which of its rows the sheet holds, so that the next row held, and the rows held in a span, are
// found without visiting the slots of the rows between.
class RowIndex {
public:
    static constexpr int kPageRows = 1024;

    // The row's slot, or null when no row of its page was made.
    RowSlot* find(int row) {
        const size_t page = size_t(row) / kPageRows;
        return row >= 0 && page < pages_.size() && pages_[page]
                   ? &pages_[page]->slots[size_t(row) % kPageRows]
                   : nullptr;
    }
    const RowSlot* find(int row) const { return const_cast<RowIndex*>(this)->find(row); }

    // The row's slot, its page made first, and charged to `charge`, when it was not.
    RowSlot& make(int row, platform::MemoryCharge& charge) {
        const size_t page = size_t(row) / kPageRows;
        if (page >= pages_.size()) {
            platform::reserveCharged(pages_, page + 1, charge);
            pages_.resize(page + 1);
        }
        if (!pages_[page]) {
            charge.hold(charge.bytes() + sizeof(Page));
            pages_[page] = std::make_unique<Page>();
        }
        return pages_[page]->slots[size_t(row) % kPageRows];
    }

    // Records `node` as the row's, its page made first when it was not (see make).
    RowSlot& hold(int row, pugi::xml_node node, platform::MemoryCharge& charge) {
        RowSlot& slot = make(row, charge);
        slot.node = node;
        const size_t offset = size_t(row) % kPageRows;
        pages_[size_t(row) / kPageRows]->held[offset / 64] |= uint64_t(1) << (offset % 64);
        return slot;
    }

    // The first row after `row` that the sheet holds, or 0 when none does.
    int nextHeld(int row) const {
        int found = 0;
        eachHeld(row + 1, kNoEnd, [&found](int r) {
            found = r;
            return false;
        });
        return found;
    }

    // Visits (row, slot) for the rows from `first` to `last` that the sheet holds, in order.
    template <class Visit> void each(int first, int last, Visit&& visit) const {
        eachHeld(first, last, [&](int row) {
            visit(row, pages_[size_t(row) / kPageRows]->slots[size_t(row) % kPageRows]);
            return true;
        });
    }

    void clear() {
        pages_.clear();
        pages_.shrink_to_fit();
    }

private:
    static constexpr int kNoEnd = 0x7fffffff;
    static constexpr size_t kWords = kPageRows / 64;

    struct Page {
        std::array<uint64_t, kWords> held{}; // a bit for each row the sheet holds
        RowSlot slots[kPageRows];
    };

    // Calls `visit(row)` for the rows held from `first` to `last` in order, while it returns
    // true: pages not made are passed by their pointer, words of no row held by one test.
    template <class Visit> void eachHeld(int first, int last, Visit&& visit) const {
        if (last < 0) {
            return;
        }
        const size_t end = size_t(last);
        for (size_t row = size_t(std::max(first, 0)); row <= end;) {
            const size_t page = row / kPageRows;
            if (page >= pages_.size()) {
                return;
            }
            const size_t pageStart = page * kPageRows;
            if (!pages_[page]) {
                row = pageStart + kPageRows;
                continue;
            }
            const std::array<uint64_t, kWords>& held = pages_[page]->held;
            for (size_t word = (row - pageStart) / 64; word < kWords; ++word) {
                const size_t wordStart = pageStart + word * 64;
                uint64_t bits = held[word];
                if (row > wordStart) {
                    bits &= ~uint64_t(0) << (row - wordStart);
                }
                while (bits != 0) {
                    const size_t r = wordStart + size_t(std::countr_zero(bits));
                    if (r > end || !visit(int(r))) {
                        return;
                    }
                    bits &= bits - 1;
                }
            }
            row = pageStart + kPageRows;
        }
    }

    std::vector<std::unique_ptr<Page>> pages_;
};

} // namespace workbook::detail
