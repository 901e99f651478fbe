#pragma once

namespace workbook::detail {

class ChangedCells;
class WorkbookModel;

// Before a workbook is written: drops the stored result of every formula that the changed cells
// may give another value, directly or through other formulas and defined names, on any
// worksheet, so that a program that does not recalculate a workbook it opens computes the
// formula then (the workbook also asks for a full calculation, which not every program honours).
// A formula that reads nothing that changed keeps its result; every cell of an array formula's
// block loses its result with the formula. A formula whose inputs cannot be told from its text
// (INDIRECT, OFFSET, a table's columns, another workbook, a span of sheets, a deleted reference)
// counts as reading every cell. Only the worksheets whose formulas may name a changed worksheet,
// a span of sheets or a defined name that may change are read for it. Takes O(log n) for each
// formula, reference and block its cells meet, whatever the shape of the blocks and however many
// others lie in their rows or columns.
void dropStaleResults(WorkbookModel& workbook, const ChangedCells& changed);

} // namespace workbook::detail
