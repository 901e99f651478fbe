// The worksheet's cells: values read and written, styles, the used range.
#include "workbook/detail/SheetModel.h"

#include "workbook/CellRef.h"
#include "workbook/Error.h"
#include "workbook/detail/A1Reference.h"
#include "workbook/detail/DateText.h"
#include "workbook/detail/Package.h"
#include "workbook/detail/SharedFormula.h"
#include "workbook/detail/Styles.h"
#include "workbook/detail/WorkbookModel.h"
#include "workbook/detail/XmlText.h"

#include <QDateTime>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>

namespace workbook::detail {

namespace {

void writeA1(char* buffer, int row, int column) {
    char letters[4];
    int n = 0;
    while (column > 0) {
        letters[n++] = char('A' + (column - 1) % 26);
        column = (column - 1) / 26;
    }
    char* p = buffer;
    while (n > 0) {
        *p++ = letters[--n];
    }
    p = std::to_chars(p, p + 8, row).ptr;
    *p = '\0';
}

bool isBlank(const char* text) {
    while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r') {
        ++text;
    }
    return *text == '\0';
}

// The local name of an element named with the part's prefix ("v" of "x:v"), or nullptr for an
// element of another prefix: compared in place, without building the qualified name.
const char* ownName(const char* name, const std::string& prefix) {
    if (prefix.empty()) {
        return name;
    }
    return std::strncmp(name, prefix.c_str(), prefix.size()) == 0 ? name + prefix.size() : nullptr;
}

bool isLocal(const char* local, const char* name) {
    return local != nullptr && std::strcmp(local, name) == 0;
}

// The stored types of a cell's "t" attribute; any other type is read as a number.
enum class StoredType { Number, SharedString, FormulaText, InlineString, Boolean, Error, Date };

StoredType storedType(const char* t) {
    // Dispatched on the first character, then compared whole.
    switch (t[0]) {
    case 's':
        if (t[1] == '\0') {
            return StoredType::SharedString;
        }
        return std::strcmp(t, "str") == 0 ? StoredType::FormulaText : StoredType::Number;
    case 'i':
        return std::strcmp(t, "inlineStr") == 0 ? StoredType::InlineString : StoredType::Number;
    case 'b':
        return t[1] == '\0' ? StoredType::Boolean : StoredType::Number;
    case 'e':
        return t[1] == '\0' ? StoredType::Error : StoredType::Number;
    case 'd':
        return t[1] == '\0' ? StoredType::Date : StoredType::Number;
    default:
        return StoredType::Number;
    }
}

// Whether a cell holds a value, an inline string or a formula, in one pass over its children; an
// empty value element holds no value.
bool hasContent(pugi::xml_node cell, const std::string& prefix) {
    bool valueSeen = false;
    for (pugi::xml_node child = cell.first_child(); child; child = child.next_sibling()) {
        const char* local = ownName(child.name(), prefix);
        if (isLocal(local, "is") || isLocal(local, "f")) {
            return true;
        }
        if (!valueSeen && isLocal(local, "v")) {
            valueSeen = true; // only the first value element counts
            if (!isBlank(child.child_value())) {
                return true;
            }
        }
    }
    return false;
}

// The serial of an ISO 8601 date, date and time, or time of day; a zone suffix is left out, so
// that the cell shows the wall-clock time written.
std::optional<double> isoToSerial(const char* text, bool date1904) {
    const QString value = QString::fromLatin1(text).trimmed();
    const qsizetype separator = value.indexOf(u'T');
    const bool timeOnly = separator < 0 && value.contains(u':');
    const QString datePart = timeOnly ? QString() : value.left(separator);
    QString timePart = timeOnly ? value : separator < 0 ? QString() : value.mid(separator + 1);
    double days = 0;
    if (!datePart.isEmpty()) {
        const QDate date = QDate::fromString(datePart, Qt::ISODate);
        if (!date.isValid()) {
            return std::nullopt;
        }
        days = dateToSerial(date, date1904);
    }
    if (!timePart.isEmpty()) {
        if (timePart.endsWith(u'Z')) {
            timePart.chop(1);
        } else if (const qsizetype zone =
                       std::max(timePart.lastIndexOf(u'+'), timePart.lastIndexOf(u'-'));
                   zone > 0) {
            timePart.truncate(zone);
        }
        const QTime time = QTime::fromString(timePart, Qt::ISODateWithMs);
        if (!time.isValid()) {
            return std::nullopt;
        }
        days += time.msecsSinceStartOfDay() / 86400000.0;
    }
    return days;
}

// What a shared formula group's entry in the map of groups takes beside its members' slots: the
// entry's node, its key's text and the group.
uint64_t groupEntryMemory(size_t keyLength) {
    constexpr uint64_t kGroupEntry = 128;
    return kGroupEntry + keyLength;
}

} // namespace

SheetModel::SheetModel(WorkbookModel& workbook, std::string part)
    : workbook_(workbook), part_(std::move(part)) {}

pugi::xml_document& SheetModel::doc() {
    return workbook_.package().xml(part_);
}

pugi::xml_node SheetModel::root() {
    return doc().document_element();
}

const char* SheetModel::tag(const char* local) {
    if (!namesKnown_) {
        const pugi::xml_node worksheet = root();
        if (std::strcmp(localName(worksheet), "worksheet") != 0) {
            throw workbook_.unreadablePart(part_, QStringLiteral("does not hold a worksheet"));
        }
        names_ = PartNames(worksheet);
        prefix_ = prefixOf(worksheet);
        namesKnown_ = true;
    }
    // Most parts name their elements without a prefix: no lookup for every cell written.
    return prefix_.empty() ? local : names_(local);
}

void SheetModel::markModified() {
    workbook_.package().markModified(part_);
}

bool SheetModel::isModified() const {
    return workbook_.package().isModified(part_);
}

pugi::xml_node SheetModel::makeCell(int row, int column) {
    if (pugi::xml_node existing = cellNode(row, column)) {
        return existing;
    }
    pugi::xml_node rowNode = makeRow(row);
    const pugi::xml_node next = cellAfter(row, column);
    pugi::xml_node cell =
        next ? rowNode.insert_child_before(tag("c"), next) : rowNode.append_child(tag("c"));
    try {
        indexNewCell(row, column, cell);
    } catch (...) {
        rowNode.remove_child(cell);
        throw;
    }
    char ref[16];
    writeA1(ref, row, column);
    cell.append_attribute("r").set_value(ref);
    // A new cell takes the row's format, or else the column's.
    int style = 0;
    if (rowNode.attribute("customFormat").as_bool()) {
        style = rowNode.attribute("s").as_int();
    } else if (column < int(columnStyles_.size())) {
        style = columnStyles_[size_t(column)];
    }
    if (style > 0) {
        cell.append_attribute("s").set_value(style);
    }
    return cell;
}

CellValue SheetModel::value(int row, int column) {
    const pugi::xml_node cell = cellNode(row, column);
    if (!cell) {
        return {};
    }
    // The type is dispatched on once, and the children looked up only as the type needs them:
    // the cells of a sheet are read a few hundred thousand times in a run (extraction, the chart
    // caches at save).
    const char* type = cell.attribute("t").value();
    const pugi::xml_node v = cell.child(tag("v"));
    const StoredType stored = storedType(type);
    if (stored == StoredType::InlineString) {
        const pugi::xml_node is = cell.child(tag("is"));
        return is ? CellValue::text(stringItemText(is))
                  : (v ? CellValue::text(QString::fromUtf8(v.child_value())) : CellValue());
    }
    if (!v) {
        return stored == StoredType::FormulaText && cell.child(tag("f")) ? CellValue::text({})
                                                                         : CellValue();
    }
    const char* text = v.child_value();
    if (stored != StoredType::FormulaText && isBlank(text)) {
        return {};
    }
    switch (stored) {
    case StoredType::SharedString:
        return CellValue::text(workbook_.sharedStrings().at(std::atoi(text)));
    case StoredType::FormulaText:
        return CellValue::text(QString::fromUtf8(text));
    case StoredType::Boolean:
        return CellValue::boolean(std::atoi(text) != 0 || std::strcmp(text, "true") == 0);
    case StoredType::Error:
        return CellValue::error(QString::fromUtf8(text));
    case StoredType::Date: {
        const std::optional<double> serial = isoToSerial(text, workbook_.date1904());
        return serial ? CellValue::number(*serial) : CellValue::text(QString::fromUtf8(text));
    }
    default:
        break;
    }
    double number = 0;
    const char* end = text + std::strlen(text);
    while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r') {
        ++text;
    }
    if (text < end && *text == '+') {
        ++text;
    }
    std::from_chars(text, end, number);
    return CellValue::number(number);
}

bool SheetModel::lacksFormulaResult(int row, int column) {
    const pugi::xml_node cell = cellNode(row, column);
    if (!cell || !cell.child(tag("f"))) {
        return false;
    }
    const StoredType stored = storedType(cell.attribute("t").value());
    const pugi::xml_node v = cell.child(tag("v"));
    if (stored == StoredType::InlineString) {
        return !v && !cell.child(tag("is"));
    }
    // An empty value of a text result is the empty text; of any other type, no value.
    return !v || (stored != StoredType::FormulaText && isBlank(v.child_value()));
}

int SheetModel::styleOf(int row, int column) {
    if (pugi::xml_node cell = cellNode(row, column)) {
        return cell.attribute("s").as_int();
    }
    if (const RowSlot* slot = rows_.find(row);
        slot != nullptr && slot->node && slot->node.attribute("customFormat").as_bool()) {
        return slot->node.attribute("s").as_int();
    }
    return column < int(columnStyles_.size()) ? columnStyles_[size_t(column)] : 0;
}

void SheetModel::findSharedGroups() {
    ensureIndex();
    // The groups are the file's own formulas, charged with the index that finds them.
    platform::MemoryCharge charge(indexCharge_.use(), 0);
    SharedGroups groups;
    const char* const formulaTag = tag("f");
    WaitCounter wait;
    rows_.each(1, lastRow_, [&](int r, const RowSlot& row) {
        for (const CellSlot& slot : row.cells) {
            wait.step();
            const pugi::xml_node f = slot.node.child(formulaTag);
            if (!f || std::strcmp(f.attribute("t").value(), "shared") != 0) {
                continue;
            }
            const char* si = f.attribute("si").value();
            auto [found, added] = groups.try_emplace(si);
            if (added) {
                charge.hold(charge.bytes() + groupEntryMemory(std::strlen(si)));
            }
            SharedGroup& group = found->second;
            if (f.attribute("ref") && *f.child_value() != '\0') {
                group.master = {f, r, slot.column};
            } else {
                platform::reserveCharged(group.members, group.members.size() + 1, charge);
                group.members.push_back({f, r, slot.column});
            }
        }
    });
    sharedGroups_ = std::move(groups);
    indexCharge_.absorb(std::move(charge));
}

void SheetModel::expandSharedFormula(const std::string& group) {
    // The members take copies of the file's own formula: charged to the part, within what the
    // file justifies, whoever writes the cell that made them written out.
    const platform::MemoryUse::Scope charged(&workbook_.package().memoryOf(part_));
    if (!sharedGroups_) {
        findSharedGroups();
    }
    const auto found = sharedGroups_->find(group);
    if (found == sharedGroups_->end()) {
        return;
    }
    SharedGroup& shared = found->second;
    SharedCell master = shared.master;
    if (master.formula) {
        // Marked first: a save after a stop below writes out the members written out so far.
        markModified();
        const std::string formula = master.formula.child_value();
        // Last first, each member taken off the group once it is written out: stopped at a wait
        // point, the group keeps its master and the members still shared.
        while (!shared.members.empty()) {
            wait_.step();
            const SharedCell& member = shared.members.back();
            const std::string text =
                shiftFormula(formula, member.row - master.row, member.column - master.column);
            pugi::xml_node f = member.formula;
            f.remove_attribute("t");
            f.remove_attribute("si");
            f.remove_attribute("ref");
            f.text().set(text.c_str());
            shared.members.pop_back();
        }
        master.formula.remove_attribute("t");
        master.formula.remove_attribute("si");
        master.formula.remove_attribute("ref");
    }
    const uint64_t memory =
        groupEntryMemory(found->first.size()) + shared.members.capacity() * sizeof(SharedCell);
    indexCharge_.hold(indexCharge_.bytes() - std::min(indexCharge_.bytes(), memory));
    sharedGroups_->erase(found);
}

pugi::xml_node SheetModel::clearContent(pugi::xml_node cell) {
    // The members of a shared formula group keep their formulas, written out before anything of
    // the cell goes.
    if (const pugi::xml_node f = cell.child(tag("f"));
        f && std::strcmp(f.attribute("t").value(), "shared") == 0) {
        expandSharedFormula(f.attribute("si").value());
    }
    // One pass over the children and one over the attributes: a column of thousands of cells is
    // cleared before it is written, most of them formatted blanks with nothing to clear.
    pugi::xml_node extLst;
    for (pugi::xml_node child = cell.first_child(); child;) {
        const pugi::xml_node next = child.next_sibling();
        const char* local = ownName(child.name(), prefix_);
        if (isLocal(local, "f") || isLocal(local, "v") || isLocal(local, "is")) {
            cell.remove_child(child);
        } else if (!extLst && isLocal(local, "extLst")) {
            extLst = child;
        }
        child = next;
    }
    bool type = false, cm = false, vm = false;
    for (pugi::xml_attribute a = cell.first_attribute(); a;) {
        const pugi::xml_attribute next = a.next_attribute();
        const char* name = a.name();
        bool* seen = std::strcmp(name, "t") == 0    ? &type
                     : std::strcmp(name, "cm") == 0 ? &cm
                     : std::strcmp(name, "vm") == 0 ? &vm
                                                    : nullptr;
        if (seen != nullptr && !*seen) {
            *seen = true;
            cell.remove_attribute(a);
        }
        a = next;
    }
    return extLst;
}

bool SheetModel::writeValue(int row, int column, const CellValue& value) {
    ensureIndex();
    wait_.step();
    const CellValue::Kind kind = value.kind();
    if (kind == CellValue::Kind::Empty ||
        (kind == CellValue::Kind::Text && value.toText().isEmpty())) {
        pugi::xml_node cell = cellNode(row, column);
        if (!cell) {
            return false;
        }
        clearContent(cell);
        return true;
    }
    if ((kind == CellValue::Kind::Number || kind == CellValue::Kind::Date) &&
        !std::isfinite(value.toNumber())) {
        throw Error(kRejectedReference,
                    QStringLiteral("The value is not a finite number and cannot be stored."));
    }
    pugi::xml_node cell = makeCell(row, column);
    const pugi::xml_node before = clearContent(cell);
    auto add = [&](const char* name) {
        return before ? cell.insert_child_before(tag(name), before) : cell.append_child(tag(name));
    };
    switch (kind) {
    case CellValue::Kind::Number:
    case CellValue::Kind::Date: {
        char buffer[32];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer - 1, value.toNumber());
        *result.ptr = '\0';
        add("v").text().set(buffer);
        break;
    }
    case CellValue::Kind::Boolean:
        cell.append_attribute("t").set_value("b");
        add("v").text().set(value.toBool() ? "1" : "0");
        break;
    case CellValue::Kind::Error:
        cell.append_attribute("t").set_value("e");
        add("v").text().set(value.toText().toUtf8().constData());
        break;
    default: {
        cell.append_attribute("t").set_value("inlineStr");
        pugi::xml_node t = add("is").append_child(tag("t"));
        // A cell holds no more: a longer text is cut where a spreadsheet program would cut it.
        const QString text = withinCellText(value.toText());
        if (text.front().isSpace() || text.back().isSpace() || text.contains(u'\n')) {
            t.append_attribute("xml:space").set_value("preserve");
        }
        t.text().set(encodeCellText(text).c_str());
        break;
    }
    }
    return true;
}

void SheetModel::setValue(int row, int column, const CellValue& value) {
    if (writeValue(row, column, value)) {
        markModified();
    }
}

void SheetModel::setStyle(int row, int column, int xf) {
    pugi::xml_node cell = makeCell(row, column);
    pugi::xml_attribute s = cell.attribute("s");
    if (!s) {
        s = cell.append_attribute("s");
    }
    s.set_value(xf);
    markModified();
}

CellRect SheetModel::usedRange() {
    ensureIndex();
    const auto used = [&](pugi::xml_node cell) {
        return cell && (hasContent(cell, prefix_) || cell.attribute("s").as_int() != 0);
    };
    // Only a row's outermost used cells bound the range: each row is searched from both ends, so
    // the cells between them are not visited (the range is asked of sheets of hundreds of
    // thousands of cells, twice when a worksheet is initialised and again at save).
    CellRect rect{0, 0, 0, 0};
    rows_.each(1, lastRow_, [&](int r, const RowSlot& row) {
        wait_.step();
        const std::vector<CellSlot>& cells = row.cells;
        size_t first = 0;
        while (first < cells.size() && !used(cells[first].node)) {
            ++first;
        }
        if (first >= cells.size()) {
            return;
        }
        size_t last = cells.size() - 1;
        while (last > first && !used(cells[last].node)) {
            --last;
        }
        const int firstColumn = cells[first].column;
        const int lastColumn = cells[last].column;
        if (rect.firstRow == 0) {
            rect = {r, firstColumn, r, lastColumn};
        }
        rect.firstColumn = std::min(rect.firstColumn, firstColumn);
        rect.lastColumn = std::max(rect.lastColumn, lastColumn);
        rect.lastRow = r;
    });
    if (rect.firstRow == 0) {
        return CellRect{};
    }
    return rect;
}

bool SheetModel::hasFormulas() {
    if (!workbook_.package().isParsed(part_)) {
        return textMarks().formulas; // a false find only sets recalculation
    }
    ensureIndex();
    return formulas_;
}

const SheetTextMarks& SheetModel::textMarks() {
    return workbook_.textMarks(part_);
}

bool SheetModel::mayReferTo(int worksheet) {
    if (workbook_.package().isParsed(part_)) {
        return true;
    }
    return worksheet < 0 || worksheet >= workbook_.worksheetCount() ||
           textMarks().mayName(workbook_.sheetNameFinder(), size_t(worksheet));
}

pugi::xml_node SheetModel::childInOrder(const char* name) {
    static const char* const order[] = {"sheetPr",
                                        "dimension",
                                        "sheetViews",
                                        "sheetFormatPr",
                                        "cols",
                                        "sheetData",
                                        "sheetCalcPr",
                                        "sheetProtection",
                                        "protectedRanges",
                                        "scenarios",
                                        "autoFilter",
                                        "sortState",
                                        "dataConsolidate",
                                        "customSheetViews",
                                        "mergeCells",
                                        "phoneticPr",
                                        "conditionalFormatting",
                                        "dataValidations",
                                        "hyperlinks",
                                        "printOptions",
                                        "pageMargins",
                                        "pageSetup",
                                        "headerFooter",
                                        "rowBreaks",
                                        "colBreaks",
                                        "customProperties",
                                        "cellWatches",
                                        "ignoredErrors",
                                        "smartTags",
                                        "drawing",
                                        "legacyDrawing",
                                        "legacyDrawingHF",
                                        "drawingHF",
                                        "picture",
                                        "oleObjects",
                                        "controls",
                                        "webPublishItems",
                                        "tableParts",
                                        "extLst"};
    pugi::xml_node worksheet = root();
    if (pugi::xml_node existing = worksheet.child(tag(name))) {
        return existing;
    }
    bool after = false;
    for (const char* candidate : order) {
        if (after) {
            if (pugi::xml_node later = worksheet.child(tag(candidate))) {
                return worksheet.insert_child_before(tag(name), later);
            }
        } else if (std::strcmp(candidate, name) == 0) {
            after = true;
        }
    }
    return worksheet.append_child(tag(name));
}

void SheetModel::prepareSave() {
    if (!isModified() || !indexed_) {
        return;
    }
    const CellRect used = usedRange();
    QString ref = cellRef(used.firstRow, used.firstColumn);
    if (used.lastRow != used.firstRow || used.lastColumn != used.firstColumn) {
        ref += u':' + cellRef(used.lastRow, used.lastColumn);
    }
    pugi::xml_node dimension = childInOrder("dimension");
    dimension.remove_attribute("ref");
    dimension.append_attribute("ref").set_value(ref.toUtf8().constData());
}

} // namespace workbook::detail
