/*
 * Implements TovXL, the front for the spreadsheet program. It reads the installed version from the
 * registry through the XLEnvironment and derives limits, names and the default extension from that
 * version. Each workbook operation goes to the adapter built at construction for the version found
 * then. Version queries read the registry on every call unless a VersionHold keeps the first
 * answer. Row arguments are checked against the version's limits before dispatch, and failures
 * leave their description in Errors through the shared errors protocol. The adapter's formatted
 * extraction ends in ParseClipboardValues here, and ExtractValList builds on it.
 */
#include "ovXL.h"

#include "XLFrame.h"
#include "ovXL_Adapter.h"
#include "ovXL_Versions.h"
#include "platform/ClipboardText.h"
#include "platform/Format.h"
#include "platform/PrivateClipboard.h"
#include "services/SheetLimits.h"
#include "services/StdDlg.h"
#include "services/StrUtils.h"
#include "services/TextIds.h"
#include "services/ovUIL.h"

using platform::Format;

TovXL* XL = nullptr;

namespace {

// Registry key under the classes root whose default value names the registered program class;
// DetectExcelVersion compares that value with its table.
const QString kCurVerKey = QStringLiteral("Excel.Application\\CurVer");
const QString kAppPathsKey =
    QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\excel.exe");

// Maps each known version to its adapter class. evNotInstalled and any other value yield nullptr,
// so that Adapters slot stays empty.
std::unique_ptr<TovXLAdapter> createAdapter(uint8_t version, TovXL& owner) {
    switch (version) {
    case ev97:
        return std::make_unique<TovXL_97>(owner);
    case ev2000:
        return std::make_unique<TovXL_2000>(owner);
    case ev2002:
        return std::make_unique<TovXL_2002>(owner);
    case ev2003:
        return std::make_unique<TovXL_2003>(owner);
    case ev2007:
        return std::make_unique<TovXL_2007>(owner);
    case ev2010:
        return std::make_unique<TovXL_2010>(owner);
    case ev2013:
        return std::make_unique<TovXL_2013>(owner);
    default:
        return nullptr;
    }
}

} // namespace

// Detects the version once and builds only that version's adapter; every other slot stays empty,
// which dispatch later reads as a version change. Needs an installed XLEnvironment, because
// DetectExcelVersion calls xlEnvironment outside its try block and that call raises when none is
// set.
TovXL::TovXL() {
    Type = DetectExcelVersion();
    Adapters[Type] = createAdapter(Type, *this);
}

// Clears the value blocks first, then destroys the adapters from the newest slot down to the
// oldest. An adapter's destructor may ask a still-running program to quit.
TovXL::~TovXL() {
    Errors.clear();
    InsertData.clear();
    Values.clear();
    for (int v = ev2013; v >= ev97; --v) {
        Adapters[static_cast<size_t>(v)].reset();
    }
}

// Returns evNotInstalled when the CurVer key has no default value. Otherwise the value is
// upper-cased and must equal one table entry exactly: "Excel.Application.14" becomes ev2010, while
// a text not in the table also gives evNotInstalled.
uint8_t TovXL::DetectExcelVersion() {
    XLEnvironment& env = xlEnvironment();
    try {
        if (!env.regValueExists(XLEnvironment::Root::ClassesRoot, kCurVerKey, QString())) {
            return evNotInstalled;
        }
        const QString curVer = UpperCaseAZ(
            env.regReadString(XLEnvironment::Root::ClassesRoot, kCurVerKey, QString(), QString()));
        static const std::pair<const char*, uint8_t> kVersions[] = {
            {"EXCEL.APPLICATION.15", ev2013}, {"EXCEL.APPLICATION.14", ev2010},
            {"EXCEL.APPLICATION.12", ev2007}, {"EXCEL.APPLICATION.11", ev2003},
            {"EXCEL.APPLICATION.10", ev2002}, {"EXCEL.APPLICATION.9", ev2000},
            {"EXCEL.APPLICATION.8", ev97},
        };
        for (const auto& [text, version] : kVersions) {
            if (curVer == QLatin1String(text)) {
                return version;
            }
        }
        return evNotInstalled;
    } catch (platform::Exception& e) {
        // A registry failure is not raised further. It clears Cancel, shows a warning carrying the
        // exception's details (then empties that message) when a dialog service exists, and
        // reports the program as not installed.
        env.setCancelled(false);
        IStdDlg* dlg = StdDlg();
        if (dlg != nullptr) {
            dlg->MsgLines.clear();
            dlg->MsgLines << UIT(txt::UnableToVerifyIfMS) << QString();
            if (!e.message().isEmpty()) {
                dlg->MsgLines << Format(UIT(txt::Details_1609), {e.message()});
                e.setMessage(QString());
            }
            dlg->SetupStdDlgButtons1(
                sdkWarning, QStringLiteral("XL002"),
                {glyphClose, mrClose, UIT(txt::Close_357), UIT(txt::CloseDialogue_1562)});
            dlg->ShowModal();
        }
        return evNotInstalled;
    }
}

// Outside a hold, VersionHeld is false, so every call reads the registry. Under a hold, only the
// first call reads it, and later calls return the stored Type.
uint8_t TovXL::getVersion() {
    if (VersionHeld && VersionDetected) {
        return Type;
    }
    Type = DetectExcelVersion();
    // Becomes true only while a hold is alive, so the cached answer is never reused after the hold
    // ends.
    VersionDetected = VersionHeld;
    return Type;
}

// Only the first, outermost hold owns the flags. A nested hold finds VersionHeld already set,
// leaves the flags alone and keeps the detection made under the outer hold.
TovXL::VersionHold::VersionHold(TovXL& xl) : Xl(xl), Outer(!xl.VersionHeld) {
    if (Outer) {
        Xl.VersionHeld = true;
        Xl.VersionDetected = false;
    }
}

// Only the outer hold clears the flags, so the next query after it reads the registry again.
TovXL::VersionHold::~VersionHold() {
    if (Outer) {
        Xl.VersionHeld = false;
        Xl.VersionDetected = false;
    }
}

bool TovXL::IsExcelInstalled() {
    return getVersion() != evNotInstalled;
}

// True for the four versions ev97 to ev2003, the ones before ev2007; false when not installed.
bool TovXL::IsOldExcel() {
    const uint8_t v = getVersion();
    return v >= ev97 && v <= ev2003;
}

// Returns true when the program is missing, after showing the warning if a dialog service exists,
// so the caller can stop. Returns false when the program is installed.
bool TovXL::WarnExcelMissing() {
    if (IsExcelInstalled()) {
        return false;
    }
    IStdDlg* dlg = StdDlg();
    if (dlg != nullptr) {
        dlg->MsgLines.clear();
        dlg->MsgLines << UIT(txt::MSExcelIsRequired) << QString() << UIT(txt::UnableToFindMSExcel)
                      << QString() << UIT(txt::PleaseEnsureMSExcel);
        dlg->SetupStdDlgButtons1(
            sdkWarning, QStringLiteral("XL001"),
            {glyphClose, mrClose, UIT(txt::Close_357), UIT(txt::CloseDialogue_1561)});
        dlg->ShowModal();
    }
    return true;
}

// Only 2010 and 2013 add the bitness, taken from IsExcel64Bit. Any unknown value, evNotInstalled
// included, gives the not-installed text.
QString TovXL::ExcelVersionText() {
    switch (getVersion()) {
    case ev97:
        return QStringLiteral("97");
    case ev2000:
        return QStringLiteral("2000");
    case ev2002:
        return QStringLiteral("2002 (XP)");
    case ev2003:
        return QStringLiteral("2003");
    case ev2007:
        return QStringLiteral("2007");
    case ev2010:
        return IsExcel64Bit() ? QStringLiteral("2010 (64 Bit)") : QStringLiteral("2010 (32 Bit)");
    case ev2013:
        return IsExcel64Bit() ? QStringLiteral("2013 (64 Bit)") : QStringLiteral("2013 (32 Bit)");
    default:
        return UIT(txt::NotInstalled_1547);
    }
}

// "xlsx" from ev2007 on; earlier versions, and evNotInstalled, get "xls".
QString TovXL::DefaultExtension() {
    const uint8_t v = getVersion();
    return v >= ev2007 ? QStringLiteral("xlsx") : QStringLiteral("xls");
}

// SheetGrid takes both the version and the current FilePath. Each call re-detects the version
// unless a VersionHold is alive.
int TovXL::MaxColumns() {
    return SheetGrid(getVersion(), FilePath).Columns;
}

int TovXL::MaxRows() {
    return SheetGrid(getVersion(), FilePath).Rows;
}

bool TovXL::IsExcel64Bit() const {
    // The built-in spreadsheet engine runs in this process: it is as wide as the program.
    return sizeof(void*) == 8;
}

// Passes MaxColumns as the limit, so each conversion also queries the version.
QString TovXL::ColumnToLetters(int column) {
    return ::ColumnToLetters(column, MaxColumns());
}

int TovXL::LettersToColumn(const QString& letters, int limit) {
    return ::LettersToColumn(letters, limit);
}

void TovXL::ResetUsedRange() {
    UsedColCount = 0;
    UsedRowCount = 0;
}

// These setters assign only when the value differs.
void TovXL::setUsedColCount(int value) {
    if (UsedColCount != value) {
        UsedColCount = value;
    }
}
void TovXL::setUsedRowCount(int value) {
    if (UsedRowCount != value) {
        UsedRowCount = value;
    }
}
void TovXL::setFileDesc(const QString& value) {
    if (FileDesc != value) {
        FileDesc = value;
    }
}
void TovXL::setFilePath(const QString& value) {
    if (FilePath != value) {
        FilePath = value;
    }
}
void TovXL::setWorksheetDesc(const QString& value) {
    if (WorksheetDesc != value) {
        WorksheetDesc = value;
    }
}
void TovXL::setWorksheetName(const QString& value) {
    if (WorksheetName != value) {
        WorksheetName = value;
    }
}

// One-based: with three values, i=3 returns Values[2], while i=0 or i=4 returns an empty Value.
automation::Value TovXL::getValues(int i) const {
    if (i < 1 || i > static_cast<int>(Values.size())) {
        return {};
    }
    return Values[static_cast<size_t>(i - 1)];
}

// Fills Values with n texts read from the private clipboard, for example after the adapter copied
// a range there.
void TovXL::ParseClipboardValues(const QString& letters, int n) {
    XLEnvironment& env = xlEnvironment();
    // Pending Cancel is honoured before the clipboard is touched, so a cancelled run leaves the
    // clipboard and Values as they were.
    PumpAndTestCancel(env);
    // A negative n becomes 1, and any n is then capped at MaxRows; n=0 stays 0 and yields an empty
    // block.
    if (n < 0) {
        n = 1;
    }
    n = std::min(n, MaxRows());
    // The clipboard is read and cleared outside the protocol, so it is emptied even when parsing
    // fails. Values is cleared so that a failure leaves no stale block behind.
    const QString text = platform::PrivateClipboard::text();
    platform::PrivateClipboard::clear();
    Values.clear();
    RunUnderErrorsProtocol(
        env, Errors,
        [&] {
            // Pre-filled with empty texts, so rows the clipboard lacks read as empty strings
            // rather than as empty Values.
            automation::Column block(static_cast<size_t>(n), automation::Value(QString()));
            const platform::ClipboardRows parsed = platform::parseClipboardRows(text);
            size_t rows = parsed.Rows.size();
            // For example, three parsed rows whose last lacks its line end give two values; rows
            // beyond n are ignored.
            if (!parsed.LastRowEnded && rows > 0) {
                --rows; // a row without its line end was cut short
            }
            for (size_t i = 0; i < rows && i < block.size(); ++i) {
                // A cell's lines are joined with nothing between them.
                QString value = parsed.Rows[i].join(QLatin1Char('\t'));
                // Line breaks inside the joined text are dropped before control characters are
                // trimmed.
                value.remove(QLatin1Char('\r'));
                value.remove(QLatin1Char('\n'));
                block[i] = TrimControl(value);
            }
            Values = std::move(block);
        },
        [&](platform::Exception& e) {
            QStringList lines{
                Format(UIT(txt::UnableToExtractFormattedTask), {WorksheetDesc, FileDesc})};
            if (!e.message().isEmpty()) {
                // This one exact message text gets the task-field line and the data-source hint
                // instead of the generic details line. In both cases the message is emptied
                // afterwards.
                if (UpperCaseAZ(e.message()) == QLatin1String("OLE ERROR 800A03EC")) {
                    lines << Format(UIT(txt::TaskField_1548), {letters})
                          << UIT(txt::PleaseEnsureDataSourceFilter);
                } else {
                    lines << Format(UIT(txt::Details_1609), {e.message()});
                }
                e.setMessage(QString());
            }
            return lines;
        });
    env.processMessages();
}

// Bounds are inclusive. For DeleteRows(5, 3), the second check uses the range 5..MaxRows and
// raises with three lines naming the index, the valid range and the value 3.
void TovXL::CheckRow(int value, int low, int high, const QString& name) {
    if (value < low || value > high) {
        throw platform::Exception(
            Format(UIT(txt::IndexIsInvalid_1617), {name}) + QStringLiteral("\r\n") +
            Format(UIT(txt::ValidRange_1618), {low, high}) + QStringLiteral("\r\n") +
            Format(UIT(txt::IndexValue_1619), {value}));
    }
}

// No check: returns the slot for the current Type, which is nullptr when not installed or when the
// version changed.
TovXLAdapter* TovXL::adapter() const {
    return Adapters[Type].get();
}

// Returns nullptr only when no version is installed, which turns every wrapper below into a no-op
// that returns false, empty or 0.
TovXLAdapter* TovXL::dispatch() {
    if (Type == evNotInstalled) {
        return nullptr;
    }
    TovXLAdapter* a = Adapters[Type].get();
    if (a == nullptr) {
        // The version changed since start-up; the program only drives the version it started
        // with, so say so rather than silently doing nothing.
        RunUnderErrorsProtocol(
            xlEnvironment(), Errors,
            [this] {
                throw platform::Exception(
                    Format(UIT(txt::UnableToOpenMSExcel), {ExcelVersionText()}));
            },
            [this](platform::Exception& e) {
                e.setMessage(QString());
                return QStringList{Format(UIT(txt::UnableToOpenMSExcel), {ExcelVersionText()}),
                                   UIT(txt::SpreadsheetProgramChangedWhileOvik)};
            });
    }
    return a;
}

// Each wrapper from here on does nothing, or returns its default, when dispatch finds no installed
// version.
void TovXL::StartExcel(bool visible) {
    if (TovXLAdapter* a = dispatch()) {
        a->StartExcel(visible);
    }
}

void TovXL::OpenWorkbook(const QString& path, const QString& password,
                         const QString& writeResPassword, bool readOnly) {
    if (TovXLAdapter* a = dispatch()) {
        a->OpenWorkbook(path, password, writeResPassword, readOnly);
    }
}

bool TovXL::WorksheetExists(const QString& name) {
    if (TovXLAdapter* a = dispatch()) {
        return a->WorksheetExists(name);
    }
    return false;
}

void TovXL::InitWorksheet() {
    if (TovXLAdapter* a = dispatch()) {
        a->InitWorksheet();
    }
}

// The first row must lie in 1..MaxRows and the last row in first..MaxRows, so a reversed pair
// raises before the adapter is reached.
void TovXL::DeleteRows(int intFirstRow, int intLastRow) {
    CheckRow(intFirstRow, 1, MaxRows(), QStringLiteral("TovXL.DeleteRows: intFirstRow"));
    CheckRow(intLastRow, intFirstRow, MaxRows(), QStringLiteral("TovXL.DeleteRows: intLastRow"));
    if (TovXLAdapter* a = dispatch()) {
        a->DeleteRows(intFirstRow, intLastRow);
    }
}

void TovXL::InsertRows(int intFirstRow, int intLastRow) {
    CheckRow(intFirstRow, 1, MaxRows(), QStringLiteral("TovXL.InsertRows: intFirstRow"));
    CheckRow(intLastRow, intFirstRow, MaxRows(), QStringLiteral("TovXL.InsertRows: intLastRow"));
    if (TovXLAdapter* a = dispatch()) {
        a->InsertRows(intFirstRow, intLastRow);
    }
}

std::vector<automation::RowSpan> TovXL::ChartRowSpans() {
    if (TovXLAdapter* a = dispatch()) {
        return a->ChartRowSpans();
    }
    return {};
}

bool TovXL::WorkbookDate1904() {
    if (TovXLAdapter* a = dispatch()) {
        return a->WorkbookDate1904();
    }
    return false;
}

uint64_t TovXL::FilledRowMemory(int intRow, int intColumns) {
    if (TovXLAdapter* a = dispatch()) {
        return a->FilledRowMemory(intRow, intColumns);
    }
    return 0;
}

void TovXL::SelectCell(const QString& cell) {
    if (TovXLAdapter* a = dispatch()) {
        a->SelectCell(cell);
    }
}

void TovXL::ExtractRawValues(const QString& letters, int intFirstRow, int intLastRow) {
    CheckRow(intFirstRow, 1, MaxRows(), QStringLiteral("TovXL.ExtractRawValues: intFirstRow"));
    CheckRow(intLastRow, intFirstRow, MaxRows(),
             QStringLiteral("TovXL.ExtractRawValues: intLastRow"));
    if (TovXLAdapter* a = dispatch()) {
        a->ExtractRawValues(letters, intFirstRow, intLastRow);
    }
}

void TovXL::ExtractDateValues(const QString& letters, int intFirstRow, int intLastRow) {
    CheckRow(intFirstRow, 1, MaxRows(), QStringLiteral("TovXL.ExtractDateValues: intFirstRow"));
    CheckRow(intLastRow, intFirstRow, MaxRows(),
             QStringLiteral("TovXL.ExtractDateValues: intLastRow"));
    if (TovXLAdapter* a = dispatch()) {
        a->ExtractDateValues(letters, intFirstRow, intLastRow);
    }
}

void TovXL::ExtractFmtValues(const QString& letters, int intFirstRow, int intLastRow) {
    CheckRow(intFirstRow, 1, MaxRows(), QStringLiteral("TovXL.ExtractFmtValues: intFirstRow"));
    CheckRow(intLastRow, intFirstRow, MaxRows(),
             QStringLiteral("TovXL.ExtractFmtValues: intLastRow"));
    if (TovXLAdapter* a = dispatch()) {
        a->ExtractFmtValues(letters, intFirstRow, intLastRow);
    }
}

void TovXL::ListWorksheets(int listIndex) {
    if (TovXLAdapter* a = dispatch()) {
        a->ListWorksheets(listIndex);
    }
}

void TovXL::ExtractFldList(int intHeaderRow) {
    // The upper bound is MaxRows()-1, so at least one row below the header is left for sample
    // values.
    CheckRow(intHeaderRow, 1, MaxRows() - 1, QStringLiteral("TovXL.ExtractFldList: intHeaderRow"));
    if (TovXLAdapter* a = dispatch()) {
        a->ExtractFldList(intHeaderRow);
    }
}

// Copies one column's formatted values, as text, into list listIndex of the environment's active
// definition.
void TovXL::ExtractValList(const QString& letters, int listIndex, int intFirstRow, int intLastRow) {
    XLEnvironment& env = xlEnvironment();
    // Cancel is tested before the row checks, so a pending Cancel wins over an out-of-range row.
    PumpAndTestCancel(env);
    CheckRow(intFirstRow, 1, MaxRows(), QStringLiteral("TovXL.ExtractValList: intFirstRow"));
    CheckRow(intLastRow, intFirstRow, MaxRows(),
             QStringLiteral("TovXL.ExtractValList: intLastRow"));
    RunUnderErrorsProtocol(
        env, Errors,
        [&] {
            // Raises through the adapter's frame on failure; this protocol then replaces the
            // Errors written there with the lines below.
            ExtractFmtValues(letters, intFirstRow, intLastRow);
            // Rows 2..11 give n=10; i=1 reads Values[0], which holds row 2.
            const int n = intLastRow - intFirstRow + 1;
            env.startStepProgress(n);
            env.addStep(Format(UIT(txt::ExtractingTaskFieldValues_1556), {0, n}));
            XLListTarget& sd = env.activeDefinition();
            sd.setVL_TaskFldValCount(listIndex, n);
            for (int i = 1; i <= n; ++i) {
                // getValues returns an empty Value past the block's end, so a block shorter than n
                // still fills all n entries.
                sd.setVL_TaskFldValue(listIndex, i, automation::valueToText(getValues(i)));
                env.updateStep(Format(UIT(txt::ExtractingTaskFieldValues_1556), {i, n}));
            }
            env.showStepProgress(false);
        },
        [&](platform::Exception&) {
            return QStringList{
                Format(UIT(txt::UnableToExtractTaskFieldValues_1594), {WorksheetDesc, FileDesc}),
                Format(UIT(txt::TaskField_1548), {letters}),
                Format(QStringLiteral("%s: %s"), {WorksheetDesc, WorksheetName}),
                Format(QStringLiteral("%s: %s"), {FileDesc, FilePath})};
        });
    env.processMessages();
}

void TovXL::InsertValues(const QString& letters, int intFirstRow, int intLastRow) {
    // MaxRows is read once here and reused for both checks.
    const int maxRows = MaxRows();
    CheckRow(intFirstRow, 1, maxRows, QStringLiteral("TovXL.InsertValues: intFirstRow"));
    CheckRow(intLastRow, intFirstRow, maxRows, QStringLiteral("TovXL.InsertValues: intLastRow"));
    if (TovXLAdapter* a = dispatch()) {
        a->InsertValues(letters, intFirstRow, intLastRow);
    }
}

void TovXL::InsertText(const QString& cell, const QString& text) {
    if (TovXLAdapter* a = dispatch()) {
        a->InsertText(cell, text);
    }
}

void TovXL::InsertNumber(const QString& cell, double number) {
    if (TovXLAdapter* a = dispatch()) {
        a->InsertNumber(cell, number);
    }
}

void TovXL::InsertDate(const QString& cell, double date) {
    if (TovXLAdapter* a = dispatch()) {
        a->InsertDate(cell, date);
    }
}

void TovXL::SetFontColour(const QString& cell, int colour) {
    if (TovXLAdapter* a = dispatch()) {
        a->SetFontColour(cell, colour);
    }
}

void TovXL::SetBackgroundColour(const QString& cell, int colour) {
    if (TovXLAdapter* a = dispatch()) {
        a->SetBackgroundColour(cell, colour);
    }
}

// Returns an empty text when not installed, the same as when nothing can be undone.
QString TovXL::SaveWorkbookAs(const QString& newDesc, const QString& newPath) {
    if (TovXLAdapter* a = dispatch()) {
        return a->SaveWorkbookAs(newDesc, newPath);
    }
    return {};
}

void TovXL::CloseWorkbook(bool saveChanges) {
    if (TovXLAdapter* a = dispatch()) {
        a->CloseWorkbook(saveChanges);
    }
}

void TovXL::QuitExcel() {
    if (TovXLAdapter* a = dispatch()) {
        a->QuitExcel();
    }
}
