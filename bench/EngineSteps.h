#pragma once

#include <QStringList>

namespace bench {

// Times the engine's steps whose work could grow faster than their input (rows made among rows
// that exist, tables removed with their rows, shared formulas written out, the shared-strings
// table built, a large sheet indexed and its rows shifted), each on an input of size n and of
// 8n (the fastest of three runs), with the longest stretch between two calls of the wait hook
// while each runs; `names` choose the steps (all when empty). Prints a line for each and returns
// 0, or 2 for an unknown name.
int runEngineSteps(const QStringList& names);

} // namespace bench
