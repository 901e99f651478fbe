/*
 * Tests writing through the workbook object model: values, dates, colours, views and shared
 * formulas are set on sheets opened from fixtures, and the book is saved. The result is then
 * checked by reopening the saved file through the Application or by reading the raw package parts
 * with the wbtest helpers. gtest builds a new WorkbookWrite fixture for each test, so each test
 * gets its own temporary folder and Application and its saved files never meet another test's.
 * Several checks compare saved parts byte for byte with the fixture's, so any rewriting of a part
 * the test did not touch fails them. One test passes the saved file to LibreOffice when it is
 * installed and reads its CSV export.
 */
#include "WorkbookTestSupport.h"

#include "workbook/Application.h"
#include "workbook/Error.h"
#include "workbook/detail/SharedFormula.h"

#include "support/LibreOffice.h"
#include <cmath>

#include <gtest/gtest.h>
#include <limits>

using namespace workbook;
using wbtest::fixture;

namespace {

// A plain substring search over raw XML. The tests pass it exact attribute spellings, so a change
// of attribute order or quoting in the writer breaks them.
bool contains(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

using wbtest::occurrences;

// dir is a QTemporaryDir that is deleted with the fixture, and saved() builds a path inside it
// from a Latin-1 name.
class WorkbookWrite : public ::testing::Test {
protected:
    QString saved(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    QTemporaryDir dir;
    // Every workbook a test opens goes through this Application, so app.activeWindow() and
    // app.range() follow the sheet the test last activated.
    Application app;
};

TEST_F(WorkbookWrite, ValuesRoundTripThroughSaveAs) {
    const Workbook book = app.workbooks().open(fixture("template.xlsx"));
    const Worksheet sheet = book.worksheets().item(1);
    // A text that starts with = is stored as text and not turned into a formula: after the reopen
    // it reads back as the same text.
    sheet.range(QStringLiteral("A1")).setValue(CellValue::text(QStringLiteral("=SUM(A2:A3)")));
    sheet.range(QStringLiteral("A2")).setValue(CellValue::number(-0.1));
    // Leading and trailing spaces, XML markup characters and an _x0041_ sequence must all survive
    // the save unchanged.
    sheet.range(QStringLiteral("F30"))
        .setValue(CellValue::text(QStringLiteral(" <b>&\"x\"_x0041_ ")));
    sheet.range(QStringLiteral("C2")).setValue(CellValue::number(1e300));
    sheet.range(QStringLiteral("B3")).setValue(CellValue::text(QString())); // keeps the style
    // A default CellValue clears the cell.
    sheet.range(QStringLiteral("D2")).setValue(CellValue());
    // One value over a two-cell range: setValue fills every cell, so A9 and A10 both hold 3.
    sheet.range(QStringLiteral("A9"), QStringLiteral("A10")).setValue(CellValue::number(3));
    // F30 is the far corner written, so the used range reaches A1:F30 even though B3 and D2 were
    // emptied.
    EXPECT_EQ(sheet.usedRange().address(), QStringLiteral("A1:F30"));
    // saveAs also renames the book: fullName follows the new path.
    book.saveAs(saved("out.xlsx"));
    EXPECT_EQ(book.fullName(), saved("out.xlsx"));
    // The book is closed and reopened, so the values checked below come from the saved file and
    // not from memory.
    book.close();

    const Worksheet again = app.workbooks().open(saved("out.xlsx")).worksheets().item(1);
    EXPECT_EQ(again.range(QStringLiteral("A1")).value2(),
              CellValue::text(QStringLiteral("=SUM(A2:A3)")));
    EXPECT_EQ(again.range(QStringLiteral("A2")).value2(), CellValue::number(-0.1));
    EXPECT_EQ(again.range(QStringLiteral("F30")).value2(),
              CellValue::text(QStringLiteral(" <b>&\"x\"_x0041_ ")));
    EXPECT_EQ(again.range(QStringLiteral("C2")).value2(), CellValue::number(1e300));
    // Both the empty text and the default value read back as empty.
    EXPECT_TRUE(again.range(QStringLiteral("B3")).value2().isEmpty());
    EXPECT_TRUE(again.range(QStringLiteral("D2")).value2().isEmpty());
    EXPECT_EQ(again.range(QStringLiteral("A10")).value2(), CellValue::number(3));
    // B3 kept its number format: a number written there shows through it.
    again.range(QStringLiteral("B3")).setValue(CellValue::number(-2));
    // The number -2 shows as -2.00, which is the number format B3 carried through the empty write
    // and the save.
    EXPECT_EQ(again.range(QStringLiteral("B3")).text(), QStringLiteral("-2.00"));
    EXPECT_EQ(again.usedRange().address(), QStringLiteral("A1:F30"));
}

TEST_F(WorkbookWrite, RefusesNonFiniteNumbersAndMisfitArrays) {
    const Worksheet sheet = app.workbooks().open(fixture("template.xlsx")).worksheets().item(1);
    // NaN and infinity must each throw an Error with kRejectedReference and a non-empty
    // description. Reaching ADD_FAILURE means the write was accepted.
    for (const double bad :
         {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        try {
            sheet.range(QStringLiteral("A2")).setValue(CellValue::number(bad));
            ADD_FAILURE() << "accepted " << bad;
        } catch (const Error& error) {
            EXPECT_EQ(error.code(), kRejectedReference);
            EXPECT_FALSE(error.description().isEmpty());
        }
    }
    // Three cells but one value: setValues needs exactly one value per cell.
    EXPECT_THROW(sheet.range(QStringLiteral("A1:A3")).setValues({CellValue::number(1)}), Error);
    // The count is right but the second value is infinite, so the whole call throws.
    EXPECT_THROW(sheet.range(QStringLiteral("A1:A2"))
                     .setValues({CellValue::number(1), CellValue::number(INFINITY)}),
                 Error);
    // A2 still holds the template's 12.5: none of the refused writes above reached it.
    EXPECT_EQ(sheet.range(QStringLiteral("A2")).value2(), CellValue::number(12.5));
}

TEST_F(WorkbookWrite, ColumnOfDateTextsBecomesDateSerials) {
    const Workbook book = app.workbooks().open(fixture("template.xlsx"));
    const Worksheet sheet = book.worksheets().item(2);
    // A multi-cell setValues parses texts of the dd-Mon-yyyy form into serials. 31-Feb-2026 is no
    // calendar day and stays text, and the number and the empty text pass through unchanged.
    sheet.range(QStringLiteral("C8:C12"))
        .setValues({CellValue::text(QStringLiteral("09-Dec-2026")),
                    CellValue::text(QStringLiteral("01-Mar-1900")), CellValue::number(4.5),
                    CellValue::text(QStringLiteral("31-Feb-2026")), CellValue::text(QString())});
    // 46365 is the 1900-system serial of 09-Dec-2026. The cell also gets a format, so text() shows
    // the same pattern the text had.
    EXPECT_EQ(sheet.range(QStringLiteral("C8")).value2(), CellValue::number(46365));
    EXPECT_EQ(sheet.range(QStringLiteral("C8")).text(), QStringLiteral("09-Dec-2026"));
    // 01-Mar-1900 becomes 61, not 60: the 1900 system keeps a serial for 29 February 1900, as the
    // next test shows.
    EXPECT_EQ(sheet.range(QStringLiteral("C9")).value2(), CellValue::number(61));
    EXPECT_EQ(sheet.range(QStringLiteral("C10")).value2(), CellValue::number(4.5));
    EXPECT_EQ(sheet.range(QStringLiteral("C11")).value2(),
              CellValue::text(QStringLiteral("31-Feb-2026")));
    // A cell that already has a date format keeps it.
    sheet.range(QStringLiteral("A8:A8"))
        .setValues({CellValue::text(QStringLiteral("10-Dec-2026"))});
    // A8 already had a date format, so the parsed serial shows through that format.
    EXPECT_EQ(sheet.range(QStringLiteral("A8")).text(), QStringLiteral("10-Dec-2026"));
    // A single text is stored as given.
    sheet.range(QStringLiteral("D8")).setValue(CellValue::text(QStringLiteral("09-Dec-2026")));
    EXPECT_TRUE(sheet.range(QStringLiteral("D8")).value2().isText());

    // In a workbook using the 1904 system the serial is counted from 1 January 1904, so
    // 02-Jan-1904 becomes 1.
    const Workbook plain = app.workbooks().open(fixture("dates1904.xlsx"));
    plain.worksheets()
        .item(1)
        .range(QStringLiteral("C1:C1"))
        .setValues({CellValue::text(QStringLiteral("02-Jan-1904"))});
    EXPECT_EQ(plain.worksheets().item(1).range(QStringLiteral("C1")).value2(),
              CellValue::number(1));
}

// A date of the object model is the day its cell shows in either date system: written, the cell
// shows it and stores the serial of the workbook's system; read, it is that day again. The 1900
// system's serials of January and February 1900 are a day short of the calendar's, and its
// 29 February is read as 1 March.
TEST_F(WorkbookWrite, DatesAreTheDaysTheirCellsShowInEitherDateSystem) {
    // date is the object model's value, serial is what value2 shows is stored, and shown is the
    // text the cell displays. In dates1904.xlsx the serial is date minus 1462, so 46365 becomes
    // 44903. In template.xlsx dates up to 60 lose one (2 becomes 1, 60 becomes 59), and from 61 on
    // the two are equal.
    const struct {
        const char* workbook;
        double date;
        double serial;
        const char* shown;
    } cases[] = {
        {"template.xlsx", 2, 1, "01-Jan-1900"},
        {"template.xlsx", 60, 59, "28-Feb-1900"},
        {"template.xlsx", 61, 61, "01-Mar-1900"},
        {"template.xlsx", 100.25, 100.25, "09-Apr-1900"},
        {"template.xlsx", 46365, 46365, "09-Dec-2026"},
        {"dates1904.xlsx", 1462, 0, "01-Jan-1904"},
        {"dates1904.xlsx", 46365, 44903, "09-Dec-2026"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.workbook) + " " + c.shown);
        // Each case opens the fixture again and closes it afterwards, so the value and format one
        // case writes to F20 never reach the next case.
        const Workbook book = app.workbooks().open(fixture(c.workbook));
        const Range cell = book.worksheets().item(1).range(QStringLiteral("F20"));
        cell.setValue(CellValue::date(c.date));
        // value2 gives the raw serial, and value gives back the date, undoing the shift.
        EXPECT_EQ(cell.value2(), CellValue::number(c.serial));
        EXPECT_EQ(cell.text(), QString::fromLatin1(c.shown));
        EXPECT_EQ(cell.value(), CellValue::date(c.date));
        book.close();
    }
    // The 1900 system's 29 February 1900.
    const Workbook book = app.workbooks().open(fixture("template.xlsx"));
    const Range cell = book.worksheets().item(1).range(QStringLiteral("F20"));
    // Date 61 is written first only to give F20 a date format. The raw serial 60 written next then
    // shows as 29-Feb-1900.
    cell.setValue(CellValue::date(61));
    cell.setValue(CellValue::number(60));
    EXPECT_EQ(cell.text(), QStringLiteral("29-Feb-1900"));
    EXPECT_EQ(cell.value(), CellValue::date(61));
}

TEST_F(WorkbookWrite, ColoursCloneStylesOnceEach) {
    const Workbook book = app.workbooks().open(fixture("template.xlsx"));
    const Worksheet sheet = book.worksheets().item(1);
    // 2000 cells each go through the same four colour changes. The later count of 10 styles means
    // each combination of colours is cloned once, at the first row, and the later rows reuse it.
    for (int row = 20; row < 2020; ++row) {
        const Range cell = sheet.cells(row, 1);
        cell.setValue(CellValue::number(row));
        // 255 is saved as rgb FFFF0000: the low byte of the int is the red channel. In the same
        // way, 0x00FF8040 below is saved as FF4080FF.
        cell.font().setColor(255);
        cell.interior().setColor(12632256);
        cell.font().setColor(int32_t(0xFF000008u)); // window text: automatic
        cell.interior().setColor(16777215);
    }
    sheet.range(QStringLiteral("B2")).font().setColor(0x00FF8040);
    try {
        // 0x12345678 lies outside the values setColor takes. It must throw kRejectedReference, and
        // it must not add a style.
        sheet.range(QStringLiteral("A1")).font().setColor(0x12345678);
        ADD_FAILURE() << "accepted a colour outside the colour values";
    } catch (const Error& error) {
        EXPECT_EQ(error.code(), kRejectedReference);
    }
    book.saveAs(saved("colours.xlsx"));
    const auto parts = wbtest::readParts(saved("colours.xlsx"));
    const std::string& styles = parts.at("xl/styles.xml");
    // 5 template styles + (red font, silver fill, automatic font, white fill) + one for B2.
    EXPECT_TRUE(contains(styles, R"(<cellXfs count="10">)")) << styles;
    EXPECT_TRUE(contains(styles, R"(<color rgb="FFFF0000"/>)"));
    EXPECT_TRUE(contains(styles, R"(<fgColor rgb="FFC0C0C0"/>)"));
    EXPECT_TRUE(contains(styles, R"(<fgColor rgb="FFFFFFFF"/>)"));
    EXPECT_TRUE(contains(styles, R"(<color auto="1"/>)"));
    EXPECT_TRUE(contains(styles, R"(<color rgb="FF4080FF"/>)"));
    // B2 keeps its date format under the new font.
    const Worksheet again = app.workbooks().open(saved("colours.xlsx")).worksheets().item(1);
    EXPECT_EQ(again.range(QStringLiteral("B2")).text(), QStringLiteral("09-Dec-2026"));
}

TEST_F(WorkbookWrite, UntouchedPartsAreCopiedByteForByte) {
    const Workbook book = app.workbooks().open(fixture("template.xlsx"));
    // Chart Data is stored as sheet2.xml, the only sheet part the check below expects to differ.
    const Worksheet sheet = book.worksheets().item(QStringLiteral("Chart Data"));
    sheet.range(QStringLiteral("D8")).setValue(CellValue::number(1)); // not a chart cell
    book.saveAs(saved("copy.xlsx"));
    const auto before = wbtest::readParts(fixture("template.xlsx"));
    const auto after = wbtest::readParts(saved("copy.xlsx"));
    // Every listed part must match the fixture exactly, styles and shared strings included,
    // because a number written to D8 needs neither a new style nor a shared string.
    for (const char* part :
         {"xl/drawings/drawing1.xml", "xl/media/image1.png", "xl/theme/theme1.xml",
          "xl/charts/chart1.xml", "customXml/item1.xml", "xl/printerSettings/printerSettings1.bin",
          "xl/worksheets/sheet1.xml", "xl/worksheets/sheet3.xml", "xl/chartsheets/sheet1.xml",
          "xl/sharedStrings.xml", "xl/styles.xml"}) {
        // This is an ASSERT, so at() on the next line never throws for a missing part.
        ASSERT_EQ(after.count(part), 1u) << part;
        EXPECT_EQ(after.at(part), before.at(part)) << part;
    }
    EXPECT_NE(after.at("xl/worksheets/sheet2.xml"), before.at("xl/worksheets/sheet2.xml"));
    // Changed parts are deflated; untouched ones keep their method.
    const auto methods = wbtest::compressionMethods(saved("copy.xlsx"));
    // ZIP_CM_DEFLATE is libzip's code for the deflate method.
    EXPECT_EQ(methods.at("xl/worksheets/sheet2.xml"), ZIP_CM_DEFLATE);
    // calcChain is dropped and the formulas are recalculated on load.
    EXPECT_EQ(after.count("xl/calcChain.xml"), 0u);
    EXPECT_FALSE(contains(after.at("[Content_Types].xml"), "calcChain"));
    EXPECT_FALSE(contains(after.at("xl/_rels/workbook.xml.rels"), "calcChain"));
    EXPECT_TRUE(
        contains(after.at("xl/workbook.xml"), R"(<calcPr calcId="145621" fullCalcOnLoad="1"/>)"));
}

TEST_F(WorkbookWrite, FormulasOfASheetLeftUnreadAreRecalculatedHoweverTheirElementIsWritten) {
    // cell is the XML of one row's cells. formula tells whether that XML holds a formula element,
    // and so whether the saved workbook.xml must ask for a full recalculation on load.
    const struct {
        const char* cell;
        bool formula;
    } cases[] = {
        {R"(<c r="A1"><f>1+1</f><v>2</v></c>)", true},
        {R"(<c r="A1"><f/><v>2</v></c>)", true},
        {"<c r=\"A1\"><f\t>1+1</f><v>2</v></c>", true},
        {"<c r=\"A1\"><f\nt=\"shared\" ref=\"A1\" si=\"0\">1+1</f><v>2</v></c>", true},
        {"<c r=\"A1\"><f\r\n/><v>2</v></c>", true},
        {R"(<c r="A1" xmlns:x="urn:x"><x:f/><v>2</v></c>)", true},
        {R"(<c r="A1" t="inlineStr"><is><t>f of g</t></is></c><c r="B1"><fx/></c>)", false},
    };
    for (const auto& c : cases) {
        const QString path = saved("formulas.xlsx");
        // writeWorkbook builds a one-sheet package around the given sheet data. The same path is
        // overwritten on each pass.
        wbtest::writeWorkbook(path, std::string(R"(<row r="1">)") + c.cell + "</row>");
        {
            // The sheet is never read through the object model: the open-and-save alone must find
            // the formula in the raw XML. This must work with whitespace after the element name,
            // with an empty element and with a namespace prefix, and must not match text that
            // merely holds an f or an element named fx.
            const Workbook book = app.workbooks().open(path);
            book.saveAs(saved("recalculated.xlsx"));
            book.close();
        }
        EXPECT_EQ(contains(wbtest::readParts(saved("recalculated.xlsx"))["xl/workbook.xml"],
                           R"(fullCalcOnLoad="1")"),
                  c.formula)
            << c.cell;
    }
}

TEST_F(WorkbookWrite, OverwritingASharedFormulaCellExpandsTheGroup) {
    const Workbook book = app.workbooks().open(fixture("template.xlsx"));
    const Worksheet sheet = book.worksheets().item(1);
    // B4 is the master of a shared formula group in the template. Overwriting it turns every
    // member into an ordinary formula, shifted for its own row.
    sheet.range(QStringLiteral("B4")).setValue(CellValue::number(0)); // the master
    book.saveAs(saved("shared.xlsx"));
    const std::string xml = wbtest::readParts(saved("shared.xlsx")).at("xl/worksheets/sheet1.xml");
    EXPECT_FALSE(contains(xml, R"(t="shared")"));
    // B5 is one row below B4, so the master's A4 becomes A5 while $A$2 stays absolute. The cached
    // value 32.5 is kept.
    EXPECT_TRUE(contains(xml, R"(<c r="B5"><f>A5*10+$A$2</f><v>32.5</v></c>)")) << xml;
    EXPECT_TRUE(contains(xml, R"(<c r="B7"><f>A7*10+$A$2</f><v>52.5</v></c>)"));
    // The master now holds only the written value.
    EXPECT_TRUE(contains(xml, R"(<c r="B4"><v>0</v></c>)"));
    // The untouched extLst survives.
    EXPECT_TRUE(contains(xml, "<x14:conditionalFormattings/>"));
}

TEST(SharedFormula, ShiftsRelativeReferences) {
    // Relative parts move by dRow and dCol, and parts marked with $ stay. Whole columns and whole
    // rows move along their own axis only. Quoted text, function names such as LOG10, exponents,
    // structured references and TRUE are left as they are. A reference moved above row 1 becomes
    // #REF!.
    const struct {
        const char* formula;
        int dRow, dCol;
        const char* expected;
    } cases[] = {
        {"A1*10+$A$2", 3, 0, "A4*10+$A$2"},
        {"SUM(A1:B2)", 1, 1, "SUM(B2:C3)"},
        {"$A1+A$1", 2, 2, "$A3+C$1"},
        {"'Chart Data'!B8+Sheet2!C3", 1, 0, "'Chart Data'!B9+Sheet2!C4"},
        {"\"A1\"&A1", 1, 0, "\"A1\"&A2"},
        {"SUM(A:A)+SUM(1:1)", 1, 1, "SUM(B:B)+SUM(2:2)"},
        {"LOG10(A1)+1.5E+10", 1, 0, "LOG10(A2)+1.5E+10"},
        {"Table1[Col1]+A1", 1, 0, "Table1[Col1]+A2"},
        {"A1", -1, 0, "#REF!"},
        {"TRUE+ABC12", 0, 1, "TRUE+ABD12"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(workbook::detail::shiftFormula(c.formula, c.dRow, c.dCol), c.expected)
            << c.formula;
    }
}

TEST_F(WorkbookWrite, ActivateSelectAutoFilterUnhideAndPanes) {
    const Workbook book = app.workbooks().open(fixture("template.xlsx"));
    const Worksheet summary = book.worksheets().item(1);
    const Worksheet chartData = book.worksheets().item(2);

    // The template's first sheet starts with an autofilter and split panes. Both are switched off
    // here, and the save must drop them.
    EXPECT_TRUE(summary.autoFilterMode());
    summary.setAutoFilterMode(false);
    EXPECT_FALSE(summary.autoFilterMode());

    summary.activate();
    EXPECT_FALSE(app.activeWindow().freezePanes());
    EXPECT_TRUE(app.activeWindow().split());
    app.activeWindow().setSplit(false);
    EXPECT_FALSE(app.activeWindow().split());

    // A1:XFD1 spans every column and A1:A1048576 every row, so these two calls unhide the whole
    // sheet. The saved part must then carry no hidden= attribute.
    summary.range(QStringLiteral("A1"), QStringLiteral("XFD1")).entireColumn().setHidden(false);
    summary.range(QStringLiteral("A1"), QStringLiteral("A1048576")).entireRow().setHidden(false);

    chartData.activate();
    EXPECT_TRUE(app.activeWindow().freezePanes());
    EXPECT_THROW(book.worksheets().item(3).activate(), Error); // hidden
    // app.range addresses the active sheet, Chart Data. Because that sheet is frozen, its
    // selection is written for the bottomLeft pane.
    app.range(QStringLiteral("B8")).select();
    book.saveAs(saved("views.xlsx"));

    const auto parts = wbtest::readParts(saved("views.xlsx"));
    const std::string& sheet1 = parts.at("xl/worksheets/sheet1.xml");
    const std::string& sheet2 = parts.at("xl/worksheets/sheet2.xml");
    EXPECT_FALSE(contains(sheet1, "<autoFilter"));
    EXPECT_FALSE(contains(sheet1, "hidden="));
    EXPECT_FALSE(contains(sheet1, "<pane"));
    EXPECT_FALSE(contains(sheet1, "tabSelected"));
    // Summary keeps the template's C4 selection and loses tabSelected, because Chart Data became
    // the active sheet.
    EXPECT_TRUE(contains(sheet1, R"(<selection activeCell="C4" sqref="C4"/>)")) << sheet1;
    EXPECT_TRUE(contains(sheet2, R"(<sheetView tabSelected="1" workbookViewId="0">)")) << sheet2;
    EXPECT_TRUE(contains(sheet2, R"(state="frozen")"));
    EXPECT_TRUE(contains(sheet2, R"(<selection pane="bottomLeft" activeCell="B8" sqref="B8"/>)"));
    // activeTab counts from 0, so 1 is the second sheet, Chart Data.
    EXPECT_TRUE(contains(parts.at("xl/workbook.xml"), R"(activeTab="1")"));
    // The chart sheet had no selection: its part is not touched.
    EXPECT_EQ(parts.at("xl/chartsheets/sheet1.xml"),
              wbtest::readParts(fixture("template.xlsx")).at("xl/chartsheets/sheet1.xml"));

    const Workbook again = app.workbooks().open(saved("views.xlsx"));
    EXPECT_EQ(again.activeSheet().name(), QStringLiteral("Chart Data"));
}

TEST_F(WorkbookWrite, MacroWorkbookSavedAsXlsxBecomesPlain) {
    const Workbook book = app.workbooks().open(fixture("macro.xlsm"));
    EXPECT_EQ(book.worksheets().item(1).range(QStringLiteral("A1")).value2(), CellValue::number(7));
    // Saving as Xlsx drops the VBA part, its relationship and the macro-enabled content type, and
    // the main part's content type must appear exactly once.
    book.saveAs(saved("plain.xlsx"), FileFormat::Xlsx);
    const auto parts = wbtest::readParts(saved("plain.xlsx"));
    EXPECT_EQ(parts.count("xl/vbaProject.bin"), 0u);
    EXPECT_FALSE(contains(parts.at("[Content_Types].xml"), "macroEnabled"));
    EXPECT_FALSE(contains(parts.at("xl/_rels/workbook.xml.rels"), "vbaProject"));
    EXPECT_EQ(occurrences(parts.at("[Content_Types].xml"), "spreadsheetml.sheet.main+xml"), 1u);
    // The same book saved again as Xlsm still opens, with its one sheet.
    book.saveAs(saved("kept.xlsm"), FileFormat::Xlsm);
    EXPECT_EQ(app.workbooks().open(saved("kept.xlsm")).worksheets().count(), 1);
}

TEST_F(WorkbookWrite, SaveAsFailsWithADescriptionAndLeavesNoTemporaryFile) {
    const Workbook book = app.workbooks().open(fixture("template.xlsx"));
    const QString target = dir.filePath(QStringLiteral("missing-folder/out.xlsx"));
    try {
        // The folder does not exist, so the save fails, and its error must name the target path.
        book.saveAs(target);
        ADD_FAILURE() << "saved into a missing folder";
    } catch (const Error& error) {
        EXPECT_TRUE(error.description().contains(target)) << error.description().toStdString();
    }
    // A failed saveAs keeps the old name.
    EXPECT_EQ(book.fullName(), fixture("template.xlsx"));
    book.saveAs(saved("ok.xlsx"));
    // Only ok.xlsx is in the folder: neither the failed save nor the good one left a temporary
    // file beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("ok.xlsx")});
}

TEST_F(WorkbookWrite, WorkbookWithoutStylesGetsThemWhenColoured) {
    // The package writeWorkbook builds here is given a fill colour and a date format. The save
    // must write a styles part for them and add its relationship to workbook.xml.rels.
    wbtest::writeWorkbook(saved("bare.xlsx"), R"(<row r="1"><c r="A1"><v>1</v></c></row>)");
    const Workbook book = app.workbooks().open(saved("bare.xlsx"));
    book.worksheets().item(1).range(QStringLiteral("A1")).interior().setColor(255);
    book.worksheets()
        .item(1)
        .range(QStringLiteral("A2:A2"))
        .setValues({CellValue::text(QStringLiteral("09-Dec-2026"))});
    book.saveAs(saved("styled.xlsx"));
    const Worksheet again = app.workbooks().open(saved("styled.xlsx")).worksheets().item(1);
    EXPECT_EQ(again.range(QStringLiteral("A2")).text(), QStringLiteral("09-Dec-2026"));
    const auto parts = wbtest::readParts(saved("styled.xlsx"));
    EXPECT_TRUE(contains(parts.at("xl/styles.xml"), R"(<fgColor rgb="FFFF0000"/>)"));
    EXPECT_TRUE(contains(parts.at("xl/_rels/workbook.xml.rels"), "styles.xml"));
}

// LibreOffice reads back what the engine wrote.
TEST_F(WorkbookWrite, LibreOfficeReadsTheSavedWorkbook) {
    if (!testsupport::LibreOfficeInstalled()) {
        GTEST_SKIP() << "LibreOffice is not installed";
    }
    const Workbook book = app.workbooks().open(fixture("template.xlsx"));
    const Worksheet sheet = book.worksheets().item(1);
    sheet.range(QStringLiteral("A2")).setValue(CellValue::number(3.25));
    sheet.range(QStringLiteral("B2")).setValue(CellValue::number(46366));
    sheet.range(QStringLiteral("C2")).setValue(CellValue::text(QStringLiteral("written & read")));
    // The date text becomes a serial through setValues, and -7 stays a number.
    sheet.range(QStringLiteral("A9:A10"))
        .setValues({CellValue::text(QStringLiteral("09-Dec-2026")), CellValue::number(-7)});
    sheet.range(QStringLiteral("B4")).setValue(CellValue::number(99));
    // cells takes the row first, so cells(9, 2) is B9, the cell that holds the date serial.
    sheet.cells(9, 2).font().setColor(255);
    sheet.activate();
    book.saveAs(saved("lo.xlsx"));

    const testsupport::OfficeConversion csvRun =
        testsupport::ConvertWithLibreOffice(saved("lo.xlsx"), QStringLiteral("csv"), dir.path());
    ASSERT_TRUE(csvRun.finished) << "LibreOffice timed out";
    QFile csv(csvRun.converted);
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly)) << csvRun.output.toStdString();
    // The text is split on newlines, so lines[0] is the header row and lines[n] is sheet row n +
    // 1.
    const QStringList lines = QString::fromUtf8(csv.readAll()).split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 10);
    // 46366 is the day after 46365, shown by LibreOffice in its month/day pattern. TRUE and #N/A
    // are the template's own D2 and E2, which this test does not write.
    EXPECT_EQ(lines[1], QStringLiteral("3.25,12/10/2026,written & read,TRUE,#N/A"));
    // Row 4: A4 is the template's 1, and B4 is the 99 written over the shared formula master.
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral("1,99,"))) << lines[3].toStdString();
    // B5 reads A2 (A5*10+$A$2): LibreOffice computes it anew, where the template stored 32.5.
    EXPECT_TRUE(lines[4].startsWith(QStringLiteral("2,23.25,"))) << lines[4].toStdString();
    // The date text became a date serial (the CSV export shows dates in its own pattern).
    EXPECT_TRUE(lines[8].startsWith(QStringLiteral("12/09/2026,"))) << lines[8].toStdString();
    // Row 10 holds the -7 written as a number.
    EXPECT_TRUE(lines[9].startsWith(QStringLiteral("-7,"))) << lines[9].toStdString();
}

} // namespace
