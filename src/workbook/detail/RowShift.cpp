/*
 * Applies one row change to the XML of a single worksheet part. shiftWorksheet first checks an
 * insertion on the changed sheet, then expands shared formulas and moves sheetData. It then
 * adjusts rule ranges and formulas, hyperlink locations, the sheet's own range-bearing elements
 * (only on the changed sheet) and the extension list, in that order. Every helper sets a
 * `modified` flag passed by reference, so the caller learns whether anything in the part changed.
 * Rule formulas are shifted by how far their range's anchor row moved.
 */
#include "workbook/detail/RowShift.h"

#include "workbook/WaitHook.h"
#include "workbook/detail/RowShiftInternal.h"
#include "workbook/detail/XmlEdit.h"

#include <algorithm>
#include <vector>

namespace workbook::detail {

using namespace rowshift;

namespace {

void shiftOwnSheetElements(pugi::xml_node ws, const RowChange& ch, bool& modified) {
    // A dimension whose whole range is deleted is reset to "A1" rather than left pointing at rows
    // that are gone.
    if (pugi::xml_node dim = child(ws, "dimension")) {
        const auto ref = shiftRange(dim.attribute("ref").value(), ch);
        setAttr(dim, "ref", ref ? *ref : std::string("A1"), modified);
    }
    for (pugi::xml_node view : children(child(ws, "sheetViews"), "sheetView")) {
        // When the pane's top-left row is deleted, shiftRange gives nothing and the attribute
        // keeps its old value.
        if (pugi::xml_node pane = child(view, "pane"); pane && pane.attribute("topLeftCell")) {
            if (const auto ref = shiftRange(pane.attribute("topLeftCell").value(), ch))
                setAttr(pane, "topLeftCell", *ref, modified);
        }
        for (pugi::xml_node sel : children(view, "selection")) {
            // A selection whose cells are deleted moves to the first row after the block.
            const std::string fallback = "A" + std::to_string(ch.at);
            if (sel.attribute("activeCell")) {
                const auto ref = shiftRange(sel.attribute("activeCell").value(), ch);
                setAttr(sel, "activeCell", ref ? *ref : fallback, modified);
            }
            if (sel.attribute("sqref")) {
                // An empty result means every range of the selection was deleted.
                const std::string list = shiftRangeList(sel.attribute("sqref").value(), ch);
                setAttr(sel, "sqref", list.empty() ? fallback : list, modified);
            }
        }
    }
    WaitCounter wait;
    if (pugi::xml_node merges = child(ws, "mergeCells")) {
        for (pugi::xml_node m : children(merges, "mergeCell")) {
            wait.step();
            const auto ref = shiftRange(m.attribute("ref").value(), ch);
            // A merge is dropped when its range is deleted or shrinks to a single cell, which
            // shows as no ':' in the shifted reference.
            if (!ref || ref->find(':') == std::string::npos) {
                merges.remove_child(m);
                modified = true;
            } else {
                setAttr(m, "ref", *ref, modified);
            }
        }
        // The count is brought up to date after the removals, and a mergeCells element left with
        // no items is removed.
        updateCount(merges, "mergeCell", modified);
        if (!child(merges, "mergeCell"))
            ws.remove_child(merges);
    }
    if (pugi::xml_node links = child(ws, "hyperlinks")) {
        for (pugi::xml_node h : children(links, "hyperlink")) {
            wait.step();
            shiftRefAttr(h, "ref", ch, modified);
        }
        // shiftRefAttr removes hyperlinks whose cell is deleted; the container goes once none
        // remain.
        if (!child(links, "hyperlink"))
            ws.remove_child(links);
    }
    if (pugi::xml_node filter = child(ws, "autoFilter")) {
        // Sort conditions are shifted before their sortState, and the sortState before the
        // filter's own ref.
        for (pugi::xml_node sort : children(filter, "sortState")) {
            for (pugi::xml_node cond : children(sort, "sortCondition"))
                shiftRefAttr(cond, "ref", ch, modified);
            shiftRefAttr(sort, "ref", ch, modified);
        }
        shiftRefAttr(filter, "ref", ch, modified);
    }
    if (pugi::xml_node sort = child(ws, "sortState")) {
        for (pugi::xml_node cond : children(sort, "sortCondition"))
            shiftRefAttr(cond, "ref", ch, modified);
        shiftRefAttr(sort, "ref", ch, modified);
    }
    if (pugi::xml_node breaks = child(ws, "rowBreaks")) {
        for (pugi::xml_node brk : children(breaks, "brk")) {
            // A break's id is a row number; breaks on deleted rows are removed.
            if (const auto id = shiftRow(brk.attribute("id").as_int(), ch)) {
                setAttr(brk, "id", *id, modified);
            } else {
                breaks.remove_child(brk);
                modified = true;
            }
        }
        updateCount(breaks, "brk", modified);
        // manualBreakCount is recounted from the breaks that remain, but only where the attribute
        // already exists.
        if (breaks.attribute("manualBreakCount"))
            setAttr(breaks, "manualBreakCount", int(children(breaks, "brk").size()), modified);
    }
    // Each item of both lists carries an sqref list that shiftListAttr may remove; an emptied list
    // element is removed.
    for (const char* listName : {"ignoredErrors", "protectedRanges"}) {
        if (pugi::xml_node list = child(ws, listName)) {
            for (pugi::xml_node item : list.children())
                shiftListAttr(item, "sqref", ch, modified);
            if (!list.first_child())
                ws.remove_child(list);
        }
    }
}

// The first row of the first range of a list: the anchor of a rule's relative references.
int anchorRow(const char* sqref) {
    // Leading spaces are skipped so the first range is the first space-separated token.
    std::string_view list(sqref);
    while (!list.empty() && list.front() == ' ')
        list.remove_prefix(1);
    const auto r = parseReference(list.substr(0, list.find(' ')));
    // Unparsable or whole-column first ranges anchor at row 1; min handles reversed ranges.
    // Example: "C9:C5 A2" gives 5, "B:C" gives 1.
    return r && r->kind != Reference::Kind::Columns ? std::min(r->firstRow, r->lastRow) : 1;
}

// A conditional format or validation: its range (on the changed sheet) and its formulas, whose
// relative references move with the range's first cell. Returns false when it was removed.
bool shiftRule(pugi::xml_node owner, pugi::xml_node sqrefNode, bool own, const std::string& host,
               const ChangedSheet& changed, const RowChange& ch,
               const std::vector<pugi::xml_node>& formulas, bool& modified) {
    // On other sheets the range does not move, so delta stays 0 and only references to the changed
    // sheet are adjusted.
    int delta = 0;
    if (own) {
        // The owner itself as sqrefNode means the range is in its sqref attribute (classic rules);
        // otherwise it is the text of a child element (extension rules).
        const bool inAttribute = sqrefNode == owner;
        const char* oldList =
            inAttribute ? owner.attribute("sqref").value() : sqrefNode.text().get();
        const int oldAnchor = anchorRow(oldList);
        const std::string shifted = shiftRangeList(oldList, ch);
        // When every range is deleted, the rule is removed and its formulas are not touched.
        if (shifted.empty()) {
            owner.parent().remove_child(owner);
            modified = true;
            return false;
        }
        // Example: a list that started at row 5 and now starts at row 7 gives delta 2, so relative
        // references in the formulas move 2 rows as well.
        delta = anchorRow(shifted.c_str()) - oldAnchor;
        if (inAttribute)
            setAttr(owner, "sqref", shifted, modified);
        else
            setText(sqrefNode, shifted, modified);
    }
    for (pugi::xml_node f : formulas) {
        // Empty formula elements are left as they are.
        if (const char* text = f.text().get(); *text)
            setText(f, shiftAnchoredFormula(text, host, changed, ch, delta), modified);
    }
    return true;
}

void shiftRules(pugi::xml_node ws, bool own, const std::string& host, const ChangedSheet& changed,
                const RowChange& ch, bool& modified) {
    WaitCounter wait;
    for (pugi::xml_node cf : children(ws, "conditionalFormatting")) {
        wait.step();
        std::vector<pugi::xml_node> formulas;
        // All cfRule formulas of one conditionalFormatting share its sqref, so they are shifted
        // with one delta.
        for (pugi::xml_node rule : children(cf, "cfRule")) {
            for (pugi::xml_node f : children(rule, "formula"))
                formulas.push_back(f);
        }
        shiftRule(cf, cf, own, host, changed, ch, formulas, modified);
    }
    if (pugi::xml_node dvs = child(ws, "dataValidations")) {
        for (pugi::xml_node dv : children(dvs, "dataValidation")) {
            wait.step();
            std::vector<pugi::xml_node> formulas;
            for (const char* name : {"formula1", "formula2"}) {
                if (pugi::xml_node f = child(dv, name))
                    formulas.push_back(f);
            }
            // The return value is not needed; a removal has already set `modified`.
            shiftRule(dv, dv, own, host, changed, ch, formulas, modified);
        }
        updateCount(dvs, "dataValidation", modified);
        // A dataValidations element left without validations is removed.
        if (!child(dvs, "dataValidation")) {
            ws.remove_child(dvs);
            modified = true;
        }
    }
}

// Gathers every "f" element below `node`, without descending into an "f" itself.
void collectFormulas(pugi::xml_node node, std::vector<pugi::xml_node>& out) {
    for (pugi::xml_node c : node.children()) {
        if (c.type() != pugi::node_element)
            continue;
        if (isNamed(c, "f"))
            out.push_back(c);
        else
            collectFormulas(c, out);
    }
}

// Hyperlink locations.
void shiftSheetFormulas(pugi::xml_node ws, const std::string& host, const ChangedSheet& changed,
                        const RowChange& ch, bool& modified) {
    WaitCounter wait;
    // This runs on every sheet, since a location on any sheet may name the changed one.
    for (pugi::xml_node h : children(child(ws, "hyperlinks"), "hyperlink")) {
        wait.step();
        if (pugi::xml_attribute loc = h.attribute("location"))
            setAttr(h, "location", shiftFormula(loc.value(), host, changed, ch), modified);
    }
}

// Extension lists: newer conditional formats and validations (an xm:sqref range with xm:f
// formulas relative to its first cell), sparklines (xm:f data, xm:sqref location) and other
// formulas. Returns after removing `node` itself.
void shiftExtensions(pugi::xml_node node, bool own, const std::string& host,
                     const ChangedSheet& changed, const RowChange& ch, bool& modified) {
    for (pugi::xml_node c = node.first_child(); c;) {
        // The next sibling is taken first because shiftRule may remove `c`.
        pugi::xml_node next = c.next_sibling();
        if (c.type() == pugi::node_element) {
            // A bare formula outside a rule is shifted without any anchor delta.
            if (isNamed(c, "f")) {
                if (const char* text = c.text().get(); *text)
                    setText(c, shiftFormula(text, host, changed, ch), modified);
            } else if (pugi::xml_node sqref = child(c, "sqref");
                       sqref &&
                       (isNamed(c, "conditionalFormatting") || isNamed(c, "dataValidation"))) {
                std::vector<pugi::xml_node> formulas;
                collectFormulas(c, formulas);
                shiftRule(c, sqref, own, host, changed, ch, formulas, modified);
            } else if (own && isNamed(c, "sqref")) {
                // The cells of something else (a sparkline): it goes when they are deleted.
                const std::string shifted = shiftRangeList(c.text().get(), ch);
                if (shifted.empty()) {
                    // `node` is the sqref's parent here; after removing it, its remaining children
                    // need no further work.
                    node.parent().remove_child(node);
                    modified = true;
                    return;
                }
                setText(c, shifted, modified);
            } else {
                // Any other element is searched recursively for formulas, rules and sqref
                // children.
                shiftExtensions(c, own, host, changed, ch, modified);
            }
        }
        c = next;
    }
}

} // namespace

bool shiftWorksheet(pugi::xml_document& worksheet, const std::string& hostSheet,
                    const ChangedSheet& changedSheet, const RowChange& change) {
    // `own` means this part is the sheet whose rows change.
    const bool own = changedSheet.isHost(hostSheet);
    // The check comes first so that a rejected insertion leaves the part unchanged.
    if (own)
        checkRowInsertion(worksheet, change);
    pugi::xml_node ws = worksheet.document_element();
    bool modified = false;
    if (pugi::xml_node sheetData = child(ws, "sheetData")) {
        // Shared formulas are expanded before shiftSheetData so that each cell's formula is
        // shifted on its own; `|| modified` keeps every call evaluated.
        modified = expandSharedFormulas(sheetData, own, changedSheet) || modified;
        modified = shiftSheetData(sheetData, own, hostSheet, changedSheet, change) || modified;
    }
    shiftRules(ws, own, hostSheet, changedSheet, change, modified);
    shiftSheetFormulas(ws, hostSheet, changedSheet, change, modified);
    if (own)
        shiftOwnSheetElements(ws, change, modified);
    if (pugi::xml_node ext = child(ws, "extLst"))
        shiftExtensions(ext, own, hostSheet, changedSheet, change, modified);
    return modified;
}

} // namespace workbook::detail
