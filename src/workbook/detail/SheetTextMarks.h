#pragma once

#include "workbook/detail/SheetNameFinder.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace workbook::detail {

// What a worksheet part's text holds that the workbook asks of a sheet it does not edit, found
// without building the part's tree. A mark may be set in vain, never missed: where one is set,
// the part's tree answers.
struct SheetTextMarks {
    // The sheet's view may be the selected tab.
    bool tabSelected = false;
    // The part holds a formula element.
    bool formulas = false;
    // A "!", which ends the sheet of every reference to another sheet.
    bool sheetMark = false;
    // A character reference, which may write any name or its "!".
    bool characterReference = false;
    // A ":" that may join two sheet names before a "!": a reference to the sheets from one to
    // another ("First:Last!A1", "'First:Last'!A1"), which reads sheets its text does not name.
    bool sheetSpan = false;
    // The needles (SheetNameFinder) found close enough before a "!", in ascending order.
    std::vector<int32_t> needles;

    // Whether a formula of the part may name the worksheet (0-based, among the finder's).
    bool mayName(const SheetNameFinder& names, size_t worksheet) const;
};

// Finds the marks in one pass over the text, handed over in pieces of any size, in time
// proportional to the text whatever the sheets' names. The text is searched for a few short
// marks; the sheet names' needles and the ":" of a span of sheets only just before each "!".
class SheetTextScan {
public:
    // `names`: the workbook's worksheets; one scan of them at a time.
    explicit SheetTextScan(const SheetNameFinder& names);

    void take(std::string_view piece);
    SheetTextMarks marks() const;

private:
    // Looks for the short marks in the text, which `edge_` precedes.
    void findMarks(std::string_view piece);
    // Walks the names' automaton over the text before each "!" of the piece, as far back as a
    // needle of a name the "!" ends may begin.
    void findNames(std::string_view piece);
    // Walks it up to the "!" at `bang` (a place in the whole text).
    void walkTo(uint64_t bang, std::string_view piece);
    // Looks for the ":" of a span of sheets that the "!" at `bang` may end.
    void findSpan(uint64_t bang, std::string_view piece);
    // Whether the text before `end`, read back as the inside of a quoted sheet name, holds a ":"
    // before the quote that opens it. Reads no farther back than `limit`, nor past the last "!"
    // seen, whose own answer goes on from there.
    bool quotedSpanBefore(uint64_t end, uint64_t limit, std::string_view piece) const;
    // The length of the quote ("'" or "&apos;") that ends before `end`, 0 when none does.
    size_t quoteBefore(uint64_t end, uint64_t limit, std::string_view piece) const;
    char byteAt(uint64_t at, std::string_view piece) const {
        return at < taken_ ? tail_[size_t(at - (taken_ - tail_.size()))]
                           : piece[size_t(at - taken_)];
    }
    void reached(SheetNameFinder::State state);
    // Keeps the end of the text before the next piece.
    void keepTail(std::string_view piece);

    const SheetNameFinder& names_;
    uint32_t scan_ = 0;
    size_t needlesLeft_ = 0;
    std::vector<int32_t> needles_;
    bool tabSelected_ = false;
    bool formulas_ = false;
    bool sheetMark_ = false;
    bool characterReference_ = false;
    bool sheetSpan_ = false;
    // The last "!" seen (one past it; 0 before the first), and whether the text before it holds a
    // ":" read back as the inside of a quoted name.
    uint64_t lastBangEnd_ = 0;
    bool lastBangSpan_ = false;
    uint64_t taken_ = 0;  // the bytes of the text before the piece being taken
    uint64_t walked_ = 0; // where the automaton stands
    SheetNameFinder::State state_ = SheetNameFinder::kStart;
    std::string tail_; // the text before the piece: its last bytes, from taken_ - size on
    std::string edge_; // the last few bytes before the piece, for a mark the pieces cut
};

} // namespace workbook::detail
