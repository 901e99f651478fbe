#pragma once

#include "platform/MemoryAllowance.h"

#include <pugixml.hpp>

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
// row at the foot of the sheet takes one page). A row is found in constant time.
class RowIndex {
public:
    static constexpr int kPageRows = 1024;

    // The row's slot, or null when no row of its page was made.
    RowSlot* find(int row) {
        const size_t page = size_t(row) / kPageRows;
        return row >= 0 && page < pages_.size() && pages_[page]
                   ? &pages_[page][size_t(row) % kPageRows]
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
            charge.hold(charge.bytes() + kPageRows * sizeof(RowSlot));
            pages_[page] = std::make_unique<RowSlot[]>(kPageRows);
        }
        return pages_[page][size_t(row) % kPageRows];
    }

    // Visits (row, slot) for the rows from `first` to `last` whose page was made, in order.
    template <class Visit> void each(int first, int last, Visit&& visit) const {
        for (int row = std::max(first, 0); row <= last;) {
            const size_t page = size_t(row) / kPageRows;
            if (page >= pages_.size()) {
                return;
            }
            const int pageEnd = int((page + 1) * kPageRows);
            if (!pages_[page]) {
                row = pageEnd;
                continue;
            }
            for (; row <= last && row < pageEnd; ++row) {
                visit(row, pages_[page][size_t(row) % kPageRows]);
            }
        }
    }

    void clear() {
        pages_.clear();
        pages_.shrink_to_fit();
    }

private:
    std::vector<std::unique_ptr<RowSlot[]>> pages_;
};

} // namespace workbook::detail
