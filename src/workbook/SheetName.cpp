#include "workbook/SheetName.h"

namespace workbook {

QString foldedSheetName(QStringView name) {
    return name.toString().toCaseFolded();
}

bool sameSheetName(QStringView a, QStringView b) {
    // Comparing ignoring case folds each character as toCaseFolded does, without copies.
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace workbook
