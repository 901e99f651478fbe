#pragma once

#include <pugixml.hpp>

#include <cstdint>
#include <optional>
#include <string_view>

namespace workbook::detail {

// The tree nodes and attributes a part's text makes, counted as it is inflated: every '<' that
// does not close an element and every '>' followed by text are nodes, every '=' an attribute.
// A text written between a start tag and the end tag that follows it is held as its element's
// value rather than as a node of its own (see kParseOptions in Package.h): of the texts, those
// that end at an end tag ("</" after anything but '>') take no node.
struct MarkupCounts {
    uint64_t nodes = 0; // elements and texts
    uint64_t attributes = 0;
    uint64_t texts = 0;      // of the nodes, texts after a tag
    uint64_t valueTexts = 0; // texts that end at an end tag
};

// What a part is parsed for, beyond its tree: shared strings and styles copy their texts into
// tables of their own.
enum class PartUse { Tree, Tables };

// Sums and products of byte counts that stay at the largest count rather than wrap.
inline uint64_t saturatingSum(uint64_t a, uint64_t b) {
    return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}
inline uint64_t saturatingProduct(uint64_t a, uint64_t b) {
    return b != 0 && a > UINT64_MAX / b ? UINT64_MAX : a * b;
}

// What the tree of a part of `textSize` bytes whose text makes `counts` takes, its text
// included, with what its use builds from it. Measured: a tree takes 64 bytes a node and 40 an
// attribute in its pages and holds the part's text; a table copies each text as UTF-16 with a
// few dozen bytes beside it.
uint64_t projectedMemory(uint64_t textSize, const MarkupCounts& counts, PartUse use);
// The most projectedMemory can be for any text of `textSize` bytes: a part whose bound fits what
// is left need not be counted.
uint64_t projectedMemoryBound(uint64_t textSize, PartUse use);

// What the index of a worksheet's cells will take (see SheetModel.h): a slot for each row up to
// the last, and in each row a slot for each column up to its rightmost cell's, whatever the cells
// between hold: a row of one cell in the sheet's last column takes 128 KiB.
uint64_t sheetIndexMemory(pugi::xml_node sheetData, const char* rowTag, const char* cellTag);

// What a workbook's parts may take together: the memory this machine has available, less room
// for the run, and a bound tied to the size of the file (real workbooks take under 100 bytes of
// memory for each byte of their file, inflation bombs thousands), with a floor under which every
// workbook opens, whatever either says.
inline constexpr uint64_t kMemoryFloor = uint64_t(256) << 20;
inline constexpr uint64_t kMemoryPerFileByte = 400;

struct MemoryAllowance {
    uint64_t bytes = 0;
    bool byMachine = false; // set by what the machine has, not by the file's size
};
// `available`: what the process can still take (nullopt when unknown).
MemoryAllowance memoryAllowance(uint64_t fileSize, std::optional<uint64_t> available);
// What the process can still take: the system's MemAvailable, within the control group's limit
// and the process's address-space limit; nullopt when none of them can be read.
std::optional<uint64_t> availableMemory();
// The MemAvailable line of /proc/meminfo text, in bytes.
std::optional<uint64_t> memAvailableOf(std::string_view meminfo);

} // namespace workbook::detail
