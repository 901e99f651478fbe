/*
 * Copies a workbook package and adds extra worksheets to it. Every part is read, and one entry per
 * new sheet is inserted before the closing tag of the content types, of the workbook's sheet list
 * and of its relationships. One generated sheet text is then written under every new part name.
 * The new parts are views of that single text, so memory holds it once however many sheets are
 * added.
 */
#include "UneditedSheets.h"

#include "ZipParts.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace bench {

namespace {

const char* const kWorksheetType =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml";
const char* const kWorksheetRelation =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet";

// The letters of a column, 0 for A.
std::string columnName(int column) {
    std::string name;
    // Bijective base 26. Column 0 gives n 1 and "A". Column 26 gives n 27: "A" from (27-1)%26,
    // then n becomes 1 and another "A" goes in front, giving "AA".
    for (int n = column + 1; n > 0; n = (n - 1) / 26) {
        name.insert(name.begin(), char('A' + (n - 1) % 26));
    }
    return name;
}

// Puts `text` before the last `end` of the part; false when the part has none.
bool insertBefore(std::string& part, const std::string& end, const std::string& text) {
    // Uses the last occurrence, so a closing tag that also appears earlier in the part still gets
    // the text just before the final one.
    const size_t at = part.rfind(end);
    if (at == std::string::npos) {
        return false;
    }
    part.insert(at, text);
    return true;
}

} // namespace

bool WriteTemplateWithUneditedSheets(const QString& from, const QString& to, int sheets, int rows,
                                     int cellsPerRow, QString& error) {
    ZipParts parts;
    if (!ReadZipParts(from, parts, error)) {
        return false;
    }
    std::string types, sheetList, relations;
    for (int i = 1; i <= sheets; ++i) {
        const std::string n = std::to_string(i);
        types += "<Override PartName=\"/xl/worksheets/unedited" + n + ".xml\" ContentType=\"" +
                 kWorksheetType + "\"/>";
        sheetList += "<sheet name=\"Unedited " + n + "\" sheetId=\"" + std::to_string(100 + i) +
                     "\" r:id=\"rIdUnedited" + n + "\"/>";
        relations += "<Relationship Id=\"rIdUnedited" + n + "\" Type=\"" + kWorksheetRelation +
                     "\" Target=\"worksheets/unedited" + n + ".xml\"/>";
    }
    // Maps each part name to its closing tag and the text to put before it. Sheet ids start at 101
    // and relation ids carry the sheet's number: sheet 3 is sheetId 103 with rIdUnedited3.
    const std::map<std::string, std::pair<std::string, std::string>> additions = {
        {"[Content_Types].xml", {"</Types>", types}},
        {"xl/workbook.xml", {"</sheets>", sheetList}},
        {"xl/_rels/workbook.xml.rels", {"</Relationships>", relations}},
    };
    size_t added = 0;
    for (auto& [name, data] : parts) {
        if (const auto it = additions.find(name); it != additions.end()) {
            if (!insertBefore(data, it->second.first, it->second.second)) {
                error = QStringLiteral("%1 of %2 is not as expected")
                            .arg(QString::fromStdString(name), from);
                return false;
            }
            ++added;
        }
    }
    // A part missing from the package leaves the count short, so all three must be present.
    if (added != additions.size()) {
        error = QStringLiteral("%1 is not a workbook package").arg(from);
        return false;
    }
    // Every sheet holds the same text: rows of numbers, as a sheet of the user's data would.
    std::string sheet = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                        "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/"
                        "2006/main\"><sheetData>";
    // Reserves about 32 bytes per cell, so the text is mostly built without reallocating.
    sheet.reserve(sheet.size() + size_t(rows) * size_t(cellsPerRow) * 32 + 32);
    uint64_t value = 12345;
    for (int r = 1; r <= rows; ++r) {
        const std::string row = std::to_string(r);
        sheet += "<row r=\"" + row + "\">";
        for (int c = 0; c < cellsPerRow; ++c) {
            // A fixed-seed linear congruential step: the sheets hold the same numbers on every
            // run, so runs compare without storing the numbers.
            value = value * 6364136223846793005ULL + 1442695040888963407ULL;
            sheet += "<c r=\"" + columnName(c) + row + "\"><v>" +
                     std::to_string((value >> 33) % 1000000) + "." +
                     std::to_string((value >> 20) % 100) + "</v></c>";
        }
        sheet += "</row>";
    }
    sheet += "</sheetData></worksheet>";
    // String views into `parts` and `sheet`, both of which stay alive until the write returns.
    std::vector<std::pair<std::string, std::string_view>> written(parts.begin(), parts.end());
    for (int i = 1; i <= sheets; ++i) {
        written.emplace_back("xl/worksheets/unedited" + std::to_string(i) + ".xml", sheet);
    }
    return WriteZipParts(to, written, 0, error);
}

} // namespace bench
