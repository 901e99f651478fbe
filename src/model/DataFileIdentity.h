#pragma once

#include <QByteArray>
#include <QString>

#include <ctime>
#include <optional>
#include <sys/stat.h>
#include <sys/types.h>

// Which file a document read or last saved, and what it held then: known by what can be read of
// it again (its device and inode, size, times and the digest of its contents), never by holding
// it open, so that a medium holding an open document can be unmounted.
namespace datafile {

struct TFileIdentity {
    dev_t Device = 0;
    ino_t Inode = 0;
    off_t Size = 0;
    struct timespec Modified {};
    struct timespec Changed {};
    // SHA-256 of the contents; empty where they could not be read.
    QByteArray Digest;

    static TFileIdentity Of(const struct stat& info, QByteArray digest = {});
    bool SameFile(const struct stat& info) const {
        return Device == info.st_dev && Inode == info.st_ino;
    }
};

QByteArray DigestOf(const QByteArray& contents);

// The identity of the file open on fd, its contents read from the start (a file longer than a data
// file is read, or one that cannot be read, keeps an empty digest); none for anything but a
// regular file, or one that cannot be examined.
std::optional<TFileIdentity> IdentityOf(int fd);

// Whether the file open on fd (now: its status) still holds what known describes: the same file,
// of the same size, and either its modification and change times as they were, where they are
// fine enough to tell writes apart, or the same contents. A write in place that keeps the size and
// puts the time back (`touch -r`, `cp -p`, `rsync -t --inplace`) changes the change time, and one
// within a file system's coarse time (FAT's two seconds) keeps both: those are told by the
// contents. fd may be -1 where the file cannot be opened: the times decide alone.
bool StillHolds(const TFileIdentity& known, int fd, const struct stat& now);

// Where the file known went from the name it had in folder: another name in that folder, or in
// the trash a file manager moves it to (the user's, or that of the top of its device). Empty when
// it is found in none of them (deleted, or moved elsewhere).
QString WhereItWent(const TFileIdentity& known, const QString& folder);

} // namespace datafile
