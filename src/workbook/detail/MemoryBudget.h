#pragma once

#include <cstdint>

// What a part's tree and what is built from it will take, projected from the part's text before
// it is parsed: a workbook whose part would plainly take more than it may is refused before the
// memory is taken (what is built is charged as it is built all the same, see
// platform/MemoryAllowance.h).
namespace workbook::detail {

// The tree nodes and attributes a part's text makes, counted as it is inflated: every '<' that
// does not close an element and every '>' followed by text are nodes, every '=' an attribute.
// A text written between a start tag and the end tag that follows it is held as its element's
// value rather than as a node of its own (see kParseOptions in Package.h): of the texts, those
// that end at an end tag ("</" after anything but '>') take no node. Elements whose name begins
// with "c" are counted apart: in a worksheet they are its cells.
struct MarkupCounts {
    uint64_t nodes = 0; // elements and texts
    uint64_t attributes = 0;
    uint64_t texts = 0;      // of the nodes, texts after a tag
    uint64_t valueTexts = 0; // texts that end at an end tag
    uint64_t cElements = 0;  // of the nodes, elements whose name begins with "c"
};

// What a part is parsed for, beyond its tree: shared strings and styles copy their texts into
// tables of their own; a worksheet's cells are indexed.
enum class PartUse { Tree, Tables, IndexedCells };

// What the tree of a part of `textSize` bytes whose text makes `counts` takes, its text
// included, with what its use builds from it. Measured: a tree takes 64 bytes a node and 40 an
// attribute in its pages and holds the part's text; a table copies each text as UTF-16 with a
// few dozen bytes beside it; an index takes a slot of 16 bytes for each cell.
uint64_t projectedMemory(uint64_t textSize, const MarkupCounts& counts, PartUse use);

} // namespace workbook::detail
