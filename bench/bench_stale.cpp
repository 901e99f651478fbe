// Stale-results benchmark: the pass of a save that drops the stored results a run made stale, on
// a workbook shaped as a template whose formulas reach far. Its sheet Report holds one formula
// whose references reach both ends of the sheet at every width of column span, and N array
// formulas over whole rows that read 'Chart Data'!$B$8; the run writes that cell, so every array
// formula goes stale and the cells of each are searched for what reads them.
//   bench_stale [N]: times the pass at N (50,000 unless given) and at 8N array formulas, the
//     fastest of three runs each on the workbook opened afresh, with the longest stretch between
//     two calls of the wait hook; prints a line for each size and the growth between them.
#include "support/OoxmlNamespaces.h"
#include "workbook/Application.h"
#include "workbook/CellRef.h"
#include "workbook/WaitHook.h"
#include "workbook/detail/ChangedCells.h"
#include "workbook/detail/StaleResults.h"
#include "workbook/detail/WorkbookModel.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <zip.h>

namespace {

using Clock = std::chrono::steady_clock;
using Parts = std::map<std::string, std::string>;
using testsupport::kContentTypesNamespace;
using testsupport::kMainNamespace;
using testsupport::kPackageRelationshipsNamespace;
using testsupport::kRelationshipsNamespace;

constexpr int kRuns = 3;
constexpr int kLastColumn = 16384;

std::string column(int number) {
    return workbook::columnLetters(number).toStdString();
}

// SUM over row 1 of the columns at both ends of the sheet, in spans of 1, 2, 4 ... 8192 columns.
std::string farFormula() {
    std::string formula = "SUM(";
    for (int width = 1; width < kLastColumn; width *= 2) {
        formula += "A1:" + column(width) + "1," + column(kLastColumn - width + 1) +
                   "1:" + column(kLastColumn) + "1,";
    }
    formula.back() = ')';
    return formula;
}

std::string reportSheet(int arrays) {
    std::string data = "<row r=\"2\"><c r=\"A2\"><f>" + farFormula() + "</f><v>0</v></c></row>";
    data.reserve(size_t(arrays) * 96);
    for (int r = 3; r < arrays + 3; ++r) {
        const std::string row = std::to_string(r);
        data += "<row r=\"" + row + "\"><c r=\"A" + row + "\"><f t=\"array\" ref=\"A" + row +
                ":XFD" + row + "\">'Chart Data'!$B$8</f><v>1</v></c></row>";
    }
    return data;
}

Parts workbookOf(int arrays) {
    const std::string& rel = kRelationshipsNamespace;
    const std::string ct = "application/vnd.openxmlformats-officedocument.spreadsheetml.";
    const std::string sheetStart =
        "<worksheet xmlns=\"" + kMainNamespace + "\" xmlns:r=\"" + rel + "\"><sheetData>";
    const std::string sheetEnd = "</sheetData></worksheet>";
    Parts parts;
    parts["[Content_Types].xml"] =
        "<Types xmlns=\"" + kContentTypesNamespace +
        "\"><Default Extension=\"rels\" ContentType=\"application/"
        "vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/xl/workbook.xml\" ContentType=\"" +
        ct + "sheet.main+xml\"/><Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"" +
        ct + "worksheet+xml\"/><Override PartName=\"/xl/worksheets/sheet2.xml\" ContentType=\"" +
        ct + "worksheet+xml\"/></Types>";
    parts["_rels/.rels"] = "<Relationships xmlns=\"" + kPackageRelationshipsNamespace +
                           "\"><Relationship Id=\"rId1\" Type=\"" + rel +
                           "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>";
    parts["xl/workbook.xml"] = "<workbook xmlns=\"" + kMainNamespace + "\" xmlns:r=\"" + rel +
                               "\"><sheets><sheet name=\"Chart Data\" sheetId=\"1\" r:id=\"rId1\"/>"
                               "<sheet name=\"Report\" sheetId=\"2\" r:id=\"rId2\"/></sheets>"
                               "</workbook>";
    parts["xl/_rels/workbook.xml.rels"] =
        "<Relationships xmlns=\"" + kPackageRelationshipsNamespace +
        "\"><Relationship Id=\"rId1\" Type=\"" + rel +
        "/worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" Type=\"" + rel +
        "/worksheet\" Target=\"worksheets/sheet2.xml\"/></Relationships>";
    parts["xl/worksheets/sheet1.xml"] =
        sheetStart + "<row r=\"8\"><c r=\"B8\"><v>1</v></c></row>" + sheetEnd;
    parts["xl/worksheets/sheet2.xml"] = sheetStart + reportSheet(arrays) + sheetEnd;
    return parts;
}

bool writePackage(const QString& path, const Parts& parts) {
    int code = 0;
    zip_t* archive =
        zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (archive == nullptr) {
        return false;
    }
    bool ok = true;
    for (const auto& [name, text] : parts) {
        zip_source_t* source = zip_source_buffer(archive, text.data(), text.size(), 0);
        ok = ok && source != nullptr && zip_file_add(archive, name.c_str(), source, 0) >= 0;
    }
    if (!ok || zip_close(archive) != 0) {
        zip_discard(archive);
        return false;
    }
    return true;
}

double milliseconds(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// The pass's time and the longest it went without calling the wait hook.
struct PassTime {
    double ms = 0;
    double longestStretchMs = 0;
};

PassTime timePass(const QString& path) {
    workbook::Application app;
    const workbook::Workbook book = app.workbooks().open(path);
    book.worksheets()
        .item(QStringLiteral("Chart Data"))
        .range(QStringLiteral("B8"))
        .setValue(workbook::CellValue::number(2));
    workbook::detail::WorkbookModel& model = *book.model();
    const Clock::time_point start = Clock::now();
    Clock::time_point last = start;
    Clock::duration longest{};
    {
        const workbook::ScopedWaitHook hook(
            [&] {
                const Clock::time_point now = Clock::now();
                longest = std::max(longest, now - last);
                last = now;
            },
            std::chrono::milliseconds(0));
        workbook::detail::dropStaleResults(model, model.changedCells());
    }
    const Clock::time_point end = Clock::now();
    longest = std::max(longest, end - last);
    book.close();
    return {milliseconds(end - start), milliseconds(longest)};
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const int n = argc > 1 ? std::atoi(argv[1]) : 50'000;
    if (n <= 0) {
        std::printf("usage: bench_stale [N]\n");
        return 2;
    }
    QTemporaryDir folder;
    double ms[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        const int arrays = i == 0 ? n : 8 * n;
        const QString path = folder.filePath(QStringLiteral("wide-%1.xlsx").arg(arrays));
        if (!writePackage(path, workbookOf(arrays))) {
            std::printf("the workbook of %d array formulas could not be written\n", arrays);
            return 1;
        }
        PassTime best;
        for (int run = 0; run < kRuns; ++run) {
            const PassTime took = timePass(path);
            best.ms = run == 0 ? took.ms : std::min(best.ms, took.ms);
            best.longestStretchMs = std::max(best.longestStretchMs, took.longestStretchMs);
        }
        ms[i] = best.ms;
        std::printf("%9d array formulas: stale-results pass %9.1f ms, longest stretch %7.1f ms, "
                    "file %lld bytes\n",
                    arrays, best.ms, best.longestStretchMs,
                    static_cast<long long>(QFile(path).size()));
        std::fflush(stdout);
        QFile::remove(path);
    }
    std::printf("growth at 8N: %.1fx\n", ms[1] / std::max(ms[0], 0.001));
    return 0;
}
