/*
 * Measures how a save behaves on four large workbooks built from the template: how long it runs
 * between calls of the workbook library's wait hook, and how much address space it adds. For each
 * input, its edit rewrites the template's parts and the package is written, opened and changed in
 * one cell. It is then saved under a wait hook whose callback feeds a Stretches object, which
 * records the gap between successive calls. One line per input is printed: file size, total save
 * time, hook calls, longest gap and when it began, and peak address-space growth.
 */
#include "SaveWaits.h"

#include "BombPackages.h"
#include "workbook/Application.h"
#include "workbook/CellRef.h"
#include "workbook/WaitHook.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace bench {

namespace {

using Clock = std::chrono::steady_clock;

// A workbook the benchmark saves: the template with its Chart Data sheet (and charts) replaced.
struct SavedInput {
    const char* name;
    const char* holds;
    // Applied to the template's parts before the package is written.
    std::function<void(Parts&)> edit;
};

// Each row seeds its generator from its own number, so a row holds the same values whichever input
// builds it. A value is (state >> 33) % 10,000,000 / 100, from 0 to 99,999.99, and std::to_string
// prints it with six decimals, e.g. "12345.670000".
std::string numberRow(int r, int columns) {
    std::string row = "<row r=\"" + std::to_string(r) + "\">";
    unsigned long long state = 12345ULL + unsigned(r);
    for (int c = 1; c <= columns; ++c) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        row += "<c r=\"" + workbook::columnLetters(c).toStdString() + std::to_string(r) + "\"><v>" +
               std::to_string(double((state >> 33) % 10000000) / 100.0) + "</v></c>";
    }
    return row + "</row>";
}

// For r = 3: A3 holds 3, B3 holds A3*2 plus a cell of Project Summary with cached value 6, and C3
// holds SUM(A$1:A3) with cached value 0.
std::string formulaRow(int r) {
    const std::string n = std::to_string(r);
    return "<row r=\"" + n + "\"><c r=\"A" + n + "\"><v>" + n + "</v></c><c r=\"B" + n + "\"><f>A" +
           n + "*2+'Project Summary'!B3</f><v>" + std::to_string(2 * r) + "</v></c><c r=\"C" + n +
           "\"><f>SUM(A$1:A" + n + ")</f><v>0</v></c></row>";
}

// The caller's dimension must match the rows and columns that `row` produces.
void replaceChartData(Parts& parts, int rows, const std::function<std::string(int)>& row,
                      const std::string& dimension) {
    std::string& sheet = parts[kTemplateChartData];
    sheet = withSheetData(sheet, rowsFrom(1, rows, row), dimension);
}

std::vector<SavedInput> savedInputs() {
    return {
        {"numbers-1000000x10", "a sheet of 1,000,000 rows of 10 numbers",
         [](Parts& parts) {
             replaceChartData(
                 parts, 1'000'000, [](int r) { return numberRow(r, 10); }, "A1:J1000000");
         }},
        {"formulas-300000", "a sheet of 300,000 rows of a number and two formulas",
         [](Parts& parts) { replaceChartData(parts, 300'000, formulaRow, "A1:C300000"); }},
        {"charts-20000", "20,000 small charts, each of a series whose cache is refreshed",
         [](Parts& parts) {
             // The 20,000 overrides are gathered into one string, so the content types part is
             // edited once rather than once per chart.
             std::string overrides;
             for (int n = 1; n <= 20000; ++n) {
                 const std::string part = "xl/charts/many" + std::to_string(n) + ".xml";
                 parts[part] =
                     "<c:chartSpace xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/"
                     "chart\"><c:chart><c:plotArea><c:lineChart><c:ser><c:idx val=\"0\"/>"
                     "<c:val><c:numRef><c:f>'Chart Data'!$B$8:$B$9</c:f></c:numRef></c:val>"
                     "</c:ser></c:lineChart></c:plotArea></c:chart></c:chartSpace>";
                 overrides += "<Override PartName=\"/" + part +
                              "\" ContentType=\"application/"
                              "vnd.openxmlformats-officedocument.drawingml.chart+xml\"/>";
             }
             insertBefore(parts["[Content_Types].xml"], "</Types>", overrides);
         }},
        {"series-20000", "one chart of 20,000 series of 365 points each, read from the sheet",
         [](Parts& parts) {
             replaceChartData(
                 parts, 365, [](int r) { return numberRow(r, 20); }, "A1:T365");
             std::string series;
             for (int n = 1; n <= 20000; ++n) {
                 // Columns cycle through the first 20: n = 1 gives B, n = 19 gives T and n = 20
                 // gives A. Series idx and order run from 3 to 20,002.
                 const std::string column = workbook::columnLetters(1 + n % 20).toStdString();
                 series += "<c:ser><c:idx val=\"" + std::to_string(n + 2) + "\"/><c:order val=\"" +
                           std::to_string(n + 2) + "\"/><c:val><c:numRef><c:f>'Chart Data'!$" +
                           column + "$1:$" + column + "$365</c:f></c:numRef></c:val></c:ser>";
             }
             insertBefore(parts["xl/charts/chart1.xml"], "<c:marker val=\"1\"/>", series);
         }},
    };
}

// The longest stretch between two calls of the wait hook (the start and the end of the save
// counted as calls), and where it began.
class Stretches {
public:
    // Resets both time points and takes the current address space as baseline and first peak. It
    // must run before the save starts so that the first gap is measured from the save's start.
    void start() {
        start_ = last_ = Clock::now();
        spaceBefore_ = largestSpace_ = addressSpace();
    }
    // Only a strictly longer gap replaces the record. With marks at 40 ms and 300 ms after start,
    // the gaps are 40 and 260, so the longest is 260 ms, beginning at 40 ms.
    void mark() {
        largestSpace_ = std::max(largestSpace_, addressSpace());
        const Clock::time_point now = Clock::now();
        if (now - last_ > longest_) {
            longest_ = now - last_;
            longestFrom_ = last_ - start_;
        }
        last_ = now;
        ++calls_;
    }
    double longestMs() const { return ms(longest_); }
    double longestFromMs() const { return ms(longestFrom_); }
    // How much more address space the process had at its largest than before the save.
    double addedSpaceMB() const { return double(largestSpace_ - spaceBefore_) / 1e6; }
    int calls() const { return calls_; }

private:
    static double ms(Clock::duration d) {
        return std::chrono::duration<double, std::milli>(d).count();
    }
    // The first field of /proc/self/statm is the process's total size in pages; multiplying by the
    // page size gives bytes. It gives 0 when the file cannot be opened or read.
    static long long addressSpace() {
        long long pages = 0;
        if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(statm, "%lld", &pages) != 1) {
                pages = 0;
            }
            std::fclose(statm);
        }
        return pages * ::sysconf(_SC_PAGESIZE);
    }
    Clock::time_point start_;
    Clock::time_point last_;
    Clock::duration longest_{};
    Clock::duration longestFrom_{};
    long long spaceBefore_ = 0;
    long long largestSpace_ = 0;
    int calls_ = 0;
};

} // namespace

// Without a folder, a temporary directory is made; the optional keeps it alive until the function
// returns. Inputs that cannot be written are reported and skipped, and the result is always 0.
int runSaveWaits(const QString& folderGiven) {
    std::optional<QTemporaryDir> temporary;
    QString folder = folderGiven;
    if (folder.isEmpty()) {
        temporary.emplace();
        folder = temporary->path();
    }
    QDir().mkpath(folder);
    std::printf("%-20s %8s %8s %7s %10s %8s %10s  %s\n", "input", "file MB", "save ms", "calls",
                "longest ms", "from ms", "space MB", "holds");
    for (const SavedInput& input : savedInputs()) {
        const QString name = QString::fromLatin1(input.name);
        const QString path = QDir(folder).filePath(name + QStringLiteral(".xlsx"));
        const QString output = QDir(folder).filePath(name + QStringLiteral("-out.xlsx"));
        // edited gives a writer function, which is called here with the path.
        if (!edited(kTemplate, [&input](Parts& parts, Repeats&) { input.edit(parts); })(path)) {
            std::printf("%-20s could not be written\n", input.name);
            continue;
        }
        workbook::Application app;
        const workbook::Workbook book = app.workbooks().open(path);
        // Changed, the sheet is written from its tree and deflated again.
        book.worksheets()
            .item(QStringLiteral("Chart Data"))
            .cells(1, 1)
            .setValue(workbook::CellValue::number(1));
        Stretches stretches;
        QElapsedTimer timer;
        {
            // The hook exists only inside this block, so only the save is timed. The final mark
            // counts the end of the save as a call.
            const workbook::ScopedWaitHook hook([&stretches] { stretches.mark(); },
                                                std::chrono::milliseconds(0));
            stretches.start();
            timer.start();
            book.saveAs(output);
            stretches.mark();
        }
        // One is subtracted because the final mark is counted in calls but is not a hook call.
        std::printf("%-20s %8.1f %8lld %7d %10.1f %8.1f %10.1f  %s\n", input.name,
                    double(QFileInfo(path).size()) / 1e6, static_cast<long long>(timer.elapsed()),
                    stretches.calls() - 1, stretches.longestMs(), stretches.longestFromMs(),
                    stretches.addedSpaceMB(), input.holds);
        std::fflush(stdout);
        book.close();
        // Only the saved copy is removed; the input workbook stays in the folder.
        QFile::remove(output);
    }
    return 0;
}

} // namespace bench
