// The bomb benchmark's runs: each input written by a process of its own, then run or opened in
// another under an address-space cap and a deadline, its peak memory from the rusage of that
// process. The benchmark itself stays small: a child's peak counts what its parent held when it
// was forked.
#include "WorkbookBombs.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace bench {

namespace {

// A key=value text; writeDataFile edits some of its lines, each for one run.
const char* const kSampleDataFile = KRV_SHARE_DIR "/Samples/Sample.krvc";
// Writing the largest inputs takes minutes, whatever the deadline of their runs.
constexpr int kWriteDeadlineSeconds = 3600;

// The sample's first definition, its data source or template the workbook at `path` (and its
// data source the one written beside it, if any), its output beside it.
bool writeDataFile(const QString& dataFile, const QString& path, const BombInput& input) {
    // Reads the sample, points it at this run's workbooks, lets the input edit it further, and
    // writes it to `dataFile`.
    QFile sample(QString::fromUtf8(kSampleDataFile));
    if (!sample.open(QIODevice::ReadOnly)) {
        std::printf("cannot read %s\n", kSampleDataFile);
        return false;
    }
    QString text = QString::fromUtf8(sample.readAll());
    // Replaces the whole first line that starts with "key=". A key with no such line leaves the
    // text unchanged. The keys passed here are letters and underscores only, so each matches
    // itself in the pattern.
    const auto setFirst = [&text](const QString& key, const QString& value) {
        const QRegularExpression line(QStringLiteral("^%1=.*$").arg(key),
                                      QRegularExpression::MultilineOption);
        const QRegularExpressionMatch match = line.match(text);
        if (match.hasMatch()) {
            text.replace(match.capturedStart(), match.capturedLength(), key + u'=' + value);
        }
    };
    const QString dataSource = QStringLiteral("DSF_DrivePathFilenameExtnXL");
    // In a template run the sample's data source stays as it is unless the input writes one of its
    // own beside the template.
    if (input.use == BombInput::Use::Template) {
        setFirst(QStringLiteral("TF_DrivePathFilenameExtnXL"), path);
        if (input.writeDataSource) {
            setFirst(dataSource, dataSourcePath(path));
        }
    } else {
        setFirst(dataSource, path);
    }
    // The output goes beside the workbook: /tmp/x/big.xlsx gives /tmp/x/big_output.xlsx. runBombs
    // removes that same name after each run.
    setFirst(QStringLiteral("OF_DrivePathFilenameExtnXL"), QFileInfo(path).absolutePath() + u'/' +
                                                               QFileInfo(path).completeBaseName() +
                                                               QStringLiteral("_output.xlsx"));
    // The input's own edit comes last, so it can override any of the lines set above.
    if (input.editDataFile) {
        input.editDataFile(text);
    }
    QFile out(dataFile);
    // Succeeds only when the file opens and every byte of the text is written.
    return out.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           out.write(text.toUtf8()) == text.toUtf8().size();
}

struct ChildRun {
    // ended is set only when wait4 reaped the child. exitCode stays -1 and signal stays 0 unless
    // the status says otherwise. output holds stdout and stderr interleaved.
    bool ended = false;
    bool killedAtDeadline = false;
    int exitCode = -1;
    int signal = 0;
    double seconds = 0;
    double peakMiB = 0; // from the rusage of the child
    std::string output;
};

// Runs a program in a process of its own under an address-space cap (none when 0), with the
// environment variables `environment` set, its output collected; killed at the deadline.
ChildRun runChild(const QStringList& arguments, double capGiB, int deadlineSeconds,
                  const std::vector<std::pair<QByteArray, QByteArray>>& environment = {}) {
    // encoded owns the bytes that argv points into, so it must live until execv. The program path
    // is argv[0], and execv does not search PATH.
    std::vector<QByteArray> encoded;
    for (const QString& argument : arguments) {
        encoded.push_back(QFile::encodeName(argument));
    }
    std::vector<char*> argv;
    for (QByteArray& argument : encoded) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    ChildRun run;
    int pipeEnds[2];
    // If the pipe cannot be made, the run is returned with ended false, so the caller sees
    // exitCode -1.
    if (pipe(pipeEnds) != 0) {
        return run;
    }
    QElapsedTimer timer;
    timer.start();
    const pid_t child = fork();
    if (child == 0) {
        // Both streams go to the pipe's write end, in the order they are written.
        dup2(pipeEnds[1], STDOUT_FILENO);
        dup2(pipeEnds[1], STDERR_FILENO);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        if (capGiB > 0) {
            // The cap is in bytes, as soft and hard limit alike, so the program cannot raise it:
            // 2.5 GiB gives 2684354560. It is set after the fork, so only the child is limited.
            const rlim_t cap = rlim_t(capGiB * double(uint64_t(1) << 30));
            const rlimit limit{cap, cap};
            setrlimit(RLIMIT_AS, &limit);
        }
        for (const auto& [name, value] : environment) {
            setenv(name.constData(), value.constData(), 1);
        }
        // execv returns only on failure. _exit then ends the child without running exit handlers
        // or flushing the stdio buffers copied from the parent.
        execv(argv[0], argv.data());
        _exit(127);
    }
    // The parent must close its write end, or read would never see end of file after the child
    // ends.
    close(pipeEnds[1]);
    if (child < 0) {
        close(pipeEnds[0]);
        return run;
    }
    char buffer[4096];
    for (;;) {
        pollfd readable{pipeEnds[0], POLLIN, 0};
        // The time left is counted from before the fork. Each poll waits at most a second, so the
        // deadline is checked at least once a second even while the child prints nothing.
        const qint64 left = qint64(deadlineSeconds) * 1000 - timer.elapsed();
        if (left <= 0) {
            kill(child, SIGKILL);
            run.killedAtDeadline = true;
            break;
        }
        // EINTR goes round again; poll timing out leaves revents 0 and also goes round again.
        if (poll(&readable, 1, int(std::min<qint64>(left, 1000))) < 0 && errno != EINTR) {
            break;
        }
        if ((readable.revents & (POLLIN | POLLHUP)) != 0) {
            const ssize_t got = read(pipeEnds[0], buffer, sizeof buffer);
            // 0 is end of file: every holder of the write end has closed it.
            if (got <= 0) {
                break;
            }
            run.output.append(buffer, size_t(got));
        }
    }
    close(pipeEnds[0]);
    int status = 0;
    rusage usage{};
    // wait4 blocks until the child ends, including after the SIGKILL above. ru_maxrss is in
    // kilobytes on Linux, so dividing by 1024 gives MiB.
    if (wait4(child, &status, 0, &usage) == child) {
        run.ended = true;
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
        run.peakMiB = double(usage.ru_maxrss) / 1024.0;
    }
    // The time includes the wait for the child to be reaped.
    run.seconds = double(timer.nsecsElapsed()) / 1e9;
    return run;
}

// What the run or the open ended with: processed or opened, or the message it showed.
QString outcomeOf(const ChildRun& run, BombInput::Use use, int deadlineSeconds) {
    const QString output = QString::fromUtf8(run.output);
    // The deadline is checked before the signal, because a child killed at the deadline also ends
    // by SIGKILL.
    if (run.killedAtDeadline) {
        return QStringLiteral("killed at the deadline of %1 s").arg(deadlineSeconds);
    }
    if (run.signal != 0) {
        return QStringLiteral("ended by signal %1 (%2)")
            .arg(run.signal)
            .arg(QString::fromLocal8Bit(strsignal(run.signal)));
    }
    // "opened:" or "refused:" below can still end a run's output when it never printed "saved the
    // output".
    if (use != BombInput::Use::Open && output.contains(QLatin1String("saved the output"))) {
        return QStringLiteral("processed");
    }
    QStringList message;
    bool inMessage = false;
    for (const QString& line : output.split(u'\n')) {
        if (line.startsWith(QLatin1String("opened:")) ||
            line.startsWith(QLatin1String("refused:"))) {
            return line;
        }
        // Only the last message block is kept, since each new "message " line clears the one
        // before. A block ends at its "  -> " line, and its other nonblank lines are kept trimmed.
        if (line.startsWith(QLatin1String("message "))) {
            inMessage = true;
            message.clear();
        } else if (inMessage && line.startsWith(QLatin1String("  -> "))) {
            inMessage = false;
        } else if (inMessage && !line.trimmed().isEmpty()) {
            message << line.trimmed();
        }
    }
    // The run's message without the definition's name and the file's path: what failed, and
    // why.
    const QStringList why = message.filter(QRegularExpression(QStringLiteral("^(Unable|Details)")));
    if (!why.isEmpty()) {
        return why.join(u' ');
    }
    if (!message.isEmpty()) {
        return message.join(QStringLiteral(" / "));
    }
    // With no message at all, the exit code and the last 300 characters of output.
    return QStringLiteral("exit %1: %2").arg(run.exitCode).arg(output.right(300).trimmed());
}

// What a run of the input is given beside its cap: the control group it reads.
std::vector<std::pair<QByteArray, QByteArray>> environmentOf(const BombInput& input) {
    // Inputs without a control group size get no added environment.
    if (input.controlGroupMiB <= 0) {
        return {};
    }
    return {{"KRV_BENCH_CONTROL_GROUP_MIB", QByteArray::number(input.controlGroupMiB)}};
}

QString useName(BombInput::Use use) {
    switch (use) {
    case BombInput::Use::DataSource:
        return QStringLiteral("data source, run");
    case BombInput::Use::Template:
        return QStringLiteral("template, run");
    case BombInput::Use::Open:
        return QStringLiteral("opened");
    }
    return {};
}

// A text of the table's cells: no line breaks, no bars, at most a few hundred characters.
QString tableText(QString text) {
    // A newline or a bar would break the Markdown table's row, so each becomes a space or a slash.
    // Texts longer than 300 characters are cut there and marked with "...".
    text.replace(u'\n', u' ').replace(u'|', u'/');
    return text.size() > 300 ? text.left(300) + QStringLiteral("...") : text;
}

struct Row {
    // Points into the vector of inputs passed to runBombs, which holds them until printTable is
    // done.
    const BombInput* input;
    double fileBytes;
    double capGiB;
    QString outcome;
    double seconds;
    double peakMiB;
};

void printTable(const std::vector<Row>& rows) {
    std::printf("\n| input | file | what it holds | how | cap | outcome | time | peak memory | "
                "memory a file byte |\n|---|---|---|---|---|---|---|---|---|\n");
    for (const Row& row : rows) {
        QString cap =
            row.capGiB > 0 ? QStringLiteral("%1 GiB").arg(row.capGiB) : QStringLiteral("none");
        if (row.input->controlGroupMiB > 0) {
            cap += QStringLiteral(", group of %1 MiB").arg(row.input->controlGroupMiB);
        }
        // The last column is the peak in bytes per byte of the file: a 512 MiB peak for a 64 KiB
        // file prints 8192.
        std::printf("| %s | %.0f KiB | %s | %s | %s | %s | %.1f s | %.0f MiB | %.0f |\n",
                    qPrintable(row.input->name), row.fileBytes / 1024.0,
                    qPrintable(tableText(row.input->holds)), qPrintable(useName(row.input->use)),
                    qPrintable(cap), qPrintable(tableText(row.outcome)), row.seconds, row.peakMiB,
                    row.peakMiB * 1024.0 * 1024.0 / row.fileBytes);
    }
}

} // namespace

// Beside the workbook: /tmp/x/big.xlsx gives /tmp/x/big_data_source.xlsx.
QString dataSourcePath(const QString& path) {
    return QFileInfo(path).absolutePath() + u'/' + QFileInfo(path).completeBaseName() +
           QStringLiteral("_data_source.xlsx");
}

bool writeBombInput(const BombInput& input, const QString& path) {
    // The data source is written only after the workbook is, and only by inputs that have a writer
    // for one.
    return input.write(path) &&
           (!input.writeDataSource || input.writeDataSource(dataSourcePath(path)));
}

// A pattern ending in '*' matches every name starting with what comes before the star, so "*"
// alone matches all; any other pattern must equal the name. An input matched by several patterns
// is taken once, and inputs keep their order. Patterns that matched nothing are added to
// `unknown`.
std::vector<BombInput> selectBombs(const std::vector<BombInput>& inputs,
                                   const QStringList& patterns, QStringList& unknown) {
    std::vector<BombInput> chosen;
    std::vector<bool> named(size_t(patterns.size()), false);
    for (const BombInput& input : inputs) {
        bool take = false;
        for (qsizetype i = 0; i < patterns.size(); ++i) {
            const QString& pattern = patterns[i];
            const bool match = pattern.endsWith(u'*') ? input.name.startsWith(pattern.chopped(1))
                                                      : input.name == pattern;
            if (match) {
                named[size_t(i)] = true;
                take = true;
            }
        }
        if (take) {
            chosen.push_back(input);
        }
    }
    for (qsizetype i = 0; i < patterns.size(); ++i) {
        if (!named[size_t(i)]) {
            unknown << patterns[i];
        }
    }
    return chosen;
}

int runBombs(const QString& folder, const std::vector<BombInput>& inputs,
             const BombRunOptions& options) {
    std::vector<Row> rows;
    // The runner is bench_run beside this program unless the options name another.
    const QString runner = options.runner.isEmpty() ? QCoreApplication::applicationDirPath() +
                                                          QStringLiteral("/bench_run")
                                                    : options.runner;
    for (const BombInput& input : inputs) {
        const QString path = QDir(folder).filePath(input.name + QStringLiteral(".xlsx"));
        std::printf("== %s: %s\n", qPrintable(input.name), qPrintable(input.holds));
        std::fflush(stdout);
        // This same program writes the input in "write-input" mode, in a process of its own and
        // with no cap. Its memory never becomes part of this process and so never enters later
        // children's peaks.
        const ChildRun written = runChild({QCoreApplication::applicationFilePath(),
                                           QStringLiteral("write-input"), input.name, path},
                                          0, kWriteDeadlineSeconds);
        std::fputs(written.output.c_str(), stdout);
        // A write that fails, is killed at its deadline or ends by a signal leaves exitCode not 0
        // and stops the whole benchmark; no table is printed.
        if (written.exitCode != 0) {
            std::printf("could not write %s\n", qPrintable(path));
            return 1;
        }
        const double fileBytes = double(QFileInfo(path).size());
        std::printf("written in %.1f s: %.0f KiB\n", written.seconds, fileBytes / 1024.0);
        const QString dataFile = QDir(folder).filePath(input.name + QStringLiteral(".krvc"));
        // Opening reads the workbook directly and needs no data file.
        if (input.use != BombInput::Use::Open && !writeDataFile(dataFile, path, input)) {
            return 1;
        }
        // Open inputs run once, uncapped. Other inputs run at each of their own caps, or at the
        // options' cap when they list none.
        std::vector<double> caps = input.capsGiB;
        if (input.use == BombInput::Use::Open) {
            caps = {0};
        } else if (caps.empty()) {
            caps = {options.capGiB};
        }
        for (const double cap : caps) {
            // Opens run in this program's "open" mode with no cap and no added environment. Other
            // runs start the runner on the data file, capped, with the input's environment.
            const ChildRun run = input.use == BombInput::Use::Open
                                     ? runChild({QCoreApplication::applicationFilePath(),
                                                 QStringLiteral("open"), path},
                                                0, options.deadlineSeconds)
                                     : runChild({runner, dataFile, QStringLiteral("1")}, cap,
                                                options.deadlineSeconds, environmentOf(input));
            // Removed after every run, so the next cap's run does not find the last one's output.
            QFile::remove(QDir(folder).filePath(input.name + QStringLiteral("_output.xlsx")));
            std::fputs(run.output.c_str(), stdout);
            const QString outcome = outcomeOf(run, input.use, options.deadlineSeconds);
            std::printf("-> %s\n   cap %s, %.1f s, peak memory %.0f MiB (%.0f bytes a byte of the "
                        "file)\n",
                        qPrintable(outcome),
                        cap > 0 ? qPrintable(QStringLiteral("%1 GiB").arg(cap)) : "none",
                        run.seconds, run.peakMiB, run.peakMiB * 1024.0 * 1024.0 / fileBytes);
            std::fflush(stdout);
            rows.push_back({&input, fileBytes, cap, outcome, run.seconds, run.peakMiB});
        }
        // All files are removed once the input's caps are done. Removing a data source that was
        // never written just fails.
        QFile::remove(dataFile);
        QFile::remove(path);
        QFile::remove(dataSourcePath(path));
    }
    printTable(rows);
    return 0;
}

} // namespace bench
