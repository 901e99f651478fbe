// The first stages of a run: Excel is started, the two input workbooks are checked for the
// worksheets the definition names, and the tasks are read out of the Data Source File.
#include "ovProcess.h"

#include "engine/ChartData.h"
#include "engine/DateText.h"
#include "engine/ProcessExcel.h"
#include "engine/ProjectMemory.h"
#include "engine/StageProgress.h"
#include "engine/TaskDateOrder.h"
#include "excel/ovXL.h"
#include "model/ovSD.h"
#include "platform/Exception.h"
#include "platform/Format.h"
#include "services/NumberUtils.h"
#include "services/TextIds.h"
#include "services/ovUIL.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <variant>

using engine::kPair;
using engine::xl;
using platform::Format;

namespace {

// The number of a quantity cell: a number as it stands, anything else read leniently from its
// text (a text that is not a number gives 0).
double NumberOf(const automation::Value& value, const QString& text) {
    if (const double* number = std::get_if<double>(&value)) {
        return *number;
    }
    if (const auto* date = std::get_if<automation::DateSerial>(&value)) {
        return date->serial;
    }
    return ParseNumberLenient(text);
}

// Whether a cell's text shows anything but white space (the test of QString::trimmed, without
// making a trimmed copy).
bool ShowsText(const QString& text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) { return !c.isSpace(); });
}

// Where the cells of one Data Source Map entry go in a task row: a date (a text, and its bit in
// TaskRow::NumberDates) or a number.
struct MapField {
    QString engine::TaskRow::*text = nullptr;
    std::uint8_t numberDate = 0;
    double engine::TaskRow::*number = nullptr;
};

// The field of a map entry: the date columns keep their texts, the quantity columns numbers; an
// entry without a field is only read for the blank row test.
MapField MapFieldOf(int entry) {
    static const MapField kFields[10] = {
        {},
        {&engine::TaskRow::BLStartText, engine::tdBLStart, nullptr},
        {&engine::TaskRow::BLFinishText, engine::tdBLFinish, nullptr},
        {nullptr, 0, &engine::TaskRow::BLManHours},
        {nullptr, 0, &engine::TaskRow::BLCost},
        {&engine::TaskRow::StartText, engine::tdStart, nullptr},
        {&engine::TaskRow::FinishText, engine::tdFinish, nullptr},
        {nullptr, 0, &engine::TaskRow::ManHoursValue},
        {nullptr, 0, &engine::TaskRow::CostValue},
        {nullptr, 0, &engine::TaskRow::PctComplete},
    };
    return entry >= 1 && entry <= 9 ? kFields[entry] : MapField{};
}

// The texts of the numbers in the date columns, made once for each number and shared by the rows
// that hold it: the dates of a task sheet repeat the same few thousand days. A slot keeps the last
// number that came to it; whole numbers take the slot of their value, so that any run of days as
// long as the table has a slot of its own.
class NumberTexts {
public:
    explicit NumberTexts(std::size_t rows)
        : slots_(std::bit_ceil(std::clamp<std::size_t>(rows, 64, 8192))) {}

    const QString& text(double number) {
        const std::uint64_t bits = std::bit_cast<std::uint64_t>(number);
        const bool whole = std::fabs(number) < 1e15 && std::trunc(number) == number;
        const std::uint64_t key =
            whole ? static_cast<std::uint64_t>(static_cast<std::int64_t>(number))
                  : bits * 0x9E3779B97F4A7C15ULL >> 32;
        Slot& slot = slots_[static_cast<std::size_t>(key & (slots_.size() - 1))];
        if (!slot.used || slot.bits != bits) {
            slot = {bits, true, automation::valueToText(number)};
        }
        return slot.text;
    }

private:
    struct Slot {
        std::uint64_t bits = 0;
        bool used = false;
        QString text;
    };
    std::vector<Slot> slots_;
};

// The rows of a column read at a time: a date cell's text is judged as it is read, and no column
// of long texts is held whole.
constexpr int kRowsReadAtOnce = 4096;

// Stores the cells of one column read from `values` in the task rows from `from` on (rows past
// the end of `values` are empty) and marks the rows where a cell shows text; returns what the
// texts kept take. A number is stored as it stands: its text, never blank, is not made (a large
// task sheet holds hundreds of thousands of them); a date field, whose numbers come as dates,
// takes the shared text of the date and marks it as a number's. A text field keeps what
// KeptDateText leaves of a text: a task without a date is as invalid as one whose text is no
// date.
uint64_t ReadColumn(const MapField& field, const automation::Column& values, std::size_t from,
                    std::size_t count, NumberTexts& numberTexts, std::vector<engine::TaskRow>& rows,
                    std::vector<bool>& filled) {
    static const automation::Value kEmpty;
    uint64_t kept = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t t = from + i;
        const automation::Value& value = i < values.size() ? values[i] : kEmpty;
        engine::TaskRow& row = rows[t];
        if (const double* number = std::get_if<double>(&value);
            number != nullptr && field.text == nullptr) {
            if (field.number != nullptr) {
                row.*field.number = *number;
            }
            filled[t] = true;
            continue;
        }
        if (const auto* date = std::get_if<automation::DateSerial>(&value);
            date != nullptr && field.text != nullptr) {
            row.*field.text = numberTexts.text(date->serial);
            row.NumberDates |= field.numberDate;
            filled[t] = true;
            continue;
        }
        QString text = automation::valueToText(value);
        if (ShowsText(text)) {
            filled[t] = true;
        }
        if (field.number != nullptr) {
            row.*field.number = NumberOf(value, text);
        } else if (field.text != nullptr) {
            QString& keep = row.*field.text;
            keep = engine::KeptDateText(std::move(text));
            // A text shared with the workbook's table counts as the row's own: a few dozen bytes
            // at most.
            kept += keep.isEmpty() ? 0 : platform::textMemory(keep.size());
        }
    }
    return kept;
}

// Raises unless the header row leaves a task row within the sheet of the open workbook. The
// window repairs such a row when it loads a data file, but a run may come from elsewhere: a row
// past the sheet would overflow the task row numbers, a negative one ask for billions of rows.
void RequireTaskRowsInSheet(int headerRow, const QString& fileDesc, const QString& filePath) {
    const int lastHeaderRow = xl().MaxRows() - 1;
    if (headerRow >= 1 && headerRow <= lastHeaderRow) {
        return;
    }
    const QString caption = UIT(txt::TaskHeaderRow_751);
    const QStringList lines = {
        Format(UIT(txt::IsInvalid), {caption}),
        QString(),
        Format(UIT(txt::ValidRange), {1, lastHeaderRow}),
        QString(),
        Format(kPair, {caption, QString::number(headerRow)}),
        QString(),
        Format(kPair, {fileDesc, filePath}),
        QString(),
        Format(UIT(txt::PleaseEnterValid), {caption}),
    };
    throw platform::Exception(lines.join(QStringLiteral("\r\n")));
}

// Raises for a header row below the last row of the sheet's used range: the rows there hold no
// task, and the header row, not the sheet, is what to correct.
void RaiseHeaderRowBelowSheet(int headerRow, int lastRow, const QString& fileDesc,
                              const QString& filePath) {
    const QString caption = UIT(txt::TaskHeaderRow_751);
    const QString wsDesc = xl().getWorksheetDesc();
    const QStringList lines = {
        Format(UIT(txt::RowIsBelowLastRow), {caption, headerRow, wsDesc, lastRow}),
        QString(),
        Format(kPair, {wsDesc, xl().getWorksheetName()}),
        QString(),
        Format(kPair, {fileDesc, filePath}),
        QString(),
        Format(UIT(txt::PleaseEnterValid), {caption}),
    };
    throw platform::Exception(lines.join(QStringLiteral("\r\n")));
}

// Raises when cells of the column just read hold formulas that were never calculated (a workbook
// written by a script): they read as empty, so a date would leave its task out and a quantity
// count as 0, where a spreadsheet program shows their results. `field` names the column's task
// field ("Man Hours Task Field").
void RequireFormulaResults(const QString& field, const QString& letters,
                           const automation::UncalculatedCells& cells) {
    if (cells.count == 0) {
        return;
    }
    const QString wsDesc = xl().getWorksheetDesc();
    const QString fileDesc = xl().getFileDesc();
    const QStringList lines = {
        Format(UIT(txt::HoldsFormulasWhoseResults), {wsDesc}),
        QString(),
        Format(kPair, {field, letters}),
        Format(UIT(txt::FormulasWithoutResultsFirst),
               {cells.count, letters + QString::number(cells.firstRow)}),
        QString(),
        Format(kPair, {wsDesc, xl().getWorksheetName()}),
        QString(),
        Format(kPair, {fileDesc, xl().getFilePath()}),
        QString(),
        Format(UIT(txt::PleaseOpenInSpreadsheetProgram), {fileDesc}),
    };
    throw platform::Exception(lines.join(QStringLiteral("\r\n")));
}

} // namespace

void TovProcess::OpenInputWorkbook(const QString& desc, const QString& path,
                                   const QString& password) {
    stages().step(Format(UIT(txt::Opening), {desc}));
    xl().setFileDesc(desc);
    xl().setFilePath(path);
    xl().OpenWorkbook(path, password, QString(), true);
    stages().complete();
}

void TovProcess::CloseInputWorkbook(const QString& desc) {
    stages().step(Format(UIT(txt::Closing), {desc}));
    xl().CloseWorkbook(false);
    stages().complete();
}

void TovProcess::RaiseMissingWorksheet(int textId, const QString& fileDesc,
                                       const QString& filePath) {
    const QString wsDesc = xl().getWorksheetDesc();
    const QString wsName = xl().getWorksheetName();
    const QStringList lines = {
        Format(UIT(textId), {wsDesc, fileDesc}), QString(),
        Format(kPair, {wsDesc, wsName}),         QString(),
        Format(kPair, {fileDesc, filePath}),
    };
    xl().CloseWorkbook(false);
    xl().QuitExcel();
    throw platform::Exception(lines.join(QStringLiteral("\r\n")));
}

void TovProcess::CheckWorksheet(const QString& desc, const QString& name, const QString& fileDesc,
                                const QString& filePath) {
    stages().step(Format(UIT(txt::VerifyingExists), {desc}));
    xl().setWorksheetDesc(desc);
    xl().setWorksheetName(name);
    if (!xl().WorksheetExists(name)) {
        RaiseMissingWorksheet(txt::WasNotFound_1579, fileDesc, filePath);
    }
    stages().complete();
}

void TovProcess::PrepareExcel() {
    stages().runStage([&] {
        stages().step(UIT(txt::OpeningMSExcel));
        xl().StartExcel(false);
        stages().complete();
    });
    CheckDataSourceFile();
    CheckTemplateFile();
}

void TovProcess::CheckDataSourceFile() {
    stages().runStage([&] {
        OpenInputWorkbook(DSFDesc, DSFPath, DSFPassword);
        CheckWorksheet(TaskWSDesc, TaskWSName, DSFDesc, DSFPath);
        CloseInputWorkbook(DSFDesc);
    });
}

void TovProcess::CheckTemplateFile() {
    stages().runStage([&] {
        OpenInputWorkbook(TFDesc, TFPath, TFPassword);
        CheckWorksheet(PSWSDesc, PSWSName, TFDesc, TFPath);
        CheckWorksheet(CDWSDesc, CDWSName, TFDesc, TFPath);
        // What each day will take in the template (its Chart Data row, copied and written, and
        // the chart points that read it): a project the machine cannot hold is refused as soon
        // as its days are known, before anything is written.
        Options.ChartDataDayMemory =
            xl().FilledRowMemory(Options.ChartDataFirstRow, engine::kChartDataColumns);
        CloseInputWorkbook(TFDesc);
    });
}

void TovProcess::ExtractTasks() {
    stages().runStage([&] {
        OpenInputWorkbook(DSFDesc, DSFPath, DSFPassword);
        xl().setWorksheetDesc(TaskWSDesc);
        xl().setWorksheetName(TaskWSName);
        if (!xl().WorksheetExists(TaskWSName)) {
            RaiseMissingWorksheet(txt::WasNotFound, DSFDesc, DSFPath);
        }
        stages().step(Format(UIT(txt::Initialising_454), {TaskWSDesc}));
        xl().InitWorksheet();
        stages().complete();

        ExtractMapFields();
        if (Options.FilterEnabled) {
            ExtractFilterFields();
        }

        CloseInputWorkbook(xl().getFileDesc());
        stages().step(UIT(txt::ClosingMSExcel));
        xl().QuitExcel();
        stages().complete();
    });
}

void TovProcess::ExtractMapFields() {
    stages().runStage([&] {
        RequireTaskRowsInSheet(TaskHeaderRow, DSFDesc, DSFPath);
        const int first = TaskHeaderRow + 1;
        const int last = xl().getUsedRowCount();
        const int count = last - first + 1;
        if (count < 0 && last >= 1) {
            RaiseHeaderRowBelowSheet(TaskHeaderRow, last, DSFDesc, DSFPath);
        }
        if (count < 1) {
            const QString wsDesc = xl().getWorksheetDesc();
            const QStringList lines = {
                Format(UIT(txt::DoesNotContainAnyTasks), {wsDesc}), QString(),
                Format(kPair, {wsDesc, xl().getWorksheetName()}),   QString(),
                Format(UIT(txt::PleaseSelectValid_1462), {wsDesc}),
            };
            throw platform::Exception(lines.join(QStringLiteral("\r\n")));
        }
        Results.TaskRowCount = count;
        Results.TaskCount = count;
        Tasks.FilterValues.clear();
        Tasks.FirstRow = first;
        // The rows up to the sheet's last take what the machine may give them: refused at once,
        // the rows named, when their arrays would not fit. A task row holds its date texts beside
        // its numbers; what the texts take is charged as they are kept.
        platform::MemoryUse* rowsMemory = engine::TaskRowsMemory(Options, Results, first, last);
        if (rowsMemory != nullptr) {
            rowsMemory->require(uint64_t(count) *
                                (sizeof(engine::TaskRow) + sizeof(engine::TaskState)));
        }
        TaskTableCharge = platform::MemoryCharge(rowsMemory, static_cast<std::size_t>(count) *
                                                                 sizeof(engine::TaskRow));
        Tasks.Rows.assign(static_cast<std::size_t>(count), engine::TaskRow());

        const TovDSM& dsm = *sd()->DSM;
        std::vector<int> required;
        for (int i = 1; i <= dsm.getCount(); ++i) {
            if (dsm.getItems(i)->getTaskFldRequired()) {
                required.push_back(i);
            }
        }
        const int r = static_cast<int>(required.size());
        std::vector<bool> filled(static_cast<std::size_t>(count), false);

        stages().beginCount(txt::ExtractingDataSourceMapTask, r);
        NumberTexts numberTexts(static_cast<std::size_t>(count));
        // The limits are asked for every column read.
        const TovXL::VersionHold holdVersion(xl());
        int done = 0;
        for (int i = 1; i <= dsm.getCount(); ++i) {
            Tasks.MapColumns.at(static_cast<std::size_t>(i)) = dsm.getItems(i)->getTaskFldXL();
        }
        for (int entry : required) {
            const QString& letters = Tasks.MapColumns.at(static_cast<std::size_t>(entry));
            const MapField field = MapFieldOf(entry);
            // Read a block of rows at a time, so that what a cell's text can never be is dropped
            // before the next block is read; the formulas without results are told for the
            // whole column.
            automation::UncalculatedCells uncalculated;
            for (int from = first; from <= last;) {
                int to = std::min(last, from + kRowsReadAtOnce - 1);
                if (to == last - 1) {
                    to = last; // a block of one row would read as one cell's text
                }
                if (field.text != nullptr) {
                    xl().ExtractDateValues(letters, from, to);
                } else {
                    xl().ExtractRawValues(letters, from, to);
                }
                const automation::UncalculatedCells& block = xl().UncalculatedValues;
                if (uncalculated.count == 0) {
                    uncalculated.firstRow = block.firstRow;
                }
                uncalculated.count += block.count;
                const uint64_t kept =
                    ReadColumn(field, xl().Values, std::size_t(from - first),
                               std::size_t(to - from + 1), numberTexts, Tasks.Rows, filled);
                TaskTableCharge.hold(TaskTableCharge.bytes() + kept);
                from = to + 1;
            }
            RequireFormulaResults(Format(UIT(txt::TaskField_779), {dsm.getItems(entry)->getName()}),
                                  letters, uncalculated);
            stages().countItem(++done);
        }
        stages().endCount();

        // A row with every required cell empty is blank; the validation counts it as invalid.
        for (std::size_t t = 0; t < filled.size(); ++t) {
            Tasks.Rows[t].Blank = !filled[t];
        }
        // The typed dates of the list are read in one order of day and month, and the numbers
        // they hold as serials of the workbook's date system, as its number cells are.
        Tasks.Dates.date1904 = xl().WorkbookDate1904();
        Results.DateTexts.chargeTo(Results.RowsMemory);
        Tasks.Dates.order = engine::TaskListDayMonthOrder(Tasks, Options, Results.DateTexts);
        xl().Values.clear();
    });
}

void TovProcess::ExtractFilterFields() {
    stages().runStage([&] {
        const int count = Tasks.taskCount();
        const int first = TaskHeaderRow + 1;
        const int last = TaskHeaderRow + count;
        const TovDSF& dsf = *sd()->DSF;
        const int f = dsf.getCount();
        TaskTableCharge.hold(TaskTableCharge.bytes() + static_cast<std::size_t>(f) *
                                                           static_cast<std::size_t>(count) *
                                                           sizeof(QString));
        // The texts a filter compares are the data source's cells as the worksheet shows them,
        // which a number format may make long: held to what its file justifies.
        TaskTextsCharge = platform::MemoryCharge(engine::TaskTextsMemory(Results), 0);
        Tasks.FilterValues.assign(static_cast<std::size_t>(f),
                                  std::vector<QString>(static_cast<std::size_t>(count)));

        stages().beginCount(txt::ExtractingDataSourceFilterTask, f);
        for (int j = 1; j <= f; ++j) {
            const QString letters = dsf.getItems(j)->getTaskFldXL();
            xl().ExtractFmtValues(letters, first, last);
            RequireFormulaResults(UIT(txt::TaskField_777), letters, xl().UncalculatedValues);
            std::vector<QString>& column = Tasks.FilterValues[static_cast<std::size_t>(j - 1)];
            uint64_t texts = 0;
            for (int k = 1; k <= count; ++k) {
                QString& text = column[static_cast<std::size_t>(k - 1)];
                text = automation::valueToText(xl().getValues(k));
                texts += text.isEmpty() ? 0 : platform::textMemory(text.size());
            }
            TaskTextsCharge.hold(TaskTextsCharge.bytes() + texts);
            stages().countItem(j);
        }
        stages().endCount();
        xl().Values.clear();
    });
}
