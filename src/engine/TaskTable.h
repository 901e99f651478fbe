#pragma once

#include "engine/DateText.h"

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

namespace engine {

// The date fields of a task row, as the bits of TaskRow::NumberDates.
enum TaskDateField : std::uint8_t {
    tdBLStart = 1,
    tdBLFinish = 2,
    tdStart = 4,
    tdFinish = 8,
};

// One task row of the Task Worksheet as the extraction reads it: the texts of the four date
// columns, the lenient numbers of the quantity columns (percent complete as a fraction) and
// whether every required column of the row is empty.
struct TaskRow {
    QString BLStartText;
    QString BLFinishText;
    double BLManHours = 0.0;
    double BLCost = 0.0;
    QString StartText;
    QString FinishText;
    double ManHoursValue = 0.0;
    double CostValue = 0.0;
    double PctComplete = 0.0;
    // The date fields whose cell held a number, as TaskDateField bits: their texts are the texts
    // of dates (days since 30 December 1899), each a date whatever its digits. The others hold
    // the texts of their cells.
    std::uint8_t NumberDates = 0;
    bool Blank = false;
};

// The extracted tasks in worksheet order (task k is Rows[k - 1]) and, per filter row j, the
// text the worksheet displays in that row's column for every task (FilterValues[j][k - 1]).
struct TaskTable {
    std::vector<TaskRow> Rows;
    std::vector<std::vector<QString>> FilterValues;
    // Where the rows were read, for the messages that name a cell: the worksheet row of task 1
    // and the column letters of each Data Source Map entry (1..9; element 0 not used).
    int FirstRow = 0;
    std::array<QString, 10> MapColumns;
    // How the texts of the date columns are read: the order of day and month decided for the
    // whole list, and the date system of the workbook (the numbers of its texts are its serials).
    DateReading Dates;

    int taskCount() const { return static_cast<int>(Rows.size()); }

    // The cell of task row `row` (from 0) in the column of Data Source Map entry `mapEntry`.
    QString cell(std::size_t row, int mapEntry) const {
        return MapColumns.at(static_cast<std::size_t>(mapEntry)) +
               QString::number(static_cast<qint64>(FirstRow) + static_cast<qint64>(row));
    }
};

} // namespace engine
