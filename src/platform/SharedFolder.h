#pragma once

#include "platform/Exception.h"

#include <QString>
#include <sys/stat.h>
#include <sys/types.h>

namespace platform {

// Names in a shared folder: one with the sticky bit that everyone may write, as /tmp is. Anyone
// may put a name there, but only its owner (or the folder's) may remove or rename it. Another
// user's link there is a trap: following it reads or writes a file of the link owner's choosing
// under this user's rights. So, as the system itself does for the links it follows
// (fs.protected_symlinks), a link there is followed only when it belongs to this user or to the
// folder's owner; and a save does not replace another user's file there either, whose owner and
// mode it would otherwise give the new contents. Each rule is checked on what the call that uses
// the name found there (lstat of the link it reads, fstat of the file it opened), never in a
// separate look beforehand.

// The owner, group and mode of a file, as the descriptor opened on it tells them.
struct FileStatus {
    uid_t owner = 0;
    gid_t group = 0;
    mode_t mode = 0;
};
FileStatus statusOf(const struct stat& info);

// A name that another user holds in a shared folder: the message's first line says so, naming
// the name and its owner.
class ForeignName : public Exception {
public:
    using Exception::Exception;
};

// Whether the entry that info describes (lstat or fstat of it), in folder, belongs to another
// user in a shared folder: neither to this user nor to the folder's owner. 0, or the errno of a
// folder that could not be examined.
int heldByAnotherUser(const struct stat& info, const QString& folder, bool* foreign);

// The refusal of the name path, held by another user's entry that info describes: one clause,
// without a full stop, as the system's own messages are.
QString foreignNameText(const QString& path, const struct stat& info);

// One step along a chain of links: the link at path (info, its lstat) is examined and read.
struct LinkStep {
    int error = 0;        // errno when the link or its folder could not be read
    bool refused = false; // another user's link in a shared folder: not followed
    QString next;         // the name the link holds, read from the link's folder when relative
};
LinkStep followLink(const QString& path, const struct stat& info);

// As many links as the system itself follows in one path before it gives up with ELOOP.
inline constexpr int kMaxLinks = 40;

// Opens path as open(2) does with flags (without O_CREAT), following its links as the system
// does but never another user's link in a shared folder, which raises ForeignName naming it.
// Each link is examined as it is read, and the file at the end is opened without following a
// link, so what the descriptor holds is never reached through a link that was not examined.
// Returns the descriptor (close-on-exec), or -1 with errno set.
int openFollowingOwnLinks(const QString& path, int flags);

} // namespace platform
