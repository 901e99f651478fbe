#pragma once

#include "workbook/detail/BlockIndex.h"
#include "workbook/detail/FormulaRefs.h"
#include "workbook/detail/SheetModel.h"

#include <pugixml.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace workbook::detail {

class ChangedCells;
class WorkbookModel;

// How far the relative parts of a formula's references reach past those written: for a formula
// shared by a block of cells, from its own cell to the block's edges.
struct SharedReach {
    int rowLow = 0;
    int rowHigh = 0;
    int columnLow = 0;
    int columnHigh = 0;
};

// The array formulas of the worksheet being read, found again by the cells of their blocks after
// the first, which hold a result of the formula and no formula of their own. Cells are asked in
// the order of the sheet, each in O(log A) for the A blocks not yet passed; a block is forgotten
// once a cell below it is asked. Blocks do not overlap; where a damaged sheet's do, a cell finds
// the one that starts nearest before its column.
class ArrayBlocks {
public:
    // What the blocks take at most is charged to `charge`.
    explicit ArrayBlocks(platform::MemoryCharge& charge) : charge_(charge) {}

    void clear() { byFirstColumn_.clear(); }
    void add(const CellRect& block, uint32_t node);
    // The node of the block that holds the cell.
    std::optional<uint32_t> at(int row, int column);

private:
    struct Block {
        int firstRow = 0;
        int lastRow = 0;
        int lastColumn = 0;
        uint32_t node = 0;
    };
    platform::MemoryCharge& charge_;
    std::map<int, Block> byFirstColumn_;
    size_t charged_ = 0; // the most blocks held at once
};

// The formulas of the worksheets read and the defined names, with what each reads: a formula
// (or a formula shared by a block of cells, or an array formula) reads the blocks its references
// name and the names it uses, and its own cells (a formula moved with its rows may read its own
// place); a name reads its references and names. The cells of an array formula's block hold its
// results: each loses its result when the formula goes stale.
class FormulaGraph {
public:
    // What the graph takes is charged to the workbook as it grows.
    explicit FormulaGraph(WorkbookModel& workbook);

    void readNames();
    // The worksheets the defined names read (true at the worksheet's index); whether one of them
    // may read any cell.
    std::vector<char> sheetsNamesRead() const;
    bool nameReadsAnything() const;
    // The formulas of a worksheet's part.
    void readSheet(int worksheet);
    // Marks stale every formula and name that reads a changed cell, or a stale formula or name.
    void markStale(const ChangedCells& changed);
    void dropResults();

private:
    static constexpr uint32_t kNoName = UINT32_MAX;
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
        const SharedReach& reach;
        bool name = false;
        bool anything = false;
    };

    uint32_t addNode(int worksheet, const CellRect& cells);
    void addTarget(uint32_t node, pugi::xml_node cell);
    void readsAnything(uint32_t node);
    // Reads a formula of the node, whose references without a sheet are on `host` (-1: none).
    // INDIRECT and OFFSET read cells their arguments do not name: anything.
    void readInputs(uint32_t node, std::string_view formula, int host, const SharedReach& reach);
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
    std::unordered_map<std::string, uint32_t> names_;  // by key (sheetNameKey)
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
    ArrayBlocks arrays_;
    std::optional<std::string> lastName_;
    std::optional<int> lastWorksheet_;
};

} // namespace workbook::detail
