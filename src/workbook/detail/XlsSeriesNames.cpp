/*
 * Finds every chart series named by literal text (a <v> directly under the series' <tx>), writes
 * each distinct text once into column A of a new hidden worksheet, and replaces each literal with
 * a strRef formula to its cell whose cache keeps the same text. literalNames gathers the targets
 * before anything changes. nameSeriesByCells then checks that a workbook part with relationships
 * and <sheets> exists. addHiddenWorksheet picks a free part name, relationship id, sheet name and
 * sheetId, and referToCell rewrites each <tx>. Every part touched is marked modified on the
 * Package so it is written again.
 */
#include "workbook/detail/XlsSeriesNames.h"

#include "workbook/SheetName.h"
#include "workbook/detail/Package.h"
#include "workbook/detail/PartText.h"
#include "workbook/detail/XmlEdit.h"

#include <QString>
#include <algorithm>
#include <map>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace workbook::detail {

namespace {

// Compared exactly against each part's content type to pick out the chart parts.
const char* const kChartType = "application/vnd.openxmlformats-officedocument.drawingml.chart+xml";
const char* const kWorksheetType =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml";
const char* const kWorksheetRelationship =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet";
const char* const kRelationshipsNamespace =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const char* const kMainNamespace = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

// False whenever tail is longer than text, so the compare never starts before the string.
bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// A series name given as literal text: the series' <tx> and the text.
struct LiteralName {
    // The chart part holding the series; marked modified once its <tx> is rewritten.
    std::string chart;
    // A node of the package's parsed chart document, used later to rewrite it in place; it stays
    // valid only while that document does.
    pugi::xml_node tx;
    std::string text;
};

// Matching by local-name() finds the elements whatever namespace prefix the chart uses. Results
// come in part order, then document order, which decides the row each distinct text gets.
std::vector<LiteralName> literalNames(Package& package) {
    std::vector<LiteralName> names;
    for (const std::string& part : package.partNames()) {
        if (package.contentType(part) != kChartType)
            continue;
        for (const pugi::xpath_node& found : package.xml(part).select_nodes(
                 "//*[local-name()='ser']/*[local-name()='tx']/*[local-name()='v']")) {
            const pugi::xml_node v = found.node();
            // v.parent() is the <tx>, which referToCell empties and refills.
            names.push_back({part, v.parent(), v.text().get()});
        }
    }
    return names;
}

// The first root relationship ending in /officeDocument that is internal and whose target part
// exists; an empty string when there is none.
std::string workbookPartOf(Package& package) {
    for (const Relationship& rel : package.relationships("")) {
        if (endsWith(rel.type, "/officeDocument") && !rel.external && package.has(rel.target))
            return rel.target;
    }
    return {};
}

// The sheet name, made unique among the workbook's sheets in any case and normalization.
std::string freeSheetName(const pugi::xml_node& sheets) {
    // Keys go through sheetNameKey, so a name differing only in case or normalization counts as
    // taken.
    std::unordered_set<QString> taken;
    for (const pugi::xml_node sheet : sheets.children())
        taken.insert(sheetNameKey(QString::fromUtf8(sheet.attribute("name").value())));
    QString name = QString::fromLatin1(kSeriesNamesSheet);
    // Tries the plain name, then "Chart Series Names (2)", "(3)" and so on until a key is free.
    for (int n = 2; taken.count(sheetNameKey(name)) != 0; ++n)
        name = QStringLiteral("%1 (%2)").arg(QString::fromLatin1(kSeriesNamesSheet)).arg(n);
    return name.toStdString();
}

// A part name beside the workbook's own worksheets that the package does not use, and its
// target relative to the workbook part.
std::pair<std::string, std::string> freeWorksheetPart(const Package& package,
                                                      const std::string& workbookPart) {
    // For "xl/workbook.xml" the folder is "xl/" and the first free result might be
    // {"xl/worksheets/sheet1.xml", "worksheets/sheet1.xml"}; a workbook part at the package root
    // gives an empty folder.
    const size_t slash = workbookPart.rfind('/');
    const std::string folder =
        slash == std::string::npos ? std::string() : workbookPart.substr(0, slash + 1);
    for (int n = 1;; ++n) {
        const std::string target = "worksheets/sheet" + std::to_string(n) + ".xml";
        if (!package.has(folder + target))
            return {folder + target, target};
    }
}

// Returns the lowest "rIdN", counting from 1, not already used as an Id; the string_views point
// into attribute values that stay unchanged while this runs.
std::string freeRelationshipId(const pugi::xml_node& relationships) {
    std::unordered_set<std::string_view> used;
    for (const pugi::xml_node rel : relationships.children())
        used.insert(rel.attribute("Id").value());
    for (int n = 1;; ++n) {
        const std::string id = "rId" + std::to_string(n);
        if (used.count(id) == 0)
            return id;
    }
}

// A worksheet holding each text in column A, one row each, in order; an empty text is an empty
// cell, which names a series with an empty name as the literal did.
std::string namesWorksheet(const std::vector<std::string>& texts) {
    pugi::xml_document doc;
    pugi::xml_node worksheet = doc.append_child("worksheet");
    worksheet.append_attribute("xmlns").set_value(kMainNamespace);
    pugi::xml_node sheetData = worksheet.append_child("sheetData");
    // Row i + 1 holds texts[i], matching the 1-based rows in rowOf; an empty text leaves its row
    // out entirely.
    for (size_t i = 0; i < texts.size(); ++i) {
        if (texts[i].empty())
            continue;
        const std::string row = std::to_string(i + 1);
        pugi::xml_node r = sheetData.append_child("row");
        r.append_attribute("r").set_value(row.c_str());
        pugi::xml_node c = r.append_child("c");
        c.append_attribute("r").set_value(("A" + row).c_str());
        c.append_attribute("t").set_value("inlineStr");
        // The chart's text and a cell's text escape characters the same way (_xHHHH_).
        pugi::xml_node t = c.append_child("is").append_child("t");
        // Keeps leading and trailing spaces of the name in the cell.
        t.append_attribute("xml:space").set_value("preserve");
        t.text().set(texts[i].c_str());
    }
    return serialise(doc);
}

// Adds the hidden worksheet to the workbook part, its relationships and the content types;
// returns the sheet's name.
std::string addHiddenWorksheet(Package& package, const std::string& workbookPart,
                               const std::string& worksheetXml) {
    // The part and its content type are in place before the relationship and the <sheet> refer to
    // it.
    const auto [part, target] = freeWorksheetPart(package, workbookPart);
    package.setBytes(part, worksheetXml);
    package.setContentTypeOverride(part, kWorksheetType);

    const std::string relsPart = Package::relsPartOf(workbookPart);
    pugi::xml_node relationships = package.xml(relsPart).document_element();
    // Gives "Relationship" the prefix the relationships root uses.
    const PartNames relNames(relationships);
    const std::string id = freeRelationshipId(relationships);
    pugi::xml_node rel = relationships.append_child(relNames("Relationship"));
    rel.append_attribute("Id").set_value(id.c_str());
    rel.append_attribute("Type").set_value(kWorksheetRelationship);
    rel.append_attribute("Target").set_value(target.c_str());
    package.markModified(relsPart);

    pugi::xml_node workbook = package.xml(workbookPart).document_element();
    pugi::xml_node sheets = child(workbook, "sheets");
    const std::string name = freeSheetName(sheets);
    // The new sheetId is one past the largest present, e.g. ids 1 and 3 give 4.
    unsigned sheetId = 0;
    std::string idAttribute;
    for (const pugi::xml_node sheet : children(sheets, "sheet")) {
        sheetId = std::max(sheetId, sheet.attribute("sheetId").as_uint());
        // Takes the qualified name of the first existing sheet's relationship-id attribute so the
        // new sheet uses the same prefix.
        if (idAttribute.empty())
            idAttribute = relationshipAttribute(sheet, "id").name();
    }
    // The new element takes the prefix of its siblings so it lands in the same namespace.
    pugi::xml_node sheet = sheets.append_child((prefixOf(sheets) + "sheet").c_str());
    sheet.append_attribute("name").set_value(name.c_str());
    sheet.append_attribute("sheetId").set_value(sheetId + 1);
    sheet.append_attribute("state").set_value("hidden");
    // With no sheet to copy from, declares the r prefix on the new element itself.
    if (idAttribute.empty()) {
        idAttribute = "r:id";
        sheet.append_attribute("xmlns:r").set_value(kRelationshipsNamespace);
    }
    sheet.append_attribute(idAttribute.c_str()).set_value(id.c_str());
    package.markModified(workbookPart);
    return name;
}

// Makes the series text a reference to the cell, its cache holding the text.
void referToCell(pugi::xml_node tx, const std::string& formula, const std::string& text) {
    // Removes every child of <tx>, the literal <v> included, then adds strRef with its formula and
    // a one-point strCache, all under <tx>'s prefix.
    const std::string prefix = prefixOf(tx);
    while (tx.first_child())
        tx.remove_child(tx.first_child());
    pugi::xml_node strRef = tx.append_child((prefix + "strRef").c_str());
    strRef.append_child((prefix + "f").c_str()).text().set(formula.c_str());
    pugi::xml_node cache = strRef.append_child((prefix + "strCache").c_str());
    cache.append_child((prefix + "ptCount").c_str()).append_attribute("val").set_value(1);
    pugi::xml_node pt = cache.append_child((prefix + "pt").c_str());
    pt.append_attribute("idx").set_value(0);
    pt.append_child((prefix + "v").c_str()).text().set(text.c_str());
}

} // namespace

bool nameSeriesByCells(Package& package) {
    const std::vector<LiteralName> names = literalNames(package);
    // No literal name: false, and the package is untouched.
    if (names.empty())
        return false;
    // A package without a workbook part listing sheets is left for the conversion to report.
    const std::string workbookPart = workbookPartOf(package);
    // Every check runs before any edit, so a false return always leaves the package as it was.
    if (workbookPart.empty() || !package.has(Package::relsPartOf(workbookPart)) ||
        !child(package.xml(workbookPart).document_element(), "sheets"))
        return false;

    std::vector<std::string> texts;
    // Maps each distinct text to its 1-based row in first-seen order; texts "A", "B", "A" give
    // rows 1, 2, 1 and a sheet of two rows.
    std::map<std::string, size_t> rowOf;
    for (const LiteralName& name : names) {
        if (rowOf.emplace(name.text, texts.size() + 1).second)
            texts.push_back(name.text);
    }
    const std::string sheet = addHiddenWorksheet(package, workbookPart, namesWorksheet(texts));
    // Quoted because the sheet name holds spaces, e.g. "'Chart Series Names'!$A$2".
    const std::string quoted = "'" + sheet + "'!$A$";
    for (const LiteralName& name : names) {
        // at() always finds the text, since every name's text was inserted above.
        referToCell(name.tx, quoted + std::to_string(rowOf.at(name.text)), name.text);
        package.markModified(name.chart);
    }
    return true;
}

} // namespace workbook::detail
