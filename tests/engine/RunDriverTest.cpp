#include "RunFixture.h"

#include "model/DataFileSections.h"
#include "platform/Format.h"
#include "services/INI_Utils.h"
#include "services/TextIds.h"

namespace enginetest {
namespace {

using engine::DataSet;
using platform::Format;

// Three tasks over March 2021 (Baseline and current dates, man hours, cost, percent complete),
// a row with only its name, and a formatted empty row below the tasks.
class RunDriver : public RunFixture {
protected:
    void SetUp() override {
        RunFixture::SetUp();
        fake::program().sheets = Workbook(kTasks, 1);
    }
    const engine::RunResults& results() { return process.getResults(); }
    const testsupport::StdDlgShown& last() { return dialogue.shown.back(); }
};

TEST_F(RunDriver, AWholeRunComputesTheResultsAndLeavesNothingRunning) {
    bool refreshed = false;
    process.setOnCutOffDateMoved([&] { refreshed = true; });
    ASSERT_TRUE(process.Run(1)) << dialogue.keys().join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(dialogue.shown.empty());
    EXPECT_FALSE(refreshed);
    EXPECT_FALSE(DF->getModified());

    EXPECT_EQ(process.getReportDate(), Mar(31));
    EXPECT_EQ(results().TaskCount, 5);
    const auto& bl = results().set(DataSet::Baseline);
    const auto& act = results().set(DataSet::Actual);
    const auto& tgt = results().set(DataSet::Target);
    EXPECT_EQ(bl.ValidTasks, 3);
    // The name-only row and the empty row are blank, counted once for each data set.
    EXPECT_EQ(bl.InvalidTasks, 2);
    EXPECT_EQ(act.InvalidTasks, 2);
    EXPECT_EQ(tgt.ValidTasks, 3);
    EXPECT_EQ(results().ProjectStart, Mar(1));
    EXPECT_EQ(results().ProjectFinish, Mar(22));
    EXPECT_EQ(results().ProjectDays, 22);
    EXPECT_DOUBLE_EQ(bl.ManHoursTotal, 170.0);
    EXPECT_DOUBLE_EQ(tgt.CostTotal, 2100.0);
    EXPECT_EQ(tgt.TasksFinished, 1);
    EXPECT_EQ(results().Growth.SlippageFinish, 2);
    // The arrays are freed; counts and statistics stay.
    EXPECT_TRUE(results().Days.empty());
    EXPECT_TRUE(process.getTasks().Rows.empty());

    EXPECT_EQ(progress.caption, QStringLiteral(" Ovik KRV Tessel: Processing KRV Definition "));
    EXPECT_EQ(progress.totalSteps, 85 - 2);
    EXPECT_EQ(progress.shows, 1);
    EXPECT_FALSE(progress.visible);
    EXPECT_FALSE(progress.cancelled);
    EXPECT_EQ(progress.lines.value(0),
              QStringLiteral(" [1] %1 %2 ").arg(UIT(txt::OpeningMSExcel), UIT(txt::Complete)));
    EXPECT_TRUE(fake::program().quitCalled);
    // The checks open both workbooks, the extraction the data source, the output the template.
    EXPECT_EQ(fake::program().calls.count(QStringLiteral("Workbooks.Open")), 4);
    EXPECT_EQ(process.getStepLineFormat(), QStringLiteral(" [%.2d] %s "));
}

TEST_F(RunDriver, AMovedCutOffDateIsWrittenBackAndReported) {
    sd().SCO->setCutOffDate(Mar(28) + 0.75);
    bool refreshed = false;
    process.setOnCutOffDateMoved([&] { refreshed = true; });
    ASSERT_TRUE(process.Run(1));
    EXPECT_EQ(sd().SCO->getCutOffDate(), static_cast<double>(Mar(22)));
    EXPECT_EQ(process.getCutOffDate(), Mar(22));
    EXPECT_TRUE(DF->getModified());
    EXPECT_TRUE(refreshed);
    ASSERT_EQ(keys(), QStringList{QStringLiteral("UP011")});
    EXPECT_EQ(dialogue.shown.front().kind, sdkInformation);
    EXPECT_EQ(
        dialogue.shown.front().lines.value(2),
        Format(UIT(txt::CutOffDateHasBeen), {engine::DayText(Mar(28)), engine::DayText(Mar(22))}));
}

TEST_F(RunDriver, ADataSetWithoutValidTasksIsWarnedAboutAndTheRunGoesOn) {
    Configure(true, true, false, true, false);
    fake::program().sheets = Workbook(
        {{"Design", 0, 0, 50, 0, 2, 6, 60, 0, 1}, {"Build", 0, 0, 100, 0, 7, 18, 120, 0, 0.5}});
    ASSERT_TRUE(process.Run(1));
    ASSERT_EQ(keys(), QStringList{QStringLiteral("UP005")});
    EXPECT_EQ(last().kind, sdkWarning);
    EXPECT_EQ(last().lines, (QStringList{UIT(txt::UnableToGenerateBaselineData),
                                         UIT(txt::NoTasksContainingValidBaseline), QString(),
                                         UIT(txt::PleaseCheckDataSourceMap)}));
    EXPECT_EQ(results().ProjectStart, Mar(2));
    EXPECT_EQ(results().ProjectFinish, Mar(18));
}

// Until the Output File is saved, Cancel at any message pump ends the run with the Cancel
// dialogue; once it is saved, a Cancel (heard as the workbook is closed and Excel quit) stops
// nothing, and the run ends as a run that saved.
TEST_F(RunDriver, CancelAtAnyMessagePumpEndsTheRunWithTheCancelDialogueUntilTheOutputIsSaved) {
    // Count the polls of a whole run first.
    ASSERT_TRUE(process.Run(1));
    const int polls = progress.polls;
    ASSERT_GT(polls, 20);
    int afterTheSave = 0;
    for (int k = 1; k <= polls; ++k) {
        fake::program().sheets = Workbook(kTasks, 1);
        fake::program().quitCalled = false;
        fake::program().calls.clear();
        dialogue.shown.clear();
        progress.polls = 0;
        progress.cancelAfterPolls = k;
        const bool done = process.Run(1);
        EXPECT_FALSE(progress.cancelled) << k;
        EXPECT_FALSE(progress.visible) << k;
        const bool started = fake::program().calls.contains(QStringLiteral("CreateApplication"));
        EXPECT_TRUE(!started || fake::program().quitCalled) << k;
        EXPECT_TRUE(process.getTasks().Rows.empty()) << k;
        if (fake::program().calls.contains(QStringLiteral("Workbook.SaveAs"))) {
            ++afterTheSave;
            EXPECT_TRUE(done) << k;
            EXPECT_EQ(keys(), QStringList()) << k;
            continue;
        }
        EXPECT_FALSE(done) << k;
        ASSERT_EQ(keys(), QStringList{QStringLiteral("UP001")}) << k;
        EXPECT_EQ(last().kind, sdkWarning);
        EXPECT_EQ(last().buttons.front().ModalResult, mrClose);
        EXPECT_EQ(last().lines,
                  (Heading() + QStringList{UIT(txt::CurrentOperationHasBeenCancelled), QString()}))
            << k;
    }
    EXPECT_GE(afterTheSave, 1) << "no Cancel heard after the save";
}

// The Chart Data rows are written into the template's workbook and saved in the output's format:
// the smaller of the two row limits bounds the project span, so an .xls template fails at the
// span check, naming the days, even when the output is an .xlsx workbook.
TEST_F(RunDriver, TheSmallerWorkbookRowLimitBoundsTheProjectSpan) {
    const int finish = 65600; // 65,600 days from 1 March 2021; an .xls sheet holds 65,529
    fake::program().sheets = Workbook({{"Long", 1, finish, 10, 100, 1, finish, 10, 100, 0}});
    Configure(true, false, false, true, true);
    struct Case {
        const char* templateName;
        const char* outputName;
        bool fits;
    } cases[] = {{"template.xlsx", "result.xlsx", true},
                 {"template.xls", "result.xlsx", false},
                 {"template.xlsx", "result.xls", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.templateName);
        dialogue.shown.clear();
        sd().SCF->setTF_DrivePathFilenameExtnXL(path(QString::fromLatin1(c.templateName)));
        sd().SCF->setOF_DrivePathFilenameExtnXL(path(QString::fromLatin1(c.outputName)));
        process.Run(1);
        const bool spanRefused =
            !dialogue.shown.empty() &&
            dialogue.shown.back()
                .lines.join(QLatin1Char('\n'))
                .contains(Format(UIT(txt::ProjectSpansDaysMore),
                                 {finish, UIT(txt::ChartDataWorksheet_756), 65529}));
        EXPECT_EQ(spanRefused, !c.fits)
            << c.outputName << " " << dialogue.keys().join(QLatin1Char(',')).toStdString();
    }
}

TEST_F(RunDriver, AStageErrorEndsTheRunWithItsDetails) {
    // Without blank rows, which always pass the filter, no task matches.
    fake::program().sheets = Workbook({kTasks[0], kTasks[1], kTasks[3]});
    AddFilterRow(QStringLiteral("A"), 0, QStringLiteral("Commissioning"));
    EXPECT_FALSE(process.Run(1));
    ASSERT_EQ(keys(), QStringList{QStringLiteral("UP002")});
    const QStringList& lines = last().lines;
    ASSERT_GT(lines.size(), 5);
    EXPECT_EQ(lines.mid(0, 4), Heading());
    EXPECT_EQ(lines.at(4), Format(UIT(txt::Details_1423),
                                  {Format(UIT(txt::UnableToExtractAnyValidTasksFromThatMatch),
                                          {UIT(txt::DataSourceFile_747)})}));
    EXPECT_EQ(lines.at(5), QString());
    EXPECT_EQ(lines.last(),
              Format(UIT(txt::PleaseCheckAndorDataSourceFilter), {UIT(txt::DataSourceFile_747)}));
    EXPECT_TRUE(fake::program().quitCalled);
    EXPECT_FALSE(progress.visible);
}

TEST_F(RunDriver, QuantitiesWhoseSumOverflowsAreRefusedAsTheDataSourcesBeforeTheOutput) {
    fake::program().sheets = Workbook({{"Design", 1, 5, 50, 500, 2, 6, 60, 600, 1},
                                       {"Build", 6, 15, 100, 1000, 7, 18, 1e308, 1200, 0.5},
                                       {"Test", 16, 20, 20, 200, 19, 22, 1e308, 300, 0}});
    EXPECT_FALSE(process.Run(1));
    ASSERT_EQ(keys(), QStringList{QStringLiteral("UP002")});
    const QStringList& lines = last().lines;
    ASSERT_GT(lines.size(), 8);
    EXPECT_EQ(lines.at(4), Format(UIT(txt::Details_1423),
                                  {QStringLiteral("The Man Hours values of the Tasks in the Task "
                                                  "Worksheet add up to more than can be "
                                                  "calculated.")}));
    EXPECT_EQ(lines.at(6), QStringLiteral("Man Hours Task Field: H"));
    EXPECT_EQ(lines.at(7), QStringLiteral("Largest Value: 1E+308 in Row 3."));
    // Neither the template nor the output was opened to be written.
    EXPECT_EQ(fake::program().calls.count(QStringLiteral("Workbooks.Open")), 3);
}

// Baseline quantities so small beside the current ones that the percentages of their total pass
// the largest number stop the run before the template is opened, naming both columns, the rows
// of their largest values and the total; ratios of quantities that stay numbers are processed.
TEST_F(RunDriver, PercentagesOfATotalTooSmallToTakeThemAreRefusedAsTheDataSources) {
    fake::program().sheets = Workbook({{"Design", 1, 5, 1e-300, 500, 2, 6, 1e300, 600, 1},
                                       {"Build", 6, 15, 1e-300, 1000, 7, 18, 3e300, 1200, 0.5}});
    EXPECT_FALSE(process.Run(1));
    ASSERT_EQ(keys(), QStringList{QStringLiteral("UP002")});
    EXPECT_EQ(last().lines.mid(4, 8),
              (QStringList{Format(UIT(txt::Details_1423),
                                  {QStringLiteral("The Man Hours values of the Tasks in the Task "
                                                  "Worksheet cannot be calculated as percentages "
                                                  "of the Baseline Man Hours total, which is too "
                                                  "small beside them.")}),
                           QString(), QStringLiteral("Man Hours Task Field: H"),
                           QStringLiteral("Largest Value: 3E+300 in Row 3."),
                           QStringLiteral("Baseline Man Hours Task Field: D"),
                           QStringLiteral("Largest Value: 1E-300 in Row 2."),
                           QStringLiteral("Total of the Baseline Man Hours values: 2E-300."),
                           QString()}));
    EXPECT_EQ(fake::program().calls.count(QStringLiteral("Workbooks.Open")), 3);

    const struct {
        const char* what;
        double baseline;
        double current;
    } processed[] = {
        {"quantities 300 orders of ten apart", 1e-150, 1e150},
        {"a project of a billion billion hours", 1e18, 3e18},
    };
    for (const auto& c : processed) {
        fake::program().sheets =
            Workbook({{"Design", 1, 5, c.baseline, 500, 2, 6, c.current, 600, 1},
                      {"Build", 6, 15, c.baseline, 1000, 7, 18, c.current, 1200, 0.5}});
        dialogue.shown.clear();
        EXPECT_TRUE(process.Run(1))
            << c.what << ": " << keys().join(QLatin1Char(',')).toStdString();
        EXPECT_DOUBLE_EQ(results().set(DataSet::Baseline).ManHoursTotal, 2 * c.baseline) << c.what;
    }
}

TEST_F(RunDriver, ExcelErrorLinesComeBeforeTheDetailsAndSurviveAFailingQuit) {
    fake::program().failures[QStringLiteral("Range.Value2")] = QStringLiteral("Disk removed");
    fake::program().failures[QStringLiteral("Application.Quit")] = QStringLiteral("Server busy");
    EXPECT_FALSE(process.Run(1));
    ASSERT_EQ(keys(), QStringList{QStringLiteral("UP002")});
    const QStringList& lines = last().lines;
    // The extraction's own lines (the layer took the error's message into them, so no Details
    // line follows), then the failed quit's.
    const QStringList expected =
        Heading() +
        QStringList{Format(UIT(txt::UnableToExtractTaskFieldValues),
                           {UIT(txt::TaskWorksheet_750), UIT(txt::DataSourceFile_747)}),
                    QString(),
                    Format(UIT(txt::Details_1609), {QStringLiteral("Disk removed")}),
                    QString(),
                    Format(UIT(txt::UnableToCloseMSExcel_1608), {XL->ExcelVersionText()}),
                    QString()};
    EXPECT_EQ(lines, expected) << lines.join(QLatin1Char('|')).toStdString();
}

TEST_F(RunDriver, RunningOutOfMemoryInAnOperationSaysSoUnderTheOperationsLines) {
    fake::program().failures[QStringLiteral("Range.Value2")] = fake::kOutOfMemory;
    EXPECT_FALSE(process.Run(1));
    ASSERT_EQ(keys(), QStringList{QStringLiteral("UP002")});
    const QStringList& lines = last().lines;
    const QStringList expected =
        Heading() +
        QStringList{Format(UIT(txt::UnableToExtractTaskFieldValues),
                           {UIT(txt::TaskWorksheet_750), UIT(txt::DataSourceFile_747)}),
                    QString(),
                    Format(UIT(txt::Details_1609),
                           {QStringLiteral("There was not enough memory to complete the "
                                           "operation.")}),
                    QString()};
    EXPECT_EQ(lines, expected) << lines.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(fake::program().quitCalled);
}

// Spreadsheet programs take "Task_Table1 " for a sheet of its own: a definition naming either of
// the two, saved in a data file and read from it, runs on the sheet it names.
TEST_F(RunDriver, ASheetNamedWithABlankAtItsEndIsTheOneItsDefinitionNames) {
    std::vector<fake::Sheet> sheets = Workbook(kTasks, 1);
    fake::Sheet plain = sheets.front();
    plain.name = QStringLiteral("Task_Table1");
    fake::Sheet spaced = Workbook({kTasks.front()}).front();
    spaced.name = QStringLiteral("Task_Table1 ");
    sheets.front() = spaced;
    sheets.insert(sheets.begin(), plain);
    fake::program().sheets = sheets;
    const struct {
        const char* name;
        const char* line;
        int tasks;
    } cases[] = {
        {"Task_Table1", "DSF_TaskWS=Task_Table1\r\n", 5},
        {"Task_Table1 ", "DSF_TaskWS=\"Task_Table1 \"\r\n", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(QStringLiteral("sheets.krvc"));
        const QString section = datafile::DefinitionSection(datafile::TesselRoot(), 1);
        sd().SCF->setDSF_TaskWS(QString::fromLatin1(c.name));
        {
            TIniDocument saved(file);
            datafile::WriteSCF(saved, *sd().SCF, section);
            saved.UpdateFile();
        }
        QFile bytes(file);
        ASSERT_TRUE(bytes.open(QIODevice::ReadOnly));
        EXPECT_TRUE(bytes.readAll().contains(c.line));
        sd().SCF->setDSF_TaskWS(QString());
        datafile::ReadSCF(TIniDocument(file), *sd().SCF, section);
        EXPECT_EQ(sd().SCF->getDSF_TaskWS(), QString::fromLatin1(c.name));

        ASSERT_TRUE(process.Run(1)) << dialogue.keys().join(QLatin1Char(',')).toStdString();
        EXPECT_EQ(results().TaskCount, c.tasks);
    }
}

TEST_F(RunDriver, AMissingTemplateWorksheetIsReportedWithTheTemplateFile) {
    sd().SCF->setTF_ChartDataWS(QStringLiteral("Graphs"));
    EXPECT_FALSE(process.Run(1));
    ASSERT_EQ(keys(), QStringList{QStringLiteral("UP002")});
    EXPECT_EQ(last().lines.value(4),
              Format(UIT(txt::Details_1423),
                     {Format(UIT(txt::WasNotFound_1579),
                             {UIT(txt::ChartDataWorksheet_756), UIT(txt::TemplateFile_752)})}));
    EXPECT_TRUE(last().lines.contains(
        Format(QStringLiteral("%s: %s"), {UIT(txt::ChartDataWorksheet_756), "Graphs"})));
    EXPECT_TRUE(fake::program().quitCalled);
    // The data source was checked, the template opened once; no task was read.
    EXPECT_EQ(fake::program().calls.count(QStringLiteral("Workbooks.Open")), 2);
    EXPECT_FALSE(fake::program().calls.contains(QStringLiteral("Range.Value2")));
}

} // namespace
} // namespace enginetest
