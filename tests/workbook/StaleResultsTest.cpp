// The stored results of formulas whose inputs a workbook's changes reached are dropped at save,
// so that a reader that does not recalculate on opening computes them; the others keep theirs.
#include "WorkbookTestSupport.h"

#include "workbook/Application.h"
#include "workbook/CellRef.h"
#include "workbook/detail/BlockIndex.h"

#include <pugixml.hpp>

#include <array>
#include <functional>
#include <map>
#include <random>
#include <set>

using namespace workbook;
using namespace wbtest;

namespace {

using Cells = std::set<std::string>;

// The formula cells of a worksheet part that hold a stored result (`kept`), or none.
Cells formulaCells(const std::string& sheetXml, bool kept) {
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_string(sheetXml.c_str()));
    Cells cells;
    for (const pugi::xpath_node& c : doc.select_nodes("//c[f]")) {
        if (bool(c.node().child("v")) == kept) {
            cells.insert(c.node().attribute("r").value());
        }
    }
    return cells;
}

Cells withoutResult(const std::string& sheetXml) {
    return formulaCells(sheetXml, false);
}

Cells withResult(const std::string& sheetXml) {
    return formulaCells(sheetXml, true);
}

// Writes `value` into a cell of a worksheet of the workbook.
void writeNumber(const Workbook& book, const char* sheet, const char* cell, double value) {
    book.worksheets()
        .item(QString::fromLatin1(sheet))
        .range(QString::fromLatin1(cell))
        .setValue(CellValue::number(value));
}

class StaleResults : public ::testing::Test {
protected:
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

    // Opens `file`, changes it, saves it under another name and closes it: the parts saved.
    std::map<std::string, std::string>
    savedAfter(const char* file, const std::function<void(const Workbook&)>& change) const {
        const Workbook book = app.workbooks().open(path(file));
        change(book);
        book.saveAs(path("saved.xlsx"));
        book.close();
        return readParts(path("saved.xlsx"));
    }

    QTemporaryDir dir;
    Application app;
};

// Data!A2 written: what reads it, on its own sheet or another, directly or through formulas and
// names, loses its result; what reads other cells keeps its own. Without the defined names, the
// sheet Far is reached only by the names of the sheets its formulas read.
TEST_F(StaleResults, AWrittenCellReachesEveryFormulaThatReadsItOnAnySheet) {
    const std::string names = R"(<definedName name="Total">Data!$A$1:$A$2</definedName>)"
                              R"(<definedName name="Third">Data!$A$3</definedName>)"
                              R"(<definedName name="Doubled">Calc!$B$2</definedName>)";
    const std::vector<SheetSpec> sheets = {
        {"Data", R"(<row r="1"><c r="A1"><v>1</v></c></row><row r="2"><c r="A2"><v>2</v></c>)"
                 R"(</row><row r="3"><c r="A3"><v>3</v></c></row>)"},
        {"Calc",
         R"(<row r="1"><c r="B1"><f>SUM(Data!A1:A2)</f><v>3</v></c>)"
         R"(<c r="C1"><f t="shared" ref="C1:C3" si="0">Data!A1*2</f><v>2</v></c>)"
         R"(<c r="D1"><f>Doubled+1</f><v>7</v></c></row>)"
         R"(<row r="2"><c r="B2"><f>B1*2</f><v>6</v></c>)"
         R"(<c r="C2"><f t="shared" si="0"/><v>4</v></c></row>)"
         R"(<row r="3"><c r="B3"><f>Data!A3</f><v>3</v></c>)"
         R"(<c r="C3"><f t="shared" si="0"/><v>6</v></c></row>)"
         R"(<row r="4"><c r="B4"><f>Total</f><v>3</v></c></row>)"
         R"(<row r="5"><c r="B5"><f>Third</f><v>3</v></c></row>)"
         R"(<row r="6"><c r="B6" t="str"><f>INDIRECT("Data!A3")&amp;""</f><v>3</v></c></row>)"
         R"(<row r="7"><c r="B7"><f>1+1</f><v>2</v></c></row>)"},
        {"Far", R"(<row r="1"><c r="A1"><f>Calc!B2+1</f><v>7</v></c></row>)"
                R"(<row r="2"><c r="A2"><f>'Calc'!B3</f><v>3</v></c></row>)"},
        {"Loose", R"(<row r="1"><c r="A1"><f>2+2</f><v>4</v></c></row>)"},
    };
    for (const bool named : {true, false}) {
        writeZip(path("book.xlsx"), workbookOf(sheets, named ? names : std::string()));
        const auto after = savedAfter(
            "book.xlsx", [](const Workbook& book) { writeNumber(book, "Data", "A2", 5); });
        const auto before = readParts(path("book.xlsx"));
        const std::string& calc = after.at("xl/worksheets/sheet2.xml");
        EXPECT_EQ(withoutResult(calc), named
                                           ? Cells({"B1", "B2", "B4", "B6", "C1", "C2", "C3", "D1"})
                                           : Cells({"B1", "B2", "B6", "C1", "C2", "C3"}))
            << named;
        EXPECT_EQ(withResult(calc),
                  named ? Cells({"B3", "B5", "B7"}) : Cells({"B3", "B4", "B5", "B7", "D1"}))
            << named;
        EXPECT_EQ(withoutResult(after.at("xl/worksheets/sheet3.xml")), Cells({"A1"})) << named;
        EXPECT_EQ(withResult(after.at("xl/worksheets/sheet3.xml")), Cells({"A2"})) << named;
        // A formula that lost its result lost the type of it too.
        EXPECT_EQ(calc.find(R"(r="B6" t=)"), std::string::npos);
        // A sheet whose formulas read nothing that changed is written as it was read.
        EXPECT_EQ(after.at("xl/worksheets/sheet4.xml"), before.at("xl/worksheets/sheet4.xml"));
    }
}

// A sheet is found by its name in any case of any script and in any normalization, as
// spreadsheet programs match names: a formula that writes the name so loses its result when the
// sheet changes, while one reading another sheet keeps its own, and the sheet is found by the name
// written so. A defined name is read in any case as well.
// One letter folds to one letter: "STRASSE" is no "Straße".
TEST_F(StaleResults, ASheetNamedInAnotherCaseIsTheSameSheet) {
    const struct {
        const char* name;
        const char* formulaName; // as the formula writes it
        const char* askedName;   // as a lookup names it
    } cases[] = {
        {"Données Graphe", "'DONNÉES GRAPHE'", "DONNÉES GRAPHE"},
        {"Tâches €", "'TÂCHES €'", "tâches €"},
        {"Task_Table1", "TASK_TABLE1", "task_table1"},
        {"Straße", "STRAẞE", "STRAẞE"},
        {"Σίσυφος", "ΣΊΣΥΦΟΣ", "σίσυφοσ"},
        {"Задачи", "'задачи'", "ЗАДАЧИ"},
        // Stored decomposed, written composed, and the reverse.
        {"Cafe\u0301", "'CAFÉ'", "café"},
        {"Café", "'Cafe\u0301'", "CAFE\u0301"},
    };
    for (const auto& c : cases) {
        const std::vector<SheetSpec> sheets = {
            {c.name, R"(<row r="1"><c r="A1"><v>1</v></c></row>)"},
            {"Calc", std::string(R"(<row r="1"><c r="B1"><f>)") + c.formulaName +
                         R"(!A1+1</f><v>2</v></c><c r="C1"><f>Other!A1</f><v>1</v></c>)"
                         R"(<c r="D1"><f>ÉTÉ_Σ+1</f><v>2</v></c></row>)"},
            {"Other", R"(<row r="1"><c r="A1"><v>1</v></c></row>)"},
        };
        // A defined name is read in any case too.
        writeZip(path("book.xlsx"),
                 workbookOf(sheets, std::string(R"(<definedName name="été_σ">)") + c.formulaName +
                                        "!$A$1</definedName>"));
        const auto after = savedAfter("book.xlsx", [&c](const Workbook& book) {
            book.worksheets()
                .item(QString::fromUtf8(c.name))
                .range(QStringLiteral("A1"))
                .setValue(CellValue::number(5));
        });
        EXPECT_EQ(withoutResult(after.at("xl/worksheets/sheet2.xml")), Cells({"B1", "D1"}))
            << c.name;
        EXPECT_EQ(withResult(after.at("xl/worksheets/sheet2.xml")), Cells({"C1"})) << c.name;
        const Workbook book = app.workbooks().open(path("book.xlsx"));
        EXPECT_EQ(book.worksheets().indexOf(QString::fromUtf8(c.askedName)), 1) << c.name;
        EXPECT_EQ(book.worksheets().indexOf(QStringLiteral("STRASSE")), 0);
        book.close();
    }
}

// Every cell of an array formula's block holds a result of the formula, the cells after the first
// without a formula of their own: all of them lose their results when it reads a changed cell,
// none when it does not; a value beside the blocks stays.
TEST_F(StaleResults, EveryCellOfAnArrayFormulaLosesItsResultWithTheFormula) {
    const std::vector<SheetSpec> sheets = {
        {"Data", R"(<row r="1"><c r="A1"><v>1</v></c><c r="C1"><v>3</v></c></row>)"
                 R"(<row r="2"><c r="A2"><v>2</v></c><c r="C2"><v>4</v></c></row>)"},
        {"Calc", R"(<row r="2"><c r="A2"><f t="array" ref="A2:B3">Data!A1:A2*{1,2}</f><v>1</v></c>)"
                 R"(<c r="B2"><v>2</v></c><c r="C2"><f t="array" ref="C2:D3">Data!C1:C2*{1,2}</f>)"
                 R"(<v>3</v></c><c r="D2"><v>6</v></c><c r="E2"><v>9</v></c></row>)"
                 R"(<row r="3"><c r="A3"><v>2</v></c><c r="B3"><v>4</v></c><c r="C3"><v>4</v></c>)"
                 R"(<c r="D3"><v>8</v></c></row>)"
                 R"(<row r="4"><c r="A4"><v>5</v></c><c r="B4"><v>5</v></c></row>)"},
    };
    writeZip(path("array.xlsx"), workbookOf(sheets));
    const auto after =
        savedAfter("array.xlsx", [](const Workbook& book) { writeNumber(book, "Data", "A2", 7); });

    pugi::xml_document calc;
    ASSERT_TRUE(calc.load_string(after.at("xl/worksheets/sheet2.xml").c_str()));
    Cells valued;
    for (const pugi::xpath_node& c : calc.select_nodes("//c[v]")) {
        valued.insert(c.node().attribute("r").value());
    }
    EXPECT_EQ(valued, Cells({"C2", "D2", "E2", "C3", "D3", "A4", "B4"}));
}

// A reference to a span of sheets reads the sheets between its two ends, which its text does not
// name: its formula loses its result when a sheet of the span changed, whether the sheet it is on
// was read before the save or not; a formula beside it that reads nothing changed keeps its own.
TEST_F(StaleResults, AReferenceToASpanOfSheetsLosesItsResultWhenASheetOfTheSpanChanged) {
    const std::string value = R"(<row r="1"><c r="A1"><v>1</v></c></row>)";
    const std::vector<SheetSpec> sheets = {
        {"First", value},
        {"Data", value},
        {"Last", value},
        {"Report", R"(<row r="1"><c r="A1"><f>SUM(First:Last!A1)</f><v>3</v></c>)"
                   R"(<c r="B1"><f>SUM('First:Last'!A1)</f><v>3</v></c>)"
                   R"(<c r="C1"><f>'Last'!A1+1</f><v>2</v></c></row>)"},
    };
    writeZip(path("span.xlsx"), workbookOf(sheets));
    for (const bool readFirst : {false, true}) {
        const auto after = savedAfter("span.xlsx", [readFirst](const Workbook& book) {
            if (readFirst) {
                (void)book.worksheets()
                    .item(QStringLiteral("Report"))
                    .range(QStringLiteral("A1"))
                    .value();
            }
            writeNumber(book, "Data", "A1", 5);
        });
        const std::string& report = after.at("xl/worksheets/sheet4.xml");
        EXPECT_EQ(withoutResult(report), Cells({"A1", "B1"})) << readFirst;
        EXPECT_EQ(withResult(report), Cells({"C1"})) << readFirst;
    }
}

// Rows inserted or deleted move the cells below them: the formulas that read those, and the
// formulas moved with them, lose their results; a reference deleted with its rows (now #REF!)
// too. Formulas above the change that read cells above it keep theirs.
TEST_F(StaleResults, RowsInsertedOrDeletedChangeTheCellsTheyMove) {
    std::string data;
    for (int r = 1; r <= 10; ++r) {
        const std::string n = std::to_string(r);
        data += "<row r=\"" + n + "\"><c r=\"A" + n + "\"><v>" + n + "</v></c><c r=\"B" + n +
                "\"><f>A" + n + "*2</f><v>" + std::to_string(2 * r) + "</v></c></row>";
    }
    const std::vector<SheetSpec> sheets = {
        {"Data", data},
        {"Calc", R"(<row r="1"><c r="A1"><f>SUM(Data!A1:A3)</f><v>6</v></c></row>)"
                 R"(<row r="2"><c r="A2"><f>Data!A8</f><v>8</v></c></row>)"
                 R"(<row r="3"><c r="A3"><f>Data!A6</f><v>6</v></c></row>)"},
    };
    writeZip(path("rows.xlsx"), workbookOf(sheets));
    const struct {
        const char* name;
        bool insert;
        Cells dataDropped;
        Cells calcDropped;
    } cases[] = {
        {"two rows inserted at row 5", true, Cells({"B7", "B8", "B9", "B10", "B11", "B12"}),
         Cells({"A2", "A3"})},
        {"row 6 deleted", false, Cells({"B6", "B7", "B8", "B9"}), Cells({"A2", "A3"})},
    };
    for (const auto& c : cases) {
        const auto after = savedAfter("rows.xlsx", [&c](const Workbook& book) {
            const Worksheet sheet = book.worksheets().item(QStringLiteral("Data"));
            if (c.insert) {
                sheet.insertRows(5, 6);
            } else {
                sheet.deleteRows(6, 6);
            }
        });
        EXPECT_EQ(withoutResult(after.at("xl/worksheets/sheet1.xml")), c.dataDropped) << c.name;
        EXPECT_EQ(withoutResult(after.at("xl/worksheets/sheet2.xml")), c.calcDropped) << c.name;
        EXPECT_EQ(withResult(after.at("xl/worksheets/sheet2.xml")), Cells({"A1"})) << c.name;
    }
    // A change of rows that failed may have moved any cell: no result is kept.
    const auto after = savedAfter("rows.xlsx", [](const Workbook& book) {
        EXPECT_THROW(book.worksheets().item(1).insertRows(1, 1048570), Error);
    });
    EXPECT_TRUE(withResult(after.at("xl/worksheets/sheet1.xml")).empty());
    EXPECT_TRUE(withResult(after.at("xl/worksheets/sheet2.xml")).empty());
}

// A workbook saved without a change keeps every result; long chains of formulas and of names
// are followed to their ends.
TEST_F(StaleResults, LongChainsAreFollowedToTheirEndsAndNothingChangedDropsNothing) {
    constexpr int kFormulas = 20000;
    constexpr int kNames = 3000;
    std::string chain = R"(<row r="1"><c r="A1"><f>Data!A1</f><v>1</v></c></row>)";
    for (int r = 2; r <= kFormulas; ++r) {
        chain += "<row r=\"" + std::to_string(r) + "\"><c r=\"A" + std::to_string(r) + "\"><f>A" +
                 std::to_string(r - 1) + "+1</f><v>" + std::to_string(r) + "</v></c></row>";
    }
    chain += R"(<row r="20001"><c r="A20001"><f>Step_3000</f><v>1</v></c></row>)";
    std::string names = R"(<definedName name="Step_1">Data!$A$1</definedName>)";
    for (int n = 2; n <= kNames; ++n) {
        names += "<definedName name=\"Step_" + std::to_string(n) + "\">Step_" +
                 std::to_string(n - 1) + "</definedName>";
    }
    writeZip(path("chain.xlsx"),
             workbookOf({{"Data", R"(<row r="1"><c r="A1"><v>1</v></c></row>)"}, {"Chain", chain}},
                        names));

    for (const bool write : {false, true}) {
        const auto after = savedAfter("chain.xlsx", [write](const Workbook& book) {
            if (write) {
                writeNumber(book, "Data", "A1", 2);
            }
        });
        const std::string& sheet = after.at("xl/worksheets/sheet2.xml");
        EXPECT_EQ(withoutResult(sheet).size(), write ? size_t(kFormulas + 1) : size_t(0)) << write;
        if (!write) {
            EXPECT_EQ(sheet, readParts(path("chain.xlsx")).at("xl/worksheets/sheet2.xml"));
        }
    }
}

// Array formulas over whole rows beside a row of a formula in every column, each reading a cell
// of its own column: a written cell reaches the arrays that read it, the formulas of the row that
// read a cell of those arrays' rows, and an array that reads one of those formulas; the others,
// at both ends of the sheet, keep their results.
TEST_F(StaleResults, WholeRowArraysAndAFormulaInEveryColumnLoseExactlyWhatTheWriteReaches) {
    // The columns of the first row: its first twenty and its last two.
    std::vector<int> columns;
    for (int c = 1; c <= 20; ++c) {
        columns.push_back(c);
    }
    columns.push_back(16383);
    columns.push_back(16384);
    // Row 2's array reads the written cell, row 3's another; row 5 is empty. Each formula of the
    // first row reads one of those rows in its own column.
    const auto rowRead = [](int column) { return std::array<int, 3>{2, 3, 5}[column % 3]; };
    const auto letters = [](int column) { return columnLetters(column).toStdString(); };
    std::string firstRow = R"(<row r="1">)";
    Cells stale = {"A2", "A4"};
    Cells kept = {"A3", "A6"};
    for (const int c : columns) {
        const std::string cellName = letters(c) + "1";
        firstRow += "<c r=\"" + cellName + "\"><f>" + letters(c) + std::to_string(rowRead(c)) +
                    "</f><v>1</v></c>";
        (rowRead(c) == 2 ? stale : kept).insert(cellName);
    }
    const auto wholeRow = [](int row, const std::string& formula) {
        const std::string r = std::to_string(row);
        return "<row r=\"" + r + "\"><c r=\"A" + r + "\"><f t=\"array\" ref=\"A" + r + ":XFD" + r +
               "\">" + formula + "</f><v>1</v></c></row>";
    };
    ASSERT_EQ(rowRead(3), 2);     // C1 reads the array that goes stale
    ASSERT_EQ(rowRead(16384), 3); // XFD1 reads the one that keeps its result
    const std::vector<SheetSpec> sheets = {
        {"Data", R"(<row r="8"><c r="B8"><v>1</v></c><c r="C8"><v>1</v></c></row>)"},
        {"Report", firstRow + "</row>" + wholeRow(2, "Data!$B$8") + wholeRow(3, "Data!$C$8") +
                       wholeRow(4, "$C$1*2") + wholeRow(6, "$XFD$1*2")},
    };
    writeZip(path("rows.xlsx"), workbookOf(sheets));
    const auto after =
        savedAfter("rows.xlsx", [](const Workbook& book) { writeNumber(book, "Data", "B8", 2); });
    const std::string& report = after.at("xl/worksheets/sheet2.xml");
    EXPECT_EQ(withoutResult(report), stale);
    EXPECT_EQ(withResult(report), kept);
}

// The index of blocks finds what a search meets, each block once, as a plain walk over every
// block would.
TEST(BlockIndex, FindsEveryBlockASearchMeetsOnce) {
    using workbook::detail::CellRect;
    struct Stored {
        int sheet;
        CellRect block;
    };
    std::mt19937 random(20240607);
    const auto span = [&random](int limit, int wide) {
        std::uniform_int_distribution<int> start(1, limit);
        std::uniform_int_distribution<int> width(0, wide);
        const int first = start(random);
        return std::pair<int, int>(first, std::min(limit, first + width(random)));
    };
    // Rows of every kind: a few near the top, whole columns, tall spans anywhere on the sheet,
    // single rows far down.
    const auto rowsOf = [&span](uint32_t kind) {
        switch (kind % 4) {
        case 0:
            return span(400, 30);
        case 1:
            return kind % 17 == 1 ? std::pair<int, int>(1, 1048576) : span(420, 3);
        case 2:
            return span(1048576, 1048576);
        default:
            return span(1048576, 0);
        }
    };
    std::vector<Stored> stored;
    platform::MemoryCharge charge;
    workbook::detail::BlockIndex index(charge);
    for (uint32_t owner = 0; owner < 4000; ++owner) {
        const int sheet = int(owner % 3);
        // Mostly narrow columns, some whole rows, some anywhere on the sheet.
        const auto rows = rowsOf(owner / 3);
        const auto columns =
            owner % 13 == 0 ? std::pair<int, int>(1, 16384) : span(owner % 5 == 0 ? 16384 : 60, 40);
        stored.push_back({sheet, {rows.first, columns.first, rows.second, columns.second}});
        index.add(sheet, stored.back().block, owner);
    }
    // Blocks off the sheet are kept by none.
    index.add(0, {1048577, 1, 1048600, 3}, 4000);
    index.add(0, {1, 16385, 5, 16400}, 4001);
    index.build();
    std::vector<char> met(stored.size(), 0);
    for (int search = 0; search < 800; ++search) {
        const int sheet = search % 3;
        const auto rows =
            search % 5 == 4 ? rowsOf(uint32_t(search / 5)) : span(420, search % 7 == 0 ? 200 : 3);
        const auto columns = span(search % 11 == 0 ? 16384 : 80, search % 9 == 0 ? 16384 : 4);
        const CellRect block{rows.first, columns.first, rows.second, columns.second};
        std::set<uint32_t> expected;
        for (uint32_t owner = 0; owner < stored.size(); ++owner) {
            const auto& b = stored[owner].block;
            if (stored[owner].sheet == sheet && met[owner] == 0 && b.firstRow <= block.lastRow &&
                block.firstRow <= b.lastRow && b.firstColumn <= block.lastColumn &&
                block.firstColumn <= b.lastColumn) {
                expected.insert(owner);
            }
        }
        std::set<uint32_t> found;
        index.meet(sheet, block, [&](uint32_t owner) {
            EXPECT_TRUE(found.insert(owner).second) << "met twice in one search: " << owner;
        });
        ASSERT_EQ(found, expected) << "search " << search;
        for (const uint32_t owner : found) {
            met[owner] = 1;
        }
    }
    // The whole of each sheet meets every block on it not met yet, and nothing off the sheets.
    for (int sheet = 0; sheet < 3; ++sheet) {
        std::set<uint32_t> found;
        index.meet(sheet, {1, 1, 1048576, 16384}, [&](uint32_t owner) { found.insert(owner); });
        std::set<uint32_t> expected;
        for (uint32_t owner = 0; owner < stored.size(); ++owner) {
            if (stored[owner].sheet == sheet && met[owner] == 0) {
                expected.insert(owner);
            }
        }
        EXPECT_EQ(found, expected) << "sheet " << sheet;
    }
}

} // namespace
