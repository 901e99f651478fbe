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
