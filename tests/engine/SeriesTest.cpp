/*
 * Runs the calculation pipeline end to end on small task tables and checks the day-by-day series,
 * the task counts and totals of each data set, growth and slippage, the progress lines,
 * cancellation, and the refusal of percentages whose base is too small. Each test builds
 * RunOptions from the fixture and runs the stages through RunStages into a RunResults. It then
 * reads series rows through Row and the DataSetResult of each set. Progress goes through a
 * StageProgress that wraps a recording or null sink, so tests can assert on reported lines or
 * raise a cancel. The last test also fills the project summary to read its percentage items.
 */
#include "CalcFixtures.h"
#include "OutputFixtures.h"
#include "RecordingProgress.h"
#include "engine/DailySeries.h"
#include "engine/PercentCurves.h"
#include "engine/ProjectSpan.h"
#include "engine/QuantityChecks.h"
#include "engine/SummaryData.h"
#include "engine/TaskFilter.h"
#include "engine/TaskTotals.h"
#include "engine/TaskValidation.h"
#include "platform/Exception.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

using namespace engine;
using namespace enginetest;

// The calculation stages of a run, in the pipeline's order.
void RunStages(const RunOptions& o, const TaskTable& table, RunResults& r, StageProgress& p) {
    // Each stage reads what earlier ones stored in r: filtering and validation fill the task
    // lists, and the span sets the days the series are spread over. The curves and histograms
    // divide those series, the totals read them at the cut off date, and growth reads the totals,
    // so the calls keep this order.
    FilterTasks(o, table, {}, r, p, true);
    // Validation, spreading and totals run only for the data sets the options generate; rows of
    // the other sets stay zero, as the enabled-sets test checks.
    for (DataSet set : kDataSets) {
        if (o.generates(set)) {
            ValidateTasks(set, o, table, r, p);
        }
    }
    CheckValidTasks(QStringLiteral("Tasks"), o, r, p);
    ValidateCutOffDate(o, r, p);
    CalcProjectSpan(o, r, p);
    for (DataSet set : kDataSets) {
        if (o.generates(set)) {
            CalcDailySeries(set, o, r, p);
        }
    }
    CalcPercentSCurves(o, r, p);
    CalcPercentHistograms(o, r, p);
    for (DataSet set : kDataSets) {
        if (o.generates(set)) {
            CalcTaskTotals(set, o, r, p);
        }
    }
    // Growth also receives the raw table; with Target not generated it compares Actual with
    // Baseline, and with Baseline alone it reports no line and leaves its counts at 0.
    CalcGrowthSlippage(o, table, r, p);
}

// Copies one series row for days 1 to ProjectDays, since the series is indexed from day 1; element
// k is day k+1. Comparing whole rows as vectors makes a failure print every day at once.
std::vector<double> Row(const RunResults& r, int row) {
    std::vector<double> out;
    for (int i = 1; i <= r.ProjectDays; ++i) {
        out.push_back(r.Series.at(row, i));
    }
    return out;
}

// Three tasks in March 2021, Baseline and current plan, cut off on the 5th:
//   1: Baseline 1-4, 40 h, 400;  current 1-5, 50 h, 500, 100%
//   2: Baseline 3-3, 10 h, 100;  current 4-6, 30 h, 60, 50%
//   3: Baseline 5-6, 20 h, 40;   current 8-9, 20 h, 40, 0%
TaskTable SmallProject() {
    // Task takes Baseline start day, finish day, man hours and cost, then current start, finish,
    // man hours, cost and fraction complete, as in the table above; later tests pass day 0 for a
    // plan with no dates.
    TaskTable table;
    table.Rows = {Task(1, 4, 40, 400, 1, 5, 50, 500, 1.0), Task(3, 3, 10, 100, 4, 6, 30, 60, 0.5),
                  Task(5, 6, 20, 40, 8, 9, 20, 40, 0.0)};
    return table;
}

TEST(Series, SmallProjectWithTaskTotalsDayByDayAndInTotals) {
    const RunOptions o = AllSetsOptions(5);
    RunResults r;
    RecordingProgress sink;
    StageProgress p(sink);
    RunStages(o, SmallProject(), r, p);

    ASSERT_EQ(r.ProjectDays, 9);
    EXPECT_EQ(r.CutOffDate, Mar(5));
    using V = std::vector<double>;
    // Baseline spread: task 1 gives 40 h over days 1-4 at 10 a day, task 2 gives 10 h on day 3,
    // and task 3 gives 20 h over days 5-6, so day 3 is 10+10 = 20; row 2 is the running sum,
    // ending at the 70 h total.
    EXPECT_EQ(Row(r, 11), (V{10, 10, 20, 10, 10, 10, 0, 0, 0}));
    EXPECT_EQ(Row(r, 2), (V{10, 20, 40, 50, 60, 70, 70, 70, 70}));
    EXPECT_EQ(Row(r, 29), (V{100, 100, 200, 100, 20, 20, 0, 0, 0}));
    EXPECT_EQ(Row(r, 20), (V{100, 200, 400, 500, 520, 540, 540, 540, 540}));
    // Earned: task 1 spreads 50 h over days 1-5. Task 2 at 50% of 30 h earns 15 h over its days up
    // to the cut off, 4-5, at 7.5 a day, hence 17.5. Task 3 at 0% earns nothing, and nothing is
    // earned after the 5th.
    EXPECT_EQ(Row(r, 12), (V{10, 10, 10, 17.5, 17.5, 0, 0, 0, 0}));
    EXPECT_EQ(Row(r, 3), (V{10, 20, 30, 47.5, 65, 65, 65, 65, 65}));
    EXPECT_EQ(Row(r, 30), (V{100, 100, 100, 115, 115, 0, 0, 0, 0}));
    EXPECT_EQ(Row(r, 21), (V{100, 200, 300, 415, 530, 530, 530, 530, 530}));
    // The current plan is spread in full whatever its progress: 10 a day from task 1 on days 1-5,
    // task 2 on 4-6 and task 3 on 8-9, with day 7 empty and 100 h in all.
    EXPECT_EQ(Row(r, 13), (V{10, 10, 10, 20, 20, 10, 0, 10, 10}));
    EXPECT_EQ(Row(r, 4), (V{10, 20, 30, 50, 70, 80, 80, 90, 100}));
    EXPECT_EQ(Row(r, 31), (V{100, 100, 100, 120, 120, 20, 0, 20, 20}));
    EXPECT_EQ(Row(r, 22), (V{100, 200, 300, 420, 540, 560, 560, 580, 600}));

    // Percentages: Baseline = 100% divides by 70 h / 540, Target = 100% by 100 h / 600.
    EXPECT_DOUBLE_EQ(r.Series.at(5, 9), 1.0);
    // Cumulative Baseline on day 3, 40 h, over the 70 h Baseline total; row 7 ends at the current
    // total of 100 over the same 70, so a curve can exceed 1.
    EXPECT_DOUBLE_EQ(r.Series.at(5, 3), 40.0 / 70.0);
    EXPECT_DOUBLE_EQ(r.Series.at(7, 9), 100.0 / 70.0);
    // Earned by day 5, 65 h, over the 100 h Target total.
    EXPECT_DOUBLE_EQ(r.Series.at(9, 5), 0.65);
    EXPECT_DOUBLE_EQ(r.Series.at(10, 9), 1.0);
    // Day 3's daily Baseline, 20 h, over 70: daily rows are divided as well as cumulative ones.
    EXPECT_DOUBLE_EQ(r.Series.at(14, 3), 20.0 / 70.0);
    // Cumulative Baseline cost 540 over the Target cost total 600.
    EXPECT_DOUBLE_EQ(r.Series.at(26, 9), 0.9);
    EXPECT_DOUBLE_EQ(r.Series.at(36, 4), 115.0 / 600.0);
    // The Baseline daily man hours, 70 in all, divided by the Target total of 100, sum to 0.7;
    // adding nine quotients leaves rounding error, hence EXPECT_NEAR.
    double histogram = 0.0;
    for (double v : Row(r, 17)) {
        histogram += v;
    }
    EXPECT_NEAR(histogram, 0.7, 1e-12);

    const DataSetResult& bl = r.set(DataSet::Baseline);
    const DataSetResult& act = r.set(DataSet::Actual);
    const DataSetResult& tgt = r.set(DataSet::Target);
    // At cut off 5, a task ending before the 5th counts as finished and one spanning it as in
    // progress: Baseline tasks 1-2 are finished and task 3 (5-6) is in progress. Actual goes by
    // 100%, 50%, 0% complete. Target task 1 ends on the 5th itself and still counts as in
    // progress.
    EXPECT_EQ((std::array<int, 3>{bl.TasksNotStarted, bl.TasksInProgress, bl.TasksFinished}),
              (std::array<int, 3>{0, 1, 2}));
    EXPECT_EQ((std::array<int, 3>{act.TasksNotStarted, act.TasksInProgress, act.TasksFinished}),
              (std::array<int, 3>{1, 1, 1}));
    EXPECT_EQ((std::array<int, 3>{tgt.TasksNotStarted, tgt.TasksInProgress, tgt.TasksFinished}),
              (std::array<int, 3>{1, 2, 0}));

    // To date is the cumulative row on the cut off day (60 h, 520), and to run is the rest of the
    // total.
    EXPECT_EQ((std::array<double, 3>{bl.ManHoursTotal, bl.ManHoursToDate, bl.ManHoursToRun}),
              (std::array<double, 3>{70, 60, 10}));
    EXPECT_EQ((std::array<double, 3>{bl.CostTotal, bl.CostToDate, bl.CostToRun}),
              (std::array<double, 3>{540, 520, 20}));
    // Actual's total is the current plan's 100 h, of which 65 h were earned by the 5th.
    EXPECT_EQ((std::array<double, 3>{act.ManHoursTotal, act.ManHoursToDate, act.ManHoursToRun}),
              (std::array<double, 3>{100, 65, 35}));
    EXPECT_EQ((std::array<double, 3>{act.CostTotal, act.CostToDate, act.CostToRun}),
              (std::array<double, 3>{600, 530, 70}));
    EXPECT_EQ((std::array<double, 3>{tgt.ManHoursTotal, tgt.ManHoursToDate, tgt.ManHoursToRun}),
              (std::array<double, 3>{100, 70, 30}));
    EXPECT_EQ((std::array<double, 3>{tgt.CostTotal, tgt.CostToDate, tgt.CostToRun}),
              (std::array<double, 3>{600, 540, 60}));

    // Target compared with Baseline.
    const GrowthSlippage& g = r.Growth;
    // Both plans start on day 1; the current one ends on day 9 instead of 6. Tasks 2 and 3 start
    // late and all three finish late. Duration grows for task 1 (4 to 5 days) and task 2 (1 to 3)
    // but not task 3. Man hours grow for tasks 1 and 2. Cost grows only for task 1, as task 2
    // drops from 100 to 60.
    EXPECT_EQ(g.SlippageStart, 0);
    EXPECT_EQ(g.SlippageFinish, 3);
    EXPECT_EQ(g.GrowthDuration, 3);
    EXPECT_DOUBLE_EQ(g.GrowthManHours, 30.0);
    EXPECT_DOUBLE_EQ(g.GrowthCost, 60.0);
    EXPECT_EQ(g.TasksStartingLate, 2);
    EXPECT_EQ(g.TasksFinishingLate, 3);
    EXPECT_EQ(g.TasksIncreasedDuration, 2);
    EXPECT_EQ(g.TasksIncreasedManHours, 2);
    EXPECT_EQ(g.TasksIncreasedCost, 1);

    // Each stage reports its last counted step followed by Complete; the totals stage counts tasks
    // and the growth stage reports a single line with no counter.
    EXPECT_TRUE(sink.lines.contains(
        QStringLiteral("Calculating Actual %% S Curve Cost (Target = 100%%) for Day: 9 of 9... "
                       "Complete.")
            .replace(QStringLiteral("%%"), QStringLiteral("%"))));
    EXPECT_TRUE(
        sink.lines.contains(QStringLiteral("Calculating Project Growth, Slippage... Complete.")));
    EXPECT_TRUE(sink.lines.contains(
        QStringLiteral("Calculating Target Cost for Task: 3 of 3... Complete.")));
}

TEST(Series, SmallProjectWithExpendedToDate) {
    RunOptions o = AllSetsOptions(5);
    o.MHExpendedToDate = true;
    o.CostExpendedToDate = true;
    RunResults r;
    RecordingProgress sink;
    StageProgress p(sink);
    RunStages(o, SmallProject(), r, p);

    using V = std::vector<double>;
    // Baseline is never converted.
    EXPECT_EQ(Row(r, 2), (V{10, 20, 40, 50, 60, 70, 70, 70, 70}));
    // Task totals 50, 60, 0 h and 500, 120, 0 from what was expended at 100%, 50%, 0%.
    EXPECT_EQ(Row(r, 13), (V{10, 10, 10, 30, 30, 20, 0, 0, 0}));
    // Task 2's 120 cost over days 4-6 adds 40 a day: day 4 is 300+100+40, the row ends at 620, and
    // task 3 adds nothing on days 8-9.
    EXPECT_EQ(Row(r, 22), (V{100, 200, 300, 440, 580, 620, 620, 620, 620}));
    // Actual earns the expended quantities up to the cut off date.
    EXPECT_EQ(Row(r, 12), (V{10, 10, 10, 25, 25, 0, 0, 0, 0}));
    // Task 2 earns its 60 expended cost at 30 a day on days 4-5, so day 4 is 300+100+30.
    EXPECT_EQ(Row(r, 21), (V{100, 200, 300, 430, 560, 560, 560, 560, 560}));

    // Actual's total is 50+60+0 = 110 h, and 50+30 = 80 h are earned. Target's cumulative on day 5
    // is 50+20+20 = 90, leaving 20 to run. Growth is 110-70 h and 620-540 cost, and task 2's cost
    // now rises from 100 to 120.
    EXPECT_DOUBLE_EQ(r.set(DataSet::Actual).ManHoursTotal, 110.0);
    EXPECT_DOUBLE_EQ(r.set(DataSet::Actual).ManHoursToDate, 80.0);
    EXPECT_DOUBLE_EQ(r.set(DataSet::Target).ManHoursToRun, 20.0);
    EXPECT_DOUBLE_EQ(r.set(DataSet::Target).CostTotal, 620.0);
    EXPECT_DOUBLE_EQ(r.Growth.GrowthManHours, 40.0);
    EXPECT_DOUBLE_EQ(r.Growth.GrowthCost, 80.0);
    EXPECT_EQ(r.Growth.TasksIncreasedCost, 2);
}

TEST(Series, OnlyTheEnabledSetsQuantitiesAndReferencesAreFilled) {
    RunOptions o = AllSetsOptions(5);
    // With only Baseline generated and cost not graphed, the span is Baseline's days 1-6 and only
    // its man-hour rows carry values.
    o.Generate = {true, false, false};
    o.GraphCost = false;
    RunResults r;
    RecordingProgress sink;
    StageProgress p(sink);
    RunStages(o, SmallProject(), r, p);
    ASSERT_EQ(r.ProjectDays, 6);
    // Each row is judged by its sum, which is enough here because every Baseline quantity is
    // positive.
    for (int row = 2; row <= 37; ++row) {
        const bool filled = row == 2 || row == 5 || row == 11 || row == 14;
        double sum = 0.0;
        for (double v : Row(r, row)) {
            sum += v;
        }
        EXPECT_EQ(sum != 0.0, filled) << "row " << row;
    }
    EXPECT_EQ(r.set(DataSet::Baseline).TasksFinished, 2); // counted whatever the quantities
    EXPECT_DOUBLE_EQ(r.set(DataSet::Baseline).CostTotal, 0.0);
    // Growth needs a second generated set, so its counts stay 0.
    EXPECT_EQ(r.Growth.TasksFinishingLate, 0);
    EXPECT_FALSE(
        sink.lines.contains(QStringLiteral("Calculating Project Growth, Slippage... Complete.")));

    // A reference total of 0 leaves its percentage rows at 0.
    TaskTable zero = SmallProject();
    for (TaskRow& row : zero.Rows) {
        row.BLManHours = 0;
    }
    RunResults z;
    RunStages(o, zero, z, p);
    // Still six days, the same Baseline span as the first run, because zeroing the man hours
    // leaves the dates that decide validity.
    EXPECT_EQ(Row(z, 5), std::vector<double>(6, 0.0));
    EXPECT_EQ(Row(z, 14), std::vector<double>(6, 0.0));
}

TEST(Series, SpreadingAddsInTheOrderOfStartDaysThenTasks) {
    // The reference: on each project day every task starting that day adds its rate to its days.
    RunOptions o = AllSetsOptions(30);
    o.Generate = {true, false, false};
    TaskTable table;
    // Quantities many orders of magnitude apart make floating-point sums depend on the order of
    // addition, so the exact equality below holds only if the stage adds rates in the reference
    // order.
    const double quantities[] = {1.0, 1e8, 0.1, 7.0, 1.0 / 3.0, 2e-9, 12345.678, 0.3};
    for (int k = 0; k < 64; ++k) {
        // 37 and 50 are coprime, so the starts scatter over days 1-50 and several tasks share a
        // start day; lengths run 1-23. For example, k = 1 gives start 38 and length 12. All
        // current fields are 0, so only Baseline holds valid tasks.
        const int start = 1 + (k * 37) % 50;
        const int length = 1 + (k * 11) % 23;
        table.Rows.push_back(Task(start, start + length - 1, quantities[k % 8] * (k + 1),
                                  quantities[(k + 3) % 8], 0, 0, 0, 0, 0));
    }
    RunResults r;
    TNullProgress sink;
    StageProgress p(sink);
    RunStages(o, table, r, p);

    const DataSetResult& bl = r.set(DataSet::Baseline);
    // daily is indexed by project day, with slot 0 unused. r.Days maps a project day to its date,
    // so rates are added day by day and, within a day, in the order of bl.Tasks.
    std::vector<double> daily(static_cast<std::size_t>(r.ProjectDays) + 1, 0.0);
    for (int i = 1; i <= r.ProjectDays; ++i) {
        for (const ValidTask& t : bl.Tasks) {
            if (t.Start == r.Days[static_cast<std::size_t>(i)]) {
                for (int c = 0; c < t.Duration; ++c) {
                    daily[static_cast<std::size_t>(i + c)] += t.ManHoursRate;
                }
            }
        }
    }
    double s = 0.0;
    for (int i = 1; i <= r.ProjectDays; ++i) {
        // The running sum starts on day 1 and adds each day's total once, as a cumulative row
        // does; ASSERT_EQ checks bit-for-bit equality with no tolerance.
        s = i == 1 ? daily[1] : s + daily[static_cast<std::size_t>(i)];
        ASSERT_EQ(r.Series.at(11, i), daily[static_cast<std::size_t>(i)]) << "day " << i;
        ASSERT_EQ(r.Series.at(2, i), s) << "day " << i;
    }
}

TEST(Series, CancelWhileSpreadingIsNoticedOnTheNext150thDay) {
    RunOptions o = AllSetsOptions(1);
    o.Generate = {true, false, false};
    RunResults r;
    // The stage is called alone, so everything it reads is set by hand: one 400-day Baseline task,
    // the span start and length, and a series sized for it.
    r.set(DataSet::Baseline).Tasks = {ValidTask{Mar(1), Mar(400), 400, 400, 0, 1, 0, 0}};
    r.set(DataSet::Baseline).ValidTasks = 1;
    r.ProjectStart = Mar(1);
    r.ProjectDays = 400;
    r.Series.reset(400);
    RecordingProgress sink;
    sink.cancelAtPump = 3; // pressed while days 151..299 are spread
    StageProgress p(sink);
    // The cancel leaves the stage as platform::EAbort and the sink's flag is expected cleared
    // afterwards. The last line is the day-300 counter without Complete, so the stage stopped
    // right after reporting that day.
    EXPECT_THROW(CalcDailySeries(DataSet::Baseline, o, r, p), platform::EAbort);
    EXPECT_FALSE(sink.flag);
    EXPECT_EQ(sink.lines.last(),
              QStringLiteral("Calculating Baseline Man Hours for Day: 300 of 400..."));
}

TEST(TaskTotals, CutOffOnTheFirstAndLastProjectDay) {
    struct Case {
        int cutOff;
        double toDate;
    };
    // A cut off of 1 gives day 1's cumulative 10 h and 6 the full 70 h; one before the span (-5)
    // reads as day 1, and one after it (40) as the last day.
    const Case cases[] = {{1, 10.0}, {6, 70.0}, {-5, 10.0}, {40, 70.0}};
    for (const Case& c : cases) {
        RunOptions o = AllSetsOptions(c.cutOff);
        o.Generate = {true, false, false};
        RunResults r;
        TNullProgress sink;
        StageProgress p(sink);
        RunStages(o, SmallProject(), r, p);
        EXPECT_DOUBLE_EQ(r.set(DataSet::Baseline).ManHoursToDate, c.toDate) << c.cutOff;
        EXPECT_DOUBLE_EQ(r.set(DataSet::Baseline).ManHoursToRun, 70.0 - c.toDate) << c.cutOff;
    }
}

TEST(TaskTotals, GrowthComparesActualWithoutTargetAndOnlyTasksValidInBoth) {
    TaskTable table;
    table.Rows = {
        // Starts two days early, finishes one day late: finishing late and longer only.
        Task(10, 12, 30, 30, 8, 13, 30, 20, 0.5),
        // Valid for Baseline only (no current dates): not compared.
        Task(1, 2, 5, 5, 0, 0, 100, 100, 0.5),
        // Valid for the current plan only: not compared.
        Task(0, 0, 0, 0, 3, 4, 100, 100, 0.5),
    };
    // Target is not generated, so growth compares Actual with Baseline, and only the first task
    // has valid dates in both.
    RunOptions o = AllSetsOptions(10);
    o.Generate = {true, true, false};
    RunResults r;
    TNullProgress sink;
    StageProgress p(sink);
    RunStages(o, table, r, p);
    const GrowthSlippage& g = r.Growth;
    // Task 1 starts on day 8 rather than 10, so it is not late. It ends on 13 rather than 12 and
    // lasts 6 days rather than 3. Its man hours stay 30, and its cost falls from 30 to 20, which
    // is the growth cost of -10.
    EXPECT_EQ(g.TasksStartingLate, 0);
    EXPECT_EQ(g.TasksFinishingLate, 1);
    EXPECT_EQ(g.TasksIncreasedDuration, 1);
    EXPECT_EQ(g.TasksIncreasedManHours, 0);
    EXPECT_EQ(g.TasksIncreasedCost, 0);
    EXPECT_DOUBLE_EQ(g.GrowthCost, -10.0);
    // Actual's project: 3..13 against the Baseline's 1..12.
    EXPECT_EQ(g.SlippageStart, 2);
    EXPECT_EQ(g.SlippageFinish, 1);
    // Actual lasts 11 days (3 to 13) against Baseline's 12 (1 to 12).
    EXPECT_EQ(g.GrowthDuration, -1);
}

TEST(TaskTotals, CutOffLeftOutsideTheSpanIsBroughtIntoIt) {
    // Baseline is generated but has no valid task: the cut off date used to stay before the
    // Actual span, and the totals read the series outside it.
    TaskTable table;
    table.Rows = {Task(0, 0, 0, 0, 10, 12, 30, 30, 0.5)};
    RunOptions o = AllSetsOptions(1);
    o.Generate = {true, true, false};
    RunResults r;
    TNullProgress sink;
    StageProgress p(sink);
    RunStages(o, table, r, p);
    // The cut off of day 1 falls before the only span, Actual's, and is moved to its first day,
    // the 10th.
    EXPECT_EQ(r.CutOffDate, Mar(10));
    EXPECT_EQ(r.CutOff.Key, QStringLiteral("UP009"));
    EXPECT_EQ(r.ProjectStart, Mar(10));
    // At 50% complete the 30 h task has earned 15 h by the cut off, leaving 15 to run.
    EXPECT_DOUBLE_EQ(r.set(DataSet::Actual).ManHoursToDate, 15.0);
    EXPECT_DOUBLE_EQ(r.set(DataSet::Actual).ManHoursToRun, 15.0);
}

// A percentage of a total is refused when the figures divided by it are so much larger that the
// quotient is no number: the message names the columns of both quantities, the rows of their
// largest values and the total. Where the total is 0, or zero but for rounding, no percentage is
// taken.
TEST(Percentages, TotalsTooSmallForThePercentagesTakenOfThemAreRefused) {
    const struct {
        const char* what;
        std::array<bool, 3> generate;
        bool graphCost;
        bool mhExpendedToDate;
        std::vector<TaskRow> rows;
        QStringList lines; // of the message before the worksheet and file; empty: processed
    } cases[] = {
        {"the Baseline's cost total beside the current costs",
         {true, true, true},
         true,
         false,
         {Task(1, 4, 40, 1e-300, 1, 5, 50, 1e300, 1.0), Task(3, 3, 10, 0, 4, 6, 30, 60, 0.5)},
         {QStringLiteral("The Cost values of the Tasks in the Task Worksheet cannot be calculated "
                         "as percentages of the Baseline Cost total, which is too small beside "
                         "them."),
          QString(), QStringLiteral("Cost Task Field: I"),
          QStringLiteral("Largest Value: 1E+300 in Row 2."),
          QStringLiteral("Baseline Cost Task Field: E"),
          QStringLiteral("Largest Value: 1E-300 in Row 2."),
          QStringLiteral("Total of the Baseline Cost values: 1E-300.")}},
        {"man hours derived through the percent complete",
         {true, true, false},
         false,
         true,
         {Task(1, 4, 1e-300, 1, 1, 5, 1e300, 1, 0.5), Task(3, 3, 0, 1, 4, 6, 30, 1, 0.5)},
         {QStringLiteral("The Man Hours values of the Tasks in the Task Worksheet cannot be "
                         "calculated as percentages of the Baseline Man Hours total, which is too "
                         "small beside them."),
          QString(), QStringLiteral("Man Hours Task Field: H"),
          QStringLiteral("% Complete Task Field: J"),
          QStringLiteral("Largest Value: 1E+300 in Row 2."),
          QStringLiteral("Baseline Man Hours Task Field: D"),
          QStringLiteral("Largest Value: 1E-300 in Row 2."),
          QStringLiteral("Total of the Baseline Man Hours values: 1E-300.")}},
        {"Actual alone, whose values cancel to a total zero but for rounding, of which no "
         "percentage is taken",
         {false, true, false},
         false,
         false,
         {Task(0, 0, 0, 0, 1, 2, 1e300, 0, 1.0), Task(0, 0, 0, 0, 3, 4, -1e300, 0, 1.0),
          Task(0, 0, 0, 0, 5, 6, 1e-300, 0, 1.0)},
         {}},
        {"quantities 300 orders of ten apart",
         {true, true, true},
         true,
         false,
         {Task(1, 4, 1e-150, 1e-150, 1, 5, 1e150, 1e150, 1.0)},
         {}},
        {"a Baseline total of 0, of which no percentage is taken",
         {true, true, true},
         true,
         false,
         {Task(1, 4, 0, 0, 1, 5, 1e300, 1e300, 1.0), Task(3, 3, 0, 0, 4, 6, -1e300, 5, 0.5)},
         {}},
    };
    for (const auto& c : cases) {
        // MappedTable builds the table with the column mapping that the Task Field letters and row
        // numbers in the expected messages refer to.
        TaskTable table = MappedTable(c.rows);
        RunOptions o = AllSetsOptions(5);
        o.Generate = c.generate;
        o.GraphCost = c.graphCost;
        o.MHExpendedToDate = c.mhExpendedToDate;
        o.TaskWSDesc = QStringLiteral("Task Worksheet");
        o.TaskWSName = QStringLiteral("Tasks");
        RunResults r;
        TNullProgress sink;
        StageProgress p(sink);
        // All stages run first, because the check reads the totals and series they leave in r.
        RunStages(o, table, r, p);
        QStringList lines;
        // A thrown message is split on CRLF. Its last six lines, naming the worksheet and data
        // source, are checked and then removed, so only the case-specific head is compared.
        try {
            RequireCalculablePercentages(o, table, r, p);
        } catch (const platform::Exception& e) {
            lines = e.message().split(QStringLiteral("\r\n"));
            ASSERT_GT(lines.size(), 6) << c.what;
            EXPECT_EQ(
                lines.mid(lines.size() - 6),
                (QStringList{QString(), QStringLiteral("Task Worksheet: Tasks"), QString(),
                             QStringLiteral("Data Source File: /data/project.xlsx"), QString(),
                             QStringLiteral("Please check the Data Source File, and/or Data "
                                            "Source Map.")}))
                << c.what;
            lines = lines.mid(0, lines.size() - 6);
        }
        // A case that does not throw leaves lines empty, matching an empty expectation; joining
        // with | prints the whole message on failure.
        EXPECT_EQ(lines, c.lines) << c.what << ": " << lines.join(QLatin1Char('|')).toStdString();
    }
}

// Terms that cancel leave a total of the rounding error of adding them (0.1 + 0.2 - 0.3 is
// 5.55E-17), which is zero: no percentage is taken of it, in the curves or in the summary, as of a
// total of 0, and none shown is the quotient of a residue. A small total that its terms do make,
// whatever their signs, is divided by.
TEST(Percentages, ATotalZeroButForRoundingIsNoBase) {
    const struct {
        const char* what;
        std::vector<double> baseline; // man hours and cost of one-day tasks on 1, 2, 3 ... March
        double total;
        bool zero;
    } cases[] = {
        {"0.1 + 0.2 - 0.3", {0.1, 0.2, -0.3}, 5.551115123125783e-17, true},
        {"terms that cancel exactly", {0.5, -0.5}, 0.0, true},
        {"1000 - 999.5", {1000, -999.5}, 0.5, false},
        {"a tiny term", {1e-300, 0}, 1e-300, false},
    };
    // Items dividing by a Baseline total: to date and to run, the progress of each set and the
    // growth, for man hours and cost.
    const int baselineItems[] = {83, 89, 101, 107, 112, 114, 116, 118, 120, 122, 134, 137};
    for (const auto& c : cases) {
        // Each Baseline term becomes a one-day task on its own day with equal man hours and cost.
        // Every current task is a two-day 10 h, 100-cost task at 50%, so Target's totals never
        // cancel.
        std::vector<TaskRow> rows;
        for (std::size_t k = 0; k < c.baseline.size(); ++k) {
            const int day = static_cast<int>(k) + 1;
            rows.push_back(
                Task(day, day, c.baseline[k], c.baseline[k], day, day + 1, 10, 100, 0.5));
        }
        const TaskTable table = MappedTable(rows);
        const RunOptions o = AllSetsOptions(2);
        RunResults r;
        SummaryTables t;
        // SummaryTables supplies the progress wrapper and the summary's headers and fields. The
        // summary is filled after the percentage check so ps can read its items back.
        RunStages(o, table, r, t.progress);
        EXPECT_NO_THROW(RequireCalculablePercentages(o, table, r, t.progress)) << c.what;
        engine::PopulateProjectSummary(o, engine::SummaryTexts(), r, t.psHeaders, t.psFields,
                                       t.progress);

        const DataSetResult& bl = r.set(DataSet::Baseline);
        const DataSetResult& tgt = r.set(DataSet::Target);
        // Exact equality confirms each case really produces the total it names, such as the
        // residue of 0.1 + 0.2 - 0.3.
        EXPECT_EQ(bl.ManHoursTotal, c.total) << c.what;
        const int n = r.ProjectDays;
        // largest is the biggest magnitude over all percentage rows. With a residue as base no
        // value may exceed 1, whereas a quotient of a residue would be huge.
        double largest = 0.0;
        for (int row : {5,  6,  7,  8,  9,  10, 14, 15, 16, 17, 18, 19,
                        23, 24, 25, 26, 27, 28, 32, 33, 34, 35, 36, 37}) {
            for (double v : Row(r, row)) {
                largest = std::max(largest, std::fabs(v));
            }
        }
        if (c.zero) {
            for (int row : {5, 6, 7, 14, 15, 16, 23, 24, 25, 32, 33, 34}) {
                EXPECT_EQ(Row(r, row), std::vector<double>(static_cast<std::size_t>(n), 0.0))
                    << c.what << ", row " << row;
            }
            EXPECT_LE(largest, 1.0) << c.what;
            for (int item : baselineItems) {
                EXPECT_EQ(t.ps(item).getFloatValue(), 0.0) << c.what << ", item " << item;
            }
        } else {
            // With a real base the cumulative Baseline curve ends at exactly 1, for example 0.5
            // over a total of 0.5, and summary items are percentages, hence the factor 100.
            EXPECT_DOUBLE_EQ(r.Series.at(5, n), 1.0) << c.what;
            EXPECT_DOUBLE_EQ(t.ps(112).getFloatValue(), bl.ManHoursToDate / bl.ManHoursTotal * 100)
                << c.what;
            EXPECT_DOUBLE_EQ(t.ps(137).getFloatValue(), r.Growth.GrowthCost / bl.CostTotal * 100)
                << c.what;
        }
        // The Target total is no residue: its percentages are taken.
        EXPECT_GT(t.ps(117).getFloatValue(), 0.0) << c.what;
        EXPECT_DOUBLE_EQ(t.ps(117).getFloatValue(), tgt.ManHoursToDate / tgt.ManHoursTotal * 100)
            << c.what;
    }
}

} // namespace
