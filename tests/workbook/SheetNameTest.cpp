// A sheet is found by the name written exactly first; a name in another case or another Unicode
// normalization finds a sheet only where no sheet has it exactly, the first of those it could
// name. Formulas and row shifts reach the sheet their references' names find.
#include "WorkbookTestSupport.h"

#include "workbook/Application.h"
#include "workbook/SheetName.h"

#include <pugixml.hpp>

using namespace workbook;
using namespace wbtest;

TEST(SheetNames, NamesAreEqualInAnyCaseAndNormalization) {
    const struct {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        {"Data", "DATA", true},           {"Data", "Data ", false},
        {"Straße", "STRAẞE", true},       {"Straße", "STRASSE", false},
        {"\u212Aosten", "kosten", true}, // the Kelvin sign
        {"\u017Fum", "SUM", true},       // the long s
        {"a;b", "a\u037Eb", true},       // the Greek question mark is ";" in any normalization
        {"Ta\u0302ches", "TÂCHES", true}, {"Tâches", "Taches", false},
        {"Σίσυφος", "ΣΊΣΥΦΟΣ", true},
    };
    for (const auto& c : cases) {
        const QString a = QString::fromUtf8(c.a);
        const QString b = QString::fromUtf8(c.b);
        EXPECT_EQ(sameSheetName(a, b), c.same) << c.a << " / " << c.b;
        EXPECT_EQ(sameSheetName(std::string_view(c.a), std::string_view(c.b)), c.same)
            << c.a << " / " << c.b << " in UTF-8";
        EXPECT_EQ(sheetNameKey(a) == sheetNameKey(b), c.same) << c.a << " / " << c.b;
        EXPECT_EQ(sheetNameKey(std::string_view(c.a)), sheetNameKey(a).toStdString()) << c.a;
    }
}

TEST(SheetNames, ASheetIsFoundByItsExactNameFirst) {
    const struct {
        const char* what;
        std::vector<std::string> sheets;
        const char* asked;
        int found; // 1-based, 0 for none
    } cases[] = {
        {"ẞ and ß, the second named", {"STRAẞE", "Straße"}, "Straße", 2},
        {"ẞ and ß, the first named", {"STRAẞE", "Straße"}, "STRAẞE", 1},
        {"ß named in another case", {"Data", "Straße"}, "STRAẞE", 2},
        {"Kelvin sign and k, the second named", {"\u212Aosten", "kosten"}, "kosten", 2},
        {"Kelvin sign and k, the first named", {"\u212Aosten", "kosten"}, "\u212Aosten", 1},
        {"stored decomposed, named composed", {"Data", "Ta\u0302ches"}, "Tâches", 2},
        {"stored composed, named decomposed", {"Tâches", "Data"}, "Ta\u0302ches", 1},
        {"both forms, the decomposed named", {"Tâches", "Ta\u0302ches"}, "Ta\u0302ches", 2},
        {"another case only", {"Tasks", "Data"}, "DATA", 2},
        {"two near matches and no exact one", {"Notes", "data", "DATA"}, "Data", 2},
        {"one letter is not two", {"Straße"}, "STRASSE", 0},
        {"no such sheet", {"Tasks"}, "Task", 0},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("names.xlsx"));
    Application app;
    for (const auto& c : cases) {
        std::vector<SheetSpec> sheets;
        for (const std::string& name : c.sheets) {
            sheets.push_back({name, {}});
        }
        writeZip(path, workbookOf(sheets));
        const Workbook book = app.workbooks().open(path);
        EXPECT_EQ(book.worksheets().indexOf(QString::fromUtf8(c.asked)), c.found) << c.what;
        book.close();
    }
}

namespace {

// The formula of a cell of a worksheet part, and whether it keeps its stored result.
struct FormulaCell {
    std::string formula;
    bool result = false;
};

FormulaCell formulaCell(const std::string& sheetXml, const char* cell) {
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_string(sheetXml.c_str()));
    const pugi::xml_node c =
        doc.select_node((std::string("//c[@r='") + cell + "']").c_str()).node();
    return {c.child_value("f"), bool(c.child("v"))};
}

} // namespace

// Rows inserted into "Straße" move the references that find it, and no other: not those that
// name "STRAẞE", exactly or as the first of the two in another case, nor that sheet's own rows;
// the formulas that read it lose their stored results, the others keep theirs. A sheet whose name
// is stored decomposed is reached by a reference that writes it composed and in capitals.
TEST(SheetNames, FormulasAndRowShiftsReachTheSheetTheirNamesFind) {
    const std::string rows = R"(<row r="1"><c r="A1"><v>1</v></c></row>)"
                             R"(<row r="5"><c r="A5"><v>5</v></c></row>)";
    const std::vector<SheetSpec> sheets = {
        // Its formula names the other sheet: its part is rewritten for a change of that sheet.
        {"STRAẞE", R"(<row r="1"><c r="A1"><v>1</v></c><c r="C1"><f>'Straße'!A1</f></c></row>)"
                   R"(<row r="5"><c r="A5"><v>5</v></c></row>)"},
        {"Straße", rows},
        {"Cafe\u0301", rows},
        {"Calc", R"(<row r="1"><c r="B1"><f>'Straße'!A5+1</f><v>6</v></c>)"
                 R"(<c r="B2"><f>'STRAẞE'!A5+1</f><v>6</v></c>)"
                 R"(<c r="B3"><f>'straße'!A5+1</f><v>6</v></c>)"
                 R"(<c r="B4"><f>'CAFÉ'!A5+1</f><v>6</v></c></row>)"},
    };
    QTemporaryDir dir;
    writeZip(dir.filePath(QStringLiteral("book.xlsx")), workbookOf(sheets));
    {
        Application app;
        const Workbook book = app.workbooks().open(dir.filePath(QStringLiteral("book.xlsx")));
        // First where the text of Calc, never parsed, tells whether it may name the sheet.
        book.worksheets().item(QStringLiteral("Café")).insertRows(1, 2);
        book.worksheets().item(QStringLiteral("Straße")).insertRows(2, 4);
        book.saveAs(dir.filePath(QStringLiteral("saved.xlsx")));
        book.close();
    }
    const auto saved = readParts(dir.filePath(QStringLiteral("saved.xlsx")));
    const std::string& calc = saved.at("xl/worksheets/sheet4.xml");
    const struct {
        const char* cell;
        std::string formula;
        bool result;
    } expected[] = {
        {"B1", "'Straße'!A8+1", false},
        {"B2", "'STRAẞE'!A5+1", true},
        {"B3", "'straße'!A5+1", true},
        {"B4", "'CAFÉ'!A7+1", false},
    };
    for (const auto& e : expected) {
        const FormulaCell cell = formulaCell(calc, e.cell);
        EXPECT_EQ(cell.formula, e.formula) << e.cell;
        EXPECT_EQ(cell.result, e.result) << e.cell;
    }
    EXPECT_EQ(rowNumbers(saved.at("xl/worksheets/sheet1.xml")), (std::vector<int>{1, 5}));
    EXPECT_EQ(rowNumbers(saved.at("xl/worksheets/sheet2.xml")), (std::vector<int>{1, 8}));
    EXPECT_EQ(rowNumbers(saved.at("xl/worksheets/sheet3.xml")), (std::vector<int>{3, 7}));
}
