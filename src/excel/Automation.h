#pragma once

#include "platform/Exception.h"

#include <QString>
#include <memory>
#include <variant>
#include <vector>

namespace workbook {
class ConvertedWorkbooks;
}

// The spreadsheet object model the version adapters drive: application, workbooks, worksheets and
// ranges with the members the program uses. The built-in spreadsheet engine implements it
// (EngineAutomation); tests substitute scripted fakes.
namespace automation {

// An error value held by a cell (#N/A, #DIV/0! ...), by its displayed text.
struct CellError {
    QString text;
    bool operator==(const CellError&) const = default;
};

// A date: read from a cell with a date format (Range.Value), or written as a date. It counts the
// days since 30 December 1899 (the time of day as the fraction) whatever the workbook's date
// system: the workbook stores the serial that shows the same day (DateOfSerial).
struct DateSerial {
    double serial = 0;
    bool operator==(const DateSerial&) const = default;
};

// A cell value: empty, number (dates as the serials of the workbook's date system), text,
// boolean, error value, or a date (Range.Value of a date-formatted cell).
using Value = std::variant<std::monostate, double, QString, bool, CellError, DateSerial>;

// A block of values, rows 1..n of one column (element i-1 holds row i).
using Column = std::vector<Value>;

// The cells of a block that hold a formula whose result the workbook does not store (it was
// written by a program that does not calculate): how many, and the row of the first.
struct UncalculatedCells {
    int count = 0;
    int firstRow = 0;
};

inline constexpr int kLocaleUserDefault = 1024;
inline constexpr int kFormatOpenXmlWorkbook = 51; // .xlsx
inline constexpr int kFormatExcel8 = 56;          // .xls
inline constexpr int kShiftUp = -4162;
inline constexpr int kShiftDown = -4121;
inline constexpr int kRangeValueDefault = 10;

// A failure of an automation call: the spreadsheet's description, or "OLE error %.8x" of its
// code when it gives none.
class Failure : public platform::Exception {
public:
    using platform::Exception::Exception;
    static Failure fromCode(uint32_t code, const QString& description = QString());
};

// Arguments of Workbooks.Open that the adapters set; the others are passed as missing.
struct OpenArgs {
    QString fileName;
    bool updateLinks = false;
    bool readOnly = true;
    QString password;
    QString writeResPassword;
    bool ignoreReadOnlyRecommended = true;
    bool notify = false;
    bool addToMru = false;
    bool localAndCorruptLoadMissing = false; // the versions that know these arguments
    int lcid = kLocaleUserDefault;
};

// Arguments of Workbook.SaveAs that the adapters set.
struct SaveAsArgs {
    QString fileName;
    int fileFormat = 0; // 0: missing
    bool readOnlyRecommended = false;
    int accessMode = 1; // xlNoChange
    bool addToMru = false;
    int lcid = kLocaleUserDefault;
};

class Range {
public:
    virtual ~Range() = default;
    // One cell: a single value. Several cells: one value per row of the first column.
    virtual Column value2() = 0;
    virtual Value value() = 0;
    virtual QString text() = 0;
    // The formulas of the block without a stored result, whose values read as empty: a program
    // that calculates has none.
    virtual UncalculatedCells uncalculatedCells() { return {}; }
    // Writes one value per row of the range; dataType 0 means the argument is left out.
    virtual void setValue(const Column& values, int dataType) = 0;
    virtual void select() = 0;
    // Copies the cells' displayed texts to the private clipboard (platform/PrivateClipboard.h):
    // one line per row ended by CR LF.
    virtual void copy() = 0;
    virtual void setEntireRowHidden(bool hidden) = 0;
    virtual void setEntireColumnHidden(bool hidden) = 0;
    virtual void deleteEntireRows(int shift) = 0;
    // copyOriginMissing: the versions whose Insert takes CopyOrigin pass it as missing.
    virtual void insertEntireRows(int shift, bool copyOriginMissing) = 0;
    virtual void setFontColor(int colour) = 0;
    virtual void setInteriorColor(int colour) = 0;
};

// Rows first..last of a worksheet.
struct RowSpan {
    int first = 0;
    int last = 0;
    bool operator==(const RowSpan&) const = default;
};

class Worksheet {
public:
    virtual ~Worksheet() = default;
    virtual QString name() = 0;
    virtual void activate(int lcid) = 0;
    virtual void setAutoFilterMode(bool on, int lcid) = 0;
    // The last column and row of the used range (counted from A1, not the range's own counts).
    virtual int usedRangeLastColumn(int lcid) = 0;
    virtual int usedRangeLastRow(int lcid) = 0;
    virtual std::unique_ptr<Range> range(const QString& cell1, const QString& cell2) = 0;
    virtual std::unique_ptr<Range> cell(int row, int column) = 0;
    // The rows of every cell or block of the worksheet that a chart of the workbook reads; none
    // where the program cannot tell.
    virtual std::vector<RowSpan> chartRowSpans() { return {}; }
    // What each copy of `row` takes in memory when rows are inserted after it and the first
    // `columns` cells of each are written, with the chart points that read it; 0 where the
    // program cannot tell.
    virtual uint64_t filledRowMemory(int /*row*/, int /*columns*/) { return 0; }
};

class Workbook {
public:
    virtual ~Workbook() = default;
    virtual void activate(int lcid) = 0;
    virtual int worksheetCount() = 0;
    virtual std::shared_ptr<Worksheet> worksheet(int index) = 0;
    virtual std::shared_ptr<Worksheet> worksheet(const QString& name) = 0;
    // Whether the workbook counts its dates from 1904 (Workbook.Date1904).
    virtual bool date1904() { return false; }
    virtual void saveAs(const SaveAsArgs& args) = 0;
    // Why a power cut may undo the last saveAs, which saved (the folder that holds the new name
    // could not be flushed to the disk); empty when nothing can undo it.
    virtual QString saveUnflushed() { return {}; }
    virtual void close(bool saveChanges, int lcid) = 0;
};

class Application {
public:
    virtual ~Application() = default;
    virtual void setVisible(bool visible, int lcid) = 0;
    virtual void setDisplayAlerts(bool alerts, int lcid) = 0;
    virtual void openWorkbook(const OpenArgs& args) = 0;
    virtual std::shared_ptr<Workbook> activeWorkbook() = 0;
    virtual bool activeWindowFreezePanes() = 0;
    virtual bool activeWindowSplit() = 0;
    virtual void setActiveWindowSplit(bool split) = 0;
    virtual std::unique_ptr<Range> range(const QString& cell1, const QString& cell2) = 0;
    virtual void quit() = 0;
};

// Creates the application object of the spreadsheet program: the built-in engine unless a test
// installed another factory. Raises Failure when no application can be created.
using ApplicationFactory = std::unique_ptr<Application> (*)();
std::unique_ptr<Application> createApplication();
ApplicationFactory setApplicationFactory(ApplicationFactory factory);

// While it lives, a workbook the spreadsheet engine converts to open it (an .xls workbook) is
// converted once on this thread, however often it is opened. A run keeps one: it opens each input
// workbook twice.
class KeptConversions {
public:
    KeptConversions();
    ~KeptConversions();
    KeptConversions(const KeptConversions&) = delete;
    KeptConversions& operator=(const KeptConversions&) = delete;

private:
    std::unique_ptr<workbook::ConvertedWorkbooks> kept_;
};

// The date a serial of a workbook's date system stands for, as a DateSerial counts it: in the
// 1904 system 1,462 days later; in the 1900 system one day later from 1 January to the 29 February
// 1900 the calendar lacks (read as 1 March), the same from 1 March 1900 on and below 1.
double DateOfSerial(double serial, bool date1904);

// The value as text, as the platform's variant conversion gives it.
QString valueToText(const Value& value);

} // namespace automation
