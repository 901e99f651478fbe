#include "workbook/detail/SheetTextMarks.h"

#include <algorithm>
#include <cstring>

namespace workbook::detail {

namespace {

char asciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c;
}

bool contains(std::string_view text, std::string_view needle) {
    return memmem(text.data(), text.size(), needle.data(), needle.size()) != nullptr;
}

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

// A formula element with or without a prefix ("<f>", "<x:f ..."), as the index counts one.
bool holdsFormula(std::string_view text) {
    return anyAt(text, 'f', [text](size_t at) {
        return at > 0 && at + 1 < text.size() && (text[at - 1] == '<' || text[at - 1] == ':') &&
               (text[at + 1] == '>' || text[at + 1] == ' ');
    });
}

bool holdsTabSelected(std::string_view text) {
    constexpr std::string_view kName = "tabSelected";
    return anyAt(text, 'S', [text, kName](size_t at) {
        return at >= 3 && text.substr(at - 3, kName.size()) == kName;
    });
}

// The longest an entity reference writes a character ("&apos;").
constexpr size_t kLongestReference = 6;

} // namespace

std::string sheetNameNeedle(std::string_view name) {
    // XML may write & < > " ' as references, and white space in an attribute reads as a space;
    // the Kelvin sign and the long s equal k and s ignoring case; a character beyond ASCII may
    // have another case of its own.
    const auto plain = [](char c) {
        return c > ' ' && c <= '~' && std::strchr("&<>\"'kKsS", c) == nullptr;
    };
    std::string_view best;
    for (size_t i = 0; i < name.size();) {
        if (!plain(name[i])) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < name.size() && plain(name[end])) {
            ++end;
        }
        if (end - i > best.size()) {
            best = name.substr(i, end - i);
        }
        i = end;
    }
    std::string needle(best);
    std::transform(needle.begin(), needle.end(), needle.begin(), asciiLower);
    return needle;
}

SheetTextScan::SheetTextScan(const std::vector<std::string>& sheetNames) {
    size_t longest = 0;
    for (const std::string& name : sheetNames) {
        needles_.push_back(sheetNameNeedle(name));
        // A name without a needle may be named wherever a sheet is.
        named_.push_back(needles_.back().empty());
        namesLeft_ += needles_.back().empty() ? 0 : 1;
        longest = std::max(longest, name.size());
    }
    // Quoted, with each apostrophe doubled, and every character written as a reference.
    lookBack_ = (2 * longest + 2) * kLongestReference;
}

void SheetTextScan::take(std::string_view piece) {
    // The end of the text before is kept: a needle cut by the pieces is found whole, and the
    // name before a "!" at the start of a piece is at hand.
    const size_t keep = std::max<size_t>(lookBack_, 16);
    const size_t kept = std::min(window_.size(), keep);
    window_.erase(0, window_.size() - kept);
    window_.append(piece);
    const std::string_view text(window_);
    tabSelected_ = tabSelected_ || holdsTabSelected(text);
    formulas_ = formulas_ || holdsFormula(text);
    characterReference_ = characterReference_ || anyAt(text, '#', [text](size_t at) {
                              return at > 0 && text[at - 1] == '&';
                          });
    if (characterReference_) {
        return; // every sheet may be named
    }
    for (size_t at = text.find('!', kept); at != std::string_view::npos;
         at = text.find('!', at + 1)) {
        sheetMark_ = true;
        if (namesLeft_ == 0) {
            break;
        }
        const size_t from = at > lookBack_ ? at - lookBack_ : 0;
        findNames(text.substr(from, at - from));
    }
}

void SheetTextScan::findNames(std::string_view before) {
    lowered_.resize(before.size());
    std::transform(before.begin(), before.end(), lowered_.begin(), asciiLower);
    for (size_t i = 0; i < needles_.size(); ++i) {
        if (!named_[i] && contains(lowered_, needles_[i])) {
            named_[i] = true;
            --namesLeft_;
        }
    }
}

SheetTextMarks SheetTextScan::marks() const {
    SheetTextMarks marks;
    marks.tabSelected = tabSelected_;
    marks.formulas = formulas_;
    for (const bool named : named_) {
        marks.mayName.push_back(characterReference_ || (sheetMark_ && named));
    }
    return marks;
}

} // namespace workbook::detail
