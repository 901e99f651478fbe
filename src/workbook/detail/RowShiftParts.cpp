/*
 * Applies one row change to the parts other than worksheets: defined names, charts, drawing
 * anchors, comments, VML comment boxes and tables. Drawing and VML rows are 0-based while shiftRow
 * takes 1-based rows, so those helpers add one before shifting and subtract one after. Parts
 * holding formulas pass each non-empty formula text to shiftFormula. Each function returns whether
 * it changed its part, or for tables, whether the table was deleted.
 */
#include "workbook/detail/RowShift.h"

#include "workbook/WaitHook.h"
#include "workbook/detail/RowShiftInternal.h"
#include "workbook/detail/XmlEdit.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace workbook::detail {

using namespace rowshift;

namespace {

// The 0-based row of an anchor or a comment box; a damaged number outside the sheet is held at
// its first row or just past its last, so that moving it cannot overflow.
int anchorRow(const pugi::xml_text& text) {
    // Rows are held in 0..kMaxRows, so that adding one or a delta stays in int range.
    return std::clamp(text.as_int(), 0, kMaxRows);
}

// One anchor marker (0-based row and its offset) for a change, each marker on its own: rows
// inserted at or above it move it down; a deleted row under it takes it to the top of the first
// row after the deleted block.
void shiftMarker(pugi::xml_node marker, const RowChange& ch, bool& modified) {
    pugi::xml_node rowNode = child(marker, "row");
    if (!rowNode)
        return;
    // The marker is converted to a 1-based row for shiftRow.
    const int row = anchorRow(rowNode.text()) + 1;
    int newRow = row;
    bool resetOffset = false;
    if (const auto r = shiftRow(row, ch)) {
        newRow = *r;
    } else if (ch.isInsert()) {
        newRow = kMaxRows;
    } else {
        // On deletion the marker moves to row ch.at, and its offset is reset so it sits at the top
        // of that row.
        newRow = ch.at;
        resetOffset = true;
    }
    if (newRow != row) {
        // The row is stored back 0-based.
        rowNode.text().set(newRow - 1);
        modified = true;
    }
    if (resetOffset) {
        if (pugi::xml_node off = child(marker, "rowOff"))
            setText(off, "0", modified);
    }
}

// Moves a marker by `delta` rows, clamped to the sheet, and keeps its offset.
void moveMarker(pugi::xml_node marker, int delta, bool& modified) {
    pugi::xml_node rowNode = child(marker, "row");
    if (!rowNode || delta == 0)
        return;
    const int row = std::clamp(anchorRow(rowNode.text()) + delta, 0, kMaxRows - 1);
    rowNode.text().set(row);
    modified = true;
}

int markerRow(const pugi::xml_node& marker) {
    return anchorRow(child(marker, "row").text());
}

} // namespace

bool shiftDefinedNames(pugi::xml_document& workbookXml, const ChangedSheet& changedSheet,
                       const RowChange& change) {
    bool modified = false;
    pugi::xml_node wb = workbookXml.document_element();
    WaitCounter wait;
    // Every non-empty defined name, print areas and titles included, is rewritten.
    for (pugi::xml_node name : children(child(wb, "definedNames"), "definedName")) {
        wait.step();
        if (const char* text = name.text().get(); *text)
            setText(name, shiftFormula(text, std::string(), changedSheet, change), modified);
    }
    return modified;
}

bool shiftChartReferences(pugi::xml_document& chart, const ChangedSheet& changedSheet,
                          const RowChange& change) {
    bool modified = false;
    // The walk is depth-first with an explicit stack over every element; "f" elements are shifted
    // and not descended into.
    std::vector<pugi::xml_node> stack{chart.document_element()};
    WaitCounter wait;
    while (!stack.empty()) {
        wait.step();
        pugi::xml_node node = stack.back();
        stack.pop_back();
        for (pugi::xml_node c : node.children()) {
            if (c.type() != pugi::node_element)
                continue;
            if (isNamed(c, "f")) {
                if (const char* text = c.text().get(); *text)
                    setText(c, shiftFormula(text, std::string(), changedSheet, change), modified);
            } else {
                stack.push_back(c);
            }
        }
    }
    return modified;
}

bool shiftDrawingAnchors(pugi::xml_document& drawing, const RowChange& change) {
    bool modified = false;
    WaitCounter wait;
    for (pugi::xml_node anchor : drawing.document_element().children()) {
        wait.step();
        if (isNamed(anchor, "twoCellAnchor")) {
            const std::string editAs = anchor.attribute("editAs").value();
            pugi::xml_node from = child(anchor, "from");
            pugi::xml_node to = child(anchor, "to");
            // An absolute anchor moves with neither marker.
            if (editAs == "absolute")
                continue;
            if (editAs == "oneCell") {
                // With oneCell, `to` follows `from` by the same number of rows, so the size is
                // kept. Example: from row 4 shifted to 6 moves `to` down 2.
                const int before = markerRow(from);
                shiftMarker(from, change, modified);
                moveMarker(to, markerRow(from) - before, modified);
            } else {
                // Otherwise each marker is shifted on its own, so the shape stretches or shrinks
                // with the rows.
                shiftMarker(from, change, modified);
                shiftMarker(to, change, modified);
            }
        } else if (isNamed(anchor, "oneCellAnchor")) {
            shiftMarker(child(anchor, "from"), change, modified);
        }
    }
    return modified;
}

bool shiftComments(pugi::xml_document& comments, const RowChange& change) {
    bool modified = false;
    WaitCounter wait;
    for (pugi::xml_node c :
         children(child(comments.document_element(), "commentList"), "comment")) {
        wait.step();
        // shiftRefAttr removes comments whose cell is deleted.
        shiftRefAttr(c, "ref", change, modified);
    }
    return modified;
}

bool shiftVmlAnchors(pugi::xml_document& vml, const RowChange& change) {
    bool modified = false;
    // Shapes are collected first because the loop below removes some of them.
    std::vector<pugi::xml_node> shapes;
    for (pugi::xml_node shape : vml.document_element().children()) {
        if (child(shape, "ClientData"))
            shapes.push_back(shape);
    }
    WaitCounter wait;
    for (pugi::xml_node shape : shapes) {
        wait.step();
        pugi::xml_node data = child(shape, "ClientData");
        pugi::xml_node rowNode = child(data, "Row");
        if (!rowNode)
            continue;
        const int row = anchorRow(rowNode.text());
        // No result means the shape's row was deleted, so the comment box is removed.
        const auto shifted = shiftRow(row + 1, change);
        if (!shifted) {
            shape.parent().remove_child(shape);
            modified = true;
            continue;
        }
        // Example: Row 4 (sheet row 5) shifted to 7 gives delta 2.
        const int delta = *shifted - 1 - row;
        if (delta == 0)
            continue;
        rowNode.text().set(*shifted - 1);
        modified = true;
        pugi::xml_node anchor = child(data, "Anchor");
        if (!anchor)
            continue;
        // Anchor holds eight comma-separated values; indices 2 and 6 are the top and bottom rows,
        // the others are columns and offsets.
        std::vector<std::string> parts;
        std::string text = anchor.text().get();
        size_t start = 0;
        // Empty fields are kept, including one after a trailing comma, so rejoining keeps the
        // layout.
        while (start <= text.size()) {
            const size_t comma = text.find(',', start);
            parts.push_back(
                text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
            if (comma == std::string::npos)
                break;
            start = comma + 1;
        }
        // Any other field count is left untouched.
        if (parts.size() != 8)
            continue;
        for (const size_t i : {size_t(2), size_t(6)}) {
            const int value = std::clamp(std::atoi(parts[i].c_str()) + delta, 0, kMaxRows - 1);
            const size_t lead = parts[i].find_first_not_of(' ');
            // Leading spaces before each number are kept.
            parts[i] =
                parts[i].substr(0, lead == std::string::npos ? 0 : lead) + std::to_string(value);
        }
        std::string joined;
        for (size_t i = 0; i < parts.size(); ++i)
            joined += (i ? "," : "") + parts[i];
        anchor.text().set(joined.c_str());
    }
    return modified;
}

TableShift shiftTable(pugi::xml_document& table, const std::string& hostSheet,
                      const ChangedSheet& changedSheet, const RowChange& change) {
    pugi::xml_node t = table.document_element();
    bool modified = false;
    // The range moves only on the table's own sheet.
    if (changedSheet.isHost(hostSheet)) {
        const auto ref = shiftRange(t.attribute("ref").value(), change);
        // A wholly deleted table is reported before its formulas are adjusted.
        if (!ref)
            return TableShift::Deleted;
        setAttr(t, "ref", *ref, modified);
        if (pugi::xml_node filter = child(t, "autoFilter"))
            shiftRefAttr(filter, "ref", change, modified);
        if (pugi::xml_node sort = child(t, "sortState"))
            shiftRefAttr(sort, "ref", change, modified);
    }
    // Column formulas are adjusted on every sheet, since they may name the changed sheet.
    for (pugi::xml_node col : children(child(t, "tableColumns"), "tableColumn")) {
        for (const char* name : {"calculatedColumnFormula", "totalsRowFormula"}) {
            if (pugi::xml_node f = child(col, name); f && *f.text().get())
                setText(f, shiftFormula(f.text().get(), hostSheet, changedSheet, change), modified);
        }
    }
    return modified ? TableShift::Changed : TableShift::Unchanged;
}

} // namespace workbook::detail
