/*
 * Reads a styles part into indexes of its cell styles, fonts and custom number formats, answers a
 * cell style's number format, and adds cloned cell styles with another font colour, fill or date
 * format. Reading happens at construction when the part exists. Each change first calls
 * ensurePart, which creates the part and its relationship when needed, fills in missing default
 * tables and reloads. Clones, fonts and fills are memoized by keys built from their source and
 * colour, and table edits rewrite their section's count and mark the part modified.
 */
#include "workbook/detail/Styles.h"

#include "workbook/detail/XmlText.h"

#include "platform/ColorValue.h"
#include "workbook/Error.h"
#include "workbook/NumberFormat.h"
#include "workbook/detail/Package.h"

#include <cstdio>

namespace workbook::detail {

namespace {

const char* const kStylesType =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml";
const char* const kStylesRel =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles";

// A new workbook's styles: written as the part when none exists, and parsed by addMissingTables
// for the entries of tables a part leaves out; entry 0 of each table is the default.
const char* const kMinimalStyles =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
    R"(<fonts count="1"><font><sz val="11"/><name val="Calibri"/><family val="2"/></font></fonts>)"
    R"(<fills count="2"><fill><patternFill patternType="none"/></fill>)"
    R"(<fill><patternFill patternType="gray125"/></fill></fills>)"
    R"(<borders count="1"><border><left/><right/><top/><bottom/><diagonal/></border></borders>)"
    R"(<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>)"
    R"(<cellXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/></cellXfs>)"
    R"(<cellStyles count="1"><cellStyle name="Normal" xfId="0" builtinId="0"/></cellStyles>)"
    R"(</styleSheet>)";

// System colour indexes written as an automatic colour rather than as an RGB value.
bool isAutomaticSystemColor(int index) {
    // Window, window text, menu text, caption text, button text, inactive caption text, info text.
    return index == 5 || index == 7 || index == 8 || index == 9 || index == 18 || index == 19 ||
           index == 23;
}

// Automatic maps to 2^32, above any 32-bit ARGB, so the key has 33 significant bits and never
// equals a real colour's key.
uint64_t colorKey(StyleColor color) {
    return color.automatic ? 0x100000000ull : color.argb;
}

void setColorNode(pugi::xml_node node, StyleColor color) {
    // Attributes are cleared first so that whatever form a copied colour had does not stay beside
    // the new one.
    while (node.first_attribute()) {
        node.remove_attribute(node.first_attribute());
    }
    if (color.automatic) {
        node.append_attribute("auto").set_value("1");
    } else {
        char text[9];
        std::snprintf(text, sizeof text, "%08X", color.argb);
        node.append_attribute("rgb").set_value(text);
    }
}

} // namespace

// Invalid values raise the rejected-reference error with an empty argument; system colours in the
// automatic set give an automatic colour, and any other value its ARGB from platform::colorToArgb.
StyleColor colorFromBgr(int32_t color) {
    const uint32_t value = uint32_t(color);
    if (!platform::isValidColor(value)) {
        throw Error(kRejectedReference, {});
    }
    if (isAutomaticSystemColor(platform::systemColorIndex(value))) {
        return StyleColor{true, 0};
    }
    return StyleColor{false, platform::colorToArgb(value)};
}

// Tables are read only when a part is named and present; otherwise they stay empty and loaded_
// false until a change calls ensurePart.
Styles::Styles(Package& package, std::string part) : package_(package), part_(std::move(part)) {
    if (!part_.empty() && package_.has(part_)) {
        load();
    }
}

// Rebuilds the indexes from the current tree, so it runs again whenever tables are added; xfs_ and
// fonts_ keep nodes in document order, so a position in them is that style's or font's index.
void Styles::load() {
    pugi::xml_node root = package_.xml(part_).document_element();
    names_ = PartNames(root);
    xfs_.clear();
    fonts_.clear();
    customFormats_.clear();
    // What the tables take is charged with the part's tree, as they are built.
    charge_ = platform::MemoryCharge(&package_.memoryOf(part_), 0);
    for (pugi::xml_node xf : root.child(names_("cellXfs")).children(names_("xf"))) {
        // The vectors' room is charged to the part's memory before each entry is added.
        platform::reserveCharged(xfs_, xfs_.size() + 1, charge_);
        xfs_.push_back(xf);
    }
    for (pugi::xml_node font : root.child(names_("fonts")).children(names_("font"))) {
        platform::reserveCharged(fonts_, fonts_.size() + 1, charge_);
        fonts_.push_back(font);
    }
    for (pugi::xml_node format : root.child(names_("numFmts")).children(names_("numFmt"))) {
        const char* code = format.attribute("formatCode").value();
        // Each format is charged an ordered-map entry and its text on top of what is held already.
        charge_.hold(charge_.bytes() + kNumberMapEntryMemory +
                     platform::textMemory(qsizetype(std::strlen(code))));
        customFormats_[format.attribute("numFmtId").as_int()] = QString::fromUtf8(code);
    }
    loaded_ = true;
}

QString Styles::formatCode(int xf) const {
    // Negative and out-of-range styles give General; style 0 reads its own numFmtId, or gives
    // General when the part has no cell styles.
    if (xf <= 0 || xf >= int(xfs_.size())) {
        if (xf == 0 && !xfs_.empty()) {
            const int id = xfs_[0].attribute("numFmtId").as_int();
            const auto it = customFormats_.find(id);
            return it != customFormats_.end() ? it->second : builtInFormatCode(id);
        }
        return QStringLiteral("General");
    }
    const int id = xfs_[size_t(xf)].attribute("numFmtId").as_int();
    const auto it = customFormats_.find(id);
    return it != customFormats_.end() ? it->second : builtInFormatCode(id);
}

bool Styles::isDateStyle(int xf) const {
    return isDateFormat(formatCode(xf));
}

void Styles::ensurePart() {
    if (ready_) {
        return;
    }
    // With no part known, the workbook part is the target of the last root relationship whose type
    // ends in officeDocument, else xl/workbook.xml, and styles.xml beside it is linked to it.
    if (part_.empty()) {
        std::string workbookPart = "xl/workbook.xml";
        for (const Relationship& rel : package_.relationships("")) {
            if (rel.type.size() > 14 &&
                rel.type.compare(rel.type.size() - 14, 14, "officeDocument") == 0) {
                workbookPart = rel.target;
            }
        }
        part_ = Package::resolveTarget(workbookPart, "styles.xml");
        const std::string rels = Package::relsPartOf(workbookPart);
        pugi::xml_node root = package_.xml(rels).document_element();
        const PartNames relsNames(root);
        // Takes the first unused rIdN counting from 1: with rId1 and rId3 present, rId2.
        int next = 1;
        while (root.find_child_by_attribute(relsNames("Relationship"), "Id",
                                            ("rId" + std::to_string(next)).c_str())) {
            ++next;
        }
        pugi::xml_node rel = root.append_child(relsNames("Relationship"));
        rel.append_attribute("Id").set_value(("rId" + std::to_string(next)).c_str());
        rel.append_attribute("Type").set_value(kStylesRel);
        rel.append_attribute("Target").set_value("styles.xml");
        package_.markModified(rels);
        package_.setContentTypeOverride(part_, kStylesType);
    }
    if (!package_.has(part_)) {
        package_.setBytes(part_, kMinimalStyles);
    }
    if (!loaded_) {
        load();
    }
    // Runs even when the part was loaded, since an existing part may lack tables a clone refers
    // to.
    addMissingTables();
    ready_ = true;
}

// A styles part may leave out tables that a changed style refers to; they are added with the
// entries a new workbook has, so that index 0 of each is the default.
void Styles::addMissingTables() {
    pugi::xml_document defaults;
    defaults.load_string(kMinimalStyles);
    const pugi::xml_node defaultRoot = defaults.document_element();
    bool added = false;
    for (const char* table : {"fonts", "fills", "borders", "cellStyleXfs", "cellXfs"}) {
        pugi::xml_node node = section(table);
        // A table with any element is kept as it is; section creates an absent one at its place in
        // schema order.
        if (node.find_child([](pugi::xml_node n) { return n.type() == pugi::node_element; })) {
            continue;
        }
        for (pugi::xml_node entry : defaultRoot.child(table).children()) {
            // Copies get the part's prefix, matching the names the rest of the part is looked up
            // by.
            applyPrefix(node.append_copy(entry));
        }
        updateCount(node);
        added = true;
    }
    if (added) {
        // Reloads so that xfs_ and fonts_ hold the added entries: with an empty cellXfs, index 0
        // would otherwise be out of range in cloneXf.
        load();
    }
}

void Styles::applyPrefix(pugi::xml_node node) {
    node.set_name(names_(node.name()));
    for (pugi::xml_node child : node.children()) {
        if (child.type() == pugi::node_element) {
            applyPrefix(child);
        }
    }
}

pugi::xml_node Styles::section(const char* name) {
    pugi::xml_node root = package_.xml(part_).document_element();
    pugi::xml_node node = root.child(names_(name));
    if (node) {
        return node;
    }
    // Sections in schema order; a new one goes before the first later one present.
    static const char* const order[] = {"numFmts",      "fonts",   "fills",      "borders",
                                        "cellStyleXfs", "cellXfs", "cellStyles", "dxfs",
                                        "tableStyles",  "colors",  "extLst"};
    // Adding fills to a part holding fonts and cellXfs skips the absent borders and cellStyleXfs
    // and inserts it before cellXfs; with no later section, or a name outside the list, it is
    // appended.
    bool after = false;
    for (const char* candidate : order) {
        if (after) {
            if (pugi::xml_node later = root.child(names_(candidate))) {
                return root.insert_child_before(names_(name), later);
            }
        } else if (std::string(candidate) == name) {
            after = true;
        }
    }
    return root.append_child(names_(name));
}

void Styles::updateCount(pugi::xml_node node) {
    size_t count = 0;
    // Only element children count, not text or comments between them.
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_element) {
            ++count;
        }
    }
    pugi::xml_attribute attribute = node.attribute("count");
    if (!attribute) {
        attribute = node.prepend_attribute("count");
    }
    attribute.set_value(unsigned(count));
    package_.markModified(part_);
}

int Styles::cloneXf(int xf, const char* attribute, int value, const char* applyAttribute) {
    if (xf < 0 || xf >= int(xfs_.size())) {
        xf = 0;
    }
    pugi::xml_node source = xfs_[size_t(xf)];
    // A style already holding the value is returned as is, except style 0 with a nonzero value: it
    // is cloned, so the result carries applyAttribute set to 1.
    if (source.attribute(attribute).as_int() == value && (xf != 0 || value == 0)) {
        return xf;
    }
    pugi::xml_node cellXfs = section("cellXfs");
    // The copy goes at the end of cellXfs and of xfs_, so the new style's index is the last of
    // xfs_.
    pugi::xml_node copy = cellXfs.append_copy(source);
    pugi::xml_attribute target = copy.attribute(attribute);
    if (!target) {
        target = copy.append_attribute(attribute);
    }
    target.set_value(value);
    pugi::xml_attribute apply = copy.attribute(applyAttribute);
    if (!apply) {
        apply = copy.append_attribute(applyAttribute);
    }
    apply.set_value("1");
    xfs_.push_back(copy);
    updateCount(cellXfs);
    return int(xfs_.size()) - 1;
}

int Styles::fontWithColor(int fontId, StyleColor color) {
    // The font id goes above the 33-bit colour key.
    const uint64_t key = (uint64_t(fontId) << 33) | colorKey(color);
    if (const auto it = fontCache_.find(key); it != fontCache_.end()) {
        return it->second;
    }
    pugi::xml_node fonts = section("fonts");
    pugi::xml_node source =
        fontId >= 0 && fontId < int(fonts_.size()) ? fonts_[size_t(fontId)] : pugi::xml_node();
    pugi::xml_node copy = source ? fonts.append_copy(source) : fonts.append_child(names_("font"));
    pugi::xml_node colorNode = copy.child(names_("color"));
    if (!colorNode) {
        // Font children follow a fixed order: the colour goes after sz, before name.
        pugi::xml_node before;
        // A font with sz and name gets its colour between them; one with none of these children
        // gets it at the end.
        for (const char* later : {"name", "family", "charset", "scheme"}) {
            if ((before = copy.child(names_(later)))) {
                break;
            }
        }
        colorNode = before ? copy.insert_child_before(names_("color"), before)
                           : copy.append_child(names_("color"));
    }
    setColorNode(colorNode, color);
    fonts_.push_back(copy);
    updateCount(fonts);
    const int id = int(fonts_.size()) - 1;
    fontCache_[key] = id;
    return id;
}

int Styles::fillWithColor(StyleColor color) {
    // An automatic fill maps to fill 0, the default, without adding anything.
    if (color.automatic) {
        return 0;
    }
    const uint64_t key = colorKey(color);
    if (const auto it = fillCache_.find(key); it != fillCache_.end()) {
        return it->second;
    }
    pugi::xml_node fills = section("fills");
    pugi::xml_node fill = fills.append_child(names_("fill"));
    pugi::xml_node pattern = fill.append_child(names_("patternFill"));
    pattern.append_attribute("patternType").set_value("solid");
    setColorNode(pattern.append_child(names_("fgColor")), color);
    pattern.append_child(names_("bgColor")).append_attribute("indexed").set_value("64");
    updateCount(fills);
    // The new fill is the last fill element, so its index is their count less one: with two fills
    // before, 2.
    int id = -1;
    for (pugi::xml_node child : fills.children(names_("fill"))) {
        (void)child;
        ++id;
    }
    fillCache_[key] = id;
    return id;
}

int Styles::withFontColor(int xf, StyleColor color) {
    ensurePart();
    // The xf goes above bit 33, leaving bit 33 clear for font-colour keys and the colour key below
    // it.
    const uint64_t key = (uint64_t(xf) << 34) | colorKey(color);
    if (const auto it = xfCache_.find(key); it != xfCache_.end()) {
        return it->second;
    }
    const int base = xf >= 0 && xf < int(xfs_.size()) ? xf : 0;
    const int font = fontWithColor(xfs_[size_t(base)].attribute("fontId").as_int(), color);
    const int result = cloneXf(base, "fontId", font, "applyFont");
    xfCache_[key] = result;
    return result;
}

int Styles::withFill(int xf, StyleColor color) {
    ensurePart();
    // Bit 33 sets fill keys apart from font-colour keys of the same xf.
    const uint64_t key = (uint64_t(xf) << 34) | (1ull << 33) | colorKey(color);
    if (const auto it = xfCache_.find(key); it != xfCache_.end()) {
        return it->second;
    }
    const int base = xf >= 0 && xf < int(xfs_.size()) ? xf : 0;
    const int result = cloneXf(base, "fillId", fillWithColor(color), "applyFill");
    xfCache_[key] = result;
    return result;
}

int Styles::dateFormatId() {
    if (dateFormatId_ >= 0) {
        return dateFormatId_;
    }
    // Reuses a custom format with exactly this code; otherwise the new id is one above the largest
    // custom id and at least 164: with customs 164 and 170, 171.
    const QString code = QStringLiteral("dd-mmm-yyyy");
    int maxId = 163;
    for (const auto& [id, existing] : customFormats_) {
        if (existing == code) {
            return dateFormatId_ = id;
        }
        maxId = std::max(maxId, id);
    }
    dateFormatId_ = maxId + 1;
    pugi::xml_node formats = section("numFmts");
    pugi::xml_node format = formats.append_child(names_("numFmt"));
    format.append_attribute("numFmtId").set_value(dateFormatId_);
    format.append_attribute("formatCode").set_value("dd-mmm-yyyy");
    customFormats_[dateFormatId_] = code;
    updateCount(formats);
    return dateFormatId_;
}

int Styles::withDateFormat(int xf) {
    // A style that already has a date format is returned without touching the part, which can only
    // happen once it is loaded.
    if (loaded_ && isDateStyle(xf)) {
        return xf;
    }
    ensurePart();
    const uint64_t key = (uint64_t(xf) << 34) | (3ull << 32);
    if (const auto it = xfCache_.find(key); it != xfCache_.end()) {
        return it->second;
    }
    const int base = xf >= 0 && xf < int(xfs_.size()) ? xf : 0;
    const int result = cloneXf(base, "numFmtId", dateFormatId(), "applyNumberFormat");
    xfCache_[key] = result;
    return result;
}

} // namespace workbook::detail
