#include "workbook/detail/PartEncoding.h"

#include "workbook/Error.h"

#include <algorithm>
#include <optional>
#include <span>

namespace workbook::detail {

namespace {

constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

Error unreadEncoding(const QString& partName, const QString& fileName, const QString& encoding) {
    return Error(kRejectedReference,
                 QStringLiteral("The part %1 of %2 is written in the encoding %3, which the "
                                "program does not read: it reads UTF-8, UTF-16 and Windows-1252, "
                                "declared by any name the WHATWG Encoding Standard gives them "
                                "(Windows-1252 also as ISO-8859-1, Latin1, US-ASCII or ASCII).")
                     .arg(partName, fileName, encoding));
}

Error notUtf16(const QString& partName, const QString& fileName) {
    return Error(kRejectedReference,
                 QStringLiteral("The part %1 of %2 is damaged: its text is not valid UTF-16.")
                     .arg(partName, fileName));
}

// Where the value of the encoding that the XML declaration at the start of `text` names is
// written; size 0 when there is no declaration or it names none.
struct Span {
    size_t at = 0;
    size_t size = 0;
};

Span declaredEncoding(std::string_view text) {
    if (text.size() < 6 || text.substr(0, 5) != "<?xml" || !isXmlSpace(text[5])) {
        return {};
    }
    const std::string_view declaration = text.substr(0, text.find("?>"));
    if (declaration.size() == text.size()) {
        return {}; // not closed within the head: not looked into
    }
    size_t i = declaration.find("encoding");
    if (i == std::string_view::npos) {
        return {};
    }
    i += 8;
    const auto skipSpace = [&] {
        while (i < declaration.size() && isXmlSpace(declaration[i])) {
            ++i;
        }
    };
    skipSpace();
    if (i >= declaration.size() || declaration[i] != '=') {
        return {};
    }
    ++i;
    skipSpace();
    if (i >= declaration.size() || (declaration[i] != '"' && declaration[i] != '\'')) {
        return {};
    }
    const size_t close = declaration.find(declaration[i], i + 1);
    if (close == std::string_view::npos) {
        return {};
    }
    return {i + 1, close - i - 1};
}

// The labels of the encodings read, as the WHATWG Encoding Standard gives them, and the names
// older writers used ("UTF16", "Latin-1"). The writers that declare ISO-8859-1 or ASCII mean
// Windows-1252, as the browsers read those labels: its characters in 0x80..0x9F (the euro sign,
// the curly quotes) are what such parts hold there, not control characters.
constexpr std::string_view kUtf8Labels[] = {
    "unicode-1-1-utf-8", "unicode11utf8", "unicode20utf8", "utf-8", "utf8", "x-unicode20utf8"};
constexpr std::string_view kUtf16Labels[] = {"csunicode", "iso-10646-ucs-2", "ucs-2",
                                             "unicode",   "unicodefeff",     "utf-16",
                                             "utf-16le",  "utf-16be",        "utf16"};
constexpr std::string_view kWindows1252Labels[] = {
    "ansi_x3.4-1968", "ascii",           "cp1252",     "cp819",     "csisolatin1",
    "ibm819",         "iso-8859-1",      "iso-ir-100", "iso8859-1", "iso88591",
    "iso_8859-1",     "iso_8859-1:1987", "l1",         "latin1",    "us-ascii",
    "windows-1252",   "x-cp1252",        "latin-1"};

// Whether the declared name is one of the labels, matched as the standard matches them
// (surrounding white space trimmed, a..z in any case).
bool isLabel(std::span<const std::string_view> labels, std::string_view declared) {
    // The white space the standard trims: tab, line feed, form feed, carriage return, space.
    constexpr std::string_view kSpace = "\t\n\f\r ";
    const size_t first = declared.find_first_not_of(kSpace);
    if (first == std::string_view::npos) {
        return false;
    }
    declared = declared.substr(first, declared.find_last_not_of(kSpace) - first + 1);
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c; };
    return std::any_of(labels.begin(), labels.end(), [&](std::string_view label) {
        return label.size() == declared.size() &&
               std::equal(label.begin(), label.end(), declared.begin(),
                          [&lower](char l, char d) { return l == lower(d); });
    });
}

// The encoding a declaration names, of those read: UTF-8; UTF-16, which the text's bytes belie
// (it was always read as UTF-8); and the Western single-byte encodings, as Windows-1252. Nothing
// for any other.
std::optional<PartEncoding> namedEncoding(std::string_view declared) {
    if (isLabel(kUtf8Labels, declared) || isLabel(kUtf16Labels, declared)) {
        return PartEncoding::Utf8;
    }
    if (isLabel(kWindows1252Labels, declared)) {
        return PartEncoding::Windows1252;
    }
    return std::nullopt;
}

// Where the declaration of a text that starts with the UTF-8 byte-order mark names another
// encoding, which the mark overrules; size 0 where it names UTF-8 or none, or there is no mark.
Span overruledDeclaration(std::string_view head) {
    if (head.substr(0, kUtf8ByteOrderMark.size()) != kUtf8ByteOrderMark) {
        return {};
    }
    head.remove_prefix(kUtf8ByteOrderMark.size());
    Span named = declaredEncoding(head);
    if (named.size == 0 || isLabel(kUtf8Labels, head.substr(named.at, named.size))) {
        return {};
    }
    named.at += kUtf8ByteOrderMark.size();
    return named;
}

// Writes "UTF-8" in place of the name of the encoding at `named`, in a new text charged before it
// is made.
void declareUtf8(std::string& text, const Span& named, platform::MemoryCharge& charge) {
    constexpr std::string_view kUtf8 = "UTF-8";
    const size_t oldCapacity = text.capacity();
    const size_t size = text.size() - named.size + kUtf8.size();
    charge.hold(charge.bytes() + size + 1);
    std::string declared;
    declared.reserve(size);
    declared.append(text, 0, named.at).append(kUtf8).append(text, named.at + named.size);
    text.swap(declared);
    std::string().swap(declared);
    charge.hold(charge.bytes() - std::min<uint64_t>(charge.bytes(), oldCapacity));
}

void appendUtf8(uint32_t codePoint, char* out, size_t& n) {
    const auto put = [out, &n](uint32_t byte) {
        if (out != nullptr) {
            out[n] = static_cast<char>(byte);
        }
        ++n;
    };
    if (codePoint < 0x80) {
        put(codePoint);
    } else if (codePoint < 0x800) {
        put(0xC0 | (codePoint >> 6));
        put(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        put(0xE0 | (codePoint >> 12));
        put(0x80 | ((codePoint >> 6) & 0x3F));
        put(0x80 | (codePoint & 0x3F));
    } else {
        put(0xF0 | (codePoint >> 18));
        put(0x80 | ((codePoint >> 12) & 0x3F));
        put(0x80 | ((codePoint >> 6) & 0x3F));
        put(0x80 | (codePoint & 0x3F));
    }
}

// The characters Windows-1252 writes in 0x80..0x9F (the five bytes it leaves unused stand for
// themselves); every other byte is the code point of its value.
constexpr uint16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Writes the UTF-8 of the Windows-1252 bytes in `raw` to `out`, or only counts its bytes when
// `out` is null; returns their number.
size_t utf8OfBytes(std::string_view raw, char* out) {
    size_t n = 0;
    for (const char c : raw) {
        const uint32_t byte = static_cast<unsigned char>(c);
        appendUtf8(byte >= 0x80 && byte < 0xA0 ? kWindows1252High[byte - 0x80] : byte, out, n);
    }
    return n;
}

// Writes the UTF-8 of the UTF-16 units in `raw` to `out`, or only counts its bytes when `out` is
// null; returns their number. A unit cut at the end, or a high surrogate, waits in `units`.
size_t utf8OfUnits(std::string_view raw, Utf16Units& units, char* out) {
    size_t n = 0;
    for (const char c : raw) {
        const uint32_t byte = static_cast<unsigned char>(c);
        if (units.pendingByte < 0) {
            units.pendingByte = int(byte);
            continue;
        }
        const uint32_t first = uint32_t(units.pendingByte);
        const uint32_t unit = units.bigEndian ? (first << 8 | byte) : (byte << 8 | first);
        units.pendingByte = -1;
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            units.invalid = units.invalid || units.highSurrogate != 0;
            units.highSurrogate = unit;
        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
            if (units.highSurrogate == 0) {
                units.invalid = true;
            } else {
                appendUtf8(0x10000 + ((units.highSurrogate - 0xD800) << 10) + (unit - 0xDC00), out,
                           n);
                units.highSurrogate = 0;
            }
        } else {
            units.invalid = units.invalid || units.highSurrogate != 0;
            units.highSurrogate = 0;
            appendUtf8(unit, out, n);
        }
    }
    return n;
}

// The text without the byte-order mark of its UTF-16 encoding, when it starts with one.
std::string_view withoutByteOrderMark(std::string_view text, PartEncoding encoding) {
    const std::string_view mark =
        encoding == PartEncoding::Utf16LE ? std::string_view("\xFF\xFE", 2) : "\xFE\xFF";
    return text.substr(0, 2) == mark ? text.substr(2) : text;
}

} // namespace

PartEncoding partEncoding(std::string_view head, const QString& partName, const QString& fileName) {
    head = head.substr(0, kEncodingHead);
    const auto startsWith = [head](std::string_view bytes) {
        return head.substr(0, bytes.size()) == bytes;
    };
    using namespace std::string_view_literals;
    // By its byte-order mark, or by the zero bytes around its first '<'.
    if (startsWith("\0\0\xFE\xFF"sv) || startsWith("\xFF\xFE\0\0"sv) || startsWith("\0\0\0<"sv) ||
        startsWith("<\0\0\0"sv)) {
        throw unreadEncoding(partName, fileName, QStringLiteral("UTF-32"));
    }
    if (startsWith("\xFE\xFF"sv) || startsWith("\0<"sv)) {
        return PartEncoding::Utf16BE;
    }
    if (startsWith("\xFF\xFE"sv) || startsWith("<\0"sv)) {
        return PartEncoding::Utf16LE;
    }
    // A byte-order mark decides over the declaration, for UTF-8 as for UTF-16.
    if (startsWith(kUtf8ByteOrderMark)) {
        return PartEncoding::Utf8;
    }
    const Span named = declaredEncoding(head);
    if (named.size == 0) {
        return PartEncoding::Utf8;
    }
    const std::string_view declared = head.substr(named.at, named.size);
    const std::optional<PartEncoding> encoding = namedEncoding(declared);
    if (!encoding) {
        throw unreadEncoding(partName, fileName,
                             QString::fromUtf8(declared.data(), qsizetype(declared.size())));
    }
    return *encoding;
}

void convertToUtf8(std::string& text, const QString& partName, const QString& fileName,
                   platform::MemoryCharge& charge) {
    const PartEncoding encoding = partEncoding(text, partName, fileName);
    if (encoding == PartEncoding::Utf8) {
        const Span overruled =
            overruledDeclaration(std::string_view(text).substr(0, kEncodingHead));
        if (overruled.size > 0) {
            declareUtf8(text, overruled, charge);
        }
        return;
    }
    const bool singleByte = encoding == PartEncoding::Windows1252;
    const std::string_view raw =
        singleByte ? std::string_view(text) : withoutByteOrderMark(text, encoding);
    Utf16Units counting;
    counting.bigEndian = encoding == PartEncoding::Utf16BE;
    Utf16Units writing = counting;
    const size_t size =
        singleByte ? utf8OfBytes(raw, nullptr) : utf8OfUnits(raw, counting, nullptr);
    if (!counting.complete()) {
        throw notUtf16(partName, fileName);
    }
    const size_t oldCapacity = text.capacity();
    charge.hold(charge.bytes() + size + 1);
    std::string converted(size, '\0');
    if (singleByte) {
        utf8OfBytes(raw, converted.data());
    } else {
        utf8OfUnits(raw, writing, converted.data());
    }
    const Span named = declaredEncoding(std::string_view(converted).substr(0, kEncodingHead));
    if (named.size > 0) {
        converted.replace(named.at, named.size, "UTF-8");
    }
    text.swap(converted);
    std::string().swap(converted);
    charge.hold(charge.bytes() - std::min<uint64_t>(charge.bytes(), oldCapacity));
}

bool needsConversion(std::string_view head, const QString& partName, const QString& fileName) {
    head = head.substr(0, kEncodingHead);
    return partEncoding(head, partName, fileName) != PartEncoding::Utf8 ||
           overruledDeclaration(head).size > 0;
}

Utf8Pieces::Utf8Pieces(QString partName, QString fileName,
                       std::function<void(std::string_view)> take)
    : partName_(std::move(partName)), fileName_(std::move(fileName)), take_(std::move(take)) {}

void Utf8Pieces::operator()(std::string_view piece) {
    if (known_) {
        convert(piece);
        return;
    }
    head_.append(piece);
    if (head_.size() >= kEncodingHead) {
        decide();
    }
}

void Utf8Pieces::finish() {
    if (!known_) {
        decide();
    }
    if (encoding_ != PartEncoding::Utf8 && !units_.complete()) {
        throw notUtf16(partName_, fileName_);
    }
}

void Utf8Pieces::decide() {
    encoding_ = partEncoding(head_, partName_, fileName_);
    units_.bigEndian = encoding_ == PartEncoding::Utf16BE;
    known_ = true;
    const std::string head = std::move(head_);
    head_.clear();
    convert(head);
}

void Utf8Pieces::convert(std::string_view piece) {
    if (encoding_ == PartEncoding::Utf8) {
        take_(piece);
        return;
    }
    if (encoding_ == PartEncoding::Windows1252) {
        // A byte makes at most three.
        converted_.resize(piece.size() * 3);
        take_(std::string_view(converted_.data(), utf8OfBytes(piece, converted_.data())));
        return;
    }
    if (!started_) {
        started_ = true;
        piece = withoutByteOrderMark(piece, encoding_);
    }
    // Two bytes make at most three, and a unit cut before the piece one more.
    converted_.resize(piece.size() / 2 * 3 + 3);
    const size_t size = utf8OfUnits(piece, units_, converted_.data());
    if (units_.invalid) {
        throw notUtf16(partName_, fileName_);
    }
    take_(std::string_view(converted_.data(), size));
}

} // namespace workbook::detail
