// The reading of the texts typed in a task list's date columns: the order of day and month
// decided for the list, then the three data sets validated, over n and 8n tasks of each kind of
// text. A reading linear in the texts grows 8 times from n to 8n, and a date followed by words
// costs about what a plain word does: each distinct text is read once, however many the list
// holds.
//
//   bench_dates [n]    n tasks, 10,000 unless given
#include "engine/TaskDateOrder.h"
#include "engine/TaskValidation.h"
#include "services/Progress.h"

#include <QCoreApplication>
#include <QDate>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

using Clock = std::chrono::steady_clock;

// A task list whose four date cells of task k hold `text(k)`.
engine::TaskTable DateTexts(int tasks, const std::function<QString(int)>& text) {
    engine::TaskTable table;
    table.FirstRow = 2;
    for (std::size_t i = 1; i < table.MapColumns.size(); ++i) {
        table.MapColumns[i] = QString(QLatin1Char(char('A' + i)));
    }
    table.Rows.resize(std::size_t(tasks));
    for (int k = 0; k < tasks; ++k) {
        engine::TaskRow& row = table.Rows[std::size_t(k)];
        row.BLStartText = row.BLFinishText = row.StartText = row.FinishText = text(k);
        row.PctComplete = 0.5;
    }
    return table;
}

// The fastest of three readings, the least disturbed by other work on the machine.
double ReadingSeconds(int tasks, const std::function<QString(int)>& text) {
    engine::TaskTable table = DateTexts(tasks, text);
    engine::RunOptions options;
    options.Generate = {true, true, true};
    double best = 1e300;
    for (int run = 0; run < 3; ++run) {
        TNullProgress sink;
        engine::StageProgress progress(sink);
        engine::RunResults results;
        const Clock::time_point start = Clock::now();
        table.Dates.order = engine::TaskListDayMonthOrder(table, options, results.DateTexts);
        for (engine::DataSet set : engine::kDataSets) {
            engine::ValidateTasks(set, options, table, results, progress);
        }
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    }
    return best;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int n = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10'000;
    const QString words =
        QStringLiteral("1/2/2026 to be confirmed after the permit is granted by the city council");
    const struct {
        const char* what;
        std::function<QString(int)> text;
    } kinds[] = {
        {"\"x\"", [](int) { return QStringLiteral("x"); }},
        {"\"1/2/2026\"", [](int) { return QStringLiteral("1/2/2026"); }},
        {"a date and words, one text", [&](int) { return words; }},
        {"a date and words, each text its own",
         [&](int k) { return words + QLatin1Char(' ') + QString::number(k); }},
        {"dates, each text its own",
         [](int k) { return QDate(1900, 1, 1).addDays(k).toString(QStringLiteral("M/d/yyyy")); }},
    };
    std::printf("%-38s %10s %10s %8s\n", "date texts", "s at n", "s at 8n", "growth");
    double plain = 0;
    for (const auto& kind : kinds) {
        const double atN = ReadingSeconds(n, kind.text);
        const double at8N = ReadingSeconds(8 * n, kind.text);
        plain = plain == 0 ? at8N : plain;
        std::printf("%-38s %10.3f %10.3f %7.1fx  (%.1f times \"x\" at 8n)\n", kind.what, atN, at8N,
                    at8N / atN, at8N / plain);
    }
    std::printf("n = %d tasks, four date texts each (the same text)\n", n);
    return 0;
}
