/*
 * Registers named memory uses on `results.Memory` for the project's days, its task rows and its
 * cell texts. Each returns null when the results carry no memory account. The days and rows uses
 * also store their pointer in the results. They come with a message builder that states the amount
 * needed against the amount available. The message then names the dates or rows and asks the user
 * to check them or free memory.
 */
#include "ProjectMemory.h"

#include "engine/DateText.h"
#include "platform/Format.h"
#include "services/TextIds.h"
#include "services/ovUIL.h"

#include <QStringList>

namespace engine {

namespace {

const QString kMoreMemory =
    QStringLiteral("If they are right, close other programs, or use a computer with more memory.");

QString Pair(const QString& name, const QString& value) {
    return QStringLiteral("%1: %2").arg(name, value);
}

} // namespace

// One int plus one double per series row, plus what the chart data takes per day.
uint64_t DayMemory(const RunOptions& options) {
    return sizeof(int) + SeriesStore::RowCount * sizeof(double) + options.ChartDataDayMemory;
}

platform::MemoryUse* DaysMemory(const RunOptions& options, RunResults& results, int start,
                                int finish) {
    if (!results.Memory) {
        return nullptr;
    }
    // Inclusive and computed in 64 bits, e.g. start 100 and finish 109 give 10 days.
    const qint64 days = qint64(finish) - start + 1;
    const QString dsf = options.DSFDesc;
    results.DaysMemory = &results.Memory->use(
        QStringLiteral("their %1 days from %2 to %3")
            .arg(days)
            .arg(DayText(start), DayText(finish)),
        platform::MemoryBound::Machine, [=](const platform::MemoryAmounts& amounts) {
            // The lambda holds its own copies of the counts and option texts, so the message can
            // be built later. Empty strings become blank lines between the CR LF-joined parts.
            return QStringList{
                QStringLiteral("The project spans %1 days: their daily series, and the Chart "
                               "Data rows and chart points written for them, would take %2 or "
                               "more, where %3 are available.")
                    .arg(days)
                    .arg(amounts.needed, amounts.bound),
                QString(),
                Pair(UIT(txt::StartDate), DayText(start)),
                Pair(UIT(txt::FinishDate), DayText(finish)),
                QString(),
                platform::Format(UIT(txt::PleaseCheckTaskDates), {dsf}),
                kMoreMemory,
            }
                .join(QStringLiteral("\r\n"));
        });
    return results.DaysMemory;
}

platform::MemoryUse* TaskRowsMemory(const RunOptions& options, RunResults& results, int firstRow,
                                    int lastRow) {
    if (!results.Memory) {
        return nullptr;
    }
    // Inclusive, e.g. rows 2 to 101 give 100 rows.
    const int rows = lastRow - firstRow + 1;
    const QString sheet = options.TaskWSDesc;
    const QString sheetName = options.TaskWSName;
    const QString dsf = options.DSFDesc;
    const QString dsfPath = options.DSFPath;
    results.RowsMemory = &results.Memory->use(
        QStringLiteral("their %1 task rows").arg(rows), platform::MemoryBound::Machine,
        [=](const platform::MemoryAmounts& amounts) {
            return QStringList{
                QStringLiteral("The %1 holds %2 task rows, rows %3 to %4: they would take %5 or "
                               "more, where %6 are available.")
                    .arg(sheet)
                    .arg(rows)
                    .arg(firstRow)
                    .arg(lastRow)
                    .arg(amounts.needed, amounts.bound),
                QString(),
                Pair(sheet, sheetName),
                Pair(dsf, dsfPath),
                QString(),
                QStringLiteral("Please check the last rows of the %1: a cell formatted below the "
                               "tasks makes every row above it a task row.")
                    .arg(sheet),
                kMoreMemory,
            }
                .join(QStringLiteral("\r\n"));
        });
    return results.RowsMemory;
}

// A plain use with no bound or message of its own.
platform::MemoryUse* TaskTextsMemory(RunResults& results) {
    return results.Memory ? &results.Memory->use(QStringLiteral("the texts of their cells"))
                          : nullptr;
}

} // namespace engine
