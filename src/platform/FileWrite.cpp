#include "FileWrite.h"

#include "Exception.h"

#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {
namespace {

// As many links as the system itself follows in one path before it gives up with ELOOP.
constexpr int kMaxLinks = 40;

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

// Whether the link that info describes, in folder, may be followed: not when it lies in a folder
// with the sticky bit that everyone may write and belongs neither to this user nor to the
// folder's owner. The system applies this to the links it follows (fs.protected_symlinks); a
// save that follows the links itself applies it too. 0, or the errno of a folder not examined.
int mayFollow(const struct stat& link, const QString& folder, bool* allowed) {
    *allowed = true;
    if (link.st_uid == ::geteuid()) {
        return 0;
    }
    struct stat holder {};
    if (::stat(QFile::encodeName(folder).constData(), &holder) != 0) {
        return errno;
    }
    constexpr mode_t kShared = S_ISVTX | S_IWOTH;
    *allowed = (holder.st_mode & kShared) != kShared || holder.st_uid == link.st_uid;
    return 0;
}

const QByteArray kTempMark = QByteArrayLiteral(".krvsave-");
constexpr int kRandomDigits = 8;

[[noreturn]] void raise(const QString& path, int error) {
    throw Exception(path + QStringLiteral(": ") + qt_error_string(error));
}

// ".NAME.krvsave-" for the target NAME: what every temporary file of its saves begins with.
QByteArray tempPrefix(const QString& target) {
    return '.' + QFile::encodeName(QFileInfo(target).fileName()) + kTempMark;
}

QByteArray nativeFolder(const QString& target) {
    return QFile::encodeName(QFileInfo(target).path());
}

// The length of the name of the locked file ("PREFIX" PID "-" RANDOM) that name begins with, or
// 0 when it begins with none. PID is a process id as a save writes it (decimal, no leading zero),
// RANDOM kRandomDigits lowercase hexadecimal digits.
qsizetype claimLength(const QByteArray& name, const QByteArray& prefix) {
    if (!name.startsWith(prefix)) {
        return 0;
    }
    qsizetype at = prefix.size();
    const qsizetype digits = at;
    while (at < name.size() && name.at(at) >= '0' && name.at(at) <= '9' && at - digits < 10) {
        ++at;
    }
    if (at == digits || name.at(digits) == '0' || at >= name.size() || name.at(at) != '-') {
        return 0;
    }
    ++at;
    for (int n = 0; n < kRandomDigits; ++n, ++at) {
        const char c = at < name.size() ? name.at(at) : '\0';
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return 0;
        }
    }
    return at;
}

// Whether what follows the locked file's name in a name of its group is a name a save makes:
// nothing (the locked file), the archive companion, or the temporary file the archive library
// makes beside it (the archive's name, "." and six letters or digits) and renames into it.
bool isSaveName(const QByteArray& rest) {
    const QByteArray archive(SaveTemp::kArchiveSuffix);
    if (rest.isEmpty() || rest == archive) {
        return true;
    }
    constexpr qsizetype kLibraryDigits = 6;
    if (!rest.startsWith(archive + '.') || rest.size() != archive.size() + 1 + kLibraryDigits) {
        return false;
    }
    return std::all_of(rest.begin() + archive.size() + 1, rest.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    });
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

int removeStaleSaveTemps(const QString& target) {
    const QByteArray folder = nativeFolder(target);
    const QByteArray prefix = tempPrefix(target);
    DIR* dir = ::opendir(folder.constData());
    if (dir == nullptr) {
        return 0;
    }
    // Each locked file with the names of its companions.
    std::map<QByteArray, std::vector<QByteArray>> groups;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        const qsizetype length = claimLength(name, prefix);
        if (length > 0 && isSaveName(name.mid(length))) {
            groups[name.left(length)].push_back(name);
        }
    }
    ::closedir(dir);
    int removed = 0;
    const auto unlinkAt = [&](const QByteArray& name) {
        if (::unlink((folder + '/' + name).constData()) == 0) {
            ++removed;
        }
    };
    for (const auto& [claim, names] : groups) {
        const QByteArray claimPath = folder + '/' + claim;
        const int fd =
            ::open(claimPath.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0) {
            // The locked file is made first and removed last: companions without it are left over.
            if (errno == ENOENT) {
                for (const QByteArray& name : names) {
                    unlinkAt(name);
                }
            }
            continue;
        }
        struct stat info {};
        // Only a lock this process takes tells that no save holds the file; a file system that
        // cannot lock leaves it alone.
        if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            for (const QByteArray& name : names) {
                if (name != claim) {
                    unlinkAt(name);
                }
            }
            // Still locked while it goes, so that no other save takes it up meanwhile.
            unlinkAt(claim);
        }
        ::close(fd);
    }
    return removed;
}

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

void SaveTemp::prepare(const QString& file, const QString& modeFrom) {
    const QByteArray native = QFile::encodeName(file);
    // The file renamed is flushed through the descriptor that wrote it (openFile); a file that
    // another writer made by name (a companion, or a file made anew under the name) through one
    // opened here.
    const bool ownFile = file == path_ && namesTheFile(fd_, native);
    const int fd = ownFile ? fd_ : openToFlush(native);
    if (fd < 0) {
        raise(file, errno);
    }
    struct Closer {
        int fd;
        ~Closer() {
            if (fd >= 0) {
                ::close(fd);
            }
        }
    } closer{ownFile ? -1 : fd};
    struct stat like {};
    const bool fromSource = !modeFrom.isEmpty();
    const QByteArray likeNative = QFile::encodeName(fromSource ? modeFrom : target_);
    if (::stat(likeNative.constData(), &like) == 0) {
        // The owner first: a change of owner clears the set-id bits that the mode then restores.
        // Only root may give a file away, and a group only to one of its own: EPERM is no fault.
        const uid_t owner = ::geteuid() == 0 ? like.st_uid : static_cast<uid_t>(-1);
        if (::chown(native.constData(), owner, like.st_gid) != 0 && errno != EPERM) {
            raise(file, errno);
        }
        if (::chmod(native.constData(), like.st_mode & 07777) != 0) {
            raise(file, errno);
        }
    } else if (errno == ENOENT && !fromSource) {
        if (::chmod(native.constData(), newFileMode()) != 0) {
            raise(file, errno);
        }
    } else {
        raise(fromSource ? modeFrom : target_, errno);
    }
    if (const int error = flushToDisk(fd); error != 0) {
        throw Exception(target_ + QStringLiteral(": ") + notFlushedFile(error));
    }
    prepared_ = file;
}

QString SaveTemp::commit(const QString& file, const QString& modeFrom, FolderFlush folder) {
    if (prepared_ != file) {
        prepare(file, modeFrom);
    }
    if (const int error = renameFile(file, target_); error != 0) {
        raise(target_, error);
    }
    committed_ = file;
    if (folder == FolderFlush::ByCaller) {
        return {};
    }
    return flushFolder(QFileInfo(target_).path());
}

SaveTarget resolveSaveTarget(const QString& path) {
    QString current = path;
    for (int followed = 0; followed <= kMaxLinks; ++followed) {
        const QByteArray native = QFile::encodeName(current);
        struct stat info {};
        if (::lstat(native.constData(), &info) != 0) {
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
        bool allowed = true;
        const QString folder = QFileInfo(current).path();
        if (const int error = mayFollow(info, folder, &allowed); error != 0) {
            return failure(folder, error);
        }
        if (!allowed) {
            return {current, EACCES,
                    qt_error_string(EACCES) +
                        QStringLiteral(" (the symbolic link %1 belongs to another user and lies "
                                       "in a folder that everyone may write, so it is not "
                                       "followed)")
                            .arg(current),
                    true};
        }
        QByteArray target(PATH_MAX, '\0');
        const ssize_t length = ::readlink(native.constData(), target.data(), target.size());
        if (length < 0) {
            return failure(current, errno);
        }
        if (length >= target.size()) {
            return failure(current, ENAMETOOLONG);
        }
        target.truncate(length);
        const QString next = QFile::decodeName(target);
        // A relative link is read from the folder that holds it.
        current = QFileInfo(next).isAbsolute()
                      ? next
                      : QFileInfo(current).path() + QLatin1Char('/') + next;
    }
    return failure(path, ELOOP);
}

QString refusedLink(const QString& path) {
    const SaveTarget target = resolveSaveTarget(path);
    return target.refused ? target.path + QStringLiteral(": ") + target.errorText : QString();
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

bool commitSaveFile(QSaveFile& file, QString* reason, QString* unflushed) {
    const auto fail = [&](const QString& text) {
        if (reason != nullptr) {
            *reason = text;
        }
        return false;
    };
    if (!file.flush()) {
        const QString text = file.errorString();
        file.cancelWriting();
        return fail(text);
    }
    if (file.handle() >= 0) {
        if (const int error = flushToDisk(file.handle()); error != 0) {
            file.cancelWriting(); // the temporary file goes with the QSaveFile
            return fail(notFlushedFile(error));
        }
    }
    if (!file.commit()) {
        return fail(file.errorString());
    }
    QString folderReason;
    if (!syncFolderOf(file.fileName(), &folderReason) && unflushed != nullptr) {
        *unflushed = folderReason;
    }
    return true;
}

bool syncFolderOf(const QString& file, QString* reason) {
    // The folder that holds the file itself, at the end of any links (QSaveFile follows them); of
    // a file not there (yet), the folder its name is in.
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

int renameFile(const QString& from, const QString& to) {
    if (renameCall.load()(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) !=
        0) {
        return errno;
    }
    return 0;
}

} // namespace platform
