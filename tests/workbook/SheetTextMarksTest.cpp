// The marks of a worksheet part's text, which spare the workbook the tree of a sheet it leaves as
// it is: a sheet whose formulas may name another must be found so, however its text writes the
// name and wherever the text is cut into pieces.
#include "workbook/detail/SheetTextMarks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using workbook::detail::SheetTextMarks;
using workbook::detail::SheetTextScan;

namespace {

// A name of many apostrophes, which a quoted reference doubles.
const std::string kApostrophes = "Plan" + std::string(8, '\'') + "x";
const std::vector<std::string> kSheets = {"Chart Data", "Summary", "O'Brien & Co", "Donn\u00e9es",
                                          "Kelvin",     "Ks",      kApostrophes};

// The marks of the text handed over in pieces of `size` bytes.
SheetTextMarks marksOf(const std::string& text, size_t size) {
    SheetTextScan scan(kSheets);
    for (size_t at = 0; at < text.size(); at += size) {
        scan.take(std::string_view(text).substr(at, size));
    }
    return scan.marks();
}

std::string named(const std::vector<bool>& mayName) {
    std::string out;
    for (size_t i = 0; i < mayName.size(); ++i) {
        if (mayName[i]) {
            out += out.empty() ? kSheets[i] : ", " + kSheets[i];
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
        // Each apostrophe doubled in the quoted name, and each written as a reference.
        {"<f>'Plan" + repeated("&apos;", 16) + "x&apos;!A1</f>", false, true,
         "Ks, " + kApostrophes},
        {R"(<t>Chart Data, Summary</t>)", false, false, ""},
        // A character reference may hide a name or its "!".
        {R"(<f>'Chart&#32;Data'&#33;A1</f>)", false, true,
         "Chart Data, Summary, O'Brien & Co, Donn\u00e9es, Kelvin, Ks, " + kApostrophes},
    };
    for (const auto& c : cases) {
        for (const size_t size : {size_t(1), size_t(2), size_t(5), size_t(64), c.text.size()}) {
            const SheetTextMarks marks = marksOf(c.text, size);
            EXPECT_EQ(marks.tabSelected, c.tabSelected) << c.text << " in pieces of " << size;
            EXPECT_EQ(marks.formulas, c.formulas) << c.text << " in pieces of " << size;
            EXPECT_EQ(named(marks.mayName), c.named) << c.text << " in pieces of " << size;
        }
    }
}
