#pragma once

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
    // For each worksheet of the workbook, in order: a formula of the part may name it.
    std::vector<bool> mayName;
};

// Finds the marks in one pass over the text, handed over in pieces of any size. The text is
// searched for a few short needles; sheet names only just before each "!", which ends the sheet
// of every reference to another sheet.
class SheetTextScan {
public:
    // `sheetNames`: the workbook's worksheets, in order.
    explicit SheetTextScan(const std::vector<std::string>& sheetNames);

    void take(std::string_view piece);
    SheetTextMarks marks() const;

private:
    // Looks for the needles of the names not found yet in the text just before a "!".
    void findNames(std::string_view before);

    std::vector<std::string> needles_; // in lower case
    std::vector<bool> named_;
    size_t namesLeft_ = 0;
    // How far before a "!" a sheet name may begin.
    size_t lookBack_ = 0;
    bool tabSelected_ = false;
    bool formulas_ = false;
    bool sheetMark_ = false;
    bool characterReference_ = false;
    std::string window_;  // the end of the text before, then the piece
    std::string lowered_; // the text before one "!", in lower case
};

// What a formula naming the sheet holds of its name, as it stands in a part's text in any case of
// a..z: the longest run of the name's characters that XML never writes otherwise and that no
// other character equals ignoring case. Empty when the name has none.
std::string sheetNameNeedle(std::string_view name);

} // namespace workbook::detail
