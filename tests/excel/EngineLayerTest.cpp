// The Excel layer over the built-in spreadsheet engine, for every version adapter: the sample
// project's task worksheet is read and the default template is filled and saved.
#include "ExcelTestFixture.h"
#include "support/OoxmlNamespaces.h"
#include "support/Package.h"
#include "workbook/Application.h"
#include "workbook/WorkbookTestSupport.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

const QString kSample = QStringLiteral(KRV_SHARE_DIR "/Samples/Sample.xlsx");
const QString kTemplate = QStringLiteral(KRV_SHARE_DIR "/Templates/Ovik_KRV_Tessel_Template.xlsx");

// Every test of this fixture runs on the built-in engine, and is skipped when the generated sample
// or template file is absent.
class EngineLayerTest : public ExcelTest {
protected:
    void SetUp() override {
        ExcelTest::SetUp();
        automation::setApplicationFactory(nullptr); // the built-in engine
        if (!QFile::exists(kSample) || !QFile::exists(kTemplate)) {
            GTEST_SKIP() << "the generated sample and template are missing";
        }
    }
};

// A fresh TovXL is made for each version string, and env->curVer is set before StartExcel. The
// layer reads the sample's task sheet, then fills and saves the template. The saved file is
// reopened through workbook::Application to check what was written.
TEST_F(EngineLayerTest, EveryVersionReadsTheSampleAndWritesTheTemplate) {
    const char* const curVers[] = {"Excel.Application.8",  "Excel.Application.9",
                                   "Excel.Application.10", "Excel.Application.11",
                                   "Excel.Application.12", "Excel.Application.14",
                                   "Excel.Application.15"};
    QTemporaryDir out;
    for (const char* curVer : curVers) {
        SCOPED_TRACE(curVer);
        env->curVer = QString::fromUtf8(curVer);
        TovXL layer;
        layer.StartExcel(false);
        layer.setFileDesc(QStringLiteral("Data Source File"));
        layer.OpenWorkbook(kSample, QString(), QString(), true);
        layer.setWorksheetDesc(QStringLiteral("Task Worksheet"));
        // The sheet is asked for as task_table1 but listed below as Task_Table1, so the lookup
        // ignores case.
        ASSERT_TRUE(layer.WorksheetExists(QStringLiteral("task_table1")));
        layer.InitWorksheet();
        EXPECT_EQ(layer.getUsedColCount(), 13);
        ASSERT_GT(layer.getUsedRowCount(), 300);
        layer.ExtractRawValues(QStringLiteral("G"), 2, 4);
        // getValues(1) holds the first row extracted, as the header text read from A1 below shows.
        EXPECT_TRUE(std::holds_alternative<double>(layer.getValues(1)));
        layer.ExtractFmtValues(QStringLiteral("A"), 1, 3);
        EXPECT_EQ(layer.getValues(1), automation::Value(QStringLiteral("Task ID")));
        layer.ListWorksheets(1);
        EXPECT_EQ(env->lists.worksheets[1].value(0), QStringLiteral("Task_Table1"));
        layer.ExtractFldList(1);
        ASSERT_EQ(env->lists.fields.size(), 13);
        EXPECT_EQ(env->lists.fieldDescs.value(0), QStringLiteral("Task ID"));
        // The samples map is keyed by a pair of numbers. The date check below uses key {5, 1}.
        EXPECT_FALSE((env->lists.samples[{2, 1}]).isEmpty());
        // A date cell's sample reads as the program's date text.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d-[A-Z][a-z]{2}-\\d{4}$"))
                        .match(env->lists.samples[{5, 1}])
                        .hasMatch())
            << env->lists.samples[{5, 1}].toStdString();
        layer.CloseWorkbook(false);

        layer.setFileDesc(QStringLiteral("Template File"));
        layer.OpenWorkbook(kTemplate, QString(), QString(), true);
        layer.setWorksheetDesc(QStringLiteral("Chart Data Worksheet"));
        ASSERT_TRUE(layer.WorksheetExists(QStringLiteral("Chart Data")));
        layer.InitWorksheet();
        layer.InsertRows(9, 14); // the two-row block grows to eight rows, then loses two
        layer.DeleteRows(10, 11);
        // Six date texts and six numbers fill A8:A13 and B8:B13 of the block left after the
        // insertions and deletions.
        layer.InsertData = {QStringLiteral("01-Mar-2026"), QStringLiteral("02-Mar-2026"),
                            QStringLiteral("03-Mar-2026"), QStringLiteral("04-Mar-2026"),
                            QStringLiteral("05-Mar-2026"), QStringLiteral("06-Mar-2026")};
        layer.InsertValues(QStringLiteral("A"), 8, 13);
        layer.InsertData = {1.0, 2.0, 3.0, 4.0, 5.0, 6.0};
        layer.InsertValues(QStringLiteral("B"), 8, 13);
        layer.InsertText(QStringLiteral("A1"), QStringLiteral("Chart Data of the test"));
        layer.SetFontColour(QStringLiteral("A1"), 255);
        layer.SetBackgroundColour(QStringLiteral("A1"), 0xFF000005);
        layer.SelectCell(QStringLiteral("B8"));
        const QString saved = out.filePath(QString::fromUtf8(curVer) + QStringLiteral(".xlsx"));
        layer.SaveWorkbookAs(QStringLiteral("Output File"), saved);
        layer.CloseWorkbook(false);
        layer.QuitExcel();
        // Errors collects the layer's failure lines and must stay empty through the whole
        // sequence.
        EXPECT_TRUE(layer.Errors.isEmpty());

        workbook::Application check;
        const workbook::Workbook book = check.workbooks().open(saved);
        const workbook::Worksheet sheet = book.worksheets().item(QStringLiteral("Chart Data"));
        EXPECT_EQ(sheet.range(QStringLiteral("A1")).text(),
                  QStringLiteral("Chart Data of the test"));
        EXPECT_EQ(sheet.range(QStringLiteral("B13")).value2().toNumber(), 6.0);
        // The date texts written into column A must come back as date cells, not as text.
        EXPECT_TRUE(sheet.range(QStringLiteral("A13")).value().kind() ==
                    workbook::CellValue::Kind::Date);
    }
}

// A workbook of two sheets of the names given, whose A1 hold 1 and 42.
std::map<QString, QByteArray> twoSheetWorkbook(const QString& first, const QString& second) {
    // The sheet names are passed in as QStrings and turned to std::string for wbtest::workbookOf.
    // The parts it returns are turned back into QString names and QByteArray bytes.
    std::map<QString, QByteArray> parts;
    for (const auto& [name, bytes] : wbtest::workbookOf(
             {{first.toStdString(), R"(<row r="1"><c r="A1"><v>1</v></c></row>)"},
              {second.toStdString(), R"(<row r="1"><c r="A1"><v>42</v></c></row>)"}})) {
        parts[QString::fromStdString(name)] = QByteArray::fromStdString(bytes);
    }
    return parts;
}

// The task sheet and the template's sheets are found as spreadsheet programs find them: by the
// name written exactly, else in any case of any script and in any normalization, the first of
// several then; one letter folds to one letter.
TEST_F(ExcelTest, TheBuiltInEngineFindsASheetByItsExactNameFirst) {
    // An exact name wins over a case-folded match: asked "Straße" finds the second sheet, asked
    // "straße" the first. The Kelvin sign folds to k, and among several folded matches the first
    // sheet wins. A trailing space makes a different name. ß never folds to SS, and an accent is
    // never dropped, though a decomposed â matches a composed one.
    automation::setApplicationFactory(nullptr);
    const struct {
        const char* first;
        const char* second;
        const char* asked;
        const char* read; // A1 of the sheet found, null when none is
    } cases[] = {
        {"Notes", "Tâches €", "TÂCHES €", "42"},
        {"Notes", "Données Graphe", "données graphe", "42"},
        {"Notes", "Task_Table1", "TASK_TABLE1", "42"},
        {"Notes", "Straße", "STRAẞE", "42"},
        {"Notes", "Σίσυφος", "ΣΊΣΥΦΟΣ", "42"},
        {"Notes", "Задачи", "задачи", "42"},
        {"Notes", "Ta\u0302ches", "Tâches", "42"},
        {"STRAẞE", "Straße", "Straße", "42"},
        {"STRAẞE", "Straße", "STRAẞE", "1"},
        {"STRAẞE", "Straße", "straße", "1"},
        {"\u212Aosten", "kosten", "kosten", "42"},
        {"\u212Aosten", "kosten", "KOSTEN", "1"},
        {"Task_Table1", "Task_Table1 ", "Task_Table1 ", "42"},
        {"Task_Table1 ", "Task_Table1", "Task_Table1", "42"},
        {"Task_Table1", "Task_Table1 ", "task_table1 ", "42"},
        {"Notes", "Task_Table1", "Task_Table1 ", nullptr},
        {"Notes", "Straße", "STRASSE", nullptr},
        {"Notes", "Tâches €", "Taches €", nullptr},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("plan.xlsx"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        ASSERT_TRUE(testsupport::WritePackage(
            path, twoSheetWorkbook(QString::fromUtf8(c.first), QString::fromUtf8(c.second))));
        TovXL layer;
        layer.StartExcel(false);
        layer.setFileDesc(QStringLiteral("Data Source File"));
        layer.OpenWorkbook(path, QString(), QString(), true);
        layer.setWorksheetDesc(QStringLiteral("Task Worksheet"));
        // ASSERT here keeps the test from reading a sheet that was not found.
        ASSERT_EQ(layer.WorksheetExists(QString::fromUtf8(c.asked)), c.read != nullptr);
        if (c.read != nullptr) {
            layer.InitWorksheet();
            layer.ExtractRawValues(QStringLiteral("A"), 1, 1);
            EXPECT_EQ(layer.getValues(1), automation::Value(QString::fromUtf8(c.read)));
        }
        layer.CloseWorkbook(false);
        layer.QuitExcel();
        EXPECT_TRUE(layer.Errors.isEmpty());
    }
}

TEST_F(EngineLayerTest, AMissingWorkbookFailsWithTheOpenLines) {
    TovXL layer;
    layer.StartExcel(false);
    layer.setFileDesc(QStringLiteral("Data Source File"));
    // The failed open both throws and leaves its description in Errors.
    EXPECT_THROW(
        layer.OpenWorkbook(QStringLiteral("/no/such/plan.xlsx"), QString(), QString(), true),
        platform::Exception);
    EXPECT_EQ(layer.Errors.value(0), QStringLiteral("Unable to open the Data Source File."));
    EXPECT_EQ(layer.Errors.value(2), QStringLiteral("Data Source File: /no/such/plan.xlsx"));
    layer.QuitExcel();
}

} // namespace
