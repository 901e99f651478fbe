#include "workbook/detail/StaleResults.h"

#include "workbook/WaitHook.h"
#include "workbook/detail/A1Reference.h"
#include "workbook/detail/BlockIndex.h"
#include "workbook/detail/ChangedCells.h"
#include "workbook/detail/FormulaRefs.h"
#include "workbook/detail/WorkbookModel.h"
#include "workbook/detail/XmlEdit.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace workbook::detail {

namespace {

constexpr uint32_t kNoName = UINT32_MAX;
// What a defined name takes in the table of names beside its text.
constexpr uint64_t kNameMemory = 64;

// How far the relative parts of a formula's references reach past those written: for a formula
// shared by a block of cells, from its own cell to the block's edges.
struct Spread {
    int rowLow = 0;
    int rowHigh = 0;
    int columnLow = 0;
    int columnHigh = 0;
};

// The span of rows (or columns) between a reference's two ends, moved by the spread where they
// are relative; empty (low > high) when it lies off the sheet.
std::pair<int, int> spanOf(int first, bool firstAbsolute, int last, bool lastAbsolute, int low,
                           int high, int limit) {
    const int firstLow = firstAbsolute ? first : first + low;
    const int firstHigh = firstAbsolute ? first : first + high;
    const int lastLow = lastAbsolute ? last : last + low;
    const int lastHigh = lastAbsolute ? last : last + high;
    return {std::max(1, std::min(firstLow, lastLow)),
            std::min(limit, std::max(firstHigh, lastHigh))};
}

std::optional<CellRect> blockOf(const Reference& r, const Spread& spread) {
    const auto rows = r.kind == Reference::Kind::Columns
                          ? std::pair<int, int>(1, kMaxRows)
                          : spanOf(r.firstRow, r.firstRowAbs, r.lastRow, r.lastRowAbs,
                                   spread.rowLow, spread.rowHigh, kMaxRows);
    const auto columns = r.kind == Reference::Kind::Rows
                             ? std::pair<int, int>(1, kMaxColumns)
                             : spanOf(r.firstCol, r.firstColAbs, r.lastCol, r.lastColAbs,
                                      spread.columnLow, spread.columnHigh, kMaxColumns);
    if (rows.first > rows.second || columns.first > columns.second) {
        return std::nullopt;
    }
    return CellRect{rows.first, columns.first, rows.second, columns.second};
}

// The block a "ref" attribute names ("B2:B40"), or the cell itself.
CellRect blockOrCell(const char* ref, const CellRect& cell) {
    const std::optional<Reference> r = parseReference(ref);
    if (!r || r->kind != Reference::Kind::Area) {
        return cell;
    }
    return blockOf(*r, {}).value_or(cell);
}

std::string upperAZ(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') {
            c = char(c - 'a' + 'A');
        }
    }
    return upper;
}

// Whether a word is `upper` in any case of a..z.
bool sameAZ(std::string_view word, std::string_view upper) {
    return word.size() == upper.size() &&
           std::equal(word.begin(), word.end(), upper.begin(), [](char a, char b) {
               return (a >= 'a' && a <= 'z' ? char(a - 'a' + 'A') : a) == b;
           });
}

// Removes a formula cell's stored result (its value, and the type of the value).
bool dropResult(pugi::xml_node cell) {
    bool dropped = false;
    for (pugi::xml_node item = cell.first_child(); item;) {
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
    return dropped;
}

// The formulas of the worksheets read and the defined names, with what each reads: a formula
// (or a formula shared by a block of cells, or an array formula) reads the blocks its references
// name and the names it uses, and its own cells (a formula moved with its rows may read its own
// place); a name reads its references and names.
class FormulaGraph {
public:
    explicit FormulaGraph(WorkbookModel& workbook)
        : workbook_(workbook),
          charge_(&workbook.package().ledger().use(
                      QStringLiteral("the inputs of the formulas of the part %1")
                          .arg(QString::fromStdString(workbook.workbookPart()))),
                  0),
          index_(charge_) {}

    void readNames();
    // The worksheets the defined names read (true at the worksheet's index), and whether one of
    // them may read any cell.
    std::vector<char> sheetsNamesRead() const;
    bool nameReadsAnything() const;
    // The formulas of a worksheet's part.
    void readSheet(int worksheet);
    // Marks stale every formula and name that reads a changed cell, or a stale formula or name.
    void spread(const ChangedCells& changed);
    void dropResults();

private:
    struct Node {
        int worksheet = -1; // -1 for a defined name
        CellRect cells;
        uint32_t name = kNoName; // of a defined name, its place in names_
        bool stale = false;
    };
    // A cell whose result is its node's.
    struct Target {
        uint32_t node = 0;
        pugi::xml_node cell;
    };
    struct PartTargets {
        std::string part;
        size_t first = 0;
        size_t end = 0;
    };

    // What a formula being read has shown so far.
    struct Reading {
        uint32_t node = 0;
        int host = -1;
        const Spread& spread;
        bool name = false;
        bool anything = false;
    };

    uint32_t addNode(int worksheet, const CellRect& cells);
    void addTarget(uint32_t node, pugi::xml_node cell);
    void readsAnything(uint32_t node);
    // Reads a formula of the node, whose references without a sheet are on `host` (-1: none).
    // INDIRECT and OFFSET read cells their arguments do not name: anything.
    void readInputs(uint32_t node, std::string_view formula, int host, const Spread& spread);
    void readReference(Reading& reading, const Reference& r);
    void readWord(Reading& reading, std::string_view word, FormulaWord kind);
    void readCell(int worksheet, pugi::xml_node cell, pugi::xml_node formula, int row, int column);
    std::optional<int> worksheetNamed(const std::string& name);
    template <typename T> void grow(std::vector<T>& v) {
        platform::reserveCharged(v, v.size() + 1, charge_);
    }

    WorkbookModel& workbook_;
    platform::MemoryCharge charge_;
    BlockIndex index_;
    std::vector<Node> nodes_;
    std::vector<uint32_t> readAnything_;
    std::unordered_map<std::string, uint32_t> names_;  // by name in upper case a..z
    std::vector<std::pair<uint32_t, uint32_t>> uses_;  // (name, node using it)
    std::vector<std::pair<uint32_t, int>> nameSheets_; // (name's node, worksheet it reads)
    std::vector<Target> targets_;
    std::vector<PartTargets> parts_;
    // The shared formulas of the sheet being read, by index, and their cells seen before them.
    std::unordered_map<std::string, uint32_t> groups_;
    struct Orphan {
        std::string group;
        pugi::xml_node cell;
        CellRect own;
    };
    std::vector<Orphan> orphans_;
    std::optional<std::string> lastName_;
    std::optional<int> lastWorksheet_;
};

uint32_t FormulaGraph::addNode(int worksheet, const CellRect& cells) {
    grow(nodes_);
    nodes_.push_back(Node{worksheet, cells, kNoName, false});
    const uint32_t node = uint32_t(nodes_.size() - 1);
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
    if (!lastName_ || *lastName_ != name) {
        lastWorksheet_ = workbook_.findSheet(QString::fromStdString(name));
        lastName_ = name;
    }
    return lastWorksheet_;
}

void FormulaGraph::readInputs(uint32_t node, std::string_view formula, int host,
                              const Spread& spread) {
    Reading reading{node, host, spread, nodes_[node].worksheet < 0, false};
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
    if (r.foreign || (!r.qualified && reading.host < 0)) {
        reading.anything = true;
        return;
    }
    // A sheet the workbook does not hold changes nothing here.
    const std::optional<int> sheet = r.qualified ? worksheetNamed(r.sheet) : reading.host;
    const std::optional<CellRect> block = blockOf(r, reading.spread);
    if (!sheet || !block) {
        return;
    }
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
            const auto found = names_.find(upperAZ(word));
            if (found != names_.end()) {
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
    charge_.hold(charge_.bytes() + names.size() * kNameMemory);
    // Every name first, so that a name may use one defined after it.
    for (const pugi::xml_node& name : names) {
        names_.emplace(upperAZ(name.attribute("name").value()), uint32_t(names_.size()));
    }
    for (const pugi::xml_node& name : names) {
        const uint32_t node = addNode(-1, CellRect{});
        nodes_[node].name = names_.at(upperAZ(name.attribute("name").value()));
        const pugi::xml_attribute scope = name.attribute("localSheetId");
        const int host = scope ? workbook_.worksheetOfTab(scope.as_int()) : -1;
        readInputs(node, name.child_value(), host, {});
    }
}

std::vector<char> FormulaGraph::sheetsNamesRead() const {
    std::vector<char> read(size_t(workbook_.worksheetCount()), 0);
    for (const auto& [node, worksheet] : nameSheets_) {
        read[size_t(worksheet)] = 1;
    }
    return read;
}

bool FormulaGraph::nameReadsAnything() const {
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
        if (!ref || *formula.child_value() == '\0') {
            const auto found = groups_.find(group);
            if (found != groups_.end()) {
                addTarget(found->second, cell);
            } else {
                orphans_.push_back({std::move(group), cell, own});
            }
            return;
        }
        // The group's first cell holds its formula, written as seen from there.
        const CellRect block = blockOrCell(ref.value(), own);
        const uint32_t node = addNode(worksheet, block);
        readInputs(node, formula.child_value(), worksheet,
                   Spread{block.firstRow - row, block.lastRow - row, block.firstColumn - column,
                          block.lastColumn - column});
        groups_[std::move(group)] = node;
        addTarget(node, cell);
        return;
    }
    const bool array = std::strcmp(type, "array") == 0;
    const uint32_t node =
        addNode(worksheet, array ? blockOrCell(formula.attribute("ref").value(), own) : own);
    if (std::strcmp(type, "dataTable") == 0) {
        readsAnything(node); // its inputs are the cells of a what-if table
    } else {
        readInputs(node, formula.child_value(), worksheet, {});
    }
    addTarget(node, cell);
}

void FormulaGraph::readSheet(int worksheet) {
    SheetModel& sheet = workbook_.sheet(worksheet);
    const auto charged = workbook_.chargeTo(worksheet);
    const pugi::xml_node sheetData = child(sheet.doc().document_element(), "sheetData");
    parts_.push_back({sheet.part(), targets_.size(), 0});
    groups_.clear();
    orphans_.clear();
    WaitCounter wait;
    int rowNumber = 0;
    for (pugi::xml_node row = sheetData.first_child(); row; row = row.next_sibling()) {
        if (!isNamed(row, "row")) {
            continue;
        }
        const pugi::xml_attribute r = row.attribute("r");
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
            column = named ? cellColumn : std::min(column + 1, kMaxColumns);
            if (const pugi::xml_node formula = child(cell, "f")) {
                readCell(worksheet, cell, formula, named ? cellRow : rowNumber, column);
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
        const uint32_t node = addNode(worksheet, orphan.own);
        readsAnything(node);
        addTarget(node, orphan.cell);
    }
    parts_.back().end = targets_.size();
}

void FormulaGraph::spread(const ChangedCells& changed) {
    index_.build();
    std::sort(uses_.begin(), uses_.end());
    std::vector<uint32_t> pending; // stale, their readers not yet marked
    const std::function<void(uint32_t)> stale = [&](uint32_t node) {
        if (!nodes_[node].stale) {
            nodes_[node].stale = true;
            platform::reserveCharged(pending, pending.size() + 1, charge_);
            pending.push_back(node);
        }
    };
    const auto drain = [&] {
        while (!pending.empty()) {
            const Node node = nodes_[pending.back()];
            pending.pop_back();
            if (node.worksheet >= 0) {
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
    };
    if (changed.isEverything()) {
        for (uint32_t node = 0; node < nodes_.size(); ++node) {
            nodes_[node].stale = true;
        }
        return;
    }
    for (const uint32_t node : readAnything_) {
        stale(node);
    }
    drain();
    WaitCounter wait;
    for (const auto& [worksheet, blocks] : changed.blocks()) {
        for (const CellRect& block : blocks) {
            wait.step();
            index_.meet(worksheet, block, stale);
            drain();
        }
    }
}

void FormulaGraph::dropResults() {
    for (const PartTargets& part : parts_) {
        bool dropped = false;
        for (size_t i = part.first; i < part.end; ++i) {
            if (nodes_[targets_[i].node].stale) {
                dropped = dropResult(targets_[i].cell) || dropped;
            }
        }
        if (dropped) {
            workbook_.package().markModified(part.part);
        }
    }
}

// Reads the formulas of every worksheet part that may read a changed cell: a part already
// parsed, a part of a worksheet whose cells changed, a part whose text may name a worksheet whose
// cells may change (a worksheet read joins them), and, once a defined name may read such a
// worksheet, every part with formulas (any formula may use the name). Each worksheet reached
// looks only at the parts its name's needle may stand in.
void readSheetsThatMayRead(WorkbookModel& workbook, const ChangedCells& changed,
                           FormulaGraph& graph) {
    struct SheetPart {
        std::vector<int> worksheets;
        bool read = false;
    };
    std::map<std::string, SheetPart, PartNameLess> byName;
    for (int i = 0; i < workbook.worksheetCount(); ++i) {
        byName[workbook.sheet(i).part()].worksheets.push_back(i);
    }
    const size_t sheets = size_t(workbook.worksheetCount());
    std::vector<char> reached(sheets, 0);
    std::vector<int> queue;
    const auto reach = [&](int worksheet) {
        if (reached[size_t(worksheet)] == 0) {
            reached[size_t(worksheet)] = 1;
            queue.push_back(worksheet);
        }
    };
    const auto read = [&](SheetPart& part) {
        if (!part.read) {
            part.read = true;
            graph.readSheet(part.worksheets.front());
            for (const int worksheet : part.worksheets) {
                reach(worksheet);
            }
        }
    };

    // The parts not parsed that hold formulas, by the needles of the sheet names their texts
    // may name; those with a character reference may name any.
    Package& package = workbook.package();
    const SheetNameFinder& finder = workbook.sheetNameFinder();
    std::unordered_map<int32_t, std::vector<SheetPart*>> byNeedle;
    std::vector<SheetPart*> naming;  // may name a sheet (a "!" in the text)
    std::vector<SheetPart*> anyName; // may write any name (a character reference)
    std::vector<SheetPart*> parsed;
    std::vector<SheetPart*> withFormulas;
    for (auto& [name, part] : byName) {
        if (package.isParsed(name)) {
            parsed.push_back(&part);
            continue;
        }
        const SheetTextMarks& marks = workbook.textMarks(name);
        if (!marks.formulas) {
            continue;
        }
        withFormulas.push_back(&part);
        if (marks.characterReference) {
            anyName.push_back(&part);
        } else if (marks.sheetMark) {
            naming.push_back(&part);
            for (const int32_t needle : marks.needles) {
                byNeedle[needle].push_back(&part);
            }
        }
    }
    const auto readAll = [&](const std::vector<SheetPart*>& list) {
        for (SheetPart* part : list) {
            read(*part);
        }
    };

    const std::vector<char> namesRead = graph.sheetsNamesRead();
    const bool everyPart = changed.isEverything() || graph.nameReadsAnything();
    bool needless = false;
    for (const auto& [worksheet, blocks] : changed.blocks()) {
        reach(worksheet);
    }
    readAll(parsed);
    readAll(anyName);
    if (everyPart) {
        readAll(withFormulas);
    }
    while (!queue.empty()) {
        const int worksheet = queue.back();
        queue.pop_back();
        if (namesRead[size_t(worksheet)] != 0) {
            readAll(withFormulas);
            continue;
        }
        const int32_t needle = finder.needleOf(size_t(worksheet));
        if (needle == SheetNameFinder::kNone) {
            // A name without a needle may stand wherever a sheet is named.
            if (!needless) {
                needless = true;
                readAll(naming);
            }
        } else if (const auto found = byNeedle.find(needle); found != byNeedle.end()) {
            readAll(found->second);
        }
    }
}

} // namespace

void dropStaleResults(WorkbookModel& workbook, const ChangedCells& changed) {
    if (changed.empty()) {
        return;
    }
    FormulaGraph graph(workbook);
    graph.readNames();
    readSheetsThatMayRead(workbook, changed, graph);
    graph.spread(changed);
    graph.dropResults();
}

} // namespace workbook::detail
