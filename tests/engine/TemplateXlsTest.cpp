// The default .xls template, and .xls outputs made from either default template, show the chart
// series names of the .xlsx template.
#include "support/ChartSeriesNames.h"
#include "support/LibreOffice.h"
#include "support/Package.h"
#include "workbook/Application.h"
#include "workbook/XlsConvert.h"

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// The template's path without its extension, so that .xlsx and .xls can each be appended.
const QString kTemplateStem = QStringLiteral(KRV_SHARE_DIR "/Templates/Ovik_KRV_Tessel_Template");

// The series names of each chart of the package, the charts sorted by their names.
std::vector<std::vector<std::string>> chartSeriesTexts(const QString& package) {
    // Only the parts under xl/charts named chart*.xml count. Sorting makes the comparison
    // independent of the order in which the package lists its parts.
    std::vector<std::vector<std::string>> charts;
    for (const auto& [part, bytes] : testsupport::ReadPackage(package)) {
        if (part.startsWith(QStringLiteral("xl/charts/chart")) &&
            part.endsWith(QStringLiteral(".xml")))
            charts.push_back(testsupport::seriesTexts(bytes.toStdString()));
    }
    std::sort(charts.begin(), charts.end());
    return charts;
}

} // namespace

TEST(TemplateXls, XlsWorkbooksShowTheSeriesNamesOfTheXlsxTemplate) {
    if (!testsupport::LibreOfficeInstalled())
        GTEST_SKIP() << "LibreOffice is not installed";
    const QString xlsx = kTemplateStem + QStringLiteral(".xlsx");
    const QString xls = kTemplateStem + QStringLiteral(".xls");
    ASSERT_TRUE(QFile::exists(xls)) << "build the krv_share target: " << xls.toStdString();
    const std::vector<std::vector<std::string>> names = chartSeriesTexts(xlsx);
    ASSERT_EQ(names.size(), 12u);
    // An empty string in a chart's list is a series without a name.
    for (const std::vector<std::string>& chart : names)
        ASSERT_EQ(std::count(chart.begin(), chart.end(), std::string()), 0)
            << "a chart without names";

    QTemporaryDir dir;
    workbook::Application app;
    // Opens a workbook, saves it as .xls in the temporary directory and closes it, returning the
    // new path.
    const auto savedAsXls = [&](const QString& from, const QString& name) {
        const workbook::Workbook book = app.workbooks().open(from);
        const QString path = dir.filePath(name);
        book.saveAs(path, workbook::FileFormat::Xls);
        book.close();
        return path;
    };
    const struct {
        const char* what;
        std::function<QString()> xls;
    } cases[] = {
        {"the .xls template", [&] { return xls; }},
        {"the .xlsx template saved as .xls",
         [&] { return savedAsXls(xlsx, QStringLiteral("From xlsx.xls")); }},
        {"the .xls template saved as .xls",
         [&] { return savedAsXls(xls, QStringLiteral("From xls.xls")); }},
    };
    for (const auto& c : cases) {
        // Every case writes back.xlsx again; opening WriteOnly truncates the file left by the case
        // before.
        const QString back = dir.filePath(QStringLiteral("back.xlsx"));
        QFile file(back);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // c.xls() runs here, so each save as .xls happens only when its case is reached.
        file.write(workbook::XlsConverter().toXlsx(c.xls()));
        file.close();
        EXPECT_EQ(chartSeriesTexts(back), names) << c.what;
    }
}
