#pragma once

#include <QString>

namespace platform {

// The user's private runtime folder: $XDG_RUNTIME_DIR where it is a folder of this user's open to
// nobody else (mode 0700), else one of his own made under the temporary folder
// ("ovik-krv-tessel-UID"); empty when neither is such a folder (another account made the name in
// the shared temporary folder first). The hand-over channel of a second start goes there.
QString userRuntimeFolder();

// A private folder of this user's that every program of his finds by the same name: the runtime
// folder (userRuntimeFolder), else, where that is missing or another account holds its name,
// "ovik-krv-tessel/private" in his cache folder ($XDG_CACHE_HOME, else ~/.cache), made for him
// alone, and taken only where he owns every folder from his home down to it and no other user
// may write them. The locks of his own saves go there. Empty where there is none, with why in
// *why (a sentence without a full stop).
QString userPrivateFolder(QString* why = nullptr);

} // namespace platform
