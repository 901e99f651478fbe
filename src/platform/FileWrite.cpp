#include "FileWrite.h"

#include "Exception.h"
#include "FileAccess.h"
#include "SaveTempNames.h"

#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QRandomGenerator>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace platform {

using namespace savenames;

namespace {

SaveTarget failure(const QString& path, int error) {
    return {path, error, qt_error_string(error)};
}

std::atomic<SyncCall> syncCall{&::fsync};
std::atomic<RenameCall> renameCall{&::rename};

// Flushes what fd holds to the disk: 0, or the errno of the failure. A file system that cannot
// flush at all (EINVAL, ENOTSUP, ENOSYS, EROFS) is no failure: there is nothing more a save can
// do there.
int flushToDisk(int fd) {
    for (;;) {
        if (syncCall.load()(fd) == 0) {
            return 0;
        }
        const int error = errno;
        if (error == EINTR) {
            continue;
        }
        const bool cannotFlush = error == EINVAL || error == ENOTSUP || error == EOPNOTSUPP ||
                                 error == ENOSYS || error == EROFS;
        return cannotFlush ? 0 : error;
    }
}

QString notFlushedFile(int error) {
    return QStringLiteral("the new contents could not be flushed to the disk: ") +
           qt_error_string(error);
}

// Flushes folder to the disk (the names in it: a rename into it); the empty text, or the reason.
QString flushFolder(const QString& folder) {
    const int fd = ::open(QFile::encodeName(folder).constData(),
                          O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        // A folder one may write and search but not read cannot be opened to be flushed; saving
        // there worked before and goes on working, with the file itself flushed.
        if (errno == EACCES) {
            return {};
        }
        return QStringLiteral("the folder %1 could not be opened to flush it to the disk: %2")
            .arg(folder, qt_error_string(errno));
    }
    const int error = flushToDisk(fd);
    ::close(fd);
    if (error != 0) {
        return QStringLiteral("the folder %1 could not be flushed to the disk: %2")
            .arg(folder, qt_error_string(error));
    }
    return {};
}

std::function<void(const QString&)>& saveTempMade() {
    static std::function<void(const QString&)> hook;
    return hook;
}

[[noreturn]] void raise(const QString& path, int error) {
    throw Exception(path + QStringLiteral(": ") + qt_error_string(error));
}

// Opens the file a writer made by name, to flush it: for writing, as some network file systems
// flush only through a descriptor open for writing; for reading where the writer left the file
// without write permission. Opened before its mode changes, while it is still the writer's.
int openToFlush(const QByteArray& native) {
    int fd = ::open(native.constData(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0 && errno == EACCES) {
        fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    }
    return fd;
}

// Whether fd is the file under the name native (not one that took its place).
bool namesTheFile(int fd, const QByteArray& native) {
    struct stat held {};
    struct stat named {};
    return ::fstat(fd, &held) == 0 && ::lstat(native.constData(), &named) == 0 &&
           held.st_ino == named.st_ino && held.st_dev == named.st_dev;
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

} // namespace

SaveTemp::SaveTemp(const QString& target) : target_(target) {
    removeStaleSaveTemps(target);
    const QString folder = QFileInfo(target).path();
    const QString prefix = QFile::decodeName(tempPrefix(target));
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString candidate = folder + QLatin1Char('/') + prefix + QString::number(::getpid()) +
                                  QLatin1Char('-') +
                                  QStringLiteral("%1").arg(QRandomGenerator::global()->generate(),
                                                           kRandomDigits, 16, QLatin1Char('0'));
        const QByteArray native = QFile::encodeName(candidate);
        const int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) {
                continue;
            }
            raise(folder, errno);
        }
        // Another save's clean-up may take the new file's lock first and remove it: the lock is
        // then held on a file no longer there, and a new name is tried.
        if (::flock(fd, LOCK_EX) == 0 && !namesTheFile(fd, native)) {
            ::close(fd);
            continue;
        }
        fd_ = fd;
        path_ = candidate;
        if (const auto& hook = saveTempMade()) {
            hook(target_);
        }
        return;
    }
    raise(folder, EEXIST);
}

SaveTemp::~SaveTemp() {
    // What was renamed over the target is no longer under its name; the rest goes, the locked
    // file last, so that no clean-up finds it unlocked while its companions are still there.
    for (const QString& companion : companions_) {
        if (companion != committed_) {
            ::unlink(QFile::encodeName(companion).constData());
        }
    }
    if (fd_ >= 0) {
        if (path_ != committed_) {
            ::unlink(QFile::encodeName(path_).constData());
        }
        ::close(fd_);
    }
}

bool SaveTemp::openFile(QFile& file) {
    return file.open(fd_, QIODevice::WriteOnly | QIODevice::Unbuffered,
                     QFileDevice::DontCloseHandle);
}

QString SaveTemp::companion(const QString& suffix) {
    Q_ASSERT(suffix == QLatin1String(kArchiveSuffix));
    companions_ << path_ + suffix;
    return companions_.back();
}

void SaveTemp::discard() {
    ::unlink(QFile::encodeName(path_).constData());
    committed_ = path_;
}

void SaveTemp::putAside(const QString& name, const QString& tag) {
    const int error = renameFile(name, asidePath(tag));
    if (error == 0) {
        putAside_.push_back({name, tag, true});
        return;
    }
    if (error != ENOENT) {
        raiseRenameFailure(name, error);
    }
    const QString mark = absentMarkPath(tag);
    const int fd =
        ::open(QFile::encodeName(mark).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        raise(mark, errno);
    }
    ::close(fd);
    putAside_.push_back({name, tag, false});
}

QString SaveTemp::putBack() {
    QStringList kept;
    for (auto put = putAside_.rbegin(); put != putAside_.rend(); ++put) {
        if (put->file) {
            if (renameFile(asidePath(put->tag), put->name) != 0) {
                kept << QStringLiteral("The file %1 could not be put back: it is kept as %2, and "
                                       "the next save puts it back.")
                            .arg(put->name, asidePath(put->tag));
            }
        } else if (::unlink(QFile::encodeName(put->name).constData()) != 0 && errno != ENOENT) {
            kept << QStringLiteral("The file %1 could not be removed (%2): the next save "
                                   "removes it.")
                        .arg(put->name, qt_error_string(errno));
        } else {
            ::unlink(QFile::encodeName(absentMarkPath(put->tag)).constData());
        }
    }
    putAside_.clear();
    if (!kept.isEmpty()) {
        // What stays is found with this file, which the next save finds unlocked.
        committed_ = path_;
    }
    return kept.join(QLatin1Char(' '));
}

void SaveTemp::dropPutAside() {
    for (const PutAside& put : putAside_) {
        const QString left = put.file ? asidePath(put.tag) : absentMarkPath(put.tag);
        ::unlink(QFile::encodeName(left).constData());
    }
    putAside_.clear();
}

QString SaveTemp::asidePath(const QString& tag) const {
    return path_ + QFile::decodeName(kAsideMark) + tag;
}

QString SaveTemp::absentMarkPath(const QString& tag) const {
    return path_ + QFile::decodeName(kAbsentMark) + tag;
}

std::optional<FileStatus> SaveTemp::replacedStatus() const {
    // One look at what is under the name now, without following a link: what the status is read
    // from is what was checked.
    const Descriptor named{
        ::open(QFile::encodeName(target_).constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC)};
    if (named.fd < 0) {
        if (errno == ENOENT) {
            return std::nullopt;
        }
        raise(target_, errno);
    }
    struct stat info {};
    if (::fstat(named.fd, &info) != 0) {
        raise(target_, errno);
    }
    const QString folder = QFileInfo(target_).path();
    bool foreign = false;
    if (const int error = heldByAnotherUser(info, folder, &foreign); error != 0) {
        raise(folder, error);
    }
    if (foreign) {
        throw ForeignName(foreignNameText(target_, info));
    }
    // A link of this user's that took the name since the save began is replaced as it stands:
    // nothing is read through it.
    if (S_ISLNK(info.st_mode)) {
        return std::nullopt;
    }
    return statusOf(info);
}

void SaveTemp::prepare(const QString& file, const FileStatus* like) {
    const QByteArray native = QFile::encodeName(file);
    // The file renamed is flushed through the descriptor that wrote it (openFile); a file that
    // another writer made by name (a companion, or a file made anew under the name) through one
    // opened here, never through a link.
    const bool ownFile = file == path_ && namesTheFile(fd_, native);
    const int fd = ownFile ? fd_ : openToFlush(native);
    if (fd < 0) {
        raise(file, errno);
    }
    const Descriptor opened{ownFile ? -1 : fd};
    const std::optional<FileStatus> replaced = replacedStatus();
    const std::optional<FileStatus> status = like != nullptr ? *like : replaced;
    if (status) {
        // The owner first: a change of owner clears the set-id bits that the mode then restores.
        // Only root may give a file away, and a group only to one of its own: EPERM is no fault.
        const uid_t owner = ::geteuid() == 0 ? status->owner : static_cast<uid_t>(-1);
        if (::fchown(fd, owner, status->group) != 0 && errno != EPERM) {
            raise(file, errno);
        }
        if (::fchmod(fd, status->mode & 07777) != 0) {
            raise(file, errno);
        }
    } else if (::fchmod(fd, newFileMode()) != 0) {
        raise(file, errno);
    }
    if (const int error = flushToDisk(fd); error != 0) {
        throw Exception(target_ + QStringLiteral(": ") + notFlushedFile(error));
    }
    prepared_ = file;
}

QString SaveTemp::commit(const QString& file, const FileStatus* like, FolderFlush folder) {
    if (prepared_ != file) {
        prepare(file, like);
    }
    if (const int error = renameFile(file, target_); error != 0) {
        raiseRenameFailure(target_, error);
    }
    committed_ = file;
    if (folder == FolderFlush::ByCaller) {
        return {};
    }
    return flushFolder(QFileInfo(target_).path());
}

void raiseRenameFailure(const QString& path, int error) {
    // The system refuses to move or replace another user's name in a shared folder (the sticky
    // bit): the refusal says whose it is.
    struct stat info {};
    bool foreign = false;
    if ((error == EPERM || error == EACCES) &&
        ::lstat(QFile::encodeName(path).constData(), &info) == 0 &&
        heldByAnotherUser(info, QFileInfo(path).path(), &foreign) == 0 && foreign) {
        throw ForeignName(foreignNameText(path, info));
    }
    raise(path, error);
}

SaveTarget resolveSaveTarget(const QString& path) {
    QString current = path;
    for (int followed = 0; followed <= kMaxLinks; ++followed) {
        struct stat info {};
        if (::lstat(QFile::encodeName(current).constData(), &info) != 0) {
            const int error = errno;
            // A file that does not exist yet is created where the path (or the last link) names.
            if (error == ENOENT) {
                return {current, 0, {}};
            }
            return failure(current, error);
        }
        if (!S_ISLNK(info.st_mode)) {
            return {current, 0, {}};
        }
        const LinkStep link = followLink(current, info);
        if (link.refused) {
            return {current, EACCES, foreignNameText(current, info), true};
        }
        if (link.error != 0) {
            return failure(current, link.error);
        }
        current = link.next;
    }
    return failure(path, ELOOP);
}

QString refusedLink(const QString& path) {
    const SaveTarget target = resolveSaveTarget(path);
    return target.refused ? target.errorText : QString();
}

QString replaceFileContents(const QString& path, const QByteArray& data) {
    const SaveTarget target = resolveSaveTarget(path);
    if (target.refused) {
        throw ForeignName(target.errorText);
    }
    if (target.failed()) {
        throw Exception(target.path + QStringLiteral(": ") + target.errorText);
    }
    if (const QString notRegular = notRegularFileReason(target.path); !notRegular.isEmpty()) {
        throw Exception(target.path + QStringLiteral(": ") + notRegular);
    }
    SaveTemp temp(target.path);
    QFile file;
    if (!temp.openFile(file) || !writeAll(file, data)) {
        throw Exception(target.path + QStringLiteral(": ") + file.errorString());
    }
    file.close();
    return temp.commit(temp.path());
}

bool writeAll(QIODevice& device, const QByteArray& data) {
    Q_ASSERT(device.openMode() & QIODevice::Unbuffered);
    const char* next = data.constData();
    qint64 left = data.size();
    while (left > 0) {
        const qint64 written = device.write(next, left);
        if (written <= 0) {
            return false;
        }
        next += written;
        left -= written;
    }
    auto* file = qobject_cast<QFileDevice*>(&device);
    return file == nullptr || file->flush();
}

bool saysNoSpace(const QString& message) {
    return message.contains(qt_error_string(ENOSPC)) || message.contains(qt_error_string(EDQUOT));
}

QString withNoSpaceCause(const QString& message, const QString& folder) {
    if (!saysNoSpace(message)) {
        return message;
    }
    return QStringLiteral("No space is left on the device that holds the folder %1.\r\n%2")
        .arg(folder, message);
}

bool syncFolderOf(const QString& file, QString* reason) {
    // The folder that holds the file itself, at the end of any links (saves follow them); of a
    // file not there (yet), the folder its name is in.
    const QFileInfo info(file);
    const QString canonical =
        info.exists() ? info.canonicalPath() : QFileInfo(info.absolutePath()).canonicalFilePath();
    const QString failed = flushFolder(canonical.isEmpty() ? info.absolutePath() : canonical);
    if (!failed.isEmpty() && reason != nullptr) {
        *reason = failed;
    }
    return failed.isEmpty();
}

SyncCall replaceSyncCall(SyncCall call) {
    return syncCall.exchange(call);
}

RenameCall replaceRenameCall(RenameCall call) {
    return renameCall.exchange(call);
}

SaveTempMade replaceSaveTempMade(SaveTempMade hook) {
    return std::exchange(saveTempMade(), std::move(hook));
}

int renameFile(const QString& from, const QString& to) {
    if (renameCall.load()(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) !=
        0) {
        return errno;
    }
    return 0;
}

} // namespace platform
