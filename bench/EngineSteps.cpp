// The engine's steps timed at n and 8n, and the longest stretch each passes without calling the
// wait hook (what keeps a Cancel unheard).
#include "EngineSteps.h"

#include "OneSheetParts.h"

#include "workbook/Application.h"
#include "workbook/CellRef.h"
#include "workbook/WaitHook.h"
#include "workbook/detail/ChangedCells.h"
#include "workbook/detail/StaleResults.h"
#include "workbook/detail/WorkbookModel.h"

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>
#include <zip.h>

namespace bench {

namespace {

using Clock = std::chrono::steady_clock;
using Parts = std::map<std::string, std::string>;

// A workbook of one worksheet whose part is `sheet`, with a shared-strings part when given.
Parts oneSheet(std::string sheet, const std::string& sharedStrings = {}) {
    // The package's other parts come from partsAroundOneSheet; `sheet` becomes the worksheet part.
    Parts parts = partsAroundOneSheet("Sheet1", sharedStrings);
    parts[kOneSheetPart] = std::move(sheet);
    return parts;
}

std::string worksheet(const std::string& sheetData, const std::string& after = {}) {
    // `after` goes after the sheet data, where the tables step puts its tableParts.
    return "<worksheet xmlns=\"" + kMainNamespace + "\" xmlns:r=\"" + kRelationshipsNamespace +
           "\"><sheetData>" + sheetData + "</sheetData>" + after + "</worksheet>";
}

// Writes the parts, deflated at the fastest level (a sheet of ten million cells is large).
bool writePackage(const QString& path, const Parts& parts) {
    int code = 0;
    zip_t* archive =
        zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (archive == nullptr) {
        return false;
    }
    bool ok = true;
    for (const auto& [name, text] : parts) {
        // The buffers are neither copied nor freed by libzip; they are read at zip_close. `parts`
        // stays alive until then because the caller holds it for the whole call.
        zip_source_t* source = zip_source_buffer(archive, text.data(), text.size(), 0);
        const zip_int64_t index =
            source != nullptr ? zip_file_add(archive, name.c_str(), source, 0) : -1;
        ok = ok && index >= 0 &&
             zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 1) == 0;
    }
    if (!ok || zip_close(archive) != 0) {
        // Any failure discards the archive, so no partial file is written.
        zip_discard(archive);
        return false;
    }
    return true;
}

std::string cell(int row, int column, const std::string& inside, const char* attributes = "") {
    // `attributes` follow the reference's closing quote directly, so each must start with a space,
    // as " t=\"s\"" does.
    return "<c r=\"" + workbook::cellRef(row, column).toStdString() + "\"" + attributes + ">" +
           inside + "</c>";
}

// How long a step took, and the longest it went without calling the wait hook (from its start
// to the first call, between two calls, from the last call to its end).
struct StepTime {
    double ms = 0;
    double longestStretchMs = 0;
};

constexpr int kRuns = 3;

// The hook records the gap since the previous call, or since the start, each time it is called.
// After the step, the gap from the last call to the end is counted too. For calls at 5 ms and 12
// ms in a 20 ms step, the stretches are 5, 7 and 8, so the longest is 8.
StepTime timed(const std::function<void()>& step) {
    const Clock::time_point start = Clock::now();
    Clock::time_point last = start;
    Clock::duration longest{};
    {
        // The hook's scope ends before `longest` and `last` are read for the last time, so the
        // callback never touches them afterwards.
        const workbook::ScopedWaitHook hook(
            [&] {
                const Clock::time_point now = Clock::now();
                longest = std::max(longest, now - last);
                last = now;
            },
            std::chrono::milliseconds(0));
        step();
    }
    const Clock::time_point end = Clock::now();
    longest = std::max(longest, end - last);
    const auto ms = [](Clock::duration d) {
        return std::chrono::duration<double, std::milli>(d).count();
    };
    return {ms(end - start), ms(longest)};
}

// A step: what its size counts, the input of a size, and what is timed on it once opened (the
// setup untimed).
struct Step {
    // n is the smaller size; each step also runs at 8n. setup may be empty. run is given the size
    // the input was built at.
    const char* name;
    const char* counts;
    int n;
    std::function<Parts(int size)> input;
    std::function<void(const workbook::Workbook&)> setup;
    std::function<void(const workbook::Workbook&, int size)> run;
};

workbook::Worksheet first(const workbook::Workbook& book) {
    return book.worksheets().item(1);
}

// The first cell read: the sheet parsed and indexed.
void readA1(const workbook::Workbook& book) {
    (void)first(book).cells(1, 1).value2();
}

void parseSheet(const workbook::Workbook& book) {
    book.model()->sheet(0).doc();
}

// A1:An written with numbers.
void writeColumnA(const workbook::Workbook& book, int n) {
    // All n cells are set to the number 2.
    first(book)
        .range(QStringLiteral("A1"), QStringLiteral("A%1").arg(n))
        .setValues(std::vector<workbook::CellValue>(size_t(n), workbook::CellValue::number(2)));
}

// Sheet data of `rows` rows of ten numbers.
std::string numberRows(int rows) {
    std::string data;
    // About 260 bytes a row, reserved at once. The values (r*7+c) % 100000 plus ".25" differ from
    // cell to cell and are never whole numbers.
    data.reserve(size_t(rows) * 260);
    for (int r = 1; r <= rows; ++r) {
        data += "<row r=\"" + std::to_string(r) + "\">";
        for (int c = 1; c <= 10; ++c) {
            data += cell(r, c, "<v>" + std::to_string((r * 7 + c) % 100000) + ".25</v>");
        }
        data += "</row>";
    }
    return data;
}

// A workbook shaped as a template whose formulas reach far: its sheet Report holds a row of a
// formula in every column, each reading the cell of its column in the first array's row, one
// formula whose references reach both ends of that row at every width of column span, and
// `arrays` array formulas over whole rows that read 'Chart Data'!$B$8.
Parts farReachingWorkbook(int arrays) {
    // 16384 is column XFD, the last column of a sheet.
    constexpr int kLastColumn = 16384;
    const auto column = [](int number) { return workbook::columnLetters(number).toStdString(); };
    std::string far = "SUM(";
    // The widths run 1, 2, 4 and so on up to 8192, fourteen in all. Width 1 adds A1:A1 and
    // XFD1:XFD1; width 2 adds A1:B1 and XFC1:XFD1. The trailing comma becomes the closing
    // parenthesis.
    for (int width = 1; width < kLastColumn; width *= 2) {
        far += "A1:" + column(width) + "1," + column(kLastColumn - width + 1) +
               "1:" + column(kLastColumn) + "1,";
    }
    far.back() = ')';
    std::string report = "<row r=\"1\">";
    report.reserve(size_t(arrays) * 96 + size_t(kLastColumn) * 32);
    for (int c = 1; c <= kLastColumn; ++c) {
        report += cell(1, c, "<f>" + column(c) + "3</f><v>1</v>");
    }
    report += "</row><row r=\"2\">" + cell(2, 1, "<f>" + far + "</f><v>0</v>") + "</row>";
    // The array formulas are in rows 3 to arrays + 2. Each spans A to XFD of its row and reads the
    // single value on Chart Data.
    for (int r = 3; r < arrays + 3; ++r) {
        const std::string row = std::to_string(r);
        report += "<row r=\"" + row + "\">" +
                  cell(r, 1,
                       "<f t=\"array\" ref=\"A" + row + ":XFD" + row +
                           "\">'Chart Data'!$B$8</f><v>1</v>") +
                  "</row>";
    }
    Parts parts = partsAroundOneSheet("Chart Data");
    // Chart Data holds only B8 = 1, which the stale step's setup changes.
    parts[kOneSheetPart] = worksheet("<row r=\"8\">" + cell(8, 2, "<v>1</v>") + "</row>");
    // Unlike the header's insertBefore, this inserts at the last `end`. The part must hold that
    // end, as the parts from partsAroundOneSheet are taken to do.
    const auto insertBefore = [&parts](const std::string& part, const std::string& end,
                                       const std::string& text) {
        std::string& xml = parts[part];
        xml.insert(xml.rfind(end), text);
    };
    insertBefore("xl/workbook.xml", "</sheets>",
                 "<sheet name=\"Report\" sheetId=\"2\" r:id=\"rIdR\"/>");
    insertBefore("xl/_rels/workbook.xml.rels", "</Relationships>",
                 "<Relationship Id=\"rIdR\" Type=\"" + kRelationshipsNamespace +
                     "/worksheet\" Target=\"worksheets/report.xml\"/>");
    insertBefore("[Content_Types].xml", "</Types>",
                 "<Override PartName=\"/xl/worksheets/report.xml\" ContentType=\"" +
                     kSpreadsheetTypes + "worksheet+xml\"/>");
    parts["xl/worksheets/report.xml"] = worksheet(report);
    return parts;
}

std::vector<Step> steps() {
    return {
        {"rows", "rows written, every other one made", 20'000,
         [](int n) {
             // Only odd rows exist, so at n = 20,000 there are 10,000 rows. Writing A1:An must
             // then make the other 10,000.
             std::string data;
             for (int r = 1; r <= n; r += 2) {
                 data +=
                     "<row r=\"" + std::to_string(r) + "\">" + cell(r, 1, "<v>1</v>") + "</row>";
             }
             return oneSheet(worksheet(data));
         },
         readA1, writeColumnA},
        {"tables", "tables removed with their rows", 1'000,
         [](int n) {
             std::string data;
             std::string tableParts = "<tableParts count=\"" + std::to_string(n) + "\">";
             std::string sheetRels =
                 "<Relationships xmlns=\"" + kPackageRelationshipsNamespace + "\">";
             std::string overrides;
             Parts tables;
             // Table t covers A and B of row t alone, with no header row. deleteRows(1, n) then
             // removes every row, and every table with it.
             for (int t = 1; t <= n; ++t) {
                 const std::string number = std::to_string(t);
                 data += "<row r=\"" + number + "\">" + cell(t, 1, "<v>1</v>") +
                         cell(t, 2, "<v>2</v>") + "</row>";
                 tableParts += "<tablePart r:id=\"rIdT" + number + "\"/>";
                 sheetRels += "<Relationship Id=\"rIdT" + number + "\" Type=\"" +
                              kRelationshipsNamespace + "/table\" Target=\"../tables/table" +
                              number + ".xml\"/>";
                 overrides += "<Override PartName=\"/xl/tables/table" + number +
                              ".xml\" ContentType=\"" + kSpreadsheetTypes + "table+xml\"/>";
                 tables["xl/tables/table" + number + ".xml"] =
                     "<table xmlns=\"" + kMainNamespace + "\" id=\"" + number + "\" name=\"T" +
                     number + "\" displayName=\"T" + number + "\" ref=\"A" + number + ":B" +
                     number +
                     "\" headerRowCount=\"0\"><tableColumns count=\"2\"><tableColumn id=\"1\" "
                     "name=\"A\"/><tableColumn id=\"2\" name=\"B\"/></tableColumns></table>";
             }
             Parts parts = oneSheet(worksheet(data, tableParts + "</tableParts>"));
             // The table part names are distinct and not yet in parts, so merge moves every one of
             // them across.
             parts.merge(tables);
             parts["xl/worksheets/_rels/sheet1.xml.rels"] = sheetRels + "</Relationships>";
             std::string& types = parts["[Content_Types].xml"];
             types.insert(types.find("</Types>"), overrides);
             return parts;
         },
         readA1, [](const workbook::Workbook& book, int n) { first(book).deleteRows(1, n); }},
        {"shared-formulas", "shared formula groups written over", 2'500,
         [](int n) {
             std::string data;
             // Row r is group r-1, anchored in A over A:C with B and C referring to it.
             // writeColumnA writes over the anchor of every group.
             for (int r = 1; r <= n; ++r) {
                 const std::string row = std::to_string(r);
                 const std::string group = std::to_string(r - 1);
                 data += "<row r=\"" + row + "\">" +
                         cell(r, 1,
                              "<f t=\"shared\" ref=\"A" + row + ":C" + row + "\" si=\"" + group +
                                  "\">D" + row + "+1</f><v>1</v>") +
                         cell(r, 2, "<f t=\"shared\" si=\"" + group + "\"/><v>1</v>") +
                         cell(r, 3, "<f t=\"shared\" si=\"" + group + "\"/><v>1</v>") + "</row>";
             }
             return oneSheet(worksheet(data));
         },
         readA1, writeColumnA},
        {"shared-strings",
         "shared strings, the table built on the first read",
         625'000,
         [](int n) {
             std::string strings = "<sst xmlns=\"" + kMainNamespace + "\">";
             strings.reserve(size_t(n) * 32);
             for (int i = 0; i < n; ++i) {
                 strings += "<si><t>text " + std::to_string(i) + "</t></si>";
             }
             // One cell reads string 0. With no setup, the timed read builds the whole table of n
             // strings.
             return oneSheet(
                 worksheet("<row r=\"1\">" + cell(1, 1, "<v>0</v>", " t=\"s\"") + "</row>"),
                 strings + "</sst>");
         },
         {},
         [](const workbook::Workbook& book, int) { readA1(book); }},
        {"parse",
         "rows of ten numbers, the sheet's part parsed",
         125'000,
         [](int n) { return oneSheet(worksheet(numberRows(n))); },
         {},
         [](const workbook::Workbook& book, int) { parseSheet(book); }},
        {"index", "rows of ten numbers, the sheet indexed on its first read", 125'000,
         [](int n) { return oneSheet(worksheet(numberRows(n))); }, parseSheet,
         [](const workbook::Workbook& book, int) { readA1(book); }},
        {"insert", "rows of ten numbers, two rows inserted at the top", 125'000,
         [](int n) { return oneSheet(worksheet(numberRows(n))); }, readA1,
         [](const workbook::Workbook& book, int) { first(book).insertRows(2, 3); }},
        {"index-again", "rows of ten numbers, indexed again after rows were inserted", 125'000,
         [](int n) { return oneSheet(worksheet(numberRows(n))); },
         [](const workbook::Workbook& book) {
             readA1(book);
             first(book).insertRows(2, 3);
         },
         [](const workbook::Workbook& book, int) { readA1(book); }},
        {"stale",
         "whole-row array formulas beside a formula in every column and references over a "
         "whole row, stale results dropped",
         50'000, farReachingWorkbook,
         [](const workbook::Workbook& book) {
             // Changes B8 from 1 to 2, so the model's changed cells hold it when the timed drop of
             // stale results runs.
             book.worksheets()
                 .item(QStringLiteral("Chart Data"))
                 .range(QStringLiteral("B8"))
                 .setValue(workbook::CellValue::number(2));
         },
         [](const workbook::Workbook& book, int) {
             workbook::detail::WorkbookModel& model = *book.model();
             workbook::detail::dropStaleResults(model, model.changedCells());
         }},
    };
}

} // namespace

int runEngineSteps(const QStringList& names) {
    std::vector<Step> chosen;
    for (const Step& step : steps()) {
        // With no names every step runs. Names that match no step are reported only when no step
        // matches at all.
        if (names.isEmpty() || names.contains(QLatin1String(step.name))) {
            chosen.push_back(step);
        }
    }
    if (chosen.empty()) {
        std::printf("no step named %s; the steps:", qPrintable(names.join(u' ')));
        for (const Step& step : steps()) {
            std::printf(" %s", step.name);
        }
        std::printf("\n");
        return 2;
    }
    // The folder and anything left in it are removed when it goes out of scope.
    QTemporaryDir folder;
    std::printf("%-16s %9s %10s %10s %7s %10s %10s  %s\n", "step", "n", "ms at n", "ms at 8n",
                "growth", "stretch n", "stretch 8n", "n counts");
    for (const Step& step : chosen) {
        StepTime at[2];
        for (int i = 0; i < 2; ++i) {
            // At n and at 8n. The growth column is their ratio, so 10 ms and 80 ms print 8.0x.
            const int size = i == 0 ? step.n : 8 * step.n;
            const QString path = folder.filePath(
                QStringLiteral("%1-%2.xlsx").arg(QLatin1String(step.name)).arg(size));
            // The whole input is built in memory and written once; all the runs open this same
            // file.
            if (!writePackage(path, step.input(size))) {
                std::printf("%s: the input could not be written\n", step.name);
                return 1;
            }
            // The fastest of a few runs, each on the workbook opened afresh, and the longest
            // stretch of any: other work on the machine only ever adds to either.
            for (int run = 0; run < kRuns; ++run) {
                // A new application and a freshly opened workbook for each run. Opening, setup and
                // closing are all outside the timed part.
                workbook::Application app;
                const workbook::Workbook book = app.workbooks().open(path);
                if (step.setup) {
                    step.setup(book);
                }
                const StepTime took = timed([&] { step.run(book, size); });
                book.close();
                at[i].ms = run == 0 ? took.ms : std::min(at[i].ms, took.ms);
                at[i].longestStretchMs = std::max(at[i].longestStretchMs, took.longestStretchMs);
            }
            QFile::remove(path);
        }
        std::printf("%-16s %9d %10.0f %10.0f %6.1fx %10.1f %10.1f  %s\n", step.name, step.n,
                    at[0].ms, at[1].ms, at[1].ms / std::max(at[0].ms, 0.001),
                    at[0].longestStretchMs, at[1].longestStretchMs, step.counts);
        std::fflush(stdout);
    }
    return 0;
}

} // namespace bench
