/*
 * Keeps a chart cache's points as parallel vectors of indexes and either numbers or texts, shared
 * by copies until one is changed: own() gives a copy its own values and charges their memory anew.
 * eachPoint turns each value into the text it is written as. write wraps each point in the element
 * prefixes built by the constructor, escapes the value, and hands the sink pieces of about kPiece
 * bytes. text gathers those pieces, and writes compares them with a given text without building
 * the whole.
 */
#include "workbook/detail/CachePoints.h"

#include <charconv>
#include <cstring>

namespace workbook::detail {

namespace {

// A piece is handed on once it reaches this size, so it passes it by at most one point's XML.
constexpr size_t kPiece = size_t(16) << 10;

// Appends text as pugixml writes character data: &, < and > as entities, control characters
// other than tab and line breaks as character references. Runs of plain characters (all of a
// number) are appended whole.
void appendEscaped(std::string& out, std::string_view text) {
    // Bytes of 128 and above count as plain, so UTF-8 sequences pass through unchanged.
    auto plain = [](unsigned char u) {
        return u >= 32 ? u != '&' && u != '<' && u != '>' : u == '\t' || u == '\n' || u == '\r';
    };
    size_t from = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto u = static_cast<unsigned char>(text[i]);
        if (plain(u)) {
            continue;
        }
        out.append(text.substr(from, i - from));
        from = i + 1;
        if (u == '&') {
            out += "&amp;";
        } else if (u == '<') {
            out += "&lt;";
        } else if (u == '>') {
            out += "&gt;";
        } else {
            // Only bytes below 32 reach here, so two digits always suffice: byte 31 becomes
            // "&#31;", byte 7 "&#07;".
            out += "&#";
            out += char('0' + u / 10);
            out += char('0' + u % 10);
            out += ';';
        }
    }
    // The trailing plain run, or the whole text when nothing needed escaping.
    out.append(text.substr(from));
}

} // namespace

CachePoints::CachePoints(const std::string& prefix)
    : beforeIndex_('<' + prefix + "pt idx=\""), beforeValue_("\"><" + prefix + "v>"),
      afterValue_("</" + prefix + "v></" + prefix + "pt>") {}

CachePoints::Values& CachePoints::own() {
    if (!values_) {
        values_ = std::make_shared<Values>();
        values_->pointsCharge =
            platform::MemoryCharge(platform::MemoryUse::requesterOrCurrent(), 0);
        values_->textsCharge = platform::MemoryCharge(platform::MemoryUse::current(), 0);
    } else if (values_.use_count() > 1) {
        auto copy = std::make_shared<Values>();
        copy->pointsCharge = platform::MemoryCharge(platform::MemoryUse::requesterOrCurrent(),
                                                    values_->pointsCharge.bytes());
        copy->textsCharge =
            platform::MemoryCharge(platform::MemoryUse::current(), values_->textsCharge.bytes());
        copy->indexes = values_->indexes;
        copy->numbers = values_->numbers;
        copy->texts = values_->texts;
        values_ = std::move(copy);
    }
    return *values_;
}

void CachePoints::addNumber(int index, double value) {
    Values& v = own();
    // Capacity is reserved through the charge before each push_back, so the growth is charged
    // before the vector takes it.
    platform::reserveCharged(v.indexes, v.indexes.size() + 1, v.pointsCharge);
    platform::reserveCharged(v.numbers, v.numbers.size() + 1, v.pointsCharge);
    v.indexes.push_back(index);
    v.numbers.push_back(value);
}

void CachePoints::addText(int index, std::string text) {
    Values& v = own();
    platform::reserveCharged(v.indexes, v.indexes.size() + 1, v.pointsCharge);
    platform::reserveCharged(v.texts, v.texts.size() + 1, v.pointsCharge);
    // A text longer than the string keeps in place takes a block of its own: a copy of a cell's
    // text, which its workbook holds (and may make long).
    if (text.capacity() > std::string().capacity()) {
        v.textsCharge.hold(v.textsCharge.bytes() + text.capacity() + 1);
    }
    v.indexes.push_back(index);
    v.texts.push_back(std::move(text));
}

void CachePoints::eachPoint(const std::function<void(int, const std::string&)>& take) const {
    if (!values_) {
        return;
    }
    const Values& v = *values_;
    // A number cache adds a number with each index and a text cache adds none, so equal sizes mark
    // a number cache.
    const bool numeric = v.numbers.size() == v.indexes.size();
    std::string number;
    char digits[32];
    for (size_t i = 0; i < v.indexes.size(); ++i) {
        if (numeric) {
            // The shortest text that reads back as the same number.
            number.assign(digits, std::to_chars(digits, digits + sizeof digits, v.numbers[i]).ptr);
        }
        take(v.indexes[i], numeric ? number : v.texts[i]);
    }
}

void CachePoints::write(const TextSink& sink) const {
    std::string piece;
    piece.reserve(kPiece + 256);
    char digits[16];
    eachPoint([&](int index, const std::string& value) {
        piece += beforeIndex_;
        piece.append(digits, std::to_chars(digits, digits + sizeof digits, index).ptr);
        piece += beforeValue_;
        appendEscaped(piece, value);
        piece += afterValue_;
        if (piece.size() >= kPiece) {
            sink(piece);
            piece.clear();
        }
    });
    if (!piece.empty()) {
        sink(piece);
    }
}

std::string CachePoints::text() const {
    std::string out;
    write([&out](std::string_view piece) { out.append(piece); });
    return out;
}

bool CachePoints::writes(std::string_view text) const {
    bool same = true;
    write([&](std::string_view piece) {
        // A mismatch keeps same false. remove_prefix is clamped so a shorter text never overruns:
        // with pieces "ab" and "cd" and text "abc", "ab" matches, then "cd" is compared with "c"
        // and fails.
        same = same && text.substr(0, piece.size()) == piece;
        text.remove_prefix(std::min(piece.size(), text.size()));
    });
    // Text left over means it is longer than what write gives.
    return same && text.empty();
}

bool CachePoints::operator==(const CachePoints& other) const {
    if (beforeIndex_ != other.beforeIndex_ || beforeValue_ != other.beforeValue_ ||
        afterValue_ != other.afterValue_) {
        return false;
    }
    // A default-constructed cache with no values equals one whose values hold no points.
    if (values_ == other.values_ || (empty() && other.empty())) {
        return true;
    }
    if (!values_ || !other.values_) {
        return false;
    }
    const Values& a = *values_;
    const Values& b = *other.values_;
    // Numbers compare by their bits: equal bits write equal text.
    return a.indexes == b.indexes && a.texts == b.texts && a.numbers.size() == b.numbers.size() &&
           (a.numbers.empty() || std::memcmp(a.numbers.data(), b.numbers.data(),
                                             a.numbers.size() * sizeof(double)) == 0);
}

} // namespace workbook::detail
