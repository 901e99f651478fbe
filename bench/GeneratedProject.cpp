/*
 * Generates a reproducible task schedule and writes it as a small spreadsheet package in one of
 * three flavours, which differ in their worksheet markup, styles and how text is stored.
 * MakeProject draws every row from a sequence with a fixed seed, so the same arguments always give
 * the same rows. WriteProject builds each package part as a string. The worksheet is written
 * before the shared-strings part because writing its text cells fills the StringTable that part is
 * made from. Relationship ids, content-type overrides and style index 1 (the date format) are
 * fixed strings that the parts refer to across one another, so they must change together.
 */
#include "GeneratedProject.h"

#include "ZipParts.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <memory>

namespace bench {

namespace {

// A deterministic pseudo-random sequence.
class Sequence {
public:
    // Advances a 64-bit linear congruential state and keeps its top 31 bits, reduced modulo bound.
    // A bound of 0 returns 0 but still advances the state, so it still counts as a draw.
    unsigned next(unsigned bound) {
        // Unsigned overflow wraps modulo 2^64, which this step relies on.
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return bound == 0 ? 0 : static_cast<unsigned>((state_ >> 33) % bound);
    }

private:
    // A fixed seed, so each new Sequence repeats the same draws.
    unsigned long long state_ = 42;
};

// The number of cells written in every row. Column letters and the A1:L dimension assume it stays
// at or below 26.
constexpr int kColumns = 12;
// Header texts for row 1, in the same order as the cells that cellsOf returns.
const char* const kHeadings[kColumns] = {"Task",    "BL Start",   "BL Finish", "BL MH",
                                         "BL Cost", "Start",      "Finish",    "MH",
                                         "Cost",    "% Complete", "WBS",       "Responsible"};

constexpr const char* kMainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr const char* kRelNs =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr const char* kDeclaration =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

// Gives a single letter only, so it is correct for columns 0 to 25; here c stays below kColumns,
// giving A to L.
std::string columnLetter(int column) {
    return std::string(1, char('A' + column));
}

// Writes the shortest decimal form that std::to_chars gives for the double, so 440.0 becomes
// "440".
void appendNumber(std::string& out, double value) {
    char buffer[32];
    out.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

// Writes the integer's digits with no padding; sheetPart uses it for row numbers, style indexes
// and shared-string indexes.
void appendInt(std::string& out, long long value) {
    char buffer[24];
    out.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

// One cell of a row: a text, or a number with its style (0: none).
struct Cell {
    // When not null, the cell is text and this points at a string owned by the TaskRow or the
    // header list, which must outlive the cell.
    const std::string* text = nullptr;
    double number = 0;
    int style = 0;
};

// Lists the row's twelve cells in heading order. Dates are written as plain numbers with style 1,
// which stylesPart maps to number format 164.
std::vector<Cell> cellsOf(const TaskRow& row) {
    // Index 1 in both stylesPart cellXfs lists, the entry that carries the dd-mmm-yyyy format.
    constexpr int kDate = 1;
    return {{&row.name, 0, 0},
            {nullptr, double(row.blStart), kDate},
            {nullptr, double(row.blFinish), kDate},
            {nullptr, row.blMH, 0},
            {nullptr, row.blCost, 0},
            {nullptr, double(row.start), kDate},
            {nullptr, double(row.finish), kDate},
            {nullptr, row.mh, 0},
            {nullptr, row.cost, 0},
            {nullptr, row.pct, 0},
            {&row.wbs, 0, 0},
            {&row.responsible, 0, 0}};
}

// The texts of a shared-strings table in order of first use, and each text's index.
class StringTable {
public:
    // Counts every call but stores each distinct text once. For example, adding "A", "B", then "A"
    // returns 0, 1, 0 and leaves count 3 and uniqueCount 2.
    int add(const std::string& text) {
        ++count_;
        // emplace keeps an existing entry, so a repeated text gets the index it was given first.
        const auto [it, added] = index_.emplace(text, int(items_.size()));
        if (added) {
            // Keeps a pointer to the map's own key; std::map nodes do not move on insert, so the
            // pointer stays valid as the table grows.
            items_.push_back(&it->first);
        }
        return it->second;
    }

    // Writes the texts in order of first use, so the position of each <si> is the index that add
    // returned. preserveSpace adds xml:space="preserve" to every item.
    std::string part(bool preserveSpace) const {
        std::string out = kDeclaration;
        out += "<sst xmlns=\"";
        out += kMainNs;
        // count is every reference made through add, and uniqueCount is the number of distinct
        // texts.
        out += "\" count=\"" + std::to_string(count_) + "\" uniqueCount=\"" +
               std::to_string(items_.size()) + "\">";
        for (const std::string* text : items_) {
            out += preserveSpace ? "<si><t xml:space=\"preserve\">" : "<si><t>";
            out += *text;
            out += "</t></si>";
        }
        out += "</sst>";
        return out;
    }

private:
    // Text to its index, used to find repeats.
    std::map<std::string, int> index_;
    // Texts in index order, pointing into index_'s keys.
    std::vector<const std::string*> items_;
    // Total number of add calls, including repeats.
    long long count_ = 0;
};

// What sets the flavours' worksheets apart.
struct SheetShape {
    std::string head;     // from the root's start tag to <sheetData>
    std::string tail;     // after </sheetData>
    std::string rowOpen;  // after <row r="N"
    bool numbersTyped;    // t="n" on numbers
    bool everyCellStyled; // s="0" written
};

// Returns fixed markup for each flavour, with only the dimension reference spliced in.
// InlineStrings leaves the switch and takes the final return, whose root has no xmlns:r
// declaration.
SheetShape shapeOf(Flavour flavour, const std::string& dimension) {
    const std::string root =
        std::string("<worksheet xmlns=\"") + kMainNs + "\" xmlns:r=\"" + kRelNs + "\"";
    switch (flavour) {
    case Flavour::SharedStrings:
        return {root +
                    " xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" "
                    "mc:Ignorable=\"x14ac xr xr2 xr3\" "
                    "xmlns:x14ac=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/ac\" "
                    "xmlns:xr=\"http://schemas.microsoft.com/office/spreadsheetml/2014/revision\" "
                    "xmlns:xr2=\"http://schemas.microsoft.com/office/spreadsheetml/2015/"
                    "revision2\" "
                    "xmlns:xr3=\"http://schemas.microsoft.com/office/spreadsheetml/2016/"
                    "revision3\" xr:uid=\"{3A6E2F52-6B1C-4D0E-9F1A-2B7C5D8E9F01}\">"
                    "<dimension ref=\"" +
                    dimension +
                    "\"/><sheetViews><sheetView tabSelected=\"1\" workbookViewId=\"0\">"
                    "<selection activeCell=\"A1\" sqref=\"A1\"/></sheetView></sheetViews>"
                    "<sheetFormatPr defaultRowHeight=\"15\" x14ac:dyDescent=\"0.25\"/>"
                    "<cols><col min=\"1\" max=\"1\" width=\"12.7109375\" customWidth=\"1\"/>"
                    "<col min=\"2\" max=\"12\" width=\"11.7109375\" customWidth=\"1\"/></cols>"
                    "<sheetData>",
                "</sheetData><pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" "
                "bottom=\"0.75\" header=\"0.3\" footer=\"0.3\"/></worksheet>",
                " spans=\"1:12\" x14ac:dyDescent=\"0.25\"", false, false};
    // Types every number with t="n" and writes s="0" even on cells without a style.
    case Flavour::LibreOffice:
        return {root +
                    "><sheetPr filterMode=\"false\"><pageSetUpPr fitToPage=\"false\"/>"
                    "</sheetPr><dimension ref=\"" +
                    dimension +
                    "\"/><sheetViews><sheetView showFormulas=\"false\" showGridLines=\"true\" "
                    "showRowColHeaders=\"true\" showZeros=\"true\" rightToLeft=\"false\" "
                    "tabSelected=\"true\" showOutlineSymbols=\"true\" "
                    "defaultGridColor=\"true\" view=\"normal\" topLeftCell=\"A1\" "
                    "colorId=\"64\" zoomScale=\"100\" zoomScaleNormal=\"100\" "
                    "zoomScalePageLayoutView=\"100\" workbookViewId=\"0\">"
                    "<selection pane=\"topLeft\" activeCell=\"A1\" activeCellId=\"0\" "
                    "sqref=\"A1\"/></sheetView></sheetViews>"
                    "<sheetFormatPr defaultColWidth=\"11.53515625\" defaultRowHeight=\"12.8\" "
                    "zeroHeight=\"false\" outlineLevelRow=\"0\" outlineLevelCol=\"0\"/>"
                    "<cols><col collapsed=\"false\" customWidth=\"false\" hidden=\"false\" "
                    "outlineLevel=\"0\" max=\"16384\" min=\"1\" style=\"0\" width=\"11.52\"/>"
                    "</cols><sheetData>",
                "</sheetData><printOptions headings=\"false\" gridLines=\"false\" "
                "gridLinesSet=\"true\" horizontalCentered=\"false\" verticalCentered=\"false\"/>"
                "<pageMargins left=\"0.7875\" right=\"0.7875\" top=\"1.05277777777778\" "
                "bottom=\"1.05277777777778\" header=\"0.7875\" footer=\"0.7875\"/>"
                "<pageSetup paperSize=\"9\" scale=\"100\" fitToWidth=\"1\" fitToHeight=\"1\" "
                "pageOrder=\"downThenOver\" orientation=\"portrait\" blackAndWhite=\"false\" "
                "draft=\"false\" cellComments=\"none\" horizontalDpi=\"300\" "
                "verticalDpi=\"300\" copies=\"1\"/><headerFooter differentFirst=\"false\" "
                "differentOddEven=\"false\"><oddHeader>&amp;C&amp;\"Times New "
                "Roman,Regular\"&amp;12&amp;A</oddHeader><oddFooter>&amp;C&amp;\"Times New "
                "Roman,Regular\"&amp;12Page &amp;P</oddFooter></headerFooter></worksheet>",
                " customFormat=\"false\" ht=\"12.8\" hidden=\"false\" customHeight=\"false\" "
                "outlineLevel=\"0\" collapsed=\"false\"",
                true, true};
    // Breaks out to the shared return below, so every enum value produces a shape.
    case Flavour::InlineStrings:
        break;
    }
    // Types numbers, but writes s only for styled cells; rowOpen is empty, so rows carry only r.
    return {std::string("<worksheet xmlns=\"") + kMainNs +
                "\"><sheetPr><outlinePr summaryBelow=\"1\" summaryRight=\"1\"/><pageSetUpPr/>"
                "</sheetPr><dimension ref=\"" +
                dimension +
                "\"/><sheetViews><sheetView workbookViewId=\"0\"><selection activeCell=\"A1\" "
                "sqref=\"A1\"/></sheetView></sheetViews><sheetFormatPr baseColWidth=\"8\" "
                "defaultRowHeight=\"15\"/><sheetData>",
            "</sheetData><pageMargins left=\"0.75\" right=\"0.75\" top=\"1\" bottom=\"1\" "
            "header=\"0.5\" footer=\"0.5\"/></worksheet>",
            "", true, false};
}

// Writes the header row and then one row for each TaskRow. In shared flavours, each text cell is
// added to strings as a side effect, so strings.part must only be called after this returns.
std::string sheetPart(const std::vector<TaskRow>& rows, Flavour flavour, StringTable& strings) {
    // Counts the header row as well, so 500 tasks give "A1:L501".
    const std::string dimension = "A1:L" + std::to_string(rows.size() + 1);
    const SheetShape shape = shapeOf(flavour, dimension);
    std::string out = kDeclaration + shape.head;
    // Reserves an estimated 600 bytes for each row to limit reallocation on large projects.
    out.reserve(rows.size() * 600);
    const bool inline_ = flavour == Flavour::InlineStrings;
    // Writes one row whose cell references are the column letter plus r, such as "C7"; which
    // attributes appear is decided by the shape.
    auto row = [&](int r, const std::vector<Cell>& cells) {
        out += "<row r=\"";
        appendInt(out, r);
        out += '"';
        out += shape.rowOpen;
        out += '>';
        for (int c = 0; c < kColumns; ++c) {
            const Cell& cell = cells[size_t(c)];
            out += "<c r=\"";
            out += columnLetter(c);
            appendInt(out, r);
            out += '"';
            // Style 0 is left out unless the flavour writes it on every cell.
            if (cell.style != 0 || shape.everyCellStyled) {
                out += " s=\"";
                appendInt(out, cell.style);
                out += '"';
            }
            // Inline flavour puts the text inside the cell and closes it here, skipping the <v>
            // element used below.
            if (cell.text != nullptr && inline_) {
                out += " t=\"inlineStr\"><is><t>";
                out += *cell.text;
                out += "</t></is></c>";
                continue;
            }
            if (cell.text != nullptr) {
                out += " t=\"s\"><v>";
                appendInt(out, strings.add(*cell.text));
            } else {
                // Numbers need no t attribute, since the cell type defaults to number; some
                // flavours still write t="n".
                out += shape.numbersTyped ? " t=\"n\"><v>" : "><v>";
                appendNumber(out, cell.number);
            }
            out += "</v></c>";
        }
        out += "</row>";
    };
    // The header cells point into this local vector, which lives until row(1) has copied the texts
    // out.
    std::vector<std::string> headings(kHeadings, kHeadings + kColumns);
    std::vector<Cell> header(kColumns);
    for (int c = 0; c < kColumns; ++c) {
        header[size_t(c)].text = &headings[size_t(c)];
    }
    row(1, header);
    // Data rows start at 2, below the header, so task k lands in row k + 2.
    for (size_t k = 0; k < rows.size(); ++k) {
        row(int(k) + 2, cellsOf(rows[k]));
    }
    out += shape.tail;
    return out;
}

// Both variants declare format 164 and exactly two cell formats: 0 plain and 1 dated. This keeps
// kDate in cellsOf valid whichever flavour is written.
std::string stylesPart(Flavour flavour) {
    const char* dateFormat = "<numFmts count=\"1\"><numFmt numFmtId=\"164\" "
                             "formatCode=\"dd-mmm-yyyy\"/></numFmts>";
    const std::string open = std::string(kDeclaration) + "<styleSheet xmlns=\"" + kMainNs + "\">";
    if (flavour == Flavour::InlineStrings) {
        return open + dateFormat +
               "<fonts count=\"1\"><font><name val=\"Calibri\"/><family val=\"2\"/>"
               "<color theme=\"1\"/><sz val=\"11\"/><scheme val=\"minor\"/></font></fonts>"
               "<fills count=\"2\"><fill><patternFill/></fill><fill><patternFill "
               "patternType=\"gray125\"/></fill></fills><borders count=\"1\"><border><left/>"
               "<right/><top/><bottom/><diagonal/></border></borders><cellStyleXfs "
               "count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/>"
               "</cellStyleXfs><cellXfs count=\"2\"><xf numFmtId=\"0\" fontId=\"0\" "
               "fillId=\"0\" borderId=\"0\" pivotButton=\"0\" quotePrefix=\"0\" xfId=\"0\"/>"
               "<xf numFmtId=\"164\" fontId=\"0\" fillId=\"0\" borderId=\"0\" "
               "applyNumberFormat=\"1\" pivotButton=\"0\" quotePrefix=\"0\" xfId=\"0\"/>"
               "</cellXfs><cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" "
               "builtinId=\"0\" hidden=\"0\"/></cellStyles><tableStyles count=\"0\" "
               "defaultTableStyle=\"TableStyleMedium9\" defaultPivotStyle=\"PivotStyleLight16\"/>"
               "</styleSheet>";
    }
    return open + dateFormat +
           "<fonts count=\"1\"><font><sz val=\"11\"/><color theme=\"1\"/><name "
           "val=\"Calibri\"/><family val=\"2\"/><scheme val=\"minor\"/></font></fonts>"
           "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill><fill>"
           "<patternFill patternType=\"gray125\"/></fill></fills><borders count=\"1\"><border>"
           "<left/><right/><top/><bottom/><diagonal/></border></borders><cellStyleXfs "
           "count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/>"
           "</cellStyleXfs><cellXfs count=\"2\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" "
           "borderId=\"0\" xfId=\"0\"/><xf numFmtId=\"164\" fontId=\"0\" fillId=\"0\" "
           "borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"/></cellXfs><cellStyles "
           "count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
           "<dxfs count=\"0\"/><tableStyles count=\"0\" defaultTableStyle=\"TableStyleMedium2\" "
           "defaultPivotStyle=\"PivotStyleLight16\"/></styleSheet>";
}

// Declares a single sheet named kTaskSheet whose r:id rId1 must match the worksheet relationship
// in workbookRels.
std::string workbookPart() {
    return std::string(kDeclaration) + "<workbook xmlns=\"" + kMainNs + "\" xmlns:r=\"" + kRelNs +
           "\"><workbookPr/><bookViews><workbookView xWindow=\"0\" yWindow=\"0\" "
           "windowWidth=\"28800\" windowHeight=\"12300\" activeTab=\"0\"/></bookViews><sheets>"
           "<sheet name=\"" +
           kTaskSheet +
           "\" sheetId=\"1\" r:id=\"rId1\"/></sheets><calcPr calcId=\"191029\"/>"
           "</workbook>";
}

// Lists an override for every part WriteProject writes. The sharedStrings entry must appear
// exactly when that part is added, or the package names a part it does not hold.
std::string contentTypesPart(bool sharedStrings) {
    std::string out = std::string(kDeclaration) +
                      "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                      "content-types\"><Default Extension=\"rels\" "
                      "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                      "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                      "<Override PartName=\"/xl/workbook.xml\" "
                      "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml."
                      "sheet.main+xml\"/><Override PartName=\"/xl/worksheets/sheet1.xml\" "
                      "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml."
                      "worksheet+xml\"/><Override PartName=\"/xl/styles.xml\" "
                      "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml."
                      "styles+xml\"/>";
    // Kept in step with workbookRels(shared) and the shared-strings part added in WriteProject.
    if (sharedStrings) {
        out += "<Override PartName=\"/xl/sharedStrings.xml\" "
               "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml."
               "sharedStrings+xml\"/>";
    }
    out += "<Override PartName=\"/docProps/core.xml\" "
           "ContentType=\"application/vnd.openxmlformats-package.core-properties+xml\"/>"
           "<Override PartName=\"/docProps/app.xml\" "
           "ContentType=\"application/vnd.openxmlformats-officedocument.extended-properties+"
           "xml\"/></Types>";
    return out;
}

std::string relationship(const char* id, const char* type, const char* target) {
    return std::string("<Relationship Id=\"") + id + "\" Type=\"" + type + "\" Target=\"" + target +
           "\"/>";
}

std::string relationshipsPart(const std::string& body) {
    return std::string(kDeclaration) +
           "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
           "relationships\">" +
           body + "</Relationships>";
}

// Root relationships with fixed ids rId1 to rId3 to the workbook and the two property parts.
std::string packageRels() {
    return relationshipsPart(
        relationship("rId1",
                     "http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
                     "officeDocument",
                     "xl/workbook.xml") +
        relationship("rId2",
                     "http://schemas.openxmlformats.org/package/2006/relationships/metadata/"
                     "core-properties",
                     "docProps/core.xml") +
        relationship("rId3",
                     "http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
                     "extended-properties",
                     "docProps/app.xml"));
}

// rId1 is the worksheet that workbookPart refers to, rId2 the styles part, and rId3 appears only
// when a shared-strings part is written.
std::string workbookRels(bool sharedStrings) {
    std::string body =
        relationship("rId1",
                     "http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
                     "worksheet",
                     "worksheets/sheet1.xml") +
        relationship("rId2",
                     "http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles",
                     "styles.xml");
    if (sharedStrings) {
        body += relationship("rId3",
                             "http://schemas.openxmlformats.org/officeDocument/2006/"
                             "relationships/sharedStrings",
                             "sharedStrings.xml");
    }
    return relationshipsPart(body);
}

// Fixed creator and creation time written as literal text, not taken from the clock.
std::string corePart() {
    return std::string(kDeclaration) +
           "<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/"
           "metadata/core-properties\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
           "xmlns:dcterms=\"http://purl.org/dc/terms/\" "
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><dc:creator>Planner"
           "</dc:creator><dcterms:created xsi:type=\"dcterms:W3CDTF\">2026-01-05T08:00:00Z"
           "</dcterms:created></cp:coreProperties>";
}

std::string appPart() {
    return std::string(kDeclaration) +
           "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/"
           "extended-properties\"><Application>Generator</Application></Properties>";
}

} // namespace

// Built once on first call. Pairs each flavour with a short name and a readable description.
const std::vector<FlavourInfo>& flavours() {
    static const std::vector<FlavourInfo> all = {
        {Flavour::SharedStrings, "shared", "shared strings"},
        {Flavour::LibreOffice, "libre", "LibreOffice"},
        {Flavour::InlineStrings, "inline", "inline strings"},
    };
    return all;
}

// Task 1 spans all days, both baseline and actual; every other task gets a baseline of at most 60
// days inside the range and an actual that is shifted and possibly lengthened. Task 1 makes three
// draws and every other task six, so adding or reordering a draw changes every later row.
std::vector<TaskRow> MakeProject(int tasks, int days, int first, int cutOff) {
    std::vector<TaskRow> rows;
    rows.reserve(size_t(tasks));
    Sequence random;
    for (int k = 1; k <= tasks; ++k) {
        int blStart = 0;
        int blLength = days;
        // Task 1 takes neither baseline draw and keeps start 0 and length days.
        if (k > 1) {
            blStart = static_cast<int>(random.next(static_cast<unsigned>(days)));
            // The length is capped at days - blStart, so blStart + blLength - 1 never passes the
            // last day.
            blLength = 1 + static_cast<int>(
                               random.next(static_cast<unsigned>(std::min(60, days - blStart))));
        }
        // A shift of -2 to +5 days from the baseline start; for task 1 the draw is made but its
        // value goes unused.
        const int shift = static_cast<int>(random.next(8)) - 2;
        // Clamped so a shift cannot move the start before day 0 or past the last day.
        const int start = k == 1 ? 0 : std::clamp(blStart + shift, 0, days - 1);
        // Adds 0 to 3 days, capped so the finish stays on or before the last day. For task 1 the
        // ternary never makes this draw.
        const int length =
            k == 1 ? days : std::min(days - start, blLength + static_cast<int>(random.next(4)));
        TaskRow row;
        row.name = "Task " + std::to_string(k);
        row.blStart = first + blStart;
        row.blFinish = first + blStart + blLength - 1;
        // 8 hours a day times 1 to 3; for example, 5 days with a draw of 1 gives 80 hours and a
        // baseline cost of 4,400.
        row.blMH = 8.0 * blLength * (1 + random.next(3));
        row.blCost = row.blMH * 55.0;
        // Actual hours are 0.90 to 1.10 times the baseline, in steps of 0.05.
        row.mh = row.blMH * (0.9 + 0.05 * random.next(5));
        row.cost = row.mh * 55.0;
        row.start = first + start;
        row.finish = row.start + length - 1;
        // Done if finished by cutOff, 0 if not yet started, otherwise the share of days elapsed.
        // For example, start 100, length 10 and cutOff 104 give 5/10 = 0.5.
        row.pct = row.finish <= cutOff ? 1.0
                  : row.start > cutOff ? 0.0
                                       : double(cutOff - row.start + 1) / length;
        // k = 1 gives "1.1.2" and k = 250 gives "1.3.51".
        row.wbs = "1." + std::to_string(k / 100 + 1) + "." + std::to_string(k % 100 + 1);
        // Cycles through 37 names, Crew 1 to Crew 37.
        row.responsible = "Crew " + std::to_string(k % 37 + 1);
        rows.push_back(std::move(row));
    }
    return rows;
}

// Writes the package parts in this order and returns what WriteZipParts returns, with error passed
// through to it.
bool WriteProject(const QString& path, const std::vector<TaskRow>& rows, Flavour flavour,
                  QString& error) {
    // Shared strings are used by the SharedStrings and LibreOffice flavours; InlineStrings puts
    // text inside the cells.
    const bool shared = flavour != Flavour::InlineStrings;
    StringTable strings;
    ZipParts parts;
    parts.emplace_back("[Content_Types].xml", contentTypesPart(shared));
    parts.emplace_back("_rels/.rels", packageRels());
    parts.emplace_back("docProps/app.xml", appPart());
    parts.emplace_back("docProps/core.xml", corePart());
    parts.emplace_back("xl/workbook.xml", workbookPart());
    parts.emplace_back("xl/_rels/workbook.xml.rels", workbookRels(shared));
    parts.emplace_back("xl/styles.xml", stylesPart(flavour));
    // Must come before the shared-strings part, which is built from the table this call fills.
    parts.emplace_back(kTaskSheetPart, sheetPart(rows, flavour, strings));
    if (shared) {
        // Only the LibreOffice flavour marks its strings with xml:space="preserve".
        parts.emplace_back("xl/sharedStrings.xml", strings.part(flavour == Flavour::LibreOffice));
    }
    // As the writing programs do: zlib's default level.
    return WriteZipParts(path, {parts.begin(), parts.end()}, 6, error);
}

} // namespace bench
