#pragma once

// A template whose extra worksheets the run never edits, for measuring what such sheets cost a
// run: each holds the same rows of numbers, as a large sheet of the user's data would.
#include <QString>

namespace bench {

// Copies the template at `from` to `to` with `sheets` more worksheets ("Unedited 1", ...) of
// `rows` rows of `cellsPerRow` numbers each; false with `error` set on failure.
bool WriteTemplateWithUneditedSheets(const QString& from, const QString& to, int sheets, int rows,
                                     int cellsPerRow, QString& error);

} // namespace bench
