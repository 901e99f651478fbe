/*
 * Turns A1-notation formulas into their pieces and rebuilds them after rows are inserted or
 * deleted, or after a formula is copied to another cell. One template lexer walks a formula once
 * and hands a sink plain text, each reference with its sheet prefix already resolved, and each
 * other word. rewriteReferences builds the output from that text and any replacements, while
 * readFormula passes only references and words to its callbacks. classify and makeReference turn
 * words into a Reference, and formatReference writes one back. The row-shift functions all use
 * shiftRows, and ChangedSheet decides whether a written sheet prefix names the sheet whose rows
 * change.
 */
#include "workbook/detail/FormulaRefs.h"

#include "workbook/SheetName.h"

#include <QString>

#include <algorithm>
#include <array>
#include <cctype>

namespace workbook::detail {

namespace {

// ASCII only: bytes of multibyte UTF-8 are never letters here, so such a word can never classify
// as a column or cell, though isWordChar still takes it into a word.
bool isAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Characters of names, functions, unquoted sheet names and references.
bool isWordChar(char c) {
    // The unsigned cast makes bytes of UTF-8 compare as 0x80 and above; as a signed char they
    // would be negative and fail the test.
    const auto u = static_cast<unsigned char>(c);
    return isAsciiLetter(c) || isDigit(c) || c == '_' || c == '.' || c == '\\' || c == '?' ||
           c == '$' || u >= 0x80;
}

// One side of a reference: a cell ("$B$3"), a column ("$B") or a row ("3").
struct Part {
    // None is what a default Part holds, so each failing check in classify returns `{}` to mean
    // "no part".
    enum class Kind { None, Cell, Column, Row };
    Kind kind = Kind::None;
    int row = 0;
    int col = 0;
    bool rowAbs = false;
    bool colAbs = false;
};

// Reads an optional "$", up to three letters, another "$", then digits. "$B$3" gives Cell col 2,
// row 3, both absolute; "AB" gives Column 28; "$12" gives Row 12, absolute; "A0" and "A1B" give
// None.
Part classify(std::string_view w) {
    Part p;
    size_t i = 0;
    const size_t n = w.size();
    // A leading "$" marks the column when letters follow and the row when the word is digits only.
    bool leadingDollar = false;
    if (i < n && w[i] == '$') {
        leadingDollar = true;
        ++i;
    }
    size_t letters = 0;
    int col = 0;
    while (i < n && isAsciiLetter(w[i])) {
        // Stopping at three letters keeps col at most 18278, which fits an int before the
        // kMaxColumns test: "XFD" is 16384 and passes, "XFE" is 16385 and fails.
        if (++letters > 3)
            return {};
        col = col * 26 + (std::toupper(static_cast<unsigned char>(w[i])) - 'A' + 1);
        ++i;
    }
    if (letters > 0 && col > kMaxColumns)
        return {};
    // Letters with nothing after them are a whole column; "B$" falls through and fails below
    // because no digits follow.
    if (letters > 0 && i == n) {
        p.kind = Part::Kind::Column;
        p.col = col;
        p.colAbs = leadingDollar;
        return p;
    }
    bool rowAbs = false;
    if (letters == 0) {
        rowAbs = leadingDollar;
    } else if (i < n && w[i] == '$') {
        rowAbs = true;
        ++i;
    }
    const size_t digitsStart = i;
    int row = 0;
    while (i < n && isDigit(w[i])) {
        // The test runs before each digit is added, so at most seven digits are read and row
        // cannot overflow; kMaxRows itself has seven digits.
        if (i - digitsStart >= 7)
            return {};
        row = row * 10 + (w[i] - '0');
        ++i;
    }
    // Rejects trailing characters, a missing number, row 0 and rows past kMaxRows, so "SUM1X" or
    // "A0" are not parts.
    if (i != n || i == digitsStart || row < 1 || row > kMaxRows)
        return {};
    p.row = row;
    p.rowAbs = rowAbs;
    if (letters == 0) {
        p.kind = Part::Kind::Row;
    } else {
        p.kind = Part::Kind::Cell;
        p.col = col;
        p.colAbs = leadingDollar;
    }
    return p;
}

// Returns i itself when f[i] is not a word character, which callers read as "no word here".
size_t wordEnd(std::string_view f, size_t i) {
    while (i < f.size() && isWordChar(f[i]))
        ++i;
    return i;
}

// End of a "..." string or a '...' name starting at i (doubled quotes are part of it).
size_t quotedEnd(std::string_view f, size_t i) {
    // f[i] is the opening quote; a string that never closes runs to the end of the formula.
    const char q = f[i];
    ++i;
    while (i < f.size()) {
        if (f[i] == q) {
            // A doubled quote stays inside: in "a""b" the scan steps over the pair and ends only
            // after the last quote.
            if (i + 1 < f.size() && f[i + 1] == q) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    return f.size();
}

// End of a bracket group starting at i, nested groups and quoted ' escapes included.
size_t bracketEnd(std::string_view f, size_t i) {
    // Depth starts at 0, so the '[' at i makes it 1 and the group ends at the ']' that brings it
    // back to 0; an unclosed group runs to the end.
    int depth = 0;
    while (i < f.size()) {
        const char c = f[i];
        if (c == '\'' && i + 1 < f.size()) {
            i += 2; // in structured references ' escapes the next character
            continue;
        }
        if (c == '[') {
            ++depth;
        } else if (c == ']') {
            if (--depth == 0)
                return i + 1;
        }
        ++i;
    }
    return f.size();
}

// None of these is a prefix of another, so the first match found is the only one; "#N/A" and
// "#NAME?" differ at their third character.
constexpr std::array<std::string_view, 10> kErrorLiterals = {
    "#NULL!", "#DIV/0!", "#VALUE!",       "#REF!",   "#NAME?",
    "#NUM!",  "#N/A",    "#GETTING_DATA", "#SPILL!", "#CALC!"};

// Matches case-insensitively; with no match it returns 1, so a lone '#' (as after a spill range)
// passes on as one character of text.
size_t errorLiteralLength(std::string_view f, size_t i) {
    for (const auto lit : kErrorLiterals) {
        // The length test keeps the comparison from reading past the end of f.
        if (f.size() - i >= lit.size()) {
            bool same = true;
            for (size_t k = 0; k < lit.size() && same; ++k)
                same = std::toupper(static_cast<unsigned char>(f[i + k])) == lit[k];
            if (same)
                return lit.size();
        }
    }
    return 1;
}

// Its input is always a literal from kErrorLiterals or a single '#', and among these only "#REF!"
// has five characters with REF in the middle.
bool isRefError(std::string_view lit) {
    return lit.size() == 5 && std::toupper(static_cast<unsigned char>(lit[1])) == 'R' &&
           std::toupper(static_cast<unsigned char>(lit[2])) == 'E' &&
           std::toupper(static_cast<unsigned char>(lit[3])) == 'F';
}

// Drops the opening quote and a closing quote when there is one, and collapses each doubled quote:
// "'Jan''s'" gives "Jan's".
std::string unquoteName(std::string_view quoted) {
    std::string name;
    const size_t end =
        quoted.size() >= 2 && quoted.back() == '\'' ? quoted.size() - 1 : quoted.size();
    for (size_t i = 1; i < end; ++i) {
        name += quoted[i];
        if (quoted[i] == '\'' && i + 1 < end && quoted[i + 1] == '\'')
            ++i;
    }
    return name;
}

// Whether the parts make a reference alone or as the two sides of a range.
std::optional<Reference> makeReference(const Part& a, const Part* b) {
    Reference r;
    // Alone, only a cell is a reference: a lone "ABC" classifies as a column and a lone "12" as a
    // row, but both stay names.
    if (!b) {
        if (a.kind != Part::Kind::Cell)
            return std::nullopt;
        r.kind = Reference::Kind::Cell;
        r.firstRow = r.lastRow = a.row;
        r.firstCol = r.lastCol = a.col;
        r.firstRowAbs = r.lastRowAbs = a.rowAbs;
        r.firstColAbs = r.lastColAbs = a.colAbs;
        return r;
    }
    // Both sides must be the same kind, so "A1:3" or "A:5" is no range; the sides keep the order
    // they were written in, so "B5:A1" has first row 5.
    if (a.kind != b->kind || a.kind == Part::Kind::None)
        return std::nullopt;
    r.kind = a.kind == Part::Kind::Cell  ? Reference::Kind::Area
             : a.kind == Part::Kind::Row ? Reference::Kind::Rows
                                         : Reference::Kind::Columns;
    r.firstRow = a.row;
    r.lastRow = b->row;
    r.firstCol = a.col;
    r.lastCol = b->col;
    r.firstRowAbs = a.rowAbs;
    r.lastRowAbs = b->rowAbs;
    r.firstColAbs = a.colAbs;
    r.lastColAbs = b->colAbs;
    return r;
}

// Reads a reference at i: a word, optionally ":" and a second word. Returns its end, or i when
// the text there is no reference.
size_t readReference(std::string_view f, size_t i, Reference& out) {
    const size_t end1 = wordEnd(f, i);
    if (end1 == i)
        return i;
    // A word followed by '(', '[' or '!' is a function, a table or a sheet, not a reference:
    // "LOG10(" would otherwise read as cell LOG10.
    if (end1 < f.size() && (f[end1] == '(' || f[end1] == '[' || f[end1] == '!'))
        return i;
    const Part a = classify(f.substr(i, end1 - i));
    if (a.kind == Part::Kind::None)
        return i;
    // A range is tried first; when its second side fails, only the first word is taken as a cell
    // and the ":" is lexed later as text.
    if (end1 < f.size() && f[end1] == ':') {
        const size_t end2 = wordEnd(f, end1 + 1);
        const bool followedBy =
            end2 < f.size() && (f[end2] == '(' || f[end2] == '[' || f[end2] == '!');
        if (end2 > end1 + 1 && !followedBy) {
            const Part b = classify(f.substr(end1 + 1, end2 - end1 - 1));
            if (auto r = makeReference(a, &b)) {
                out = *r;
                return end2;
            }
        }
    }
    if (auto r = makeReference(a, nullptr)) {
        out = *r;
        return end1;
    }
    return i;
}

// A zero row or column is left out, which is how whole columns (row 0) and whole rows (column 0)
// print without the missing part.
std::string formatPart(int row, int col, bool rowAbs, bool colAbs) {
    std::string s;
    if (col > 0) {
        if (colAbs)
            s += '$';
        s += columnLetters(col);
    }
    if (row > 0) {
        if (rowAbs)
            s += '$';
        s += std::to_string(row);
    }
    return s;
}

} // namespace

// Bijective base 26: for 37, (36 % 26) = 10 gives 'K' and 36 / 26 = 1, then 0 gives 'A', so "AK".
// A column of 0 or less gives "".
std::string columnLetters(int column) {
    std::string s;
    while (column > 0) {
        const int rem = (column - 1) % 26;
        s.insert(s.begin(), static_cast<char>('A' + rem));
        column = (column - 1) / 26;
    }
    return s;
}

// Whole rows 3..5 with an absolute last row print as "3:$5"; a cell prints only its first part.
std::string formatReference(const Reference& r) {
    const std::string first =
        formatPart(r.kind == Reference::Kind::Columns ? 0 : r.firstRow,
                   r.kind == Reference::Kind::Rows ? 0 : r.firstCol, r.firstRowAbs, r.firstColAbs);
    if (r.kind == Reference::Kind::Cell)
        return first;
    return first + ':' +
           formatPart(r.kind == Reference::Kind::Columns ? 0 : r.lastRow,
                      r.kind == Reference::Kind::Rows ? 0 : r.lastCol, r.lastRowAbs, r.lastColAbs);
}

std::optional<Reference> parseReference(std::string_view text) {
    Reference r;
    // The whole text must be one reference, so "A1 " or "Sheet1!A1" fails; empty text is refused
    // as well.
    if (readReference(text, 0, r) != text.size() || text.empty())
        return std::nullopt;
    return r;
}

namespace {

// The formula lexer: hands `sink` the formula's text piece by piece (text), each reference with
// its original text (reference, which puts the text in its place), and each other word with what
// it is (word, after its text). One pass, whatever the sink makes of it.
template <typename Sink> void lexFormula(std::string_view f, Sink& sink) {
    size_t i = 0;
    // Only the next sheet prefix consumes this flag; every other token clears it.
    bool externalPending = false; // a "[n]" workbook prefix was just read

    // Reads the reference after a sheet prefix (or at a plain word) and hands it over.
    auto referenceAt = [&](size_t at, std::string sheet, bool qualified, bool foreign) {
        Reference r;
        const size_t end = readReference(f, at, r);
        if (end == at)
            return at;
        r.sheet = std::move(sheet);
        r.qualified = qualified;
        r.foreign = foreign;
        sink.reference(f.substr(at, end - at), r);
        return end;
    };

    while (i < f.size()) {
        const char c = f[i];
        // A string goes out whole, so a reference-like word inside quotes is never reported or
        // rewritten.
        if (c == '"') {
            const size_t j = quotedEnd(f, i);
            sink.text(f.substr(i, j - i));
            i = j;
            externalPending = false;
        } else if (c == '\'') {
            const size_t j = quotedEnd(f, i);
            sink.text(f.substr(i, j - i));
            // A quoted name followed by '!' is a sheet prefix; any other quoted name is plain
            // text.
            if (j < f.size() && f[j] == '!') {
                std::string name = unquoteName(f.substr(i, j - i));
                // '[1]Sheet'!A1 names another workbook, 'Jan:Mar'!A1 a span of sheets.
                const bool foreign = externalPending || (!name.empty() && name[0] == '[') ||
                                     name.find(':') != std::string::npos;
                // The "!" goes out before the reference, so a rewriter's replacement lands after
                // the prefix and the prefix stays.
                sink.text(f.substr(j, 1));
                i = referenceAt(j + 1, std::move(name), true, foreign);
            } else {
                i = j;
            }
            externalPending = false;
        } else if (c == '[') {
            // A bracket group such as an external workbook number goes out as text and marks the
            // next sheet prefix as foreign.
            const size_t j = bracketEnd(f, i);
            sink.text(f.substr(i, j - i));
            i = j;
            externalPending = true;
        } else if (c == '#') {
            const size_t len = errorLiteralLength(f, i);
            const std::string_view literal = f.substr(i, len);
            sink.text(literal);
            if (len > 1)
                sink.word(literal, FormulaWord::Error);
            // After "#REF!" a word such as "#REF!A1" is a reference to a deleted sheet; it is
            // reported qualified and foreign, so no row change touches it.
            const bool deletedSheet = isRefError(literal);
            i += len;
            if (deletedSheet && i < f.size() && isWordChar(f[i]))
                i = referenceAt(i, std::string(), true, true);
            externalPending = false;
        } else if (isWordChar(c)) {
            const size_t j = wordEnd(f, i);
            const std::string_view word = f.substr(i, j - i);
            // "Sheet1!A1": the prefix and its "!" go out as text and the reference is read after
            // them.
            if (j < f.size() && f[j] == '!') {
                sink.text(f.substr(i, j + 1 - i));
                i = referenceAt(j + 1, std::string(word), true, externalPending);
                externalPending = false;
                continue;
            }
            if (j < f.size() && f[j] == ':') {
                const size_t k = wordEnd(f, j + 1);
                // Only a colon pair followed by '!' is a span of sheets; "A1:B2" fails this test
                // and falls through to the reference read below.
                if (k > j + 1 && k < f.size() && f[k] == '!') { // Jan:Mar!A1
                    sink.text(f.substr(i, k + 1 - i));
                    i = referenceAt(k + 1, std::string(word), true, true);
                    externalPending = false;
                    continue;
                }
            }
            externalPending = false;
            // The word before a bracket group is a table name; the name and group go out as one
            // piece of text, so nothing inside is read as a reference.
            if (j < f.size() && f[j] == '[') { // structured reference Table1[Column]
                const size_t k = bracketEnd(f, j);
                sink.text(f.substr(i, k - i));
                sink.word(word, FormulaWord::Table);
                i = k;
                continue;
            }
            // "A1:B2" is consumed as one reference here; "SUM(" becomes a function and "TRUE" or
            // "3.5" a name, each passed on with its text unchanged.
            const size_t end = referenceAt(i, std::string(), false, false);
            if (end == i) {
                sink.text(word);
                sink.word(word,
                          j < f.size() && f[j] == '(' ? FormulaWord::Function : FormulaWord::Name);
                i = j;
            } else {
                i = end;
            }
        } else {
            // Operators, spaces, commas and parentheses go out one character at a time.
            sink.text(f.substr(i, 1));
            ++i;
        }
    }
}

} // namespace

std::string rewriteReferences(std::string_view f, const ReferenceRewriter& rewrite) {
    // Where the rewriter returns nothing, the reference's own text is copied, so an unchanged
    // reference keeps its spelling, lowercase "a1" included.
    struct Rewrite {
        const ReferenceRewriter& rewrite;
        std::string out;
        void text(std::string_view piece) { out.append(piece); }
        void reference(std::string_view original, const Reference& r) {
            if (auto replacement = rewrite(r))
                out += *replacement;
            else
                out.append(original);
        }
        void word(std::string_view, FormulaWord) {}
    } sink{rewrite, {}};
    // The slack covers references that grow when rewritten, such as a row number that gains a
    // digit.
    sink.out.reserve(f.size() + 16);
    lexFormula(f, sink);
    return std::move(sink.out);
}

// Text pieces are discarded; either callback may be empty, and then it is skipped.
void readFormula(std::string_view f, const FormulaReader& reader) {
    struct Read {
        const FormulaReader& reader;
        void text(std::string_view) {}
        void reference(std::string_view, const Reference& r) {
            if (reader.reference)
                reader.reference(r);
        }
        void word(std::string_view w, FormulaWord kind) {
            if (reader.word)
                reader.word(w, kind);
        }
    } sink{reader};
    lexFormula(f, sink);
}

std::optional<int> shiftRow(int row, const RowChange& change) {
    // A damaged number past the sheet's end is taken as the row just past it, so that moving it
    // cannot overflow.
    int first = std::min(row, kMaxRows + 1);
    int last = first;
    // A single row is a span of one, so an insertion inside it moves it rather than stretching it.
    if (!shiftRows(first, last, change))
        return std::nullopt;
    return first;
}

bool shiftRows(int& first, int& last, const RowChange& ch) {
    // A zero or negative count changes nothing and keeps every span.
    if (ch.count <= 0)
        return true;
    if (ch.isInsert()) {
        if (first == 1 && last == kMaxRows)
            return true; // the whole height of the sheet stays the whole height
        // Rows 5..10 with 2 inserted at 5 become 7..12; with 3 inserted at 7 the span stretches to
        // 5..13; insertions after row 10 leave it alone.
        if (ch.at <= first) {
            first += ch.count;
            last += ch.count;
        } else if (ch.at <= last) {
            last += ch.count;
        }
        // A span pushed wholly past the end is gone; otherwise its end is clipped, so
        // 1048575..1048576 with one row inserted at 1 becomes 1048576..1048576.
        if (first > kMaxRows)
            return false;
        last = std::min(last, kMaxRows);
        return true;
    }
    // Deleting 3 rows at 4 removes rows 4..6.
    const int d1 = ch.at;
    const int d2 = ch.at + ch.count - 1;
    if (last < d1)
        return true;
    if (first > d2) {
        first -= ch.count;
        last -= ch.count;
        return true;
    }
    // A span lying wholly in the deleted rows is gone.
    if (first >= d1 && last <= d2)
        return false;
    // Partial overlap keeps the rows that survive: 2..8 minus rows 4..6 becomes 2..5, 5..10
    // becomes 4..7, and 2..5 becomes 2..3.
    const int newFirst = first < d1 ? first : d1;
    const int newLast = last > d2 ? last - ch.count : d1 - 1;
    first = newFirst;
    last = newLast;
    return true;
}

ChangedSheet::ChangedSheet(std::string name, const SheetNameIndex& sheets, int index)
    : name_(std::move(name)), index_(index) {
    // The index is kept only when another sheet's name shares this one's key; otherwise a plain
    // name comparison decides.
    if (sheets.keyShared(QString::fromStdString(name_))) {
        sheets_ = &sheets;
    }
}

bool ChangedSheet::namedBy(std::string_view sheet) const {
    if (sheets_ == nullptr) {
        return sameSheetName(sheet, name_);
    }
    // The reference's name is looked up as it is written; the view is not null-terminated, so its
    // length is passed.
    return sheets_->find(QString::fromUtf8(sheet.data(), qsizetype(sheet.size()))) == index_;
}

namespace {

// The row-shift of one reference; nothing when it stays as it is.
std::optional<std::string> shiftReference(Reference r, const RowChange& change) {
    // Whole columns span every row and never change with rows.
    if (r.kind == Reference::Kind::Columns)
        return std::nullopt;
    // shiftRows needs first <= last, so "A9:B3" is read as rows 3..9, and the absolute flags move
    // with their rows.
    if (r.firstRow > r.lastRow) {
        std::swap(r.firstRow, r.lastRow);
        std::swap(r.firstRowAbs, r.lastRowAbs);
    }
    int first = r.firstRow;
    int last = r.lastRow;
    if (!shiftRows(first, last, change))
        return std::string("#REF!");
    // Returning nothing keeps the original text rather than a reformatted copy.
    if (first == r.firstRow && last == r.lastRow)
        return std::nullopt;
    r.firstRow = first;
    r.lastRow = last;
    return formatReference(r);
}

} // namespace

std::string shiftFormula(std::string_view formula, std::string_view hostSheet,
                         const ChangedSheet& changedSheet, const RowChange& change) {
    // References without a sheet name the host, so this is worked out once for every such
    // reference in the formula.
    const bool onHost = changedSheet.isHost(hostSheet);
    return rewriteReferences(formula, [&](const Reference& r) -> std::optional<std::string> {
        if (r.foreign)
            return std::nullopt;
        if (r.qualified ? !changedSheet.namedBy(r.sheet) : !onHost)
            return std::nullopt;
        return shiftReference(r, change);
    });
}

std::string shiftAnchoredFormula(std::string_view formula, std::string_view hostSheet,
                                 const ChangedSheet& changedSheet, const RowChange& change,
                                 int anchorDelta) {
    // The anchor moves only when the host's rows change, so on any other host this is a plain
    // shift.
    if (!changedSheet.isHost(hostSheet))
        return shiftFormula(formula, hostSheet, changedSheet, change);
    return rewriteReferences(formula, [&](Reference r) -> std::optional<std::string> {
        if (r.foreign || r.kind == Reference::Kind::Columns)
            return std::nullopt;
        const bool onChanged = !r.qualified || changedSheet.namedBy(r.sheet);
        // With both row parts absolute nothing follows the anchor, and the reference shifts as in
        // shiftFormula.
        if (r.firstRowAbs && r.lastRowAbs) {
            if (!onChanged)
                return std::nullopt;
            return shiftReference(r, change);
        }
        bool ok = true;
        // Relative rows move with the anchor on any sheet: "A5" with anchorDelta 2 becomes "A7";
        // absolute rows follow the change only on the changed sheet.
        auto movePart = [&](int& row, bool absolute) {
            if (!absolute) {
                row += anchorDelta;
                ok = ok && row >= 1 && row <= kMaxRows;
            } else if (onChanged) {
                const auto shifted = shiftRow(row, change);
                ok = ok && shifted.has_value();
                row = shifted.value_or(row);
            }
        };
        movePart(r.firstRow, r.firstRowAbs);
        if (r.kind == Reference::Kind::Cell)
            r.lastRow = r.firstRow;
        else
            movePart(r.lastRow, r.lastRowAbs);
        // Any part moved off the sheet or whose row was deleted turns the whole reference into
        // "#REF!".
        if (!ok)
            return std::string("#REF!");
        // Relative and absolute parts move by different amounts and can cross, so the rows are put
        // back in order.
        if (r.firstRow > r.lastRow) {
            std::swap(r.firstRow, r.lastRow);
            std::swap(r.firstRowAbs, r.lastRowAbs);
        }
        return formatReference(r);
    });
}

std::optional<std::string> shiftRange(std::string_view range, const RowChange& change) {
    const auto r = parseReference(range);
    // Text that is no reference comes back as it was, never as deleted.
    if (!r)
        return std::string(range);
    auto shifted = shiftReference(*r, change);
    if (!shifted)
        return std::string(range);
    // formatReference never writes "#REF!", so this string can come only from a wholly deleted
    // reference.
    if (*shifted == "#REF!")
        return std::nullopt;
    return shifted;
}

std::string shiftRangeList(std::string_view list, const RowChange& change) {
    std::string out;
    size_t i = 0;
    while (i < list.size()) {
        // Runs of spaces are skipped and the output is joined with single spaces; a range that
        // shiftRange drops is left out, so "A1:B2 C5" with row 5 deleted gives "A1:B2".
        while (i < list.size() && list[i] == ' ')
            ++i;
        size_t j = i;
        while (j < list.size() && list[j] != ' ')
            ++j;
        if (j > i) {
            if (auto s = shiftRange(list.substr(i, j - i), change)) {
                if (!out.empty())
                    out += ' ';
                out += *s;
            }
        }
        i = j;
    }
    return out;
}

std::string translateFormula(std::string_view formula, int rowOffset, int colOffset) {
    return rewriteReferences(formula, [&](Reference r) -> std::optional<std::string> {
        // Zero offsets change no reference, so every original text is kept.
        if (r.foreign || (rowOffset == 0 && colOffset == 0))
            return std::nullopt;
        bool ok = true;
        // In 64 bits: an offset taken from a damaged cell reference can be near the int limit.
        auto move = [&](int& v, bool abs, int offset, int max) {
            // A zero part is the missing row or column of whole columns or whole rows and stays
            // zero; absolute parts never move.
            if (v == 0 || abs)
                return;
            const long long moved = static_cast<long long>(v) + offset;
            ok = ok && moved >= 1 && moved <= max;
            // Once a part fails, the parts after it are not moved: "A1" with rowOffset -1 reaches
            // row 0 and gives "#REF!", while "B2:C3" with offsets 1, 1 gives "C3:D4".
            v = ok ? static_cast<int>(moved) : v;
        };
        move(r.firstRow, r.firstRowAbs, rowOffset, kMaxRows);
        move(r.lastRow, r.lastRowAbs, rowOffset, kMaxRows);
        move(r.firstCol, r.firstColAbs, colOffset, kMaxColumns);
        move(r.lastCol, r.lastColAbs, colOffset, kMaxColumns);
        if (!ok)
            return std::string("#REF!");
        return formatReference(r);
    });
}

} // namespace workbook::detail
