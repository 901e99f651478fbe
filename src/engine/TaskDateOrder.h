#pragma once

#include "engine/DateText.h"
#include "engine/RunOptions.h"
#include "engine/TaskTable.h"

namespace engine {

// The one order of day and month in which every short date typed in the task list's date columns
// is read where the locale's forms write both (DayMonthOrderChoice), decided in one pass over
// every row of the list, whether the filter keeps it or not: one person's list is typed in one
// order, and the filter must not change the days of the rows it keeps. Raises before anything is
// written when the list holds texts that are dates only with the day before the month beside
// texts that are dates only the other way round, naming the first cell of each. A text that only
// an order the locale does not write reads is no date, never a reason to read the others so. The
// texts are read through `texts`, which keeps their dates for the validation of every data set.
DayMonthOrder TaskListDayMonthOrder(const TaskTable& table, const RunOptions& options,
                                    DateTextCache& texts);

} // namespace engine
