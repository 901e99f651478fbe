#pragma once

#include "workbook/detail/Package.h"

#include <pugixml.hpp>

#include <map>
#include <memory>
#include <string>

namespace workbook::detail {

// The elements of [Content_Types].xml by what they type, each the first in document order, so
// that a part's type is found without a walk of them all: the Override elements by part name
// ("/xl/workbook.xml", compared as part names are), the Default elements by extension (compared
// ignoring case). It holds the document's nodes: changes to the document go through it.
class ContentTypeIndex {
public:
    // The index of `types` (the document element) kept in `index`, made on first use; what it
    // takes is charged to `use` (when given) as it grows.
    static ContentTypeIndex& of(std::unique_ptr<ContentTypeIndex>& index, pugi::xml_node types,
                                platform::MemoryUse* use = nullptr);

    ContentTypeIndex(pugi::xml_node types, platform::MemoryUse* use);

    // The part name's Override element; null when it has none.
    pugi::xml_node overrideOf(const std::string& partName) const;
    // The extension's Default element; null when it has none.
    pugi::xml_node defaultOf(const std::string& extension) const;
    // An Override element was appended to the document, or is about to be removed from it.
    void added(pugi::xml_node override);
    void removing(pugi::xml_node override);

private:
    // An entry's node in its map with the key's text.
    static uint64_t entryMemory(const std::string& key);

    std::multimap<std::string, pugi::xml_node, PartNameLess> overrides_;
    std::map<std::string, pugi::xml_node> defaults_;
    platform::MemoryCharge charge_;
};

} // namespace workbook::detail
