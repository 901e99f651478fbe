#include "TaskDateOrder.h"

#include "engine/ProcessExcel.h"
#include "engine/TaskDateFields.h"
#include "platform/Exception.h"
#include "platform/Format.h"
#include "services/TextIds.h"
#include "services/ovUIL.h"

#include <QStringList>

#include <array>

namespace engine {

namespace {

// A place in the list, counted field by field along each row.
std::size_t PlaceOf(std::size_t row, std::size_t field) {
    return row * kTaskDateFields.size() + field;
}

// The line naming the cell at `place` and its text: a date only with the day before the month,
// or only with the month before the day.
QString CellLine(const TaskTable& table, std::size_t place, bool dayFirst) {
    const std::size_t row = place / kTaskDateFields.size();
    const TaskDateFieldOf& field = kTaskDateFields[place % kTaskDateFields.size()];
    return platform::Format(
        UIT(dayFirst ? txt::DateOnlyDayBeforeMonth : txt::DateOnlyMonthBeforeDay),
        {table.cell(row, field.mapEntry), table.Rows[row].*field.text});
}

} // namespace

DayMonthOrder TaskListDayMonthOrder(const TaskTable& table, const RunOptions& options,
                                    DateTextCache& texts) {
    DayMonthOrderChoice choice;
    for (std::size_t r = 0; r < table.Rows.size() && !choice.mixed(); ++r) {
        const TaskRow& row = table.Rows[r];
        for (std::size_t f = 0; f < kTaskDateFields.size(); ++f) {
            const TaskDateFieldOf& field = kTaskDateFields[f];
            // A number cell's text is the date the spreadsheet shows for it.
            if ((row.NumberDates & field.bit) == 0 && !(row.*field.text).isEmpty()) {
                choice.add(texts.datesOf(row.*field.text, table.Dates.date1904), PlaceOf(r, f));
            }
        }
    }
    if (!choice.mixed()) {
        return choice.order();
    }
    const QStringList lines = {
        platform::Format(UIT(txt::DatesInBothOrders), {options.TaskWSDesc}),
        QString(),
        CellLine(table, *choice.firstDayFirstOnly(), true),
        CellLine(table, *choice.firstMonthFirstOnly(), false),
        QString(),
        platform::Format(kPair, {options.TaskWSDesc, options.TaskWSName}),
        QString(),
        platform::Format(kPair, {options.DSFDesc, options.DSFPath}),
        QString(),
        platform::Format(UIT(txt::PleaseWriteDatesInOneOrder), {options.TaskWSDesc}),
    };
    throw platform::Exception(lines.join(QStringLiteral("\r\n")));
}

} // namespace engine
