#pragma once

#include <QString>

namespace bench {

// Writes into `folder` (a temporary folder when empty) the large workbooks a run may save (a sheet
// of 1,000,000 rows of 10 numbers, one of 300,000 rows of formulas, 20,000 small charts, a chart
// of 20,000 series), and for each opens it, changes a cell of its sheet and saves it with a wait
// hook run at every wait point; prints the save's time, the hook's calls, the longest stretch
// between two of them (the start and the end of the save counted as calls) with when it began in
// the save, and how much address space the save added at its largest (as the hook saw it).
int runSaveWaits(const QString& folder);

} // namespace bench
