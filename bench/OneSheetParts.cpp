/*
 * Builds, as a map from part name to XML text, the package parts that surround a single worksheet:
 * content types, package relationships, the workbook naming the sheet, and the workbook's
 * relationships. The worksheet's own part is left for the caller to add. The shared strings and
 * styles parts are included, each with its content-type override and relationship, only when their
 * text is non-empty.
 */
#include "OneSheetParts.h"

namespace bench {

std::map<std::string, std::string> partsAroundOneSheet(const std::string& sheetName,
                                                       const std::string& sharedStrings,
                                                       const std::string& styles) {
    const std::string& rel = kRelationshipsNamespace;
    const std::string& ct = kSpreadsheetTypes;
    // Left without its closing tag so overrides for the optional parts can be appended; it is
    // closed only when stored in the map.
    std::string types = "<Types xmlns=\"" + kContentTypesNamespace +
                        "\">"
                        "<Default Extension=\"rels\" ContentType=\"application/"
                        "vnd.openxmlformats-package.relationships+xml\"/>"
                        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                        "<Override PartName=\"/xl/workbook.xml\" ContentType=\"" +
                        ct + "sheet.main+xml\"/><Override PartName=\"/" + kOneSheetPart +
                        "\" ContentType=\"" + ct + "worksheet+xml\"/>";
    // The worksheet always takes rId1, shared strings rId2 and styles rId3, so an absent part
    // leaves a gap in the ids rather than shifting the later ones.
    std::string workbookRels = "<Relationships xmlns=\"" + kPackageRelationshipsNamespace +
                               "\"><Relationship Id=\"rId1\" Type=\"" + rel +
                               "/worksheet\" Target=\"worksheets/sheet1.xml\"/>";
    std::map<std::string, std::string> parts;
    // An empty string means the part is left out entirely, not written as an empty part.
    if (!sharedStrings.empty()) {
        types += "<Override PartName=\"/xl/sharedStrings.xml\" ContentType=\"" + ct +
                 "sharedStrings+xml\"/>";
        workbookRels += "<Relationship Id=\"rId2\" Type=\"" + rel +
                        "/sharedStrings\" Target=\"sharedStrings.xml\"/>";
        parts["xl/sharedStrings.xml"] = sharedStrings;
    }
    if (!styles.empty()) {
        types += "<Override PartName=\"/xl/styles.xml\" ContentType=\"" + ct + "styles+xml\"/>";
        workbookRels +=
            "<Relationship Id=\"rId3\" Type=\"" + rel + "/styles\" Target=\"styles.xml\"/>";
        parts["xl/styles.xml"] = styles;
    }
    parts["[Content_Types].xml"] = types + "</Types>";
    parts["_rels/.rels"] = "<Relationships xmlns=\"" + kPackageRelationshipsNamespace +
                           "\"><Relationship Id=\"rId1\" Type=\"" + rel +
                           "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>";
    // sheetId 1 and r:id rId1 point at the only worksheet relationship written into workbookRels.
    parts["xl/workbook.xml"] = "<workbook xmlns=\"" + kMainNamespace + "\" xmlns:r=\"" + rel +
                               "\"><sheets><sheet name=\"" + sheetName +
                               "\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
    parts["xl/_rels/workbook.xml.rels"] = workbookRels + "</Relationships>";
    return parts;
}

} // namespace bench
