#include "QuantityChecks.h"

#include "engine/ProcessExcel.h"
#include "engine/RoundingResidue.h"
#include "platform/Exception.h"
#include "platform/Format.h"
#include "services/TextIds.h"
#include "services/ovUIL.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

namespace {

// A quarter of the largest number leaves room for the difference of two sums. No real project
// comes near it.
constexpr double kQuantitySumLimit = std::numeric_limits<double>::max() / 4;

// A quantity's column: its Data Source Map entry and where a task row holds its value.
struct QuantityColumn {
    int entry;
    double TaskRow::*value;
};
constexpr int kPctCompleteEntry = 9;

QuantityColumn ColumnOf(DataSet set, bool cost) {
    if (set == DataSet::Baseline) {
        return cost ? QuantityColumn{4, &TaskRow::BLCost} : QuantityColumn{3, &TaskRow::BLManHours};
    }
    return cost ? QuantityColumn{8, &TaskRow::CostValue}
                : QuantityColumn{7, &TaskRow::ManHoursValue};
}

bool ExpendedToDate(DataSet set, bool cost, const RunOptions& options) {
    return set != DataSet::Baseline &&
           (cost ? options.CostExpendedToDate : options.MHExpendedToDate);
}

QString FieldName(const QuantityColumn& column) {
    return UIT(780 + column.entry);
}

QString FieldLine(const TaskTable& table, int entry) {
    return platform::Format(kPair, {platform::Format(UIT(txt::TaskField_779), {UIT(780 + entry)}),
                                    table.MapColumns.at(static_cast<std::size_t>(entry))});
}

// The quantity's column (and the % Complete column that derived its values), and the value of
// the task given with its worksheet row.
QStringList ColumnLines(const TaskTable& table, const QuantityColumn& column, bool expendedToDate,
                        int task) {
    QStringList lines = {FieldLine(table, column.entry)};
    if (expendedToDate) {
        lines << FieldLine(table, kPctCompleteEntry);
    }
    if (task > 0) {
        const TaskRow& row = table.Rows.at(static_cast<std::size_t>(task - 1));
        lines << platform::Format(
            UIT(txt::LargestValueInRow),
            {QString::number(row.*column.value, 'G', 15), table.FirstRow + task - 1});
    }
    return lines;
}

[[noreturn]] void RaiseDataSourceFault(QStringList lines, const RunOptions& options) {
    lines << QString() << platform::Format(kPair, {options.TaskWSDesc, options.TaskWSName})
          << QString() << platform::Format(kPair, {options.DSFDesc, options.DSFPath}) << QString()
          << platform::Format(UIT(txt::PleaseCheckAndorDataSourceMap), {options.DSFDesc});
    throw platform::Exception(lines.join(QStringLiteral("\r\n")));
}

// The task (1-based) whose value of the quantity, as the data set took it, is the largest in
// size among the set's valid tasks; 0 when every one is 0.
int LargestTask(const TaskTable& table, const RunResults& results, DataSet set, bool cost) {
    const std::size_t s = static_cast<std::size_t>(Index(set));
    const std::size_t n = std::min(table.Rows.size(), results.Tasks.size());
    double largest = 0.0;
    int task = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const TaskState& state = results.Tasks[i];
        if (!state.Valid[s]) {
            continue;
        }
        const double value = set == DataSet::Baseline ? table.Rows[i].*ColumnOf(set, cost).value
                                                      : (cost ? state.Cost : state.ManHours);
        if (std::fabs(value) > largest) {
            largest = std::fabs(value);
            task = static_cast<int>(i) + 1;
        }
    }
    return task;
}

// The largest size among the figures of a data set's quantity that the run divides by a total:
// its S curve and daily values, To Date and To Run.
double LargestFigure(const RunResults& results, DataSet set, bool cost) {
    const std::size_t s = static_cast<std::size_t>(Index(set));
    const int sCurve = (cost ? rows::CostSCurve : rows::MHSCurve)[s];
    const int daily = (cost ? rows::CostDaily : rows::MHDaily)[s];
    double largest = 0.0;
    for (int i = 1; i <= results.ProjectDays; ++i) {
        largest = std::max({largest, std::fabs(results.Series.at(sCurve, i)),
                            std::fabs(results.Series.at(daily, i))});
    }
    const DataSetResult& data = results.set(set);
    return std::max({largest, std::fabs(cost ? data.CostToDate : data.ManHoursToDate),
                     std::fabs(cost ? data.CostToRun : data.ManHoursToRun)});
}

// The total of a data set's quantity that the run divides by, the smaller in size where it takes
// two (the last day of its S curve for the percentage curves, the sum of its tasks' values for
// the summary); 0 when it takes none. A total zero but for rounding is divided by nowhere.
double SmallestTotal(const RunResults& results, DataSet set, bool cost) {
    const DataSetResult& data = results.set(set);
    const double taskTotal = cost ? data.CostTotal : data.ManHoursTotal;
    const double taskError = cost ? data.CostTotalError : data.ManHoursTotalError;
    const int n = results.ProjectDays;
    const double curveTotal =
        set == DataSet::Actual || n < 1
            ? 0.0
            : results.Series.at(
                  (cost ? rows::CostSCurve : rows::MHSCurve)[static_cast<std::size_t>(Index(set))],
                  n);
    const double curveError = cost ? data.CostCurveError : data.ManHoursCurveError;
    const double task = IsZeroButForRounding(taskTotal, taskError) ? 0.0 : taskTotal;
    const double curve = IsZeroButForRounding(curveTotal, curveError) ? 0.0 : curveTotal;
    if (task == 0.0 || (curve != 0.0 && std::fabs(curve) < std::fabs(task))) {
        return curve;
    }
    return task;
}

bool Calculable(double figure, double total) {
    return total == 0.0 || std::isfinite(figure / std::fabs(total) * 100.0);
}

[[noreturn]] void RaisePercentageFault(DataSet set, DataSet reference, bool cost, double total,
                                       const RunOptions& options, const TaskTable& table,
                                       const RunResults& results) {
    const QuantityColumn column = ColumnOf(set, cost);
    const QuantityColumn referenceColumn = ColumnOf(reference, cost);
    QStringList lines = {
        platform::Format(UIT(txt::ValuesOfTasksAsPercentagesOfTotal),
                         {FieldName(column), options.TaskWSDesc, FieldName(referenceColumn)}),
        QString()};
    lines << ColumnLines(table, column, ExpendedToDate(set, cost, options),
                         LargestTask(table, results, set, cost));
    if (referenceColumn.entry != column.entry) {
        lines << ColumnLines(table, referenceColumn, ExpendedToDate(reference, cost, options),
                             LargestTask(table, results, reference, cost));
    }
    lines << platform::Format(UIT(txt::TotalOfTheValues),
                              {FieldName(referenceColumn), QString::number(total, 'G', 15)});
    RaiseDataSourceFault(lines, options);
}

} // namespace

void QuantitySum::add(double value, int task) {
    const double size = std::fabs(value);
    sum += size;
    if (std::isfinite(largest) && !(size <= largest)) {
        largest = size;
        largestTask = task;
    }
}

void RequireQuantitySum(const QuantitySum& quantity, DataSet set, bool cost, bool expendedToDate,
                        const RunOptions& options, const TaskTable& table) {
    if (quantity.sum <= kQuantitySumLimit) {
        return;
    }
    const QuantityColumn column = ColumnOf(set, cost);
    QStringList lines = {
        platform::Format(UIT(txt::ValuesOfTasksInAdd), {FieldName(column), options.TaskWSDesc}),
        QString()};
    lines << ColumnLines(table, column, expendedToDate, quantity.largestTask);
    RaiseDataSourceFault(lines, options);
}

void RequireCalculablePercentages(const RunOptions& options, const TaskTable& table,
                                  const RunResults& results, StageProgress& progress) {
    progress.runStage([&] {
        // The current plan, which the growth compares with the Baseline.
        const DataSet current =
            options.generates(DataSet::Target) ? DataSet::Target : DataSet::Actual;
        for (const bool cost : {false, true}) {
            if (!(cost ? options.GraphCost : options.GraphMH)) {
                continue;
            }
            for (const DataSet reference : kDataSets) {
                const double total =
                    options.generates(reference) ? SmallestTotal(results, reference, cost) : 0.0;
                if (total == 0.0) {
                    continue;
                }
                // The Baseline and Target totals divide every data set's figures; the Actual
                // total only its own.
                for (const DataSet set : kDataSets) {
                    if (options.generates(set) &&
                        (reference != DataSet::Actual || set == reference) &&
                        !Calculable(LargestFigure(results, set, cost), total)) {
                        RaisePercentageFault(set, reference, cost, total, options, table, results);
                    }
                }
                const double growth =
                    cost ? results.Growth.GrowthCost : results.Growth.GrowthManHours;
                if (reference == DataSet::Baseline && !Calculable(std::fabs(growth), total)) {
                    RaisePercentageFault(current, reference, cost, total, options, table, results);
                }
            }
        }
    });
}

} // namespace engine
