// The worksheet's views and visibility: hidden rows and columns, the autoFilter, the selected
// tab, the selection and the panes.
#include "workbook/detail/SheetModel.h"

#include "workbook/CellRef.h"
#include "workbook/detail/WorkbookModel.h"

#include <cstring>

namespace workbook::detail {

// Hiding creates each row element in the range through makeRow; showing only visits rows that
// already exist, since a row without an element carries no hidden flag.
void SheetModel::setRowsHidden(int firstRow, int lastRow, bool hidden) {
    ensureIndex();
    bool changed = false;
    if (hidden) {
        for (int r = firstRow; r <= lastRow; ++r) {
            // Removing before appending leaves exactly one hidden attribute, whether or not the
            // row already had one.
            makeRow(r).remove_attribute("hidden");
            makeRow(r).append_attribute("hidden").set_value("1");
        }
        changed = true;
    } else {
        // Rows past lastRow_ have no element, so the loop stops at the sheet's last row.
        for (int r = firstRow; r <= std::min(lastRow, lastRow_); ++r) {
            const RowSlot* slot = rows_.find(r);
            pugi::xml_node row = slot != nullptr ? slot->node : pugi::xml_node();
            if (row && row.attribute("hidden")) {
                row.remove_attribute("hidden");
                changed = true;
            }
        }
        pugi::xml_node format = root().child(tag("sheetFormatPr"));
        // zeroHeight on sheetFormatPr hides every row without a height of its own, so it is
        // dropped only when the whole sheet is shown, as in setRowsHidden(1, kMaxRows, false).
        if (firstRow <= 1 && lastRow >= kMaxRows && format.attribute("zeroHeight").as_bool()) {
            format.remove_attribute("zeroHeight");
            changed = true;
        }
    }
    if (changed) {
        markModified();
    }
}

void SheetModel::setColumnsHidden(int firstColumn, int lastColumn, bool hidden) {
    ensureIndex();
    pugi::xml_node cols = root().child(tag("cols"));
    // With no cols element no column is hidden, so showing columns has nothing to change.
    if (!cols && !hidden) {
        return;
    }
    if (!cols) {
        cols = childInOrder("cols");
    }
    bool changed = false;
    for (pugi::xml_node col = cols.child(tag("col")); col;) {
        // The next sibling is taken before the split, so the copy inserted after col is skipped
        // rather than visited again.
        pugi::xml_node next = col.next_sibling(tag("col"));
        const int min = col.attribute("min").as_int();
        const int max = col.attribute("max").as_int();
        // Only col elements that overlap the range and whose hidden flag differs are changed;
        // worked case: min 2, max 10, range 5..7 becomes 2..4, 5..7 (changed) and 8..10, the
        // copies keeping the old flag.
        if (max >= firstColumn && min <= lastColumn &&
            col.attribute("hidden").as_bool() != hidden) {
            // Split off the parts outside the range so that only the range changes.
            if (min < firstColumn) {
                pugi::xml_node left = cols.insert_copy_before(col, col);
                left.attribute("max").set_value(firstColumn - 1);
                col.attribute("min").set_value(firstColumn);
            }
            if (max > lastColumn) {
                pugi::xml_node right = cols.insert_copy_after(col, col);
                right.attribute("min").set_value(lastColumn + 1);
                col.attribute("max").set_value(lastColumn);
            }
            col.remove_attribute("hidden");
            if (hidden) {
                col.append_attribute("hidden").set_value("1");
            }
            changed = true;
        }
        col = next;
    }
    // When hiding, a col spanning the whole range is appended, so the range is also covered for
    // columns that had no col element.
    if (hidden) {
        pugi::xml_node col = cols.append_child(tag("col"));
        col.append_attribute("min").set_value(firstColumn);
        col.append_attribute("max").set_value(lastColumn);
        col.append_attribute("hidden").set_value("1");
        changed = true;
    }
    if (changed) {
        markModified();
    }
}

bool SheetModel::hasAutoFilter() {
    return bool(root().child(tag("autoFilter")));
}

void SheetModel::removeAutoFilter() {
    pugi::xml_node filter = root().child(tag("autoFilter"));
    if (!filter) {
        return;
    }
    // Rows the filter hid come back, as when the filter is switched off.
    const QString ref = QString::fromUtf8(filter.attribute("ref").value());
    // For a ref of "A1:D20", first is row 1 and last is row 20; a single-cell ref parses to the
    // same cell twice, so no rows are shown.
    const qsizetype colon = ref.indexOf(u':');
    const auto first = parseCellRef(colon < 0 ? ref : ref.left(colon));
    const auto last = parseCellRef(colon < 0 ? ref : ref.mid(colon + 1));
    // Rows are shown only when the filter has criteria (filterColumn), and the first row is
    // skipped because it holds the headers; for "A1:D20" that is rows 2..20.
    if (filter.child(tag("filterColumn")) && first && last && last->row > first->row) {
        setRowsHidden(first->row + 1, last->row, false);
    }
    root().remove_child(filter);
    markModified();
}

// With create false, a missing element yields a null node, so a missing view makes the callers'
// child and attribute lookups return empty values.
pugi::xml_node SheetModel::sheetView(bool create) {
    pugi::xml_node views = root().child(tag("sheetViews"));
    if (!views && create) {
        views = childInOrder("sheetViews");
    }
    pugi::xml_node view = views.child(tag("sheetView"));
    if (!view && create) {
        view = views.append_child(tag("sheetView"));
        // A new sheetView is given workbookViewId 0.
        view.append_attribute("workbookViewId").set_value("0");
    }
    return view;
}

// Works on a parsed document, with element names taken through PartNames, and returns whether the
// attribute changed; a part with no sheetView reports no change.
bool setSheetViewTabSelected(pugi::xml_document& doc, bool selected) {
    const pugi::xml_node sheet = doc.document_element();
    const PartNames names(sheet);
    pugi::xml_node view = sheet.child(names("sheetViews")).child(names("sheetView"));
    if (!view) {
        return false;
    }
    const bool now = view.attribute("tabSelected").as_bool();
    if (now == selected) {
        return false;
    }
    view.remove_attribute("tabSelected");
    if (selected) {
        // The prepended attribute comes first among the view's attributes.
        view.prepend_attribute("tabSelected").set_value("1");
    }
    return true;
}

void SheetModel::setTabSelected(bool selected) {
    // created is read before sheetView(true) builds the view, so adding a view counts as a change
    // even when the flag itself is unchanged.
    const bool created = selected && !sheetView(false);
    if (selected) {
        sheetView(true);
    }
    if (setSheetViewTabSelected(doc(), selected) || created) {
        markModified();
    }
}

void SheetModel::select(const QString& sqref, const QString& activeCell) {
    pugi::xml_node view = sheetView(true);
    pugi::xml_node pane = view.child(tag("pane"));
    std::string paneName;
    // Without a pane paneName stays empty; a pane without activePane counts as "topLeft".
    if (pane) {
        paneName = pane.attribute("activePane") ? pane.attribute("activePane").value() : "topLeft";
    }
    pugi::xml_node selection;
    for (pugi::xml_node candidate : view.children(tag("selection"))) {
        // A missing pane attribute reads as "", so an empty paneName matches a selection without
        // one, as "topLeft" does.
        if (paneName == candidate.attribute("pane").value() ||
            (paneName == "topLeft" && !candidate.attribute("pane"))) {
            selection = candidate;
            break;
        }
    }
    if (!selection) {
        // A new selection goes after the last selection, else after the pane, else first in the
        // view.
        pugi::xml_node after = pane;
        for (pugi::xml_node candidate : view.children(tag("selection"))) {
            after = candidate;
        }
        selection = after ? view.insert_child_after(tag("selection"), after)
                          : view.prepend_child(tag("selection"));
        if (!paneName.empty() && paneName != "topLeft") {
            selection.append_attribute("pane").set_value(paneName.c_str());
        }
    }
    // activeCellId indexes into the old sqref, so it is dropped along with it; the attributes are
    // written back in the order activeCell, sqref.
    selection.remove_attribute("activeCell");
    selection.remove_attribute("activeCellId");
    selection.remove_attribute("sqref");
    selection.append_attribute("activeCell").set_value(activeCell.toUtf8().constData());
    selection.append_attribute("sqref").set_value(sqref.toUtf8().constData());
    markModified();
}

bool SheetModel::frozenPanes() {
    // A missing view or pane reads as an empty state, so it is not frozen.
    const std::string state = sheetView(false).child(tag("pane")).attribute("state").value();
    return state == "frozen" || state == "frozenSplit";
}

bool SheetModel::splitPanes() {
    pugi::xml_node pane = sheetView(false).child(tag("pane"));
    return pane &&
           (pane.attribute("xSplit").as_double() > 0 || pane.attribute("ySplit").as_double() > 0);
}

void SheetModel::removePanes() {
    pugi::xml_node view = sheetView(false);
    pugi::xml_node pane = view.child(tag("pane"));
    if (!pane) {
        return;
    }
    const std::string active =
        pane.attribute("activePane") ? pane.attribute("activePane").value() : "topLeft";
    view.remove_child(pane);
    pugi::xml_node kept;
    for (pugi::xml_node selection = view.child(tag("selection")); selection;) {
        pugi::xml_node next = selection.next_sibling(tag("selection"));
        const std::string name =
            selection.attribute("pane") ? selection.attribute("pane").value() : "topLeft";
        // Only the first selection of the active pane is kept, with its pane attribute removed;
        // every other selection belonged to a pane that is gone.
        if (!kept && name == active) {
            selection.remove_attribute("pane");
            kept = selection;
        } else {
            view.remove_child(selection);
        }
        selection = next;
    }
    markModified();
}

} // namespace workbook::detail
