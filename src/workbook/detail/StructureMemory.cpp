/*
 * Projects a part's memory from its text size and markup counts, with saturating sums and products
 * so that huge counts give the largest value rather than wrapping.
 */
#include "workbook/detail/StructureMemory.h"

#include "platform/MemoryAllowance.h"

#include <algorithm>

namespace workbook::detail {

uint64_t projectedMemory(uint64_t textSize, const MarkupCounts& counts, PartRole role) {
    using platform::saturatingProduct;
    using platform::saturatingSum;
    const uint64_t valueTexts = std::min(counts.texts, counts.valueTexts);
    // Value texts take no node; capping them at the texts and the nodes at zero keeps inconsistent
    // counts from wrapping: 10 nodes, 4 texts and 7 value texts charge 6 nodes.
    const uint64_t nodes = counts.nodes - std::min(counts.nodes, valueTexts);
    uint64_t bytes = saturatingSum(textSize, saturatingProduct(nodes, kNodeMemory));
    bytes = saturatingSum(bytes, saturatingProduct(counts.attributes, kAttributeMemory));
    if (role == PartRole::Tables) {
        const uint64_t elements = counts.nodes - std::min(counts.nodes, counts.texts);
        bytes = saturatingSum(bytes, saturatingProduct(textSize, kTableTextFactor));
        bytes = saturatingSum(bytes, saturatingProduct(elements, kTableEntryMemory));
    } else if (role == PartRole::IndexedCells) {
        bytes = saturatingSum(bytes, saturatingProduct(counts.cElements, kCellSlotMemory));
    }
    return bytes;
}

} // namespace workbook::detail
