/*
 * Reads an installed xlsx package into a map of part names to texts, changes those texts with
 * plain string searches, and writes it again through testsupport's repeated-package writer.
 * readParts gives the Parts. The helpers edit them in place: they insert text, raise list counts,
 * set cell values, build worksheets and task rows, and list added sheets. pad does not grow a part
 * in memory: it records the part as a RepeatedText split at kMark, so the part is written with a
 * unit repeated `count` times. edited ties these together, returning a writer that reads the
 * source afresh on each call, applies the edit, and writes both the parts and the repeats to the
 * path it is given.
 */
#include "BombPackages.h"

#include "ZipParts.h"

#include <QFile>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <set>

namespace bench {

// KRV_SHARE_DIR is a string literal joined at compile time with the path after it.
const char* const kSample = KRV_SHARE_DIR "/Samples/Sample.xlsx";
const char* const kTemplate = KRV_SHARE_DIR "/Templates/Ovik_KRV_Tessel_Template.xlsx";
// The sample's task sheet and the template's summary have the same part name, but each is in its
// own package.
const char* const kSampleTaskSheet = "xl/worksheets/sheet1.xml";
const char* const kTemplateSummary = "xl/worksheets/sheet1.xml";
const char* const kTemplateChartData = "xl/worksheets/sheet2.xml";
// The one-character marker that marked puts into a part and that repeatedAt in pad splits the part
// at.
const std::string kMark = "\x01";

// On failure the error text is dropped and an empty map is returned; edited takes an empty map to
// mean the source could not be read.
Parts readParts(const char* path) {
    ZipParts read;
    QString error;
    if (!ReadZipParts(QString::fromUtf8(path), read, error)) {
        return {};
    }
    // The entries are taken as rvalues, so their texts can be moved into the map rather than
    // copied.
    return {std::make_move_iterator(read.begin()), std::make_move_iterator(read.end())};
}

// `text` is taken by value and returned unchanged when `before` is absent. pad then passes
// repeatedAt a text with no marker.
std::string marked(std::string text, const std::string& before) {
    const size_t at = text.find(before);
    return at == std::string::npos ? text : text.insert(at, kMark);
}

// A `before` that is absent leaves the part as it was, silently.
void insertBefore(std::string& part, const std::string& before, const std::string& text) {
    const size_t at = part.find(before);
    if (at != std::string::npos) {
        part.insert(at, text);
    }
}

// Only the attributes inside the list's own start tag are raised, since a match must come before
// that tag's '>'. For example, <sst count="5" uniqueCount="3"> becomes count="6" uniqueCount="4".
// " count=\"" cannot match inside " uniqueCount=\"", because it needs a space right before
// "count". When the list is absent, start is npos, so no count is found and insertBefore adds
// nothing.
void appendCounted(std::string& part, const std::string& list, const std::string& item) {
    const size_t start = part.find("<" + list);
    const size_t startEnd = start == std::string::npos ? start : part.find('>', start);
    for (const std::string attribute : {" count=\"", " uniqueCount=\""}) {
        const size_t at = part.find(attribute, start);
        if (at != std::string::npos && at < startEnd) {
            const size_t from = at + attribute.size();
            const size_t to = part.find('"', from);
            // The number is replaced by position and length, so a longer result fits: 9 becomes
            // 10.
            part.replace(from, to - from,
                         std::to_string(std::stoll(part.substr(from, to - from)) + 1));
        }
    }
    insertBefore(part, "</" + list + ">", item);
}

void pad(const Parts& parts, Repeats& repeats, const std::string& part, const std::string& before,
         const std::string& unit, uint64_t count) {
    // parts.at throws when the package has no such part. A second pad of the same part replaces
    // its earlier repeat.
    repeats[part] = testsupport::repeatedAt(marked(parts.at(part), before), kMark, unit, count);
}

namespace {

// Where the value of the cell `ref` begins and ends in a sheet part; npos when it has none.
std::pair<size_t, size_t> valueSpan(const std::string& sheet, const std::string& ref) {
    // The closing quote in the search keeps "A1" from matching "A10". The value is the text of the
    // first <v> after that cell's start.
    const size_t cell = sheet.find("<c r=\"" + ref + "\"");
    const size_t from = cell == std::string::npos ? cell : sheet.find("<v>", cell);
    if (from == std::string::npos) {
        return {std::string::npos, std::string::npos};
    }
    // from + 3 skips the "<v>" itself.
    return {from + 3, sheet.find("</v>", from)};
}

} // namespace

std::string cellValue(const std::string& sheet, const std::string& ref) {
    const auto [from, to] = valueSpan(sheet, ref);
    // An empty string when the cell or its value is not found.
    return from == std::string::npos ? std::string() : sheet.substr(from, to - from);
}

void setCellValue(std::string& sheet, const std::string& ref, const std::string& value) {
    const auto [from, to] = valueSpan(sheet, ref);
    if (from != std::string::npos) {
        // Does nothing when the cell has no value to replace.
        sheet.replace(from, to - from, value);
    }
}

// Whole units only, so the result can pass `length` by less than one unit: unit "ab" and length 5
// give "ababab". A length of 0 gives an empty text. The reserve covers that overshoot.
std::string repeatedTo(const std::string& unit, size_t length) {
    std::string text;
    text.reserve(length + unit.size());
    while (text.size() < length) {
        text += unit;
    }
    return text;
}

std::string rowsFrom(int first, int last, const std::function<std::string(int)>& row) {
    std::string rows;
    // Both ends are included; a `first` beyond `last` gives no rows.
    for (int r = first; r <= last; ++r) {
        rows += row(r);
    }
    return rows;
}

std::string worksheetPart(const std::string& rows) {
    // A minimal worksheet: sheet data only, with no dimension and no relationships namespace.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<worksheet "
           "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>" +
           rows + "</sheetData></worksheet>";
}

// Each of the three parts gets one insertion holding all the sheets. When a part is absent,
// parts[...] creates it empty, and insertBefore then adds nothing.
void addWorksheets(Parts& parts, const std::vector<AddedSheet>& sheets) {
    std::string listed, relationships, types;
    std::set<std::string> typed;
    for (const AddedSheet& sheet : sheets) {
        listed += "<sheet name=\"" + sheet.name + "\" sheetId=\"" + std::to_string(sheet.sheetId) +
                  "\" r:id=\"" + sheet.relationshipId + "\"/>";
        // The Target drops the part name's first three characters, so "xl/worksheets/sheet9.xml"
        // becomes "worksheets/sheet9.xml", relative to the workbook part's folder.
        relationships += "<Relationship Id=\"" + sheet.relationshipId +
                         "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                         "relationships/worksheet\" Target=\"" +
                         sheet.part.substr(3) + "\"/>";
        // Sheets that share a part get a single content-type override; the set holds the parts
        // already typed.
        if (typed.insert(sheet.part).second) {
            types += "<Override PartName=\"/" + sheet.part +
                     "\" ContentType=\"application/"
                     "vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
        }
    }
    insertBefore(parts["xl/workbook.xml"], "</sheets>", listed);
    insertBefore(parts["xl/_rels/workbook.xml.rels"], "</Relationships>", relationships);
    insertBefore(parts["[Content_Types].xml"], "</Types>", types);
}

// Each row is split into cells, where a cell is its column letters plus everything from after its
// reference's closing quote up to the next cell or </row>. The last cell's text therefore ends
// with its "</c>".
std::vector<TaskRowCells> sampleTaskRows(const std::string& sheet) {
    std::vector<TaskRowCells> rows;
    const std::string cellStart = "<c r=\"";
    for (size_t row = sheet.find("<row "); row != std::string::npos;
         row = sheet.find("<row ", row + 1)) {
        const size_t rowEnd = sheet.find("</row>", row);
        TaskRowCells cells;
        bool clean = true;
        // When the row has no cells, find returns a position in a later row or npos, both past
        // rowEnd, so the loop ends.
        for (size_t cell = sheet.find(cellStart, row); cell < rowEnd;) {
            const size_t ref = cell + cellStart.size();
            size_t digits = ref;
            while (sheet[digits] >= 'A' && sheet[digits] <= 'Z') {
                ++digits;
            }
            const size_t rest = sheet.find('"', digits) + 1;
            const size_t next = std::min(sheet.find(cellStart, rest), rowEnd);
            cells.emplace_back(sheet.substr(ref, digits - ref), sheet.substr(rest, next - rest));
            const std::string& letters = cells.back().first;
            const std::string& text = cells.back().second;
            // Columns E to M are the dates and quantities. Any t="..." attribute there marks a
            // typed, non-number cell.
            const bool quantity = letters.size() == 1 && letters >= "E" && letters <= "M";
            if (quantity && text.find("t=\"") != std::string::npos) {
                clean = false;
            }
            // stod reads the number after <v> and stops at the '<' of </v>. The check runs only
            // while the row is still clean.
            if (const size_t value = text.find("<v>"); letters == "M" && clean &&
                                                       value != std::string::npos &&
                                                       std::stod(text.substr(value + 3)) > 1) {
                clean = false;
            }
            cell = next;
        }
        // The first row, the heading, is always kept. Any later row is kept only when it is clean
        // and has all 13 cells, A to M.
        if (rows.empty() || (clean && cells.size() == 13)) {
            rows.push_back(std::move(cells));
        }
    }
    return rows;
}

// Each cell's reference is rebuilt with the new row number in front of its kept text. For r = 5,
// ("B", " s=\"2\"><v>1</v></c>") gives <c r="B5" s="2"><v>1</v></c>.
std::string taskRow(int r, const TaskRowCells& cells) {
    const std::string number = std::to_string(r);
    std::string row = "<row r=\"" + number + "\">";
    for (const auto& [letters, rest] : cells) {
        row += "<c r=\"" + letters + number + "\"" + rest;
    }
    return row + "</row>";
}

std::string withSheetData(const std::string& sheet, const std::string& rows,
                          const std::string& dimension) {
    std::string out = sheet;
    // 11 is the length of "<sheetData>". The sheet must hold both <sheetData> and </sheetData>.
    const size_t from = out.find("<sheetData>") + 11;
    out.replace(from, out.find("</sheetData>") - from, rows);
    const std::string ref = "<dimension ref=\"";
    // A sheet without a dimension element keeps none.
    if (const size_t at = out.find(ref); at != std::string::npos) {
        out.replace(at + ref.size(), out.find('"', at + ref.size()) - at - ref.size(), dimension);
    }
    return out;
}

std::function<bool(const QString&)> edited(const char* source,
                                           std::function<void(Parts&, Repeats&)> edit) {
    // `source` and `edit` are captured by value. Each call starts again from the unedited package,
    // so a writer can be called more than once.
    return [source, edit](const QString& path) {
        Parts parts = readParts(source);
        if (parts.empty()) {
            std::printf("cannot read %s\n", source);
            return false;
        }
        Repeats repeats;
        edit(parts, repeats);
        // The path is encoded as a local file name before being handed to the writer.
        return testsupport::writeRepeatedPackage(QFile::encodeName(path).toStdString(), parts,
                                                 repeats);
    };
}

} // namespace bench
