#include "TaskValidation.h"

#include "engine/DateText.h"
#include "engine/QuantityChecks.h"
#include "engine/TaskDateFields.h"
#include "platform/Exception.h"
#include "platform/Format.h"
#include "services/TextIds.h"
#include "services/ovUIL.h"

#include <QStringList>

#include <algorithm>
#include <optional>

namespace engine {

namespace {

struct ValidationTexts {
    int validating;
    int dates;
};
constexpr ValidationTexts kValidationTexts[3] = {{391, 394}, {392, 395}, {393, 396}};

struct NoValidTexts {
    int unable;
    int noTasks;
    const char* key;
};
constexpr NoValidTexts kNoValidTexts[3] = {
    {1448, 1449, "UP005"}, {1450, 1451, "UP006"}, {1452, 1453, "UP007"}};

bool ChecksPctComplete(DataSet set, const RunOptions& o) {
    switch (set) {
    case DataSet::Baseline:
        return false;
    case DataSet::Actual:
        return true;
    case DataSet::Target:
        return (o.GraphMH && o.MHExpendedToDate) || (o.GraphCost && o.CostExpendedToDate);
    }
    return false;
}

// The unread dates a message names: the first few of a set.
constexpr std::size_t kUnreadDatesNamed = 5;

// The date of one date field of a row: a number cell's whatever its digits, a text's as the
// validation's test reads it in the list's reading; none before the first day of the calendar.
// Counts the texts read as dates and those that are none, keeping the first few of these for the
// set's message.
std::optional<double> DateOfField(const TaskTable& table, std::size_t row,
                                  const TaskDateFieldOf& field, RunResults& results,
                                  DataSetResult& out) {
    const QString& text = table.Rows[row].*field.text;
    if ((table.Rows[row].NumberDates & field.bit) != 0) {
        return DateOfNumberCell(text, table.Dates.date1904);
    }
    const TextDates dates = results.DateTexts.datesOf(text, table.Dates.date1904);
    const std::optional<double> date = dates.in(table.Dates.order);
    if (date) {
        ++out.DateTextsRead;
    } else {
        ++out.DateTextsUnread;
        if (out.UnreadDates.size() < kUnreadDatesNamed) {
            out.UnreadDates.push_back({table.cell(row, field.mapEntry), text, dates});
        }
    }
    return date;
}

// The line naming an unread date: its two readings where two forms of the locale read it apart,
// else the form the locale writes.
QString UnreadDateLine(const UnreadDate& unread, const UserDateForm& form) {
    if (unread.Dates.twoReadings()) {
        return platform::Format(UIT(txt::CellReadsAsTwoDates),
                                {unread.Cell, unread.Text,
                                 DayText(WholeDay(*unread.Dates.dayFirst)),
                                 DayText(WholeDay(*unread.Dates.monthFirst))});
    }
    return platform::Format(UIT(txt::CellIsNoDateOfLocale),
                            {unread.Cell, unread.Text, form.example, form.format});
}

// The first generated set that holds unread typed dates, or none.
const DataSetResult* SetWithUnreadDates(const RunOptions& options, const RunResults& results) {
    for (DataSet set : kDataSets) {
        if (options.generates(set) && results.set(set).DateTextsUnread > 0) {
            return &results.set(set);
        }
    }
    return nullptr;
}

// The lines telling that no date typed in the list reads in the user's locale, naming one that
// does not and the form the locale writes; none when a typed date reads, or none is typed.
QStringList UnreadDateLines(const RunOptions& options, const RunResults& results) {
    for (DataSet set : kDataSets) {
        if (options.generates(set) && results.set(set).DateTextsRead > 0) {
            return {};
        }
    }
    const DataSetResult* unread = SetWithUnreadDates(options, results);
    if (unread == nullptr) {
        return {};
    }
    const UserDateForm form = UserLocaleDateForm();
    return {
        platform::Format(UIT(txt::NoTypedDateReadsInLocale), {options.TaskWSDesc, form.locale}),
        UnreadDateLine(unread->UnreadDates.front(), form),
        QString(),
    };
}

// The lines telling how many dates typed in the list do not read in the user's locale beside
// others that do, naming the first few; none when every typed date reads, or none does.
QStringList PartlyUnreadDateLines(const RunOptions& options, const RunResults& results) {
    const DataSetResult* unread = SetWithUnreadDates(options, results);
    if (unread == nullptr || !UnreadDateLines(options, results).isEmpty()) {
        return {};
    }
    const UserDateForm form = UserLocaleDateForm();
    QStringList lines = {
        platform::Format(UIT(txt::SomeTypedDatesDoNotRead),
                         {options.TaskWSDesc, form.locale, unread->DateTextsUnread})};
    for (const UnreadDate& date : unread->UnreadDates) {
        lines << UnreadDateLine(date, form);
    }
    lines << QString();
    return lines;
}

} // namespace

void ValidateTasks(DataSet set, const RunOptions& options, const TaskTable& table,
                   RunResults& results, StageProgress& progress) {
    progress.runStage([&] {
        const int taskCount = table.taskCount();
        const int s = Index(set);
        const bool baseline = set == DataSet::Baseline;
        const bool checkPct = ChecksPctComplete(set, options);
        const bool convertToTotals = !baseline;
        DataSetResult& out = results.set(set);
        if (results.Tasks.size() != table.Rows.size()) {
            results.TasksCharge =
                platform::MemoryCharge(results.RowsMemory, table.Rows.size() * sizeof(TaskState));
            results.Tasks.resize(table.Rows.size());
        }

        progress.beginCount(kValidationTexts[s].validating, taskCount);
        out.Tasks.clear();
        out.Tasks.shrink_to_fit();
        // Room for the valid tasks as they are found: most rows of a sheet whose extent a stray
        // cell made large are blank.
        platform::MemoryCharge& charge = results.SetTasksCharges[static_cast<std::size_t>(s)];
        charge = platform::MemoryCharge(results.RowsMemory, 0);
        out.ValidTasks = 0;
        out.InvalidTasks = 0;
        out.DateTextsRead = 0;
        out.DateTextsUnread = 0;
        out.UnreadDates.clear();
        QuantitySum manHours;
        QuantitySum cost;

        for (int k = 1; k <= taskCount; ++k) {
            const std::size_t t = static_cast<std::size_t>(k - 1);
            const TaskRow& row = table.Rows[t];
            TaskState& state = results.Tasks[t];
            if (row.Blank) {
                // Blank rows are invalid for every generated data set.
                ++out.InvalidTasks;
                state.Valid[static_cast<std::size_t>(s)] = false;
            } else if (state.Match) {
                const TaskDateFieldOf& startField = StartField(baseline);
                const TaskDateFieldOf& finishField = FinishField(baseline);
                std::optional<ValidTask> task;
                if (!(row.*startField.text).isEmpty() && !(row.*finishField.text).isEmpty()) {
                    const auto start = DateOfField(table, t, startField, results, out);
                    const auto finish = DateOfField(table, t, finishField, results, out);
                    if (start && finish) {
                        ValidTask v;
                        v.Start = WholeDay(*start);
                        v.Finish = WholeDay(*finish);
                        v.Duration = v.Finish - v.Start + 1;
                        const double p = row.PctComplete;
                        if (v.Duration >= 1 && (!checkPct || (p >= 0.0 && p <= 1.0))) {
                            double m = options.GraphMH
                                           ? (baseline ? row.BLManHours : row.ManHoursValue)
                                           : 0.0;
                            double c =
                                options.GraphCost ? (baseline ? row.BLCost : row.CostValue) : 0.0;
                            if (convertToTotals && options.MHExpendedToDate) {
                                m = p != 0.0 ? m / p : 0.0;
                            }
                            if (convertToTotals && options.CostExpendedToDate) {
                                c = p != 0.0 ? c / p : 0.0;
                            }
                            v.ManHours = m;
                            v.Cost = c;
                            if (set == DataSet::Actual) {
                                v.PctComplete = p;
                            } else {
                                v.ManHoursRate = m / v.Duration;
                                v.CostRate = c / v.Duration;
                            }
                            task = v;
                        }
                    }
                }
                if (task) {
                    manHours.add(task->ManHours, k);
                    cost.add(task->Cost, k);
                    platform::reserveCharged(out.Tasks, out.Tasks.size() + 1, charge);
                    out.Tasks.push_back(*task);
                    ++out.ValidTasks;
                    state.Valid[static_cast<std::size_t>(s)] = true;
                    if (baseline) {
                        state.BLStart = task->Start;
                        state.BLFinish = task->Finish;
                    } else {
                        state.Start = task->Start;
                        state.Finish = task->Finish;
                        state.ManHours = task->ManHours;
                        state.Cost = task->Cost;
                    }
                } else {
                    ++out.InvalidTasks;
                    state.Valid[static_cast<std::size_t>(s)] = false;
                }
            }
            progress.countItem(k);
        }
        progress.endCount();
        RequireQuantitySum(manHours, set, false, convertToTotals && options.MHExpendedToDate,
                           options, table);
        RequireQuantitySum(cost, set, true, convertToTotals && options.CostExpendedToDate, options,
                           table);

        progress.step(UIT(kValidationTexts[s].dates));
        out.FirstStart = options.ReportDate;
        out.LastFinish = options.ReportDate;
        if (!out.Tasks.empty()) {
            out.FirstStart = out.Tasks.front().Start;
            out.LastFinish = out.Tasks.front().Finish;
            for (const ValidTask& v : out.Tasks) {
                out.FirstStart = std::min(out.FirstStart, v.Start);
                out.LastFinish = std::max(out.LastFinish, v.Finish);
            }
        }
        progress.complete();
    });
}

ValidTasksWarning CheckValidTasks(const QString& what, const RunOptions& options,
                                  const RunResults& results, StageProgress& progress) {
    ValidTasksWarning warning;
    progress.runStage([&] {
        int generated = 0;
        int without = 0;
        for (DataSet set : kDataSets) {
            if (!options.generates(set)) {
                continue;
            }
            ++generated;
            if (results.set(set).ValidTasks > 0) {
                continue;
            }
            ++without;
            const NoValidTexts& texts = kNoValidTexts[Index(set)];
            warning.Lines << UIT(texts.unable) << UIT(texts.noTasks) << QString();
            warning.Key = QString::fromLatin1(texts.key);
        }
        const QStringList unread = PartlyUnreadDateLines(options, results);
        if (without == generated) {
            const QStringList lines =
                QStringList{
                    platform::Format(UIT(txt::UnableToExtractAnyValid), {what, options.DSFDesc}),
                    QString()} +
                UnreadDateLines(options, results) + unread +
                QStringList{
                    platform::Format(UIT(txt::PleaseCheckAndorDataSourceMap), {options.DSFDesc}),
                    QString(),
                    options.DSFPath,
                };
            throw platform::Exception(lines.join(QStringLiteral("\r\n")));
        }
        if (without > 0) {
            warning.Lines << unread << UIT(txt::PleaseCheckDataSourceMap);
        } else if (!unread.isEmpty()) {
            // Every set has valid tasks, but the tasks of the unread dates are left out.
            warning.Lines = unread;
            warning.Lines << UIT(txt::PleaseWriteDatesAsLocaleWrites);
            warning.Key = QStringLiteral("UP027");
        } else {
            warning.Lines.clear();
        }
    });
    return warning;
}

} // namespace engine
