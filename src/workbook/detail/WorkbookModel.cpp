#include "workbook/detail/WorkbookModel.h"
#include "workbook/detail/RowOps.h"
#include "workbook/detail/StaleResults.h"

#include "platform/PrivateTempFolder.h"
#include "workbook/ConversionFolders.h"
#include "workbook/Error.h"
#include "workbook/SheetName.h"
#include "workbook/WaitHook.h"
#include "workbook/detail/Hooks.h"
#include "workbook/detail/XmlEdit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstring>
#include <new>
#include <string_view>
#include <unordered_map>

namespace workbook::detail {

namespace {

const char* const kXlsxMain =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml";
const char* const kXlsmMain = "application/vnd.ms-excel.sheet.macroEnabled.main+xml";
const char* const kXltxMain =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.template.main+xml";
const char* const kXltmMain = "application/vnd.ms-excel.template.macroEnabled.main+xml";

bool endsWith(const std::string& text, const char* suffix) {
    const size_t n = std::strlen(suffix);
    return text.size() >= n && text.compare(text.size() - n, n, suffix) == 0;
}

} // namespace

WorkbookModel::WorkbookModel(std::unique_ptr<Package> package, const QString& path)
    : package_(std::move(package)), fullName_(path) {
    load();
}

void WorkbookModel::load() {
    const QString file = QFileInfo(fullName_).fileName();
    if (!package_->has("[Content_Types].xml")) {
        throw Error(
            kRejectedReference,
            QStringLiteral("The file %1 is a zip archive but not an Excel workbook.").arg(file));
    }
    for (const Relationship& rel : package_->relationships("")) {
        if (endsWith(rel.type, "/officeDocument") && !rel.external) {
            workbookPart_ = rel.target;
        }
    }
    const std::string type =
        workbookPart_.empty() ? std::string() : package_->contentType(workbookPart_);
    if (workbookPart_.empty() || !package_->has(workbookPart_) ||
        (type != kXlsxMain && type != kXlsmMain && type != kXltxMain && type != kXltmMain)) {
        throw Error(kRejectedReference,
                    QStringLiteral("The file %1 is not an Excel workbook (.xlsx or "
                                   ".xlsm): its package holds no workbook part.")
                        .arg(file));
    }
    pugi::xml_node workbook = package_->xml(workbookPart_).document_element();
    const PartNames names(workbook);
    const pugi::xml_attribute date1904 = workbook.child(names("workbookPr")).attribute("date1904");
    date1904_ = date1904.as_bool();

    std::string stylesPart;
    const std::vector<Relationship> rels = package_->relationships(workbookPart_);
    // By id, the last of those of one id as a walk of them finds it.
    std::unordered_map<std::string_view, const Relationship*> relationshipById;
    for (const Relationship& rel : rels) {
        relationshipById[rel.id] = &rel;
        if (endsWith(rel.type, "/styles")) {
            stylesPart = rel.target;
        } else if (endsWith(rel.type, "/sharedStrings")) {
            sharedStringsPart_ = rel.target;
            // A part missing from the package is refused only when a cell needs a shared string
            // (sharedStrings()): a workbook whose cells need none opens without it.
            if (rel.external) {
                throw unreadablePart(rel.target, QStringLiteral("is missing"));
            }
        }
    }
    // The tables built from these parts take memory of their own: a part counted before it is
    // parsed is refused then when its tree and its tables would pass what the workbook may take.
    for (const std::string& tables : {stylesPart, sharedStringsPart_}) {
        if (!tables.empty()) {
            package_->setRole(tables, PartRole::Tables);
        }
    }
    try {
        styles_ = std::make_unique<Styles>(*package_, stylesPart);
    } catch (const std::bad_alloc&) {
        throw package_->outOfMemory(stylesPart);
    }

    // What each sheet takes beside the workbook part's tree (its entry, its model, its name in
    // the map of names) is charged with the tree before it is taken: a workbook part lists a
    // million sheets in a hundred kilobytes.
    sheetsCharge_ = platform::MemoryCharge(&package_->memoryOf(workbookPart_), 0);
    WaitCounter wait;
    for (pugi::xml_node sheet : workbook.child(names("sheets")).children(names("sheet"))) {
        wait.step();
        const char* name = sheet.attribute("name").value();
        // Its name, and for a worksheet its model.
        const uint64_t nameBytes = platform::textMemory(qsizetype(std::strlen(name)));
        sheetsCharge_.hold(sheetsCharge_.bytes() + nameBytes + sizeof(SheetModel));
        platform::reserveCharged(sheets_, sheets_.size() + 1, sheetsCharge_);
        platform::reserveCharged(worksheetOfSheet_, worksheetOfSheet_.size() + 1, sheetsCharge_);
        platform::reserveCharged(worksheets_, worksheets_.size() + 1, sheetsCharge_);
        SheetEntry entry;
        entry.name = QString::fromUtf8(name);
        const std::string state = sheet.attribute("state").value();
        entry.visible = state != "hidden" && state != "veryHidden";
        const auto byId = relationshipById.find(relationshipAttribute(sheet, "id").value());
        const Relationship* found = byId == relationshipById.end() ? nullptr : byId->second;
        if (found == nullptr || found->external) {
            throw unreadablePart(workbookPart_,
                                 QStringLiteral("names no part for the sheet %1").arg(entry.name));
        }
        entry.part = found->target;
        sheetsCharge_.hold(sheetsCharge_.bytes() + 2 * (entry.part.capacity() + 1)); // and model
        entry.worksheet = endsWith(found->type, "/worksheet");
        if (entry.worksheet && !package_->has(entry.part)) {
            throw unreadablePart(entry.part, QStringLiteral("is missing"));
        }
        worksheetOfSheet_.push_back(entry.worksheet ? int(worksheets_.size()) : -1);
        if (entry.worksheet) {
            // Its key, and its entries in the index by key and (where the key is shared) by name.
            QString key = sheetNameKey(entry.name);
            sheetsCharge_.hold(sheetsCharge_.bytes() + platform::textMemory(key.size()) +
                               2 * kHashMapEntryMemory);
            worksheetNames_.add(entry.name, std::move(key));
            worksheets_.push_back(int(sheets_.size()));
            entry.model = std::make_unique<SheetModel>(*this, entry.part);
        }
        sheets_.push_back(std::move(entry));
    }
    if (sheets_.empty()) {
        throw unreadablePart(workbookPart_, QStringLiteral("lists no sheets"));
    }
}

Error WorkbookModel::unreadablePart(const std::string& part, const QString& fault) const {
    return Error(kRejectedReference,
                 QStringLiteral("The part %1 of %2 %3.")
                     .arg(QString::fromStdString(part), QFileInfo(fullName_).fileName(), fault));
}

void WorkbookModel::ensureOpen() const {
    if (!package_) {
        throw Error(kGenericFailure, QStringLiteral("The workbook %1 has been closed.")
                                         .arg(QFileInfo(fullName_).fileName()));
    }
}

const SharedStrings& WorkbookModel::sharedStrings() {
    if (!sharedStrings_) {
        if (sharedStringsPart_.empty()) {
            sharedStrings_ = std::make_unique<SharedStrings>();
        } else {
            if (!package_->has(sharedStringsPart_)) {
                throw unreadablePart(sharedStringsPart_, QStringLiteral("is missing"));
            }
            const pugi::xml_node sst = package_->xml(sharedStringsPart_).document_element();
            if (std::strcmp(localName(sst), "sst") != 0) {
                throw unreadablePart(sharedStringsPart_,
                                     QStringLiteral("does not hold shared strings"));
            }
            try {
                const platform::MemoryUse::Scope charged(&package_->memoryOf(sharedStringsPart_));
                sharedStrings_ =
                    std::make_unique<SharedStrings>(sst, &package_->memoryOf(sharedStringsPart_));
            } catch (const std::bad_alloc&) {
                throw package_->outOfMemory(sharedStringsPart_);
            }
        }
    }
    return *sharedStrings_;
}

platform::MemoryUse::Scope WorkbookModel::chargeTo(int worksheet) {
    ensureOpen();
    if (worksheet < 0 || size_t(worksheet) >= worksheets_.size()) {
        return chargeToWorkbook();
    }
    return platform::MemoryUse::Scope(
        &package_->memoryOf(sheets_[size_t(worksheets_[size_t(worksheet)])].part));
}

platform::MemoryUse::Scope WorkbookModel::chargeWritesTo(int worksheet) {
    ensureOpen();
    return platform::MemoryUse::Scope(
        &package_->writtenMemoryOf(sheets_[size_t(worksheets_.at(size_t(worksheet)))].part));
}

platform::MemoryUse::RequestScope WorkbookModel::requestWritesTo(int worksheet) {
    ensureOpen();
    return platform::MemoryUse::RequestScope(
        &package_->writtenMemoryOf(sheets_[size_t(worksheets_.at(size_t(worksheet)))].part));
}

platform::MemoryUse::Scope WorkbookModel::chargeToWorkbook() {
    ensureOpen();
    return platform::MemoryUse::Scope(&package_->memoryOf(workbookPart_));
}

SheetModel& WorkbookModel::sheet(int index) {
    ensureOpen();
    return *sheets_[size_t(worksheets_.at(size_t(index)))].model;
}

QString WorkbookModel::sheetName(int index) const {
    return sheets_[size_t(worksheets_.at(size_t(index)))].name;
}

bool WorkbookModel::sheetVisible(int index) const {
    return sheets_[size_t(worksheets_.at(size_t(index)))].visible;
}

std::optional<int> WorkbookModel::findSheet(const QString& name) const {
    return worksheetNames_.find(name);
}

const SheetNameFinder& WorkbookModel::sheetNameFinder() {
    if (!sheetNameFinder_) {
        // The finder takes a state for each byte of a needle (a name's last bytes), charged
        // before it is built, with the names it is built from.
        uint64_t bytes = 0;
        std::vector<std::string> names;
        names.reserve(worksheets_.size());
        for (const int sheet : worksheets_) {
            names.push_back(sheets_[size_t(sheet)].name.toStdString());
            bytes += names.back().capacity() + sizeof(std::string) +
                     kFinderStateMemory *
                         (std::min(names.back().size(), SheetNameFinder::kNeedleReach) + 1);
        }
        sheetNameFinderCharge_ = platform::MemoryCharge(
            &package_->ledger().use(QStringLiteral("the sheet names of the part %1")
                                        .arg(QString::fromStdString(workbookPart_))),
            bytes);
        sheetNameFinder_ = std::make_unique<SheetNameFinder>(names);
    }
    return *sheetNameFinder_;
}

const SheetTextMarks& WorkbookModel::textMarks(const std::string& part) {
    auto found = textMarks_.find(part);
    if (found == textMarks_.end()) {
        SheetTextScan scan(sheetNameFinder());
        package_->scan(part, [&scan](std::string_view piece) { scan.take(piece); });
        found = textMarks_.emplace(part, scan.marks()).first;
    }
    return found->second;
}

pugi::xml_node WorkbookModel::workbookView(bool create) {
    pugi::xml_node workbook = package_->xml(workbookPart_).document_element();
    const PartNames names(workbook);
    pugi::xml_node views = workbook.child(names("bookViews"));
    if (!views && create) {
        pugi::xml_node sheets = workbook.child(names("sheets"));
        views = sheets ? workbook.insert_child_before(names("bookViews"), sheets)
                       : workbook.append_child(names("bookViews"));
    }
    pugi::xml_node view = views.child(names("workbookView"));
    if (!view && create) {
        view = views.append_child(names("workbookView"));
    }
    return view;
}

int WorkbookModel::worksheetOfTab(int tab) const {
    return tab >= 0 && size_t(tab) < worksheetOfSheet_.size() ? worksheetOfSheet_[size_t(tab)] : -1;
}

int WorkbookModel::activeWorksheet() const {
    ensureOpen();
    return worksheetOfTab(
        const_cast<WorkbookModel*>(this)->workbookView(false).attribute("activeTab").as_int());
}

void WorkbookModel::activate(int index) {
    ensureOpen();
    const int tab = worksheets_.at(size_t(index));
    if (!sheets_[size_t(tab)].visible) {
        throw Error(kRejectedReference,
                    QStringLiteral("The worksheet %1 is hidden and cannot be activated.")
                        .arg(sheets_[size_t(tab)].name));
    }
    pugi::xml_node view = workbookView(true);
    if (view.attribute("activeTab").as_int() != tab || !view.attribute("activeTab")) {
        view.remove_attribute("activeTab");
        view.append_attribute("activeTab").set_value(tab);
        package_->markModified(workbookPart_);
    }
    if (view.attribute("firstSheet").as_int() > tab) {
        view.attribute("firstSheet").set_value(tab);
        package_->markModified(workbookPart_);
    }
    SheetEntry& active = sheets_[size_t(tab)];
    if (!active.part.empty() && package_->has(active.part) && active.model) {
        active.model->setTabSelected(true);
    }
    // The other sheets are unselected when the workbook is saved: a workbook only read (a data
    // source) never reads their parts for it.
    unselectOthersOf_ = tab;
}

void WorkbookModel::unselectOtherSheets() {
    if (!unselectOthersOf_) {
        return;
    }
    const int tab = *unselectOthersOf_;
    const std::string activePart = sheets_[size_t(tab)].part;
    WaitCounter wait;
    for (size_t i = 0; i < sheets_.size(); ++i) {
        wait.step();
        SheetEntry& entry = sheets_[i];
        // Another sheet of the active sheet's part leaves it selected.
        if (int(i) == tab || entry.part.empty() || !package_->has(entry.part) ||
            samePartName(entry.part, activePart)) {
            continue;
        }
        // Only sheets that are selected now need their part changed; a sheet's text is read for
        // it once.
        if (!package_->isParsed(entry.part) && !textMarks(entry.part).tabSelected) {
            continue;
        }
        if (entry.model) {
            entry.model->setTabSelected(false);
        } else if (setSheetViewTabSelected(package_->xml(entry.part), false)) {
            package_->markModified(entry.part);
        }
    }
    // Only once every sheet is done: a save stopped on the way does it again.
    unselectOthersOf_.reset();
}

void WorkbookModel::dropCalcChain() {
    for (const Relationship& rel : package_->relationships(workbookPart_)) {
        if (endsWith(rel.type, "/calcChain")) {
            package_->remove(rel.target);
            package_->removeRelationshipTo(workbookPart_, rel.target);
            package_->removeContentTypeOverride(rel.target);
        }
    }
}

void WorkbookModel::setFullCalcOnLoad() {
    pugi::xml_node workbook = package_->xml(workbookPart_).document_element();
    const PartNames names(workbook);
    pugi::xml_node calcPr = workbook.child(names("calcPr"));
    if (!calcPr) {
        static const char* const later[] = {
            "oleSize",        "customWorkbookViews", "pivotCaches",
            "smartTagPr",     "smartTagTypes",       "webPublishing",
            "fileRecoveryPr", "webPublishObjects",   "extLst"};
        pugi::xml_node before;
        for (const char* name : later) {
            if ((before = workbook.child(names(name)))) {
                break;
            }
        }
        calcPr = before ? workbook.insert_child_before(names("calcPr"), before)
                        : workbook.append_child(names("calcPr"));
    }
    if (!calcPr.attribute("fullCalcOnLoad").as_bool()) {
        calcPr.remove_attribute("fullCalcOnLoad");
        calcPr.append_attribute("fullCalcOnLoad").set_value("1");
        package_->markModified(workbookPart_);
    }
}

// A macro-enabled or template package saved as .xlsx becomes a plain workbook: the spreadsheet
// application refuses an .xlsx whose main part says otherwise.
void WorkbookModel::makePlainWorkbook() {
    if (package_->contentType(workbookPart_) == kXlsxMain) {
        return;
    }
    package_->setContentTypeOverride(workbookPart_, kXlsxMain);
    for (const Relationship& rel : package_->relationships(workbookPart_)) {
        if (endsWith(rel.type, "/vbaProject")) {
            const std::string rels = Package::relsPartOf(rel.target);
            if (package_->has(rels)) {
                for (const Relationship& inner : package_->relationships(rel.target)) {
                    if (!inner.external && package_->has(inner.target)) {
                        package_->remove(inner.target);
                        package_->removeContentTypeOverride(inner.target);
                    }
                }
                package_->remove(rels);
            }
            package_->remove(rel.target);
            package_->removeRelationshipTo(workbookPart_, rel.target);
            package_->removeContentTypeOverride(rel.target);
        }
    }
}

QString WorkbookModel::saveAs(const QString& path, FileFormat format) {
    ensureOpen();
    if (!unfinished_.isEmpty()) {
        throw Error(kRejectedReference,
                    QStringLiteral("The workbook %1 cannot be saved: %2 was stopped part of the "
                                   "way, and its references are partly moved.")
                        .arg(QFileInfo(fullName_).fileName(), unfinished_));
    }
    unselectOtherSheets();
    // Before the sheets are final: a reader that does not recalculate on opening computes the
    // formulas whose inputs changed.
    dropStaleResults(*this, changedCells_);
    bool formulas = false;
    std::vector<std::string> finished;
    for (SheetEntry& entry : sheets_) {
        if (entry.model) {
            entry.model->prepareSave();
            formulas = formulas || entry.model->hasFormulas();
            finished.push_back(entry.part);
        }
    }
    // The worksheets' text is final: they are deflated while the charts are refreshed, each
    // chart as soon as it is (and the deflating stops should anything fail before the package
    // is written).
    package_->deflateAhead(finished);
    struct StopDeflating {
        Package& package;
        ~StopDeflating() { package.stopDeflating(); }
    } stopDeflating{*package_};
    refreshAllChartCaches(*this,
                          [this](const std::string& chart) { package_->deflateAhead({chart}); });
    dropCalcChain();
    if (formulas) {
        setFullCalcOnLoad();
    }
    if (format == FileFormat::Xlsx || format == FileFormat::Xls) {
        makePlainWorkbook();
    }
    QString unflushed;
    if (format == FileFormat::Xls) {
        // A private folder of the kind a later run removes when this one is killed: the
        // intermediate is a whole copy of the workbook.
        const platform::PrivateTempFolder folder(QDir::tempPath(), kSaveFolder);
        if (!folder.isValid()) {
            throw Error(kRejectedReference,
                        QStringLiteral("Unable to create a temporary folder to save %1: %2")
                            .arg(path, platform::sentence(folder.errorString())));
        }
        const QString intermediate =
            folder.filePath(QFileInfo(path).completeBaseName() + QStringLiteral(".xlsx"));
        // The intermediate package is gone with its folder: only the .xls workbook's folder
        // matters to a power cut.
        (void)package_->writeTo(intermediate);
        unflushed = convertXlsxToXls(intermediate, path);
    } else {
        unflushed = package_->writeTo(path);
    }
    fullName_ = path;
    return unflushed;
}

void WorkbookModel::close() {
    sheets_.clear();
    worksheets_.clear();
    worksheetOfSheet_.clear();
    worksheetNames_ = SheetNameIndex();
    textMarks_.clear();
    sheetNameFinder_.reset();
    sheetNameFinderCharge_ = platform::MemoryCharge();
    sheetsCharge_ = platform::MemoryCharge();
    styles_.reset();
    sharedStrings_.reset();
    package_.reset();
}

} // namespace workbook::detail
