#pragma once

#include <QString>
#include <QStringView>

namespace workbook {

// A sheet name as every lookup of a sheet compares it: each letter of any script in one case, as
// spreadsheet programs match names ("Données" is "DONNÉES", "Straße" is "STRAẞE", "Σίσυφος" is
// "ΣΊΣΥΦΟΣ"). A letter folds to one letter: "ß" is not "SS". The workbook's defined names compare
// so too.
QString foldedSheetName(QStringView name);

// Whether the two names name the same sheet.
bool sameSheetName(QStringView a, QStringView b);

} // namespace workbook
