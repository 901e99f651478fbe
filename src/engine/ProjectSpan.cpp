/*
 * Settles the run's cut off date and the project's span of days from each data set's FirstStart,
 * LastFinish and ValidTasks. ValidateCutOffDate clamps the cut off date from the options in two
 * passes: first into a window led by the Baseline, then into the span of every generated data set
 * with valid tasks. It records any move and its reason in results.CutOff and the progress notes,
 * clips the Actual tasks to the new date, and recomputes each data set's duration, elapsed and
 * remaining days. CalcProjectSpan takes the same span, refuses one longer than the Chart Data rows
 * allow, charges its memory, and builds Series and the 1-based Days table. Its fallback reads
 * results.CutOffDate, which ValidateCutOffDate sets.
 */
#include "ProjectSpan.h"

#include "engine/DateText.h"
#include "engine/ProjectMemory.h"
#include "platform/Exception.h"
#include "platform/Format.h"
#include "services/SheetLimits.h"
#include "services/TextIds.h"
#include "services/ovUIL.h"

#include <QStringList>

#include <algorithm>

namespace engine {

namespace {

// Pairs a UI text id with a key; a key is copied into CutOffMove::Key when the date moves.
struct Reason {
    int text;
    const char* key;
};
// Reasons 1..4: before the Baseline start, before the start, after the Baseline finish, after
// the finish.
constexpr Reason kReasons[5] = {
    {0, ""}, {1381, "UP008"}, {1383, "UP009"}, {1382, "UP010"}, {1384, "UP011"}};

// Stays invalid until some data set contributes dates, so callers can tell "no tasks" apart from a
// real span.
struct Span {
    bool valid = false;
    int start = 0;
    int finish = 0;
};

bool HasValid(const RunOptions& o, const RunResults& r, DataSet set) {
    return o.generates(set) && r.set(set).ValidTasks > 0;
}

// The span over the generated data sets that have valid tasks.
Span TaskSpan(const RunOptions& o, const RunResults& r) {
    // The first qualifying set sets both ends; later ones only widen them. Example: Baseline
    // 100..200 and Actual 90..180 give 90..200.
    Span span;
    for (DataSet set : kDataSets) {
        if (!HasValid(o, r, set)) {
            continue;
        }
        const DataSetResult& s = r.set(set);
        if (!span.valid) {
            span = {true, s.FirstStart, s.LastFinish};
        } else {
            span.start = std::min(span.start, s.FirstStart);
            span.finish = std::max(span.finish, s.LastFinish);
        }
    }
    return span;
}

// The reason for a move to `start` (before == true) or to `finish`: the last data set whose own
// date equals the new date decides.
int ReasonFor(const RunOptions& o, const RunResults& r, bool before, int date,
              bool targetOnlyWithoutActual) {
    // The checks run Baseline, Actual, Target, and a later match overwrites an earlier one.
    // Example: Baseline and Actual both start on day 100, and the date is 100 before the start:
    // Baseline gives 1, then Actual gives 2, and 2 is returned. The result is 0 when no set's date
    // equals `date`.
    int reason = 0;
    if (HasValid(o, r, DataSet::Baseline) &&
        (before ? r.set(DataSet::Baseline).FirstStart : r.set(DataSet::Baseline).LastFinish) ==
            date) {
        reason = before ? 1 : 3;
    }
    if (HasValid(o, r, DataSet::Actual) &&
        (before ? r.set(DataSet::Actual).FirstStart : r.set(DataSet::Actual).LastFinish) == date) {
        reason = before ? 2 : 4;
    }
    // For a finish, Target counts only when the flag is off or Actual is not generated; a start
    // always counts.
    if (HasValid(o, r, DataSet::Target) &&
        (before || !targetOnlyWithoutActual || !o.generates(DataSet::Actual)) &&
        (before ? r.set(DataSet::Target).FirstStart : r.set(DataSet::Target).LastFinish) == date) {
        reason = before ? 2 : 4;
    }
    return reason;
}

} // namespace

void ValidateCutOffDate(const RunOptions& options, RunResults& results, StageProgress& progress,
                        const std::function<void(const CutOffMove&)>& onMoved) {
    progress.runStage([&] {
        const RunOptions& o = options;
        RunResults& r = results;
        // Both results are reset from the options, so a repeated stage never carries over an
        // earlier move.
        r.CutOffDate = o.CutOffDate;
        r.CutOff = CutOffMove();
        const int oldDate = r.CutOffDate;

        int windowStart = r.CutOffDate;
        int windowEnd = r.CutOffDate;
        // The index lets this step line be completed after the move notes below are written.
        const int lineIndex = progress.stepReturnIndex(UIT(txt::ValidatingCutOffDate));

        const DataSetResult& bl = r.set(DataSet::Baseline);
        const DataSetResult& act = r.set(DataSet::Actual);
        const DataSetResult& tgt = r.set(DataSet::Target);
        // Without Baseline valid tasks, the window stays collapsed on the cut off date itself.
        if (HasValid(o, r, DataSet::Baseline)) {
            windowStart = bl.FirstStart;
            windowEnd = bl.LastFinish;
        }
        // Without a Baseline, a set with valid tasks replaces the collapsed window, so the cut off
        // date need not lie inside it. With a Baseline that has no valid tasks, the min/max keep
        // the cut off date inside, and this pass cannot move it.
        const auto widen = [&](const DataSetResult& s) {
            if (!o.generates(DataSet::Baseline) && s.ValidTasks > 0) {
                windowStart = s.FirstStart;
                windowEnd = s.LastFinish;
            }
            if (s.ValidTasks > 0) {
                windowStart = std::min(windowStart, s.FirstStart);
                windowEnd = std::max(windowEnd, s.LastFinish);
            }
        };
        // Only one plan widens the window: Actual when generated, otherwise Target.
        if (o.generates(DataSet::Actual)) {
            widen(act);
        } else if (o.generates(DataSet::Target)) {
            widen(tgt);
        }

        int reason = 0;
        // Example: cut off 50 with window 100..200 moves to 100, and the reason comes from
        // whichever set starts on day 100.
        if (r.CutOffDate < windowStart) {
            reason = ReasonFor(o, r, true, windowStart, true);
            r.CutOffDate = windowStart;
        } else if (r.CutOffDate > windowEnd) {
            reason = ReasonFor(o, r, false, windowEnd, true);
            r.CutOffDate = windowEnd;
        }
        // A data set without valid tasks can leave the window apart from the project span; the
        // later stages read the series on the cut off day, so it is brought into the span too.
        const Span span = TaskSpan(o, r);
        // This pass lets Target decide a finish even beside Actual, and its reason replaces the
        // first pass's.
        if (span.valid && r.CutOffDate < span.start) {
            reason = ReasonFor(o, r, true, span.start, false);
            r.CutOffDate = span.start;
        } else if (span.valid && r.CutOffDate > span.finish) {
            reason = ReasonFor(o, r, false, span.finish, false);
            r.CutOffDate = span.finish;
        }

        // The move is measured against the options' date, so a date clamped only once still counts
        // as moved.
        if (r.CutOffDate != oldDate) {
            CutOffMove& move = r.CutOff;
            move.Moved = true;
            move.OldDate = oldDate;
            move.NewDate = r.CutOffDate;
            move.Reason = reason;
            // The clamp keeps the index within the five entries of kReasons.
            const Reason& why = kReasons[std::clamp(reason, 0, 4)];
            move.Key = QString::fromLatin1(why.key);
            const QString oldText = DayText(oldDate);
            const QString newText = DayText(r.CutOffDate);
            const QString changed =
                platform::Format(UIT(txt::CutOffDateHasBeen), {oldText, newText});
            // Reason 0 leaves the first line empty; the changed text always comes last.
            move.Lines = QStringList{why.text > 0 ? UIT(why.text) : QString(), QString(), changed};
            if (onMoved) {
                onMoved(move);
            }
            // The rule of '=' is as long as the changed message and frames the note above and
            // below.
            const QString rule(changed.size(), QLatin1Char('='));
            progress.note(rule);
            progress.note(platform::Format(UIT(txt::CutOffDateChanged), {oldText, newText}));
            progress.note(rule);
        }
        progress.completeLine(lineIndex);

        if (o.generates(DataSet::Actual)) {
            progress.step(UIT(txt::AdjustingTaskFinishDatesActual));
            // Finishes are clipped to the cut off date before durations are taken. Example: cut
            // off 12 turns task 10..20 into 10..12, so Duration is 3 and each rate is ManHours
            // times PctComplete over 3.
            for (ValidTask& v : r.set(DataSet::Actual).Tasks) {
                if (v.Finish > r.CutOffDate) {
                    v.Finish = r.CutOffDate;
                }
                // A task that starts after the cut off date has no progress yet, so it gets zero
                // duration and zero rates.
                if (v.Start > r.CutOffDate) {
                    v.Duration = 0;
                    v.ManHoursRate = 0.0;
                    v.CostRate = 0.0;
                    continue;
                }
                v.Duration = v.Finish - v.Start + 1;
                // This only happens when Finish is before Start; zeroing avoids a division by zero
                // or by a negative.
                if (v.Duration < 1) {
                    v.Duration = 0;
                    v.ManHoursRate = 0.0;
                    v.CostRate = 0.0;
                } else {
                    v.ManHoursRate = v.ManHours * v.PctComplete / v.Duration;
                    v.CostRate = v.Cost * v.PctComplete / v.Duration;
                }
            }
            progress.complete();
        }

        for (DataSet set : kDataSets) {
            if (!o.generates(set)) {
                continue;
            }
            DataSetResult& s = r.set(set);
            // Duration counts both end days. Example: FirstStart 100 and LastFinish 199 give
            // Duration 100. Cut off 149 gives Elapsed 50 and Remaining 50; cut off 90 gives
            // Elapsed 0; a cut off date past 199 gives Elapsed 100.
            s.Duration = s.LastFinish - s.FirstStart + 1;
            s.Elapsed = std::max(0, std::min(r.CutOffDate - s.FirstStart + 1, s.Duration));
            s.Remaining = s.Duration - s.Elapsed;
        }
    });
}

void CalcProjectSpan(const RunOptions& options, RunResults& results, StageProgress& progress) {
    progress.runStage([&] {
        progress.step(UIT(txt::ProcessingStartAndFinishDates));
        Span span = TaskSpan(options, results);
        if (!span.valid) {
            // Only reached without the valid task check: a one-day span on the cut off date.
            span = {true, results.CutOffDate, results.CutOffDate};
        }
        // Computed in 64 bits so extreme dates cannot overflow int before the limit check.
        // Example: 100..109 is 10 days.
        const qint64 days = static_cast<qint64>(span.finish) - span.start + 1;
        const int maxDays = MaxProjectDays(options);
        if (days > maxDays) {
            const QString pair = QStringLiteral("%s: %s");
            const QStringList lines = {
                platform::Format(UIT(txt::ProjectSpansDaysMore),
                                 {static_cast<long long>(days), options.CDWSDesc, maxDays}),
                QString(),
                platform::Format(pair, {UIT(txt::StartDate), DayText(span.start)}),
                platform::Format(pair, {UIT(txt::FinishDate), DayText(span.finish)}),
                QString(),
                platform::Format(UIT(txt::PleaseCheckTaskDates), {options.DSFDesc}),
            };
            // The refusal lines are joined with CRLF into one exception message, and nothing is
            // stored.
            throw platform::Exception(lines.join(QStringLiteral("\r\n")));
        }
        results.ProjectStart = span.start;
        results.ProjectFinish = span.finish;
        results.ProjectDays = static_cast<int>(days);
        // The days take memory for each day of the span, which one task's dates decide: what
        // they will take, here and in the template, is refused at once when the machine has not
        // got it, and what is taken here charged before it is.
        platform::MemoryUse* use = DaysMemory(options, results, span.start, span.finish);
        // Without a ledger the use is null and no requirement is made. The product saturates
        // rather than wrapping for huge spans.
        if (use != nullptr) {
            use->require(platform::saturatingProduct(uint64_t(days) + 1, DayMemory(options)));
        }
        // The Days vector's bytes are charged here, before the assign below allocates them.
        results.DaysCharge =
            platform::MemoryCharge(use, (static_cast<std::size_t>(days) + 1) * sizeof(int));
        results.Series.reset(results.ProjectDays, use);
        results.Days.assign(static_cast<std::size_t>(days) + 1, 0);
        // Days is 1-based with slot 0 left 0. Example: start 100 and 3 days give {0, 100, 101,
        // 102}.
        for (int i = 1; i <= results.ProjectDays; ++i) {
            results.Days[static_cast<std::size_t>(i)] = span.start + i - 1;
        }
        progress.complete();
    });
}

// Returns the row count that SheetGrid reports for the workbook at `path`.
int WorkbookRowLimit(const QString& path) {
    // The built-in spreadsheet engine is version 2013 (7).
    return SheetGrid(7, path).Rows;
}

// Counts the Chart Data rows from the first to the last allowed, inclusive. It never returns less
// than 1, even when the first row lies past the maximum. Example: max rows 1000 and first row 11
// give 990 days.
int MaxProjectDays(const RunOptions& options) {
    return std::max(1, options.ChartDataMaxRows - options.ChartDataFirstRow + 1);
}

} // namespace engine
