#pragma once

#include "platform/Exception.h"
#include "platform/FileRights.h"

#include <QString>
#include <sys/stat.h>
#include <sys/types.h>

namespace platform {

// Names that other users may put beside a file. In a folder that others may write (a team's
// group-writable folder, a world-writable one, with or without the sticky bit), another user's
// link is a trap: following it reads or writes a file of the link owner's choosing under this
// user's rights; another user's file put in place of this user's would pass its owner, mode and
// contents on. So a save believes, follows and reuses only what a user who may write the file made
// (FileRights::madeByWriter, the file judged as it is at that save), in every folder; the system's
// own protection of links (fs.protected_symlinks) is not relied on. The rule is applied to what the
// call that uses the name found there (fstatat of the entry, fstat of the file it opened, fstat of
// the folder it holds open), never to a separate look beforehand.

// The mode bits a file created now gets: 0666 less the process's umask.
mode_t newFileMode();

// A name that another user, who may not write the file, holds beside it: the message's first line
// says so, naming the name and its owner.
class ForeignName : public Exception {
public:
    using Exception::Exception;
};

// Whether an entry owned by owner, in the folder that `folder` describes (fstat of it), is another
// user's in a sticky folder that everyone may write: neither this user's nor the folder owner's.
bool heldByAnotherUser(uid_t owner, const struct stat& folder);

// The refusal of the name path, held by the entry that info describes (a link or a file) of
// another user, who may not write the file saved there: whose it is and what the user can do, one
// sentence without a full stop, as the system's own messages are.
QString foreignNameText(const QString& path, const struct stat& info);

// "nobody (uid 65534)", or the number alone for a user the system does not name.
QString userText(uid_t uid);
// "team (gid 1000)", or the number alone for a group the system does not name.
QString groupText(gid_t gid);

// Why this user may not make a new file (or folder) in the folder that `folder` describes (path,
// as the user names it), or replace the file `file` there: words first, the folder's owner named,
// then the system's words for error. Empty when error is none of those (EACCES, EPERM, EROFS).
QString notAllowedText(const QString& path, const struct stat& folder, int error,
                       const QString& file = QString());

// As many links as the system itself follows in one path before it gives up with ELOOP.
inline constexpr int kMaxLinks = 40;

} // namespace platform
