#pragma once

#include <QString>

namespace platform {

// The user's private runtime folder: $XDG_RUNTIME_DIR where it is a folder of this user's open to
// nobody else (mode 0700), else one of his own made under the temporary folder
// ("ovik-krv-tessel-UID"); empty when neither is such a folder (another account made the name in
// the shared temporary folder first). What only this user's programs may reach goes there: the
// hand-over channel of a second start, the locks of his saves.
QString userRuntimeFolder();

} // namespace platform
