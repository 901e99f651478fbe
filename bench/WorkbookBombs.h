#pragma once

#include <QString>
#include <functional>
#include <vector>

namespace bench {

// A workbook the bomb benchmark writes and processes in a process of its own.
struct BombInput {
    enum class Use {
        DataSource, // the Data Source File of the sample's first definition, run headless
        Template,   // its Template File, run headless
        Open,       // opened and every value read (bench_workbook open)
    };
    QString name;
    QString holds; // what it holds, for the table
    Use use = Use::DataSource;
    std::function<bool(const QString& path)> write;
};

// The sample as it is installed, and inputs of a few megabytes at most that inflate to
// gigabytes: empty cells in the task sheet and in a template's extra sheets, styles of empty cell
// formats, shared strings of long strings and of unknown elements, and that padding in three
// parts at once.
std::vector<BombInput> bombInputs();

// Writes each input into `folder`, processes it in a process of its own (the data source and
// template inputs as a headless run of the sample's first definition, bench_run's, under an
// address-space cap of `capGiB` GiB; the others opened by this benchmark without a cap), and
// prints each one's outcome, time and peak memory, then the table of them all.
int runBombs(const QString& folder, const std::vector<BombInput>& inputs, double capGiB);

} // namespace bench
