// The Data Source Filter's text searches over tasks whose texts are as long as a cell holds: the
// time of a filter over n and 8n tasks (a search linear in the texts grows 8 times with them),
// the longest stretch between two of the run's cancel checks, and, for comparison, one cell
// searched the plain way (every place of the cell compared with the whole value).
//
//   bench_filter [n]    n tasks, 309 unless given
#include "engine/TaskFilter.h"
#include "services/Progress.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A progress window that only times the message pumps of the cancel checks.
class PumpTimer : public TNullProgress {
public:
    void ProcessMessages() override {
        const Clock::time_point now = Clock::now();
        longest = std::max(longest, std::chrono::duration<double>(now - last).count());
        last = now;
    }
    Clock::time_point last = Clock::now();
    double longest = 0.0;
};

// The worst texts for a search that compares the value at every place of the cell: a cell of one
// letter repeated and a value of that letter but its last, in either case.
const QString kCell(32767, QLatin1Char('a')); // the most a cell holds
const QString kValue = QString(16383, QLatin1Char('A')) + QLatin1Char('b');

struct Timing {
    double seconds;
    double longestWait;
};

// Five filter rows, joined by Or, searching every task's cell.
Timing FilterTimed(int tasks) {
    engine::TaskTable table;
    table.Rows.resize(std::size_t(tasks));
    table.FilterValues.assign(1, std::vector<QString>(std::size_t(tasks), kCell));
    std::vector<engine::FilterRow> rows;
    for (int j = 0; j < 5; ++j) {
        rows.push_back({0, std::uint8_t(engine::FilterOperator::Contains), kValue, false});
    }
    engine::RunOptions options;
    options.FilterEnabled = true;
    PumpTimer pumps;
    engine::StageProgress progress(pumps);
    engine::RunResults results;
    const Clock::time_point start = Clock::now();
    engine::FilterTasks(options, table, rows, results, progress, false);
    const double seconds = Since(start);
    pumps.ProcessMessages(); // the stretch after the last check
    return {seconds, pumps.longest};
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int n = argc > 1 ? std::max(1, std::atoi(argv[1])) : 309;
    std::printf("filter of 5 Contains rows, cells of %d characters, value of %d\n",
                int(kCell.size()), int(kValue.size()));
    const Timing small = FilterTimed(n);
    const Timing large = FilterTimed(8 * n);
    std::printf("%7d tasks: %8.3f s, longest wait between cancel checks %6.1f ms\n", n,
                small.seconds, small.longestWait * 1000);
    std::printf("%7d tasks: %8.3f s, longest wait between cancel checks %6.1f ms\n", 8 * n,
                large.seconds, large.longestWait * 1000);
    std::printf("growth at 8 times the tasks: %.1f times\n", large.seconds / small.seconds);

    // The plain search of one cell, upper-cased copies searched with std::u16string::find.
    const Clock::time_point start = Clock::now();
    const std::u16string cell(std::size_t(kCell.size()), u'A');
    const std::u16string value = std::u16string(std::size_t(kValue.size()) - 1, u'A') + u'B';
    const bool found = cell.find(value) != std::u16string::npos;
    std::printf("plain search of one cell: %.3f s (%s)\n", Since(start),
                found ? "found" : "not found");
    return 0;
}
