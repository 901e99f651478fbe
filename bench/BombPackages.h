#pragma once

// The bomb benchmark's inputs are the installed sample and template with one part changed: the
// parts read, edited as text, and written again, a part that repeats a text millions of times
// deflated in a moment however large it inflates.
#include "support/DeflatedRepeat.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace bench {

using Parts = std::map<std::string, std::string>;
using Repeats = std::map<std::string, testsupport::RepeatedText>;

extern const char* const kSample;
extern const char* const kTemplate;
// The sample's task sheet (Task_Table1), and the template's Project Summary and Chart Data.
extern const char* const kSampleTaskSheet;
extern const char* const kTemplateSummary;
extern const char* const kTemplateChartData;
// Where a repeated text goes in a part.
extern const std::string kMark;

constexpr uint64_t kMiB = uint64_t(1) << 20;

// Every part of the package at `path`, by name; empty when it cannot be read.
Parts readParts(const char* path);

// `text` with kMark put before the first `before`.
std::string marked(std::string text, const std::string& before);

// `text` put before the first `before` in `part` (which must hold it).
void insertBefore(std::string& part, const std::string& before, const std::string& text);

// `item` added at the end of the list element `list` of `part` (numFmts, cellXfs, sst), its
// count and uniqueCount attributes, where it has them, raised by one.
void appendCounted(std::string& part, const std::string& list, const std::string& item);

// `part` of the package with `unit` written `count` times before the first `before`.
void pad(const Parts& parts, Repeats& repeats, const std::string& part, const std::string& before,
         const std::string& unit, uint64_t count);

// The value text of the cell `ref` of a sheet part, and the same replaced.
std::string cellValue(const std::string& sheet, const std::string& ref);
void setCellValue(std::string& sheet, const std::string& ref, const std::string& value);

// `unit` written as many times as it takes to reach `length` characters.
std::string repeatedTo(const std::string& unit, size_t length);

// What `row(r)` gives for each row from `first` to `last`, joined.
std::string rowsFrom(int first, int last, const std::function<std::string(int)>& row);

// The worksheet part of a sheet whose sheet data is `rows`.
std::string worksheetPart(const std::string& rows);

// A worksheet added to the package: its name in the workbook, its part, its relationship and its
// sheet id. Several sheets may share a part.
struct AddedSheet {
    std::string name;
    std::string part;
    std::string relationshipId;
    int sheetId = 0;
};

// Lists the sheets in the workbook, its relationships and the content types, in one edit each;
// the parts' texts are the caller's.
void addWorksheets(Parts& parts, const std::vector<AddedSheet>& sheets);

// A row of the sample's task sheet as cells of any row: each cell's column letters and what
// follows its reference ( s="2"><v>46059</v></c>).
using TaskRowCells = std::vector<std::pair<std::string, std::string>>;

// The sample's task rows whose dates and quantities are all numbers and whose percent complete
// is at most 1, in order; its heading row is the first.
std::vector<TaskRowCells> sampleTaskRows(const std::string& sheet);

// The row `r` of those cells.
std::string taskRow(int r, const TaskRowCells& cells);

// The sheet part with its sheet data replaced by `rows` and its dimension by `dimension`.
std::string withSheetData(const std::string& sheet, const std::string& rows,
                          const std::string& dimension);

// A writer of the workbook at the path given, made from `source` by `edit`.
std::function<bool(const QString&)> edited(const char* source,
                                           std::function<void(Parts&, Repeats&)> edit);

} // namespace bench
