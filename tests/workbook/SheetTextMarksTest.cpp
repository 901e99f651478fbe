// The marks of a worksheet part's text, which spare the workbook the tree of a sheet it leaves as
// it is: a sheet whose formulas may name another must be found so, however its text writes the
// name and wherever the text is cut into pieces.
#include "workbook/detail/SheetTextMarks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using workbook::detail::SheetNameFinder;
using workbook::detail::SheetTextMarks;
using workbook::detail::SheetTextScan;

namespace {

// A name of many apostrophes, which a quoted reference doubles.
const std::string kApostrophes = "Plan" + std::string(8, '\'') + "x";
const std::vector<std::string> kSheets = {"Chart Data",   "Summary",    "O'Brien & Co",
                                          "Donn\u00e9es", "Kelvin",     "Ks",
                                          kApostrophes,   "Cafe\u0301", "Q1;Q2"};

// The marks of the text handed over in pieces of `size` bytes.
SheetTextMarks marksOf(const SheetNameFinder& names, const std::string& text, size_t size) {
    SheetTextScan scan(names);
    for (size_t at = 0; at < text.size(); at += size) {
        scan.take(std::string_view(text).substr(at, size));
    }
    return scan.marks();
}

// The sheets a formula of the text may name, as "First, Second".
std::string named(const SheetTextMarks& marks, const std::vector<std::string>& sheets) {
    const SheetNameFinder names(sheets);
    std::string out;
    for (size_t i = 0; i < sheets.size(); ++i) {
        if (marks.mayName(names, i)) {
            out += out.empty() ? sheets[i] : ", " + sheets[i];
        }
    }
    return out;
}

std::string repeated(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) {
        out += text;
    }
    return out;
}

} // namespace

TEST(SheetTextMarks, FindWhatASheetMayNeedItsTreeForInPiecesOfAnySize) {
    const std::string emptyCells = "<row r=\"1\">" + std::string(2000, 'x') + "<c/><c/></row>";
    const std::string farBefore = "Chart Data" + std::string(200, ' ');
    const struct {
        std::string text;
        bool tabSelected;
        bool formulas;
        std::string named; // the sheets a formula may name
    } cases[] = {
        {emptyCells, false, false, ""},
        {R"(<sheetView tabSelected="1" workbookViewId="0"/>)", true, false, ""},
        {R"(<c r="A1"><f>1+1</f></c><c><x:f t="shared" si="0"/></c>)", false, true, ""},
        {R"(<fx/><c><is><t>of +</t></is></c><sheetFormatPr/>)", false, false, ""},
        {R"(<f>SUM('Chart Data'!B8:B10)</f>)", false, true, "Chart Data, Ks"},
        {R"(<hyperlink location="'CHART DATA'!A1"/>)", false, false, "Chart Data, Ks"},
        // White space in an attribute reads as a space.
        {"<hyperlink location=\"'Chart\nData'!A1\"/>", false, false, "Chart Data, Ks"},
        {"<f>Summary!A1</f><v>" + farBefore + "</v>", false, true, "Summary, Ks"},
        {farBefore + "<f>Summary!A1</f>", false, true, "Summary, Ks"},
        {R"(<f>'O&apos;Brien &amp; Co'!A1</f>)", false, true, "O'Brien & Co, Ks"},
        {"<f>'DONN\u00c9ES'!A1</f>", false, true, "Donn\u00e9es, Ks"},
        // The Kelvin sign equals K ignoring case.
        {"<f>\u212aelvin!A1</f>", false, true, "Kelvin, Ks"},
        // A name stored decomposed is written composed; the Greek question mark is ";".
        {"<f>'CAF\u00c9'!A1</f>", false, true, "Ks, Cafe\u0301"},
        {"<f>'Q1\u037eQ2'!A1</f>", false, true, "Ks, Q1;Q2"},
        // Each apostrophe doubled in the quoted name, and each written as a reference.
        {"<f>'Plan" + repeated("&apos;", 16) + "x&apos;!A1</f>", false, true,
         "Ks, " + kApostrophes},
        {R"(<t>Chart Data, Summary</t>)", false, false, ""},
        // A character reference may hide a name or its "!".
        {R"(<f>'Chart&#32;Data'&#33;A1</f>)", false, true,
         "Chart Data, Summary, O'Brien & Co, Donn\u00e9es, Kelvin, Ks, " + kApostrophes +
             ", Cafe\u0301, Q1;Q2"},
    };
    const SheetNameFinder names(kSheets);
    for (const auto& c : cases) {
        for (const size_t size : {size_t(1), size_t(2), size_t(5), size_t(64), c.text.size()}) {
            const SheetTextMarks marks = marksOf(names, c.text, size);
            EXPECT_EQ(marks.tabSelected, c.tabSelected) << c.text << " in pieces of " << size;
            EXPECT_EQ(marks.formulas, c.formulas) << c.text << " in pieces of " << size;
            EXPECT_EQ(named(marks, kSheets), c.named) << c.text << " in pieces of " << size;
        }
    }
}

TEST(SheetTextMarks, FindNamesOfAnyLengthAndNumberJustBeforeTheirMark) {
    // A long name's needle comes from its end, close to the "!" a reference puts after it.
    const std::string longName = "Q" + std::string(4000, 'x') + " Plan";
    // Apostrophes after the needle, each doubled and written as a reference in a quoted name.
    const std::string quoted = "Plan" + std::string(28, '\'');
    // A name ending in characters no needle holds may be named wherever a sheet is.
    std::string accented = "Donn";
    for (int i = 0; i < 40; ++i) {
        accented += "\u00e9";
    }
    const std::string bang = "Q1!Plan";
    std::vector<std::string> sheets = {longName, quoted, accented, bang};
    for (int i = 1; i <= 3000; ++i) {
        sheets.push_back("Area" + std::to_string(i));
    }
    const std::string bangs(10000, '!');
    const struct {
        std::string text;
        std::vector<std::string> named;    // among others
        std::vector<std::string> notNamed; // however the text is cut
    } cases[] = {
        {"<f>'" + longName + "'!A1</f>", {longName, accented}, {bang, "Area1"}},
        {"<f>SUM('" + longName + "'!A1:A2)</f>", {longName}, {"Area3000"}},
        // The name far before the "!": no reference of it.
        {longName + std::string(400, ' ') + "<f>Area7!A1</f>", {"Area7"}, {longName, quoted}},
        {"<f>'Plan" + repeated("&apos;", 56) + "&apos;!A1</f>", {quoted}, {longName, bang}},
        {"<f>'Q1!Plan'!A1</f>", {bang}, {longName, "Area1"}},
        {"<f>Plan!A1</f>", {quoted}, {bang}},
        {"<f>Area2500!B2</f>", {"Area2500", accented}, {"Area2499", "Area3000", longName}},
        {bangs + "<f>Area3000!B2</f>" + bangs, {"Area3000"}, {"Area2999", longName}},
        {"<c><v>" + longName + "</v></c>" + std::string(400, ' ') + bangs,
         {accented},
         {longName, quoted, "Area1"}},
        {"<c><v>" + longName + "</v></c>", {}, {longName, accented, "Area1"}},
    };
    const SheetNameFinder names(sheets);
    const auto index = [&sheets](const std::string& name) {
        return size_t(std::find(sheets.begin(), sheets.end(), name) - sheets.begin());
    };
    for (const auto& c : cases) {
        for (const size_t size : {size_t(1), size_t(7), size_t(64), c.text.size()}) {
            const SheetTextMarks marks = marksOf(names, c.text, size);
            for (const std::string& name : c.named) {
                EXPECT_TRUE(marks.mayName(names, index(name)))
                    << name.substr(0, 40) << " in " << c.text.substr(0, 80) << " in pieces of "
                    << size;
            }
            for (const std::string& name : c.notNamed) {
                EXPECT_FALSE(marks.mayName(names, index(name)))
                    << name.substr(0, 40) << " in " << c.text.substr(0, 80) << " in pieces of "
                    << size;
            }
        }
    }
}

TEST(SheetTextMarks, FindAReferenceToASpanOfSheetsHoweverItIsWritten) {
    const std::vector<std::string> sheets = {"First", "Chart Data", "O'Brien", "Q1!Plan", "Last"};
    const struct {
        std::string text;
        bool span;
    } cases[] = {
        {"<f>SUM(First:Last!A1)</f>", true},
        {"<x:f>SUM(First:Last!$A$1:B2)</x:f>", true},
        {"<f>SUM('First:Chart Data'!A1)</f>", true},
        {"<f>SUM(&apos;First:Chart Data&apos;!A1)</f>", true},
        {"<f>SUM('First:O''Brien'!A1)</f>", true},
        {"<f>SUM('First:O&apos;&apos;Brien'!A1)</f>", true},
        // The last sheet's name holds a "!".
        {"<f>SUM('Chart Data:Q1!Plan'!A1)</f>", true},
        {"<f>SUM(A1:A3)+Last!B1</f>", false},
        {"<f>'Chart Data'!A1:A3+'Chart Data'!B1+'O''Brien'!C1</f>", false},
        {"<x:f>Last!A1:B2</x:f>", false},
        {"<c><is><t>At 10:30 'Last</t></is></c><f>'Chart Data'!A1</f>", false},
        {"<f>Last!A1</f>" + std::string(300, ':') + "<f>'Q1!Plan'!A1</f>", false},
    };
    const SheetNameFinder names(sheets);
    for (const auto& c : cases) {
        for (const size_t size : {size_t(1), size_t(3), size_t(64), c.text.size()}) {
            EXPECT_EQ(marksOf(names, c.text, size).sheetSpan, c.span)
                << c.text << " in pieces of " << size;
        }
    }
}
