#pragma once

#include "platform/save/SharedFolder.h"

#include <QString>
#include <memory>

namespace platform {

// A folder that a save (or a read) works in, held open. It is reached by walking its path from
// the root (or the current folder) one name at a time, each link met on the way examined where it
// stands and read there: a link of another user who may not write the folder it leads to
// (SharedFolder.h) is not followed, whichever folder of the path it is, whatever the system's own
// protection of links says. The names in it are then used through the descriptor, never through
// the path again, so that a folder moved while a save runs takes all of the save with it.
class HeldFolder {
public:
    // Takes over fd, a descriptor of the folder that path names (as the user names it).
    HeldFolder(int fd, QString path);
    ~HeldFolder();
    HeldFolder(const HeldFolder&) = delete;
    HeldFolder& operator=(const HeldFolder&) = delete;

    int fd() const { return fd_; }
    // The folder as the user's path names it: what messages show.
    const QString& path() const { return path_; }
    // name in this folder, as messages show it.
    QString shown(const QString& name) const;
    // A path that reaches name in this folder without walking the user's path again, for calls
    // that take a path (a library writing by name, QFile). Never shown.
    QString reach(const QString& name) const;
    // The status of the folder itself (fstat of the descriptor held), or the errno of the failure.
    int status(struct stat* info) const;
    // The refusal of the entry at name here (its fstatat: info) when it is another user's in a
    // sticky folder that everyone may write, where the system itself refuses to move or replace it
    // (what a failed rename says); empty otherwise (also when the folder cannot be examined).
    QString stickyForeignEntry(const QString& name, const struct stat& info) const;
    // The refusal of the entry at name here (its fstatat: info) when a user who may not write a
    // file with those rights made it (FileRights::madeByWriter), in any folder; empty otherwise.
    QString foreignEntry(const QString& name, const struct stat& info,
                         const FileRights& rights) const;
    // The refusal of the link at name here (its fstatat: link) when it may not be followed: it is
    // neither this user's nor root's, and its owner may not write what it leads to (see
    // resolveSaveTarget); empty otherwise.
    QString unfollowableLink(const QString& name, const struct stat& link) const;
    // Why this user may not make a file here (see notAllowedText), or the system's words, naming
    // the folder (or the file `file` in it, which may not be replaced).
    QString failureText(int error, const QString& file = QString()) const;
    // Flushes the folder to the disk, so that a name given in it stays after a power cut: empty,
    // or the reason it could not be flushed. A folder this user may not read cannot be opened to be
    // flushed and is left as it is.
    QString flush() const;

private:
    int fd_;
    QString path_;
};

// Where a save puts the new contents, or why that cannot be known.
struct SaveTarget {
    QString path;         // the file to replace, as the user's path and its links name it
    int error = 0;        // errno when the path cannot be followed; 0 otherwise
    QString errorText;    // the system's message for the failure, or the refusal (see below)
    bool refused = false; // path is another user's link that is not followed (see below)
    std::shared_ptr<const HeldFolder> folder; // the folder of path, held open (none on failure)
    QString name;                             // the file's name in that folder
    // Who may read and write the file: as it was found, where this user may write it, else (a
    // file of a user who keeps this one out, or a new file) this user alone; a caller that knows
    // the file better (a data file judged against the file it opened) sets them. What the save
    // finds at its names (the file's, its copies', its own) is believed only when a user who may
    // write the file made it, and what the save makes there is given these rights.
    FileRights rights = FileRights::ofNewFile();

    bool failed() const { return error != 0; }
    // Another name in the same folder.
    SaveTarget beside(const QString& otherName) const;
};

// The file a save to `path` replaces. A save writes a temporary file beside the file and renames
// it into place; renamed over a symbolic link it would replace the link and leave the file the
// link names with its old contents. So the file at the end of the chain of links is the one
// replaced, and the links stay. A dangling link names a file that does not exist yet: the save
// creates it (in the folder the link names, which must exist). A path that is no link is itself.
// A link is followed only where it is this user's or root's, or its owner may write what it leads
// to (FileRights, the file or folder at its end as it is now), at the last name as at every
// folder of the path: a link of another user to a file he may not write would have the save
// write that file with this user's rights. Such a link fails (EACCES, path the name, errorText the
// refusal, which names it and its owner). A folder of the path that cannot be walked fails with
// that folder named in errorText.
SaveTarget resolveSaveTarget(const QString& path);

// resolveSaveTarget for a save that stops when the path cannot be followed: raises ForeignName
// for a refused link, else platform::Exception naming the path and the reason.
SaveTarget targetToSave(const QString& path);

// Why a save may not touch the name path: it is, or leads through, another user's link that
// resolveSaveTarget refuses to follow. The text is the refusal. Empty otherwise, also when the
// chain of links cannot be read (the checks that follow report that in their own words).
QString refusedLink(const QString& path);

// Opens path as open(2) does with flags (without O_CREAT), following its links as the system
// does but never a link that resolveSaveTarget does not follow, which raises
// ForeignName naming it. The file at the end is opened without following a link, so what the
// descriptor holds is never reached through a link that was not examined. Returns the descriptor
// (close-on-exec), or -1 with errno set.
int openFollowingOwnLinks(const QString& path, int flags);

// Opens the folder path for reading (O_RDONLY | O_DIRECTORY, closed on exec), walking the path as
// resolveSaveTarget does. Raises ForeignName for another user's link on the way; returns -1 with
// errno set when the folder cannot be reached or opened.
int openFolder(const QString& path);

// Makes the folder path and those above it that are missing, walking the path as
// resolveSaveTarget does. Raises ForeignName for another user's link on the way, else
// platform::Exception naming the folder that cannot be made or reached and why.
void makeFolders(const QString& path);

} // namespace platform
