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

SaveTemp::SaveTemp(const SaveTarget& target, const SaveLock& lock, TempContents contents)
    : target_(target), lock_(&lock), contents_(contents) {
    Q_ASSERT(lock.target().folder != nullptr);
    make();
}

void SaveTemp::openToReaders(int fd) const {
    // Only where the target is there: a new file keeps the group and mode any new file gets in
    // its folder.
    struct stat info {};
    if (::fstatat(target_.folder->fd(), native(target_.name).constData(), &info,
                  AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(info.st_mode)) {
        return;
    }
    // Those who may read the target may read the file (its new contents are theirs to read once
    // saved); none may write it but this user, and others (no user or group of its own) get
    // nothing, as the file may hold a secret. What the file system does not keep stays as made:
    // the owner's alone.
    (void)target_.rights.readOnlyButOwner().withoutOthersRead().applyTo(fd);
}

void SaveTemp::make() {
    removeStaleSaveTemps(target_);
    const HeldFolder& folder = *target_.folder;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name =
            savenames::tempName(target_.name, ::getpid(), QRandomGenerator::global()->generate());
        QByteArray nameNative = native(name);
        QByteArray ownerNative = native(savenames::ownerName(name));
        QString path = folder.reach(name);
        const QString archive = name + QLatin1String(savenames::kArchiveSuffix);
        QByteArray archiveNative = native(archive);
        Descriptor fd(::openat(folder.fd(), nameNative.constData(),
                               O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (fd.get() < 0) {
            if (errno == EEXIST) {
                continue;
            }
            throw Exception(folder.failureText(errno));
        }
        fd_ = fd.release();
        name_ = name;
        nameNative_ = std::move(nameNative);
        ownerNative_ = std::move(ownerNative);
        archiveNative_ = std::move(archiveNative);
        path_ = std::move(path);
        try {
            if (contents_ == TempContents::TargetsOwn) {
                openToReaders(fd_);
            }
            recorded_ = !claimSaveFile(folder, name, fd_);
            putAside_.emplace(target_.folder, name, std::vector<PutAside::Entry>{}, target_.rights);
            if (const auto& hook = saveTempMade()) {
                hook(target_.path);
            }
        } catch (...) {
            removeMade();
            throw;
        }
        return;
    }
    raise(folder.path(), EEXIST);
}

void SaveTemp::removeMade() noexcept {
    if (fd_ < 0) {
        return;
    }
    const int folder = target_.folder->fd();
    // Whatever ended the save before its commit (an exception of any kind), what it put aside goes
    // back; what cannot stays recorded with this file, which then stays too.
    bool putBack = true;
    try {
        if (putAside_ && !putAside_->empty()) {
            (void)putAside_->putBack();
        }
        putBack = !putAside_ || putAside_->empty();
    } catch (...) {
        putBack = false;
    }
    // What was renamed over the target is no longer under its name, and a file another user
    // swapped in under this file's name is his; the rest goes, the claimed file last, so that no
    // clean-up finds it unclaimed while its companions are still there.
    if (!archive_.isEmpty() && archive_ != committed_) {
        (void)calls::unlink(folder, archiveNative_.constData());
    }
    if (!replacedNative_.isEmpty()) {
        (void)calls::unlink(folder, replacedNative_.constData());
    }
    if (putBack) {
        if (recorded_) {
            (void)calls::unlink(folder, ownerNative_.constData());
        }
        if (name_ != committed_ && namesDescriptor(folder, nameNative_.constData(), fd_)) {
            (void)calls::unlink(folder, nameNative_.constData());
        }
    }
    releaseSaveFile(name_);
    ::close(fd_);
    fd_ = -1;
}

SaveTemp::~SaveTemp() {
    removeMade();
}

FileRights SaveTemp::rights() const {
    const std::optional<FileRights> found = FileRights::of(fd_);
    return found ? *found : target_.rights;
}

std::optional<struct stat> SaveTemp::status() const {
    struct stat info {};
    if (fd_ < 0 || ::fstat(fd_, &info) != 0) {
        return std::nullopt;
    }
    return info;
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
    if (namesDescriptor(target_.folder->fd(), nameNative_.constData(), fd_)) {
        (void)calls::unlink(target_.folder->fd(), nameNative_.constData());
    }
    committed_ = name_;
}

std::optional<FileRights> SaveTemp::replacedRights() const {
    // One look at what is under the name now, without following a link: what the rights are read
    // from is what was checked.
    const QByteArray name = native(target_.name);
    for (int attempt = 0; attempt < kMaxLinks; ++attempt) {
        struct stat info {};
        if (::fstatat(target_.folder->fd(), name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT) {
                return std::nullopt;
            }
            raise(target_.path, errno);
        }
        if (!target_.folder->foreignEntry(target_.name, info, target_.rights).isEmpty()) {
            throw ForeignName(foreignNameText(target_.path, info));
        }
        // A link of a writer's that took the name since the save began is replaced as it stands:
        // nothing is read through it.
        if (S_ISLNK(info.st_mode)) {
            return std::nullopt;
        }
        const Descriptor fd(
            ::openat(target_.folder->fd(), name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        // A name emptied, or given a link, since the look is examined again; any other failure
        // (no descriptor left, EMFILE) is the system's, said as it gave it.
        if (fd.get() < 0 && errno != ENOENT && errno != ELOOP) {
            raise(target_.path, errno);
        }
        struct stat opened {};
        if (fd.get() >= 0 && ::fstat(fd.get(), &opened) == 0 && opened.st_ino == info.st_ino &&
            opened.st_dev == info.st_dev) {
            return FileRights::of(fd.get()).value_or(FileRights::fromStatus(info));
        }
        // Another file took the name between the two looks: it is examined in its turn.
    }
    raise(target_.path, ELOOP);
}

void SaveTemp::noteApplied(const QString& shown, const FileRights& asked,
                           const FileRights::Applied& applied) {
    if (applied.groupLost) {
        warnings_ << QStringLiteral("The file %1 could not keep its group, %2, of which %3 is no "
                                    "member: %4.")
                         .arg(shown, groupText(asked.group()), userText(::geteuid()),
                              applied.groupInList
                                  ? QStringLiteral("the members of that group keep their access "
                                                   "through an entry of its access list")
                                  : QStringLiteral("that group's access to it was removed"));
    }
    const bool secret = fromOthers_ || privateIfNew_;
    if (secret && (applied.modeFound & S_IROTH) != 0) {
        warnings_ << QStringLiteral("The file %1 holds a workbook password, but its file system "
                                    "did not keep the permissions it was given: every user may "
                                    "read it (its mode is %2). Keep it on a file system that "
                                    "keeps permissions, or remove the password from it.")
                         .arg(shown,
                              QStringLiteral("%1").arg(applied.modeFound, 4, 8, QLatin1Char('0')));
    }
}

void SaveTemp::prepare(const QString& file, const FileRights* like) {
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
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        raise(target_.folder->shown(name), errno);
    }
    if (!ownFile && info.st_uid != ::geteuid()) {
        raiseTaken(target_.folder->shown(name));
    }
    const std::optional<FileRights> replaced = replacedRights();
    const std::optional<FileRights> rights = like != nullptr ? *like : replaced;
    const QString shown = target_.folder->shown(name);
    FileRights::Applied applied;
    if (rights) {
        const FileRights asked = fromOthers_ ? rights->withoutOthersRead() : *rights;
        if (!asked.applyTo(fd, &applied)) {
            raise(shown, errno);
        }
        noteApplied(target_.path, asked, applied);
    } else {
        // A new file: what any new file gets in its folder (its default list, else the umask),
        // in the group its folder gives; one that holds a secret never more, and its owner's
        // alone where that would let others read it.
        FileRights made = FileRights::ofNewFileIn(folder);
        if (privateIfNew_ && made.othersMay(FileRights::Read)) {
            made = FileRights::ofNewFile(made.mode() & S_IRWXU);
        } else if (fromOthers_) {
            made = made.withoutOthersRead();
        }
        if (!made.applyTo(fd, &applied)) {
            raise(shown, errno);
        }
        noteApplied(target_.path, made, applied);
    }
    if (const int error = calls::flush(fd); error != 0) {
        throw Exception(target_.path +
                        QStringLiteral(": the new contents could not be flushed to the disk: ") +
                        qt_error_string(error));
    }
    prepared_ = name;
}

namespace {

// Whether the name in folder holds the file that info describes.
bool holds(int folder, const char* name, const struct stat& info) {
    struct stat named {};
    return ::fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           named.st_ino == info.st_ino && named.st_dev == info.st_dev;
}

// Whether the file system offers no rename with the flags asked.
bool noSuchRename(int error) {
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP;
}

} // namespace

void SaveTemp::raiseTaken(const QString& shown) const {
    throw Exception(QStringLiteral("%1: another file took the place of this save's new contents "
                                   "(%2) before they were renamed into place, so the file was "
                                   "not saved.")
                        .arg(target_.path, shown));
}

int SaveTemp::exchange(const QByteArray& from, const QByteArray& to, const struct stat& old) {
    const int at = target_.folder->fd();
    if (!replacedNative_.isEmpty()) {
        (void)calls::unlink(at, replacedNative_.constData());
        replacedNative_.clear();
    }
    QByteArray mark = native(savenames::replacedMarkName(name_, savenames::fileKey(old)));
    const Descriptor made(
        ::openat(at, mark.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (made.get() < 0) {
        return errno;
    }
    replacedNative_ = std::move(mark);
    return calls::rename(at, from.constData(), to.constData(), RENAME_EXCHANGE);
}

bool SaveTemp::replacedAfter(const struct stat& mine) const {
    // This save's file, renamed into place, no longer has a name: the name was given to another
    // file after the rename (a later save of another program's, which stands).
    struct stat own {};
    return ::fstat(fd_, &own) == 0 && own.st_ino == mine.st_ino && own.st_dev == mine.st_dev &&
           own.st_nlink == 0;
}

bool SaveTemp::holdsExpected(const QByteArray& name, struct stat& taken) const {
    if (!expected_) {
        return true;
    }
    const int at = target_.folder->fd();
    const Descriptor fd(
        ::openat(at, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() >= 0 ? ::fstat(fd.get(), &taken) != 0
                      : ::fstatat(at, name.constData(), &taken, AT_SYMLINK_NOFOLLOW) != 0) {
        // Nothing there: nothing is lost by filling the name.
        return errno == ENOENT;
    }
    return expected_(fd.get(), taken);
}

void SaveTemp::raiseReplacedMeanwhile(bool undone) const {
    throw ReplacedMeanwhile(
        QStringLiteral("%1: another program saved the file while this save replaced it, so it was "
                       "not replaced%2.")
            .arg(target_.path,
                 undone ? QStringLiteral(" and holds what that program saved") : QString()));
}

void SaveTemp::renameOver(const QByteArray& from, const struct stat& mine) {
    const int at = target_.folder->fd();
    const QByteArray to = native(target_.name);
    for (int attempt = 0; attempt < kMaxLinks; ++attempt) {
        if (attempt > 0) {
            (void)replacedRights(); // what took the name meanwhile is examined in its turn
        }
        struct stat old {};
        const bool there = ::fstatat(at, to.constData(), &old, AT_SYMLINK_NOFOLLOW) == 0;
        if (!there && errno != ENOENT) {
            raise(target_.path, errno);
        }
        // What the target held is exchanged with this save's file rather than replaced by it, so
        // that it can come back; a name that was empty is filled only while it still is.
        unsigned flags = there ? RENAME_EXCHANGE : RENAME_NOREPLACE;
        int error = 0;
        try {
            error = there ? exchange(from, to, old)
                          : calls::rename(at, from.constData(), to.constData(), flags);
            if (noSuchRename(error)) {
                // What a plain rename replaces is gone once it has: it is checked just before.
                flags = 0;
                if (struct stat taken{}; !holdsExpected(to, taken)) {
                    raiseReplacedMeanwhile(false);
                }
                error = calls::rename(at, from.constData(), to.constData(), 0);
            }
        } catch (...) {
            // Whatever raised out of the rename itself: the inode under the name tells whether
            // it happened.
            if (!holds(at, to.constData(), mine)) {
                throw;
            }
            error = 0;
        }
        if (error == EEXIST || (error == ENOENT && flags == RENAME_EXCHANGE)) {
            continue; // the name was filled, or emptied, since it was looked at
        }
        if (error != 0) {
            raiseRenameFailure(*target_.folder, target_.name, error);
        }
        // Another file took this save's place just before the rename: what the target held goes
        // back under its name (where it was exchanged), and the save has not happened. A file put
        // at the name just after the rename (this save's file then has no name left) is a later
        // save, which stands: nothing is put back over it.
        if (!holds(at, to.constData(), mine) && !replacedAfter(mine)) {
            if (flags == RENAME_EXCHANGE) {
                (void)calls::rename(at, from.constData(), to.constData(), RENAME_EXCHANGE);
            }
            throw Exception(QStringLiteral("%1: another file took the place of this save's new "
                                           "contents just before they were renamed into place, "
                                           "so the file was not saved%2.")
                                .arg(target_.path, flags == RENAME_EXCHANGE
                                                       ? QStringLiteral(" and keeps what it held")
                                                       : QString()));
        }
        // What the exchange took out is the file the caller checked, or the exchange is undone
        // while both names still hold what it left there: the other program's save goes back
        // under the name, and this save's file under its own, which goes with this object.
        if (struct stat taken{}; flags == RENAME_EXCHANGE && !holdsExpected(from, taken)) {
            const bool undone =
                holds(at, to.constData(), mine) && holds(at, from.constData(), taken) &&
                calls::rename(at, from.constData(), to.constData(), RENAME_EXCHANGE) == 0 &&
                holds(at, to.constData(), taken);
            if (undone) {
                raiseReplacedMeanwhile(true);
            }
            // The names moved again meanwhile: the save stands, and the file it took out stays
            // under this save's name, which is not removed (it is no longer this save's file).
            return;
        }
        // The save stands. The old contents, now under this save's name, go, then the mark that
        // says so; what fails to remove them (memory) leaves them to the next save's clean-up.
        try {
            if (flags == RENAME_EXCHANGE && holds(at, from.constData(), old)) {
                (void)calls::unlink(at, from.constData());
            }
            if (!replacedNative_.isEmpty()) {
                (void)calls::unlink(at, replacedNative_.constData());
                replacedNative_.clear();
            }
        } catch (...) {
        }
        return;
    }
    raise(target_.path, ELOOP);
}

QString SaveTemp::commit(const QString& file, const FileRights* like, FolderFlush folder) {
    const QString name = QFileInfo(file).fileName();
    if (prepared_ != name) {
        prepare(file, like);
    } else {
        // Made ready earlier: what took the target's name since is examined again, so that a
        // name that no writer made is not replaced.
        (void)replacedRights();
    }
    const int at = target_.folder->fd();
    const QByteArray from = native(name);
    // This save's file: the one it wrote through its descriptor, or one a library of this user's
    // wrote by name (a companion, or a file made anew under the name); never another user's file
    // swapped in for it.
    struct stat mine {};
    if (::fstatat(at, from.constData(), &mine, AT_SYMLINK_NOFOLLOW) != 0) {
        raise(target_.folder->shown(name), errno);
    }
    struct stat own {};
    const bool written =
        ::fstat(fd_, &own) == 0 && own.st_ino == mine.st_ino && own.st_dev == mine.st_dev;
    if (!S_ISREG(mine.st_mode) || (!written && mine.st_uid != ::geteuid())) {
        raiseTaken(target_.folder->shown(name));
    }
    // From here on the file is saved once the name holds it, whatever fails after (memory, the
    // folder's flush), and only a warning may say more.
    renameOver(from, mine);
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
