// A large sheet's index, built on several threads, finds every cell as the index built row by
// row does; what that index reports (a reference outside the worksheet) is reported the same.
#include "WorkbookTestSupport.h"

#include "workbook/Application.h"
#include "workbook/CellRef.h"
#include "workbook/Error.h"
#include "workbook/detail/RowIndex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using namespace workbook;

namespace {

// The count of rows the generator walks, numbered 1 to 20000 before any row without a reference is
// renumbered; 20000 is present and not a multiple of 11, so it is also the last row number.
constexpr int kIndexedRows = 20000;

// Row r's cells: A a number, B a text (every third row), C a style only; some rows and cells
// without a reference (the next after the one before), every seventh row missing.
std::string row(int r) {
    const std::string n = std::to_string(r);
    // Multiples of 11 get no r, so their number follows the row before; multiples of 5 give their
    // first cell no reference, which must then land in column A.
    std::string text = r % 11 == 0 ? "<row>" : "<row r=\"" + n + "\">";
    text += r % 5 == 0 ? "<c><v>" : "<c r=\"A" + n + "\"><v>";
    text += std::to_string(r * 3) + "</v></c>";
    if (r % 3 == 0) {
        text += "<c r=\"B" + n + "\" t=\"inlineStr\"><is><t>row " + n + "</t></is></c>";
    }
    // Column C has only a style and no value, so it sets the used range's last column to 3 but
    // reads back as an empty cell.
    return text + "<c r=\"C" + n + "\" s=\"1\"/></row>";
}

bool present(int r) {
    // Multiples of 7 are left out to make gaps, except 77, 154 and the other multiples of 11,
    // which stay so that a row without a reference can follow a gap.
    return r % 7 != 0 || r % 11 == 0; // a row without a reference follows on from the one before
}

// Concatenates write(r) for each present row in order, so a test can swap single rows for faulty
// or formula rows and keep the rest as row() writes them.
std::string rows(const std::function<std::string(int)>& write) {
    std::string text;
    for (int r = 1; r <= kIndexedRows; ++r) {
        if (present(r)) {
            text += write(r);
        }
    }
    return text;
}

// The numbers a row without a reference takes: the one before plus one.
int numberOf(int r) {
    if (r % 11 != 0) {
        return r;
    }
    int before = r - 1;
    while (!present(before)) {
        --before;
    }
    return numberOf(before) + 1;
}

} // namespace

TEST(SheetIndex, ALargeSheetFindsEveryCellAsRowByRow) {
    QTemporaryDir dir;
    // Numbered upwards (indexed on several threads), and with two rows swapped (row by row).
    const std::string inOrder = rows(row);
    std::string swapped = inOrder;
    const std::string first = row(1), second = row(2);
    // Rows 1 and 2 are both present, so inOrder starts with exactly row(1) + row(2), and this
    // swaps just those two.
    swapped.replace(0, first.size() + second.size(), second + first);
    for (const std::string& data : {inOrder, swapped}) {
        const QString path = dir.filePath(QStringLiteral("large.xlsx"));
        wbtest::writeWorkbook(path, data);
        Application app;
        const Worksheet sheet = app.workbooks().open(path).worksheets().item(1);
        const Range used = sheet.usedRange();
        EXPECT_EQ(used.lastRow(), numberOf(kIndexedRows));
        EXPECT_EQ(used.lastColumn(), 3);
        // Samples every 97th generated row from 1. Absent ones such as 98 are skipped, and each
        // sample is looked up at its renumbered row.
        for (int r = 1; r <= kIndexedRows; r += 97) {
            if (!present(r)) {
                continue;
            }
            const int number = numberOf(r);
            // Column A holds r * 3 whatever row number r ended up with, so a misnumbered row would
            // show here.
            EXPECT_EQ(sheet.cells(number, 1).value2().toNumber(), r * 3) << r;
            EXPECT_EQ(sheet.cells(number, 2).value2().toText(),
                      r % 3 == 0 ? QStringLiteral("row %1").arg(r) : QString())
                << r;
            EXPECT_EQ(sheet.cells(number, 3).value2().kind(), CellValue::Kind::Empty) << r;
        }
    }
}

TEST(SheetIndex, AReferenceOutsideTheWorksheetIsNamedAsRowByRow) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("faulty.xlsx"));
    // Rows 15000 and 19000 are both present and are each replaced by a row with a bad reference,
    // so the sheet holds two faults.
    wbtest::writeWorkbook(path, rows([](int r) {
                              return r == 15000
                                         ? std::string("<row r=\"15000\"><c r=\"A0\"/></row>")
                                     : r == 19000
                                         ? std::string("<row r=\"19000\"><c r=\"XFE1\"/></row>")
                                         : row(r);
                          }));
    try {
        Application app;
        app.workbooks().open(path).worksheets().item(1).usedRange();
        FAIL() << "opened";
    } catch (const Error& error) {
        // Only A0, the earlier of the two faults, must be named, not XFE1 in row 19000.
        EXPECT_TRUE(error.description().contains(QStringLiteral("cell reference A0,")))
            << error.description().toStdString();
    }
}

TEST(SheetIndex, AFormulaInTheLastRowsOfALargeSheetHasItRecalculatedWhenSaved) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("formula.xlsx"));
    wbtest::writeWorkbook(path, rows([](int r) {
                              // The only formula is in the last generated row, 20000.
                              return r == kIndexedRows
                                         ? "<row r=\"" + std::to_string(r) + "\"><c r=\"A" +
                                               std::to_string(r) + "\"><f>1+1</f><v>2</v></c></row>"
                                         : row(r);
                          }));
    const QString saved = dir.filePath(QStringLiteral("saved.xlsx"));
    {
        Application app;
        Workbook book = app.workbooks().open(path);
        // Setting E1 changes the sheet, so the save below rewrites it rather than leaving it as
        // read.
        book.worksheets().item(1).cells(1, 5).setValue(CellValue::number(1));
        book.saveAs(saved);
    }
    // The saved workbook part must carry fullCalcOnLoad="1", which is the flag this test reads as
    // "recalculated when saved".
    EXPECT_NE(wbtest::readParts(saved)["xl/workbook.xml"].find("fullCalcOnLoad=\"1\""),
              std::string::npos);
}

TEST(SheetIndex, ARowTheIndexCannotNumberIsNamedForWhatIsWrongWithIt) {
    const struct {
        const char* rows;
        const char* fault;
    } cases[] = {
        {R"(<row r="2"/><row r=""><c><v>1</v></c></row>)", "holds a row whose number is empty."},
        {R"(<row r=" "/>)", "holds a row whose number is empty."},
        {R"(<row r="x2"/>)", R"(holds a row numbered "x2", which is not a number.)"},
        {R"(<row r="1048576"/><row><c><v>1</v></c></row>)",
         "holds a row without a number after row 1048576, the last row of a worksheet."},
        {R"(<row r="0"/>)", "holds the row 0, outside the worksheet."},
        {R"(<row r="1048577"/>)", "holds the row 1048577, outside the worksheet."},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        const QString path = dir.filePath(QStringLiteral("rows.xlsx"));
        wbtest::writeWorkbook(path, c.rows);
        const QString error = wbtest::errorOf([&] {
            Application app;
            app.workbooks().open(path).worksheets().item(1).usedRange();
        });
        EXPECT_EQ(error, QStringLiteral("The part xl/worksheets/sheet1.xml of rows.xlsx ") +
                             QString::fromUtf8(c.fault))
            << c.rows;
    }
}

TEST(SheetIndex, ACellPastTheLastColumnIsNamedWithOrWithoutAReference) {
    std::string pastTheEnd = R"(<row r="2">)";
    // Writes kMaxColumns + 1 cells without references, so the last one falls one column past XFD.
    for (int c = 0; c <= kMaxColumns; ++c) {
        pastTheEnd += "<c><v>1</v></c>";
    }
    pastTheEnd += "</row>";
    const struct {
        std::string rows;
        const char* fault; // nullptr: the sheet opens
    } cases[] = {
        {pastTheEnd, "holds in row 2 a cell without a reference after column XFD, the last column "
                     "of a worksheet."},
        {R"(<row r="3"><c r="XFD3"><v>1</v></c><c><v>2</v></c></row>)",
         "holds in row 3 a cell without a reference after column XFD, the last column of a "
         "worksheet."},
        {R"(<row r="3"><c r="XFE3"><v>1</v></c></row>)",
         "holds the cell reference XFE3, outside the worksheet."},
        {R"(<row r="3"><c r="XFC3"><v>1</v></c><c><v>2</v></c></row>)", nullptr},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        const QString path = dir.filePath(QStringLiteral("cells.xlsx"));
        wbtest::writeWorkbook(path, c.rows);
        int lastColumn = 0;
        const QString error = wbtest::errorOf([&] {
            Application app;
            lastColumn = app.workbooks().open(path).worksheets().item(1).usedRange().lastColumn();
        });
        if (c.fault == nullptr) {
            // Only the first 80 characters are traced, since the first case's row is very long.
            EXPECT_EQ(error, QStringLiteral("no error")) << c.rows.substr(0, 80);
            EXPECT_EQ(lastColumn, kMaxColumns);
        } else {
            EXPECT_EQ(error, QStringLiteral("The part xl/worksheets/sheet1.xml of cells.xlsx ") +
                                 QString::fromUtf8(c.fault))
                << c.rows.substr(0, 80);
        }
    }
}

TEST(SheetIndex, TheNextRowHeldAndTheRowsOfASpanAreFoundAcrossWordsAndPages) {
    detail::RowIndex index;
    platform::MemoryCharge charge;
    // The held rows sit on either side of 64 and of 1024, plus row 1, 5000 and 1048576, the last
    // row.
    for (const int r : {1, 63, 64, 127, 1023, 1024, 1025, 5000, 1048576}) {
        index.hold(r, pugi::xml_node(), charge);
    }
    // Row 3000 is made but not held: nextHeld(2000) goes on to 5000, and each over 1025 to 1048576
    // does not visit 3000.
    index.make(3000, charge); // a page made holds no row of its own
    // nextHeld(after) gives the first held row above after, and 0 once none is left, as after
    // 1048576.
    const std::pair<int, int> next[] = {{0, 1},          {1, 63},      {63, 64},     {64, 127},
                                        {127, 1023},     {1023, 1024}, {1025, 5000}, {2000, 5000},
                                        {5000, 1048576}, {1048576, 0}};
    for (const auto& [after, expected] : next) {
        EXPECT_EQ(index.nextHeld(after), expected) << after;
    }
    // Both ends of the span are included: (60, 1024) yields 1024. A first row below 1, as in (-5,
    // 1), still yields row 1.
    const auto rowsIn = [&index](int first, int last) {
        std::vector<int> visited;
        index.each(first, last,
                   [&visited](int r, const detail::RowSlot&) { visited.push_back(r); });
        return visited;
    };
    EXPECT_EQ(rowsIn(60, 1024), (std::vector<int>{63, 64, 127, 1023, 1024}));
    EXPECT_EQ(rowsIn(2, 62), std::vector<int>{});
    EXPECT_EQ(rowsIn(1025, 1048576), (std::vector<int>{1025, 5000, 1048576}));
    EXPECT_EQ(rowsIn(-5, 1), std::vector<int>{1});
}

TEST(SheetIndex, RowsMadeInAnyOrderStandInOrderAmongTheRowsTheSheetHeld) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sparse.xlsx"));
    const std::vector<int> held = {3, 1030, 70000};
    std::string data;
    for (const int r : held) {
        const std::string n = std::to_string(r);
        data += "<row r=\"" + n + "\"><c r=\"A" + n + "\"><v>" + n + "</v></c></row>";
    }
    wbtest::writeWorkbook(path, data);
    // Rows are written out of order, beside the held rows and across 64 and 1024. Merged and
    // sorted, the saved rows must be 1, 2, 3, 4, 64, 65, 1023, 1024, 1029, 1030, 1031, 5000,
    // 69999, 70000, 70001.
    const std::vector<int> written = {5000, 2, 1029, 1031, 70001, 1, 64, 65, 1024, 1023, 4, 69999};
    const QString saved = dir.filePath(QStringLiteral("saved.xlsx"));
    {
        Application app;
        const Workbook book = app.workbooks().open(path);
        for (const int r : written) {
            book.worksheets().item(1).cells(r, 2).setValue(CellValue::number(r));
        }
        book.saveAs(saved);
    }
    std::vector<int> expected = held;
    expected.insert(expected.end(), written.begin(), written.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(wbtest::rowNumbers(wbtest::readParts(saved).at("xl/worksheets/sheet1.xml")),
              expected);
    Application app;
    const Worksheet reopened = app.workbooks().open(saved).worksheets().item(1);
    for (const int r : written) {
        EXPECT_EQ(reopened.cells(r, 2).value2().toNumber(), r) << r;
    }
    // Held row 1030 keeps its own column A value after new rows were written at 1029 and 1031 on
    // either side of it.
    EXPECT_EQ(reopened.cells(1030, 1).value2().toNumber(), 1030);
}
