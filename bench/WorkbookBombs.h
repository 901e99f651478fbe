#pragma once

#include <QString>
#include <QStringList>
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
    // The data source of a template input when it is not the sample.
    std::function<bool(const QString& path)> writeDataSource = {};
    // Changes to the sample data file's text beyond the workbooks' paths (a filter).
    std::function<void(QString& dataFile)> editDataFile = {};
    // The address-space caps in GiB it runs under, a row of the table each; none: the
    // benchmark's default. An opened input runs without a cap.
    std::vector<double> capsGiB = {};
    // The memory limit in MiB of a control group the run is in, as the run reads what is
    // available (bench_run's KRV_BENCH_CONTROL_GROUP_MIB); 0: none. Its peak shows whether it
    // fits such a group.
    int controlGroupMiB = 0;
};

// The sample as it is installed, and inputs of a few megabytes at most that inflate to
// gigabytes: empty cells in the task sheet and in a template's extra sheets, styles of empty cell
// formats, shared strings of long strings and of unknown elements, and that padding in three
// parts at once.
std::vector<BombInput> lastRoundBombs();

// Small inputs that make the engine build more than they hold: rows whose cell slots are sized
// from a child that is not a cell, chart caches of long texts and of whole columns, a shared
// formula written out into every member, a block row styled to the last column, formatted texts
// of a long number format, a task of a million days.
std::vector<BombInput> memoryBombs();

// Inputs whose passes grow faster than their size: sheet names looked for before every "!",
// thousands of sheets, date texts of many words, many tiny parts.
std::vector<BombInput> timeBombs();

// Real workbooks of large sheets the run reads or does not read, run under caps of 2 and 4 GiB.
std::vector<BombInput> realWorkbooks();

// Real projects whose memory the file's size does not decide, run under a cap of 4 GiB: 60 tasks
// over 80 to 100 years (and with a template a megabyte larger), the sample with a finish typed
// a century or two late, or with a formatted cell at the foot of its task sheet, and 200,000
// tasks in a control group of 1.25 GiB.
std::vector<BombInput> realProjects();

// How the inputs are run.
struct BombRunOptions {
    double capGiB = 6.0;       // the address-space cap of an input that names none
    int deadlineSeconds = 600; // what has not ended by then is killed
    QString runner;            // the bench_run that runs them: the one beside this one if empty
};

// Writes each input into `folder` (in a process of its own: `bench_workbook write-input`),
// processes it in a process of its own under each of its caps (the data source and template
// inputs as a headless run of the sample's first definition, bench_run's; the others opened by
// this benchmark without a cap), and prints each run's outcome, time, peak memory and memory for
// each byte of the file, then the table of them all.
int runBombs(const QString& folder, const std::vector<BombInput>& inputs,
             const BombRunOptions& options);

// Writes the input to `path` and its own data source, if it has one, to dataSourcePath(path).
bool writeBombInput(const BombInput& input, const QString& path);
QString dataSourcePath(const QString& path);

// The inputs that `patterns` name (each a name, or the start of names followed by "*"), in list
// order; the patterns that name none in `unknown`.
std::vector<BombInput> selectBombs(const std::vector<BombInput>& inputs,
                                   const QStringList& patterns, QStringList& unknown);

} // namespace bench
