#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// Opens the folder in which private temporary folders are made: a descriptor (O_DIRECTORY,
// closed on exec) that the caller closes, or -1 with errno set. Every private folder is made and
// swept relative to it, so that the folder named once is the one used throughout. Its path is
// walked as a save's is: another user's link among its folders in a shared folder raises
// ForeignName.
int openTemporaryRoot(const QString& path);

// A folder of this user's alone (mode 0700) in a temporary root, named by a prefix and six random
// letters or digits, removed with everything in it when the object goes. While it lives the
// folder is locked (flock on the folder itself), which tells every other process, and every other
// object of this one, that its owner still runs: a folder of the prefix found unlocked belongs to
// a program that was killed, and removeAbandonedTempFolders removes it.
class PrivateTempFolder {
public:
    PrivateTempFolder(const QString& root, const QString& prefix);
    ~PrivateTempFolder();
    PrivateTempFolder(const PrivateTempFolder&) = delete;
    PrivateTempFolder& operator=(const PrivateTempFolder&) = delete;

    bool isValid() const { return folder_ >= 0; }
    // Why the folder could not be made (the system's words, or the refusal of another user's link
    // on the way to the root), when it could not.
    QString errorString() const { return error_; }
    // The folder's real path, links in the root's path resolved.
    QString path() const { return path_; }
    QString filePath(const QString& name) const;
    // The folder opened, which holds the lock, closed on exec: a program started with it kept open
    // (the flag cleared in its child) holds the lock with every process that inherits it, so
    // that the folder it works in is not swept while it runs, even after its starter was killed.
    int descriptor() const { return folder_; }

private:
    int root_ = -1;
    int folder_ = -1; // holds the lock
    QByteArray name_;
    QString path_;
    QString error_;
};

// Removes from the temporary root every folder named as a PrivateTempFolder of one of the
// prefixes whose owner no longer runs: only a real folder (never a link) of this user, only one
// whose lock it can take, and inside it nothing is followed. A root that cannot be read, or a
// file system without locks, leaves everything as it is. Costs one pass over the root's names.
void removeAbandonedTempFolders(const QString& root, const QStringList& prefixes);

} // namespace platform
