#include "SaveTemp.h"

#include "Descriptor.h"
#include "SaveCalls.h"
#include "SaveLeftovers.h"
#include "SaveNames.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace platform {

namespace {

std::function<void(const QString&)>& saveTempMade() {
    static std::function<void(const QString&)> hook;
    return hook;
}

QByteArray native(const QString& name) {
    return QFile::encodeName(name);
}

// Whether fd is the file under name in folder (not one that took its place).
bool namesTheFile(int folder, const QString& name, int fd) {
    struct stat held {};
    struct stat named {};
    return ::fstat(fd, &held) == 0 &&
           ::fstatat(folder, native(name).constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           held.st_ino == named.st_ino && held.st_dev == named.st_dev;
}

// Opens the file a writer made by name, to flush it: for writing, as some network file systems
// flush only through a descriptor open for writing; for reading where the writer left the file
// without write permission. Opened before its mode changes, while it is still the writer's.
int openToFlush(int folder, const QByteArray& name) {
    constexpr int kFlags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    int fd = ::openat(folder, name.constData(), O_WRONLY | kFlags);
    if (fd < 0 && errno == EACCES) {
        fd = ::openat(folder, name.constData(), O_RDONLY | kFlags);
    }
    return fd;
}

// Mode bits a file created now gets: 0666 less the process's umask. Read without changing it
// (umask() itself sets as it reads, which would race with other threads creating files).
mode_t newFileMode() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("Umask:")) {
                bool ok = false;
                const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok) {
                    return 0666 & ~static_cast<mode_t>(mask);
                }
            }
        }
    }
    return 0644;
}

[[noreturn]] void raise(const QString& path, int error) {
    throw Exception(path + QStringLiteral(": ") + qt_error_string(error));
}

} // namespace

SaveTemp::SaveTemp(const QString& path, const std::function<void()>& between)
    : SaveTemp(targetToSave(path), between) {}

SaveTemp::SaveTemp(const SaveTarget& target, const std::function<void()>& between)
    : target_(target), ownLock_(std::in_place, target, between), lock_(&*ownLock_) {
    make();
}

SaveTemp::SaveTemp(const SaveTarget& target, const SaveLock& lock) : target_(target), lock_(&lock) {
    Q_ASSERT(lock.target().folder != nullptr);
    make();
}

void SaveTemp::make() {
    removeStaleSaveTemps(target_);
    const HeldFolder& folder = *target_.folder;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name =
            savenames::tempName(target_.name, ::getpid(), QRandomGenerator::global()->generate());
        const int fd = ::openat(folder.fd(), native(name).constData(),
                                O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) {
                continue;
            }
            throw Exception(folder.failureText(errno));
        }
        // A clean-up that runs without the save lock (where the file system offers none) may take
        // the new file's lock first and remove it: the lock is then held on a file no longer
        // there, and a new name is tried.
        if (calls::lock(fd, LOCK_EX) == 0 && !namesTheFile(folder.fd(), name, fd)) {
            ::close(fd);
            continue;
        }
        fd_ = fd;
        name_ = name;
        path_ = folder.reach(name);
        putAside_.emplace(target_.folder, name);
        if (const auto& hook = saveTempMade()) {
            hook(target_.path);
        }
        return;
    }
    raise(folder.path(), EEXIST);
}

SaveTemp::~SaveTemp() {
    if (fd_ < 0) {
        return;
    }
    const int folder = target_.folder->fd();
    // Whatever ended the save before its commit (an exception of any kind), what it put aside goes
    // back; what cannot stays recorded with this file, which then stays too.
    try {
        if (!putAside_->empty()) {
            (void)putAside_->putBack();
        }
    } catch (...) {
    }
    // What was renamed over the target is no longer under its name; the rest goes, the locked
    // file last, so that no clean-up finds it unlocked while its companions are still there.
    if (!archive_.isEmpty() && archive_ != committed_) {
        (void)calls::unlink(folder, native(archive_).constData());
    }
    if (name_ != committed_ && putAside_->empty()) {
        (void)calls::unlink(folder, native(name_).constData());
    }
    ::close(fd_);
}

bool SaveTemp::openFile(QFile& file) {
    return file.open(fd_, QIODevice::WriteOnly | QIODevice::Unbuffered,
                     QFileDevice::DontCloseHandle);
}

QString SaveTemp::archiveCompanion() {
    archive_ = name_ + QLatin1String(savenames::kArchiveSuffix);
    return target_.folder->reach(archive_);
}

void SaveTemp::discard() {
    (void)calls::unlink(target_.folder->fd(), native(name_).constData());
    committed_ = name_;
}

std::optional<FileStatus> SaveTemp::replacedStatus() const {
    // One look at what is under the name now, without following a link: what the status is read
    // from is what was checked.
    struct stat info {};
    if (::fstatat(target_.folder->fd(), native(target_.name).constData(), &info,
                  AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT) {
            return std::nullopt;
        }
        raise(target_.path, errno);
    }
    if (!target_.folder->foreignEntry(target_.name, info).isEmpty()) {
        throw ForeignName(foreignNameText(target_.path, info));
    }
    // A link of this user's that took the name since the save began is replaced as it stands:
    // nothing is read through it.
    if (S_ISLNK(info.st_mode)) {
        return std::nullopt;
    }
    return statusOf(info);
}

void SaveTemp::prepare(const QString& file, const FileStatus* like) {
    const QString name = QFileInfo(file).fileName();
    const int folder = target_.folder->fd();
    // The file renamed is flushed through the descriptor that wrote it (openFile); a file that
    // another writer made by name (a companion, or a file made anew under the name) through one
    // opened here, never through a link.
    const bool ownFile = name == name_ && namesTheFile(folder, name, fd_);
    const int fd = ownFile ? fd_ : openToFlush(folder, native(name));
    if (fd < 0) {
        raise(target_.folder->shown(name), errno);
    }
    const Descriptor opened(ownFile ? -1 : fd);
    const std::optional<FileStatus> replaced = replacedStatus();
    const std::optional<FileStatus> status = like != nullptr ? *like : replaced;
    const QString shown = target_.folder->shown(name);
    if (status) {
        // The owner first: a change of owner clears the set-id bits that the mode then restores.
        // Only root may give a file away, and a group only to one of its own: EPERM is no fault.
        const uid_t owner = ::geteuid() == 0 ? status->owner : static_cast<uid_t>(-1);
        if (::fchown(fd, owner, status->group) != 0 && errno != EPERM) {
            raise(shown, errno);
        }
        if (::fchmod(fd, status->mode & 07777) != 0) {
            raise(shown, errno);
        }
    } else if (::fchmod(fd, newFileMode()) != 0) {
        raise(shown, errno);
    }
    if (const int error = calls::flush(fd); error != 0) {
        throw Exception(target_.path +
                        QStringLiteral(": the new contents could not be flushed to the disk: ") +
                        qt_error_string(error));
    }
    prepared_ = name;
}

QString SaveTemp::commit(const QString& file, const FileStatus* like, FolderFlush folder) {
    const QString name = QFileInfo(file).fileName();
    if (prepared_ != name) {
        prepare(file, like);
    }
    if (const int error = calls::rename(target_.folder->fd(), native(name).constData(),
                                        native(target_.name).constData());
        error != 0) {
        raiseRenameFailure(*target_.folder, target_.name, error);
    }
    committed_ = name;
    if (folder == FolderFlush::ByCaller) {
        return {};
    }
    return joinedReasons(target_.folder->flush(), lock_->caveat());
}

void raiseRenameFailure(const HeldFolder& folder, const QString& name, int error) {
    // The system refuses to move or replace another user's name in a shared folder (the sticky
    // bit): the refusal says whose it is.
    struct stat info {};
    if ((error == EPERM || error == EACCES) &&
        ::fstatat(folder.fd(), native(name).constData(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
        if (const QString refusal = folder.foreignEntry(name, info); !refusal.isEmpty()) {
            throw ForeignName(refusal);
        }
    }
    throw Exception(folder.failureText(error, folder.shown(name)));
}

SaveTempMade replaceSaveTempMade(SaveTempMade hook) {
    return std::exchange(saveTempMade(), std::move(hook));
}

} // namespace platform
