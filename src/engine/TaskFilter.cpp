/*
 * Evaluates the Data Source Filter against the text each task row shows in the filter's columns.
 * For each filter row, a FilterCondition folds the value to upper case once. For text searches it
 * also builds a fallback table, and matches() then tests one cell with one operator.
 * FilterRowsMatch joins the per-row results into groups: the rows inside a group must all hold,
 * and any one group that holds makes the task match. FilterTasks resets the run's task counts and
 * states, evaluates every non-blank task, tallies the filtered-out tasks and raises when none
 * match.
 */
#include "TaskFilter.h"

#include "platform/Exception.h"
#include "platform/Format.h"
#include "services/TextIds.h"
#include "services/ovUIL.h"

#include <QStringList>

#include <algorithm>
#include <string_view>

namespace engine {

namespace {

// A filter with more rows than this is never evaluated, and neither is one with no rows;
// FilterRowsMatch reports a match for both.
constexpr std::size_t kMaxFilterRows = 5;

// Only ASCII a..z are folded, so letters outside it, such as "é" and "É", still compare as
// different.
char16_t UpperAToZ(char16_t c) {
    return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - (u'a' - u'A')) : c;
}

// Views the QString's UTF-16 code units in place, so the view is only good while `text` lives
// unchanged.
std::u16string_view View(const QString& text) {
    return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())};
}

// How `text`, taken in upper case of a..z, orders against `upper`: below 0, 0 or above 0,
// comparing code units, a text that ends first ordering first. No copy of the text is made.
int CompareUpper(std::u16string_view text, std::u16string_view upper) {
    const std::size_t n = std::min(text.size(), upper.size());
    for (std::size_t i = 0; i < n; ++i) {
        const char16_t c = UpperAToZ(text[i]);
        if (c != upper[i]) {
            return c < upper[i] ? -1 : 1;
        }
    }
    // When every shared unit is equal, the shorter text orders first: "abc" against "ABCD" gives
    // -1.
    return text.size() < upper.size() ? -1 : (text.size() > upper.size() ? 1 : 0);
}

// An empty value is a prefix (and, below, a suffix) of every text, including an empty one.
bool StartsWith(std::u16string_view v, std::u16string_view f) {
    return v.size() >= f.size() && CompareUpper(v.substr(0, f.size()), f) == 0;
}

bool EndsWith(std::u16string_view v, std::u16string_view f) {
    return v.size() >= f.size() && CompareUpper(v.substr(v.size() - f.size()), f) == 0;
}

bool Searches(FilterOperator op) {
    return op == FilterOperator::Contains || op == FilterOperator::DoesNotContain;
}

} // namespace

// An operator byte above 13 is still cast into op_, but known_ is false and matches() rejects it
// before the switch.
FilterCondition::FilterCondition(std::uint8_t op, const QString& value)
    : op_(static_cast<FilterOperator>(op)),
      known_(op <= static_cast<std::uint8_t>(FilterOperator::DoesNotContain)), value_(View(value)) {
    for (char16_t& c : value_) {
        c = UpperAToZ(c);
    }
    // An empty search value gets no table: contains() returns false, so Contains "" never matches
    // and Does Not Contain "" always does.
    if (!Searches(op_) || value_.empty()) {
        return;
    }
    // fallback_[0] and fallback_[1] stay 0. For the value "ABAB" the loop sets fallback_[2]=0,
    // fallback_[3]=1 and fallback_[4]=2.
    fallback_.assign(value_.size() + 1, 0);
    std::size_t matched = 0;
    for (std::size_t i = 1; i < value_.size(); ++i) {
        while (matched > 0 && value_[i] != value_[matched]) {
            matched = fallback_[matched];
        }
        if (value_[i] == value_[matched]) {
            ++matched;
        }
        fallback_[i + 1] = matched;
    }
}

bool FilterCondition::contains(std::u16string_view text) const {
    // Each character of the text is taken once; a mismatch falls back along the table, never
    // further than the characters matched so far: linear in the text.
    if (value_.empty()) {
        return false;
    }
    std::size_t matched = 0;
    for (const char16_t raw : text) {
        const char16_t c = UpperAToZ(raw);
        while (matched > 0 && value_[matched] != c) {
            matched = fallback_[matched];
        }
        // `matched` stays below value_.size() here, because the search returns as soon as it
        // reaches that size.
        if (value_[matched] == c && ++matched == value_.size()) {
            return true;
        }
    }
    return false;
}

bool FilterCondition::matches(const QString& cellText) const {
    if (!known_) {
        return false;
    }
    const std::u16string_view v = View(cellText);
    const std::u16string_view f = value_;
    switch (op_) {
    case FilterOperator::Equals:
        return CompareUpper(v, f) == 0;
    case FilterOperator::DoesNotEqual:
        return CompareUpper(v, f) != 0;
    case FilterOperator::IsLessThan:
        return CompareUpper(v, f) < 0;
    case FilterOperator::IsLessThanOrEqualTo:
        return CompareUpper(v, f) <= 0;
    case FilterOperator::IsGreaterThan:
        return CompareUpper(v, f) > 0;
    case FilterOperator::IsGreaterThanOrEqualTo:
        return CompareUpper(v, f) >= 0;
    // Only an empty text is blank, so a cell holding spaces counts as not blank.
    case FilterOperator::IsBlank:
        return v.empty();
    case FilterOperator::IsNotBlank:
        return !v.empty();
    case FilterOperator::StartsWith:
        return StartsWith(v, f);
    case FilterOperator::DoesNotStartWith:
        return !StartsWith(v, f);
    case FilterOperator::EndsWith:
        return EndsWith(v, f);
    case FilterOperator::DoesNotEndWith:
        return !EndsWith(v, f);
    case FilterOperator::Contains:
        return contains(v);
    case FilterOperator::DoesNotContain:
        return !contains(v);
    }
    return false;
}

// Example: rows A, And B, Or C with results true, false, true. The first group ends false, C opens
// a new group, and it holds, so the task matches. A row with no result counts as false.
bool FilterRowsMatch(const std::vector<FilterRow>& rows, const std::vector<bool>& results) {
    if (rows.empty() || rows.size() > kMaxFilterRows) {
        return true;
    }
    bool group = true;
    for (std::size_t j = 0; j < rows.size(); ++j) {
        if (j > 0 && !rows[j].AndJoin) {
            if (group) {
                return true;
            }
            group = true;
        }
        group = group && j < results.size() && results[j];
    }
    return group;
}

void FilterTasks(const RunOptions& options, const TaskTable& table,
                 const std::vector<FilterRow>& rows, RunResults& results, StageProgress& progress,
                 bool raiseWhenNoMatch) {
    progress.runStage([&] {
        const int taskCount = table.taskCount();
        // Both counts include blank rows, and they are reset on each call together with the other
        // totals below.
        results.TaskRowCount = taskCount;
        results.TaskCount = taskCount;
        results.BlankTasks = static_cast<int>(std::count_if(
            table.Rows.begin(), table.Rows.end(), [](const TaskRow& r) { return r.Blank; }));
        results.TasksFilteredOut = 0;
        results.Tasks.assign(static_cast<std::size_t>(taskCount), TaskState());
        // With the filter off, each task keeps a default TaskState and TasksAfterFilter is left as
        // it was.
        if (!options.FilterEnabled) {
            return;
        }

        progress.beginCount(txt::FilteringTask, taskCount);
        // When the rows are not evaluated, no task's Match is set here.
        const bool evaluate = !rows.empty() && rows.size() <= kMaxFilterRows;
        std::vector<FilterCondition> conditions;
        for (const FilterRow& row : rows) {
            conditions.emplace_back(row.Operator, row.Value);
        }
        std::vector<bool> rowResults(rows.size());
        static const QString kNoText;
        for (int k = 1; k <= taskCount; ++k) {
            const std::size_t t = static_cast<std::size_t>(k - 1);
            // Blank rows are skipped and keep their default Match.
            if (evaluate && !table.Rows[t].Blank) {
                for (std::size_t j = 0; j < rows.size(); ++j) {
                    const FilterRow& row = rows[j];
                    const QString* cell = &kNoText;
                    // A Field out of range, or a column shorter than the task list, is tested as
                    // empty text, so Is Blank matches it.
                    if (row.Field >= 0 &&
                        static_cast<std::size_t>(row.Field) < table.FilterValues.size()) {
                        const auto& column =
                            table.FilterValues[static_cast<std::size_t>(row.Field)];
                        if (t < column.size()) {
                            cell = &column[t];
                        }
                    }
                    rowResults[j] = conditions[j].matches(*cell);
                }
                results.Tasks[t].Match = FilterRowsMatch(rows, rowResults);
                // A task's texts may be long: a few thousand of them are a noticeable wait.
                progress.pollCancel();
            }
            // Every task is counted, blank or not, so the count reaches taskCount.
            progress.countItem(k);
        }
        progress.endCount();

        int matching = 0;
        // Every task whose Match is false is counted as filtered out, including blank or
        // unevaluated rows.
        for (const TaskState& task : results.Tasks) {
            if (task.Match) {
                ++matching;
            } else {
                ++results.TasksFilteredOut;
            }
        }
        // Example: 10 task rows with 3 filtered out leave 7.
        results.TasksAfterFilter = results.TaskRowCount - results.TasksFilteredOut;

        // The message lines are joined with CRLF and raised as one exception text.
        if (matching == 0 && raiseWhenNoMatch) {
            const QString pair = QStringLiteral("%s: %s");
            const QStringList lines = {
                platform::Format(UIT(txt::UnableToExtractAnyValidTasksFromThatMatch),
                                 {options.DSFDesc}),
                QString(),
                platform::Format(pair, {options.DSFDesc, options.DSFPath}),
                QString(),
                platform::Format(pair, {options.TaskWSDesc, options.TaskWSName}),
                QString(),
                platform::Format(UIT(txt::FilterDetails_1286), {options.FilterText}),
                QString(),
                platform::Format(UIT(txt::PleaseCheckAndorDataSourceFilter), {options.DSFDesc}),
            };
            throw platform::Exception(lines.join(QStringLiteral("\r\n")));
        }
    });
}

} // namespace engine
