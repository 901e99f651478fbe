// The worksheet's index of rows and cells: built once from the sheet's tree, on a few threads for
// a large sheet, and kept as cells and rows are made. Its memory is charged to the workbook as it
// is taken, a slot for each cell the sheet holds.
#include "workbook/detail/SheetModel.h"

#include "workbook/CellRef.h"
#include "workbook/WaitHook.h"
#include "workbook/detail/A1Reference.h"
#include "workbook/detail/Package.h"
#include "workbook/detail/StructureMemory.h"
#include "workbook/detail/WorkbookModel.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>
#include <thread>

namespace workbook::detail {

namespace {

// What is wrong with a row the index cannot place: its number ("r", else the one after the row
// before) outside the worksheet, or none it can read.
QString rowFault(const pugi::xml_attribute& r, int previous) {
    if (!r) {
        return QStringLiteral("holds a row without a number after row %1, the last row of a "
                              "worksheet")
            .arg(previous);
    }
    const std::string_view text(r.value());
    const size_t start = text.find_first_not_of(" \t\r\n");
    if (start == std::string_view::npos) {
        return QStringLiteral("holds a row whose number is empty");
    }
    const char first = text[start];
    if ((first < '0' || first > '9') && first != '-' && first != '+') {
        return QStringLiteral("holds a row numbered \"%1\", which is not a number")
            .arg(QString::fromUtf8(r.value()));
    }
    return QStringLiteral("holds the row %1, outside the worksheet")
        .arg(QString::fromUtf8(r.value()));
}

static_assert(sizeof(CellSlot) == kCellSlotMemory, "an index's projection counts its slots");

// Sheets of fewer rows are indexed on one thread.
constexpr size_t kRowsIndexedInParallel = 4096;
constexpr size_t kIndexThreads = 4;

// One row's cells put in `cells` in column order, a slot each, the slots charged to `charge`
// before they are taken (`gathered` is the room they are gathered in first, so that the row's
// own slots are taken once, at their size): false, nothing thrown, when a cell lies outside the
// worksheet (the index is then built again row by row, which reports it). A cell without a
// reference follows the one before; of two cells in one column the later counts.
bool indexCells(pugi::xml_node row, std::vector<CellSlot>& cells, std::vector<CellSlot>& gathered,
                const char* cellTag, const char* formulaTag, bool& formulas,
                platform::MemoryCharge& charge) {
    gathered.clear();
    int column = 0;
    bool ordered = true;
    for (pugi::xml_node cell = row.child(cellTag); cell; cell = cell.next_sibling(cellTag)) {
        int cr = 0, cc = column + 1;
        if (const char* ref = cell.attribute("r").value();
            *ref != '\0' ? !parseA1(ref, cr, cc) : cc > kMaxColumns) {
            return false;
        }
        ordered = ordered && cc > column;
        column = cc;
        gathered.push_back({cc, cell});
        formulas = formulas || bool(cell.child(formulaTag));
    }
    if (!ordered) {
        std::stable_sort(gathered.begin(), gathered.end(),
                         [](const CellSlot& a, const CellSlot& b) { return a.column < b.column; });
        // The last of each column stays.
        auto kept = gathered.begin();
        for (auto it = gathered.begin(); it != gathered.end(); ++it) {
            if (it + 1 == gathered.end() || (it + 1)->column != it->column) {
                *kept++ = *it;
            }
        }
        gathered.erase(kept, gathered.end());
    }
    // A row met again (its number repeated) reuses its slots: only more room is charged.
    if (gathered.size() > cells.capacity()) {
        charge.hold(charge.bytes() + (gathered.size() - cells.capacity()) * sizeof(CellSlot));
    }
    cells.assign(gathered.begin(), gathered.end());
    return true;
}

} // namespace

const CellSlot* SheetModel::findCell(const std::vector<CellSlot>& cells, int column) {
    // A row of cells from column A on without gaps holds column c in slot c - 1.
    if (column >= 1 && size_t(column) <= cells.size() &&
        cells[size_t(column) - 1].column == column) {
        return &cells[size_t(column) - 1];
    }
    const auto it =
        std::lower_bound(cells.begin(), cells.end(), column,
                         [](const CellSlot& slot, int wanted) { return slot.column < wanted; });
    return it != cells.end() && it->column == column ? &*it : nullptr;
}

platform::MemoryUse& SheetModel::indexMemory() {
    return workbook_.package().ledger().use(
        QStringLiteral("the index of the cells of the part %1").arg(QString::fromStdString(part_)));
}

platform::MemoryCharge& SheetModel::writtenIndexCharge() {
    platform::MemoryUse& use = workbook_.package().writtenMemoryOf(part_);
    for (platform::MemoryCharge& charge : writtenIndexCharges_) {
        if (charge.use() == &use) {
            return charge;
        }
    }
    return writtenIndexCharges_.emplace_back(&use, 0);
}

void SheetModel::ensureIndex() {
    if (indexed_) {
        return;
    }
    rows_.clear();
    columnStyles_.clear();
    lastRow_ = 0;
    formulas_ = false;
    hintRow_ = pugi::xml_node();
    hintRowNumber_ = 0;
    writtenIndexCharges_.clear();
    sharedGroups_.reset();
    indexCharge_ = platform::MemoryCharge(
        rowsMoved_ ? &workbook_.package().writtenMemoryOf(part_) : &indexMemory(), 0);
    workbook_.package().setRole(part_, PartRole::IndexedCells);
    pugi::xml_node worksheet = root();
    sheetData_ = worksheet.child(tag("sheetData"));
    if (!sheetData_) {
        sheetData_ = childInOrder("sheetData");
    }
    readColumnStyles(worksheet.child(tag("cols")));
    const char* const rowTag = tag("row");
    const char* const cellTag = tag("c");
    const char* const formulaTag = tag("f");
    if (!indexRowsInParallel(rowTag, cellTag, formulaTag)) {
        indexRows(rowTag, cellTag, formulaTag);
    }
    indexed_ = true;
}

void SheetModel::readColumnStyles(pugi::xml_node cols) {
    // Of the col elements that name a column the last counts: they are taken last first, and
    // each column is set once, so that the pass is linear in the elements and the columns
    // whatever ranges they name (a column's next unset column is followed, as far as is known,
    // by `next`).
    std::vector<pugi::xml_node> styled;
    int widest = 0;
    for (pugi::xml_node col : cols.children(tag("col"))) {
        if (col.attribute("style").as_int() > 0) {
            styled.push_back(col);
            widest = std::max(widest, std::min(kMaxColumns, col.attribute("max").as_int()));
        }
    }
    if (styled.empty() || widest < 1) {
        return;
    }
    columnStyles_.assign(size_t(widest) + 1, 0);
    std::vector<int> next(size_t(widest) + 2);
    for (size_t c = 0; c < next.size(); ++c) {
        next[c] = int(c);
    }
    const auto unset = [&next](int c) {
        int root = c;
        while (next[size_t(root)] != root) {
            root = next[size_t(root)];
        }
        while (next[size_t(c)] != root) {
            c = std::exchange(next[size_t(c)], root);
        }
        return root;
    };
    for (auto it = styled.rbegin(); it != styled.rend(); ++it) {
        const int style = it->attribute("style").as_int();
        const int min = std::max(1, it->attribute("min").as_int());
        const int max = std::min(widest, it->attribute("max").as_int());
        for (int c = unset(min); c <= max; c = unset(c)) {
            columnStyles_[size_t(c)] = style;
            next[size_t(c)] = c + 1;
        }
    }
}

bool SheetModel::indexRowsInParallel(const char* rowTag, const char* cellTag,
                                     const char* formulaTag) {
    // The rows in order with their numbers; anything but rows numbered upwards within the
    // worksheet is left to the index built row by row.
    WaitCounter wait;
    std::vector<std::pair<pugi::xml_node, int>> rows;
    int previous = 0;
    for (pugi::xml_node row = sheetData_.child(rowTag); row; row = row.next_sibling(rowTag)) {
        wait.step();
        const long long number = row.attribute("r").as_llong(previous + 1);
        if (number <= previous || number > kMaxRows) {
            return false;
        }
        previous = int(number);
        rows.emplace_back(row, previous);
    }
    const size_t threads = std::min<size_t>(
        {kIndexThreads, rows.size() / kRowsIndexedInParallel, std::thread::hardware_concurrency()});
    if (threads < 2) {
        return false;
    }
    // The rows' pages are made and their rows held here; each thread takes rows of its own, and
    // so slots of its own, charged on a charge of its own.
    for (const auto& [row, number] : rows) {
        wait.step();
        rows_.hold(number, row, indexCharge_);
    }
    std::vector<char> formulas(threads, 0);
    std::vector<char> faulty(threads, 0);
    std::vector<platform::MemoryCharge> charges(threads);
    platform::MemoryUse* use = indexCharge_.use();
    // What this thread's wait hook raised (a Cancel): the other threads stop at their next row,
    // and it is raised again once they have.
    std::atomic<bool> stop{false};
    std::exception_ptr stopped;
    const auto heard = [&](auto&& waitFor) {
        try {
            waitFor();
        } catch (...) {
            stopped = std::current_exception();
            stop = true;
        }
        return !stopped;
    };
    const auto indexPart = [&](size_t part, bool onThisThread) {
        bool found = false;
        WaitCounter partWait;
        try {
            charges[part] = platform::MemoryCharge(use, 0);
            std::vector<CellSlot> gathered;
            for (size_t i = rows.size() * part / threads; i < rows.size() * (part + 1) / threads;
                 ++i) {
                if (stop.load(std::memory_order_relaxed) ||
                    (onThisThread && !heard([&partWait] { partWait.step(); }))) {
                    return;
                }
                RowSlot& slot = *rows_.find(rows[i].second);
                if (!indexCells(rows[i].first, slot.cells, gathered, cellTag, formulaTag, found,
                                charges[part])) {
                    faulty[part] = 1;
                    return;
                }
            }
        } catch (...) {
            faulty[part] = 1; // out of memory: the index row by row raises it
            return;
        }
        formulas[part] = found ? 1 : 0;
    };
    // The threads beside this one, which tell it when each is done; whatever way this function
    // is left, they are stopped and joined first.
    std::mutex doneMutex;
    std::condition_variable doneSignal;
    size_t done = 0;
    struct Helpers {
        std::atomic<bool>& stop;
        std::vector<std::thread> threads;
        ~Helpers() {
            stop = true;
            for (std::thread& thread : threads) {
                thread.join();
            }
        }
    } helpers{stop, {}};
    try {
        for (size_t part = 1; part < threads; ++part) {
            helpers.threads.emplace_back([&, part] {
                indexPart(part, false);
                const std::lock_guard<std::mutex> lock(doneMutex);
                ++done;
                doneSignal.notify_one();
            });
        }
    } catch (const std::system_error&) {
        // Fewer threads: the parts without one are indexed here.
    }
    for (size_t part = helpers.threads.size() + 1; part < threads; ++part) {
        indexPart(part, true);
    }
    indexPart(0, true);
    // This thread's hook is called while the others finish.
    std::unique_lock<std::mutex> lock(doneMutex);
    while (!doneSignal.wait_for(lock, kWaitSlice, [&] { return done == helpers.threads.size(); })) {
        lock.unlock();
        if (!stopped) {
            heard(waitPoint);
        }
        lock.lock();
    }
    lock.unlock();
    if (stopped) {
        rows_.clear();
        indexCharge_.hold(0);
        std::rethrow_exception(stopped);
    }
    if (std::find(faulty.begin(), faulty.end(), 1) != faulty.end()) {
        rows_.clear();
        indexCharge_.hold(0);
        return false;
    }
    for (platform::MemoryCharge& charge : charges) {
        indexCharge_.absorb(std::move(charge));
    }
    lastRow_ = previous;
    formulas_ = std::find(formulas.begin(), formulas.end(), 1) != formulas.end();
    return true;
}

void SheetModel::indexRows(const char* rowTag, const char* cellTag, const char* formulaTag) {
    WaitCounter wait;
    std::vector<CellSlot> gathered;
    int rowNumber = 0;
    for (pugi::xml_node row = sheetData_.child(rowTag); row; row = row.next_sibling(rowTag)) {
        wait.step();
        const pugi::xml_attribute numbered = row.attribute("r");
        const long long number = numbered.as_llong(rowNumber + 1);
        if (number < 1 || number > kMaxRows) {
            throw workbook_.unreadablePart(part_, rowFault(numbered, rowNumber));
        }
        const int r = static_cast<int>(number);
        rowNumber = r;
        RowSlot& slot = rows_.hold(r, row, indexCharge_);
        lastRow_ = std::max(lastRow_, r);
        if (!indexCells(row, slot.cells, gathered, cellTag, formulaTag, formulas_, indexCharge_)) {
            // The first cell outside the worksheet, named.
            int column = 0;
            for (pugi::xml_node cell = row.child(cellTag); cell;
                 cell = cell.next_sibling(cellTag)) {
                int cr = 0, cc = ++column;
                const char* ref = cell.attribute("r").value();
                if (*ref == '\0' && cc > kMaxColumns) {
                    throw workbook_.unreadablePart(
                        part_, QStringLiteral("holds in row %1 a cell without a reference after "
                                              "column %2, the last column of a worksheet")
                                   .arg(r)
                                   .arg(columnLetters(kMaxColumns)));
                }
                if (*ref != '\0' && !parseA1(ref, cr, cc)) {
                    throw workbook_.unreadablePart(
                        part_, QStringLiteral("holds the cell reference %1, outside the "
                                              "worksheet")
                                   .arg(QString::fromUtf8(ref)));
                }
                column = cc;
            }
        }
    }
}

pugi::xml_node SheetModel::cellNode(int row, int column) {
    ensureIndex();
    const RowSlot* found = row >= 1 ? rows_.find(row) : nullptr;
    const CellSlot* slot = found != nullptr ? findCell(found->cells, column) : nullptr;
    return slot != nullptr ? slot->node : pugi::xml_node();
}

void SheetModel::prefetchDownColumn(int row, int column) const {
    // A column read or written down a large sheet reaches each row's cells far apart in memory,
    // and a walk waiting for each in turn spends most of its time there. Three steps ahead: the
    // row's cell slots first; once they are at hand, the cell's node with its attributes, which
    // follow it in memory; once that is at hand, its first child (the value of a cell written
    // after it was made lies elsewhere). Rows whose cells stand from column A on are followed;
    // others are found when they are reached.
    constexpr size_t kSlotsAhead = 24;
    constexpr size_t kNodeAhead = 12;
    constexpr size_t kChildAhead = 4;
    if (!indexed_ || column < 1 || row < 0) {
        return;
    }
    const auto cellAt = [&](size_t r) -> const CellSlot* {
        const RowSlot* found = rows_.find(int(r));
        if (found == nullptr) {
            return nullptr;
        }
        const std::vector<CellSlot>& cells = found->cells;
        return size_t(column) <= cells.size() ? cells.data() + column - 1 : nullptr;
    };
    const auto fetchNode = [](const pugi::xml_node& node, int lines) {
        if (const auto* at = reinterpret_cast<const char*>(node.internal_object())) {
            for (int line = 0; line < lines; ++line) {
                __builtin_prefetch(at + 64 * line);
            }
        }
    };
    if (const CellSlot* slot = cellAt(size_t(row) + kSlotsAhead)) {
        __builtin_prefetch(slot);
    }
    if (const CellSlot* slot = cellAt(size_t(row) + kNodeAhead); slot && slot->column == column) {
        fetchNode(slot->node, 4);
    }
    if (const CellSlot* slot = cellAt(size_t(row) + kChildAhead); slot && slot->column == column) {
        fetchNode(slot->node.first_child(), 2);
    }
}

pugi::xml_node SheetModel::makeRow(int row) {
    ensureIndex();
    if (const RowSlot* held = rows_.find(row); held != nullptr && held->node) {
        return held->node;
    }
    wait_.step();
    // The row's page is made before the tree changes: a refusal of its memory leaves both as
    // they were.
    rows_.make(row, writtenIndexCharge());
    // The row goes before the first row after it: the one after the row made last, when that
    // comes after it, else the next the index holds.
    pugi::xml_node next;
    bool found = false;
    if (hintRow_ && hintRowNumber_ < row) {
        const pugi::xml_node after = hintRow_.next_sibling(tag("row"));
        if (!after || after.attribute("r").as_int() > row) {
            next = after;
            found = true;
        }
    }
    if (!found) {
        if (const int r = rows_.nextHeld(row); r > 0) {
            next = rows_.find(r)->node;
        }
    }
    pugi::xml_node node = next ? sheetData_.insert_child_before(tag("row"), next)
                               : sheetData_.append_child(tag("row"));
    node.append_attribute("r").set_value(row);
    rows_.hold(row, node, writtenIndexCharge());
    lastRow_ = std::max(lastRow_, row);
    hintRow_ = node;
    hintRowNumber_ = row;
    return node;
}

void SheetModel::eachCellIn(const CellRect& block,
                            const std::function<void(int row, int column)>& visit) {
    ensureIndex();
    // Only the pages of rows the sheet holds are walked: a block over empty rows costs nothing.
    rows_.each(block.firstRow, std::min(block.lastRow, lastRow_), [&](int r, const RowSlot& row) {
        const std::vector<CellSlot>& cells = row.cells;
        for (auto c = std::lower_bound(
                 cells.begin(), cells.end(), block.firstColumn,
                 [](const CellSlot&slot, int wanted) { return slot.column < wanted; });
             c != cells.end() && c->column <= block.lastColumn; ++c) {
            visit(r, c->column);
        }
    });
}

pugi::xml_node SheetModel::cellAfter(int row, int column) const {
    const std::vector<CellSlot>& cells = rows_.find(row)->cells;
    const auto at =
        std::upper_bound(cells.begin(), cells.end(), column,
                         [](int wanted, const CellSlot& slot) { return wanted < slot.column; });
    return at != cells.end() ? at->node : pugi::xml_node();
}

int SheetModel::cellCount(int row) {
    ensureIndex();
    const RowSlot* slot = rows_.find(row);
    return slot != nullptr ? int(slot->cells.size()) : 0;
}

void SheetModel::indexNewCell(int row, int column, pugi::xml_node cell) {
    std::vector<CellSlot>& cells = rows_.find(row)->cells;
    platform::reserveCharged(cells, std::max<size_t>(4, cells.size() + 1), writtenIndexCharge());
    const auto at =
        std::lower_bound(cells.begin(), cells.end(), column,
                         [](const CellSlot& slot, int wanted) { return slot.column < wanted; });
    cells.insert(at, CellSlot{column, cell});
}

} // namespace workbook::detail
