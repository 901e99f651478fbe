#pragma once

#include <cstdint>

// What the engine's structures take in memory: the sizes its charges are made of (every
// structure is charged before it is built, see platform/MemoryAllowance.h) and the projections of
// what a part will take before it is parsed, measured on its builds, in one place.
namespace workbook::detail {

// A node and an attribute of a part's tree as its pages hold them, with their share of the
// pages' headers; their texts are held beside them.
inline constexpr uint64_t kNodeMemory = 66;
inline constexpr uint64_t kAttributeMemory = 42;
// The same of an opened sheet, its text and its index included (measured on the largest sheets
// spreadsheet programs write: about 78 bytes for each cell and 46 for each attribute).
inline constexpr uint64_t kOpenedNodeMemory = 78;
inline constexpr uint64_t kOpenedAttributeMemory = 46;
// A cell's slot in a worksheet's index.
inline constexpr uint64_t kCellSlotMemory = 16;
// What a table (shared strings, styles) keeps for each element beside its text: a string's
// header and its slot in the table, with the room a growing table takes. A table copies each
// text as UTF-16: at most two bytes for each byte of UTF-8.
inline constexpr uint64_t kTableEntryMemory = 72;
inline constexpr uint64_t kTableTextFactor = 2;
// An entry of an ordered map: its node's links and its key's and value's handles (a number and
// a text; a name and a tree node).
inline constexpr uint64_t kNumberMapEntryMemory = 64;
inline constexpr uint64_t kNameMapEntryMemory = 96;
// An entry of a hash map: its node and its bucket.
inline constexpr uint64_t kHashMapEntryMemory = 64;
// A state of the sheet names' finder, for each byte of a name it looks for.
inline constexpr uint64_t kFinderStateMemory = 48;
// (What a text takes: platform::textMemory.)
// What a row a caller fills takes in a worksheet (measured on the template's Chart Data): a row
// with its attributes and its slot in the index; each cell written, its element, reference,
// style and value, their names made anew, and its slot (the slots of a row grow by doubling);
// each point of a chart cache that reads it (an index and a number, in arrays that grow by
// doubling).
inline constexpr uint64_t kRowMemory = 360;
inline constexpr uint64_t kWrittenCellMemory = 320;
inline constexpr uint64_t kChartPointMemory = 24;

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

// What a part is read as, beyond its tree: shared strings and styles copy their texts into
// tables of their own; a worksheet's cells are indexed.
enum class PartRole { Tree, Tables, IndexedCells };

// What the tree of a part of `textSize` bytes whose text makes `counts` takes, its text
// included, with what its role builds from it.
uint64_t projectedMemory(uint64_t textSize, const MarkupCounts& counts, PartRole role);

} // namespace workbook::detail
