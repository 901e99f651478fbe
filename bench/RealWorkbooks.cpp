// Real workbooks of large sheets: the sample's task sheet grown to 100,000 or 300,000 tasks (the
// sample's own tasks, cycled), beside sheets the run does not read, and the template with a large
// sheet it does not edit. Each runs under caps of 2 and 4 GiB.
#include "WorkbookBombs.h"

#include "BombPackages.h"
#include "UneditedSheets.h"
#include "ZipParts.h"
#include "workbook/CellRef.h"

#include <charconv>
#include <cstdio>
#include <string_view>

namespace bench {

namespace {

using Use = BombInput::Use;

// The sample's heading row and `tasks` of its tasks, cycled; each task row followed by what
// `more(row)` gives.
std::string cycledTasks(const std::string& sheet, int tasks,
                        const std::function<std::string(int)>& more) {
    const std::vector<TaskRowCells> rows = sampleTaskRows(sheet);
    std::string data = taskRow(1, rows.front());
    data.reserve(size_t(tasks) * 500);
    for (int r = 2; r <= tasks + 1; ++r) {
        std::string row = taskRow(r, rows[1 + size_t(r - 2) % (rows.size() - 1)]);
        row.insert(row.size() - 6, more(r));
        data += row;
    }
    return data;
}

// The sample with its task sheet `sheet`, and `copies` more sheets holding the same text (each a
// part of its own, deflated on its own).
bool writeSample(const QString& path, const std::string& sheet, int copies) {
    Parts parts = readParts(kSample);
    std::vector<AddedSheet> added;
    for (int n = 2; n <= copies + 1; ++n) {
        const std::string number = std::to_string(n);
        added.push_back({"Task_Table" + number, "xl/worksheets/tasks" + number + ".xml",
                         "rIdTasks" + number, 10 + n});
    }
    addWorksheets(parts, added);
    std::vector<std::pair<std::string, std::string_view>> written;
    for (const auto& [name, text] : parts) {
        written.emplace_back(name, name == kSampleTaskSheet ? std::string_view(sheet) : text);
    }
    for (const AddedSheet& copy : added) {
        written.emplace_back(copy.part, sheet);
    }
    QString error;
    if (!WriteZipParts(path, written, 6, error)) {
        std::printf("%s\n", qPrintable(error));
        return false;
    }
    return true;
}

// Cells of numbers as the leading spreadsheet application writes computed amounts: 17
// significant digits, from column `first` to `last` of row `r`.
std::string numberCells(int r, int first, int last, unsigned long long& state) {
    const std::string row = std::to_string(r);
    std::string cells;
    char number[32];
    for (int c = first; c <= last; ++c) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        const double value = double(10'000'000 + (state >> 33) % 90'000'000) / 100.0 / 7.0;
        cells += "<c r=\"" + workbook::columnLetters(c).toStdString() + row + "\"><v>";
        cells.append(number, std::to_chars(number, number + sizeof number, value).ptr);
        cells += "</v></c>";
    }
    return cells;
}

bool writeUnedited(const char* from, const QString& path, int sheets, int rows, int cells) {
    QString error;
    if (!WriteTemplateWithUneditedSheets(QString::fromUtf8(from), path, sheets, rows, cells,
                                         error)) {
        std::printf("%s\n", qPrintable(error));
        return false;
    }
    return true;
}

} // namespace

std::vector<BombInput> realWorkbooks() {
    const std::vector<double> caps = {2.0, 4.0};
    return {
        {QStringLiteral("tasks-10-sheets"),
         QStringLiteral("ten sheets of 100,000 tasks; the run reads one"),
         Use::DataSource,
         [](const QString& path) {
             const std::string sheet = readParts(kSample)[kSampleTaskSheet];
             return writeSample(path,
                                withSheetData(sheet,
                                              cycledTasks(sheet, 100'000, [](int) { return ""; }),
                                              "A1:M100001"),
                                9);
         },
         {},
         {},
         caps},
        {QStringLiteral("template-unedited-1M-rows"),
         QStringLiteral("the template with an unedited sheet of 1,000,000 rows of 5 numbers"),
         Use::Template,
         [](const QString& path) { return writeUnedited(kTemplate, path, 1, 1'000'000, 5); },
         {},
         {},
         caps},
        {QStringLiteral("tasks-beside-4-sheets"),
         QStringLiteral("the task sheet beside four sheets of 146,000 rows of 10 numbers (53 MB)"),
         Use::DataSource,
         [](const QString& path) { return writeUnedited(kSample, path, 4, 146'000, 10); },
         {},
         {},
         caps},
        {QStringLiteral("tasks-300000x30"),
         QStringLiteral("a task sheet of 300,000 tasks x 30 columns: the sample's 13, then 17 of "
                        "numbers"),
         Use::DataSource,
         [](const QString& path) {
             const std::string sheet = readParts(kSample)[kSampleTaskSheet];
             unsigned long long state = 12345;
             return writeSample(path,
                                withSheetData(sheet,
                                              cycledTasks(sheet, 300'000,
                                                          [&state](int r) {
                                                              return numberCells(r, 14, 30, state);
                                                          }),
                                              "A1:AD300001"),
                                0);
         },
         {},
         {},
         caps},
    };
}

} // namespace bench
