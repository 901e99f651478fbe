#pragma once

#include "engine/RunOptions.h"
#include "engine/RunResults.h"
#include "engine/StageProgress.h"
#include "engine/TaskTable.h"

#include <QString>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The comparison of a filter row, numbered as the definition stores it.
enum class FilterOperator : std::uint8_t {
    Equals = 0,
    DoesNotEqual = 1,
    IsLessThan = 2,
    IsLessThanOrEqualTo = 3,
    IsGreaterThan = 4,
    IsGreaterThanOrEqualTo = 5,
    IsBlank = 6,
    IsNotBlank = 7,
    StartsWith = 8,
    DoesNotStartWith = 9,
    EndsWith = 10,
    DoesNotEndWith = 11,
    Contains = 12,
    DoesNotContain = 13,
};

// One row of the Data Source Filter as the engine reads it. Field is the index of the row's
// column in TaskTable::FilterValues; AndJoin tells how the row joins the row before it (ignored
// on the first row).
struct FilterRow {
    int Field = 0;
    std::uint8_t Operator = 0;
    QString Value;
    bool AndJoin = true;
};

// One filter row's comparison made ready once for the many cells it is evaluated on. The cell's
// text and the value are compared in upper case of a..z only, ordinally, code unit by code unit;
// an unknown operator never matches. Every operator takes time linear in the cell's text: the
// text searches (Contains, Does Not Contain) go through a table made once from the value.
class FilterCondition {
public:
    FilterCondition(std::uint8_t op, const QString& value);

    bool matches(const QString& cellText) const;

private:
    bool contains(std::u16string_view text) const;

    FilterOperator op_;
    bool known_;
    std::u16string value_; // in upper case of a..z
    // For the searches: for each length of a prefix of the value, the length of its longest
    // proper prefix that is also its suffix, where a search goes on after a mismatch.
    std::vector<std::size_t> fallback_;
};

// Combines row results: groups of consecutive rows joined by And, any group wholly true.
// `results[j]` and `rows[j]` belong together; no rows or more than five match everything.
bool FilterRowsMatch(const std::vector<FilterRow>& rows, const std::vector<bool>& results);

// Evaluates the filter on every non-blank task: fills TaskMatch (results.Tasks[].Match), the
// filtered-out count and, when the filter is enabled, the count after the filter. Raises when no
// task matches and raiseWhenNoMatch is set. Cancel is heard between tasks (the tasks' texts may be
// long).
void FilterTasks(const RunOptions& options, const TaskTable& table,
                 const std::vector<FilterRow>& rows, RunResults& results, StageProgress& progress,
                 bool raiseWhenNoMatch);

} // namespace engine
