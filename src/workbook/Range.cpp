/*
 * Reads and writes a rectangular block of cells on one sheet of a shared workbook model. Each read
 * first charges the sheet with chargeTo, and each write with chargeWritesTo, for the length of the
 * call. value2 gives stored values, value turns numbers in a date style into dates, and text gives
 * what the number format shows. Writes record the block in changedCells and go through writeBlock,
 * which marks the sheet modified once.
 */
#include "workbook/Range.h"

#include "platform/ClipboardText.h"
#include "platform/PrivateClipboard.h"
#include "workbook/CellRef.h"
#include "workbook/Error.h"
#include "workbook/NumberFormat.h"
#include "workbook/WaitHook.h"
#include "workbook/detail/DateText.h"
#include "workbook/detail/WorkbookModel.h"
#include "workbook/detail/XmlText.h"

namespace workbook {

Font::Font(const Range& range) : range_(std::make_shared<Range>(range)) {}

void Font::setColor(int32_t color) {
    range_->setColor(false, color);
}

Interior::Interior(const Range& range) : range_(std::make_shared<Range>(range)) {}

void Interior::setColor(int32_t color) {
    range_->setColor(true, color);
}

// Rows and columns are 1-based and inclusive; a reversed or off-sheet block, such as rows 5 to 3,
// is refused.
Range::Range(std::shared_ptr<detail::WorkbookModel> model, int sheet, int firstRow, int firstColumn,
             int lastRow, int lastColumn)
    : model_(std::move(model)), sheet_(sheet), firstRow_(firstRow), firstColumn_(firstColumn),
      lastRow_(lastRow), lastColumn_(lastColumn) {
    if (firstRow < 1 || firstColumn < 1 || lastRow > kMaxRows || lastColumn > kMaxColumns ||
        firstRow > lastRow || firstColumn > lastColumn) {
        throw Error(kRejectedReference, {});
    }
}

// A single cell shows as one reference. Blocks spanning every column show as rows ("2:5"), blocks
// spanning every row as columns ("B:D"), and other blocks as two corners. A block spanning the
// whole sheet takes the row form.
QString Range::address() const {
    const QString first = cellRef(firstRow_, firstColumn_);
    if (firstRow_ == lastRow_ && firstColumn_ == lastColumn_) {
        return first;
    }
    if (firstColumn_ == 1 && lastColumn_ == kMaxColumns) {
        return QString::number(firstRow_) + u':' + QString::number(lastRow_);
    }
    if (firstRow_ == 1 && lastRow_ == kMaxRows) {
        return columnLetters(firstColumn_) + u':' + columnLetters(lastColumn_);
    }
    return first + u':' + cellRef(lastRow_, lastColumn_);
}

namespace {

// Room for a value of each cell of the array, which is handed over: refused beforehand, with the
// part named, when the workbook may not take that much.
void reserveValues(ValueArray& array) {
    // The count is taken in size_t so that rows times columns cannot overflow an int.
    const size_t cells = size_t(array.rows) * size_t(array.columns);
    if (platform::MemoryUse* use = platform::MemoryUse::current()) {
        use->require(platform::saturatingProduct(cells, sizeof(CellValue)));
    }
    array.values.reserve(cells);
}

} // namespace

// Only the top-left cell, as stored: a date shows here as its serial number.
CellValue Range::value2() const {
    const auto charged = model_->chargeTo(sheet_);
    return model_->sheet(sheet_).value(firstRow_, firstColumn_);
}

ValueArray Range::value2Array() const {
    const auto charged = model_->chargeTo(sheet_);
    ValueArray array;
    array.rows = rowCount();
    array.columns = columnCount();
    reserveValues(array);
    eachValue2([&](CellValue&& value) { array.values.push_back(std::move(value)); });
    return array;
}

// Hands each value to take as it is read, row by row, so a caller need not hold the whole block at
// once.
void Range::eachValue2(const std::function<void(CellValue&&)>& take) const {
    const auto charged = model_->chargeTo(sheet_);
    detail::SheetModel& sheet = model_->sheet(sheet_);
    const bool oneColumn = firstColumn_ == lastColumn_;
    for (int r = firstRow_; r <= lastRow_; ++r) {
        if (oneColumn) {
            sheet.prefetchDownColumn(r, firstColumn_);
        }
        for (int c = firstColumn_; c <= lastColumn_; ++c) {
            take(sheet.value(r, c));
        }
    }
}

// Counts the cells of the block that lack a formula result and keeps the first of them in the
// order eachCellIn visits. A sheet without formulas returns at once with a count of 0.
UncalculatedCells Range::uncalculatedCells() const {
    const auto charged = model_->chargeTo(sheet_);
    detail::SheetModel& sheet = model_->sheet(sheet_);
    UncalculatedCells found;
    if (!sheet.hasFormulas()) {
        return found;
    }
    WaitCounter wait;
    sheet.eachCellIn({firstRow_, firstColumn_, lastRow_, lastColumn_}, [&](int row, int column) {
        wait.step();
        if (sheet.lacksFormulaResult(row, column) && found.count++ == 0) {
            found.firstRow = row;
            found.firstColumn = column;
        }
    });
    return found;
}

namespace {

// Only a Number in a date style becomes a Date: serial 45 of a 1900 workbook reads as day 46, and
// serial 0 of a 1904 workbook as day 1462.
CellValue withDate(detail::WorkbookModel& model, detail::SheetModel& sheet, int row, int column) {
    CellValue value = sheet.value(row, column);
    if (value.kind() == CellValue::Kind::Number &&
        model.styles().isDateStyle(sheet.styleOf(row, column))) {
        return CellValue::date(dateOfSerial(value.toNumber(), model.date1904()));
    }
    return value;
}

QString displayed(detail::WorkbookModel& model, detail::SheetModel& sheet, int row, int column) {
    return formatCellText(sheet.value(row, column),
                          model.styles().formatCode(sheet.styleOf(row, column)), model.date1904());
}

} // namespace

CellValue Range::value() const {
    const auto charged = model_->chargeTo(sheet_);
    return withDate(*model_, model_->sheet(sheet_), firstRow_, firstColumn_);
}

ValueArray Range::valueArray() const {
    const auto charged = model_->chargeTo(sheet_);
    detail::SheetModel& sheet = model_->sheet(sheet_);
    ValueArray array;
    array.rows = rowCount();
    array.columns = columnCount();
    reserveValues(array);
    for (int r = firstRow_; r <= lastRow_; ++r) {
        for (int c = firstColumn_; c <= lastColumn_; ++c) {
            array.values.push_back(withDate(*model_, sheet, r, c));
        }
    }
    return array;
}

QString Range::text() const {
    const auto charged = model_->chargeTo(sheet_);
    return displayed(*model_, model_->sheet(sheet_), firstRow_, firstColumn_);
}

namespace {

// Writes a block cell by cell and marks the sheet modified once for the whole block (a column of
// thousands of cells is one write), also when a write fails part of the way.
template <typename WriteCell>
void writeBlock(detail::SheetModel& sheet, int firstRow, int firstColumn, int lastRow,
                int lastColumn, WriteCell writeCell) {
    bool changed = false;
    try {
        const bool oneColumn = firstColumn == lastColumn;
        for (int r = firstRow; r <= lastRow; ++r) {
            if (oneColumn) {
                sheet.prefetchDownColumn(r, firstColumn);
            }
            for (int c = firstColumn; c <= lastColumn; ++c) {
                // writeCell comes first so that every cell is written; with changed first, ||
                // would skip every write after the first change.
                changed = writeCell(r, c) || changed;
            }
        }
    } catch (...) {
        // The cells already written stay written, so the sheet is marked before the failure is
        // passed on.
        if (changed) {
            sheet.markModified();
        }
        throw;
    }
    if (changed) {
        sheet.markModified();
    }
}

// Writes a value to a cell: a date as the serial that shows it in the workbook's date system, in
// a date format unless the cell has one.
bool writeCell(detail::WorkbookModel& model, detail::SheetModel& sheet, int row, int column,
               const CellValue& value) {
    // Other values report whether the cell changed, but a date always counts as a change. Day 46
    // in a 1900 workbook is stored as serial 45, and day 1462 in a 1904 workbook as 0.
    if (value.kind() != CellValue::Kind::Date) {
        return sheet.writeValue(row, column, value);
    }
    sheet.writeValue(row, column,
                     CellValue::number(serialOfDate(value.toNumber(), model.date1904())));
    const int xf = sheet.styleOf(row, column);
    const int dated = model.styles().withDateFormat(xf);
    // The style is replaced only when withDateFormat gives another one, so a cell already in a
    // date format keeps its style.
    if (dated != xf) {
        sheet.setStyle(row, column, dated);
    }
    return true;
}

} // namespace

// Writes the same value into every cell of the block, recording the whole block as written first.
void Range::setValue(const CellValue& value) const {
    const auto charged = model_->chargeWritesTo(sheet_);
    detail::SheetModel& sheet = model_->sheet(sheet_);
    model_->changedCells().written(sheet_, {firstRow_, firstColumn_, lastRow_, lastColumn_});
    writeBlock(sheet, firstRow_, firstColumn_, lastRow_, lastColumn_,
               [&](int r, int c) { return writeCell(*model_, sheet, r, c, value); });
}

void Range::setValues(const std::vector<CellValue>& values) const {
    setValues(values.size(), [&values](size_t i) { return values[i]; });
}

// Values are taken row by row, and B2:C4 needs exactly 6. valueAt is called twice for each index,
// once to check and once to write, so it must give the same value both times.
void Range::setValues(size_t count, const std::function<CellValue(size_t)>& valueAt) const {
    const auto charged = model_->chargeWritesTo(sheet_);
    detail::SheetModel& sheet = model_->sheet(sheet_);
    if (count != size_t(rowCount()) * size_t(columnCount())) {
        throw Error(kRejectedReference, QStringLiteral("%1 values do not fit the %2 cells of %3.")
                                            .arg(count)
                                            .arg(qlonglong(rowCount()) * columnCount())
                                            .arg(address()));
    }
    // Every value is checked before any cell is written, so a non-finite number leaves the whole
    // block untouched.
    for (size_t i = 0; i < count; ++i) {
        if (const CellValue value = valueAt(i);
            value.isNumber() && !std::isfinite(value.toNumber())) {
            throw Error(kRejectedReference,
                        QStringLiteral("The value is not a finite number and cannot be stored."));
        }
    }
    model_->changedCells().written(sheet_, {firstRow_, firstColumn_, lastRow_, lastColumn_});
    const bool oneColumn = columnCount() == 1;
    size_t i = 0;
    writeBlock(sheet, firstRow_, firstColumn_, lastRow_, lastColumn_, [&](int r, int c) {
        const CellValue value = valueAt(i++);
        // In a one-column block, a text that parseDayMonthYear reads as a day is written as that
        // date, in a date format.
        if (oneColumn && value.isText()) {
            if (const std::optional<QDate> date = detail::parseDayMonthYear(value.toText())) {
                return writeCell(*model_, sheet, r, c, CellValue::date(detail::dateOfDay(*date)));
            }
        }
        return writeCell(*model_, sheet, r, c, value);
    });
}

// Puts the shown texts on the private clipboard, with cells split by tabs and every row, the last
// one too, ended by CR LF.
void Range::copy() const {
    const auto charged = model_->chargeTo(sheet_);
    detail::SheetModel& sheet = model_->sheet(sheet_);
    // The copy holds the cells' texts as they are shown, which a number format may make far
    // longer than the cells' own: what they take is charged as the copy grows, and held with it.
    platform::MemoryCharge held(&model_->package().ledger().use(
                                    QStringLiteral("the texts of the cells copied from the part %1")
                                        .arg(QString::fromStdString(sheet.part()))),
                                0);
    QString text;
    const auto append = [&](QStringView piece) {
        const qsizetype needed = text.size() + piece.size();
        // Capacity at least doubles as the text grows and is charged before it is reserved: at
        // capacity 100, a need of 130 reserves and holds 200.
        if (needed > text.capacity()) {
            const qsizetype capacity = std::max(needed, 2 * text.capacity());
            held.hold(platform::textMemory(capacity));
            text.reserve(capacity);
        }
        text += piece;
    };
    for (int r = firstRow_; r <= lastRow_; ++r) {
        for (int c = firstColumn_; c <= lastColumn_; ++c) {
            if (c > firstColumn_) {
                append(u"\t");
            }
            append(platform::clipboardField(displayed(*model_, sheet, r, c)));
        }
        append(u"\r\n");
    }
    platform::PrivateClipboard::setText(text, std::move(held));
}

// Activates the sheet and, when there is an application, makes this workbook its active one. Then
// it selects the block with its top-left cell active.
void Range::select() const {
    const auto charged = model_->chargeTo(sheet_);
    model_->activate(sheet_);
    if (model_->application != nullptr) {
        model_->application->active = model_;
    }
    model_->sheet(sheet_).select(address(), cellRef(firstRow_, firstColumn_));
}

// Marking the result as whole rows makes setHidden hide rows, even though the block also spans
// every row.
Range Range::entireRow() const {
    Range rows(model_, sheet_, firstRow_, 1, lastRow_, kMaxColumns);
    rows.whole_ = Whole::Rows;
    return rows;
}

Range Range::entireColumn() const {
    Range columns(model_, sheet_, 1, firstColumn_, kMaxRows, lastColumn_);
    columns.whole_ = Whole::Columns;
    return columns;
}

void Range::setHidden(bool hidden) const {
    const auto charged = model_->chargeWritesTo(sheet_);
    detail::SheetModel& sheet = model_->sheet(sheet_);
    const bool allColumns = firstColumn_ == 1 && lastColumn_ == kMaxColumns;
    const bool allRows = firstRow_ == 1 && lastRow_ == kMaxRows;
    // A block not made by entireRow or entireColumn is judged by its extent. Full height alone
    // gives columns, full width (the whole sheet too) gives rows, and any other block is refused.
    if (whole_ == Whole::Columns || (whole_ == Whole::None && allRows && !allColumns)) {
        sheet.setColumnsHidden(firstColumn_, lastColumn_, hidden);
    } else if (whole_ == Whole::Rows || allColumns) {
        sheet.setRowsHidden(firstRow_, lastRow_, hidden);
    } else {
        throw Error(kRejectedReference,
                    QStringLiteral("Only entire rows or entire columns can be hidden or shown."));
    }
}

// Colours each cell through a style derived from its own, for the fill or the font, with the
// colour converted by colorFromBgr. A cell keeps its style when no other style comes back.
void Range::setColor(bool fill, int32_t color) const {
    const auto charged = model_->chargeWritesTo(sheet_);
    detail::SheetModel& sheet = model_->sheet(sheet_);
    const detail::StyleColor styleColor = detail::colorFromBgr(color);
    detail::Styles& styles = model_->styles();
    for (int r = firstRow_; r <= lastRow_; ++r) {
        for (int c = firstColumn_; c <= lastColumn_; ++c) {
            const int xf = sheet.styleOf(r, c);
            const int changed =
                fill ? styles.withFill(xf, styleColor) : styles.withFontColor(xf, styleColor);
            if (changed != xf) {
                sheet.setStyle(r, c, changed);
            }
        }
    }
}

} // namespace workbook
