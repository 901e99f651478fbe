// Row insertion and deletion across a whole workbook package, opened and saved by the engine.
#include "workbook/Application.h"
#include "workbook/Error.h"
#include "workbook/detail/RowOps.h"
#include "workbook/detail/WorkbookModel.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <pugixml.hpp>
#include <zip.h>

#include <map>
#include <string>

using namespace workbook;
using detail::RowChange;

namespace {

// The template package. Sheet 'Chart Data' (sheet1) has a header in row 7 and three dated rows, 8
// to 10, and every other part points into those rows, so each test can read off how one row change
// moved each kind of reference. Cells A8:A10 use cellXfs index 1, whose numFmtId 14 is a built-in
// date format. Drawing anchor rows are zero-based, so its row 11 is sheet row 12, just below the
// data.
const std::map<std::string, std::string> kParts = {
    {"[Content_Types].xml",
     R"(<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">
<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>
<Default Extension="xml" ContentType="application/xml"/>
<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>
<Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>
<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>
<Override PartName="/xl/worksheets/sheet2.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>
<Override PartName="/xl/drawings/drawing1.xml" ContentType="application/vnd.openxmlformats-officedocument.drawing+xml"/>
<Override PartName="/xl/charts/chart1.xml" ContentType="application/vnd.openxmlformats-officedocument.drawingml.chart+xml"/>
<Override PartName="/xl/tables/table1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.table+xml"/>
<Override PartName="/xl/comments1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.comments+xml"/>
</Types>)"},
    {"_rels/.rels",
     R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>)"},
    {"xl/workbook.xml",
     R"(<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">
<sheets><sheet name="Chart Data" sheetId="1" r:id="rId1"/><sheet name="Summary" sheetId="2" r:id="rId2"/></sheets>
<definedNames><definedName name="_xlnm.Print_Area" localSheetId="0">'Chart Data'!$A$1:$C$10</definedName></definedNames></workbook>)"},
    {"xl/_rels/workbook.xml.rels",
     R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>
<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet2.xml"/>
<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/></Relationships>)"},
    {"xl/styles.xml",
     R"(<?xml version="1.0" encoding="UTF-8"?><styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">
<fonts count="1"><font><sz val="11"/><name val="Calibri"/></font></fonts>
<fills count="2"><fill><patternFill patternType="none"/></fill><fill><patternFill patternType="gray125"/></fill></fills>
<borders count="1"><border/></borders><cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>
<cellXfs count="2"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/><xf numFmtId="14" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/></cellXfs>
</styleSheet>)"},
    {"xl/worksheets/sheet1.xml",
     R"(<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">
<dimension ref="A7:B10"/><sheetData>
<row r="7"><c r="B7" t="inlineStr"><is><t>Baseline</t></is></c></row>
<row r="8"><c r="A8" s="1"><v>46000</v></c><c r="B8"><v>1</v></c></row>
<row r="9"><c r="A9" s="1"><v>46001</v></c><c r="B9"><v>2</v></c></row>
<row r="10"><c r="A10" s="1"><v>46002</v></c><c r="B10"><v>3</v></c></row>
</sheetData><drawing r:id="rId1"/><tableParts count="1"><tablePart r:id="rId2"/></tableParts></worksheet>)"},
    {"xl/worksheets/_rels/sheet1.xml.rels",
     R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/drawing" Target="../drawings/drawing1.xml"/>
<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/table" Target="../tables/table1.xml"/>
<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/comments" Target="../comments1.xml"/></Relationships>)"},
    {"xl/worksheets/sheet2.xml",
     R"(<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">
<sheetData><row r="1"><c r="A1"><f>SUM('Chart Data'!B8:B10)</f><v>6</v></c></row></sheetData></worksheet>)"},
    {"xl/drawings/drawing1.xml",
     R"(<?xml version="1.0" encoding="UTF-8"?><xdr:wsDr xmlns:xdr="http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing" xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main">
<xdr:twoCellAnchor><xdr:from><xdr:col>3</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>11</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:from>
<xdr:to><xdr:col>9</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>25</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:to><xdr:clientData/></xdr:twoCellAnchor></xdr:wsDr>)"},
    {"xl/charts/chart1.xml",
     R"(<?xml version="1.0" encoding="UTF-8"?><c:chartSpace xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart"><c:chart><c:plotArea><c:lineChart><c:ser>
<c:cat><c:numRef><c:f>'Chart Data'!$A$8:$A$10</c:f><c:numCache><c:formatCode>m/d/yyyy</c:formatCode><c:ptCount val="3"/><c:pt idx="0"><c:v>46000</c:v></c:pt><c:pt idx="1"><c:v>46001</c:v></c:pt><c:pt idx="2"><c:v>46002</c:v></c:pt></c:numCache></c:numRef></c:cat>
<c:val><c:numRef><c:f>'Chart Data'!$B$8:$B$10</c:f><c:numCache><c:formatCode>General</c:formatCode><c:ptCount val="3"/><c:pt idx="0"><c:v>1</c:v></c:pt><c:pt idx="1"><c:v>2</c:v></c:pt><c:pt idx="2"><c:v>3</c:v></c:pt></c:numCache></c:numRef></c:val>
</c:ser></c:lineChart></c:plotArea></c:chart></c:chartSpace>)"},
    {"xl/tables/table1.xml",
     R"(<?xml version="1.0" encoding="UTF-8"?><table xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" id="1" name="Days" displayName="Days" ref="A7:B10"><autoFilter ref="A7:B10"/>
<tableColumns count="2"><tableColumn id="1" name="Day"/><tableColumn id="2" name="Baseline"/></tableColumns></table>)"},
    {"xl/comments1.xml",
     R"(<?xml version="1.0" encoding="UTF-8"?><comments xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><authors><author>A</author></authors>
<commentList><comment ref="B9" authorId="0"><text><t>note</t></text></comment></commentList></comments>)"},
};

// Writes each map entry as one archive entry, in the map's key order. A gtest fatal assertion here
// only returns from this helper, so a failure is recorded but the calling SetUp or test carries
// on.
void writeZip(const QString& path, const std::map<std::string, std::string>& parts) {
    int error = 0;
    // ZIP_TRUNCATE empties an existing file, so a test that rewrites source() after SetUp replaces
    // the template instead of adding to it.
    zip_t* z = zip_open(path.toLocal8Bit().constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(z, nullptr);
    for (const auto& [name, data] : parts) {
        // With freep 0, libzip neither copies nor frees the buffer and reads it when the archive
        // is closed. The strings in parts must therefore stay alive until zip_close below, and the
        // caller's map does.
        zip_source_t* src = zip_source_buffer(z, data.data(), data.size(), 0);
        // ZIP_FL_OVERWRITE lets a name already in the archive be replaced rather than rejected.
        ASSERT_GE(zip_file_add(z, name.c_str(), src, ZIP_FL_OVERWRITE), 0);
    }
    // The archive is only written out at zip_close, so a failure here means no usable file.
    ASSERT_EQ(zip_close(z), 0);
}

// Reads every entry back into a map keyed by entry name, so tests look parts up by path. A part
// that is missing makes parts.at throw, and a removed part shows as a count of 0. If the archive
// cannot be opened, the map is empty.
std::map<std::string, std::string> readZip(const QString& path) {
    std::map<std::string, std::string> parts;
    int error = 0;
    zip_t* z = zip_open(path.toLocal8Bit().constData(), ZIP_RDONLY, &error);
    if (!z)
        return parts;
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(z, zip_uint64_t(i), 0, &st);
        // The string is sized to the entry's uncompressed size before zip_fread fills it, so each
        // part comes back byte for byte and can be compared with kParts.
        std::string data(st.size, '\0');
        zip_file_t* f = zip_fopen_index(z, zip_uint64_t(i), 0);
        zip_fread(f, data.data(), st.size);
        zip_fclose(f);
        parts[st.name] = data;
    }
    // zip_discard closes the archive without writing, leaving the output file exactly as the
    // engine saved it.
    zip_discard(z);
    return parts;
}

// The value an XPath query selects in a part (attribute value or element text).
std::string at(const std::string& xml, const char* xpath) {
    pugi::xml_document doc;
    // pugixml's XPath compares names literally, so queries such as //c:val match the prefixes as
    // they are written in the parts, and unprefixed names match default-namespace elements.
    doc.load_string(xml.c_str());
    const pugi::xpath_node n = doc.select_node(xpath);
    return n.attribute() ? n.attribute().value() : n.node() ? n.node().text().get() : "<none>";
}

// Each test gets its own temporary directory holding a fresh Template.xlsx built from kParts, and
// writes its result to Output.xlsx beside it.
class RowShiftWorkbookTest : public testing::Test {
protected:
    void SetUp() override {
        // An ASSERT in SetUp ends the test if the directory could not be made.
        ASSERT_TRUE(dir.isValid());
        writeZip(source(), kParts);
    }
    QString source() const { return dir.filePath(QStringLiteral("Template.xlsx")); }
    QString output() const { return dir.filePath(QStringLiteral("Output.xlsx")); }

    QTemporaryDir dir;
    // Declared after dir, so it is destroyed before the temporary directory and its files are
    // removed.
    Application app;
};

// Inserting 2 rows at row 9 moves rows 9 and 10 to 11 and 12. So B10 (value 3) becomes B12 and the
// comment on B9 goes to B11, while every range spanning row 9 grows by two: B8:B10 to B8:B12,
// $C$10 to $C$12, the table to A7:B12. The drawing anchor moves from zero-based row 11 to 13.
TEST_F(RowShiftWorkbookTest, InsertAdjustsEveryPartAndChartCachesFollowTheCells) {
    Workbook wb = app.workbooks().open(source());
    // Sheet index 0 is 'Chart Data', the first sheet listed in workbook.xml.
    detail::changeRows(*wb.model(), 0, RowChange::insert(9, 2));
    // (9, 2) is B9 and (10, 2) is B10, the two new rows; row and column are 1-based here.
    wb.model()->sheet(0).setValue(9, 2, CellValue::number(1.5));
    wb.model()->sheet(0).setValue(10, 2, CellValue::number(1.75));
    // Called after the new values are set, so the chart caches read them. The value cache becomes
    // 1, 1.5, 1.75, 2, 3, giving ptCount 5, idx 1 = 1.5 and idx 4 = 3.
    detail::refreshAllChartCaches(*wb.model());
    wb.saveAs(output());

    const auto parts = readZip(output());
    const std::string& sheet = parts.at("xl/worksheets/sheet1.xml");
    EXPECT_EQ(at(sheet, "//c[@r='B12']/v"), "3");
    EXPECT_EQ(at(sheet, "//c[@r='B9']/v"), "1.5");
    // The inserted rows take the date style of row 8.
    EXPECT_EQ(at(sheet, "//c[@r='A10']/@s"), "1");
    EXPECT_EQ(at(parts.at("xl/worksheets/sheet2.xml"), "//c[@r='A1']/f"),
              "SUM('Chart Data'!B8:B12)");
    EXPECT_EQ(at(parts.at("xl/workbook.xml"), "//definedName"), "'Chart Data'!$A$1:$C$12");
    const std::string& chart = parts.at("xl/charts/chart1.xml");
    EXPECT_EQ(at(chart, "//c:val//c:f"), "'Chart Data'!$B$8:$B$12");
    EXPECT_EQ(at(chart, "//c:val//c:ptCount/@val"), "5");
    EXPECT_EQ(at(chart, "//c:val//c:pt[@idx='1']/c:v"), "1.5");
    EXPECT_EQ(at(chart, "//c:val//c:pt[@idx='4']/c:v"), "3");
    EXPECT_EQ(at(chart, "//c:cat//c:ptCount/@val"), "5");
    EXPECT_EQ(at(parts.at("xl/drawings/drawing1.xml"), "//xdr:from/xdr:row"), "13");
    EXPECT_EQ(at(parts.at("xl/tables/table1.xml"), "/table/@ref"), "A7:B12");
    EXPECT_EQ(at(parts.at("xl/comments1.xml"), "//comment/@ref"), "B11");
    // The styles part must stay byte-identical, so the style given to the inserted rows reuses
    // cellXfs index 1 rather than adding a new entry.
    EXPECT_EQ(parts.at("xl/styles.xml"), kParts.at("xl/styles.xml"));
}

// Removing 4 rows from row 7 deletes rows 7 to 10. Ranges wholly inside them (the SUM and the
// chart series) become #REF!, and the print area, which only overlaps them, shrinks from $C$10 to
// $C$6. The table and the comment on B9 go, and the anchor at zero-based row 11 moves up 4 to 7.
TEST_F(RowShiftWorkbookTest, DeleteMakesRefErrorsAndRemovesAWhollyDeletedTable) {
    Workbook wb = app.workbooks().open(source());
    detail::changeRows(*wb.model(), 0, RowChange::remove(7, 4));
    detail::refreshAllChartCaches(*wb.model());
    wb.saveAs(output());

    const auto parts = readZip(output());
    EXPECT_EQ(at(parts.at("xl/worksheets/sheet2.xml"), "//c[@r='A1']/f"),
              "SUM('Chart Data'!#REF!)");
    EXPECT_EQ(at(parts.at("xl/workbook.xml"), "//definedName"), "'Chart Data'!$A$1:$C$6");
    EXPECT_EQ(at(parts.at("xl/charts/chart1.xml"), "//c:val//c:f"), "'Chart Data'!#REF!");
    // The table goes as a whole part, and the tablePart in sheet1 that pointed to it goes with it.
    EXPECT_EQ(parts.count("xl/tables/table1.xml"), 0u);
    EXPECT_EQ(at(parts.at("xl/worksheets/sheet1.xml"), "//tablePart"), "<none>");
    EXPECT_EQ(at(parts.at("xl/comments1.xml"), "//comment"), "<none>");
    EXPECT_EQ(at(parts.at("xl/drawings/drawing1.xml"), "//xdr:from/xdr:row"), "7");
}

// insert(1, kMaxRows - 5) would move row 10 to kMaxRows + 5, so it must throw. The loop then
// covers a row 0, a count of 0 and a removal of 2 rows starting at kMaxRows, and each must be
// rejected with kRejectedReference.
TEST_F(RowShiftWorkbookTest, RefusedInsertChangesNothing) {
    Workbook wb = app.workbooks().open(source());
    EXPECT_THROW(detail::changeRows(*wb.model(), 0, RowChange::insert(1, detail::kMaxRows - 5)),
                 Error);
    for (const RowChange& outside : {RowChange::insert(0, 1), RowChange::remove(5, 0),
                                     RowChange::remove(detail::kMaxRows, 2)}) {
        try {
            detail::changeRows(*wb.model(), 0, outside);
            // Reached only if changeRows returned, which counts as a failure; at and count
            // identify the case.
            ADD_FAILURE() << outside.at << "/" << outside.count;
        } catch (const Error& e) {
            EXPECT_EQ(e.code(), kRejectedReference);
        }
    }
    // Saving after the refusals and comparing with kParts shows that neither the thrown insert nor
    // the rejected changes left a partial edit in the model.
    wb.saveAs(output());
    const auto parts = readZip(output());
    EXPECT_EQ(at(parts.at("xl/worksheets/sheet2.xml"), "//c[@r='A1']/f"),
              "SUM('Chart Data'!B8:B10)");
    EXPECT_EQ(parts.at("xl/charts/chart1.xml"), kParts.at("xl/charts/chart1.xml"));
}

// Notes (sheet3) has a formula naming only Summary and the text "Chart Data" in a cell, so the
// engine must decide from formulas alone that Notes needs no shifting and never parse it. The
// removal and insertion on sheet 0 net to 2 more rows at row 9: B8:B10 becomes B8:B9 and then
// B8:B12.
TEST_F(RowShiftWorkbookTest, ASheetWhoseFormulasNameNoChangedSheetIsLeftUnreadAndUntouched) {
    // Notes names another sheet in a formula and the changed one only in a text; its second row
    // has no number, which a walk over its rows would write in.
    const std::string notes =
        R"(<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">
<sheetData><row r="1"><c r="A1"><f>Summary!A1*2</f><v>12</v></c></row>
<row><c t="inlineStr"><is><t>Chart Data</t></is></c></row></sheetData></worksheet>)";
    std::map<std::string, std::string> parts = kParts;
    // Splices text just before the last occurrence of end in the copied part. An end tag that is
    // not there makes rfind return npos, and string::insert then throws std::out_of_range.
    const auto insertBefore = [&parts](const char* part, const std::string& end,
                                       const std::string& text) {
        std::string& xml = parts.at(part);
        xml.insert(xml.rfind(end), text);
    };
    insertBefore("[Content_Types].xml", "</Types>",
                 R"(<Override PartName="/xl/worksheets/sheet3.xml" ContentType="application/)"
                 R"(vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>)");
    insertBefore("xl/workbook.xml", "</sheets>",
                 R"(<sheet name="Notes" sheetId="3" r:id="rId4"/>)");
    insertBefore(
        "xl/_rels/workbook.xml.rels", "</Relationships>",
        R"(<Relationship Id="rId4" Type="http://schemas.openxmlformats.org/)"
        R"(officeDocument/2006/relationships/worksheet" Target="worksheets/sheet3.xml"/>)");
    parts["xl/worksheets/sheet3.xml"] = notes;
    // Overwrites the template SetUp wrote, since writeZip truncates.
    writeZip(source(), parts);

    Workbook wb = app.workbooks().open(source());
    // Activating other sheets around the row changes, and editing a cell on sheet 0, checks that
    // neither action pulls Notes' part into parsing.
    wb.worksheets().item(2).activate();
    detail::changeRows(*wb.model(), 0, RowChange::remove(9, 1));
    detail::changeRows(*wb.model(), 0, RowChange::insert(9, 3));
    wb.worksheets().item(1).activate();
    wb.model()->sheet(0).setValue(9, 2, CellValue::number(1.5));
    // isParsed reports whether the package has parsed that part. Notes must still be raw text
    // here, so the save below writes it back byte for byte.
    EXPECT_FALSE(wb.model()->package().isParsed("xl/worksheets/sheet3.xml"));
    wb.saveAs(output());

    const auto saved = readZip(output());
    EXPECT_EQ(saved.at("xl/worksheets/sheet3.xml"), notes);
    EXPECT_EQ(at(saved.at("xl/worksheets/sheet2.xml"), "//c[@r='A1']/f"),
              "SUM('Chart Data'!B8:B12)");
}

// Again and Once more point at rId2 like Summary, so three sheets share sheet2.xml. The shared
// textMarks object shows the part is parsed once. The formula becomes B8:B13 only if the part is
// shifted once; shifting it once per sheet would give B8:B16 and then B8:B19.
TEST_F(RowShiftWorkbookTest, APartOfSeveralSheetsIsReadOnceAndShiftedOnce) {
    // Two more sheets on Summary's part.
    std::map<std::string, std::string> parts = kParts;
    std::string& workbookXml = parts.at("xl/workbook.xml");
    // Uses find rather than rfind, since workbook.xml holds a single </sheets>.
    workbookXml.insert(workbookXml.find("</sheets>"),
                       R"(<sheet name="Again" sheetId="3" r:id="rId2"/>)"
                       R"(<sheet name="Once more" sheetId="4" r:id="rId2"/>)");
    writeZip(source(), parts);

    Workbook wb = app.workbooks().open(source());
    detail::WorkbookModel& model = *wb.model();
    // Counts sheets, not parts: four sheets over two worksheet parts.
    ASSERT_EQ(model.worksheetCount(), 4);
    EXPECT_EQ(&model.sheet(1).textMarks(), &model.sheet(3).textMarks());
    detail::changeRows(model, 0, RowChange::insert(9, 3));
    wb.worksheets().item(2).activate();
    wb.saveAs(output());

    const auto saved = readZip(output());
    EXPECT_EQ(at(saved.at("xl/worksheets/sheet2.xml"), "//c[@r='A1']/f"),
              "SUM('Chart Data'!B8:B13)");
    // The active sheet's part stays selected whichever other sheet shares it.
    EXPECT_EQ(at(saved.at("xl/worksheets/sheet2.xml"), "//sheetView/@tabSelected"), "1");
}

} // namespace
