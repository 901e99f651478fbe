// The spreadsheet object model the adapters drive, carried out by the built-in engine.
#include "Automation.h"
#include "XLFrame.h"
#include "workbook/Application.h"
#include "workbook/ConvertedWorkbooks.h"
#include "workbook/Error.h"
#include "workbook/WaitHook.h"

#include <QFileInfo>

namespace automation {
namespace {

// Maps an engine cell to an automation value. A Date keeps its number unchanged as a DateSerial,
// and an error keeps only its displayed text. A kind outside the listed cases reads as empty.
Value fromCell(const workbook::CellValue& cell) {
    switch (cell.kind()) {
    case workbook::CellValue::Kind::Empty:
        return {};
    case workbook::CellValue::Kind::Number:
        return cell.toNumber();
    case workbook::CellValue::Kind::Date:
        return DateSerial{cell.toNumber()};
    case workbook::CellValue::Kind::Text:
        return cell.toText();
    case workbook::CellValue::Kind::Boolean:
        return cell.toBool();
    case workbook::CellValue::Kind::Error:
        return CellError{cell.toText()};
    }
    return {};
}

// The reverse of fromCell, with one difference: a CellError is written as a text cell holding its
// text, not as an error value.
workbook::CellValue toCell(const Value& value) {
    struct Visitor {
        workbook::CellValue operator()(std::monostate) const { return {}; }
        workbook::CellValue operator()(double v) const { return workbook::CellValue::number(v); }
        workbook::CellValue operator()(const QString& v) const {
            return workbook::CellValue::text(v);
        }
        workbook::CellValue operator()(bool v) const { return workbook::CellValue::boolean(v); }
        workbook::CellValue operator()(const CellError& v) const {
            return workbook::CellValue::text(v.text);
        }
        workbook::CellValue operator()(const DateSerial& v) const {
            return workbook::CellValue::date(v.serial);
        }
    };
    return std::visit(Visitor{}, value);
}

// While the engine works for long (an open, a scan of a large part, a save, a conversion by
// LibreOffice), the program's messages are processed, so that the progress window keeps painting
// its step line, and the user's Cancel ends the work with the silent abort.
void waitForEngine() {
    // Messages are pumped and Cancel tested only when an XL environment exists; otherwise waiting
    // does nothing.
    if (hasXLEnvironment()) {
        PumpAndTestCancel(xlEnvironment());
    }
}

// Every engine call runs with the wait hook installed; engine errors become automation failures
// with the same message ("OLE error 800a03ec" for a rejected reference without a description).
template <class F> auto guarded(F&& f) -> decltype(f()) {
    // Exceptions other than workbook::Error pass through unchanged. The wait hook is installed
    // only for the duration of f.
    try {
        // Refused, as any engine error, when made from an event that the hook of a call still
        // running let through.
        const workbook::ScopedWaitHook wait(waitForEngine);
        return f();
    } catch (const workbook::Error& e) {
        throw Failure::fromCode(e.code(), e.description());
    }
}

class EngineRange : public Range {
public:
    explicit EngineRange(workbook::Range range) : range_(std::move(range)) {}

    // Returns one value per row, taken from the range's first column.
    Column value2() override {
        return guarded([&] {
            // The first column's cells straight into the block: a task sheet's column is read
            // without a copy of it in the engine's values.
            Column out;
            out.reserve(static_cast<size_t>(range_.rowCount()));
            const int columns = range_.columnCount();
            int cell = 0;
            range_.eachValue2([&](workbook::CellValue&& value) {
                // Keeps the first of each group of `columns` cells in the order eachValue2 gives
                // them. With 3 rows of 2 columns, cells 0 to 5 arrive and cells 0, 2 and 4 are
                // kept.
                if (cell++ % columns == 0) {
                    out.push_back(fromCell(value));
                }
            });
            return out;
        });
    }
    Value value() override {
        return guarded([&] { return fromCell(range_.value()); });
    }
    QString text() override {
        return guarded([&] { return range_.text(); });
    }
    UncalculatedCells uncalculatedCells() override {
        return guarded([&] {
            const workbook::UncalculatedCells cells = range_.uncalculatedCells();
            return UncalculatedCells{cells.count, cells.firstRow};
        });
    }
    // The data type is ignored. Every row of the range is written, and rows past the end of values
    // become empty: 5 rows with 3 values clear rows 4 and 5.
    void setValue(const Column& values, int) override {
        // Converted value by value as they are written: a copy of a whole column would be
        // fresh memory for every column written.
        guarded([&] {
            range_.setValues(static_cast<size_t>(range_.rowCount()), [&values](size_t i) {
                return i < values.size() ? toCell(values[i]) : workbook::CellValue();
            });
        });
    }
    void select() override {
        guarded([&] { range_.select(); });
    }
    void copy() override {
        guarded([&] { range_.copy(); });
    }
    void setEntireRowHidden(bool hidden) override {
        guarded([&] { range_.entireRow().setHidden(hidden); });
    }
    void setEntireColumnHidden(bool hidden) override {
        guarded([&] { range_.entireColumn().setHidden(hidden); });
    }
    // The shift argument is ignored. Rows from the range's first to its last row are removed from
    // the sheet that produced the range.
    void deleteEntireRows(int) override {
        guarded([&] { sheet().deleteRows(range_.row(), range_.lastRow()); });
    }
    // The shift and copy-origin arguments are ignored; the new rows take the range's row numbers.
    void insertEntireRows(int, bool) override {
        guarded([&] { sheet().insertRows(range_.row(), range_.lastRow()); });
    }
    void setFontColor(int colour) override {
        guarded([&] { range_.font().setColor(colour); });
    }
    void setInteriorColor(int colour) override {
        guarded([&] { range_.interior().setColor(colour); });
    }

    // The range shares ownership of its worksheet, so the worksheet lives as long as any range it
    // handed out.
    void setSheet(std::shared_ptr<workbook::Worksheet> sheet) { sheet_ = std::move(sheet); }

private:
    // A range without a sheet, such as one from EngineApplication::range, raises the
    // rejected-reference failure on row insertion or deletion.
    workbook::Worksheet& sheet() {
        if (!sheet_) {
            throw Failure::fromCode(workbook::kRejectedReference);
        }
        return *sheet_;
    }

    workbook::Range range_;
    std::shared_ptr<workbook::Worksheet> sheet_;
};

class EngineWorksheet : public Worksheet {
public:
    // The sheet is held in a shared_ptr so that wrap can give each range a share of it.
    explicit EngineWorksheet(workbook::Worksheet sheet)
        : sheet_(std::make_shared<workbook::Worksheet>(std::move(sheet))) {}

    QString name() override {
        return guarded([&] { return sheet_->name(); });
    }
    void activate(int) override {
        guarded([&] { sheet_->activate(); });
    }
    void setAutoFilterMode(bool on, int) override {
        guarded([&] { sheet_->setAutoFilterMode(on); });
    }
    int usedRangeLastColumn(int) override {
        return guarded([&] { return sheet_->usedRange().lastColumn(); });
    }
    int usedRangeLastRow(int) override {
        return guarded([&] { return sheet_->usedRange().lastRow(); });
    }
    std::unique_ptr<Range> range(const QString& cell1, const QString& cell2) override {
        return guarded([&] { return wrap(sheet_->range(cell1, cell2)); });
    }
    std::unique_ptr<Range> cell(int row, int column) override {
        return guarded([&] { return wrap(sheet_->cells(row, column)); });
    }
    // Converts the engine's first/last pairs into RowSpan values in the same order.
    std::vector<RowSpan> chartRowSpans() override {
        return guarded([&] {
            std::vector<RowSpan> spans;
            for (const auto& [first, last] : sheet_->chartRowSpans()) {
                spans.push_back({first, last});
            }
            return spans;
        });
    }
    uint64_t filledRowMemory(int row, int columns) override {
        return guarded([&] { return sheet_->filledRowMemory(row, columns); });
    }

private:
    // Every range handed out by this worksheet is bound to it, which enables deleteEntireRows and
    // insertEntireRows on that range.
    std::unique_ptr<Range> wrap(workbook::Range range) {
        auto r = std::make_unique<EngineRange>(std::move(range));
        r->setSheet(sheet_);
        return r;
    }

    std::shared_ptr<workbook::Worksheet> sheet_;
};

class EngineWorkbook : public Workbook {
public:
    explicit EngineWorkbook(workbook::Workbook book) : book_(std::move(book)) {}

    void activate(int) override {
        guarded([&] { book_.activate(); });
    }
    int worksheetCount() override {
        return guarded([&] { return book_.worksheets().count(); });
    }
    std::shared_ptr<Worksheet> worksheet(int index) override {
        return guarded(
            [&] { return std::make_shared<EngineWorksheet>(book_.worksheets().item(index)); });
    }
    std::shared_ptr<Worksheet> worksheet(const QString& name) override {
        return guarded(
            [&] { return std::make_shared<EngineWorksheet>(book_.worksheets().item(name)); });
    }
    bool date1904() override {
        return guarded([&] { return book_.date1904(); });
    }
    // The reason from any earlier save is cleared first, so a save that throws leaves
    // saveUnflushed empty.
    void saveAs(const SaveAsArgs& args) override {
        unflushed_.clear();
        guarded([&] {
            workbook::FileFormat format = workbook::FileFormat::Xlsx;
            // Xls is chosen for kFormatExcel8, or for a missing format (0) with an "xls" suffix in
            // any case; anything else gives Xlsx. So 0 with "OUT.XLS" gives Xls, and 51 with
            // "out.xls" gives Xlsx.
            if (args.fileFormat == kFormatExcel8 ||
                (args.fileFormat == 0 &&
                 QFileInfo(args.fileName)
                         .suffix()
                         .compare(QLatin1String("xls"), Qt::CaseInsensitive) == 0)) {
                format = workbook::FileFormat::Xls;
            }
            unflushed_ = book_.saveAs(args.fileName, format);
        });
    }
    // This is the empty string or the reason that the last successful saveAs returned.
    QString saveUnflushed() override { return unflushed_; }
    // Both arguments are ignored; the engine's close is called without saving.
    void close(bool, int) override {
        guarded([&] { book_.close(); });
    }

private:
    workbook::Workbook book_;
    QString unflushed_;
};

class EngineApplication : public Application {
public:
    // These two setters call the engine directly, without the wait hook and without turning engine
    // errors into Failure.
    void setVisible(bool visible, int) override { app_.setVisible(visible); }
    void setDisplayAlerts(bool alerts, int) override { app_.setDisplayAlerts(alerts); }
    // Only the file name and password of OpenArgs are passed on; the other arguments are ignored.
    void openWorkbook(const OpenArgs& args) override {
        guarded([&] { app_.workbooks().open(args.fileName, args.password); });
    }
    // Each call wraps the active workbook in a new EngineWorkbook object.
    std::shared_ptr<Workbook> activeWorkbook() override {
        return guarded([&] { return std::make_shared<EngineWorkbook>(app_.activeWorkbook()); });
    }
    bool activeWindowFreezePanes() override {
        return guarded([&] { return app_.activeWindow().freezePanes(); });
    }
    bool activeWindowSplit() override {
        return guarded([&] { return app_.activeWindow().split(); });
    }
    void setActiveWindowSplit(bool split) override {
        guarded([&] { app_.activeWindow().setSplit(split); });
    }
    // This range is not bound to a worksheet, so its row insertion and deletion raise the
    // rejected-reference failure.
    std::unique_ptr<Range> range(const QString& cell1, const QString& cell2) override {
        return guarded([&] { return std::make_unique<EngineRange>(app_.range(cell1, cell2)); });
    }
    void quit() override {
        guarded([&] { app_.quit(); });
    }

private:
    workbook::Application app_;
};

} // namespace

// This is the default factory that createApplication uses and that setApplicationFactory falls
// back to when given null.
std::unique_ptr<Application> createEngineApplication() {
    return std::make_unique<EngineApplication>();
}

// The converted workbooks live as long as this object. The destructor is defined here, where
// ConvertedWorkbooks is a complete type, as unique_ptr needs.
KeptConversions::KeptConversions() : kept_(std::make_unique<workbook::ConvertedWorkbooks>()) {}

KeptConversions::~KeptConversions() = default;

} // namespace automation
