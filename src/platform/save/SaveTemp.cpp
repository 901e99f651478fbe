#include "SaveTemp.h"

#include "SaveCalls.h"
#include "SaveLeftovers.h"
#include "SaveNames.h"
#include "SaveOwner.h"
#include "platform/Descriptor.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace platform {

namespace {

using savenames::native;

std::function<void(const QString&)>& saveTempMade() {
    static std::function<void(const QString&)> hook;
    return hook;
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

// Opens the temporary file of a save for reading to the file's group where its members may write
// and read the file: the next save of a colleague asks the lock on it whether this save still
// runs, which takes a descriptor of the file, and what it will hold is theirs to read anyway.
// Others get nothing, even where they may write the file: a data file's save drops their read of
// a password. Where the file cannot take the file's group, its own group gets nothing.
void openToTheWritingGroup(int fd, const FileWriters& writers) {
    constexpr mode_t kGroupWrites = S_IWGRP | S_IRGRP;
    struct stat info {};
    if ((writers.mode & kGroupWrites) == kGroupWrites && ::fstat(fd, &info) == 0 &&
        (info.st_gid == writers.group ||
         ::fchown(fd, static_cast<uid_t>(-1), writers.group) == 0)) {
        (void)::fchmod(fd, S_IRUSR | S_IWUSR | S_IRGRP);
    }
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
        Descriptor fd(::openat(folder.fd(), native(name).constData(),
                               O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (fd.get() < 0) {
            if (errno == EEXIST) {
                continue;
            }
            throw Exception(folder.failureText(errno));
        }
        openToTheWritingGroup(fd.get(), target_.writers);
        try {
            recorded_ = !claimSaveFile(folder, name, fd.get());
        } catch (...) {
            (void)calls::unlink(folder.fd(), native(name).constData());
            throw;
        }
        fd_ = fd.release();
        name_ = name;
        path_ = folder.reach(name);
        putAside_.emplace(target_.folder, name, std::vector<PutAside::Entry>{}, target_.writers);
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
    // What was renamed over the target is no longer under its name; the rest goes, the claimed
    // file last, so that no clean-up finds it unclaimed while its companions are still there. A
    // name that cannot be made (memory) leaves its file to the next save's clean-up.
    try {
        if (!archive_.isEmpty() && archive_ != committed_) {
            (void)calls::unlink(folder, native(archive_).constData());
        }
        if (putAside_->empty()) {
            if (recorded_) {
                (void)calls::unlink(folder, native(savenames::ownerName(name_)).constData());
            }
            if (name_ != committed_) {
                (void)calls::unlink(folder, native(name_).constData());
            }
        }
    } catch (...) {
    }
    releaseSaveFile(name_);
    ::close(fd_);
}

FileWriters SaveTemp::writers() const {
    struct stat info {};
    return ::fstat(fd_, &info) == 0 ? writersOf(info) : target_.writers;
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
    if (!target_.folder->foreignEntry(target_.name, info, target_.writers).isEmpty()) {
        throw ForeignName(foreignNameText(target_.path, info));
    }
    // A link of a writer's that took the name since the save began is replaced as it stands:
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
    const bool ownFile = name == name_ && namesDescriptor(folder, native(name).constData(), fd_);
    const int fd = ownFile ? fd_ : openToFlush(folder, native(name));
    if (fd < 0) {
        raise(target_.folder->shown(name), errno);
    }
    const Descriptor opened(ownFile ? -1 : fd);
    const std::optional<FileStatus> replaced = replacedStatus();
    const std::optional<FileStatus> status = like != nullptr ? *like : replaced;
    const QString shown = target_.folder->shown(name);
    const mode_t hidden = fromOthers_ ? S_IROTH : 0; // a secret: others may not read it
    if (status) {
        // The owner first: a change of owner clears the set-id bits that the mode then restores.
        // Only root may give a file away, and a group only to one of its own: EPERM is no fault.
        const uid_t owner = ::geteuid() == 0 ? status->owner : static_cast<uid_t>(-1);
        if (::fchown(fd, owner, status->group) != 0 && errno != EPERM) {
            raise(shown, errno);
        }
        if (::fchmod(fd, status->mode & 07777 & ~hidden) != 0) {
            raise(shown, errno);
        }
    } else if (::fchmod(fd, privateIfNew_ ? 0600 : newFileMode() & ~hidden) != 0) {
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
    } else {
        // Made ready earlier: what took the target's name since is examined again, so that a
        // name that no writer made is not replaced.
        (void)replacedStatus();
    }
    const int at = target_.folder->fd();
    struct stat renamed {};
    if (::fstatat(at, native(name).constData(), &renamed, AT_SYMLINK_NOFOLLOW) != 0) {
        raise(target_.folder->shown(name), errno);
    }
    // The rename is the point of no return: from it on the file is saved, whatever fails after
    // it (memory, the folder's flush), and only a warning may say more.
    int error = 0;
    try {
        error = calls::rename(at, native(name).constData(), native(target_.name).constData());
    } catch (...) {
        struct stat named {};
        if (::fstatat(at, native(target_.name).constData(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
            named.st_ino != renamed.st_ino || named.st_dev != renamed.st_dev) {
            throw;
        }
    }
    if (error != 0) {
        raiseRenameFailure(*target_.folder, target_.name, error);
    }
    committed_ = name;
    if (folder == FolderFlush::ByCaller) {
        return {};
    }
    try {
        return target_.folder->flush();
    } catch (...) {
        return {};
    }
}

void raiseRenameFailure(const HeldFolder& folder, const QString& name, int error) {
    // The system refuses to move or replace another user's name in a shared folder (the sticky
    // bit): the refusal says whose it is.
    struct stat info {};
    if ((error == EPERM || error == EACCES) &&
        ::fstatat(folder.fd(), native(name).constData(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
        if (const QString refusal = folder.stickyForeignEntry(name, info); !refusal.isEmpty()) {
            throw ForeignName(refusal);
        }
    }
    throw Exception(folder.failureText(error, folder.shown(name)));
}

SaveTempMade replaceSaveTempMade(SaveTempMade hook) {
    return std::exchange(saveTempMade(), std::move(hook));
}

} // namespace platform
