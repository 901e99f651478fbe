#include "SaveLock.h"

#include "Descriptor.h"
#include "SaveCalls.h"
#include "SaveNames.h"

#include <QFile>
#include <QThread>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

namespace platform {

namespace {

std::atomic<std::chrono::milliseconds> lockWait{std::chrono::seconds(5)};

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_ino == b.st_ino && a.st_dev == b.st_dev;
}

// Whether fd is the file under name in folder (not one that took its place, nor none).
bool namesTheFile(const HeldFolder& folder, const QByteArray& name, int fd) {
    struct stat held {};
    struct stat named {};
    return ::fstat(fd, &held) == 0 &&
           ::fstatat(folder.fd(), name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           sameFile(held, named);
}

[[noreturn]] void raiseNotRegular(const HeldFolder& folder, const QString& name) {
    throw Exception(QStringLiteral("%1: the lock of the saves of this file is no regular file, so "
                                   "no save can take it.")
                        .arg(folder.shown(name)));
}

// Opens the lock file, making it when there is none; *made tells which. Only a regular file is
// opened, never through a link.
Descriptor openLockFile(const HeldFolder& folder, const QString& name, bool* made) {
    const QByteArray native = QFile::encodeName(name);
    for (;;) {
        struct stat info {};
        if (::fstatat(folder.fd(), native.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
            if (!S_ISREG(info.st_mode)) {
                raiseNotRegular(folder, name);
            }
            Descriptor fd(::openat(folder.fd(), native.constData(),
                                   O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
            if (fd.get() < 0) {
                if (errno == ENOENT) {
                    continue;
                }
                throw Exception(folder.shown(name) + QStringLiteral(": ") + qt_error_string(errno));
            }
            if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
                raiseNotRegular(folder, name);
            }
            *made = false;
            return fd;
        }
        if (errno != ENOENT) {
            throw Exception(folder.shown(name) + QStringLiteral(": ") + qt_error_string(errno));
        }
        Descriptor fd(::openat(folder.fd(), native.constData(),
                               O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
        if (fd.get() >= 0) {
            // Readable by the other users who may save the file, whatever the umask.
            (void)::fchmod(fd.get(), 0644);
            *made = true;
            return fd;
        }
        if (errno != EEXIST) {
            throw Exception(folder.failureText(errno));
        }
    }
}

bool offersNoLock(int error) {
    return error == ENOLCK || error == EOPNOTSUPP || error == ENOSYS || error == EINVAL;
}

} // namespace

SaveLock::SaveLock(const SaveTarget& target, const std::function<void()>& between)
    : target_(target) {
    const HeldFolder& folder = *target.folder;
    const QString name = savenames::lockName(target.name);
    const QByteArray native = QFile::encodeName(name);
    const auto deadline = std::chrono::steady_clock::now() + lockWait.load();
    // The save that held the lock removes the file as it ends; one that waited on it then holds a
    // lock of no file, and takes the file under the name now.
    for (int attempt = 0; attempt < 100; ++attempt) {
        bool made = false;
        Descriptor fd = openLockFile(folder, name, &made);
        for (;;) {
            const int error = calls::lock(fd.get(), LOCK_EX | LOCK_NB);
            if (error == 0) {
                break;
            }
            if (offersNoLock(error)) {
                caveat_ = QStringLiteral("The file system of the folder %1 offers no lock, so "
                                         "another program's save of the same file at the same "
                                         "moment is not kept out.")
                              .arg(folder.path());
                if (!made) {
                    return; // the file is another save's to remove
                }
                fd_ = fd.release();
                return;
            }
            if (error != EWOULDBLOCK) {
                throw Exception(folder.shown(name) + QStringLiteral(": ") + qt_error_string(error));
            }
            if (std::chrono::steady_clock::now() >= deadline) {
                throw SaveBusy(QStringLiteral("Another program is saving the file %1, so this "
                                              "save stopped before it read or changed anything. "
                                              "Save again once the other save has ended.")
                                   .arg(target.path));
            }
            if (between) {
                between();
            }
            QThread::msleep(20);
        }
        if (namesTheFile(folder, native, fd.get())) {
            fd_ = fd.release();
            return;
        }
    }
    throw SaveBusy(QStringLiteral("The lock %1 of the saves of the file %2 keeps changing hands, "
                                  "so this save stopped before it read or changed anything.")
                       .arg(folder.shown(name), target.path));
}

SaveLock::~SaveLock() {
    if (fd_ < 0) {
        return;
    }
    // Removed while still held, and only while the name is still this file and not another user's
    // in a shared folder: a save waiting on it then finds it gone and takes the next one.
    const HeldFolder& folder = *target_.folder;
    const QString name = savenames::lockName(target_.name);
    const QByteArray native = QFile::encodeName(name);
    struct stat info {};
    if (namesTheFile(folder, native, fd_) && ::fstat(fd_, &info) == 0 &&
        folder.foreignEntry(name, info).isEmpty()) {
        (void)calls::unlink(folder.fd(), native.constData());
    }
    ::close(fd_);
}

std::chrono::milliseconds replaceSaveLockWait(std::chrono::milliseconds wait) {
    return lockWait.exchange(wait);
}

QString joinedReasons(const QString& reason, const QString& more) {
    if (reason.isEmpty() || more.isEmpty()) {
        return reason + more;
    }
    return reason + QStringLiteral(". ") + more;
}

} // namespace platform
