#include "workbook/detail/BlockIndex.h"

#include "workbook/WaitHook.h"
#include "workbook/detail/FormulaRefs.h"

#include <algorithm>

namespace workbook::detail {

namespace {

uint32_t ceilPowerOfTwo(uint32_t n) {
    uint32_t p = 1;
    while (p < n) {
        p <<= 1;
    }
    return p;
}

} // namespace

uint64_t BlockIndex::spanKey(int worksheet, int width, int place) {
    return (uint64_t(uint32_t(worksheet)) << 32) | (uint64_t(width) << 16) | uint64_t(place);
}

void BlockIndex::add(int worksheet, const CellRect& block, uint32_t owner) {
    // The columns from 0, cut into aligned spans: each as wide as its start and the columns left
    // allow.
    int first = std::clamp(block.firstColumn, 1, kMaxColumns) - 1;
    const int last = std::clamp(block.lastColumn, 1, kMaxColumns) - 1;
    while (first <= last) {
        int width = 0;
        while (width + 1 < kWidths && first % (2 << width) == 0 &&
               first + (2 << width) - 1 <= last) {
            ++width;
        }
        platform::reserveCharged(entries_, entries_.size() + 1, charge_);
        entries_.push_back(
            {spanKey(worksheet, width, first >> width), block.firstRow, block.lastRow, owner});
        first += 1 << width;
    }
}

void BlockIndex::build() {
    std::sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
        return a.span != b.span ? a.span < b.span : a.firstRow < b.firstRow;
    });
    size_t spans = 0;
    uint32_t owners = 0;
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (i == 0 || entries_[i].span != entries_[i - 1].span) {
            ++spans;
        }
        owners = std::max(owners, entries_[i].owner + 1);
    }
    platform::reserveCharged(spans_, spans, charge_);
    uint64_t treeSize = 0;
    for (size_t i = 0; i < entries_.size();) {
        size_t end = i + 1;
        while (end < entries_.size() && entries_[end].span == entries_[i].span) {
            ++end;
        }
        Span span;
        span.key = entries_[i].span;
        span.first = uint32_t(i);
        span.count = uint32_t(end - i);
        span.leaves = ceilPowerOfTwo(span.count);
        span.tree = uint32_t(treeSize);
        treeSize += 2 * uint64_t(span.leaves);
        spans_.push_back(span);
        i = end;
    }
    charge_.hold(charge_.bytes() + owners / 8 + 1);
    reported_.assign(owners, false);
    platform::reserveCharged(tree_, size_t(treeSize), charge_);
    tree_.assign(size_t(treeSize), 0);
    WaitCounter wait;
    for (const Span& span : spans_) {
        wait.step();
        int32_t* nodes = tree_.data() + span.tree;
        for (uint32_t k = 0; k < span.count; ++k) {
            nodes[span.leaves + k] = entries_[span.first + k].lastRow;
        }
        for (uint32_t node = span.leaves - 1; node >= 1; --node) {
            nodes[node] = std::max(nodes[2 * node], nodes[2 * node + 1]);
        }
    }
}

void BlockIndex::meet(int worksheet, const CellRect& block,
                      const std::function<void(uint32_t)>& met) {
    const int first = std::clamp(block.firstColumn, 1, kMaxColumns) - 1;
    const int last = std::clamp(block.lastColumn, 1, kMaxColumns) - 1;
    const int32_t firstRow = std::max(block.firstRow, 1);
    for (int width = 0; width < kWidths; ++width) {
        const uint64_t lastKey = spanKey(worksheet, width, last >> width);
        auto span = std::lower_bound(spans_.begin(), spans_.end(),
                                     spanKey(worksheet, width, first >> width),
                                     [](const Span& s, uint64_t key) { return s.key < key; });
        for (; span != spans_.end() && span->key <= lastKey; ++span) {
            // The entries that start at or above the block's last row.
            const auto begin = entries_.begin() + span->first;
            const uint32_t prefix = uint32_t(
                std::upper_bound(begin, begin + span->count, block.lastRow,
                                 [](int32_t row, const Entry& e) { return row < e.firstRow; }) -
                begin);
            meetIn(*span, 1, 0, span->leaves, prefix, firstRow, met);
        }
    }
}

void BlockIndex::meetIn(const Span& span, uint32_t node, uint32_t low, uint32_t high,
                        uint32_t prefix, int32_t row, const std::function<void(uint32_t)>& met) {
    int32_t* nodes = tree_.data() + span.tree;
    if (low >= prefix || nodes[node] < row) {
        return;
    }
    if (node >= span.leaves) {
        nodes[node] = 0; // forgotten: no row is 0
        const uint32_t owner = entries_[span.first + (node - span.leaves)].owner;
        if (!reported_[owner]) {
            reported_[owner] = true;
            met(owner);
        }
        return;
    }
    const uint32_t middle = low + (high - low) / 2;
    meetIn(span, 2 * node, low, middle, prefix, row, met);
    meetIn(span, 2 * node + 1, middle, high, prefix, row, met);
    nodes[node] = std::max(nodes[2 * node], nodes[2 * node + 1]);
}

} // namespace workbook::detail
