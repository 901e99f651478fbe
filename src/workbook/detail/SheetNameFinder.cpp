#include "workbook/detail/SheetNameFinder.h"

#include "workbook/WaitHook.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <deque>
#include <unordered_map>

namespace workbook::detail {

namespace {

// Characters a needle may hold: XML may write & < > " ' as references, and white space in an
// attribute reads as a space; the Kelvin sign and the long s equal k and s ignoring case, the
// Greek question mark and varia equal ; and ` in any normalization; a character beyond ASCII may
// have another case or normalization of its own.
bool plain(char c) {
    return c > ' ' && c <= '~' && std::strchr("&<>\"'kKsS;`", c) == nullptr;
}

// Whether the name's byte at `i` may stand in a needle: a plain character not followed by one
// beyond ASCII, which may be a combining mark that another normalization writes with it as one
// character ("a" and a combining circumflex are "â").
bool needleByte(std::string_view name, size_t i) {
    return plain(name[i]) && (i + 1 == name.size() || uint8_t(name[i + 1]) < 0x80);
}

char asciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c;
}

// Each byte's class in the automaton: 0 for a byte no needle holds, else one class for each
// character a needle may hold, a..z folded.
struct ByteClasses {
    std::array<uint8_t, 256> of{};
    uint8_t count = 1;

    ByteClasses() {
        for (int c = 0; c < 256; ++c) {
            const char byte = char(c);
            if (plain(byte) && asciiLower(byte) == byte) {
                of[size_t(c)] = count++;
            }
        }
        for (int c = 'A'; c <= 'Z'; ++c) {
            of[size_t(c)] = of[size_t(asciiLower(char(c)))];
        }
    }
};

const ByteClasses& byteClasses() {
    static const ByteClasses classes;
    return classes;
}

struct NeedleSpan {
    size_t at = 0;
    size_t size = 0;
};

NeedleSpan needleSpan(std::string_view name) {
    NeedleSpan best;
    const size_t from = name.size() > SheetNameFinder::kNeedleReach
                            ? name.size() - SheetNameFinder::kNeedleReach
                            : 0;
    for (size_t i = from; i < name.size();) {
        if (!needleByte(name, i)) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < name.size() && needleByte(name, end)) {
            ++end;
        }
        if (end - i > best.size) {
            best = {i, end - i};
        }
        i = end;
    }
    return best;
}

// The needle a span of the name stands for, in lower case.
std::string needleText(std::string_view name, const NeedleSpan& span) {
    std::string needle(name.substr(span.at, span.size));
    std::transform(needle.begin(), needle.end(), needle.begin(), asciiLower);
    return needle;
}

} // namespace

SheetNameFinder::SheetNameFinder(const std::vector<std::string>& sheetNames) {
    const ByteClasses& classes = byteClasses();
    classOf_ = classes.of;
    // The trie, its edges keyed by parent state and byte class while it is built.
    std::unordered_map<std::string, int32_t> needleIds;
    std::unordered_map<uint64_t, State> edges;
    std::vector<int32_t> needleAt(1, kNone);
    needleOfSheet_.reserve(sheetNames.size());
    WaitCounter wait;
    for (const std::string& name : sheetNames) {
        wait.step();
        longestName_ = std::max(longestName_, name.size());
        const NeedleSpan span = needleSpan(name);
        if (span.size == 0) {
            needleOfSheet_.push_back(kNone);
            continue;
        }
        // After the needle: the rest of the name, each byte of it written in at most
        // kLongestReference bytes (a character in another case or normalization takes at most
        // four times its bytes) and each apostrophe doubled, and the closing quote.
        const size_t after = name.size() - span.at - span.size;
        reach_ = std::max(reach_, (2 * after + 1) * kLongestReference);
        longest_ = std::max(longest_, span.size);
        const std::string needle = needleText(name, span);
        const auto [known, added] = needleIds.emplace(needle, int32_t(needleIds.size()));
        needleOfSheet_.push_back(known->second);
        if (!added) {
            continue;
        }
        State state = kStart;
        for (const char c : needle) {
            const uint64_t key = (uint64_t(state) << 8) | classes.of[uint8_t(c)];
            const auto [edge, fresh] = edges.emplace(key, State(needleAt.size()));
            if (fresh) {
                needleAt.push_back(kNone);
            }
            state = edge->second;
        }
        needleAt[state] = known->second;
    }
    needleCount_ = needleIds.size();
    needleAt_ = std::move(needleAt);
    const size_t states = needleAt_.size();

    std::vector<std::array<State, 3>> sorted; // parent, class, child
    sorted.reserve(edges.size());
    for (const auto& [key, child] : edges) {
        sorted.push_back({State(key >> 8), State(key & 0xFF), child});
    }
    edges = {};
    std::sort(sorted.begin(), sorted.end());
    firstChild_.assign(states + 1, 0);
    childClass_.reserve(sorted.size());
    childState_.reserve(sorted.size());
    for (const auto& [parent, byteClass, child] : sorted) {
        ++firstChild_[parent + 1];
        childClass_.push_back(uint8_t(byteClass));
        childState_.push_back(child);
    }
    for (size_t s = 0; s < states; ++s) {
        firstChild_[s + 1] += firstChild_[s];
    }
    startNext_.assign(classes.count, kStart);
    for (uint32_t i = firstChild_[0]; i < firstChild_[1]; ++i) {
        startNext_[childClass_[i]] = childState_[i];
    }

    // Failure links breadth first: a state's falls to a shallower one, set before it.
    fail_.assign(states, kStart);
    end_.assign(states, kNone);
    std::deque<State> queue;
    for (uint32_t i = firstChild_[0]; i < firstChild_[1]; ++i) {
        queue.push_back(childState_[i]);
    }
    while (!queue.empty()) {
        const State state = queue.front();
        queue.pop_front();
        end_[state] = needleAt_[state] != kNone ? int32_t(state) : end_[fail_[state]];
        for (uint32_t i = firstChild_[state]; i < firstChild_[state + 1]; ++i) {
            fail_[childState_[i]] = step(fail_[state], childClass_[i]);
            queue.push_back(childState_[i]);
        }
    }
}

uint32_t SheetNameFinder::beginScan() const {
    if (reached_.size() != stateCount() || ++scans_ == 0) {
        reached_.assign(stateCount(), 0);
        scans_ = 1;
    }
    return scans_;
}

int32_t SheetNameFinder::child(State state, uint8_t byteClass) const {
    const auto first = childClass_.begin() + firstChild_[state];
    const auto last = childClass_.begin() + firstChild_[state + 1];
    const auto found = std::lower_bound(first, last, byteClass);
    return found != last && *found == byteClass
               ? int32_t(childState_[size_t(found - childClass_.begin())])
               : kNone;
}

SheetNameFinder::State SheetNameFinder::step(State state, uint8_t byteClass) const {
    while (state != kStart) {
        const int32_t to = child(state, byteClass);
        if (to != kNone) {
            return State(to);
        }
        state = fail_[state];
    }
    return startNext_[byteClass];
}

} // namespace workbook::detail
