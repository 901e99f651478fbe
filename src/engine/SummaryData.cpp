/*
 * Fills the Project Summary's numbered fields from a run's results, and sets the states of fields
 * that hold no value. PopulateProjectSummary runs as one stage: it writes the header items 1..15,
 * each generated set's column pair, the progress percentages 112..123, the status values 124..148
 * and, through PopulateProjectStatus, the status words. A percentage is taken only when its base
 * is nonzero, and a total's base also must not be zero but for rounding; otherwise the item is
 * marked NoData. FormatProjectSummary marks items N/A for options that are off and for sets not
 * generated, and NoData for sets without valid tasks.
 */
#include "SummaryData.h"

#include "engine/RF_PS_Consts.h"
#include "engine/RoundingResidue.h"
#include "engine/StageProgress.h"
#include "engine/ovRF.h"
#include "engine/ovRH.h"
#include "services/TextIds.h"
#include "services/ovUIL.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

namespace engine {
namespace {

// The column pair of a data set in the Task Details, Project Details and Progress blocks.
constexpr std::array<int, 3> kColumnOffset = {0, 2, 4};

// Every caller checks the base first, so the division never meets 0; 30 of 120 gives 25.
double PercentOf(double value, double base) {
    return value / base * 100.0;
}

// A data set's man-hour or cost total and the bound of its rounding error: a total zero but for
// rounding is, like 0, no base for a percentage.
struct QuantityTotal {
    double value;
    double error;

    // A total of 5.55E-17 left by cancelling terms, with a larger bound, is no base; a total of
    // exactly 0 never is while its bound is 0 or more.
    bool isBase() const { return !IsZeroButForRounding(value, error); }
};

// Pairs the chosen total with its own error bound, so a cost total is never judged by the man-hour
// bound.
QuantityTotal TotalOf(const DataSetResult& s, bool cost) {
    return cost ? QuantityTotal{s.CostTotal, s.CostTotalError}
                : QuantityTotal{s.ManHoursTotal, s.ManHoursTotalError};
}

// Addresses the summary list's fields by item number, with one setter for each kind of value.
class Fields {
public:
    explicit Fields(TovRFs& list) : list_(list) {}
    TovRF& operator[](int item) { return *list_.getItems(item); }
    void date(int item, int day) { (*this)[item].setDateValue(static_cast<double>(day)); }
    void integer(int item, int value) { (*this)[item].setIntegerValue(value); }
    void number(int item, double value) { (*this)[item].setFloatValue(value); }
    void text(int item, const QString& value) { (*this)[item].setTextValue(value); }
    void state(int item, quint8 value) { (*this)[item].setValueState(value); }
    // Values the run could not compute: a percentage of a base of 0, a comparison of no tasks.
    // The N/A steps of FormatProjectSummary still mark those that do not apply.
    void noData(std::initializer_list<int> items) {
        for (int item : items) {
            state(item, vsNoData);
        }
    }

private:
    TovRFs& list_;
};

// The word of a comparison below, equal or above: three consecutive texts from `first`.
int WordOfSign(int first, double difference) {
    // With first = txt::Decreased, a growth of -2 picks Decreased, 0 picks the next text and 3 the
    // one after; the three texts must stay consecutive in that order.
    return first + (difference < 0 ? 0 : difference == 0 ? 1 : 2);
}

// A comparison needs the Baseline and at least one current plan: Actual, Target or both.
bool ComparesSets(const RunOptions& o) {
    return o.generates(DataSet::Baseline) &&
           (o.generates(DataSet::Actual) || o.generates(DataSet::Target));
}

void PopulateDataSet(Fields& f, const DataSetResult& s, int c) {
    const int counts[5] = {s.ValidTasks, s.InvalidTasks, s.TasksNotStarted, s.TasksInProgress,
                           s.TasksFinished};
    // Counts are shares of the tasks validated, and blank rows count among the invalid ones.
    const int validated = s.ValidTasks + s.InvalidTasks;
    for (int k = 0; k < 5; ++k) {
        // Items step by 6 from 16. For the Actual set (c = 2), the valid count goes to 18, invalid
        // to 24, not started to 30, in progress to 36 and finished to 42, each with its percentage
        // one item on.
        const int item = 16 + c + 6 * k;
        f.integer(item, counts[k]);
        if (validated != 0) {
            f.number(item + 1, PercentOf(counts[k], validated));
        } else {
            f.noData({item + 1});
        }
    }
    f.date(46 + c, s.FirstStart);
    f.date(52 + c, s.LastFinish);

    f.integer(58 + c, s.Duration);
    f.integer(64 + c, s.Elapsed);
    f.integer(70 + c, s.Remaining);
    // The duration's share is 100 by definition. Elapsed and remaining start at 0 and are replaced
    // below when there is a duration: 4 elapsed of 10 days gives 40, and 6 remaining gives 60.
    f.number(59 + c, 100.0);
    f.number(65 + c, 0.0);
    f.number(71 + c, 0.0);
    if (s.Duration != 0) {
        f.number(65 + c, PercentOf(s.Elapsed, s.Duration));
        f.number(71 + c, PercentOf(s.Remaining, s.Duration));
    } else {
        // With no duration, even the fixed 100 is marked NoData, along with the other two.
        f.noData({59 + c, 65 + c, 71 + c});
    }

    // Writes a quantity's total, to-date and to-run values at first, first + 6 and first + 12,
    // each with its percentage of the total one item on; a total that is zero but for rounding
    // leaves all three percentages NoData.
    const auto quantity = [&](int first, const QuantityTotal& total, double toDate, double toRun) {
        f.number(first, total.value);
        f.number(first + 6, toDate);
        f.number(first + 12, toRun);
        f.number(first + 1, 100.0);
        f.number(first + 7, 0.0);
        f.number(first + 13, 0.0);
        if (total.isBase()) {
            f.number(first + 7, PercentOf(toDate, total.value));
            f.number(first + 13, PercentOf(toRun, total.value));
        } else {
            f.noData({first + 1, first + 7, first + 13});
        }
    };
    // Man hours fill 76..93 and cost fills 94..111 across the three column pairs; for the Target
    // (c = 4) the man-hour total lands on 80 and the cost total on 98.
    quantity(76 + c, TotalOf(s, false), s.ManHoursToDate, s.ManHoursToRun);
    quantity(94 + c, TotalOf(s, true), s.CostToDate, s.CostToRun);
}

void PopulateProgress(Fields& f, const RunResults& r) {
    // All twelve items start at 0, and every set is written whether it is generated or not; the
    // items of sets not generated are marked N/A by FormatProjectSummary.
    for (int item = 112; item <= 123; ++item) {
        f.number(item, 0.0);
    }
    const auto& bl = r.set(DataSet::Baseline);
    const auto& tgt = r.set(DataSet::Target);
    // Items 112..117 (man hours) and 118..123 (cost): Baseline, Actual and Target to date, each
    // by the Baseline total (first of a pair) and by the Target total (second).
    const auto fill = [&](int first, bool cost) {
        const QuantityTotal blTotal = TotalOf(bl, cost);
        const QuantityTotal tgtTotal = TotalOf(tgt, cost);
        for (DataSet set : kDataSets) {
            const double value = cost ? r.set(set).CostToDate : r.set(set).ManHoursToDate;
            // Baseline writes 112 and 113, Actual 114 and 115, Target 116 and 117. For example,
            // Actual at 50 man hours to date against a Baseline total of 200 puts 25 in 114.
            const int item = first + 2 * Index(set);
            if (blTotal.isBase()) {
                f.number(item, PercentOf(value, blTotal.value));
            } else {
                f.noData({item});
            }
            if (tgtTotal.isBase()) {
                f.number(item + 1, PercentOf(value, tgtTotal.value));
            } else {
                f.noData({item + 1});
            }
        }
    };
    fill(112, false);
    fill(118, true);
}

void PopulateStatusValues(Fields& f, const RunOptions& o, const RunResults& r) {
    // Only the percentage items are zeroed here; the value items are written only when the sets
    // are compared.
    for (int item : {125, 128, 131, 134, 137, 140, 142, 144, 146, 148}) {
        f.number(item, 0.0);
    }
    if (!ComparesSets(o)) {
        return;
    }
    const GrowthSlippage& g = r.Growth;
    const DataSetResult& bl = r.set(DataSet::Baseline);
    f.integer(124, g.SlippageStart);
    f.integer(127, g.SlippageFinish);
    f.integer(130, g.GrowthDuration);
    if (bl.Duration != 0) {
        // Slippage and duration growth are shares of the Baseline's duration: a finish 5 days late
        // on a 50-day Baseline gives 10.
        f.number(125, PercentOf(g.SlippageStart, bl.Duration));
        f.number(128, PercentOf(g.SlippageFinish, bl.Duration));
        f.number(131, PercentOf(g.GrowthDuration, bl.Duration));
    } else {
        f.noData({125, 128, 131});
    }
    f.number(133, g.GrowthManHours);
    if (TotalOf(bl, false).isBase()) {
        f.number(134, PercentOf(g.GrowthManHours, bl.ManHoursTotal));
    } else {
        f.noData({134});
    }
    f.number(136, g.GrowthCost);
    if (TotalOf(bl, true).isBase()) {
        f.number(137, PercentOf(g.GrowthCost, bl.CostTotal));
    } else {
        f.noData({137});
    }
    const int counts[5] = {g.TasksStartingLate, g.TasksFinishingLate, g.TasksIncreasedDuration,
                           g.TasksIncreasedManHours, g.TasksIncreasedCost};
    // The task counts are shares of the larger current plan's valid tasks, so 3 tasks late of
    // max(12, 9) = 12 gives 25.
    const int n = std::max(r.set(DataSet::Actual).ValidTasks, r.set(DataSet::Target).ValidTasks);
    for (int k = 0; k < 5; ++k) {
        f.integer(139 + 2 * k, counts[k]);
        if (n > 0) {
            f.number(140 + 2 * k, PercentOf(counts[k], n));
        } else {
            f.noData({140 + 2 * k});
        }
    }
    // The project's dates compare whatever tasks each plan holds; the growth of its quantities
    // and the task counts compare tasks valid in both, and a sum of none is no "On Budget".
    if (g.ComparedTasks == 0) {
        // This runs after the values and percentages above are written, so with no compared tasks
        // NoData is the last state set on 133..148, whatever bases they had.
        f.noData({133, 134, 135, 136, 137, 138, 139, 140, 141, 142, 143, 144, 145, 146, 147, 148});
    }
}

void MarkItems(Fields& f, std::initializer_list<std::pair<int, int>> ranges, quint8 state) {
    // Ranges include both ends, so {76, 93} marks 18 items.
    for (const auto& [first, last] : ranges) {
        for (int item = first; item <= last; ++item) {
            f.state(item, state);
        }
    }
}

void MarkList(Fields& f, const std::vector<int>& items, quint8 state,
              std::initializer_list<int> except = {}) {
    for (int item : items) {
        // Items named in except keep whatever state they had.
        if (std::find(except.begin(), except.end(), item) == except.end()) {
            f.state(item, state);
        }
    }
}

// The items of one data set's column pair that the set alone fills.
std::vector<int> SetItems(DataSet set) {
    const int c = kColumnOffset[static_cast<std::size_t>(Index(set))];
    std::vector<int> items;
    // For the Actual set (c = 2) this gives the count pairs 18, 19 through 42, 43, the dates 48
    // and 54, then 60, 61 through 108, 109 for duration, elapsed, remaining and the six quantity
    // items.
    for (int first : {16, 22, 28, 34, 40}) {
        items.push_back(first + c);
        items.push_back(first + c + 1);
    }
    items.push_back(46 + c);
    items.push_back(52 + c);
    for (int first = 58; first <= 106; first += 6) {
        items.push_back(first + c);
        items.push_back(first + c + 1);
    }
    // The progress items that divide by this set's total or whose value is this set's.
    switch (set) {
    case DataSet::Baseline:
        // The Baseline holds its own values, 112 and 113, and the Actual and Target values taken
        // of its total, 114 and 116. The Target holds 113, 115 and 117, taken of its total, and
        // its own 116. The cost items follow 6 higher.
        for (int item : {112, 113, 114, 116, 118, 119, 120, 122}) {
            items.push_back(item);
        }
        break;
    case DataSet::Actual:
        for (int item : {114, 115, 120, 121}) {
            items.push_back(item);
        }
        break;
    case DataSet::Target:
        for (int item : {113, 115, 116, 117, 119, 121, 122, 123}) {
            items.push_back(item);
        }
        break;
    }
    return items;
}

} // namespace

// With 100 tasks, 5 blank and 20 filtered out, 75 are processed; the max with 0 keeps the count
// from going negative.
TaskCounts CountTasks(const RunResults& results) {
    TaskCounts counts;
    counts.Total = results.TaskCount;
    counts.Ignored = results.BlankTasks;
    counts.NotMatchingFilter = results.TasksFilteredOut;
    // Blank rows are never filtered, so the filtered-out tasks are all non-blank: the four counts
    // add up.
    counts.Processed =
        std::max(0, results.TaskCount - results.BlankTasks - results.TasksFilteredOut);
    return counts;
}

// Only an item holding a value can be red, and only when it is positive: a slippage of 3 days is
// red, while one of -2 or an item marked N/A is not. `integer` chooses which stored value is read.
bool IsRedValue(const TovRF& field, bool integer) {
    if (field.getValueState() != vsValue) {
        return false;
    }
    return integer ? field.getIntegerValue() > 0 : field.getFloatValue() > 0.0;
}

void PopulateProjectSummary(const RunOptions& options, const SummaryTexts& texts,
                            const RunResults& results, TovRHs& headers, TovRFs& fields,
                            StageProgress& progress) {
    // runStage checks for Cancel before the body, and resets the Cancelled flag if any step below
    // throws.
    progress.runStage([&] {
        progress.step(UIT(txt::PopulatingProjectSummaryData));
        Fields f(fields);
        // The list is cleared before any item is written here.
        fields.ClearValues();
        headers.getItems(1)->setCaption(ReportTitle());

        f.date(1, options.ReportDate);
        f.date(2, results.CutOffDate);
        f.text(3, texts.ProjectTitle);
        f.text(4, texts.ProjectNumber);
        f.text(5, texts.ProjectClient);
        f.text(6, texts.DataFilePath);
        f.text(7, texts.Description);
        f.text(8, texts.DSFPath);
        f.text(9, texts.DataOptions);
        f.text(10, texts.QuantityOptions);
        f.text(11, texts.FilterDetails);

        const TaskCounts counts = CountTasks(results);
        f.integer(12, counts.Total);
        f.integer(13, counts.Ignored);
        f.integer(14, counts.NotMatchingFilter);
        f.integer(15, counts.Processed);

        for (DataSet set : kDataSets) {
            // Only generated sets fill their column pair.
            if (options.generates(set)) {
                PopulateDataSet(f, results.set(set),
                                kColumnOffset[static_cast<std::size_t>(Index(set))]);
            }
        }
        PopulateProgress(f, results);
        // PopulateProjectStatus then writes 124, 127, 130, 133 and 136 again from Growth, even
        // when the sets are not compared.
        PopulateStatusValues(f, options, results);
        PopulateProjectStatus(options, results, fields, progress);
        progress.complete();
    });
}

void PopulateProjectStatus(const RunOptions& options, const RunResults& results, TovRFs& fields,
                           StageProgress& progress) {
    // It checks for Cancel itself, because it reads no stage wrapper of its own.
    progress.cancelCheck();
    Fields f(fields);
    QString startWord;
    QString finishWord;
    QString durationWord;
    QString manHoursWord;
    QString costWord;
    const GrowthSlippage& g = results.Growth;
    if (ComparesSets(options)) {
        const int cut = results.CutOffDate;
        const DataSetResult& bl = results.set(DataSet::Baseline);
        // The Target's dates stand for the current plan only when Target is generated without
        // Actual; otherwise the Actual's dates are used.
        const bool targetDates =
            options.generates(DataSet::Target) && !options.generates(DataSet::Actual);
        const DataSetResult& current = results.set(targetDates ? DataSet::Target : DataSet::Actual);
        const int s = current.FirstStart;
        const int fin = current.LastFinish;
        // A start after the cut off date takes the future-tense texts, otherwise the past ones.
        // With cut off 45000, a Baseline start of 45005 and a current start of 45010, the
        // difference of 5 picks WillStartEarly + 2.
        startWord =
            UIT(WordOfSign(s > cut ? txt::WillStartEarly : txt::StartedEarly, s - bl.FirstStart));
        finishWord = UIT(
            WordOfSign(fin > cut ? txt::WillFinishEarly : txt::FinishedEarly, fin - bl.LastFinish));
        // The duration, man-hour and cost words follow the sign of the growth; a quantity's word
        // stays empty when that quantity is not graphed, and all words stay empty without a
        // comparison.
        durationWord = UIT(WordOfSign(txt::Decreased, g.GrowthDuration));
        if (options.GraphMH) {
            manHoursWord = UIT(WordOfSign(txt::UnderBudget, g.GrowthManHours));
        }
        if (options.GraphCost) {
            costWord = UIT(WordOfSign(txt::UnderBudget, g.GrowthCost));
        }
    }
    // The word items carry the number the word was chosen by, for the red-value rule.
    f.text(126, startWord);
    f.text(129, finishWord);
    f.text(132, durationWord);
    f.text(135, manHoursWord);
    f.text(138, costWord);
    for (int item : {124, 126}) {
        f.integer(item, g.SlippageStart);
    }
    for (int item : {127, 129}) {
        f.integer(item, g.SlippageFinish);
    }
    for (int item : {130, 132}) {
        f.integer(item, g.GrowthDuration);
    }
    for (int item : {133, 135}) {
        f.number(item, g.GrowthManHours);
    }
    for (int item : {136, 138}) {
        f.number(item, g.GrowthCost);
    }
}

void FormatProjectSummary(const RunOptions& options, const RunResults& results, TovRFs& fields,
                          StageProgress& progress) {
    progress.runStage([&] {
        progress.step(UIT(txt::FormattingProjectSummaryData));
        Fields f(fields);
        const bool bl = options.generates(DataSet::Baseline);
        const bool act = options.generates(DataSet::Actual);
        const bool tgt = options.generates(DataSet::Target);
        const bool blValid = results.set(DataSet::Baseline).ValidTasks > 0;
        const bool actValid = results.set(DataSet::Actual).ValidTasks > 0;
        const bool tgtValid = results.set(DataSet::Target).ValidTasks > 0;

        // A quantity that is not graphed loses its 18 column-pair items, its six progress items,
        // its status value, percentage and word, and its task count with its percentage.
        if (!options.GraphMH) {
            MarkItems(f, {{76, 93}, {112, 117}, {133, 135}, {145, 146}}, vsNotApplicable);
        }
        if (!options.GraphCost) {
            MarkItems(f, {{94, 111}, {118, 123}, {136, 138}, {147, 148}}, vsNotApplicable);
        }
        if (!ComparesSets(options)) {
            MarkItems(f, {{124, 148}}, vsNotApplicable);
        }
        if (!bl) {
            MarkList(f, SetItems(DataSet::Baseline), vsNotApplicable);
        }
        if (!act) {
            MarkList(f, SetItems(DataSet::Actual), vsNotApplicable);
        }
        if (!tgt) {
            MarkList(f, SetItems(DataSet::Target), vsNotApplicable);
        }
        // The comparison has no data when the Baseline has no valid tasks, or when no generated
        // current plan has any: Actual alone without valid tasks, Target alone without, or both
        // without.
        if (ComparesSets(options) &&
            (!blValid || (act && !tgt && !actValid) || (tgt && !act && !tgtValid) ||
             (act && tgt && !actValid && !tgtValid))) {
            MarkItems(f, {{124, 148}}, vsNoData);
        }
        // These NoData marks follow the N/A ones, so NoData is set last on any item both reach. A
        // set keeps its valid and invalid counts and their percentages, so 0 valid of 7 validated
        // still shows 0 and 100.
        if (bl && !blValid) {
            MarkList(f, SetItems(DataSet::Baseline), vsNoData, {16, 17, 22, 23});
        }
        if (act && !actValid) {
            MarkList(f, SetItems(DataSet::Actual), vsNoData, {18, 19, 24, 25});
        }
        if (tgt && !tgtValid) {
            MarkList(f, SetItems(DataSet::Target), vsNoData, {20, 21, 26, 27});
        }
        progress.complete();
    });
}

} // namespace engine
