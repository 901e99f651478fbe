#pragma once

#include "platform/MemoryAllowance.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace workbook::detail {

// Whether c is white space as XML counts it (blank, tab, carriage return, line feed).
inline bool isXmlSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The encodings a part's text is read in, told from its first bytes as XML tells them: UTF-8 or
// UTF-16 by its byte-order mark, whatever its declaration names; UTF-16 by the zero byte beside its
// first '<'; else what its declaration names, UTF-8 when it names none. A package allows UTF-8 and
// UTF-16 only, but some programs that write workbooks declare the Western single-byte encodings,
// which are read rather than garbled: every label the WHATWG Encoding Standard gives Windows-1252
// (ISO-8859-1, latin1, US-ASCII, cp1252, l1 and the others) as Windows-1252, which is what they
// write.
enum class PartEncoding { Utf8, Utf16LE, Utf16BE, Windows1252 };

// Enough of a part's start to hold its byte-order mark and its XML declaration.
inline constexpr size_t kEncodingHead = 1024;

// The encoding of the part whose text starts with `head` (its first kEncodingHead bytes, or the
// whole text when it is shorter). Raises, naming the part, the file and the encoding, when the
// part is written in one the program does not read: UTF-32, or one its declaration names by no
// label of UTF-8, UTF-16 or Windows-1252.
PartEncoding partEncoding(std::string_view head, const QString& partName, const QString& fileName);

// Rewrites the whole text of a part written in another encoding in UTF-8, without its byte-order
// mark and with a declaration that names UTF-8; a text in UTF-8 is left as it is, but for the
// declaration that its byte-order mark overrules, which then names UTF-8, so that the text says
// what it is once it is saved without the mark. What the new text takes is charged to `charge`
// before it is made, and what the old one took given back after. Raises, naming the part and the
// file, when the text is no UTF-16 (a surrogate without its pair, half a character at the end).
void convertToUtf8(std::string& text, const QString& partName, const QString& fileName,
                   platform::MemoryCharge& charge);

// Whether convertToUtf8 changes the text that starts with `head` (as partEncoding takes it).
// Raises as partEncoding does.
bool needsConversion(std::string_view head, const QString& partName, const QString& fileName);

// The state of a UTF-16 text read piece by piece: a unit cut between two pieces, a high surrogate
// waiting for its pair, and whether a unit broke the rules.
struct Utf16Units {
    bool bigEndian = false;
    int pendingByte = -1;
    uint32_t highSurrogate = 0;
    bool invalid = false;

    bool complete() const { return pendingByte < 0 && highSurrogate == 0 && !invalid; }
};

// Hands the text of a part, given in pieces of any size, on to `take` in UTF-8 pieces, as
// convertToUtf8 would convert it whole (the declaration aside): for a search of the text that
// keeps none of it.
class Utf8Pieces {
public:
    Utf8Pieces(QString partName, QString fileName, std::function<void(std::string_view)> take);

    void operator()(std::string_view piece);
    // The text has ended: hands on what was held back, and raises as convertToUtf8 does.
    void finish();

private:
    // Tells the encoding from the start held, and hands that on.
    void decide();
    void convert(std::string_view piece);

    QString partName_;
    QString fileName_;
    std::function<void(std::string_view)> take_;
    std::string head_; // the start, held until its encoding is known
    bool known_ = false;
    bool started_ = false; // a byte-order mark at the start was looked for
    PartEncoding encoding_ = PartEncoding::Utf8;
    Utf16Units units_;
    std::string converted_;
};

} // namespace workbook::detail
