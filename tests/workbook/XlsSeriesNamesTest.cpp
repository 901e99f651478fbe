#include "workbook/detail/XlsSeriesNames.h"

#include "ChartWorkbook.h"
#include "workbook/Application.h"
#include "workbook/detail/Package.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using wbtest::cellName;
using wbtest::literalName;
using wbtest::SeriesName;
using wbtest::seriesNames;
using workbook::Application;
using workbook::CellValue;
using workbook::Workbook;
using workbook::detail::nameSeriesByCells;
using workbook::detail::Package;

namespace {

using wbtest::readFile;

// Writes the parts as a package, names its series by cells and writes the result; returns
// whether anything was named.
bool nameSeries(const std::map<std::string, std::string>& parts, const QTemporaryDir& dir,
                const QString& result) {
    const QString given = dir.filePath(QStringLiteral("given.xlsx"));
    wbtest::writeZip(given, parts);
    const QByteArray bytes = readFile(given);
    Package package(std::string(bytes.constData(), size_t(bytes.size())), given);
    const bool named = nameSeriesByCells(package);
    package.writeTo(result);
    return named;
}

} // namespace

// Each distinct literal name gets one cell of a hidden worksheet, and the series read it: the
// workbook engine, refreshing the charts from the cells on save, finds the same names there.
TEST(XlsSeriesNames, LiteralNamesAreReadFromCellsOfAHiddenWorksheet) {
    QTemporaryDir dir;
    const QString named = dir.filePath(QStringLiteral("named.xlsx"));
    ASSERT_TRUE(nameSeries(
        wbtest::chartWorkbookParts({{literalName("Baseline"), literalName(" A &amp; &lt;b&gt; "),
                                     cellName("Sheet1!$B$1", "Col B"), literalName("Baseline")},
                                    {literalName("Target"), literalName(""), ""}}),
        dir, named));

    const std::string sheet = "'Chart Series Names'!";
    const std::vector<SeriesName> first = {{"Baseline", sheet + "$A$1"},
                                           {" A & <b> ", sheet + "$A$2"},
                                           {"Col B", "Sheet1!$B$1"},
                                           {"Baseline", sheet + "$A$1"}};
    const std::vector<SeriesName> second = {{"Target", sheet + "$A$3"}, {"", sheet + "$A$4"}};
    auto parts = wbtest::readParts(named);
    EXPECT_EQ(seriesNames(parts["xl/charts/chart1.xml"]), first);
    EXPECT_EQ(seriesNames(parts["xl/charts/chart2.xml"]), second);

    Application app;
    const Workbook book = app.workbooks().open(named);
    ASSERT_EQ(book.worksheets().count(), 2);
    EXPECT_TRUE(book.worksheets().item(1).visible());
    const workbook::Worksheet names = book.worksheets().item(2);
    EXPECT_EQ(names.name(), QStringLiteral("Chart Series Names"));
    EXPECT_FALSE(names.visible());
    EXPECT_EQ(names.usedRange().address(), QStringLiteral("A1:A3"));
    EXPECT_EQ(names.range(QStringLiteral("A2")).value2(),
              CellValue::text(QStringLiteral(" A & <b> ")));
    const QString saved = dir.filePath(QStringLiteral("saved.xlsx"));
    book.saveAs(saved);
    parts = wbtest::readParts(saved);
    EXPECT_EQ(seriesNames(parts["xl/charts/chart1.xml"]), first);
    EXPECT_EQ(seriesNames(parts["xl/charts/chart2.xml"]), second);
}

// The hidden worksheet takes a name no sheet has (sheet names compare ignoring case), and a
// package whose series need no cell is left as it is.
TEST(XlsSeriesNames, TheHiddenWorksheetTakesAFreeNameAndIsAddedOnlyWhenNeeded) {
    QTemporaryDir dir;
    auto parts = wbtest::chartWorkbookParts({{literalName("Actual")}});
    std::string& workbookXml = parts["xl/workbook.xml"];
    workbookXml.replace(workbookXml.find("Sheet1"), 6, "chart series NAMES");
    std::string& chartXml = parts["xl/charts/chart1.xml"];
    for (size_t at; (at = chartXml.find("Sheet1!")) != std::string::npos;)
        chartXml.replace(at, 7, "'chart series NAMES'!");
    const QString named = dir.filePath(QStringLiteral("named.xlsx"));
    ASSERT_TRUE(nameSeries(parts, dir, named));
    EXPECT_EQ(seriesNames(wbtest::readParts(named)["xl/charts/chart1.xml"]),
              (std::vector<SeriesName>{{"Actual", "'Chart Series Names (2)'!$A$1"}}));

    const QString unchanged = dir.filePath(QStringLiteral("unchanged.xlsx"));
    const auto plain = wbtest::chartWorkbookParts({{cellName("Sheet1!$C$1", "Col C"), ""}});
    EXPECT_FALSE(nameSeries(plain, dir, unchanged));
    EXPECT_EQ(wbtest::readParts(unchanged),
              wbtest::readParts(dir.filePath(QStringLiteral("given.xlsx"))));
}
