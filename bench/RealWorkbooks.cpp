// Real workbooks of large sheets: the sample's task sheet grown to 100,000 or 300,000 tasks (the
// sample's own tasks, cycled), beside sheets the run does not read, and the template with a large
// sheet it does not edit. Each runs under caps of 2 and 4 GiB. And real projects whose size the
// file does not decide: spans of a century, a year mistyped by one or two, a formatted cell at the
// foot of the task sheet, a large task list in a small control group.
#include "WorkbookBombs.h"

#include "BombPackages.h"
#include "UneditedSheets.h"
#include "ZipParts.h"
#include "workbook/CellRef.h"

#include <QDate>
#include <QFile>
#include <QRandomGenerator>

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

// The value text of the cell of column `letters` in a row of cells, replaced.
void setValue(TaskRowCells& cells, const std::string& letters, const std::string& value) {
    for (auto& [column, rest] : cells) {
        if (column == letters) {
            const size_t from = rest.find("<v>") + 3;
            rest.replace(from, rest.find("</v>", from) - from, value);
        }
    }
}

// The sample's first `tasks` tasks, one after another over `years` from the first one's start:
// each task's Baseline and current dates alike.
std::function<bool(const QString&)> tasksOverYears(int tasks, int years) {
    return edited(kSample, [tasks, years](Parts& parts, Repeats&) {
        std::string& sheet = parts[kSampleTaskSheet];
        std::vector<TaskRowCells> rows = sampleTaskRows(sheet);
        const int first = std::stoi(cellValue(sheet, "E2"));
        const int step = int(std::lround(years * 365.25 / tasks));
        std::string data = taskRow(1, rows.front());
        for (int k = 0; k < tasks; ++k) {
            TaskRowCells cells = rows[1 + size_t(k)];
            const std::string start = std::to_string(first + k * step);
            const std::string finish = std::to_string(first + (k + 1) * step - 1);
            for (const char* column : {"E", "I"}) {
                setValue(cells, column, start);
            }
            for (const char* column : {"F", "J"}) {
                setValue(cells, column, finish);
            }
            data += taskRow(k + 2, cells);
        }
        sheet = withSheetData(sheet, data, "A1:M" + std::to_string(tasks + 1));
    });
}

// The sample with the finish of its last task typed `years` later than it is.
std::function<bool(const QString&)> finishTypedLater(int years) {
    return edited(kSample, [years](Parts& parts, Repeats&) {
        std::string& sheet = parts[kSampleTaskSheet];
        const QDate zero(1899, 12, 30);
        const QDate finish = zero.addDays(std::stoi(cellValue(sheet, "J310")));
        setCellValue(sheet, "J310", std::to_string(zero.daysTo(finish.addYears(years))));
    });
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

std::vector<BombInput> realProjects() {
    const std::vector<double> cap = {4.0};
    const auto overYears = [&cap](int years) {
        return BombInput{QStringLiteral("years-%1").arg(years),
                         QStringLiteral("60 tasks over %1 years (the shipped template)").arg(years),
                         Use::DataSource,
                         tasksOverYears(60, years),
                         {},
                         {},
                         cap};
    };
    const auto typedLater = [&cap](int year) {
        return BombInput{
            QStringLiteral("finish-%1").arg(year),
            QStringLiteral("the sample, one finish date typed %1 instead of 2026").arg(year),
            Use::DataSource,
            finishTypedLater(year - 2026),
            {},
            {},
            cap};
    };
    return {
        overYears(80),
        overYears(90),
        overYears(100),
        {QStringLiteral("years-100-larger-template"),
         QStringLiteral("those 100 years with a template 1 MB larger (one picture added)"),
         Use::Template,
         edited(kTemplate,
                [](Parts& parts, Repeats&) {
                    std::string picture(size_t(kMiB), '\0');
                    QRandomGenerator random(100);
                    for (char& byte : picture) {
                        byte = char(random.bounded(256));
                    }
                    parts["xl/media/picture.png"] = picture;
                    insertBefore(parts["[Content_Types].xml"], "</Types>",
                                 "<Default Extension=\"png\" ContentType=\"image/png\"/>");
                }),
         tasksOverYears(60, 100),
         {},
         cap},
        typedLater(2126),
        typedLater(2206),
        {QStringLiteral("stray-cell-at-foot"),
         QStringLiteral("the sample with a formatted empty cell at A1048576"),
         Use::DataSource,
         edited(kSample,
                [](Parts& parts, Repeats&) {
                    insertBefore(parts[kSampleTaskSheet], "</sheetData>",
                                 "<row r=\"1048576\"><c r=\"A1048576\" s=\"2\"/></row>");
                }),
         {},
         {},
         cap},
        {QStringLiteral("tasks-200000-control-group"),
         QStringLiteral("200,000 tasks in a control group of 1.25 GiB (as the run reads it)"),
         Use::DataSource,
         [](const QString& path) {
             Parts parts = readParts(kSample);
             std::string& sheet = parts[kSampleTaskSheet];
             sheet = withSheetData(sheet, cycledTasks(sheet, 200'000, [](int) { return ""; }),
                                   "A1:M200001");
             return testsupport::writeRepeatedPackage(QFile::encodeName(path).toStdString(), parts,
                                                      {});
         },
         {},
         {},
         cap,
         1280},
    };
}

} // namespace bench
