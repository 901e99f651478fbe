#pragma once

#include "workbook/Error.h"
#include "workbook/SheetName.h"
#include "workbook/Workbook.h"
#include "workbook/detail/ChangedCells.h"
#include "workbook/detail/Package.h"
#include "workbook/detail/SheetModel.h"
#include "workbook/detail/SheetNameFinder.h"
#include "workbook/detail/SheetTextMarks.h"
#include "workbook/detail/Styles.h"
#include "workbook/detail/XmlText.h"

#include <QString>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace workbook::detail {

class WorkbookModel;

// The application's open workbooks and which of them is active.
struct ApplicationState {
    std::vector<std::shared_ptr<WorkbookModel>> workbooks;
    std::weak_ptr<WorkbookModel> active;
};

// An open workbook: its package, the workbook part, styles, shared strings and sheets.
class WorkbookModel {
public:
    WorkbookModel(std::unique_ptr<Package> package, const QString& path);

    // Raises when the workbook was closed.
    void ensureOpen() const;
    bool isOpen() const { return package_ != nullptr; }
    const QString& fullName() const { return fullName_; }

    Package& package() { return *package_; }
    const Package& package() const { return *package_; }
    Styles& styles() { return *styles_; }
    const SharedStrings& sharedStrings();
    bool date1904() const { return date1904_; }
    const std::string& workbookPart() const { return workbookPart_; }

    int worksheetCount() const { return int(worksheets_.size()); }
    SheetModel& sheet(int index);
    QString sheetName(int index) const;
    bool sheetVisible(int index) const;
    // Index (0-based among worksheets) of the worksheet a name finds (SheetNameIndex): the one
    // named so exactly, else the first named so in another case or normalization.
    std::optional<int> findSheet(const QString& name) const;
    const SheetNameIndex& worksheetNames() const { return worksheetNames_; }
    // The worksheets' names as a formula may write them, made on first use.
    const SheetNameFinder& sheetNameFinder();
    // What the text of a worksheet part holds (see SheetTextMarks), read once for every sheet
    // the part serves: the marks stand for a part that was never parsed, whose text is as it was
    // read (a parsed part's tree answers instead).
    const SheetTextMarks& textMarks(const std::string& part);
    // The worksheet (0-based) on a tab (0-based, as defined names scope them), -1 for another
    // sheet or no tab.
    int worksheetOfTab(int tab) const;
    // What was written or moved since the workbook was opened, whose formulas' stored results
    // may be stale at save.
    ChangedCells& changedCells() { return changedCells_; }
    // The worksheet on the active tab, or -1 when a chart sheet is active.
    int activeWorksheet() const;
    void activate(int index);

    // While the scope lives, the memory the work on the worksheet (0-based) takes is charged to
    // its part; the work on the workbook as a whole, to the workbook part.
    platform::MemoryUse::Scope chargeTo(int worksheet);
    platform::MemoryUse::Scope chargeToWorkbook();
    // While the scope lives, what is written into the worksheet (values, styles, rows inserted
    // or deleted) is charged as Package::writtenUse says; what that copies of the file (a shared
    // formula written out), to its part (SheetModel does so).
    platform::MemoryUse::Scope chargeWritesTo(int worksheet);
    // While the scope lives, what the work on the worksheet builds at its caller's request (the
    // rows inserted, the index of rows moved) is charged so too, the rest as chargeTo says.
    platform::MemoryUse::RequestScope requestWritesTo(int worksheet);

    // The failure of reading a part that is missing or cannot be understood: "The part P of F
    // <fault>."
    Error unreadablePart(const std::string& part, const QString& fault) const;

    // A change stopped part of the way (`change` names it) leaves the workbook inconsistent: it
    // may still be read, but saveAs refuses it from then on.
    void markUnfinished(const QString& change) { unfinished_ = change; }

    // Raises workbook::Error when the workbook is not saved; returns why a power cut may undo the
    // save (its folder could not be flushed), else an empty text.
    QString saveAs(const QString& path, FileFormat format);
    void close();

    ApplicationState* application = nullptr;

private:
    struct SheetEntry {
        QString name;
        std::string part;
        bool worksheet = false;
        bool visible = true;
        std::unique_ptr<SheetModel> model;
    };
    void load();
    // Clears the selection of every sheet but the active one, once activate asked for it.
    void unselectOtherSheets();
    void dropCalcChain();
    void setFullCalcOnLoad();
    void makePlainWorkbook();
    pugi::xml_node workbookView(bool create);

    std::unique_ptr<Package> package_;
    QString fullName_;
    QString unfinished_; // the change stopped part of the way, see markUnfinished
    std::string workbookPart_;
    std::unique_ptr<Styles> styles_;
    std::unique_ptr<SharedStrings> sharedStrings_;
    std::string sharedStringsPart_;
    bool date1904_ = false;
    std::vector<SheetEntry> sheets_;
    platform::MemoryCharge sheetsCharge_; // what the sheets' entries, models and names take
    std::vector<int> worksheets_;
    // For each sheet (in tab order) its index among the worksheets, -1 for another sheet.
    std::vector<int> worksheetOfSheet_;
    SheetNameIndex worksheetNames_;
    std::optional<int> unselectOthersOf_; // the tab activated since the last save
    std::unique_ptr<SheetNameFinder> sheetNameFinder_;
    platform::MemoryCharge sheetNameFinderCharge_;
    std::map<std::string, SheetTextMarks, PartNameLess> textMarks_;
    ChangedCells changedCells_;
};

} // namespace workbook::detail
