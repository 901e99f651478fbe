/*
 * Renumbers a worksheet's rows, cells and formulas when rows are inserted or deleted. Shared
 * formula groups that must change are first turned into plain formulas by expandSharedFormulas, so
 * that each member's text can be shifted on its own. shiftSheetData moves or removes the rows of
 * the changed sheet, shifts formula text on any sheet, and fills inserted rows with the formatting
 * of the row above through FormattedRowPattern. checkRowInsertion rejects an insertion that would
 * push a row with content past the last row, so shiftSheetData only drops rows left with
 * formatting. rowNumberOf numbers rows that have no "r" from the previous row and clamps every
 * number, so that damaged parts cannot overflow the arithmetic.
 */
#include "workbook/detail/RowShift.h"

#include "platform/MemoryAllowance.h"
#include "workbook/Error.h"
#include "workbook/WaitHook.h"
#include "workbook/detail/RowShiftInternal.h"
#include "workbook/detail/XmlEdit.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace workbook::detail {

namespace rowshift {

namespace {

// The column letters of a cell reference ("AB" of "AB12", "$AB" of "$AB$12").
std::string_view columnPart(std::string_view ref) {
    // Only one leading '$' is skipped; a reference starting with a digit gives an empty view.
    size_t i = 0;
    if (i < ref.size() && ref[i] == '$')
        ++i;
    while (i < ref.size() && std::isalpha(static_cast<unsigned char>(ref[i])))
        ++i;
    return ref.substr(0, i);
}

// The column number of the letters; letters beyond the widest sheet (XFD, 16384) give 16385, so
// that long letter runs in a damaged reference cannot overflow.
int columnNumber(std::string_view letters) {
    constexpr int kBeyondLastColumn = 16385;
    // Letters count in base 26 from 1, and non-letters such as '$' are skipped: "AB" gives 1, then
    // 1*26+2 = 28, and "$AB" also gives 28.
    int col = 0;
    for (const char c : letters) {
        if (std::isalpha(static_cast<unsigned char>(c)))
            col = col * 26 + (std::toupper(static_cast<unsigned char>(c)) - 'A' + 1);
        // Returning as soon as the cap is reached keeps col*26 from exceeding about 426,000,
        // however long the run of letters.
        if (col >= kBeyondLastColumn)
            return kBeyondLastColumn;
    }
    return col;
}

// A row's number: its "r", or the number after the previous row's. Numbers outside the sheet (a
// damaged part) are held at 0 or at the row past its end, so that moving them or measuring
// between two rows cannot overflow.
int rowNumberOf(const pugi::xml_node& row, int previous) {
    // For example, a previous row of 5 and no "r" gives 6, and a negative "r" gives 0.
    return std::clamp(row.attribute("r") ? row.attribute("r").as_int() : previous + 1, 0,
                      kMaxRows + 1);
}

// A cell that has only a style or attributes counts as empty, even an empty "v" element counts as
// content.
bool rowHasContent(const pugi::xml_node& row) {
    for (pugi::xml_node c : row.children()) {
        if (isNamed(c, "c") && (child(c, "v") || child(c, "f") || child(c, "is")))
            return true;
    }
    return false;
}

// Whether a formula names the changed sheet in any of its references.
bool refersTo(const char* formula, const ChangedSheet& sheet) {
    bool found = false;
    // The callback only records a match and supplies no replacement text.
    rewriteReferences(formula, [&](const Reference& r) -> std::optional<std::string> {
        found = found || (r.qualified && !r.foreign && sheet.namedBy(r.sheet));
        return std::nullopt;
    });
    return found;
}

} // namespace

// Walks the cells in document order, keeping each group's master by "si". A group is expanded when
// the sheet is the changed one or its master names the changed sheet. A member that comes before
// its master in document order finds no entry and stays shared. Returns whether anything changed.
bool expandSharedFormulas(pugi::xml_node sheetData, bool own, const ChangedSheet& changedSheet) {
    struct Master {
        std::string text;
        int row = 0;
        int col = 0;
        bool expand = false;
    };
    std::map<std::string, Master> masters;
    bool modified = false;
    int rowNumber = 0;
    WaitCounter wait;
    for (pugi::xml_node row : sheetData.children()) {
        wait.step();
        if (!isNamed(row, "row"))
            continue;
        rowNumber = rowNumberOf(row, rowNumber);
        int colNumber = 0;
        for (pugi::xml_node c : row.children()) {
            if (!isNamed(c, "c"))
                continue;
            const char* ref = c.attribute("r").value();
            // The column resets to 0 for each row, so a first cell without "r" is column 1 and
            // each following one adds 1.
            colNumber = *ref ? columnNumber(columnPart(ref)) : colNumber + 1;
            pugi::xml_node f = child(c, "f");
            if (!f || std::strcmp(f.attribute("t").value(), "shared") != 0)
                continue;
            const std::string si = f.attribute("si").value();
            // A formula with "ref" is the group's master. Masters that are not expanded are still
            // stored, so that their members are skipped; a later master with the same "si"
            // replaces the earlier one.
            if (f.attribute("ref")) {
                Master m{f.text().get(), rowNumber, colNumber, false};
                m.expand = own || refersTo(m.text.c_str(), changedSheet);
                if (m.expand) {
                    f.remove_attribute("t");
                    f.remove_attribute("ref");
                    f.remove_attribute("si");
                    modified = true;
                }
                masters[si] = std::move(m);
                continue;
            }
            const auto m = masters.find(si);
            if (m == masters.end() || !m->second.expand)
                continue;
            // For a master at B2 (row 2, col 2) and a member at D5 (row 5, col 4), the text is
            // translated by 3 rows and 2 columns.
            f.text().set(translateFormula(m->second.text, rowNumber - m->second.row,
                                          colNumber - m->second.col)
                             .c_str());
            f.remove_attribute("t");
            f.remove_attribute("si");
            modified = true;
        }
    }
    return modified;
}

namespace {

// What a new row formatted like `above` takes of it: its row attributes, and its cells' styles
// without values. Read once for a block of inserted rows, so that each row only writes it out.
class FormattedRowPattern {
public:
    // "r", "hidden" and "collapsed" are left out, so inserted rows are numbered afresh and shown
    // expanded. Only cells with a nonzero style and an "r" are copied, since their column must be
    // known.
    explicit FormattedRowPattern(const pugi::xml_node& above) : rowName_(above.name()) {
        for (pugi::xml_attribute a : above.attributes()) {
            const char* n = a.name();
            if (std::strcmp(n, "r") != 0 && std::strcmp(n, "hidden") != 0 &&
                std::strcmp(n, "collapsed") != 0)
                rowAttributes_.push_back({n, a.value()});
        }
        for (pugi::xml_node c : above.children()) {
            if (!isNamed(c, "c"))
                continue;
            const pugi::xml_attribute s = c.attribute("s");
            const char* ref = c.attribute("r").value();
            if (!s || std::strcmp(s.value(), "0") == 0 || !*ref)
                continue;
            cells_.push_back({c.name(), std::string(columnPart(ref)), s.value()});
        }
    }

    // Adds the row numbered `number` before `before`, or last when there is none.
    void insert(pugi::xml_node sheetData, const pugi::xml_node& before, int number) const {
        // Inserting before the first moved row keeps the rows in order; with no moved row, the new
        // rows go last.
        pugi::xml_node row = before ? sheetData.insert_child_before(rowName_, before)
                                    : sheetData.append_child(rowName_);
        row.append_attribute("r").set_value(number);
        for (const auto& [name, value] : rowAttributes_)
            row.append_attribute(name).set_value(value);
        char digits[16];
        const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, number);
        (void)ec; // a row number always fits
        const std::string_view rowText(digits, static_cast<size_t>(end - digits));
        std::string ref;
        for (const Cell& cell : cells_) {
            pugi::xml_node node = row.append_child(cell.name);
            ref.assign(cell.column).append(rowText);
            node.append_attribute("r").set_value(ref.data(), ref.size());
            node.append_attribute("s").set_value(cell.style);
        }
    }

private:
    struct Cell {
        const char* name; // the strings of `above`, which outlives the pattern
        std::string column;
        const char* style;
    };
    // Like Cell::name, this points into above's name.
    const char* rowName_;
    std::vector<std::pair<const char*, const char*>> rowAttributes_;
    std::vector<Cell> cells_;
};

// A row counts as formatted when it has its own style or height, or when any of its cells has a
// style other than 0.
bool rowIsFormatted(const pugi::xml_node& row) {
    if (row.attribute("s") || row.attribute("ht"))
        return true;
    for (pugi::xml_node c : row.children()) {
        if (isNamed(c, "c") && c.attribute("s") && std::strcmp(c.attribute("s").value(), "0") != 0)
            return true;
    }
    return false;
}

} // namespace

// Only when own holds are rows moved, deleted or inserted; formulas on every sheet are shifted
// against changed. For a deletion at 5 of 3 rows, d2 = 7: rows 5 to 7 are removed and row 8
// becomes 5.
bool shiftSheetData(pugi::xml_node sheetData, bool own, const std::string& host,
                    const ChangedSheet& changed, const RowChange& ch) {
    bool modified = false;
    int rowNumber = 0;
    pugi::xml_node above;
    pugi::xml_node firstMoved;
    const int d2 = ch.at + ch.count - 1;
    WaitCounter wait;
    for (pugi::xml_node row = sheetData.first_child(); row;) {
        wait.step();
        // The next row is taken first because the current row may be removed below.
        pugi::xml_node next = row.next_sibling();
        if (!isNamed(row, "row")) {
            row = next;
            continue;
        }
        rowNumber = rowNumberOf(row, rowNumber);
        int newNumber = rowNumber;
        if (own && ch.count > 0) {
            if (ch.isInsert()) {
                // Formatting is copied only from a row numbered exactly at-1; if no such row
                // exists, the inserted rows stay blank.
                if (rowNumber == ch.at - 1)
                    above = row;
                if (rowNumber >= ch.at) {
                    if (!firstMoved)
                        firstMoved = row;
                    // Inserting 2 rows at 5 renumbers row 5 as 7.
                    newNumber = rowNumber + ch.count;
                }
            } else if (rowNumber >= ch.at && rowNumber <= d2) {
                sheetData.remove_child(row);
                modified = true;
                row = next;
                continue;
            } else if (rowNumber > d2) {
                newNumber = rowNumber - ch.count;
            }
            if (newNumber > kMaxRows) { // only formatting is left there (checked before)
                // Resetting the anchor lets the next moved row take its place, so inserted rows
                // are never placed before a removed node.
                if (firstMoved == row)
                    firstMoved = pugi::xml_node();
                sheetData.remove_child(row);
                modified = true;
                row = next;
                continue;
            }
        }
        const std::string rowText = std::to_string(newNumber);
        // A row without "r" is given one, because its implicit number would change once rows are
        // inserted or removed before it.
        if (newNumber != rowNumber || !row.attribute("r"))
            setAttr(row, "r", rowText, modified);
        for (pugi::xml_node c : row.children()) {
            if (!isNamed(c, "c"))
                continue;
            if (newNumber != rowNumber) {
                pugi::xml_attribute r = c.attribute("r");
                if (r)
                    r.set_value((std::string(columnPart(r.value())) + rowText).c_str());
            }
            pugi::xml_node f = child(c, "f");
            if (!f)
                continue;
            // Every formula is shifted, on any sheet, because it may refer to the changed rows.
            if (const char* text = f.text().get(); *text)
                setText(f, shiftFormula(text, host, changed, ch), modified);
            if (own && f.attribute("ref")) {
                const auto ref = shiftRange(f.attribute("ref").value(), ch);
                // The cell's "r" has already been renumbered, so a range that shiftRange drops
                // falls back to the cell's new address.
                setAttr(f, "ref", ref ? *ref : std::string(c.attribute("r").value()), modified);
            }
        }
        row = next;
    }
    // Runs after the loop, once above and firstMoved are both known.
    if (own && ch.isInsert() && ch.count > 0 && above && rowIsFormatted(above)) {
        // The rows inserted are their caller's: what they take is charged to its requester.
        const platform::MemoryUse::Scope inserted(platform::MemoryUse::requesterOrCurrent());
        const FormattedRowPattern pattern(above);
        // Rows are inserted only up to kMaxRows: inserting 3 rows at kMaxRows-1 adds just
        // kMaxRows-1 and kMaxRows.
        for (int k = 0; k < ch.count && ch.at + k <= kMaxRows; ++k) {
            wait.step();
            pattern.insert(sheetData, firstMoved, ch.at + k);
        }
        modified = true;
    }
    return modified;
}

// An empty shifted list means every range was deleted, so the whole node is removed; the caller
// must not use node afterwards.
void shiftListAttr(pugi::xml_node node, const char* attr, const RowChange& ch, bool& modified) {
    if (!node.attribute(attr))
        return;
    const std::string shifted = shiftRangeList(node.attribute(attr).value(), ch);
    if (shifted.empty()) {
        node.parent().remove_child(node);
        modified = true;
        return;
    }
    setAttr(node, attr, shifted, modified);
}

// When shiftRange yields nothing, the node is removed rather than left with a stale range.
void shiftRefAttr(pugi::xml_node node, const char* attr, const RowChange& ch, bool& modified) {
    if (!node.attribute(attr))
        return;
    if (const auto shifted = shiftRange(node.attribute(attr).value(), ch)) {
        setAttr(node, attr, *shifted, modified);
    } else {
        node.parent().remove_child(node);
        modified = true;
    }
}

// The count is rewritten only when it is already present, and it is set to the number of item
// children.
void updateCount(pugi::xml_node list, const char* item, bool& modified) {
    if (list.attribute("count"))
        setAttr(list, "count", int(children(list, item).size()), modified);
}

} // namespace rowshift

void checkRowInsertion(const pugi::xml_document& worksheet, const RowChange& change) {
    if (!change.isInsert() || change.count <= 0)
        return;
    // Rows numbered above limit would land past kMaxRows. With 10 rows inserted, any row at or
    // after "at" numbered above kMaxRows-10 would move off the sheet.
    const int limit = kMaxRows - change.count;
    int rowNumber = 0;
    WaitCounter wait;
    for (pugi::xml_node row : child(worksheet.document_element(), "sheetData").children()) {
        wait.step();
        if (!isNamed(row, "row"))
            continue;
        rowNumber = rowshift::rowNumberOf(row, rowNumber);
        // Only rows with content are rejected; rows with formatting alone pass, and shiftSheetData
        // drops them.
        if (rowNumber >= change.at && rowNumber > limit && rowshift::rowHasContent(row))
            throw Error(kRejectedReference,
                        QStringLiteral("To prevent possible loss of data, cells that are not "
                                       "empty cannot be shifted off the worksheet (%1 rows "
                                       "inserted at row %2 would push row %3 past row %4).")
                            .arg(change.count)
                            .arg(change.at)
                            .arg(rowNumber)
                            .arg(kMaxRows));
    }
}

} // namespace workbook::detail
