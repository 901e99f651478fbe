#pragma once

#include "engine/RunOptions.h"
#include "engine/RunResults.h"
#include "platform/MemoryAllowance.h"

#include <cstdint>

// The memory of a run's project, charged to the run's ledger (RunResults::Memory) before it is
// taken. What the project's dates decide (its days, their daily series, the Chart Data rows and
// chart points written for them) and what the task sheet's extent decides (its task rows, up to
// the sheet's last row) do not grow with the bytes of the data source file: a year mistyped by
// a century, or a formatted cell at the foot of the sheet, makes them large from a file of a few
// kilobytes. They are held to what the machine has, and a refusal names them in the user's
// terms with what to check. The texts the tasks keep of their cells are copies of the file's and
// are held to what it justifies too.
namespace engine {

// What each day of the project takes: its day number, its daily series, and what the template
// takes for it (RunOptions::ChartDataDayMemory).
uint64_t DayMemory(const RunOptions& options);

// The use the project's days from `start` to `finish` are charged to, made with the project's
// ledger and kept in results.DaysMemory; null without a ledger.
platform::MemoryUse* DaysMemory(const RunOptions& options, RunResults& results, int start,
                                int finish);

// The use the task rows from `firstRow` to `lastRow` of the Task Worksheet are charged to, made
// with the project's ledger and kept in results.RowsMemory; null without a ledger.
platform::MemoryUse* TaskRowsMemory(const RunOptions& options, RunResults& results, int firstRow,
                                    int lastRow);

// The use the texts the tasks keep of their cells (the filter's texts) are charged to; null
// without a ledger.
platform::MemoryUse* TaskTextsMemory(RunResults& results);

} // namespace engine
