#pragma once

#include "engine/RunOptions.h"
#include "engine/RunResults.h"
#include "engine/StageProgress.h"
#include "engine/TaskTable.h"

namespace engine {

// The refusals of task quantities whose figures the run cannot calculate: they are the Data
// Source File's fault, and name the task fields, their columns and the rows of the values that
// cause them, before anything is written.

// One quantity of a data set's valid tasks as the validation takes them: the sum of their sizes
// and the task (1-based) of the largest (a value that is no number counts as the largest).
struct QuantitySum {
    double sum = 0.0;
    double largest = 0.0;
    int largestTask = 0;

    void add(double value, int task);
};

// Raises when the sum passes what the calculations can hold: the sums the run takes of a data
// set's quantities (daily series, S curves, totals) and the differences of two such sums (To Run,
// growth against the Baseline) must stay numbers. `expendedToDate` when the values were derived
// through the % Complete column.
void RequireQuantitySum(const QuantitySum& quantity, DataSet set, bool cost, bool expendedToDate,
                        const RunOptions& options, const TaskTable& table);

// Raises when a percentage the run takes of a data set's quantity total cannot be calculated: the
// figures it divides by the total (S curve and daily values, To Date and To Run, growth against
// the Baseline) are so much larger than the total that the quotient passes the largest number.
// Needs the series, totals and growth. Figures less than 1E+306 times the total pass.
void RequireCalculablePercentages(const RunOptions& options, const TaskTable& table,
                                  const RunResults& results, StageProgress& progress);

} // namespace engine
