#pragma once

#include "workbook/SheetName.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace workbook::detail {

inline constexpr int kMaxRows = 1048576;
inline constexpr int kMaxColumns = 16384;

// A change of whole rows on one sheet: `count` rows inserted at row `at` (the rows from `at` on
// move down), or the rows `at` .. `at` + `count` - 1 deleted (the rows below move up).
struct RowChange {
    enum class Kind { Insert, Delete };
    Kind kind = Kind::Insert;
    int at = 1;
    int count = 0;

    static RowChange insert(int at, int count) { return {Kind::Insert, at, count}; }
    static RowChange remove(int at, int count) { return {Kind::Delete, at, count}; }
    bool isInsert() const { return kind == Kind::Insert; }
};

// One reference of a formula: a cell, an area, whole rows or whole columns, with the sheet it
// names (unquoted; empty when the reference has no sheet). Rows and columns are 1-based; the
// column fields of whole rows and the row fields of whole columns are 0.
struct Reference {
    enum class Kind { Cell, Area, Rows, Columns };
    Kind kind = Kind::Cell;
    std::string sheet;
    bool qualified = false;
    // Another workbook, a span of sheets or a deleted sheet: nothing here can adjust it.
    bool foreign = false;
    int firstRow = 0;
    int lastRow = 0;
    int firstCol = 0;
    int lastCol = 0;
    bool firstRowAbs = false;
    bool lastRowAbs = false;
    bool firstColAbs = false;
    bool lastColAbs = false;
};

// Returns the text to put in a reference's place (its sheet prefix stays), or nothing to keep it.
using ReferenceRewriter = std::function<std::optional<std::string>(const Reference&)>;

// The formula-reference lexer: calls `rewrite` for every reference of a formula (A1 notation, as
// stored in a workbook package, without the leading "="), in order, and returns the formula with
// the replacements made. Strings, functions, names, structured references, error values and
// numbers are left alone.
std::string rewriteReferences(std::string_view formula, const ReferenceRewriter& rewrite);

// A word of a formula that is no reference: a function's name ("SUM" of "SUM("), a table's name
// before its structured reference ("Table1" of "Table1[Cost]"), an error value ("#REF!"), or any
// other word (a defined name, TRUE, FALSE, a number).
enum class FormulaWord { Name, Function, Table, Error };

// What a formula reads, as the lexer of rewriteReferences finds it, in order: each reference and
// each other word. Either may be empty.
struct FormulaReader {
    std::function<void(const Reference&)> reference;
    std::function<void(std::string_view word, FormulaWord kind)> word;
};
void readFormula(std::string_view formula, const FormulaReader& reader);

// The reference text without its sheet: "$A$1", "B2:C9", "3:5", "A:C".
std::string formatReference(const Reference& ref);

// Parses a reference without a sheet ("A1", "$A$1:B3", "2:5", "A:C"); nothing when it is none.
std::optional<Reference> parseReference(std::string_view text);

// Applies the change to the rows first..last (first <= last). False when every row of the span is
// deleted or pushed off the sheet; an insertion inside the span stretches it.
bool shiftRows(int& first, int& last, const RowChange& change);

// The new number of one row, or nothing when the row is deleted or pushed off the sheet.
std::optional<int> shiftRow(int row, const RowChange& change);

// The sheet whose rows change, as references name it: a reference names it where a look-up of
// the sheet it writes finds it (SheetNameIndex), by its name in any case and normalization unless
// another sheet has the name exactly as the reference writes it, or comes first with a name of
// the same key.
class ChangedSheet {
public:
    // A sheet whose name shares its key with no other sheet's. Names in UTF-8.
    ChangedSheet(std::string name) : name_(std::move(name)) {}
    ChangedSheet(const char* name) : name_(name) {}
    // The sheet numbered `index` in `sheets`, which must outlive it.
    ChangedSheet(std::string name, const SheetNameIndex& sheets, int index);

    const std::string& name() const { return name_; }
    // Whether a reference that writes the sheet name `sheet` names the changed sheet.
    bool namedBy(std::string_view sheet) const;
    // Whether `hostSheet` (a sheet's own name, empty for none) is the changed sheet, which the
    // references without a sheet of its formulas name.
    bool isHost(std::string_view hostSheet) const {
        return !hostSheet.empty() && hostSheet == name_;
    }

private:
    std::string name_;
    // Set only where another sheet's name shares the key: then a reference's name is looked up.
    const SheetNameIndex* sheets_ = nullptr;
    int index_ = 0;
};

// Adjusts the references of a formula that lives on `hostSheet` (empty: references without a
// sheet name no sheet and stay) to a change of the rows of `changedSheet`. A reference whose
// rows are all deleted becomes #REF!.
std::string shiftFormula(std::string_view formula, std::string_view hostSheet,
                         const ChangedSheet& changedSheet, const RowChange& change);

// Adjusts a formula whose relative references are stored as seen from an anchor cell (the first
// cell of a conditional format's or a validation's range), on a sheet whose rows change: the
// relative row parts move with the anchor by `anchorDelta` rows, the absolute ones follow the
// change. On other sheets this is shiftFormula.
std::string shiftAnchoredFormula(std::string_view formula, std::string_view hostSheet,
                                 const ChangedSheet& changedSheet, const RowChange& change,
                                 int anchorDelta);

// Adjusts one reference without a sheet ("A1:C5"); nothing when it is wholly deleted. A text that
// is no reference comes back unchanged.
std::optional<std::string> shiftRange(std::string_view range, const RowChange& change);

// Adjusts a space-separated list of references (the sqref of merged cells, conditional formats
// and validations), dropping the deleted ones; empty when all are deleted.
std::string shiftRangeList(std::string_view list, const RowChange& change);

// Moves the relative parts of the references by the given offsets, as when a formula is copied
// from one cell to another (shared formulas); a reference moved off the sheet becomes #REF!.
std::string translateFormula(std::string_view formula, int rowOffset, int colOffset);

// Column letters of a 1-based column number ("A", "AK").
std::string columnLetters(int column);

} // namespace workbook::detail
