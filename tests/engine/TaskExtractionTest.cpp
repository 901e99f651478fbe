#include "BuiltLocales.h"
#include "RunFixture.h"

#include "platform/Exception.h"
#include "platform/Format.h"
#include "services/TextIds.h"
#include "workbook/WorkbookTestSupport.h"

namespace enginetest {
namespace {

using platform::Format;

class TaskExtraction : public RunFixture {
protected:
    // Starts Excel and extracts the tasks of the scripted workbook; the message of a failure.
    QString Extract(std::vector<fake::Sheet> sheets) {
        fake::program().sheets = std::move(sheets);
        process.LoadRunSettings(1);
        try {
            XL->StartExcel(false);
            process.ExtractTasks();
        } catch (const platform::Exception& e) {
            return e.message();
        }
        return QString();
    }
    const engine::TaskRow& row(int k) { return process.getTasks().Rows.at(k - 1); }
};

TEST_F(TaskExtraction, ReadsOnlyTheRequiredColumnsAndMarksBlankRows) {
    Configure(true, false, false, true, false); // entries 1, 2 and 3
    const std::vector<SheetTask> tasks = {
        {"Design", 1, 5, 40, 400, 2, 6, 50, 500, 0.5},
        {"Notes only", 0, 0, 0, 0, 3, 4, 8, 80, 1}, // only columns that are not required
        {"Build", 0, 9, 0, 0, 0, 0, 0, 0, 0},       // one required cell filled
    };
    ASSERT_EQ(Extract(Workbook(tasks, 2)), QString());
    const engine::TaskTable& table = process.getTasks();
    ASSERT_EQ(table.taskCount(), 5); // two formatted empty rows below the last task
    EXPECT_EQ(process.getResults().TaskCount, 5);
    EXPECT_EQ(row(1).BLStartText, QString::number(Mar(1)));
    EXPECT_EQ(row(1).BLFinishText, QString::number(Mar(5)));
    EXPECT_EQ(row(1).BLManHours, 40.0);
    // Entries that are not required keep their initial values.
    EXPECT_EQ(row(1).BLCost, 0.0);
    EXPECT_TRUE(row(1).StartText.isEmpty());
    EXPECT_EQ(row(1).ManHoursValue, 0.0);
    EXPECT_EQ(row(1).PctComplete, 0.0);

    const bool blank[] = {false, true, false, true, true};
    for (int k = 1; k <= 5; ++k) {
        EXPECT_EQ(row(k).Blank, blank[k - 1]) << k;
    }
    EXPECT_TRUE(table.FilterValues.empty());
    // One range read per required column, then the workbook is closed and Excel quit.
    EXPECT_EQ(fake::program().calls.count(QStringLiteral("Range.Value2")), 3);
    EXPECT_TRUE(fake::program().calls.contains(QStringLiteral("Workbook.Close")));
    EXPECT_TRUE(fake::program().quitCalled);
    EXPECT_TRUE(fake::program().lastOpen.readOnly);
    EXPECT_EQ(fake::program().lastOpen.fileName, path(QStringLiteral("plan.xlsx")));
    EXPECT_TRUE(progress.lines.join(QLatin1Char('\n'))
                    .contains(Format(UIT(txt::ExtractingDataSourceMapTask), {3, 3}) +
                              QLatin1Char(' ') + UIT(txt::Complete)));
}

TEST_F(TaskExtraction, QuantitiesAreReadLeniently) {
    Configure(false, true, false, true, true); // entries 5 to 9
    auto sheets = Workbook({{"A", 0, 0, 0, 0, 1, 2, 0, 0, 0},
                            {"B", 0, 0, 0, 0, 1, 2, 0, 0, 0},
                            {"C", 0, 0, 0, 0, 1, 2, 0, 0, 0}});
    auto& cells = sheets.front().cells;
    cells[{2, 8}] = 12.5;
    cells[{2, 9}] = QStringLiteral("(120)");
    cells[{2, 10}] = QStringLiteral("50%");
    cells[{3, 8}] = QStringLiteral(" +75 ");
    cells[{3, 9}] = QStringLiteral("lots");
    cells[{3, 10}] = automation::CellError{QStringLiteral("#N/A")};
    cells[{4, 8}] = true;
    cells[{4, 10}] = 0.25;
    ASSERT_EQ(Extract(std::move(sheets)), QString());
    EXPECT_EQ(row(1).ManHoursValue, 12.5);
    EXPECT_EQ(row(1).CostValue, -120.0);
    EXPECT_EQ(row(1).PctComplete, 50.0);
    EXPECT_EQ(row(2).ManHoursValue, 75.0);
    EXPECT_EQ(row(2).CostValue, 0.0);
    EXPECT_EQ(row(2).PctComplete, 0.0);
    EXPECT_EQ(row(3).ManHoursValue, 0.0);
    EXPECT_EQ(row(3).PctComplete, 0.25);
    EXPECT_FALSE(row(3).Blank);
}

TEST_F(TaskExtraction, FilterColumnsAreReadAsDisplayedTexts) {
    Configure(true, false, false, true, false);
    AddFilterRow(QStringLiteral("A"), 0, QStringLiteral("Design"));
    AddFilterRow(QStringLiteral("D"), 7, QString(), false);
    ASSERT_EQ(Extract(Workbook(
                  {{"Design", 1, 5, 40, 0, 0, 0, 0, 0, 0}, {nullptr, 2, 6, 0, 0, 0, 0, 0, 0, 0}})),
              QString());
    const auto& values = process.getTasks().FilterValues;
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[0], (std::vector<QString>{QStringLiteral("Design"), QString()}));
    EXPECT_EQ(values[1], (std::vector<QString>{QStringLiteral("40"), QString()}));
    EXPECT_TRUE(progress.lines.join(QLatin1Char('\n'))
                    .contains(Format(UIT(txt::ExtractingDataSourceFilterTask), {2, 2})));
}

// A number in a date column is a date whatever its digits, the first months of 1900 included:
// each is the day the spreadsheet shows for it (its 29 February 1900, which the calendar lacks,
// is taken as 1 March), and a text holding a number is read as that number whatever its length.
// No day before 1 January 1900 is a date, typed or a number below 1.
TEST_F(TaskExtraction, NumbersInDateColumnsAreTheDaysTheSpreadsheetShows) {
    Configure(true, false, false, true, false); // Baseline Start, Finish and Man Hours
    const struct {
        automation::Value start;
        const char* shown; // nullptr: the task is invalid
    } cases[] = {
        {1.0, "01-Jan-1900"},
        {31.0, "31-Jan-1900"},
        {59.0, "28-Feb-1900"},
        {60.0, "01-Mar-1900"},
        {61.0, "01-Mar-1900"},
        {70.0, "10-Mar-1900"},
        {99.5, "08-Apr-1900"},
        {100.0, "09-Apr-1900"},
        {103.0, "12-Apr-1900"},
        {QStringLiteral("61"), "01-Mar-1900"},
        {QStringLiteral("1"), "01-Jan-1900"},
        {0.0, nullptr},
        {0.5, nullptr},
        {-1.0, nullptr},
        {-5.0, nullptr},
        {QStringLiteral("31.0"), "31-Jan-1900"},
        {QStringLiteral("60.0"), "01-Mar-1900"},
        {QStringLiteral("1.5"), "01-Jan-1900"},
        {QStringLiteral("-5.0"), nullptr},
        {QStringLiteral("0.75"), nullptr},
        {QStringLiteral("31-Dec-1899"), nullptr},
        {QStringLiteral("1899-12-30 12:00"), nullptr},
        {QStringLiteral("01-Jan-1900"), "01-Jan-1900"},
    };
    fake::Sheet sheet = Workbook({}).front();
    int r = 1;
    for (const auto& c : cases) {
        ++r;
        sheet.cells[{r, 2}] = c.start;
        sheet.cells[{r, 3}] = 103.0;
        sheet.cells[{r, 4}] = 8.0;
    }
    sheet.lastRow = r;
    ASSERT_EQ(Extract({sheet, fake::Sheet(QStringLiteral("Project Summary")),
                       fake::Sheet(QStringLiteral("Chart Data"))}),
              QString());
    process.ValidateTasks(engine::DataSet::Baseline);
    const engine::RunResults& results = process.getResults();
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        const auto& c = cases[k];
        const engine::TaskState& task = results.Tasks.at(k);
        const std::string what = automation::valueToText(c.start).toStdString();
        ASSERT_EQ(task.Valid[engine::Index(engine::DataSet::Baseline)], c.shown != nullptr) << what;
        if (c.shown != nullptr) {
            EXPECT_EQ(engine::DayText(task.BLStart), QString::fromLatin1(c.shown)) << what;
            EXPECT_EQ(engine::DayText(task.BLFinish), QStringLiteral("12-Apr-1900")) << what;
        }
    }
    EXPECT_EQ(engine::DayText(results.set(engine::DataSet::Baseline).FirstStart),
              QStringLiteral("01-Jan-1900"));
}

// The typed dates of a task list are read as the locale's forms write them: a text only another
// order of day and month reads is no date, its task left out, never a reason to read the others
// so; number cells are the days they show. Where the locale writes both orders (es_PR), a list
// holding dates only day first beside dates only month first is refused as it is read, before
// anything is written, naming the first cell of each.
TEST_F(TaskExtraction, TheTypedDatesOfAListAreReadInTheLocalesOrdersOrRefused) {
    const BuiltLocales locales({QStringLiteral("es_PR")});
    Configure(true, false, false, true, false); // Baseline Start, Finish and Man Hours
    const auto refusal = [&](const char* dayFirst, const char* monthFirst) {
        return QStringList(
                   {QStringLiteral("The dates of the Task Worksheet are written with the "
                                   "day and the month in both orders."),
                    QString(), QString::fromLatin1(dayFirst), QString::fromLatin1(monthFirst),
                    QString(), QStringLiteral("Task Worksheet: Tasks"), QString(),
                    QStringLiteral("Data Source File: ") + path(QStringLiteral("plan.xlsx")),
                    QString(),
                    QStringLiteral("Please write every date of the Task Worksheet with the "
                                   "day and the month in one order.")})
            .join(QStringLiteral("\r\n"));
    };
    using Read = std::optional<std::pair<int, int>>;
    const struct {
        const char* locale;
        std::vector<std::pair<automation::Value, automation::Value>> dates;
        std::vector<Read> read; // the days of each task, nothing for a task left out
        QString error;
    } cases[] = {
        {"en_US",
         {{QStringLiteral("01/03/2026"), QStringLiteral("22/03/2026")},
          {double(Day(2026, 3, 1)), QStringLiteral(" 3/03/26 ")},
          {QStringLiteral("01/03/2026"), QStringLiteral("01/04/2026")}},
         {std::nullopt, Read({Day(2026, 3, 1), Day(2026, 3, 3)}),
          Read({Day(2026, 1, 3), Day(2026, 1, 4)})},
         QString()},
        {"en_GB",
         {{QStringLiteral("01/03/2026"), QStringLiteral("3/22/2026")},
          {QStringLiteral("2026-01-02"), QStringLiteral("02-Jan-2026")},
          {QStringLiteral("01/03/2026"), QStringLiteral("01/04/2026")}},
         {std::nullopt, Read({Day(2026, 1, 2), Day(2026, 1, 2)}),
          Read({Day(2026, 3, 1), Day(2026, 4, 1)})},
         QString()},
        {"es_PR.UTF-8",
         {{QStringLiteral("01/03/26"), QStringLiteral("22/03/26")},
          {QStringLiteral("01/03/26"), QStringLiteral("01/04/26")}},
         {Read({Day(2026, 3, 1), Day(2026, 3, 22)}), Read({Day(2026, 3, 1), Day(2026, 4, 1)})},
         QString()},
        {"es_PR.UTF-8",
         {{QStringLiteral("01/03/26"), QStringLiteral("22/03/26")},
          {QStringLiteral("3/22/26"), QStringLiteral("3/23/26")}},
         {},
         refusal("Cell C2: \"22/03/26\" is a date only with the day before the month.",
                 "Cell B3: \"3/22/26\" is a date only with the month before the day.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        if (QByteArray(c.locale).contains('.') && locales.built().isEmpty()) {
            continue; // localedef is not there
        }
        const TypedInLocale typed(c.locale);
        fake::Sheet sheet = Workbook({}).front();
        int r = 1;
        for (const auto& [start, finish] : c.dates) {
            ++r;
            sheet.cells[{r, 2}] = start;
            sheet.cells[{r, 3}] = finish;
            sheet.cells[{r, 4}] = 8.0;
        }
        sheet.lastRow = r;
        const QString error = Extract({sheet, fake::Sheet(QStringLiteral("Project Summary")),
                                       fake::Sheet(QStringLiteral("Chart Data"))});
        EXPECT_EQ(error, c.error);
        if (!error.isEmpty()) {
            continue;
        }
        process.ValidateTasks(engine::DataSet::Baseline);
        const engine::RunResults& results = process.getResults();
        ASSERT_EQ(results.Tasks.size(), c.read.size());
        for (std::size_t k = 0; k < c.read.size(); ++k) {
            EXPECT_EQ(results.Tasks[k].Valid[0], c.read[k].has_value()) << k;
            if (c.read[k]) {
                EXPECT_EQ(results.Tasks[k].BLStart, c.read[k]->first) << k;
                EXPECT_EQ(results.Tasks[k].BLFinish, c.read[k]->second) << k;
            }
        }
    }
}

// Formulas a script wrote without their results read as empty: a date would leave its task out,
// a quantity count as 0. Where the run reads them, they are named with what to do.
TEST_F(TaskExtraction, FormulasNeverCalculatedAreNamedWhereTheRunReadsThem) {
    const auto refusal = [&](const QString& field, const QString& cells) {
        return QStringList(
                   {QStringLiteral("The Task Worksheet holds formulas whose results were "
                                   "never calculated."),
                    QString(), field, cells, QString(), QStringLiteral("Task Worksheet: Tasks"),
                    QString(),
                    QStringLiteral("Data Source File: ") + path(QStringLiteral("plan.xlsx")),
                    QString(),
                    QStringLiteral("Please open the Data Source File in a spreadsheet "
                                   "program and save it, so that the results of its "
                                   "formulas are stored.")})
            .join(QStringLiteral("\r\n"));
    };
    const struct {
        std::set<std::pair<int, int>> uncalculated;
        bool filterOnName; // from this case on
        QString message;
    } cases[] = {
        {{{4, 8}, {3, 8}},
         false,
         refusal(QStringLiteral("Man Hours Task Field: H"),
                 QStringLiteral("Formulas without results: 2, the first in cell H3."))},
        {{{2, 3}},
         false,
         refusal(QStringLiteral("Baseline Finish Date Task Field: C"),
                 QStringLiteral("Formulas without results: 1, the first in cell C2."))},
        // Columns the run does not read: Cost is not graphed, the names are not filtered on.
        {{{2, 9}, {3, 1}}, false, QString()},
        {{{3, 1}},
         true,
         refusal(QStringLiteral("Task Field: A"),
                 QStringLiteral("Formulas without results: 1, the first in cell A3."))},
    };
    Configure(true, true, true, true, false);
    for (const auto& c : cases) {
        fake::program() = fake::Program{};
        if (c.filterOnName) {
            AddFilterRow(QStringLiteral("A"), 12, QStringLiteral("i"));
        }
        auto sheets = Workbook({{"Design", 1, 5, 40, 0, 2, 6, 50, 0, 0.5},
                                {"Build", 6, 9, 20, 0, 7, 9, 10, 0, 0},
                                {"Test", 9, 9, 8, 0, 9, 9, 8, 0, 0}});
        sheets.front().uncalculated = c.uncalculated;
        EXPECT_EQ(Extract(std::move(sheets)), c.message);
    }
}

// As a script writes them: dates and quantities that are formulas, without their results.
TEST_F(TaskExtraction, TheBuiltInEngineTellsFormulasWithoutResultsFromEmptyCells) {
    automation::setApplicationFactory(nullptr);
    std::string rows = R"(<row r="1"><c r="A1" t="inlineStr"><is><t>Task</t></is></c></row>)";
    for (int r = 2; r <= 4; ++r) {
        const std::string n = std::to_string(r);
        rows += "<row r=\"" + n + "\"><c r=\"B" + n + "\"><v>44256</v></c><c r=\"C" + n +
                "\"><f>B" + n + "+3</f></c><c r=\"D" + n + "\"><f>C" + n + "-B" + n + "</f>" +
                (r == 3 ? "<v>3</v>" : "") + "</c></row>";
    }
    wbtest::writeWorkbook(path(QStringLiteral("plan.xlsx")), rows);
    sd().SCF->setDSF_TaskWS(QStringLiteral("Sheet1"));
    Configure(true, false, false, true, false); // entries 1, 2 and 3: columns B, C and D
    process.LoadRunSettings(1);
    QString message;
    try {
        XL->StartExcel(false);
        process.ExtractTasks();
    } catch (const platform::Exception& e) {
        message = e.message();
    }
    EXPECT_TRUE(message.contains(QStringLiteral("\r\nBaseline Finish Date Task Field: C\r\n"
                                                "Formulas without results: 3, the first in cell "
                                                "C2.\r\n")))
        << message.toStdString();
}

TEST_F(TaskExtraction, AWorksheetWithoutTaskRowsRaisesTheNoTasksError) {
    const QString message = Extract(Workbook({}));
    EXPECT_EQ(message,
              QStringList({Format(UIT(txt::DoesNotContainAnyTasks), {UIT(txt::TaskWorksheet_750)}),
                           QString(),
                           Format(QStringLiteral("%s: %s"), {UIT(txt::TaskWorksheet_750), "Tasks"}),
                           QString(),
                           Format(UIT(txt::PleaseSelectValid_1462), {UIT(txt::TaskWorksheet_750)})})
                  .join(QStringLiteral("\r\n")));
}

// A header row that leaves no task row within the sheet is refused before any row is counted or
// read, whatever loaded it: the extreme ones would overflow the row numbers or ask for billions
// of task rows. One below the last row of the sheet's used range is named with that row; one on
// it leaves the sheet without tasks.
TEST_F(TaskExtraction, AHeaderRowOutsideTheSheetIsRefusedBeforeAnyRowIsRead) {
    const QString caption = UIT(txt::TaskHeaderRow_751);
    const auto refusal = [&](int row) {
        return QStringList(
                   {Format(UIT(txt::IsInvalid), {caption}), QString(),
                    Format(UIT(txt::ValidRange), {1, 1048575}), QString(),
                    Format(QStringLiteral("%s: %s"), {caption, QString::number(row)}), QString(),
                    Format(QStringLiteral("%s: %s"),
                           {UIT(txt::DataSourceFile_747), path(QStringLiteral("plan.xlsx"))}),
                    QString(), Format(UIT(txt::PleaseEnterValid), {caption})})
            .join(QStringLiteral("\r\n"));
    };
    const QString noTasks = Format(UIT(txt::DoesNotContainAnyTasks), {UIT(txt::TaskWorksheet_750)});
    const auto belowSheet = [&](int row) {
        return QStringList(
                   {Format(UIT(txt::RowIsBelowLastRow),
                           {caption, row, UIT(txt::TaskWorksheet_750), 2}),
                    QString(),
                    Format(QStringLiteral("%s: %s"), {UIT(txt::TaskWorksheet_750), "Tasks"}),
                    QString(),
                    Format(QStringLiteral("%s: %s"),
                           {UIT(txt::DataSourceFile_747), path(QStringLiteral("plan.xlsx"))}),
                    QString(), Format(UIT(txt::PleaseEnterValid), {caption})})
            .join(QStringLiteral("\r\n"));
    };
    enum class Outcome { Refused, BelowSheet, NoTasks, Extracted };
    const struct {
        int row;
        Outcome outcome;
    } cases[] = {
        {2147483647, Outcome::Refused}, {-2147483000, Outcome::Refused},
        {-1, Outcome::Refused},         {0, Outcome::Refused},
        {1048577, Outcome::Refused},    {1048576, Outcome::Refused}, // the sheet's last row
        {1048575, Outcome::BelowSheet}, {3, Outcome::BelowSheet},
        {2, Outcome::NoTasks},          {1, Outcome::Extracted},
    };
    for (const auto& c : cases) {
        fake::program() = fake::Program{};
        sd().SCF->setDSF_THR(c.row);
        const QString message = Extract(Workbook({{"Design", 1, 5, 40, 0, 0, 0, 0, 0, 0}}));
        switch (c.outcome) {
        case Outcome::Refused:
            EXPECT_EQ(message, refusal(c.row)) << c.row;
            EXPECT_FALSE(fake::program().calls.contains(QStringLiteral("Range.Value2"))) << c.row;
            EXPECT_TRUE(process.getTasks().Rows.empty()) << c.row;
            break;
        case Outcome::BelowSheet:
            EXPECT_EQ(message, belowSheet(c.row)) << c.row;
            EXPECT_FALSE(fake::program().calls.contains(QStringLiteral("Range.Value2"))) << c.row;
            break;
        case Outcome::NoTasks:
            EXPECT_TRUE(message.startsWith(noTasks)) << c.row << message.toStdString();
            break;
        case Outcome::Extracted:
            EXPECT_EQ(message, QString()) << c.row;
            EXPECT_EQ(process.getTasks().taskCount(), 1) << c.row;
            break;
        }
    }
}

TEST_F(TaskExtraction, AMissingTaskWorksheetClosesTheWorkbookAndQuitsExcel) {
    sd().SCF->setDSF_TaskWS(QStringLiteral("Schedule"));
    const QString message = Extract(Workbook({{"Design", 1, 5, 40, 0, 0, 0, 0, 0, 0}}));
    EXPECT_EQ(
        message,
        QStringList({Format(UIT(txt::WasNotFound),
                            {UIT(txt::TaskWorksheet_750), UIT(txt::DataSourceFile_747)}),
                     QString(),
                     Format(QStringLiteral("%s: %s"), {UIT(txt::TaskWorksheet_750), "Schedule"}),
                     QString(),
                     Format(QStringLiteral("%s: %s"),
                            {UIT(txt::DataSourceFile_747), path(QStringLiteral("plan.xlsx"))})})
            .join(QStringLiteral("\r\n")));
    const QStringList& calls = fake::program().calls;
    EXPECT_TRUE(calls.contains(QStringLiteral("Workbook.Close")));
    EXPECT_TRUE(fake::program().quitCalled);
    EXPECT_FALSE(calls.contains(QStringLiteral("Range.Value2")));
}

} // namespace
} // namespace enginetest
