/*
 * Worksheet is a handle of a shared model and a 0-based sheet number. Each method checks that the
 * workbook is open or charges its work to the sheet for the call, then reads or changes the
 * sheet's model. range and cells build Range blocks whose first row and column are never past the
 * last. Row insertion and deletion go through changeRowsRecorded, so that the model's record of
 * changed cells holds even after a change that failed part of the way.
 */
#include "workbook/Worksheet.h"

#include "workbook/CellRef.h"
#include "workbook/Error.h"
#include "workbook/detail/RowOps.h"
#include "workbook/detail/StructureMemory.h"
#include "workbook/detail/WorkbookModel.h"

#include <algorithm>

namespace workbook {

namespace {

// Changes the rows and records the cells that moved; a change that stopped part of the way may
// have moved any.
void changeRowsRecorded(detail::WorkbookModel& model, int worksheet,
                        const detail::RowChange& change) {
    try {
        detail::changeRows(model, worksheet, change);
    } catch (...) {
        model.changedCells().everything();
        throw;
    }
    // Reached only when changeRows returned, so only a complete change is recorded as its rows
    // alone; a failure marks every cell changed and rethrows.
    model.changedCells().rowsChanged(worksheet, change);
}

} // namespace

Worksheet::Worksheet(std::shared_ptr<detail::WorkbookModel> model, int index)
    : model_(std::move(model)), index_(index) {}

QString Worksheet::name() const {
    model_->ensureOpen();
    return model_->sheetName(index_);
}

bool Worksheet::visible() const {
    model_->ensureOpen();
    return model_->sheetVisible(index_);
}

void Worksheet::activate() const {
    const auto charged = model_->chargeTo(index_);
    model_->activate(index_);
}

bool Worksheet::autoFilterMode() const {
    const auto charged = model_->chargeTo(index_);
    return model_->sheet(index_).hasAutoFilter();
}

void Worksheet::setAutoFilterMode(bool on) const {
    const auto charged = model_->chargeTo(index_);
    detail::SheetModel& sheet = model_->sheet(index_);
    // Switching on a sheet that already has an AutoFilter changes nothing.
    if (on && !sheet.hasAutoFilter()) {
        throw Error(kRejectedReference,
                    QStringLiteral("An AutoFilter can only be switched off this way."));
    }
    if (!on) {
        sheet.removeAutoFilter();
    }
}

Range Worksheet::usedRange() const {
    const auto charged = model_->chargeTo(index_);
    const detail::CellRect rect = model_->sheet(index_).usedRange();
    return Range(model_, index_, rect.firstRow, rect.firstColumn, rect.lastRow, rect.lastColumn);
}

Range Worksheet::range(const QString& cell1, const QString& cell2) const {
    model_->ensureOpen();
    QString first = cell1.trimmed();
    QString second = cell2.trimmed();
    // A single argument such as "B3:D8" is split at its first colon; everything after that colon
    // becomes the second reference.
    if (second.isEmpty() && first.contains(u':')) {
        second = first.section(u':', 1);
        first = first.section(u':', 0, 0);
    }
    const std::optional<CellPos> a = parseCellRef(first);
    const std::optional<CellPos> b = second.isEmpty() ? a : parseCellRef(second);
    if (!a || !b) {
        throw Error(kRejectedReference, {});
    }
    // Corners are ordered: range("D8", "B3") gives rows 3..8 and columns B..D, the same block as
    // "B3:D8".
    return Range(model_, index_, std::min(a->row, b->row), std::min(a->column, b->column),
                 std::max(a->row, b->row), std::max(a->column, b->column));
}

Range Worksheet::cells(int row, int column) const {
    model_->ensureOpen();
    if (row < 1 || row > kMaxRows || column < 1 || column > kMaxColumns) {
        throw Error(kRejectedReference, {});
    }
    return Range(model_, index_, row, column, row, column);
}

std::vector<std::pair<int, int>> Worksheet::chartRowSpans() const {
    const auto charged = model_->chargeTo(index_);
    return detail::chartRowSpans(*model_, index_);
}

uint64_t Worksheet::filledRowMemory(int row, int columns) const {
    const auto charged = model_->chargeTo(index_);
    // The row must lie below the last row, as rows are inserted after it; zero columns is allowed.
    if (row < 1 || row >= kMaxRows || columns < 0 || columns > kMaxColumns) {
        throw Error(kRejectedReference, {});
    }
    const int caches = detail::chartCachesOver(*model_, index_, row);
    // Example: writing 3 columns of a row that holds 5 cells counts 5 cells, plus kRowMemory and
    // one chart point per cache over the row.
    const int cells = std::max(columns, model_->sheet(index_).cellCount(row));
    return detail::kRowMemory + uint64_t(cells) * detail::kWrittenCellMemory +
           uint64_t(caches) * detail::kChartPointMemory;
}

void Worksheet::insertRows(int firstRow, int lastRow) const {
    // What the rows inserted take is written; what the file's formulas and parts are shifted by,
    // the file's.
    const auto charged = model_->chargeTo(index_);
    const auto written = model_->requestWritesTo(index_);
    model_->ensureOpen();
    // The count includes both ends: insertRows(5, 7) asks for RowChange::insert(5, 3).
    changeRowsRecorded(*model_, index_,
                       detail::RowChange::insert(firstRow, lastRow - firstRow + 1));
}

void Worksheet::deleteRows(int firstRow, int lastRow) const {
    const auto charged = model_->chargeTo(index_);
    const auto written = model_->requestWritesTo(index_);
    model_->ensureOpen();
    changeRowsRecorded(*model_, index_,
                       detail::RowChange::remove(firstRow, lastRow - firstRow + 1));
}

} // namespace workbook
