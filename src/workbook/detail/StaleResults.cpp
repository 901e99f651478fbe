#include "workbook/detail/StaleResults.h"

#include "workbook/detail/ChangedCells.h"
#include "workbook/detail/FormulaGraph.h"
#include "workbook/detail/WorkbookModel.h"

#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace workbook::detail {

namespace {

// Reads into the graph the formulas of every worksheet part that may read a changed cell, each
// part once. A worksheet is reached when its cells changed or its part is read (its formulas may
// go stale); reaching it reads the parts whose text may name it. A part already parsed, and a
// part whose text may name any sheet or a span of sheets, is read whenever anything changed;
// once a defined name may read a reached worksheet, every part with formulas is, as any formula
// may use the name.
class SheetsThatMayRead {
public:
    SheetsThatMayRead(WorkbookModel& workbook, FormulaGraph& graph);
    void read(const ChangedCells& changed);

private:
    // The keys the parts to read are listed under, beside the needles of the sheet names that
    // reach them: those read whenever anything changed, those that may name any sheet (reached
    // by a name without a needle), those with formulas (reached by what a defined name reads).
    static constexpr int32_t kAlways = SheetNameFinder::kNone - 2;
    static constexpr int32_t kAnyFormula = SheetNameFinder::kNone - 1;
    static constexpr int32_t kAnySheet = SheetNameFinder::kNone;

    struct Part {
        std::vector<int> worksheets; // whose part it is
        bool read = false;
    };

    void list(size_t part, const SheetTextMarks& marks);
    void reach(int worksheet);
    // Reads the parts listed under the key, once.
    void readListed(int32_t key);

    WorkbookModel& workbook_;
    FormulaGraph& graph_;
    std::vector<Part> parts_;
    std::unordered_map<int32_t, std::vector<size_t>> listed_;
    std::vector<char> reached_; // by worksheet
    std::vector<int> toVisit_;  // reached, their readers not yet read
};

SheetsThatMayRead::SheetsThatMayRead(WorkbookModel& workbook, FormulaGraph& graph)
    : workbook_(workbook), graph_(graph), reached_(size_t(workbook.worksheetCount()), 0) {
    std::map<std::string, size_t, PartNameLess> partsByName;
    for (int i = 0; i < workbook.worksheetCount(); ++i) {
        const auto [found, added] = partsByName.emplace(workbook.sheet(i).part(), parts_.size());
        if (added) {
            parts_.emplace_back();
        }
        parts_[found->second].worksheets.push_back(i);
    }
    for (const auto& [name, part] : partsByName) {
        if (workbook.package().isParsed(name)) {
            listed_[kAlways].push_back(part);
        } else {
            list(part, workbook.textMarks(name));
        }
    }
}

void SheetsThatMayRead::list(size_t part, const SheetTextMarks& marks) {
    if (!marks.formulas) {
        return;
    }
    if (marks.characterReference || marks.sheetSpan) {
        listed_[kAlways].push_back(part);
        return;
    }
    listed_[kAnyFormula].push_back(part);
    if (marks.sheetMark) {
        listed_[kAnySheet].push_back(part);
        for (const int32_t needle : marks.needles) {
            listed_[needle].push_back(part);
        }
    }
}

void SheetsThatMayRead::read(const ChangedCells& changed) {
    readListed(kAlways);
    if (changed.isEverything() || graph_.nameReadsAnything()) {
        readListed(kAnyFormula);
    }
    for (const auto& [worksheet, blocks] : changed.blocks()) {
        reach(worksheet);
    }
    const std::vector<char> namesRead = graph_.sheetsNamesRead();
    const SheetNameFinder& finder = workbook_.sheetNameFinder();
    while (!toVisit_.empty()) {
        const int worksheet = toVisit_.back();
        toVisit_.pop_back();
        // A name without a needle may stand wherever a sheet is named: kAnySheet.
        readListed(namesRead[size_t(worksheet)] != 0 ? kAnyFormula
                                                     : finder.needleOf(size_t(worksheet)));
    }
}

void SheetsThatMayRead::reach(int worksheet) {
    if (reached_[size_t(worksheet)] == 0) {
        reached_[size_t(worksheet)] = 1;
        toVisit_.push_back(worksheet);
    }
}

void SheetsThatMayRead::readListed(int32_t key) {
    const auto found = listed_.find(key);
    if (found == listed_.end()) {
        return;
    }
    const std::vector<size_t> parts = std::move(found->second);
    listed_.erase(found);
    for (const size_t index : parts) {
        Part& part = parts_[index];
        if (!part.read) {
            part.read = true;
            graph_.readSheet(part.worksheets.front());
            for (const int worksheet : part.worksheets) {
                reach(worksheet);
            }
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
    SheetsThatMayRead(workbook, graph).read(changed);
    graph.markStale(changed);
    graph.dropResults();
}

} // namespace workbook::detail
