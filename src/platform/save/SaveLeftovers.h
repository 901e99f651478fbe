#pragma once

#include "platform/save/HeldFolder.h"

#include <QString>
#include <functional>

// The clean-up of what killed saves leave beside their targets, run by every save under its
// SaveLock before it changes anything: found by the names saves give their files (SaveNames.h);
// removed when nothing of value is in them, put back when they hold what a save set aside
// (PutAside). Each name is judged on its own (fstatat of the entry): what a user who may not write
// the target as it is now made (FileRights), in any folder, is none of its saves, and is neither
// believed, removed, moved nor put back over; a user who may write it is a saver like its owner.
namespace platform {

// Removes the leftovers of killed saves of target (see SaveTemp): an unlocked temporary file with
// its archive companion and the library's own temporary file of that archive, under exactly the
// names the saves make; a name that only begins like one stays, and so does a temporary file with
// files put aside (restorePutAside). What cannot be removed stays: it holds nothing of value.
// Returns how many files were removed.
int removeStaleSaveTemps(const SaveTarget& target);

// Puts back what killed saves of target put aside (PutAside::restore): for each unlocked temporary
// file with such names, each file put aside is renamed back to nameOf(tag) (a name in target's
// folder), each name marked absent is emptied again (the file the save moved there is removed),
// and the temporary file goes last. Files put aside whose temporary file is gone belong to a save
// that was killed after its last rename, while it removed them: they are removed. A tag nameOf
// does not know (empty) leaves that save's files alone. Raises platform::Exception naming a file
// that cannot be put back or removed and the cause; the save must then stop before it changes
// anything, and the next call does the rest.
void restorePutAside(const SaveTarget& target,
                     const std::function<QString(const QString& tag)>& nameOf);

} // namespace platform
