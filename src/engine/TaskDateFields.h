#pragma once

#include "engine/TaskTable.h"

#include <QString>

#include <array>
#include <cstddef>

namespace engine {

// A date field of a task row: its text, its bit in TaskRow::NumberDates and its Data Source Map
// entry.
struct TaskDateFieldOf {
    QString TaskRow::*text;
    TaskDateField bit;
    int mapEntry;
};

// The four date fields of a task row, Baseline's first, each data set's start before its finish.
inline constexpr std::array<TaskDateFieldOf, 4> kTaskDateFields = {{
    {&TaskRow::BLStartText, tdBLStart, 1},
    {&TaskRow::BLFinishText, tdBLFinish, 2},
    {&TaskRow::StartText, tdStart, 5},
    {&TaskRow::FinishText, tdFinish, 6},
}};

// The start and finish fields of a data set: Baseline's, or the current plan's (Actual and
// Target).
inline const TaskDateFieldOf& StartField(bool baseline) {
    return kTaskDateFields[baseline ? 0 : 2];
}
inline const TaskDateFieldOf& FinishField(bool baseline) {
    return kTaskDateFields[baseline ? 1 : 3];
}

} // namespace engine
