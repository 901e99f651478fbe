#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace workbook::detail {

// The sheet names of a workbook as a formula in a part's text may write them, found together in
// one pass over the text, whatever their number and length.
//
// Each name has a needle: the longest run, among its last kNeedleReach bytes, of characters that
// XML never writes otherwise and that no other character equals ignoring case or normalization
// (none followed by a combining mark), in lower case.
// Wherever a formula names the sheet, the needle stands in the text in some case of a..z, ending
// at most reach() bytes before the "!" that ends the sheet (the rest of the name after it quoted,
// each apostrophe doubled and every character written as a reference). A name without such a run
// has no needle.
//
// The needles make one automaton (Aho-Corasick over bytes, a..z folded), built once; a scan walks
// it a byte at a time and learns every needle that ends at each step in time proportional to the
// needles it learns for the first time.
class SheetNameFinder {
public:
    // How far from its end a name's needle is taken: a real sheet name of ASCII characters (31
    // at most) takes it from the whole name.
    static constexpr size_t kNeedleReach = 32;

    using State = uint32_t;
    // The longest XML writes a character ("&apos;").
    static constexpr size_t kLongestReference = 6;

    static constexpr State kStart = 0;
    static constexpr int32_t kNone = -1;

    // `sheetNames`: the workbook's worksheets, in order, in UTF-8.
    explicit SheetNameFinder(const std::vector<std::string>& sheetNames);

    size_t needleCount() const { return needleCount_; }
    // The needle of the sheet's name, kNone when it has none.
    int32_t needleOf(size_t sheet) const { return needleOfSheet_[sheet]; }
    // The farthest before a "!" a needle of a name it names may end, and the longest needle.
    size_t reach() const { return reach_; }
    size_t longestNeedle() const { return longest_; }
    // The farthest before a "!" the ":" of a reference to a span of sheets ("First:Last!A1")
    // may stand: the whole of the last sheet's name written between them, quoted.
    size_t spanReach() const { return (2 * longestName_ + 1) * kLongestReference + 1; }

    // The state after the byte.
    State next(State state, unsigned char c) const {
        const uint8_t byteClass = classOf_[c];
        return byteClass == 0 ? kStart : step(state, byteClass);
    }
    // The first state, along the suffixes of what `state` stands for (itself first), at which a
    // needle ends; kNone when none does. The needles that end at a step are those of that state,
    // of its firstEnd in turn (nextEnd), and so on.
    int32_t firstEnd(State state) const { return end_[state]; }
    int32_t nextEnd(State ending) const { return end_[fail_[ending]]; }
    int32_t needleAt(State ending) const { return needleAt_[ending]; }
    size_t stateCount() const { return fail_.size(); }

    // A scan's number, under which it records the needle ends it reached. One scan of a finder
    // at a time: a scan begun ends the one before.
    uint32_t beginScan() const;
    // Records that the scan reached the needle end; false when it had.
    bool firstReach(State ending, uint32_t scan) const {
        if (reached_[ending] == scan) {
            return false;
        }
        reached_[ending] = scan;
        return true;
    }

private:
    // The child of `state` on the byte class, kNone when there is none.
    int32_t child(State state, uint8_t byteClass) const;
    // The state after a byte of the class (not 0).
    State step(State state, uint8_t byteClass) const;

    std::array<uint8_t, 256> classOf_{};
    std::vector<int32_t> needleOfSheet_;
    size_t needleCount_ = 0;
    size_t reach_ = 0;
    size_t longest_ = 0;
    size_t longestName_ = 0;
    // The trie of the needles: the children of state s are childClass_/childState_ from
    // firstChild_[s] to firstChild_[s + 1], in ascending class; the start's by class at once.
    std::vector<uint32_t> firstChild_;
    std::vector<uint8_t> childClass_;
    std::vector<State> childState_;
    std::vector<State> startNext_;
    std::vector<State> fail_;
    std::vector<int32_t> end_;
    std::vector<int32_t> needleAt_;
    // The number of the scan that last reached each state; shared by the scans, so that a scan
    // takes no memory for the states it never reaches.
    mutable std::vector<uint32_t> reached_;
    mutable uint32_t scans_ = 0;
};

} // namespace workbook::detail
