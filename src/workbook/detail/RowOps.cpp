#include "workbook/detail/RowOps.h"

#include "workbook/Error.h"
#include "workbook/NumberFormat.h"
#include "workbook/WaitHook.h"
#include "workbook/detail/ChartCache.h"
#include "workbook/detail/RowShift.h"
#include "workbook/detail/WorkbookModel.h"
#include "workbook/detail/XmlEdit.h"

#include <cstring>
#include <map>
#include <set>

namespace workbook::detail {

namespace {

const char* const kChartType = "application/vnd.openxmlformats-officedocument.drawingml.chart+xml";

bool relationIs(const Relationship& rel, const char* kind) {
    const size_t n = std::strlen(kind);
    return !rel.external && rel.type.size() > n &&
           rel.type.compare(rel.type.size() - n - 1, n + 1, std::string("/") + kind) == 0;
}

// The workbook's chart parts; a chart spreadsheet programs could not open is refused.
std::vector<std::string> chartParts(Package& package) {
    std::vector<std::string> charts;
    for (const std::string& part : package.partNames()) {
        if (package.contentType(part) == kChartType) {
            requireOpenableChart(package, part);
            charts.push_back(part);
        }
    }
    return charts;
}

// Removes the tables wholly inside deleted rows from the sheet: their parts, their relationships
// and their tableParts, in one walk of the sheet's and one of its relationships.
void removeTables(Package& package, pugi::xml_document& sheet, const std::string& sheetPart,
                  const std::vector<Relationship>& tables) {
    std::set<std::string> ids;
    std::set<std::string, PartNameLess> targets;
    for (const Relationship& rel : tables) {
        ids.insert(rel.id);
        targets.insert(rel.target);
    }
    pugi::xml_node parts = child(sheet.document_element(), "tableParts");
    int left = 0;
    for (pugi::xml_node t : children(parts, "tablePart")) {
        if (ids.count(relationshipAttribute(t, "id").value()) != 0)
            parts.remove_child(t);
        else
            ++left;
    }
    if (parts && parts.attribute("count"))
        parts.attribute("count").set_value(left);
    if (parts && left == 0)
        sheet.document_element().remove_child(parts);
    package.removeRelationshipsTo(sheetPart, targets);
    WaitCounter wait;
    for (const std::string& target : targets) {
        wait.step();
        package.removeContentTypeOverride(target);
        package.remove(target);
    }
}

// Cells of the workbook as the chart caches read them.
class ModelCells : public ChartCellSource {
public:
    explicit ModelCells(WorkbookModel& workbook) : workbook_(workbook) {}

    bool hasSheet(const std::string& sheet) const override { return index(sheet).has_value(); }
    int lastRow(const std::string& sheet) const override { return used(sheet).lastRow; }
    int lastColumn(const std::string& sheet) const override { return used(sheet).lastColumn; }

    ChartCell cell(const std::string& sheet, int row, int column) const override {
        return read(sheet, row, column, true);
    }
    ChartCell value(const std::string& sheet, int row, int column) const override {
        return read(sheet, row, column, false);
    }
    void walkingDown(const std::string& sheet, int row, int column) const override {
        if (const auto i = index(sheet))
            workbook_.sheet(*i).prefetchDownColumn(row, column);
    }
    void eachCell(const std::string& sheet, int firstRow, int lastRow, int firstColumn,
                  int lastColumn, const std::function<void(int, int)>& visit) const override {
        if (const auto i = index(sheet))
            workbook_.sheet(*i).eachCellIn({firstRow, firstColumn, lastRow, lastColumn}, visit);
    }

private:
    ChartCell read(const std::string& sheet, int row, int column, bool withText) const {
        const auto i = index(sheet);
        if (!i)
            return {};
        SheetModel& model = workbook_.sheet(*i);
        const CellValue value = model.value(row, column);
        ChartCell out;
        switch (value.kind()) {
        case CellValue::Kind::Empty:
            return out;
        case CellValue::Kind::Number:
        case CellValue::Kind::Date:
            out.kind = ChartCell::Kind::Number;
            break;
        case CellValue::Kind::Text:
            out.kind = ChartCell::Kind::Text;
            break;
        case CellValue::Kind::Boolean:
            out.kind = ChartCell::Kind::Boolean;
            break;
        case CellValue::Kind::Error:
            out.kind = ChartCell::Kind::Error;
            break;
        }
        out.number = value.toNumber();
        if (!withText)
            return out;
        const QString code = workbook_.styles().formatCode(model.styleOf(row, column));
        out.text = formatCellText(value, code, workbook_.date1904()).toStdString();
        return out;
    }

    // The sheet a name finds, remembered: a cache reads thousands of cells of one sheet.
    std::optional<int> index(const std::string& sheet) const {
        if (!lastName_ || *lastName_ != sheet) {
            lastIndex_ = workbook_.findSheet(QString::fromStdString(sheet));
            lastName_ = sheet;
        }
        return lastIndex_;
    }
    // The used range of a sheet, found once: every area of every series asks for it, and the
    // cells do not change while the caches are refreshed.
    CellRect used(const std::string& sheet) const {
        const auto i = index(sheet);
        if (!i)
            return CellRect{};
        auto it = used_.find(*i);
        if (it == used_.end())
            it = used_.emplace(*i, workbook_.sheet(*i).usedRange()).first;
        return it->second;
    }

    WorkbookModel& workbook_;
    mutable std::optional<std::string> lastName_;
    mutable std::optional<int> lastIndex_;
    mutable std::map<int, CellRect> used_;
};

// What a change of rows moves in the part of one worksheet and in the parts it relates: the
// sheet's formulas, unless they cannot name the changed sheet; its tables; and for the changed
// sheet its drawings, comments and legacy drawings. Every one of these parts is read before any
// part changes.
struct SheetShift {
    int worksheet = 0;
    bool formulas = false;
    std::vector<Relationship> related;
};

// A worksheet as the references to it name it.
ChangedSheet referencedSheet(const WorkbookModel& workbook, int worksheet) {
    return ChangedSheet(workbook.sheetName(worksheet).toStdString(), workbook.worksheetNames(),
                        worksheet);
}

SheetShift readSheetShift(WorkbookModel& workbook, int worksheet, int changedWorksheet) {
    Package& package = workbook.package();
    SheetModel& sheet = workbook.sheet(worksheet);
    const bool own = worksheet == changedWorksheet;
    // Another sheet's part changes only where its formulas name the changed sheet: one that
    // cannot is not parsed for it.
    SheetShift shift{worksheet, own || sheet.mayReferTo(changedWorksheet), {}};
    if (shift.formulas)
        sheet.doc();
    for (const Relationship& rel : package.relationships(sheet.part())) {
        if (!package.has(rel.target))
            continue;
        if (own && relationIs(rel, "vmlDrawing")) {
            try {
                package.xml(rel.target);
            } catch (const Error&) {
                // Legacy drawings that are not well-formed XML keep their boxes where they
                // were.
                continue;
            }
        } else if (relationIs(rel, "table") ||
                   (own && (relationIs(rel, "drawing") || relationIs(rel, "comments")))) {
            package.xml(rel.target);
        } else {
            continue;
        }
        shift.related.push_back(rel);
    }
    return shift;
}

void applySheetShift(WorkbookModel& workbook, const SheetShift& shift, const ChangedSheet& changed,
                     const RowChange& change) {
    Package& package = workbook.package();
    SheetModel& sheet = workbook.sheet(shift.worksheet);
    const std::string host = workbook.sheetName(shift.worksheet).toStdString();
    // The sheet's index is dropped as soon as its part changed.
    const auto changedSheet = [&sheet] {
        sheet.markModified();
        sheet.invalidateIndex();
    };
    if (shift.formulas && shiftWorksheet(sheet.doc(), host, changed, change))
        changedSheet();
    std::vector<Relationship> deleted;
    for (const Relationship& rel : shift.related) {
        // A part that another sheet's tables took with them is gone.
        if (!package.has(rel.target))
            continue;
        pugi::xml_document& part = package.xml(rel.target);
        bool partModified = false;
        if (relationIs(rel, "table")) {
            const TableShift result = shiftTable(part, host, changed, change);
            if (result == TableShift::Deleted) {
                deleted.push_back(rel);
                continue;
            }
            partModified = result == TableShift::Changed;
        } else if (relationIs(rel, "drawing")) {
            partModified = shiftDrawingAnchors(part, change);
        } else if (relationIs(rel, "comments")) {
            partModified = shiftComments(part, change);
        } else {
            partModified = shiftVmlAnchors(part, change);
        }
        if (partModified)
            package.markModified(rel.target);
    }
    if (!deleted.empty()) {
        removeTables(package, sheet.doc(), sheet.part(), deleted);
        changedSheet();
    }
}

// The change as the refusal to save names it: "inserting rows 3 to 5 of the worksheet Data".
QString describe(const RowChange& change, const QString& sheet) {
    return QStringLiteral("%1 rows %2 to %3 of the worksheet %4")
        .arg(change.isInsert() ? QStringLiteral("inserting") : QStringLiteral("deleting"))
        .arg(change.at)
        .arg(change.at + change.count - 1)
        .arg(sheet);
}

} // namespace

void changeRows(WorkbookModel& workbook, int worksheet, const RowChange& change) {
    workbook.ensureOpen();
    if (change.at < 1 || change.count < 1 || change.at > kMaxRows - change.count + 1)
        throw Error(kRejectedReference, {});
    Package& package = workbook.package();
    const ChangedSheet changed = referencedSheet(workbook, worksheet);
    checkRowInsertion(workbook.sheet(worksheet).doc(), change);

    // Every part the change moves is read first, each once however many sheets name it (the
    // changed sheet's first, as its own): a part that cannot be read, or a Cancel heard while
    // they are read, leaves the workbook as it was.
    std::set<std::string, PartNameLess> read;
    std::vector<SheetShift> shifts;
    WaitCounter wait;
    for (int i = -1; i < workbook.worksheetCount(); ++i) {
        wait.step();
        const int index = i < 0 ? worksheet : i;
        if (read.insert(workbook.sheet(index).part()).second)
            shifts.push_back(readSheetShift(workbook, index, worksheet));
    }
    pugi::xml_document& workbookXml = package.xml(workbook.workbookPart());
    const std::vector<std::string> charts = chartParts(package);
    for (const std::string& chart : charts) {
        wait.step();
        package.xml(chart);
    }
    // Then they change one after another. A change stopped on the way (a Cancel heard at one of
    // its wait points, memory refused) leaves references partly moved: the workbook may still
    // be read, and no sheet keeps an index of rows that moved, but it is never saved.
    try {
        for (const SheetShift& shift : shifts)
            applySheetShift(workbook, shift, changed, change);
        if (shiftDefinedNames(workbookXml, changed, change))
            package.markModified(workbook.workbookPart());
        for (const std::string& chart : charts) {
            if (shiftChartReferences(package.xml(chart), changed, change))
                package.markModified(chart);
        }
    } catch (...) {
        workbook.markUnfinished(describe(change, workbook.sheetName(worksheet)));
        for (int i = 0; i < workbook.worksheetCount(); ++i)
            workbook.sheet(i).invalidateIndex();
        throw;
    }
}

std::vector<std::pair<int, int>> chartRowSpans(WorkbookModel& workbook, int worksheet) {
    workbook.ensureOpen();
    Package& package = workbook.package();
    const ChangedSheet sheet = referencedSheet(workbook, worksheet);
    std::vector<std::pair<int, int>> spans;
    const auto collect = [&](const Reference& ref) -> std::optional<std::string> {
        const bool rows = ref.kind == Reference::Kind::Cell || ref.kind == Reference::Kind::Area ||
                          ref.kind == Reference::Kind::Rows;
        if (rows && !ref.foreign && ref.qualified && sheet.namedBy(ref.sheet))
            spans.emplace_back(ref.firstRow, ref.lastRow);
        return std::nullopt;
    };
    for (const std::string& chart : chartParts(package)) {
        for (const pugi::xpath_node& f : package.xml(chart).select_nodes("//*[local-name()='f']")) {
            rewriteReferences(f.node().text().get(), collect);
        }
    }
    return spans;
}

int chartCachesOver(WorkbookModel& workbook, int worksheet, int row) {
    workbook.ensureOpen();
    Package& package = workbook.package();
    const ChangedSheet sheet = referencedSheet(workbook, worksheet);
    std::set<std::string> formulas; // by kind and text, as the caches share them
    for (const std::string& chart : chartParts(package)) {
        for (const pugi::xpath_node& f : package.xml(chart).select_nodes("//*[local-name()='f']")) {
            bool over = false;
            const char* text = f.node().text().get();
            rewriteReferences(text, [&](const Reference& ref) -> std::optional<std::string> {
                // Whole columns read every row.
                const bool rows = ref.kind == Reference::Kind::Columns ||
                                  (ref.firstRow <= row && ref.lastRow > row);
                over = over || (rows && !ref.foreign && ref.qualified && sheet.namedBy(ref.sheet));
                return std::nullopt;
            });
            if (over)
                formulas.insert(std::string(localName(f.node().parent())) + ' ' + text);
        }
    }
    return int(formulas.size());
}

void refreshAllChartCaches(WorkbookModel& workbook,
                           const std::function<void(const std::string&)>& changed) {
    workbook.ensureOpen();
    Package& package = workbook.package();
    const ModelCells cells(workbook);
    KnownPoints known;
    for (const std::string& chart : chartParts(package)) {
        // What a chart's caches take is its own: points copied from a long text take as much
        // as the text, however small the chart's part.
        const platform::MemoryUse::Scope charged(&package.ledger().use(
            QStringLiteral("the chart caches of the part %1").arg(QString::fromStdString(chart))));
        if (refreshChartCaches(package.xml(chart), cells, &package.points(chart), &known)) {
            package.markModified(chart);
            if (changed)
                changed(chart);
        }
    }
}

} // namespace workbook::detail
