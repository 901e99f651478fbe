#include "workbook/detail/SheetTextMarks.h"

#include <algorithm>
#include <cstring>

namespace workbook::detail {

namespace {

// More than the longest short mark ("tabSelected") and the bytes around it.
constexpr size_t kEdge = 16;

// Each place of `c` in the text, found with memchr (a sheet's markup is mostly of other
// characters, and an empty cell's all of them), until `match` takes one.
template <typename Match> bool anyAt(std::string_view text, char c, Match match) {
    const char* const end = text.data() + text.size();
    for (const char* at = text.data();
         (at = static_cast<const char*>(std::memchr(at, c, size_t(end - at)))) != nullptr; ++at) {
        if (match(size_t(at - text.data()))) {
            return true;
        }
    }
    return false;
}

// What may follow an element's name in its start tag.
bool endsName(char c) {
    return c == '>' || c == '/' || c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// A formula element with or without a prefix, however its start tag goes on ("<f>", "<f/>",
// "<x:f\n t=...").
bool holdsFormula(std::string_view text) {
    return anyAt(text, 'f', [text](size_t at) {
        return at > 0 && at + 1 < text.size() && (text[at - 1] == '<' || text[at - 1] == ':') &&
               endsName(text[at + 1]);
    });
}

bool holdsTabSelected(std::string_view text) {
    constexpr std::string_view kName = "tabSelected";
    return anyAt(text, 'S', [text, kName](size_t at) {
        return at >= 3 && text.substr(at - 3, kName.size()) == kName;
    });
}

bool holdsCharacterReference(std::string_view text) {
    return anyAt(text, '#', [text](size_t at) { return at > 0 && text[at - 1] == '&'; });
}

// A byte of a sheet name written without quotes, as formulas read them.
bool unquotedNameByte(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '.' || c == '\\' || c == '?' || c == '$' || static_cast<unsigned char>(c) >= 0x80;
}

} // namespace

bool SheetTextMarks::mayName(const SheetNameFinder& names, size_t worksheet) const {
    if (characterReference) {
        return true;
    }
    if (!sheetMark) {
        return false;
    }
    // A name without a needle may be named wherever a sheet is.
    const int32_t needle = names.needleOf(worksheet);
    return needle == SheetNameFinder::kNone ||
           std::binary_search(needles.begin(), needles.end(), needle);
}

SheetTextScan::SheetTextScan(const SheetNameFinder& names)
    : names_(names), scan_(names.beginScan()), needlesLeft_(names.needleCount()) {}

void SheetTextScan::take(std::string_view piece) {
    findMarks(piece);
    if (!characterReference_) {
        findNames(piece);
    }
    keepTail(piece);
    taken_ += piece.size();
}

void SheetTextScan::findMarks(std::string_view piece) {
    // A mark the pieces cut is found across the end of the text before and the piece's start.
    std::string across = edge_;
    across.append(piece.substr(0, kEdge));
    for (const std::string_view text : {std::string_view(across), piece}) {
        tabSelected_ = tabSelected_ || holdsTabSelected(text);
        formulas_ = formulas_ || holdsFormula(text);
        characterReference_ = characterReference_ || holdsCharacterReference(text);
    }
    if (piece.size() >= kEdge) {
        edge_.assign(piece.substr(piece.size() - kEdge));
    } else {
        edge_.append(piece);
        edge_.erase(0, edge_.size() > kEdge ? edge_.size() - kEdge : 0);
    }
}

void SheetTextScan::findNames(std::string_view piece) {
    const char* const end = piece.data() + piece.size();
    for (const char* at = piece.data();
         (at = static_cast<const char*>(std::memchr(at, '!', size_t(end - at)))) != nullptr; ++at) {
        sheetMark_ = true;
        if (needlesLeft_ == 0 && sheetSpan_) {
            return;
        }
        const uint64_t bang = taken_ + uint64_t(at - piece.data());
        if (needlesLeft_ > 0) {
            walkTo(bang, piece);
        }
        if (!sheetSpan_) {
            findSpan(bang, piece);
        }
    }
}

void SheetTextScan::findSpan(uint64_t bang, std::string_view piece) {
    const uint64_t reach = names_.spanReach();
    const uint64_t limit = std::max(taken_ - tail_.size(), bang > reach ? bang - reach : 0);
    // First:Last!A1
    uint64_t at = bang;
    while (at > limit && unquotedNameByte(byteAt(at - 1, piece))) {
        --at;
    }
    sheetSpan_ = at < bang && at > limit && byteAt(at - 1, piece) == ':';
    // 'First:Last'!A1
    const size_t closing = quoteBefore(bang, limit, piece);
    sheetSpan_ = sheetSpan_ || (closing > 0 && quotedSpanBefore(bang - closing, limit, piece));
    // Where a later "!" is read back as the inside of a quoted name, its walk goes on here.
    lastBangSpan_ = quotedSpanBefore(bang, limit, piece);
    lastBangEnd_ = bang + 1;
}

bool SheetTextScan::quotedSpanBefore(uint64_t end, uint64_t limit, std::string_view piece) const {
    while (end > limit) {
        if (end == lastBangEnd_) {
            return lastBangSpan_;
        }
        const char c = byteAt(end - 1, piece);
        if (c == ':') {
            return true;
        }
        if (c == '<') {
            return false; // markup: the text of the formula starts after it
        }
        const size_t quote = quoteBefore(end, limit, piece);
        if (quote == 0) {
            --end;
            continue;
        }
        // Inside a quoted name a quote is doubled; a single one opens the name.
        const size_t pair = quoteBefore(end - quote, limit, piece);
        if (pair == 0) {
            return false;
        }
        end -= quote + pair;
    }
    return false;
}

size_t SheetTextScan::quoteBefore(uint64_t end, uint64_t limit, std::string_view piece) const {
    constexpr std::string_view kApos = "&apos;";
    if (end > limit && byteAt(end - 1, piece) == '\'') {
        return 1;
    }
    if (end < limit + kApos.size()) {
        return 0;
    }
    for (size_t i = 0; i < kApos.size(); ++i) {
        if (byteAt(end - kApos.size() + i, piece) != kApos[i]) {
            return 0;
        }
    }
    return kApos.size();
}

void SheetTextScan::walkTo(uint64_t bang, std::string_view piece) {
    const uint64_t reach = names_.reach();
    const uint64_t back = reach + names_.longestNeedle();
    const uint64_t from = bang > back ? bang - back : 0;
    if (from > walked_) {
        // Nothing before `from` is part of a needle that ends close enough before the "!".
        walked_ = from;
        state_ = SheetNameFinder::kStart;
    }
    const uint64_t tailFrom = taken_ - tail_.size();
    for (; walked_ < taken_ && walked_ < bang; ++walked_) {
        state_ = names_.next(state_, static_cast<unsigned char>(tail_[walked_ - tailFrom]));
        if (bang - walked_ <= reach + 1) {
            reached(state_);
        }
    }
    for (; walked_ < bang; ++walked_) {
        state_ = names_.next(state_, static_cast<unsigned char>(piece[walked_ - taken_]));
        if (bang - walked_ <= reach + 1) {
            reached(state_);
        }
    }
}

void SheetTextScan::reached(SheetNameFinder::State state) {
    for (int32_t end = names_.firstEnd(state);
         end != SheetNameFinder::kNone && names_.firstReach(SheetNameFinder::State(end), scan_);
         end = names_.nextEnd(SheetNameFinder::State(end))) {
        needles_.push_back(names_.needleAt(SheetNameFinder::State(end)));
        --needlesLeft_;
    }
}

void SheetTextScan::keepTail(std::string_view piece) {
    const size_t keep = std::max(size_t(names_.reach() + names_.longestNeedle()),
                                 sheetSpan_ ? size_t(0) : names_.spanReach());
    if ((needlesLeft_ == 0 && sheetSpan_) || characterReference_) {
        tail_.clear();
    } else if (piece.size() >= keep) {
        tail_.assign(piece.substr(piece.size() - keep));
    } else {
        tail_.append(piece);
        // Cut back now and then, so that pieces of a byte cost no more than large ones.
        if (tail_.size() > 2 * keep) {
            tail_.erase(0, tail_.size() - keep);
        }
    }
}

SheetTextMarks SheetTextScan::marks() const {
    SheetTextMarks marks;
    marks.tabSelected = tabSelected_;
    marks.formulas = formulas_;
    marks.sheetMark = sheetMark_;
    marks.characterReference = characterReference_;
    marks.sheetSpan = sheetSpan_;
    marks.needles = needles_;
    std::sort(marks.needles.begin(), marks.needles.end());
    return marks;
}

} // namespace workbook::detail
