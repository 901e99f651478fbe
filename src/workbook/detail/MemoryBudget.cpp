#include "workbook/detail/MemoryBudget.h"

#include "platform/MemoryAllowance.h"

#include <algorithm>

namespace workbook::detail {

namespace {

// A node and an attribute as a tree's pages hold them, with their share of the pages' headers.
constexpr uint64_t kNodeMemory = 66;
constexpr uint64_t kAttributeMemory = 42;
// A table (shared strings, styles) copies each text as UTF-16 (at most two bytes for each byte of
// UTF-8) and keeps an entry for each element: a string's header and its slot in the table, with
// the room a growing table takes.
constexpr uint64_t kTableTextFactor = 2;
constexpr uint64_t kTableEntryMemory = 72;
// A cell's slot in a worksheet's index.
constexpr uint64_t kCellSlotMemory = 16;

} // namespace

uint64_t projectedMemory(uint64_t textSize, const MarkupCounts& counts, PartUse use) {
    using platform::saturatingProduct;
    using platform::saturatingSum;
    const uint64_t valueTexts = std::min(counts.texts, counts.valueTexts);
    const uint64_t nodes = counts.nodes - std::min(counts.nodes, valueTexts);
    uint64_t bytes = saturatingSum(textSize, saturatingProduct(nodes, kNodeMemory));
    bytes = saturatingSum(bytes, saturatingProduct(counts.attributes, kAttributeMemory));
    if (use == PartUse::Tables) {
        const uint64_t elements = counts.nodes - std::min(counts.nodes, counts.texts);
        bytes = saturatingSum(bytes, saturatingProduct(textSize, kTableTextFactor));
        bytes = saturatingSum(bytes, saturatingProduct(elements, kTableEntryMemory));
    } else if (use == PartUse::IndexedCells) {
        bytes = saturatingSum(bytes, saturatingProduct(counts.cElements, kCellSlotMemory));
    }
    return bytes;
}

} // namespace workbook::detail
