#include "WorkbookBombs.h"

#include "ZipParts.h"

#include "support/DeflatedRepeat.h"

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
#include <iterator>
#include <map>
#include <poll.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace bench {

namespace {

using Parts = std::map<std::string, std::string>;
using Repeats = std::map<std::string, testsupport::RepeatedText>;

const char* const kSample = KRV_SHARE_DIR "/Samples/Sample.xlsx";
const char* const kSampleDataFile = KRV_SHARE_DIR "/Samples/Sample.krvc";
const char* const kTemplate = KRV_SHARE_DIR "/Templates/Ovik_KRV_Tessel_Template.xlsx";
const char* const kTaskSheet = "xl/worksheets/sheet1.xml";
// Where a repeated text goes in a part.
const std::string kMark = "\x01";
// No input runs longer than this: what has not ended by then is stopped.
constexpr int kDeadlineSeconds = 600;

Parts readParts(const char* path) {
    ZipParts read;
    QString error;
    if (!ReadZipParts(QString::fromUtf8(path), read, error)) {
        return {};
    }
    return {std::make_move_iterator(read.begin()), std::make_move_iterator(read.end())};
}

// `text` with kMark put before the first `before`.
std::string marked(std::string text, const std::string& before) {
    const size_t at = text.find(before);
    return at == std::string::npos ? text : text.insert(at, kMark);
}

// Adds a worksheet of the one row `unit` repeated `count` times to the package, named
// "Padding N", that no definition names.
void addPaddingSheet(Parts& parts, Repeats& repeats, int n, const std::string& unit,
                     uint64_t count) {
    const std::string number = std::to_string(n);
    const std::string part = "xl/worksheets/padding" + number + ".xml";
    std::string& workbook = parts["xl/workbook.xml"];
    workbook.insert(workbook.find("</sheets>"), "<sheet name=\"Padding " + number +
                                                    "\" sheetId=\"" + std::to_string(100 + n) +
                                                    "\" r:id=\"rIdPadding" + number + "\"/>");
    std::string& rels = parts["xl/_rels/workbook.xml.rels"];
    rels.insert(rels.find("</Relationships>"),
                "<Relationship Id=\"rIdPadding" + number +
                    "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                    "relationships/worksheet\" Target=\"worksheets/padding" +
                    number + ".xml\"/>");
    std::string& types = parts["[Content_Types].xml"];
    types.insert(types.find("</Types>"),
                 "<Override PartName=\"/" + part +
                     "\" ContentType=\"application/"
                     "vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>");
    const std::string sheet =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<worksheet "
        "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData><row "
        "r=\"1\">" +
        kMark + "</row></sheetData></worksheet>";
    repeats[part] = testsupport::repeatedAt(sheet, kMark, unit, count);
}

// `part` of the package with `unit` written `count` times before the first `before`.
void pad(const Parts& parts, Repeats& repeats, const std::string& part, const std::string& before,
         const std::string& unit, uint64_t count) {
    repeats[part] = testsupport::repeatedAt(marked(parts.at(part), before), kMark, unit, count);
}

std::function<bool(const QString&)> edited(const char* source,
                                           std::function<void(Parts&, Repeats&)> edit) {
    return [source, edit](const QString& path) {
        Parts parts = readParts(source);
        if (parts.empty()) {
            std::printf("cannot read %s\n", source);
            return false;
        }
        Repeats repeats;
        edit(parts, repeats);
        return testsupport::writeRepeatedPackage(QFile::encodeName(path).toStdString(), parts,
                                                 repeats);
    };
}

constexpr uint64_t kMiB = uint64_t(1) << 20;
// Just under the limits of a part's elements and attributes.
constexpr uint64_t kPadding = 149'000'000;
const std::string kPaddingUnit = "<a b=\"\"/>";

std::string stringItem(size_t length) {
    std::string text;
    while (text.size() < length) {
        text += "Planned work package ";
    }
    text.resize(length);
    return "<si><t>" + text + "</t></si>";
}

// The sample's first definition, its data source or template the workbook at `path`, its output
// beside it.
bool writeDataFile(const QString& dataFile, const QString& path, BombInput::Use use) {
    QFile sample(QString::fromUtf8(kSampleDataFile));
    if (!sample.open(QIODevice::ReadOnly)) {
        std::printf("cannot read %s\n", kSampleDataFile);
        return false;
    }
    QString text = QString::fromUtf8(sample.readAll());
    const auto setFirst = [&text](const QString& key, const QString& value) {
        const QRegularExpression line(QStringLiteral("^%1=.*$").arg(key),
                                      QRegularExpression::MultilineOption);
        const QRegularExpressionMatch match = line.match(text);
        if (match.hasMatch()) {
            text.replace(match.capturedStart(), match.capturedLength(), key + u'=' + value);
        }
    };
    setFirst(use == BombInput::Use::Template ? QStringLiteral("TF_DrivePathFilenameExtnXL")
                                             : QStringLiteral("DSF_DrivePathFilenameExtnXL"),
             path);
    setFirst(QStringLiteral("OF_DrivePathFilenameExtnXL"), QFileInfo(path).absolutePath() + u'/' +
                                                               QFileInfo(path).completeBaseName() +
                                                               QStringLiteral("_output.xlsx"));
    QFile out(dataFile);
    return out.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           out.write(text.toUtf8()) == text.toUtf8().size();
}

struct ChildRun {
    bool ended = false;
    int exitCode = -1;
    int signal = 0;
    double seconds = 0;
    double peakMiB = 0; // from the rusage of the child
    std::string output;
};

// Runs a program in a process of its own under an address-space cap (none when 0), its output
// collected; stopped at the deadline.
ChildRun runChild(const QStringList& arguments, double capGiB) {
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
    if (pipe(pipeEnds) != 0) {
        return run;
    }
    QElapsedTimer timer;
    timer.start();
    const pid_t child = fork();
    if (child == 0) {
        dup2(pipeEnds[1], STDOUT_FILENO);
        dup2(pipeEnds[1], STDERR_FILENO);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        if (capGiB > 0) {
            const rlim_t cap = rlim_t(capGiB * double(uint64_t(1) << 30));
            const rlimit limit{cap, cap};
            setrlimit(RLIMIT_AS, &limit);
        }
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(pipeEnds[1]);
    if (child < 0) {
        close(pipeEnds[0]);
        return run;
    }
    char buffer[4096];
    for (;;) {
        pollfd readable{pipeEnds[0], POLLIN, 0};
        const qint64 left = qint64(kDeadlineSeconds) * 1000 - timer.elapsed();
        if (left <= 0) {
            kill(child, SIGKILL);
            break;
        }
        if (poll(&readable, 1, int(std::min<qint64>(left, 1000))) < 0 && errno != EINTR) {
            break;
        }
        if ((readable.revents & (POLLIN | POLLHUP)) != 0) {
            const ssize_t got = read(pipeEnds[0], buffer, sizeof buffer);
            if (got <= 0) {
                break;
            }
            run.output.append(buffer, size_t(got));
        }
    }
    close(pipeEnds[0]);
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) == child) {
        run.ended = true;
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
        run.peakMiB = double(usage.ru_maxrss) / 1024.0;
    }
    run.seconds = double(timer.nsecsElapsed()) / 1e9;
    return run;
}

// What the run or the open ended with: processed or opened, or the message it showed.
QString outcomeOf(const ChildRun& run, BombInput::Use use) {
    const QString output = QString::fromUtf8(run.output);
    if (run.signal != 0) {
        return QStringLiteral("ended by signal %1").arg(run.signal);
    }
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
    return QStringLiteral("exit %1: %2").arg(run.exitCode).arg(output.right(300).trimmed());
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

} // namespace

std::vector<BombInput> bombInputs() {
    using Use = BombInput::Use;
    const auto emptyCells = [](uint64_t megabytes) {
        return edited(kSample, [megabytes](Parts& parts, Repeats& repeats) {
            std::string& sheet = parts[kTaskSheet];
            sheet.insert(sheet.find("</sheetData>"), "<row r=\"1000\">" + kMark + "</row>");
            repeats[kTaskSheet] =
                testsupport::repeatedAt(sheet, kMark, "<c/>", megabytes * kMiB / 4);
        });
    };
    const auto templateSheets = [](int sheets) {
        return edited(kTemplate, [sheets](Parts& parts, Repeats& repeats) {
            for (int n = 1; n <= sheets; ++n) {
                addPaddingSheet(parts, repeats, n, "<c/>", 25'000'000);
            }
        });
    };
    const auto emptyFormats = [](const char* source) {
        return edited(source, [](Parts& parts, Repeats& repeats) {
            pad(parts, repeats, "xl/styles.xml", "</cellXfs>", "<xf/>", 300 * kMiB / 5);
        });
    };
    const auto strings = [](const std::string& unit, uint64_t count) {
        return edited(kSample, [unit, count](Parts& parts, Repeats& repeats) {
            pad(parts, repeats, "xl/sharedStrings.xml", "</sst>", unit, count);
        });
    };
    return {
        {QStringLiteral("sample"), QStringLiteral("the sample as it is installed"), Use::DataSource,
         [](const QString& path) {
             QFile::remove(path);
             return QFile::copy(QString::fromUtf8(kSample), path);
         }},
        {QStringLiteral("cells-56MB"), QStringLiteral("task sheet row of 56 MB of <c/>"),
         Use::DataSource, emptyCells(56)},
        {QStringLiteral("cells-100MB"), QStringLiteral("task sheet row of 25 million <c/>"),
         Use::DataSource, emptyCells(100)},
        {QStringLiteral("template-1-sheet"),
         QStringLiteral("template + 1 sheet of 25 million <c/>"), Use::Template, templateSheets(1)},
        {QStringLiteral("template-3-sheets"),
         QStringLiteral("template + 3 sheets of 25 million <c/>"), Use::Template,
         templateSheets(3)},
        {QStringLiteral("styles-data-source"), QStringLiteral("styles with 300 MB of <xf/>"),
         Use::DataSource, emptyFormats(kSample)},
        {QStringLiteral("styles-template"), QStringLiteral("template styles with 300 MB of <xf/>"),
         Use::Template, emptyFormats(kTemplate)},
        {QStringLiteral("strings-1000"),
         QStringLiteral("shared strings of 1,000-character strings, 1 GB"), Use::DataSource,
         strings(stringItem(1000), 1'000'000)},
        {QStringLiteral("strings-padding"),
         QStringLiteral("shared strings padded with 149 million <a b=\"\"/>"), Use::DataSource,
         strings(kPaddingUnit, kPadding)},
        {QStringLiteral("strings-1MiB"), QStringLiteral("shared strings of 1 MiB strings, 1.4 GB"),
         Use::DataSource, strings(stringItem(size_t(kMiB)), 1400)},
        {QStringLiteral("padding-3-parts"),
         QStringLiteral("that padding in shared strings, styles and task sheet"), Use::DataSource,
         edited(kSample,
                [](Parts& parts, Repeats& repeats) {
                    pad(parts, repeats, "xl/sharedStrings.xml", "</sst>", kPaddingUnit, kPadding);
                    pad(parts, repeats, "xl/styles.xml", "</styleSheet>", kPaddingUnit, kPadding);
                    pad(parts, repeats, kTaskSheet, "</worksheet>", kPaddingUnit, kPadding);
                })},
    };
}

int runBombs(const QString& folder, const std::vector<BombInput>& inputs, double capGiB) {
    struct Row {
        const BombInput* input;
        double fileKiB;
        QString outcome;
        double seconds;
        double peakMiB;
    };
    std::vector<Row> rows;
    const QString runner = QCoreApplication::applicationDirPath() + QStringLiteral("/bench_run");
    for (const BombInput& input : inputs) {
        const QString path = QDir(folder).filePath(input.name + QStringLiteral(".xlsx"));
        std::printf("== %s: %s\n", qPrintable(input.name), qPrintable(input.holds));
        std::fflush(stdout);
        if (!input.write(path)) {
            std::printf("could not write %s\n", qPrintable(path));
            return 1;
        }
        const double fileKiB = double(QFileInfo(path).size()) / 1024.0;
        ChildRun run;
        if (input.use == BombInput::Use::Open) {
            run = runChild({QCoreApplication::applicationFilePath(), QStringLiteral("open"), path},
                           0);
        } else {
            const QString dataFile = QDir(folder).filePath(input.name + QStringLiteral(".krvc"));
            if (!writeDataFile(dataFile, path, input.use)) {
                return 1;
            }
            run = runChild({runner, dataFile, QStringLiteral("1")}, capGiB);
            QFile::remove(dataFile);
        }
        QFile::remove(path);
        QFile::remove(QDir(folder).filePath(input.name + QStringLiteral("_output.xlsx")));
        std::fputs(run.output.c_str(), stdout);
        const QString outcome = outcomeOf(run, input.use);
        std::printf("-> %s\n   file %.0f KiB, %.1f s, peak memory %.0f MiB\n", qPrintable(outcome),
                    fileKiB, run.seconds, run.peakMiB);
        std::fflush(stdout);
        rows.push_back({&input, fileKiB, outcome, run.seconds, run.peakMiB});
    }
    std::printf("\n| input | file | what it holds | how | outcome | time | peak memory |\n"
                "|---|---|---|---|---|---|---|\n");
    for (const Row& row : rows) {
        std::printf("| %s | %.0f KiB | %s | %s | %s | %.1f s | %.0f MiB |\n",
                    qPrintable(row.input->name), row.fileKiB, qPrintable(row.input->holds),
                    qPrintable(useName(row.input->use)), qPrintable(row.outcome), row.seconds,
                    row.peakMiB);
    }
    return 0;
}

} // namespace bench
