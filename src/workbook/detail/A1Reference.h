#pragma once

#include "workbook/CellRef.h"

namespace workbook::detail {

// Parses the "r" attribute of a cell ("AB12") without allocating: true when it names a cell of
// the worksheet. `row` and `column` get what was read either way (0 where nothing was), held
// just past the sheet's limits. The numbers grow in locals, not through the references (which
// the text's characters might alias): a sheet's index parses a few hundred thousand of them.
inline bool parseA1(const char* text, int& row, int& column) {
    int c = 0;
    int r = 0;
    const char* p = text;
    // Past the limits the numbers stop growing, so that a long reference cannot overflow.
    for (unsigned letter = (static_cast<unsigned char>(*p) | 0x20u) - 'a'; letter < 26;
         letter = (static_cast<unsigned char>(*++p) | 0x20u) - 'a') {
        if (c <= kMaxColumns) {
            c = c * 26 + int(letter) + 1;
        }
    }
    for (unsigned digit = static_cast<unsigned char>(*p) - unsigned('0'); digit < 10;
         digit = static_cast<unsigned char>(*++p) - unsigned('0')) {
        if (r <= kMaxRows) {
            r = r * 10 + int(digit);
        }
    }
    column = c;
    row = r;
    return *p == '\0' && c >= 1 && c <= kMaxColumns && r >= 1 && r <= kMaxRows;
}

} // namespace workbook::detail
