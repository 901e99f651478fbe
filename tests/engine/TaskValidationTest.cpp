/*
 * Tests date-text parsing, the per-data-set validation of task rows, and the check that follows
 * it. ParseDateText and its helpers turn cell texts into serial day numbers. ValidateTasks then
 * fills one DataSet's part of RunResults from a TaskTable: valid and invalid counts, durations,
 * rates, first start and last finish. It raises a platform::Exception when a quantity's sum cannot
 * be calculated. CheckValidTasks reads the ValidTasks counts those earlier calls left in
 * RunResults, so every test validates the sets it needs before calling it. Progress lines are
 * captured through RecordingProgress behind a StageProgress.
 */
#include "engine/TaskValidation.h"
#include "CalcFixtures.h"
#include "RecordingProgress.h"
#include "engine/DateText.h"
#include "engine/TaskFilter.h"
#include "platform/Exception.h"

#include <QDate>
#include <QLocale>
#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace engine;
using namespace enginetest;

// Each case pairs a cell text with the serial day expected. 01-Mar-2021 is day 44256 here, and a
// fraction is the time of day: "2021-03-01 18:00" gives 44256 + 18/24 = 44256.75. The cases show
// that surrounding spaces, a lowercase month and a single-digit day all still read.
TEST(DateText, ConvertsTheTextsOfDateCells) {
    struct Case {
        const char* text;
        double value; // NAN: no date
    };
    // The refused texts are an impossible calendar day (31-Feb), a date followed by other words,
    // the empty text, a plain word, and a number (1e300) far beyond any day.
    const Case cases[] = {
        {"44256", 44256.0},
        {"44256.75", 44256.75},
        {"01-Mar-2021", 44256.0},
        {"1-mar-2021", 44256.0},
        {"  01-Mar-2021  ", 44256.0},
        {"2021-03-01", 44256.0},
        {"2021-03-01 18:00", 44256.75},
        {"01-Mar-2021 06:00:00", 44256.25},
        {"31-Feb-2021", NAN},
        {"Mar 2021 soon", NAN},
        {"", NAN},
        {"TBA", NAN},
        {"1e300", NAN},
    };
    for (const Case& c : cases) {
        const std::optional<double> value = ParseDateText(QString::fromUtf8(c.text));
        // NAN never compares equal to itself, so std::isnan is what tells the refused cases apart.
        if (std::isnan(c.value)) {
            EXPECT_FALSE(value.has_value()) << c.text;
        } else {
            // ASSERT ends the test here, so the optional is never dereferenced when it is empty.
            ASSERT_TRUE(value.has_value()) << c.text;
            EXPECT_DOUBLE_EQ(*value, c.value) << c.text;
        }
    }
    // The validation's test reads a number whatever its length.
    EXPECT_EQ(DateOfText(QStringLiteral(" 12 ")), 13.0);
    // A three-digit number is accepted too, as the comment above says: the test does not depend on
    // the text's length.
    EXPECT_TRUE(DateOfText(QStringLiteral("123")).has_value());
    // WholeDay(-1.5) is -1 and not -2, so the fraction is cut toward zero rather than floored.
    EXPECT_EQ(WholeDay(-1.5), -1);
    // The day comes out with two digits and the month with three letters, as in the cell texts of
    // the first table.
    EXPECT_EQ(DayText(Day(2026, 12, 9)), QStringLiteral("09-Dec-2026"));
}

// Covers dates with clock times in several forms, and the refusal of texts past a length limit
// however well they begin.
TEST(DateText, ReadsRealDatesWithTimesAndRefusesLongTextsAtOnce) {
    const QDate longDay(2021, 9, 29);
    // The expected day number for this case is computed from the 1899-12-30 epoch below, so it
    // holds for whatever long format the system locale uses.
    const QString longDate = QLocale::system().toString(longDay, QLocale::LongFormat);
    QString repeatedDates;
    // The loop stops at the first size of 32755 or more. Each chunk is 12 characters, so 2730
    // chunks give 32760 characters.
    while (repeatedDates.size() < 32755) {
        repeatedDates += QStringLiteral("01-Mar-2021 ");
    }
    // For "1 March 2021 6:30 PM" the 12-hour clock adds 18.5/24 of a day. Twenty spaces between
    // date and time are accepted, but 32000 spaces are not. 23:59:59.999 is 86399999 of the day's
    // 86400000 milliseconds.
    const struct {
        QString text;
        double value; // NAN: no date
    } cases[] = {
        {QStringLiteral("1 March 2021 6:30 PM"), 44256.0 + 18.5 / 24},
        {QStringLiteral("2021-03-01T18:00"), 44256.75},
        {QStringLiteral("01-Mar-2021") + QString(20, u' ') + QStringLiteral("06:00"), 44256.25},
        {longDate + QStringLiteral(" 23:59:59.999"),
         double(QDate(1899, 12, 30).daysTo(longDay)) + 86399999.0 / 86400000.0},
        // No date text is this long, however it begins.
        {QStringLiteral("01-Mar-2021") + QString(32000, u' ') + QStringLiteral("06:00"), NAN},
        {repeatedDates, NAN},
        {QStringLiteral("Planned ") + QString(32767 - 8, u'T'), NAN},
        {QStringLiteral("46027.") + QString(32000, u'0'), NAN},
    };
    // EXPECT_NEAR with 1e-9 allows for the rounding of a time of day stored as a fraction of a
    // day.
    for (const auto& c : cases) {
        const std::optional<double> value = ParseDateText(c.text);
        if (std::isnan(c.value)) {
            // Only the first 40 characters are printed, so a failure does not dump a
            // 32000-character text.
            EXPECT_FALSE(value.has_value()) << c.text.left(40).toStdString();
        } else {
            ASSERT_TRUE(value.has_value()) << c.text.toStdString();
            EXPECT_NEAR(*value, c.value, 1e-9) << c.text.toStdString();
        }
    }
}

// One row's verdict. start and finish are written to both the actual and baseline texts, pct is
// the percent complete as a fraction, and duration is checked only when valid is true.
struct ValidationCase {
    const char* what;
    QString start;
    QString finish;
    double pct;
    bool valid;
    int duration;
};

// "four days" (3 to 6 Mar) gives 4, so both ends count. 44258.9 to 44259.1 gives 2, since only the
// whole days 44258 and 44259 count. A pct of 0.5 or 1.0 is accepted, while 1.5 and -0.1 are
// refused.
TEST(TaskValidation, DecidesWhichTasksAreValid) {
    const ValidationCase cases[] = {
        {"one day", MarText(3), MarText(3), 0.5, true, 1},
        {"four days", MarText(3), MarText(6), 0.5, true, 4},
        {"time of day dropped", QStringLiteral("44258.9"), QStringLiteral("44259.1"), 0.5, true, 2},
        {"finish before start", MarText(4), MarText(3), 0.5, false, 0},
        {"empty start", QString(), MarText(3), 0.5, false, 0},
        {"blank start", QStringLiteral("   "), MarText(3), 0.5, false, 0},
        {"start no date", QStringLiteral("next week"), MarText(3), 0.5, false, 0},
        {"day zero", QStringLiteral("0.25"), MarText(3), 0.5, false, 0},
        {"short text", QStringLiteral("5x"), MarText(3), 0.5, false, 0},
        {"short number: 5 Jan 1900", QStringLiteral("5"), MarText(3), 0.5, true, Mar(3) - 5},
        {"pct above 1", MarText(3), MarText(3), 1.5, false, 0},
        {"pct below 0", MarText(3), MarText(3), -0.1, false, 0},
        {"pct 0 and 1", MarText(3), MarText(4), 1.0, true, 2},
    };
    for (const ValidationCase& c : cases) {
        TaskTable table;
        // The case's texts replace the row's start and finish texts below, for both the actual and
        // baseline fields.
        TaskRow row = Task(0, 0, 0, 0, 0, 0, 40, 80, c.pct);
        row.StartText = c.start;
        row.FinishText = c.finish;
        row.BLStartText = c.start;
        row.BLFinishText = c.finish;
        row.BLManHours = 40;
        table.Rows = {row};
        RunOptions options = AllSetsOptions(5);
        RunResults results;
        RecordingProgress sink;
        StageProgress progress(sink);
        ValidateTasks(DataSet::Actual, options, table, results, progress);
        // The test expects exactly one of ValidTasks and InvalidTasks to count the single row.
        EXPECT_EQ(results.set(DataSet::Actual).ValidTasks, c.valid ? 1 : 0) << c.what;
        EXPECT_EQ(results.set(DataSet::Actual).InvalidTasks, c.valid ? 0 : 1) << c.what;
        // Valid[1] is the flag this test reads for the Actual set's verdict on the row.
        EXPECT_EQ(results.Tasks[0].Valid[1], c.valid) << c.what;
        if (c.valid) {
            EXPECT_EQ(results.set(DataSet::Actual).Tasks[0].Duration, c.duration) << c.what;
        }
        // Baseline never checks the percent complete; Target only for Expended To Date.
        const bool datesValid =
            c.valid || QString::fromUtf8(c.what).startsWith(QStringLiteral("pct"));
        // For these later sets, the cases made invalid only by pct still count as valid.
        ValidateTasks(DataSet::Baseline, options, table, results, progress);
        EXPECT_EQ(results.set(DataSet::Baseline).ValidTasks, datesValid ? 1 : 0) << c.what;
        ValidateTasks(DataSet::Target, options, table, results, progress);
        EXPECT_EQ(results.set(DataSet::Target).ValidTasks, datesValid ? 1 : 0) << c.what;
        // With this flag set, Target checks the percent complete as well, so its count falls back
        // to c.valid.
        options.CostExpendedToDate = true;
        ValidateTasks(DataSet::Target, options, table, results, progress);
        EXPECT_EQ(results.set(DataSet::Target).ValidTasks, c.valid ? 1 : 0) << c.what;
    }
}

// Worked numbers for Baseline: task 0 runs 1 to 4 Mar (4 days) with 40 man hours, so its rate is
// 10. Task 2 runs 5 to 6 Mar with a cost of 40, so its cost rate is 20. The first start is the
// earliest start (1 Mar) and the last finish the latest finish (6 Mar).
TEST(TaskValidation, QuantitiesRatesAndExpendedToDate) {
    TaskTable table;
    table.Rows = {Task(1, 4, 40, 400, 1, 5, 50, 500, 1.0), Task(3, 3, 10, 100, 4, 6, 30, 60, 0.5),
                  Task(5, 6, 20, 40, 8, 9, 20, 40, 0.0)};
    RunOptions options = AllSetsOptions(5);
    RunResults results;
    RecordingProgress sink;
    StageProgress progress(sink);

    ValidateTasks(DataSet::Baseline, options, table, results, progress);
    const DataSetResult& bl = results.set(DataSet::Baseline);
    ASSERT_EQ(bl.ValidTasks, 3);
    EXPECT_EQ(bl.Tasks[0].Duration, 4);
    EXPECT_DOUBLE_EQ(bl.Tasks[0].ManHoursRate, 10.0);
    EXPECT_DOUBLE_EQ(bl.Tasks[2].CostRate, 20.0);
    EXPECT_EQ(bl.FirstStart, Mar(1));
    EXPECT_EQ(bl.LastFinish, Mar(6));
    EXPECT_EQ(results.Tasks[1].BLStart, Mar(3));

    // Expended To Date man hours: the column holds what was spent; the task total is derived.
    options.MHExpendedToDate = true;
    // Task 1 has 30 hours spent at 0.5 complete, so its total is 30 / 0.5 = 60. Spread over its
    // three days (4 to 6 Mar), that gives a rate of 20.
    ValidateTasks(DataSet::Target, options, table, results, progress);
    const DataSetResult& tgt = results.set(DataSet::Target);
    ASSERT_EQ(tgt.ValidTasks, 3);
    EXPECT_DOUBLE_EQ(tgt.Tasks[1].ManHours, 60.0);
    EXPECT_DOUBLE_EQ(tgt.Tasks[1].ManHoursRate, 20.0);
    EXPECT_DOUBLE_EQ(tgt.Tasks[2].ManHours, 0.0); // 0% complete
    EXPECT_DOUBLE_EQ(tgt.Tasks[1].Cost, 60.0);    // cost stays a task total
    // The derived total is expected in the per-task results as well as in the Target set's tasks.
    EXPECT_DOUBLE_EQ(results.Tasks[1].ManHours, 60.0);

    ValidateTasks(DataSet::Actual, options, table, results, progress);
    const DataSetResult& act = results.set(DataSet::Actual);
    // The Actual set keeps the row's percent complete as given.
    EXPECT_DOUBLE_EQ(act.Tasks[1].PctComplete, 0.5);
    EXPECT_DOUBLE_EQ(act.Tasks[1].ManHoursRate, 0.0); // set by the cut off stage

    // Quantities not graphed are 0.
    options.GraphCost = false;
    ValidateTasks(DataSet::Baseline, options, table, results, progress);
    EXPECT_DOUBLE_EQ(results.set(DataSet::Baseline).Tasks[0].Cost, 0.0);

    // The first two progress lines are the task count, then the date processing, each ending in
    // "Complete.".
    EXPECT_EQ(sink.lines.first(),
              QStringLiteral("Validating Task (Baseline S Curve): 3 of 3... Complete."));
    EXPECT_EQ(sink.lines.at(1),
              QStringLiteral("Processing Start and Finish Dates (Baseline S Curve)... Complete."));
}

// The first filter value column reads a, blank, b, a. Only tasks 1 and 4 match the filter, and
// task 4's zero day makes it invalid.
TEST(TaskValidation, BlankAndFilteredOutRows) {
    TaskTable table;
    table.Rows = {Task(1, 2, 1, 1, 1, 2, 1, 1, 0), TaskRow(), Task(1, 2, 1, 1, 1, 2, 1, 1, 0),
                  Task(0, 2, 1, 1, 1, 2, 1, 1, 0)};
    table.Rows[1].Blank = true;
    table.FilterValues = {TextVector({"a", "", "b", "a"})};
    RunOptions options = AllSetsOptions(5);
    options.FilterEnabled = true;
    RunResults results;
    RecordingProgress sink;
    StageProgress progress(sink);
    // FilterTasks must run first: validation reads which rows the filter kept from the results it
    // leaves.
    FilterTasks(options, table, {{0, 0, QStringLiteral("a"), true}}, results, progress, true);
    ValidateTasks(DataSet::Baseline, options, table, results, progress);
    // Task 3 does not match: neither valid nor invalid. The blank row and task 4 are invalid.
    EXPECT_EQ(results.set(DataSet::Baseline).ValidTasks, 1);
    EXPECT_EQ(results.set(DataSet::Baseline).InvalidTasks, 2);
    // A second validation does not count the blank row twice.
    ValidateTasks(DataSet::Baseline, options, table, results, progress);
    EXPECT_EQ(results.set(DataSet::Baseline).InvalidTasks, 2);
}

// With no valid task, the first start and last finish fall back to the options' report date.
TEST(TaskValidation, NoValidTaskLeavesTheReportDate) {
    TaskTable table;
    table.Rows = {Task(0, 0, 0, 0, 0, 0, 0, 0, 0)};
    RunOptions options = AllSetsOptions(5);
    RunResults results;
    RecordingProgress sink;
    StageProgress progress(sink);
    ValidateTasks(DataSet::Baseline, options, table, results, progress);
    EXPECT_EQ(results.set(DataSet::Baseline).FirstStart, options.ReportDate);
    EXPECT_EQ(results.set(DataSet::Baseline).LastFinish, options.ReportDate);
}

// Expected messages name the quantity's column, its largest value and that value's sheet row,
// where the first task is row 2. In case one, two values of 1e308 sum past the largest double. In
// case two, 5 - 1e308 + 1e307 stays in range, yet the error is still expected and names the value
// of largest magnitude. In case three, 1e300 man hours at 1e-10 complete derive a total of 1e310,
// so the message also names the % Complete column. Sums of ±2e307 pass, and an invalid task's
// 1e308 is not summed.
TEST(TaskValidation, QuantitiesWhoseSumsCannotBeCalculatedAreRefusedAsTheDataSources) {
    const QString tail =
        QStringLiteral("\r\n\r\nTask Worksheet: Tasks\r\n\r\n"
                       "Data Source File: /data/project.xlsx\r\n\r\n"
                       "Please check the Data Source File, and/or Data Source Map.");
    const struct {
        const char* what;
        DataSet set;
        bool mhExpendedToDate;
        std::vector<TaskRow> rows;
        // When no exception is raised, error stays an empty QString, which matches the valid
        // cases.
        QString error; // empty: the tasks are valid
    } cases[] = {
        {"two Baseline quantities whose sum overflows",
         DataSet::Baseline,
         false,
         {Task(1, 2, 1e308, 1, 1, 2, 1, 1, 0.5), Task(1, 2, 1e308, 1, 1, 2, 1, 1, 0.5)},
         QStringLiteral("The Baseline Man Hours values of the Tasks in the Task Worksheet add up "
                        "to more than can be calculated.\r\n\r\n"
                        "Baseline Man Hours Task Field: D\r\n"
                        "Largest Value: 1E+308 in Row 2.") +
             tail},
        {"the row of the largest value",
         DataSet::Target,
         false,
         {Task(1, 2, 1, 1, 1, 2, 1, 5, 0.5), Task(1, 2, 1, 1, 1, 2, 1, -1e308, 0.5),
          Task(1, 2, 1, 1, 1, 2, 1, 1e307, 0.5)},
         QStringLiteral("The Cost values of the Tasks in the Task Worksheet add up to more than "
                        "can be calculated.\r\n\r\n"
                        "Cost Task Field: I\r\n"
                        "Largest Value: -1E+308 in Row 3.") +
             tail},
        {"a task total derived by its percent complete",
         DataSet::Actual,
         true,
         {Task(1, 2, 1, 1, 1, 2, 1, 1, 0.5), Task(1, 2, 1, 1, 1, 2, 1e300, 1, 1e-10)},
         QStringLiteral("The Man Hours values of the Tasks in the Task Worksheet add up to more "
                        "than can be calculated.\r\n\r\n"
                        "Man Hours Task Field: H\r\n"
                        "% Complete Task Field: J\r\n"
                        "Largest Value: 1E+300 in Row 3.") +
             tail},
        {"large quantities whose sums the run can take",
         DataSet::Target,
         false,
         {Task(1, 2, 1, 1, 1, 2, 2e307, 1, 0.5), Task(1, 2, 1, 1, 1, 2, -2e307, 1, 0.5)},
         QString()},
        {"an invalid task's quantity is not summed",
         DataSet::Baseline,
         false,
         {Task(1, 2, 1, 1, 1, 2, 1, 1, 0.5), Task(0, 2, 1e308, 1, 1, 2, 1, 1, 0.5)},
         QString()},
    };
    for (const auto& c : cases) {
        // Each case validates one set on a fresh table and fresh results, so no case's error
        // carries into the next.
        TaskTable table = MappedTable(c.rows);
        RunOptions options = AllSetsOptions(5);
        options.TaskWSDesc = QStringLiteral("Task Worksheet");
        options.TaskWSName = QStringLiteral("Tasks");
        options.MHExpendedToDate = c.mhExpendedToDate;
        RunResults results;
        RecordingProgress sink;
        StageProgress progress(sink);
        QString error;
        try {
            ValidateTasks(c.set, options, table, results, progress);
        } catch (const platform::Exception& e) {
            error = e.message();
        }
        EXPECT_EQ(error, c.error) << c.what;
    }
}

// generate picks which of the three sets a run makes, and valid gives each set's ValidTasks count.
// A run raises when no generated set has a valid task, and when no set is generated at all.
// Otherwise the warning key and line count depend on which generated sets have none.
TEST(CheckValidTasks, WarnsForSomeAndRaisesForAll) {
    struct Case {
        std::array<bool, 3> generate;
        std::array<int, 3> valid;
        bool raises;
        const char* key;
        int lines;
    };
    const Case cases[] = {
        {{true, true, true}, {1, 1, 1}, false, "", 0},
        {{true, true, false}, {0, 2, 0}, false, "UP005", 4},
        {{true, true, true}, {0, 0, 3}, false, "UP006", 7},
        {{true, false, true}, {2, 0, 0}, false, "UP007", 4},
        {{true, true, true}, {0, 0, 0}, true, "", 0},
        {{false, true, false}, {5, 0, 5}, true, "", 0},
        {{false, false, false}, {1, 1, 1}, true, "", 0},
    };
    for (const Case& c : cases) {
        RunOptions options = AllSetsOptions(5);
        options.Generate = c.generate;
        RunResults results;
        for (int s = 0; s < 3; ++s) {
            // std::array is indexed by std::size_t, hence the casts from the int loop counter.
            results.Sets[static_cast<std::size_t>(s)].ValidTasks =
                c.valid[static_cast<std::size_t>(s)];
        }
        RecordingProgress sink;
        StageProgress progress(sink);
        if (c.raises) {
            try {
                CheckValidTasks(QStringLiteral("Tasks"), options, results, progress);
                // ADD_FAILURE records the missing exception without leaving the loop, so the other
                // cases still run.
                ADD_FAILURE() << "no error";
            } catch (const platform::Exception& e) {
                EXPECT_EQ(e.message(),
                          QStringLiteral("Unable to extract any valid Tasks from the Data Source "
                                         "File.\r\n\r\nPlease check the Data Source File, and/or "
                                         "Data Source Map.\r\n\r\n/data/project.xlsx"));
            }
            // Raising cases have no warning to inspect.
            continue;
        }
        const ValidTasksWarning w =
            CheckValidTasks(QStringLiteral("Tasks"), options, results, progress);
        EXPECT_EQ(w.Key, QString::fromLatin1(c.key));
        EXPECT_EQ(w.Lines.size(), c.lines);
        // Every non-empty warning ends with the same advice line.
        if (c.lines > 0) {
            EXPECT_EQ(w.Lines.last(),
                      QStringLiteral(
                          "Please check the Data Source Map and Data Source Filter are correct."));
        }
    }
}

// A list none of whose typed dates reads in the user's locale says so, naming the first cell
// that does not with its text, and the form the locale writes; where one typed date reads, the
// message counts and names those that do not; dates held as numbers only leave the message as
// it was.
TEST(CheckValidTasks, NamesATypedDateTheLocaleCannotRead) {
    // The messages expected below name de_DE and give its dates' form as 22.03.26 (dd.MM.yy).
    const TypedInLocale typed("de_DE");
    const QString plain = QStringLiteral(
        "Unable to extract any valid Tasks from the Data Source File.\r\n\r\nPlease check the "
        "Data Source File, and/or Data Source Map.\r\n\r\n/data/project.xlsx");
    // Each row gets the same start and finish texts for both actual and baseline, so every set
    // sees the same dates.
    const auto row = [](const char* start, const char* finish) {
        TaskRow r = Task(0, 0, 0, 0, 0, 0, 1, 1, 0.5);
        r.BLStartText = r.StartText = QString::fromUtf8(start);
        r.BLFinishText = r.FinishText = QString::fromUtf8(finish);
        return r;
    };
    // Cell B3 is the start of the second task row, which is sheet row 3. In the second case the
    // finish 23.03.2026 reads and only the start does not, hence a count of 1; the task is still
    // left out, so none is valid and the check raises.
    const struct {
        const char* what;
        std::vector<TaskRow> rows;
        QString message;
    } cases[] = {
        {"no typed date reads",
         {row("", ""), row("22/03/2026", "23/03/2026"), row("24/03/2026", "25/03/2026")},
         QStringLiteral(
             "Unable to extract any valid Tasks from the Data Source File.\r\n\r\nNone of the "
             "dates typed in the Task Worksheet reads as a date of the user's locale (de_DE)."
             "\r\nCell B3: \"22/03/2026\" is no date as the locale writes dates, such as "
             "22.03.26 (dd.MM.yy).\r\n\r\nPlease check the Data Source File, and/or Data Source "
             "Map.\r\n\r\n/data/project.xlsx")},
        {"one typed date reads",
         {row("22/03/2026", "23.03.2026")},
         QStringLiteral(
             "Unable to extract any valid Tasks from the Data Source File.\r\n\r\nDates typed "
             "in the Task Worksheet that do not read as dates of the user's locale (de_DE): 1. "
             "Their Tasks are left out.\r\nCell B2: \"22/03/2026\" is no date as "
             "the locale writes dates, such as 22.03.26 (dd.MM.yy).\r\n\r\nPlease check the "
             "Data Source File, and/or Data Source Map.\r\n\r\n/data/project.xlsx")},
        {"no date typed", {row("", "")}, plain},
    };
    for (const auto& c : cases) {
        RunOptions options = AllSetsOptions(5);
        options.TaskWSDesc = QStringLiteral("Task Worksheet");
        TaskTable table = MappedTable(c.rows);
        RunResults results;
        RecordingProgress sink;
        StageProgress progress(sink);
        // Every set is validated first, because CheckValidTasks reads what all of them left in the
        // results.
        for (DataSet set : kDataSets) {
            ValidateTasks(set, options, table, results, progress);
        }
        try {
            CheckValidTasks(QStringLiteral("Tasks"), options, results, progress);
            ADD_FAILURE() << c.what << ": no error";
        } catch (const platform::Exception& e) {
            EXPECT_EQ(e.message(), c.message) << c.what;
        }
    }
}

} // namespace

namespace {

using namespace engine;
using namespace enginetest;

// A list some of whose typed dates do not read in the user's locale beside others that do warns
// after the validation, counting them and naming the first few with the form the locale writes:
// their tasks are left out. A list whose typed dates all read warns of nothing.
TEST(CheckValidTasks, NamesTheFirstTypedDatesTheLocaleCannotRead) {
    // The message text expected below names de_DE and its 22.03.26 (dd.MM.yy) form.
    const TypedInLocale typed("de_DE");
    const auto row = [](const char* start, const char* finish) {
        TaskRow r = Task(0, 0, 0, 0, 0, 0, 1, 1, 0.5);
        r.BLStartText = r.StartText = QString::fromUtf8(start);
        r.BLFinishText = r.FinishText = QString::fromUtf8(finish);
        return r;
    };
    // Builds the expected line for one unread cell, its address and text filled into the fixed
    // wording.
    const auto cellLine = [](const char* cell, const char* text) {
        return QStringLiteral("Cell %1: \"%2\" is no date as the locale writes dates, such as "
                              "22.03.26 (dd.MM.yy).")
            .arg(QLatin1String(cell), QLatin1String(text));
    };
    // In "two of six unread", 3/22/2026 (B3, a start) and "31.12.25 x" (C4, a finish, with
    // trailing text) are unread, while dd.MM.yyyy and dd.MM.yy read. An empty line then separates
    // the cell lines from the closing advice. ISO 2026-03-25 also reads, so the second case has no
    // lines.
    const struct {
        const char* what;
        std::vector<TaskRow> rows;
        QStringList lines;
    } cases[] = {
        {"two of six unread",
         {row("22.03.2026", "23.03.2026"), row("3/22/2026", "24.03.2026"),
          row("25.03.26", "31.12.25 x")},
         {QStringLiteral("Dates typed in the Task Worksheet that do not read as dates of the "
                         "user's locale (de_DE): 2. Their Tasks are left out."),
          cellLine("B3", "3/22/2026"), cellLine("C4", "31.12.25 x"), QString(),
          QStringLiteral("Please write these dates as the locale writes dates, or as numbers.")}},
        {"every date reads", {row("22.03.2026", "23.03.2026"), row("24.03.26", "2026-03-25")}, {}},
    };
    for (const auto& c : cases) {
        RunOptions options = AllSetsOptions(5);
        options.TaskWSDesc = QStringLiteral("Task Worksheet");
        TaskTable table = MappedTable(c.rows);
        RunResults results;
        RecordingProgress sink;
        StageProgress progress(sink);
        for (DataSet set : kDataSets) {
            ValidateTasks(set, options, table, results, progress);
        }
        const ValidTasksWarning w =
            CheckValidTasks(QStringLiteral("Tasks"), options, results, progress);
        EXPECT_EQ(w.Lines, c.lines) << c.what;
        // The key is set only when the warning has lines, and it is empty otherwise.
        EXPECT_EQ(w.Key, c.lines.isEmpty() ? QString() : QStringLiteral("UP027")) << c.what;
    }
}

} // namespace
