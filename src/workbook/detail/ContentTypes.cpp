/*
 * Indexes the Override and Default elements of a content-types document in two maps, and keeps a
 * memory charge equal to the sum of entryMemory over the keys added. The constructor fills both
 * maps; afterwards only overrides change, through added and removing, which are called as an
 * element is appended and while an element to be removed is still in the document, since removing
 * reads its PartName.
 */
#include "workbook/detail/ContentTypes.h"

#include "workbook/detail/StructureMemory.h"
#include "workbook/detail/XmlEdit.h"

#include <algorithm>

namespace workbook::detail {

namespace {

// Lower-cases ASCII letters only; other bytes, such as those of UTF-8 characters, stay as they
// are, so "PNG" and "png" share a key.
std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c; });
    return text;
}

} // namespace

// The index is made once; later calls return it and ignore `types` and `use`.
ContentTypeIndex& ContentTypeIndex::of(std::unique_ptr<ContentTypeIndex>& index,
                                       pugi::xml_node types, platform::MemoryUse* use) {
    if (!index) {
        index = std::make_unique<ContentTypeIndex>(types, use);
    }
    return *index;
}

ContentTypeIndex::ContentTypeIndex(pugi::xml_node types, platform::MemoryUse* use)
    : charge_(use, 0) {
    const PartNames names(types);
    for (const pugi::xml_node node : types.children(names("Override"))) {
        added(node);
    }
    // std::map::emplace keeps the first element of an extension, so a later duplicate does not
    // replace it.
    for (const pugi::xml_node node : types.children(names("Default"))) {
        std::string extension = lowerCase(node.attribute("Extension").value());
        charge_.hold(charge_.bytes() + entryMemory(extension));
        defaults_.emplace(std::move(extension), node);
    }
}

uint64_t ContentTypeIndex::entryMemory(const std::string& key) {
    return kNameMapEntryMemory + key.size();
}

pugi::xml_node ContentTypeIndex::overrideOf(const std::string& partName) const {
    // lower_bound gives the first key not ordered before the name; it matches only when the name
    // is not ordered before it either under PartNameLess, and among equal keys it is the one added
    // earliest.
    const auto found = overrides_.lower_bound(partName);
    return found == overrides_.end() || overrides_.key_comp()(partName, found->first)
               ? pugi::xml_node()
               : found->second;
}

pugi::xml_node ContentTypeIndex::defaultOf(const std::string& extension) const {
    const auto found = defaults_.find(lowerCase(extension));
    return found == defaults_.end() ? pugi::xml_node() : found->second;
}

void ContentTypeIndex::added(pugi::xml_node override) {
    // Elements of one name stay in document order: an element appended goes after the others.
    std::string name = override.attribute("PartName").value();
    charge_.hold(charge_.bytes() + entryMemory(name));
    overrides_.emplace(std::move(name), override);
}

void ContentTypeIndex::removing(pugi::xml_node override) {
    // The element's own node is looked for among those with its part name, so another element of
    // the same name stays; a node not in the index leaves it unchanged. The charge drops by the
    // entry's memory, never below zero.
    const auto [first, last] = overrides_.equal_range(override.attribute("PartName").value());
    for (auto it = first; it != last; ++it) {
        if (it->second == override) {
            charge_.hold(charge_.bytes() - std::min(charge_.bytes(), entryMemory(it->first)));
            overrides_.erase(it);
            return;
        }
    }
}

} // namespace workbook::detail
