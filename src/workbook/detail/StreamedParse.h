#pragma once

#include "workbook/detail/PartReader.h"

#include <pugixml.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace workbook::detail {

// What a streamed parse leaves beside the tree.
struct StreamedText {
    // The text the worksheet's shell was parsed from in place (everything but its rows); the
    // rows' text is held by the tree.
    std::unique_ptr<std::string> shell;
    // How often the namespace of the document element is written in the part's text.
    int namespaceMentions = 0;
    // The most tree memory the parse asked to be faulted in ahead for the rest of the rows.
    size_t treeAhead = 0;
};

// The tree memory to fault in ahead for the rest of a sheet's rows: `projected` from what the
// rows parsed so far took for each byte of their text, but, when the whole part was counted
// before, no more than a tree of its nodes and attributes can take, less the `taken` bytes of
// the rows parsed so far. Dense rows first (empty cells) and long cheap ones after (long
// strings) project far more than the rest can need.
size_t treeMemoryAhead(uint64_t projected, uint64_t taken,
                       const std::optional<MarkupCounts>& counted);

// Parses a large worksheet or shared-strings part while it is inflated, the thread's wait hook
// called between pieces: a thread inflates the next piece while this one is parsed, and the
// fresh memory the tree will need is faulted in beside it (see TreeMemory.h). The part's shell
// (its elements but the items) is parsed first, then the items piece by piece into their list
// (a worksheet's rows into its sheetData, the string items into the shared strings' document
// element), then what follows the items: the tree is the one a parse of the whole text gives.
// Returns false, `doc` then empty, when the part is not laid out so (no list, anything but
// items in it, a piece that does not parse, a NUL byte), is written in UTF-16 or cannot be read:
// the caller then reads and parses the part whole, which reports any fault as a parse of the
// whole part does. A part in an encoding the program does not read is refused as that parse
// refuses it (PartEncoding.h).
// `pieceSize`: how much is inflated at a time (smaller in tests, to cut rows everywhere).
inline constexpr size_t kStreamedPiece = size_t(512) << 10;
bool parseStreamed(PartReader& reader, unsigned options, pugi::xml_document& doc,
                   StreamedText& text, size_t pieceSize = kStreamedPiece);

} // namespace workbook::detail
