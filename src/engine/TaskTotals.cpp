/*
 * Computes per-data-set totals of man hours and cost, and the growth and slippage between the
 * Baseline and a compared plan. CalcTaskTotals sums the valid tasks of one data set, bounds the
 * rounding error of that sum, and splits it into the part reached on the cut off day, read from
 * the S curve, and the rest. CalcGrowthSlippage compares the Baseline's span with Target's, or
 * Actual's when Target is not generated, then counts and sums the per-task changes of tasks valid
 * in both.
 */
#include "TaskTotals.h"

#include "engine/RoundingResidue.h"
#include "services/TextIds.h"
#include "services/ovUIL.h"

#include <cmath>

namespace engine {

namespace {

struct TotalTexts {
    int manHours;
    int cost;
};
// One pair of progress caption ids per data set, indexed by Index(set).
constexpr TotalTexts kTotalTexts[3] = {{401, 402}, {403, 404}, {405, 406}};

// The S curve on the cut off day: nothing before the project, everything after it.
double ToDate(const RunResults& results, int row) {
    // `c` is the cut off's day number in the series, where 1 is the project start. Example: start
    // 100 and cut off 109 give c=10; a 5-day series clamps this to day 5, while a cut off of 99
    // gives c=0 and so 0.0.
    const long long c = static_cast<long long>(results.CutOffDate) - results.ProjectStart + 1;
    const int n = results.Series.days();
    if (c < 1 || n < 1) {
        return 0.0;
    }
    return results.Series.at(row, c > n ? n : static_cast<int>(c));
}

} // namespace

void CalcTaskTotals(DataSet set, const RunOptions& options, RunResults& results,
                    StageProgress& progress) {
    progress.runStage([&] {
        const std::size_t s = static_cast<std::size_t>(Index(set));
        DataSetResult& data = results.set(set);
        const int count = static_cast<int>(data.Tasks.size());
        const auto total = [&](bool cost, int textId, int row, double& sum, double& error,
                               double& toDate, double& toRun) {
            progress.beginCount(textId, count);
            sum = 0.0;
            double magnitude = 0.0;
            for (int k = 1; k <= count; ++k) {
                const ValidTask& t = data.Tasks[static_cast<std::size_t>(k - 1)];
                const double term = cost ? t.Cost : t.ManHours;
                sum += term;
                magnitude += std::fabs(term);
                progress.countItem(k);
            }
            // The bound is derived from the sum of the terms' absolute values and their count, not
            // from the signed sum.
            error = RoundingErrorBound(magnitude, count);
            toDate = ToDate(results, row);
            // This is what the total still has to reach after the cut off day.
            toRun = sum - toDate;
            progress.endCount();
        };
        if (options.GraphMH) {
            total(false, kTotalTexts[s].manHours, rows::MHSCurve[s], data.ManHoursTotal,
                  data.ManHoursTotalError, data.ManHoursToDate, data.ManHoursToRun);
        }
        if (options.GraphCost) {
            total(true, kTotalTexts[s].cost, rows::CostSCurve[s], data.CostTotal,
                  data.CostTotalError, data.CostToDate, data.CostToRun);
        }
    });
}

void CalcGrowthSlippage(const RunOptions& options, const TaskTable& table, RunResults& results,
                        StageProgress& progress) {
    progress.runStage([&] {
        // Growth and slippage need the Baseline and at least one plan to compare with it.
        if (!options.generates(DataSet::Baseline) ||
            !(options.generates(DataSet::Actual) || options.generates(DataSet::Target))) {
            return;
        }
        progress.step(UIT(txt::CalculatingProjectGrowthSlippage));
        GrowthSlippage& g = results.Growth;
        // The struct is reset so that a rerun does not add to the previous counts.
        g = GrowthSlippage();

        const DataSetResult& bl = results.set(DataSet::Baseline);
        const DataSetResult& cmp =
            results.set(options.generates(DataSet::Target) ? DataSet::Target : DataSet::Actual);
        g.SlippageStart = cmp.FirstStart - bl.FirstStart;
        g.SlippageFinish = cmp.LastFinish - bl.LastFinish;
        // Example: Baseline 10..40 and compared plan 12..50 give a start slip of 2, a finish slip
        // of 10 and a duration growth of 38-30=8.
        g.GrowthDuration = (cmp.LastFinish - cmp.FirstStart) - (bl.LastFinish - bl.FirstStart);

        // The loop runs over the shorter of the two lists, so it never reads past either one.
        const std::size_t n = std::min(results.Tasks.size(), table.Rows.size());
        for (std::size_t i = 0; i < n; ++i) {
            const TaskState& t = results.Tasks[i];
            if (!t.Valid[Index(DataSet::Baseline)] ||
                !(t.Valid[Index(DataSet::Actual)] || t.Valid[Index(DataSet::Target)])) {
                continue;
            }
            ++g.ComparedTasks;
            const TaskRow& row = table.Rows[i];
            const double manHours = t.ManHours - row.BLManHours;
            const double cost = t.Cost - row.BLCost;
            g.GrowthManHours += manHours;
            g.GrowthCost += cost;
            const int startSlip = t.Start - t.BLStart;
            const int finishSlip = t.Finish - t.BLFinish;
            // The +1 on both sides cancels, so this equals finish slip minus start slip.
            const int durationGrowth = (t.Finish - t.Start + 1) - (t.BLFinish - t.BLStart + 1);
            // Only strictly positive changes are counted, so equal or earlier values add nothing.
            g.TasksStartingLate += startSlip > 0 ? 1 : 0;
            g.TasksFinishingLate += finishSlip > 0 ? 1 : 0;
            g.TasksIncreasedDuration += durationGrowth > 0 ? 1 : 0;
            g.TasksIncreasedManHours += manHours > 0.0 ? 1 : 0;
            g.TasksIncreasedCost += cost > 0.0 ? 1 : 0;
        }
        progress.complete();
    });
}

} // namespace engine
