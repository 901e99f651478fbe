/*
 * Builds a graph of what each formula and defined name reads, marks stale those reached from
 * changed cells, and strips the stored results of stale formula cells. readNames must come before
 * readSheet, since readWord records a name's use only when names_ already holds it. After every
 * sheet is read, markStale runs, then dropResults. Each formula or name is a node in nodes_. The
 * blocks it reads, and a formula's own cells, go into index_ under that node. targets_ ties cells
 * to nodes, and parts_ keeps each sheet part's contiguous range of targets_. All memory is charged
 * to charge_.
 */
#include "workbook/detail/FormulaGraph.h"

#include "workbook/SheetName.h"
#include "workbook/WaitHook.h"
#include "workbook/detail/A1Reference.h"
#include "workbook/detail/ChangedCells.h"
#include "workbook/detail/WorkbookModel.h"
#include "workbook/detail/XmlEdit.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace workbook::detail {

namespace {

// What an entry of a table by name (a defined name, a shared formula) takes beside its text.
constexpr uint64_t kEntryMemory = 64;

// The span of rows (or columns) between a reference's two ends, moved by the reach where they
// are relative; empty (low > high) when it lies off the sheet.
std::pair<int, int> spanOf(int first, bool firstAbsolute, int last, bool lastAbsolute, int low,
                           int high, int limit) {
    // Relative ends move by the reach and absolute ends stay put. For example, rows 2 and 5 both
    // relative with reach 0..3 give lows 2 and 5 and highs 5 and 8, so the span is {2, 8}.
    const int firstLow = firstAbsolute ? first : first + low;
    const int firstHigh = firstAbsolute ? first : first + high;
    const int lastLow = lastAbsolute ? last : last + low;
    const int lastHigh = lastAbsolute ? last : last + high;
    // Taking the min of the low ends and the max of the high ends also handles reversed ends such
    // as B5:B2. Clamping to 1..limit leaves low > high only when the whole span is off the sheet.
    return {std::max(1, std::min(firstLow, lastLow)),
            std::min(limit, std::max(firstHigh, lastHigh))};
}

std::optional<CellRect> blockOf(const Reference& r, const SharedReach& reach) {
    // A whole-column reference spans every row, and a whole-row reference spans every column.
    const auto rows = r.kind == Reference::Kind::Columns
                          ? std::pair<int, int>(1, kMaxRows)
                          : spanOf(r.firstRow, r.firstRowAbs, r.lastRow, r.lastRowAbs, reach.rowLow,
                                   reach.rowHigh, kMaxRows);
    const auto columns = r.kind == Reference::Kind::Rows
                             ? std::pair<int, int>(1, kMaxColumns)
                             : spanOf(r.firstCol, r.firstColAbs, r.lastCol, r.lastColAbs,
                                      reach.columnLow, reach.columnHigh, kMaxColumns);
    if (rows.first > rows.second || columns.first > columns.second) {
        return std::nullopt;
    }
    return CellRect{rows.first, columns.first, rows.second, columns.second};
}

// The block a "ref" attribute names ("B2:B40"), or the cell itself.
CellRect blockOrCell(const char* ref, const CellRect& cell) {
    const std::optional<Reference> r = parseReference(ref);
    // A single cell or an unparsable ref falls back to the cell; an empty reach applies no shift,
    // and a block off the sheet also gives the cell.
    if (!r || r->kind != Reference::Kind::Area) {
        return cell;
    }
    return blockOf(*r, {}).value_or(cell);
}

// Whether a word is `upper` in any case of a..z.
bool sameAZ(std::string_view word, std::string_view upper) {
    return word.size() == upper.size() &&
           std::equal(word.begin(), word.end(), upper.begin(), [](char a, char b) {
               // Only `word` is folded, so `upper` must already be in capitals: "Indirect" matches
               // "INDIRECT".
               return (a >= 'a' && a <= 'z' ? char(a - 'a' + 'A') : a) == b;
           });
}

// Removes a formula cell's stored result (its value, and the type of the value).
bool dropResult(pugi::xml_node cell) {
    bool dropped = false;
    for (pugi::xml_node item = cell.first_child(); item;) {
        // The next sibling is taken before removal, because a removed item has no siblings to step
        // to.
        const pugi::xml_node next = item.next_sibling();
        if (isNamed(item, "v") || isNamed(item, "is")) {
            cell.remove_child(item);
            dropped = true;
        }
        item = next;
    }
    if (const pugi::xml_attribute type = cell.attribute("t")) {
        cell.remove_attribute(type);
        dropped = true;
    }
    // Reports whether anything was removed, so that only parts actually changed are marked
    // modified.
    return dropped;
}

} // namespace

void ArrayBlocks::add(const CellRect& block, uint32_t node) {
    // charged_ is the peak count: at() erases passed blocks and clear() does not reset charged_,
    // so the charge rises only when more blocks are held at once than ever before.
    if (byFirstColumn_.size() == charged_) {
        charge_.hold(charge_.bytes() + kEntryMemory);
        ++charged_;
    }
    // A block starting in the same first column as one still held replaces it.
    byFirstColumn_[block.firstColumn] = {block.firstRow, block.lastRow, block.lastColumn, node};
}

std::optional<uint32_t> ArrayBlocks::at(int row, int column) {
    while (!byFirstColumn_.empty()) {
        // upper_bound finds the first block starting after the column, and stepping back gives the
        // one starting nearest at or before it. With blocks at columns 2 and 5, column 4 steps
        // back from 5 to 2.
        auto found = byFirstColumn_.upper_bound(column);
        if (found == byFirstColumn_.begin()) {
            return std::nullopt;
        }
        --found;
        const Block& block = found->second;
        if (block.lastRow < row) {
            byFirstColumn_.erase(found); // the cells come in the order of the sheet: it is passed
            // After an erase, the search runs again and may find a block starting further left.
            continue;
        }
        if (row < block.firstRow || block.lastColumn < column) {
            return std::nullopt;
        }
        return block.node;
    }
    return std::nullopt;
}

FormulaGraph::FormulaGraph(WorkbookModel& workbook)
    : workbook_(workbook), charge_(&workbook.package().ledger().use(
                                       QStringLiteral("the inputs of the formulas of the part %1")
                                           .arg(QString::fromStdString(workbook.workbookPart()))),
                                   0),
      index_(charge_), arrays_(charge_) {}

uint32_t FormulaGraph::addNode(int worksheet, const CellRect& cells) {
    // The slot is charged before push_back, so the vector never grows uncharged.
    grow(nodes_);
    nodes_.push_back(Node{worksheet, cells, kNoName, false});
    const uint32_t node = uint32_t(nodes_.size() - 1);
    // Indexing a formula's own cells makes a stale formula stale its readers when markStale meets
    // those cells. A name has no cells and is not indexed.
    if (worksheet >= 0) {
        index_.add(worksheet, cells, node);
    }
    return node;
}

void FormulaGraph::addTarget(uint32_t node, pugi::xml_node cell) {
    grow(targets_);
    targets_.push_back({node, cell});
}

void FormulaGraph::readsAnything(uint32_t node) {
    grow(readAnything_);
    readAnything_.push_back(node);
}

std::optional<int> FormulaGraph::worksheetNamed(const std::string& name) {
    // A one-entry cache: successive references to the same sheet skip findSheet, and a sheet not
    // found is cached as nullopt too.
    if (!lastName_ || *lastName_ != name) {
        lastWorksheet_ = workbook_.findSheet(QString::fromStdString(name));
        lastName_ = name;
    }
    return lastWorksheet_;
}

void FormulaGraph::readInputs(uint32_t node, std::string_view formula, int host,
                              const SharedReach& reach) {
    // Name nodes have worksheet -1. `reach` is held by reference and outlives readFormula, which
    // uses it only during this call.
    Reading reading{node, host, reach, nodes_[node].worksheet < 0, false};
    // One pointer captured: the reader's functions are made without taking memory.
    readFormula(formula, FormulaReader{
                             [this, r = &reading](const Reference& ref) { readReference(*r, ref); },
                             [this, r = &reading](std::string_view word, FormulaWord kind) {
                                 readWord(*r, word, kind);
                             }});
    if (reading.anything) {
        readsAnything(node);
    }
}

void FormulaGraph::readReference(Reading& reading, const Reference& r) {
    // An external reference, or an unqualified one where there is no host sheet (a name without
    // localSheetId), cannot be placed, so the node counts as reading anything.
    if (r.foreign || (!r.qualified && reading.host < 0)) {
        reading.anything = true;
        return;
    }
    // A sheet the workbook does not hold changes nothing here.
    const std::optional<int> sheet = r.qualified ? worksheetNamed(r.sheet) : reading.host;
    const std::optional<CellRect> block = blockOf(r, reading.reach);
    if (!sheet || !block) {
        return;
    }
    // A change meeting this block will later stale the node. For names, nameSheets_ also records
    // the sheet, for sheetsNamesRead.
    index_.add(*sheet, *block, reading.node);
    if (reading.name) {
        grow(nameSheets_);
        nameSheets_.emplace_back(reading.node, *sheet);
    }
}

void FormulaGraph::readWord(Reading& reading, std::string_view word, FormulaWord kind) {
    switch (kind) {
    case FormulaWord::Function:
        reading.anything = reading.anything || sameAZ(word, "INDIRECT") || sameAZ(word, "OFFSET");
        break;
    case FormulaWord::Table:
        reading.anything = true;
        break;
    case FormulaWord::Error:
        reading.anything = reading.anything || sameAZ(word, "#REF!");
        break;
    case FormulaWord::Name:
        if (!names_.empty()) {
            const auto found = names_.find(sheetNameKey(word));
            if (found != names_.end()) {
                // uses_ may hold duplicate pairs; markStale's equal_range walks them all.
                grow(uses_);
                uses_.emplace_back(found->second, reading.node);
            }
        }
        break;
    }
}

void FormulaGraph::readNames() {
    const pugi::xml_node workbook =
        workbook_.package().xml(workbook_.workbookPart()).document_element();
    const std::vector<pugi::xml_node> names =
        children(child(workbook, "definedNames"), "definedName");
    // All names are charged at once, up front.
    charge_.hold(charge_.bytes() + names.size() * kEntryMemory);
    // A defined name is found in any case and normalization, as sheet names are; names whose
    // keys are equal share their place, so that a formula using one reads them all.
    const auto keyOf = [](const pugi::xml_node& name) {
        return sheetNameKey(std::string_view(name.attribute("name").value()));
    };
    // Every name first, so that a name may use one defined after it.
    for (const pugi::xml_node& name : names) {
        // emplace keeps the first entry for a key, so places stay dense. For example, "Sales",
        // "sales", "Cost" give Sales 0 and Cost 1; the size 1 read for "sales" is discarded.
        names_.emplace(keyOf(name), uint32_t(names_.size()));
    }
    for (const pugi::xml_node& name : names) {
        const uint32_t node = addNode(-1, CellRect{});
        // Each definedName gets its own node, but nodes with equal keys share one name place.
        // Whichever of them goes stale stales every user of that place.
        nodes_[node].name = names_.at(keyOf(name));
        const pugi::xml_attribute scope = name.attribute("localSheetId");
        // localSheetId is a tab position, mapped to a worksheet index; without it, host is -1.
        const int host = scope ? workbook_.worksheetOfTab(scope.as_int()) : -1;
        readInputs(node, name.child_value(), host, {});
    }
}

std::vector<char> FormulaGraph::sheetsNamesRead() const {
    std::vector<char> read(size_t(workbook_.worksheetCount()), 0);
    // Indexed by worksheet, so every worksheet stored by readReference must be below
    // worksheetCount.
    for (const auto& [node, worksheet] : nameSheets_) {
        read[size_t(worksheet)] = 1;
    }
    return read;
}

bool FormulaGraph::nameReadsAnything() const {
    // Only name nodes count here; formula nodes are also in readAnything_.
    return std::any_of(readAnything_.begin(), readAnything_.end(),
                       [this](uint32_t node) { return nodes_[node].worksheet < 0; });
}

void FormulaGraph::readCell(int worksheet, pugi::xml_node cell, pugi::xml_node formula, int row,
                            int column) {
    const CellRect own{row, column, row, column};
    const char* type = formula.attribute("t").value();
    if (std::strcmp(type, "shared") == 0) {
        std::string group = formula.attribute("si").value();
        const pugi::xml_attribute ref = formula.attribute("ref");
        // A cell without a ref or formula text only points at its group. If the group's first cell
        // is not yet seen, the cell waits in orphans_ until the sheet ends.
        if (!ref || *formula.child_value() == '\0') {
            const auto found = groups_.find(group);
            if (found != groups_.end()) {
                addTarget(found->second, cell);
            } else {
                grow(orphans_);
                orphans_.push_back({std::move(group), cell, own});
            }
            return;
        }
        // The group's first cell holds its formula, written as seen from there.
        const CellRect block = blockOrCell(ref.value(), own);
        const uint32_t node = addNode(worksheet, block);
        // The reach runs from this cell to the block's edges. For a group B2:B40 read at B2, rows
        // reach 0..38 and columns 0..0, so a relative A2 reads rows 2..40.
        readInputs(node, formula.child_value(), worksheet,
                   SharedReach{block.firstRow - row, block.lastRow - row,
                               block.firstColumn - column, block.lastColumn - column});
        charge_.hold(charge_.bytes() + kEntryMemory + group.size());
        // A later first cell with the same "si" replaces the group's node for the cells after it.
        groups_[std::move(group)] = node;
        addTarget(node, cell);
        return;
    }
    const bool array = std::strcmp(type, "array") == 0;
    const CellRect cells = array ? blockOrCell(formula.attribute("ref").value(), own) : own;
    const uint32_t node = addNode(worksheet, cells);
    if (array) {
        // The block's other cells carry no formula and are found again through arrays_.at in
        // readSheet.
        arrays_.add(cells, node);
    }
    if (std::strcmp(type, "dataTable") == 0) {
        readsAnything(node); // its inputs are the cells of a what-if table
    } else {
        readInputs(node, formula.child_value(), worksheet, {});
    }
    addTarget(node, cell);
}

void FormulaGraph::readSheet(int worksheet) {
    SheetModel& sheet = workbook_.sheet(worksheet);
    // Such a sheet gets no parts_ entry, so dropResults never touches it.
    if (!sheet.hasFormulas()) {
        return; // a block the run filled holds no formula: nothing of it can be stale
    }
    const auto charged = workbook_.chargeTo(worksheet);
    const pugi::xml_node sheetData = child(sheet.doc().document_element(), "sheetData");
    // The end is filled in after the loop; targets added meanwhile form this part's contiguous
    // range.
    parts_.push_back({sheet.part(), targets_.size(), 0});
    // Group indexes and array blocks belong to one sheet, so each sheet starts empty.
    groups_.clear();
    orphans_.clear();
    arrays_.clear();
    WaitCounter wait;
    int rowNumber = 0;
    for (pugi::xml_node row = sheetData.first_child(); row; row = row.next_sibling()) {
        if (!isNamed(row, "row")) {
            continue;
        }
        const pugi::xml_attribute r = row.attribute("r");
        // A row without "r" follows the one before, e.g. r=5 then an unnamed row gives 6; values
        // are clamped into 1..kMaxRows.
        rowNumber = std::clamp(r ? r.as_int() : rowNumber + 1, 1, kMaxRows);
        int column = 0;
        for (pugi::xml_node cell = row.first_child(); cell; cell = cell.next_sibling()) {
            wait.step();
            if (!isNamed(cell, "c")) {
                continue;
            }
            int cellRow = 0;
            int cellColumn = 0;
            const bool named = parseA1(cell.attribute("r").value(), cellRow, cellColumn);
            // A cell without "r" takes the next column, capped at kMaxColumns; column restarts at
            // 0 on each row.
            column = named ? cellColumn : std::min(column + 1, kMaxColumns);
            const int rowOfCell = named ? cellRow : rowNumber;
            if (const pugi::xml_node formula = child(cell, "f")) {
                readCell(worksheet, cell, formula, rowOfCell, column);
            } else if (const std::optional<uint32_t> array = arrays_.at(rowOfCell, column)) {
                addTarget(*array, cell);
            }
        }
    }
    // A cell of a group whose first cell comes after it, or never: without its formula, it
    // counts as reading anything.
    for (const Orphan& orphan : orphans_) {
        const auto found = groups_.find(orphan.group);
        if (found != groups_.end()) {
            addTarget(found->second, orphan.cell);
            continue;
        }
        // A group never given its first cell gets a node of the orphan's own cell that reads
        // anything, so it goes stale on every markStale.
        const uint32_t node = addNode(worksheet, orphan.own);
        readsAnything(node);
        addTarget(node, orphan.cell);
    }
    parts_.back().end = targets_.size();
}

void FormulaGraph::markStale(const ChangedCells& changed) {
    if (changed.isEverything()) {
        // With everything changed, every node is marked directly and nothing needs propagating.
        for (Node& node : nodes_) {
            node.stale = true;
        }
        return;
    }
    index_.build();
    // uses_ is sorted by name place so that equal_range can find each name's users.
    std::sort(uses_.begin(), uses_.end());
    std::vector<uint32_t> pending; // stale, their readers not yet marked
    // A node is pushed only when first marked, so each node is expanded once and cycles end.
    const std::function<void(uint32_t)> stale = [&](uint32_t node) {
        if (!nodes_[node].stale) {
            nodes_[node].stale = true;
            platform::reserveCharged(pending, pending.size() + 1, charge_);
            pending.push_back(node);
        }
    };
    WaitCounter wait;
    // Nodes that read anything go stale whatever the change.
    for (const uint32_t node : readAnything_) {
        stale(node);
    }
    for (const auto& [worksheet, blocks] : changed.blocks()) {
        for (const CellRect& block : blocks) {
            wait.step();
            // meet calls `stale` for every node whose indexed block meets the changed block.
            index_.meet(worksheet, block, stale);
        }
    }
    while (!pending.empty()) {
        wait.step();
        const Node node = nodes_[pending.back()];
        pending.pop_back();
        if (node.worksheet >= 0) {
            // A stale formula's own cells now hold a stale result, so readers of those cells go
            // stale in turn.
            index_.meet(node.worksheet, node.cells, stale);
        }
        if (node.name != kNoName) {
            const auto users = std::equal_range(
                uses_.begin(), uses_.end(), std::pair<uint32_t, uint32_t>(node.name, 0),
                [](const auto& a, const auto& b) { return a.first < b.first; });
            for (auto use = users.first; use != users.second; ++use) {
                stale(use->second);
            }
        }
    }
}

void FormulaGraph::dropResults() {
    for (const PartTargets& part : parts_) {
        bool dropped = false;
        for (size_t i = part.first; i < part.end; ++i) {
            if (nodes_[targets_[i].node].stale) {
                // dropResult comes first, so it runs for every stale target even after `dropped`
                // is true.
                dropped = dropResult(targets_[i].cell) || dropped;
            }
        }
        // Only a part that lost a result is marked modified.
        if (dropped) {
            workbook_.package().markModified(part.part);
        }
    }
}

} // namespace workbook::detail
