/*
 * Carries out each spreadsheet operation against the automation objects. Application, Workbook,
 * Worksheet and ListWorksheet are held between calls: StartExcel, OpenWorkbook, WorksheetExists
 * and InitWorksheet set them, and CloseWorkbook and QuitExcel drop them. Every public operation
 * except QuitExcel runs its body through Frame, which pumps messages, records context on the
 * owning TovXL, tests Cancel and applies the shared errors protocol with the operation's own
 * message lines. Traits pick the call forms a version accepts. Results land in the owner's Values,
 * UncalculatedValues, used-range counts and Errors, or in the environment's active list
 * definition.
 */
#include "ovXL_Adapter.h"

#include "XLFrame.h"
#include "ovXL.h"
#include "platform/Format.h"
#include "services/ProgramTexts.h"
#include "services/StdDlg.h"
#include "services/StrUtils.h"
#include "services/TextIds.h"
#include "services/ovUIL.h"
#include "workbook/SheetName.h"

#include <optional>

using platform::Format;

namespace {

// Joins column letters and row number: ("B", 12) gives "B12".
QString cellRef(const QString& letters, int row) {
    return letters + QString::number(row);
}

} // namespace

// Binds the current environment once, so an environment must be installed before an adapter is
// built; xlEnvironment raises otherwise.
TovXLAdapter::TovXLAdapter(TovXL& owner, const TXLAdapterTraits& traits)
    : Owner(owner), Env(xlEnvironment()), Traits(traits) {}

TovXLAdapter::~TovXLAdapter() {
    // Ask a spreadsheet program still held (an interrupted operation) to quit; a failure at
    // shutdown has nobody left to be reported to.
    if (Application) {
        try {
            Application->quit();
        } catch (const platform::Exception&) {
        }
    }
    // Releases the references after the quit attempt, whether or not it succeeded.
    ReleaseReferences();
}

// Drops the innermost object first and the application last.
void TovXLAdapter::ReleaseReferences() {
    ListWorksheet.reset();
    Worksheet.reset();
    Workbook.reset();
    Application.reset();
}

// Runs one operation: pump messages, record context, test Cancel, run the body under the errors
// protocol, then pump again. The second pump is skipped when the body raises.
void TovXLAdapter::Frame(const std::function<void()>& body, const Lines& lines,
                         const std::function<void()>& recordContext) {
    Env.processMessages();
    // Context is recorded before the Cancel test and the body, so the failure lines already name,
    // for example, the path being opened.
    if (recordContext) {
        recordContext();
    }
    TestCancel(Env);
    RunUnderErrorsProtocol(Env, Owner.Errors, body, lines);
    Env.processMessages();
}

QStringList TovXLAdapter::ContextLines() const {
    return {Format(QStringLiteral("%s: %s"), {Owner.getWorksheetDesc(), Owner.getWorksheetName()}),
            Format(QStringLiteral("%s: %s"), {Owner.getFileDesc(), Owner.getFilePath()})};
}

// Builds the detail lines shared by extractions; hint is a text id passed to UIT. The exception's
// message is emptied once used, and no lines are added when it was already empty.
QStringList TovXLAdapter::ExtractMessageLines(platform::Exception& e, const QString& letters,
                                              int hint) const {
    QStringList lines;
    if (!e.message().isEmpty()) {
        if (UpperCaseAZ(e.message()) == QLatin1String("OLE ERROR 800A03EC")) {
            lines << Format(UIT(txt::TaskField_1548), {letters}) << UIT(hint);
        } else {
            lines << Format(UIT(txt::Details_1609), {e.message()});
        }
        e.setMessage(QString());
    }
    return lines;
}

// app, book and sheet raise automation::Failure when the matching object is not held, instead of
// dereferencing null.
automation::Application& TovXLAdapter::app() {
    if (!Application) {
        throw automation::Failure(QStringLiteral("The spreadsheet program is not started."));
    }
    return *Application;
}

automation::Workbook& TovXLAdapter::book() {
    if (!Workbook) {
        throw automation::Failure(QStringLiteral("No workbook is open."));
    }
    return *Workbook;
}

automation::Worksheet& TovXLAdapter::sheet() {
    if (!Worksheet) {
        throw automation::Failure(QStringLiteral("No worksheet is initialised."));
    }
    return *Worksheet;
}

// The workbook is activated before its sheet; range calls that follow work on the active sheet.
void TovXLAdapter::ActivateSheet() {
    book().activate(LCID);
    sheet().activate(LCID);
}

void TovXLAdapter::StartExcel(bool visible) {
    Frame(
        [&] {
            // Earlier references are dropped before a new application is created, so a failed
            // start leaves none of them held.
            Application.reset();
            Workbook.reset();
            Worksheet.reset();
            LCID = automation::kLocaleUserDefault;
            Application = automation::createApplication();
            Application->setVisible(visible, LCID);
            // Display alerts are turned off.
            Application->setDisplayAlerts(false, LCID);
        },
        [&](platform::Exception&) {
            return QStringList{Format(UIT(txt::UnableToOpenMSExcel), {Owner.ExcelVersionText()})};
        });
}

void TovXLAdapter::OpenWorkbook(const QString& path, const QString& password,
                                const QString& writeResPassword, bool readOnly) {
    Frame(
        [&] {
            automation::OpenArgs args;
            args.fileName = path;
            args.updateLinks = false;
            args.readOnly = readOnly;
            args.password = password;
            args.writeResPassword = writeResPassword;
            args.ignoreReadOnlyRecommended = true;
            args.notify = false;
            args.addToMru = false;
            // Whether the local and corrupt-load arguments are missing depends on the version's
            // traits.
            args.localAndCorruptLoadMissing = Traits.OpenTakesLocalAndCorruptLoad;
            args.lcid = LCID;
            app().openWorkbook(args);
            Workbook.reset();
            // The active workbook after the open is taken as the opened one; the previous
            // reference is dropped first.
            Workbook = app().activeWorkbook();
        },
        [&](platform::Exception&) {
            return QStringList{
                Format(UIT(txt::UnableToOpen), {Owner.getFileDesc()}),
                Format(QStringLiteral("%s: %s"), {Owner.getFileDesc(), Owner.getFilePath()})};
        },
        [&] { Owner.setFilePath(path); });
}

bool TovXLAdapter::WorksheetExists(const QString& name) {
    bool result = false;
    Frame(
        [&] {
            // The sheet the name finds as the engine finds it (SheetNameIndex).
            Worksheet.reset();
            // Every sheet name is indexed as the engine keys it, with Cancel tested per sheet.
            // find returns a zero-based index, hence the +1 for the engine's one-based worksheet
            // call.
            workbook::SheetNameIndex sheets;
            const int count = book().worksheetCount();
            for (int i = 1; i <= count; ++i) {
                PumpAndTestCancel(Env);
                const QString sheetName = book().worksheet(i)->name();
                sheets.add(sheetName, workbook::sheetNameKey(sheetName));
            }
            if (const std::optional<int> found = sheets.find(name)) {
                Worksheet = book().worksheet(*found + 1);
            }
            // Worksheet stays null when the name is not found, so a later sheet() call raises. The
            // name is stored on the owner even then.
            result = Worksheet != nullptr;
        },
        [&](platform::Exception&) {
            return QStringList{Format(UIT(txt::UnableToVerifyExists), {Owner.getWorksheetDesc()})};
        },
        [&] { Owner.setWorksheetName(name); });
    return result;
}

void TovXLAdapter::InitWorksheet() {
    Frame(
        [&] {
            // Takes the worksheet by the name WorksheetExists stored on the owner.
            Worksheet = book().worksheet(Owner.getWorksheetName());
            book().activate(LCID);
            sheet().activate(LCID);
            sheet().setAutoFilterMode(false, LCID);
            // Turns off a window split only when the panes are not frozen; frozen panes are left
            // alone.
            if (!app().activeWindowFreezePanes() && app().activeWindowSplit()) {
                app().setActiveWindowSplit(false);
            }
            // The used range's last column and row go to the owner; ExtractFldList later walks
            // that many columns.
            Owner.setUsedColCount(sheet().usedRangeLastColumn(LCID));
            Owner.setUsedRowCount(sheet().usedRangeLastRow(LCID));
        },
        InitialiseLines());
}

// Lines shared by InitWorksheet and the plain queries below: the failure text followed by the
// worksheet and file context.
TovXLAdapter::Lines TovXLAdapter::InitialiseLines() const {
    return [this](platform::Exception&) {
        return QStringList{Format(UIT(txt::UnableToInitialise),
                                  {Owner.getWorksheetDesc(), Owner.getFileDesc()})} +
               ContextLines();
    };
}

void TovXLAdapter::UnhideColumns() {
    Frame(
        [&] {
            ActivateSheet();
            const QString first = QStringLiteral("A1");
            // Covers row 1 from column A to the version's last column, so hiding is cleared for
            // every column.
            const QString second = Owner.ColumnToLetters(Owner.MaxColumns()) + QStringLiteral("1");
            sheet().range(first, second)->select();
            sheet().range(first, second)->setEntireColumnHidden(false);
            // SelectCell runs its own Frame; a failure there sets Errors, which this frame's lines
            // then replace.
            SelectCell(QStringLiteral("A1"));
        },
        [&](platform::Exception&) {
            return QStringList{Format(UIT(txt::UnableToUnhideHiddenColumns),
                                      {Owner.getWorksheetDesc(), Owner.getFileDesc()})} +
                   ContextLines();
        });
}

void TovXLAdapter::UnhideRows() {
    Frame(
        [&] {
            ActivateSheet();
            const QString first = QStringLiteral("A1");
            // With MaxRows of 65536, for example, the range is A1:A65536, so hiding is cleared for
            // every row.
            const QString second = cellRef(QStringLiteral("A"), Owner.MaxRows());
            sheet().range(first, second)->select();
            sheet().range(first, second)->setEntireRowHidden(false);
            SelectCell(QStringLiteral("A1"));
        },
        [&](platform::Exception&) {
            return QStringList{Format(UIT(txt::UnableToUnhideHiddenRows),
                                      {Owner.getWorksheetDesc(), Owner.getFileDesc()})} +
                   ContextLines();
        });
}

void TovXLAdapter::DeleteRows(int intFirstRow, int intLastRow) {
    Frame(
        [&] {
            ActivateSheet();
            // Rows 3 to 5 give the range A3:A5, and those three whole rows are deleted with the
            // rows below moving up.
            sheet()
                .range(cellRef(QStringLiteral("A"), intFirstRow),
                       cellRef(QStringLiteral("A"), intLastRow))
                ->deleteEntireRows(automation::kShiftUp);
        },
        [&](platform::Exception&) {
            return QStringList{Format(UIT(txt::UnableToDeleteRows),
                                      {Owner.getWorksheetDesc(), Owner.getFileDesc()})} +
                   ContextLines();
        });
}

void TovXLAdapter::InsertRows(int intFirstRow, int intLastRow) {
    Frame(
        [&] {
            ActivateSheet();
            const QString first = cellRef(QStringLiteral("A"), intFirstRow);
            // Whether a copy-origin argument is passed depends on the version's traits. The first
            // new row's cell is selected afterwards.
            sheet()
                .range(first, cellRef(QStringLiteral("A"), intLastRow))
                ->insertEntireRows(automation::kShiftDown, Traits.InsertTakesCopyOrigin);
            sheet().range(first, first)->select();
        },
        [&](platform::Exception&) {
            return QStringList{Format(UIT(txt::UnableToInsertRows),
                                      {Owner.getWorksheetDesc(), Owner.getFileDesc()})} +
                   ContextLines();
        });
}

std::vector<automation::RowSpan> TovXLAdapter::ChartRowSpans() {
    std::vector<automation::RowSpan> spans;
    // These queries need an initialised worksheet or an open workbook and report failures with the
    // initialise lines.
    Frame([&] { spans = sheet().chartRowSpans(); }, InitialiseLines());
    return spans;
}

uint64_t TovXLAdapter::FilledRowMemory(int intRow, int intColumns) {
    uint64_t bytes = 0;
    Frame([&] { bytes = sheet().filledRowMemory(intRow, intColumns); }, InitialiseLines());
    return bytes;
}

bool TovXLAdapter::WorkbookDate1904() {
    bool date1904 = false;
    Frame([&] { date1904 = book().date1904(); }, InitialiseLines());
    return date1904;
}

void TovXLAdapter::SelectCell(const QString& cell) {
    Frame(
        [&] {
            ActivateSheet();
            app().range(cell, cell)->select();
        },
        [&](platform::Exception&) {
            return QStringList{Format(UIT(txt::UnableToSelectFollowingCell),
                                      {Owner.getWorksheetDesc(), Owner.getFileDesc()}),
                               Format(UIT(txt::Cell), {cell})} +
                   ContextLines();
        });
}

// Raw and date extraction share ExtractColumn and differ only in whether numbers become DateSerial
// values.
void TovXLAdapter::ExtractRawValues(const QString& letters, int intFirstRow, int intLastRow) {
    ExtractColumn(letters, intFirstRow, intLastRow, false);
}

void TovXLAdapter::ExtractDateValues(const QString& letters, int intFirstRow, int intLastRow) {
    ExtractColumn(letters, intFirstRow, intLastRow, true);
}

void TovXLAdapter::ExtractColumn(const QString& letters, int intFirstRow, int intLastRow,
                                 bool asDates) {
    Frame(
        [&] {
            ActivateSheet();
            // Rows 4..6 give n=3 and the range letters+"4" to letters+"6".
            const int n = intLastRow - intFirstRow + 1;
            const std::unique_ptr<automation::Range> range =
                sheet().range(cellRef(letters, intFirstRow), cellRef(letters, intFirstRow + n - 1));
            automation::Column block = range->value2();
            // The uncalculated cells are stored before any conversion, even when the block is
            // later reduced to one text.
            Owner.UncalculatedValues = range->uncalculatedCells();
            if (asDates) {
                const bool date1904 = book().date1904();
                for (automation::Value& v : block) {
                    // Only double values are converted, counted in the workbook's date system;
                    // texts, blanks and errors stay as they are.
                    if (const double* serial = std::get_if<double>(&v)) {
                        v = automation::DateSerial{automation::DateOfSerial(*serial, date1904)};
                    }
                }
            }
            // For a single cell, an empty block reads as blank: a blank stays an empty Value, and
            // any other value becomes its text.
            if (n == 1) {
                // One cell gives a single value: blank stays empty, anything else becomes text.
                const automation::Value v = block.empty() ? automation::Value() : block.front();
                block.assign(1, automation::Value());
                if (!std::holds_alternative<std::monostate>(v)) {
                    block[0] = automation::valueToText(v);
                }
            } else {
                // The block is forced to exactly n entries, padding with empty Values or dropping
                // extras.
                block.resize(static_cast<size_t>(n));
                const int column = TovXL::LettersToColumn(letters, 16384);
                for (int i = 1; i <= n; ++i) {
                    automation::Value& v = block[static_cast<size_t>(i - 1)];
                    if (std::holds_alternative<automation::CellError>(v)) {
                        // A cell that holds an error is replaced by the cell's displayed text,
                        // trimmed of control characters. Entry i maps to row intFirstRow+i-1.
                        v = TrimControl(sheet().cell(intFirstRow + i - 1, column)->text());
                    }
                }
            }
            Owner.Values = std::move(block);
        },
        [&](platform::Exception& e) {
            return QStringList{Format(UIT(txt::UnableToExtractTaskFieldValues),
                                      {Owner.getWorksheetDesc(), Owner.getFileDesc()})} +
                   ExtractMessageLines(e, letters, 1589);
        });
}

// Reads the column as the sheet displays it: the range is copied and then parsed from the
// clipboard by the owner.
void TovXLAdapter::ExtractFmtValues(const QString& letters, int intFirstRow, int intLastRow) {
    Frame(
        [&] {
            ActivateSheet();
            // Hidden columns and rows are shown first, each in its own nested Frame. An inner
            // failure's Errors are replaced by this frame's lines.
            UnhideColumns();
            UnhideRows();
            const int n = intLastRow - intFirstRow + 1;
            const QString first = cellRef(letters, intFirstRow);
            const QString second = cellRef(letters, intFirstRow + n - 1);
            sheet().range(first, second)->select();
            const std::unique_ptr<automation::Range> range = sheet().range(first, second);
            range->copy();
            Owner.UncalculatedValues = range->uncalculatedCells();
            // ParseClipboardValues runs its own protocol and pumps; its Errors are likewise
            // replaced here if it raises.
            Owner.ParseClipboardValues(letters, n);
        },
        [&](platform::Exception& e) {
            return QStringList{Format(UIT(txt::UnableToExtractFormattedTask),
                                      {Owner.getWorksheetDesc(), Owner.getFileDesc()})} +
                   ExtractMessageLines(e, letters, 1591);
        });
}

void TovXLAdapter::ListWorksheets(int listIndex) {
    Frame(
        [&] {
            const int count = book().worksheetCount();
            XLListTarget& sd = Env.activeDefinition();
            // The count is written before the loop, so a cancelled or failed run leaves a list
            // whose later entries were never set.
            sd.setWSL_Count(listIndex, count);
            int done = 0;
            Env.startStepProgress(count);
            Env.addStep(Format(UIT(txt::ExtractingWorksheetNames_1554), {0, count}));
            for (int i = 1; i <= count; ++i) {
                PumpAndTestCancel(Env);
                ListWorksheet.reset();
                // Each sheet is held in ListWorksheet only while its name is read; the reference
                // is reset at the end.
                ListWorksheet = book().worksheet(i);
                sd.setWSL_WS(listIndex, i, ListWorksheet->name());
                ++done;
                Env.updateStep(Format(UIT(txt::ExtractingWorksheetNames_1554), {done, count}));
            }
            Env.showStepProgress(false);
            ListWorksheet.reset();
        },
        [&](platform::Exception&) {
            return QStringList{
                Format(UIT(txt::UnableToExtractWorksheetNames), {Owner.getFileDesc()}),
                Format(QStringLiteral("%s: %s"), {Owner.getFileDesc(), Owner.getFilePath()})};
        });
}

void TovXLAdapter::ExtractFldList(int intHeaderRow) {
    // Reads a cell's value as text; an error value falls back to the cell's displayed text. Both
    // results are trimmed of control characters.
    auto cellText = [&](int row, int column) {
        std::unique_ptr<automation::Range> cell = sheet().cell(row, column);
        const automation::Value v = cell->value();
        if (std::holds_alternative<automation::CellError>(v)) {
            return TrimControl(cell->text());
        }
        return TrimControl(automation::valueToText(v));
    };
    Frame(
        [&] {
            ActivateSheet();
            // Walks the used column count that InitWorksheet stored, so InitWorksheet must run
            // first; with 0 the list stays empty.
            const int count = Owner.getUsedColCount();
            XLListTarget& sd = Env.activeDefinition();
            sd.setFL_Count(count);
            int done = 0;
            Env.startStepProgress(count);
            Env.addStep(Format(UIT(txt::ExtractingTaskFields_1555), {0, count}));
            for (int u = 1; u <= count; ++u) {
                PumpAndTestCancel(Env);
                sd.setFL_TaskFld(u, Owner.ColumnToLetters(u));
                sd.setFL_TaskFldDesc(u, cellText(intHeaderRow, u));
                const int samples = Env.importTaskFldValueCount();
                // Each sample is first set empty, then filled from header+k only if that row
                // exists. With header 1 and three samples, rows 2, 3 and 4 are read.
                for (int k = 1; k <= samples; ++k) {
                    sd.setFL_TaskFldValue(u, k, QString());
                    if (Owner.MaxRows() >= intHeaderRow + k) {
                        sd.setFL_TaskFldValue(u, k, cellText(intHeaderRow + k, u));
                    }
                }
                ++done;
                Env.updateStep(Format(UIT(txt::ExtractingTaskFields_1555), {done, count}));
            }
            Env.showStepProgress(false);
        },
        [&](platform::Exception&) {
            return QStringList{Format(UIT(txt::UnableToExtractTaskFields),
                                      {Owner.getWorksheetDesc(), Owner.getFileDesc()})} +
                   ContextLines();
        });
}

// Helper without a Frame: callers wrap it. The data-type argument is the default constant only
// where the traits allow it, else 0.
void TovXLAdapter::WriteColumn(const QString& first, const QString& last,
                               const automation::Column& values) {
    ActivateSheet();
    sheet()
        .range(first, last)
        ->setValue(values, Traits.ValueTakesDataType ? automation::kRangeValueDefault : 0);
}

void TovXLAdapter::InsertValues(const QString& letters, int intFirstRow, int intLastRow) {
    Frame(
        [&] {
            // Writes the owner's InsertData, which the caller must fill before this call.
            WriteColumn(cellRef(letters, intFirstRow), cellRef(letters, intLastRow),
                        Owner.InsertData);
        },
        [&](platform::Exception&) {
            return QStringList{Format(UIT(txt::UnableToInsertValues),
                                      {Owner.getWorksheetDesc(), Owner.getFileDesc()})} +
                   ContextLines();
        });
}

void TovXLAdapter::InsertText(const QString& cell, const QString& text) {
    Frame([&] { WriteColumn(cell, cell, {automation::Value(text)}); },
          [&](platform::Exception&) {
              return QStringList{Format(UIT(txt::UnableToInsertText),
                                        {Owner.getWorksheetDesc(), Owner.getFileDesc()}),
                                 Format(UIT(txt::Value_1553), {text}),
                                 Format(UIT(txt::Cell), {cell})} +
                     ContextLines();
          });
}

void TovXLAdapter::InsertNumber(const QString& cell, double number) {
    WriteNumber(cell, number, false);
}

void TovXLAdapter::InsertDate(const QString& cell, double date) {
    WriteNumber(cell, date, true);
}

void TovXLAdapter::WriteNumber(const QString& cell, double number, bool asDate) {
    // A date is wrapped as a DateSerial so the engine can store it as a date rather than a plain
    // number.
    const automation::Value value =
        asDate ? automation::Value(automation::DateSerial{number}) : automation::Value(number);
    Frame([&] { WriteColumn(cell, cell, {value}); },
          [&](platform::Exception&) {
              return QStringList{Format(UIT(txt::UnableToInsertNumber),
                                        {Owner.getWorksheetDesc(), Owner.getFileDesc()}),
                                 Format(UIT(txt::Value_1552), {number}),
                                 Format(UIT(txt::Cell), {cell})} +
                     ContextLines();
          });
}

void TovXLAdapter::SetFontColour(const QString& cell, int colour) {
    Frame([&] { sheet().range(cell, cell)->setFontColor(colour); },
          [&](platform::Exception&) {
              return QStringList{Format(UIT(txt::UnableToApplyFontColourToFollowingCell),
                                        {Owner.getWorksheetDesc(), Owner.getFileDesc()}),
                                 Format(UIT(txt::Cell), {cell})} +
                     ContextLines();
          });
}

void TovXLAdapter::SetBackgroundColour(const QString& cell, int colour) {
    Frame([&] { sheet().range(cell, cell)->setInteriorColor(colour); },
          [&](platform::Exception&) {
              return QStringList{Format(UIT(txt::UnableToApplyBackgroundColourToFollowingCell),
                                        {Owner.getWorksheetDesc(), Owner.getFileDesc()}),
                                 Format(UIT(txt::Cell), {cell})} +
                     ContextLines();
          });
}

QString TovXLAdapter::SaveWorkbookAs(const QString& newDesc, const QString& newPath) {
    QString unflushed;
    Frame(
        [&] {
            automation::SaveAsArgs args;
            args.fileName = newPath;
            if (Traits.SaveAsTakesFileFormat) {
                // The format follows the extension of the last path part: "/a.v2/book.xls " yields
                // "XLS" and the older format, while "/a.v2/book" has no dot and gets the open XML
                // format.
                const qsizetype slash = newPath.lastIndexOf(QLatin1Char('/'));
                const QString name = newPath.mid(slash + 1);
                const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
                const QString ext = dot < 0 ? QString() : UpperCaseAZ(name.mid(dot + 1).trimmed());
                args.fileFormat = ext == QLatin1String("XLS") ? automation::kFormatExcel8
                                                              : automation::kFormatOpenXmlWorkbook;
            }
            args.readOnlyRecommended = false;
            args.accessMode = 1;
            args.addToMru = false;
            args.lcid = LCID;
            book().saveAs(args);
            // The owner's description and path change only after a successful save, so the failure
            // lines still name the old file next to the new one.
            unflushed = book().saveUnflushed();
            Owner.setFileDesc(newDesc);
            Owner.setFilePath(newPath);
        },
        [&](platform::Exception&) {
            return QStringList{
                Format(UIT(txt::UnableToSave), {Owner.getFileDesc(), newDesc}),
                Format(QStringLiteral("%s: %s"), {Owner.getFileDesc(), Owner.getFilePath()}),
                Format(QStringLiteral("%s: %s"), {newDesc, newPath})};
        });
    return unflushed;
}

void TovXLAdapter::CloseWorkbook(bool saveChanges) {
    Frame(
        [&] {
            // The workbook is closed first; the sheet references are dropped only after a
            // successful close, and Application stays held.
            book().close(saveChanges, LCID);
            ListWorksheet.reset();
            Worksheet.reset();
            Workbook.reset();
        },
        [&](platform::Exception&) {
            return QStringList{
                Format(UIT(saveChanges ? 1606 : 1607), {Owner.getFileDesc()}),
                Format(QStringLiteral("%s: %s"), {Owner.getFileDesc(), Owner.getFilePath()})};
        });
}

// Quits without Frame. On one busy message it offers Retry in a loop; every other failure is
// recorded and raised at once.
void TovXLAdapter::QuitExcel() {
    Env.processMessages();
    bool retry = true;
    while (retry) {
        try {
            if (Application) {
                Application->quit();
            }
            // Reached only when quit succeeds. After a failure the references stay held, so the
            // destructor will try to quit again.
            ReleaseReferences();
            retry = false;
        } catch (platform::Exception& e) {
            Env.setCancelled(false);
            const QString version = Owner.ExcelVersionText();
            // Any message other than this exact text is not the busy case: Errors gets the
            // close-failure line and the exception is raised again.
            if (UpperCaseAZ(e.message()) != QLatin1String("OLE ERROR 800AC472")) {
                Owner.Errors.clear();
                Owner.Errors << Format(UIT(txt::UnableToCloseMSExcel_1608), {version}) << QString();
                throw;
            }
            IStdDlg* dlg = StdDlg();
            // Without a dialog service, the answer stays Cancel, so the loop cannot retry forever.
            int answer = mrCancel;
            if (dlg != nullptr) {
                dlg->MsgLines.clear();
                dlg->MsgLines << Format(UIT(txt::MSExcelIsBusyAndNotResponding),
                                        {version, kProgramName})
                              << QString() << Format(UIT(txt::UnableToCloseMSExcel), {version})
                              << QString() << Format(UIT(txt::MSExcelMay), {version}) << QString()
                              << UIT(txt::PleaseCloseMSExcelActivation) << QString()
                              << UIT(txt::PleaseCloseAllOpenInstancesOfMSExcel) << QString()
                              << Format(UIT(txt::ClickRetryToCloseMS), {version});
                dlg->SetupStdDlgButtons2(
                    sdkQuestion, QStringLiteral("XL003"),
                    {glyphCancel, mrCancel, UIT(txt::Cancel_356),
                     UIT(txt::CancelMSExcelWillNotBeClosed) + QStringLiteral("\r\n") +
                         UIT(txt::PleaseCloseMSExcelViaWindowsTaskManager)},
                    {glyphRetry, mrRetry, UIT(txt::Retry), UIT(txt::AttemptToCloseMSExcel)});
                answer = dlg->ShowModal();
            }
            // Retry runs the quit again from the top of the loop.
            if (answer != mrCancel) {
                continue;
            }
            if (dlg != nullptr) {
                dlg->MsgLines.clear();
                dlg->MsgLines << Format(UIT(txt::UnableToCloseMSExcel_1613), {version}) << QString()
                              << UIT(txt::PleaseCloseAllOpenInstancesOfMSExcel_1614) << QString()
                              << UIT(txt::ThenUseWindowsTaskManager) << QString()
                              << UIT(txt::EndAllRemainingMSExcel);
                dlg->SetupStdDlgButtons1(
                    sdkWarning, QStringLiteral("XL004"),
                    {glyphClose, mrClose, UIT(txt::Close_357), UIT(txt::CloseDialogue_1560)});
                dlg->ShowModal();
            }
            // On Cancel, after the warning, Errors gets the busy lines and the original exception
            // is raised again.
            Owner.Errors.clear();
            Owner.Errors << Format(UIT(txt::MSExcelIsBusyAndIsNotResponding),
                                   {version, kProgramName})
                         << QString() << Format(UIT(txt::UnableToCloseMSExcel_1611), {version})
                         << QString() << Format(UIT(txt::IfMSExcel), {version}) << QString();
            throw;
        }
    }
    // Pumps messages only after a successful quit.
    Env.processMessages();
}
