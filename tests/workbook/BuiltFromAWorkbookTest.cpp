// What is built from a workbook's cells beyond their trees (chart caches, texts shown and copied,
// formulas written out, formats copied into inserted rows) is charged as it is built: a small
// workbook that would make any of them large is refused, the file and what needs the memory
// named, and what holds nothing takes nothing.
#include "ChartWorkbook.h"
#include "WorkbookTestSupport.h"
#include "support/ByteSizes.h"

#include "platform/MemoryAllowance.h"
#include "workbook/Application.h"
#include "workbook/CellRef.h"
#include "workbook/NumberFormat.h"

#include <QFileInfo>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace workbook;
using testing::AllOf;
using testing::HasSubstr;
using Parts = std::map<std::string, std::string>;

namespace {

using testsupport::kMiB;
using wbtest::repeat;

// The parts with a shared strings part of the items given.
Parts withSharedStrings(Parts parts, const std::string& items) {
    const std::string ct = "application/vnd.openxmlformats-officedocument.spreadsheetml.";
    std::string& types = parts.at("[Content_Types].xml");
    types.insert(types.find("</Types>"), R"(<Override PartName="/xl/sharedStrings.xml" )"
                                         R"(ContentType=")" +
                                             ct + R"(sharedStrings+xml"/>)");
    std::string& rels = parts.at("xl/_rels/workbook.xml.rels");
    rels.insert(rels.find("</Relationships>"),
                R"(<Relationship Id="rIdStrings" Type=")" + wbtest::kRelationshipsNamespace +
                    R"(/sharedStrings" Target="sharedStrings.xml"/>)");
    parts["xl/sharedStrings.xml"] =
        R"(<sst xmlns=")" + wbtest::kMainNamespace + R"(">)" + items + "</sst>";
    return parts;
}

// `rows` put in the sheet part after its last row.
void addRows(Parts& parts, const std::string& rows) {
    std::string& sheet = parts.at("xl/worksheets/sheet1.xml");
    sheet.insert(sheet.find("</sheetData>"), rows);
}

QString written(const QTemporaryDir& dir, const char* name, const Parts& parts) {
    const QString path = dir.filePath(QString::fromLatin1(name));
    wbtest::writeZip(path, parts);
    return path;
}

// What the work on the workbook at `path` raises, within an operation that may take `limit`.
QString failureWithin(uint64_t limit, const QString& path,
                      const std::function<void(const Workbook&)>& work) {
    const platform::MemoryAllowance::Scope operation(
        std::make_shared<platform::MemoryAllowance>(limit));
    return wbtest::errorOf([&] {
        Application app;
        work(app.workbooks().open(path));
    });
}

} // namespace

// Each point of a text cache copies its cell's text (as much as a cell shows): a long shared
// string shown by a thousand cells makes a cache far larger than the chart's part.
TEST(BuiltFromAWorkbook, ChartCachesOfLongTextsAreChargedToTheChart) {
    QTemporaryDir dir;
    Parts parts = withSharedStrings(
        wbtest::chartWorkbookParts({{wbtest::cellName("Sheet1!$E$5:$E$1004", "x")}}),
        "<si><t>" + std::string(100'000, 'w') + "</t></si>");
    std::string rows;
    for (int r = 5; r <= 1004; ++r) {
        rows += "<row r=\"" + std::to_string(r) + "\"><c r=\"E" + std::to_string(r) +
                "\" t=\"s\"><v>0</v></c></row>";
    }
    addRows(parts, rows);
    const QString path = written(dir, "long_names.xlsx", parts);
    const QString failure = failureWithin(16 * kMiB, path, [&dir](const Workbook& book) {
        book.saveAs(dir.filePath(QStringLiteral("saved.xlsx")));
    });
    EXPECT_THAT(failure.toStdString(),
                AllOf(HasSubstr("long_names.xlsx"),
                      HasSubstr("the chart caches of the part xl/charts/chart1.xml")));
}

// A series over whole columns of a sheet whose used range is the whole sheet, but which holds
// one cell: its caches take nothing for the empty cells, however many series there are.
TEST(BuiltFromAWorkbook, ChartCachesOverEmptyCellsTakeNothing) {
    QTemporaryDir dir;
    // Two charts of 150, within what a chart may have.
    std::vector<std::vector<std::string>> charts(2);
    for (int s = 0; s < 300; ++s) {
        charts[size_t(s / 150)].push_back(
            wbtest::cellName("Sheet1!$" + workbook::columnLetters(s + 1).toStdString() + ":$" +
                                 workbook::columnLetters(s + 1).toStdString(),
                             "x"));
    }
    Parts parts = wbtest::chartWorkbookParts(charts);
    parts["xl/styles.xml"] = R"(<styleSheet xmlns=")" + wbtest::kMainNamespace +
                             R"("><cellXfs count="2"><xf/><xf numFmtId="2"/></cellXfs>)"
                             R"(</styleSheet>)";
    addRows(parts, R"(<row r="1048576"><c r="XFD1048576" s="1"/></row>)");
    const QString path = written(dir, "whole_sheet.xlsx", parts);
    const QString saved = dir.filePath(QStringLiteral("saved.xlsx"));
    EXPECT_EQ(
        failureWithin(32 * kMiB, path, [&saved](const Workbook& book) { book.saveAs(saved); }),
        QStringLiteral("no error"));
    EXPECT_TRUE(QFileInfo::exists(saved));
}

// Clearing a member of a shared formula writes the formula out into every member: a long
// formula shared by thousands of cells grows the sheet by as much, charged to its part.
TEST(BuiltFromAWorkbook, FormulasWrittenOutAreChargedToTheirSheet) {
    QTemporaryDir dir;
    const std::string master = repeat("A1+", 5'000) + "1";
    std::string rows = R"(<row r="1"><c r="B1"><f t="shared" ref="B1:B20000" si="0">)" + master +
                       "</f><v>1</v></c></row>";
    for (int r = 2; r <= 20'000; ++r) {
        rows += "<row r=\"" + std::to_string(r) + "\"><c r=\"B" + std::to_string(r) +
                R"("><f t="shared" si="0"/><v>1</v></c></row>)";
    }
    const QString path =
        written(dir, "shared.xlsx", wbtest::workbookParts(wbtest::worksheetXml(rows)));
    const QString failure = failureWithin(64 * kMiB, path, [](const Workbook& book) {
        book.worksheets().item(1).range(QStringLiteral("B2")).setValue(CellValue::number(2));
    });
    EXPECT_THAT(failure.toStdString(),
                AllOf(HasSubstr("shared.xlsx"), HasSubstr("the part xl/worksheets/sheet1.xml")));
}

// Rows inserted under a row take its cells' formats: a row styled out to the last column copies
// thousands of cells into each row inserted, charged to the sheet's part.
TEST(BuiltFromAWorkbook, FormatsCopiedIntoInsertedRowsAreChargedToTheirSheet) {
    QTemporaryDir dir;
    std::string row = R"(<row r="1">)";
    for (int c = 1; c <= 16384; ++c) {
        row += "<c r=\"" + workbook::columnLetters(c).toStdString() + "1\" s=\"1\"/>";
    }
    row += "</row>";
    const QString path = written(
        dir, "styled.xlsx",
        wbtest::workbookParts(wbtest::worksheetXml(row), {},
                              R"(<styleSheet xmlns=")" + wbtest::kMainNamespace +
                                  R"("><cellXfs count="2"><xf/><xf numFmtId="2"/></cellXfs>)"
                                  R"(</styleSheet>)"));
    const QString failure = failureWithin(64 * kMiB, path, [](const Workbook& book) {
        book.worksheets().item(1).insertRows(2, 1001);
    });
    EXPECT_THAT(failure.toStdString(),
                AllOf(HasSubstr("styled.xlsx"), HasSubstr("the part xl/worksheets/sheet1.xml")));
}

// A number format may show a cell's text many times: no more is shown than a cell holds, and
// what a copy of many such cells takes is charged to it; a text written is cut to what a cell
// holds.
TEST(BuiltFromAWorkbook, ShownAndWrittenTextsAreNoLongerThanACellHolds) {
    const QString text(16'384, u'x');
    const QString repeated = QString(QStringLiteral("@")).repeated(255);
    EXPECT_EQ(formatCellText(CellValue::text(text), repeated).size(), kMaxCellText);
    EXPECT_EQ(
        formatCellText(CellValue::text(QString(40'000, u'y')), QStringLiteral("General")).size(),
        kMaxCellText);
    // Never between the halves of a character.
    const QString pairs = QString(QStringLiteral("\U0001F600")).repeated(20'000);
    EXPECT_EQ(withinCellText(pairs).size(), kMaxCellText - 1);

    QTemporaryDir dir;
    std::string rows;
    for (int r = 1; r <= 300; ++r) {
        rows += "<row r=\"" + std::to_string(r) + "\"><c r=\"A" + std::to_string(r) +
                "\" s=\"1\" t=\"s\"><v>0</v></c></row>";
    }
    const Parts parts = withSharedStrings(
        wbtest::workbookParts(wbtest::worksheetXml(rows), {},
                              R"(<styleSheet xmlns=")" + wbtest::kMainNamespace +
                                  R"("><numFmts count="1"><numFmt numFmtId="164" formatCode=")" +
                                  repeated.toStdString() +
                                  R"("/></numFmts><cellXfs count="2"><xf/>)"
                                  R"(<xf numFmtId="164" applyNumberFormat="1"/></cellXfs>)"
                                  R"(</styleSheet>)"),
        "<si><t>" + text.toStdString() + "</t></si>");
    const QString path = written(dir, "shown.xlsx", parts);
    EXPECT_THAT(
        failureWithin(32 * kMiB, path,
                      [](const Workbook& book) {
                          book.worksheets().item(1).range(QStringLiteral("A1:A300")).copy();
                      })
            .toStdString(),
        AllOf(HasSubstr("shown.xlsx"), HasSubstr("the texts of the cells copied from the part "
                                                 "xl/worksheets/sheet1.xml")));

    const QString saved = dir.filePath(QStringLiteral("saved.xlsx"));
    {
        Application app;
        const Workbook book = app.workbooks().open(path);
        book.worksheets()
            .item(1)
            .range(QStringLiteral("B1"))
            .setValue(CellValue::text(QString(100'000, u'z')));
        book.saveAs(saved);
    }
    Application app;
    const Workbook book = app.workbooks().open(saved);
    EXPECT_EQ(book.worksheets().item(1).range(QStringLiteral("B1")).value2().toText().size(),
              kMaxCellText);
}
