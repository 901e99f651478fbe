#pragma once

#include "platform/MemoryAllowance.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <vector>

namespace workbook::detail {

// Values at positions 0..n-1, searched for those at least a bound among a range of positions;
// each value found is forgotten, so no later search finds it again. A search takes
// O(log n + m log n) for the m values it finds.
class ForgettingMaxTree {
public:
    // What the tree takes is charged to `charge`.
    void build(const std::vector<int32_t>& values, platform::MemoryCharge& charge) {
        leaves_ = std::bit_ceil(std::max<size_t>(values.size(), 1));
        platform::reserveCharged(nodes_, 2 * leaves_, charge);
        nodes_.assign(2 * leaves_, kForgotten);
        std::copy(values.begin(), values.end(), nodes_.begin() + std::ptrdiff_t(leaves_));
        for (size_t node = leaves_ - 1; node >= 1; --node) {
            nodes_[node] = std::max(nodes_[2 * node], nodes_[2 * node + 1]);
        }
    }

    // Calls `found` with the position of every value of [from, to) that is at least `atLeast`
    // (more than the least int32_t), and forgets it.
    template <typename Found>
    void take(size_t from, size_t to, int32_t atLeast, const Found& found) {
        if (from < to) {
            takeIn(1, 0, leaves_, from, to, atLeast, found);
        }
    }

    void forget(size_t position) {
        size_t node = leaves_ + position;
        nodes_[node] = kForgotten;
        for (node /= 2; node >= 1; node /= 2) {
            nodes_[node] = std::max(nodes_[2 * node], nodes_[2 * node + 1]);
        }
    }

private:
    static constexpr int32_t kForgotten = std::numeric_limits<int32_t>::min();

    // Node `node` holds the greatest value of positions [low, high).
    template <typename Found>
    void takeIn(size_t node, size_t low, size_t high, size_t from, size_t to, int32_t atLeast,
                const Found& found) {
        if (high <= from || to <= low || nodes_[node] < atLeast) {
            return;
        }
        if (node >= leaves_) {
            nodes_[node] = kForgotten;
            found(node - leaves_);
            return;
        }
        const size_t middle = low + (high - low) / 2;
        takeIn(2 * node, low, middle, from, to, atLeast, found);
        takeIn(2 * node + 1, middle, high, from, to, atLeast, found);
        nodes_[node] = std::max(nodes_[2 * node], nodes_[2 * node + 1]);
    }

    size_t leaves_ = 0;
    std::vector<int32_t> nodes_; // node 1 is the root, the leaves start at leaves_
};

// Positions 0..n-1, each present until erased; the first present at or after a position is found
// in O(log n / 6). About a bit for each position.
class PresentPositions {
public:
    static constexpr size_t kNone = std::numeric_limits<size_t>::max();

    // All n present. What the set takes is charged to `charge`.
    void assign(size_t n, platform::MemoryCharge& charge) {
        words_.clear();
        size_t count = n; // of the bits of the level being made
        do {
            const size_t words = (count + 63) / 64;
            std::vector<uint64_t> level;
            platform::reserveCharged(level, words, charge);
            level.assign(words, ~uint64_t(0));
            if (count % 64 != 0) {
                level.back() = (uint64_t(1) << (count % 64)) - 1;
            }
            words_.push_back(std::move(level));
            count = words;
        } while (count > 1);
    }

    void erase(size_t position) {
        for (std::vector<uint64_t>& level : words_) {
            uint64_t& word = level[position / 64];
            word &= ~(uint64_t(1) << (position % 64));
            if (word != 0) {
                return;
            }
            position /= 64;
        }
    }

    // The first position present at or after `position`, or kNone.
    size_t next(size_t position) const {
        // Up the levels to the first word with a bit at or after the position; then down to its
        // first bit at each level below.
        size_t level = 0;
        for (;; ++level) {
            if (level == words_.size() || position / 64 >= words_[level].size()) {
                return kNone;
            }
            const uint64_t rest = words_[level][position / 64] & (~uint64_t(0) << (position % 64));
            if (rest != 0) {
                position = position / 64 * 64 + size_t(std::countr_zero(rest));
                break;
            }
            position = position / 64 + 1;
        }
        while (level > 0) {
            --level;
            position = position * 64 + size_t(std::countr_zero(words_[level][position]));
        }
        return position;
    }

private:
    // Level 0 holds a bit for each position; each level above, a bit for each word below that
    // has one.
    std::vector<std::vector<uint64_t>> words_;
};

} // namespace workbook::detail
