// The Data Source Filter's text searches on the worst texts for a search that compares the value
// at every place of a cell. Growth: the time of a filter over n and 8n tasks of the longest texts
// a cell holds, and over 8n tasks whose texts (cell and value) are 8 times shorter; a search linear
// in the texts grows 8 times in both, the plain one 64 times in the second. With each, the
// longest stretch between two of the run's cancel checks.
//
//   bench_filter [n]    n tasks, 309 unless given
#include "engine/TaskFilter.h"
#include "services/Progress.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

using Clock = std::chrono::steady_clock;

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

struct Timing {
    double seconds;
    double longestWait;
};

// Five filter rows joined by Or, each searching every task's cell: a cell of one letter repeated,
// `cellLength` long, and a value of half its length, that letter in the other case but its last.
// The fastest of three runs, the least disturbed by other work on the machine.
Timing FilterTimed(int tasks, int cellLength) {
    const QString cell(cellLength, QLatin1Char('a'));
    const QString value = QString(cellLength / 2 - 1, QLatin1Char('A')) + QLatin1Char('b');
    engine::TaskTable table;
    table.Rows.resize(std::size_t(tasks));
    table.FilterValues.assign(1, std::vector<QString>(std::size_t(tasks), cell));
    const std::vector<engine::FilterRow> rows(
        5, {0, std::uint8_t(engine::FilterOperator::Contains), value, false});
    engine::RunOptions options;
    options.FilterEnabled = true;
    Timing best{1e300, 0.0};
    for (int run = 0; run < 3; ++run) {
        PumpTimer pumps;
        engine::StageProgress progress(pumps);
        engine::RunResults results;
        const Clock::time_point start = Clock::now();
        engine::FilterTasks(options, table, rows, results, progress, false);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        pumps.ProcessMessages(); // the stretch after the last check
        if (seconds < best.seconds) {
            best = {seconds, pumps.longest};
        }
    }
    return best;
}

void Report(int tasks, int cellLength, const Timing& t) {
    std::printf("%7d tasks, texts of %5d and %5d characters: %8.3f s, longest wait between "
                "cancel checks %7.1f ms\n",
                tasks, cellLength, cellLength / 2, t.seconds, t.longestWait * 1000);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int n = argc > 1 ? std::max(1, std::atoi(argv[1])) : 309;
    constexpr int kLongest = 32768; // the most a cell holds, 32,767, rounded to 8 times 4,096
    std::printf("a filter of five Contains rows\n");
    const Timing tasks = FilterTimed(n, kLongest);
    const Timing moreTasks = FilterTimed(8 * n, kLongest);
    Report(n, kLongest, tasks);
    Report(8 * n, kLongest, moreTasks);
    std::printf("8 times the tasks: %.1f times the time\n", moreTasks.seconds / tasks.seconds);
    const Timing shortTexts = FilterTimed(8 * n, kLongest / 8);
    Report(8 * n, kLongest / 8, shortTexts);
    std::printf("8 times the texts: %.1f times the time\n", moreTasks.seconds / shortTexts.seconds);
    return 0;
}
