/*
 * Answers questions about local files as FileAnswer values that keep "no" (the name is absent)
 * apart from a failure carrying errno and its text. A file counts as in use when another holder
 * has a record lock or whole-file lock on it, or when a lock file stands beside it. A LibreOffice
 * lock that this user left on this host is ignored while no office program of the user runs, which
 * is judged from the process table. Regular files are read up to a byte limit, and the kind is
 * checked on the open descriptor. One FileAccess instance serves the process: fileAccess makes it
 * on first use and setFileAccess swaps it.
 */
#include "FileAccess.h"

#include "Exception.h"
#include "platform/save/HeldFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSysInfo>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

QByteArray nativePath(const QString& path) {
    return QFile::encodeName(path);
}

// A path with a NUL cannot name a file; the system call would read a shorter name.
bool unusable(const QString& path) {
    return path.isEmpty() || path.contains(QChar(0));
}

// ENOENT is a missing final name and ENOTDIR a path through something that is not a folder;
// statPath, isReadOnly and isLocked answer no for both instead of failing.
bool isAbsence(int error) {
    return error == ENOENT || error == ENOTDIR;
}

// stat follows links, so a link to a folder answers as that folder and a dangling link as absent.
// An unusable path answers no without a system call.
FileAnswer statPath(const QString& path, struct stat& info) {
    if (unusable(path)) {
        return FileAnswer::no();
    }
    if (::stat(nativePath(path).constData(), &info) != 0) {
        const int error = errno;
        return isAbsence(error) ? FileAnswer::no() : FileAnswer::failure(error);
    }
    return FileAnswer::yes();
}

// For "/data/plan.xlsx" with ".~lock." and "#" this gives "/data/.~lock.plan.xlsx#". A bare
// "plan.xlsx" has the path ".", so it gives "./.~lock.plan.xlsx#".
QString besideWithPrefix(const QString& path, const QString& prefix, const QString& suffix) {
    const QFileInfo info(path);
    return info.path() + QLatin1Char('/') + prefix + info.fileName() + suffix;
}

// The names under which LibreOffice runs: its launcher scripts, its splash launcher and its
// program.
bool isOfficeProgramName(const QByteArray& name) {
    return name == "soffice" || name == "soffice.bin" || name == "oosplash" ||
           name.startsWith("libreoffice");
}

// The real user id of a process, from the "Uid:" line of its status file.
std::optional<unsigned> processUser(const QString& processFolder) {
    QFile status(processFolder + QStringLiteral("/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("Uid:")) {
            bool ok = false;
            // The line lists the real, effective, saved and filesystem ids, and the first is
            // taken. For "Uid:\t1000\t1001\t1001\t1001", simplified gives "1000 1001 1001 1001",
            // so the result is 1000.
            const unsigned id = line.mid(4).simplified().split(' ').value(0).toUInt(&ok);
            return ok ? std::optional<unsigned>(id) : std::nullopt;
        }
    }
    return std::nullopt;
}

// The names a process runs under: its command name and the file name of its first argument.
bool runsOfficeProgram(const QString& processFolder) {
    QFile comm(processFolder + QStringLiteral("/comm"));
    if (comm.open(QIODevice::ReadOnly) && isOfficeProgramName(comm.readAll().trimmed())) {
        return true;
    }
    // Tried only when the command name does not match.
    QFile cmdline(processFolder + QStringLiteral("/cmdline"));
    if (!cmdline.open(QIODevice::ReadOnly)) {
        return false;
    }
    // Arguments are separated by NUL and the first is the program. For
    // "/usr/lib/libreoffice/program/soffice.bin", lastIndexOf gives the last slash and the name
    // "soffice.bin" remains. Without a slash, -1 + 1 = 0 keeps the whole argument.
    const QByteArray first = cmdline.readAll().split('\0').value(0);
    return isOfficeProgramName(first.mid(first.lastIndexOf('/') + 1));
}

FileKind kindOfMode(mode_t mode) {
    if (S_ISREG(mode)) {
        return FileKind::Regular;
    }
    if (S_ISDIR(mode)) {
        return FileKind::Folder;
    }
    if (S_ISCHR(mode)) {
        return FileKind::CharacterDevice;
    }
    if (S_ISBLK(mode)) {
        return FileKind::BlockDevice;
    }
    if (S_ISFIFO(mode)) {
        return FileKind::Fifo;
    }
    if (S_ISSOCK(mode)) {
        return FileKind::Socket;
    }
    return FileKind::Other;
}

QString notRegularSentence(FileKind kind) {
    return QStringLiteral("It is %1, not a regular file.").arg(kindName(kind));
}

// The instance sits in a function-local static that owns it; fileAccess fills it on demand and
// setFileAccess replaces it.
std::unique_ptr<FileAccess>& currentFileAccess() {
    static std::unique_ptr<FileAccess> access;
    return access;
}

} // namespace

FileAnswer FileAnswer::failure(int error) {
    // Only failures carry an error: yes and no have no code and no text.
    return {false, error, qt_error_string(error)};
}

QString officeLockFile(const QString& path) {
    return besideWithPrefix(path, QStringLiteral(".~lock."), QStringLiteral("#"));
}

QString excelOwnerFile(const QString& path) {
    return besideWithPrefix(path, QStringLiteral("~$"), QString());
}

// Fields are split at commas, a backslash takes the next character literally, and reading stops at
// the first ";". For "a,b\,c,d,e,f;" the fields are "a", "b,c", "d", "e" and "f", and the owner is
// made from "b,c" and "d". Text without ";", or with fewer than five fields, gives nothing. A
// backslash at the very end is kept as itself.
std::optional<OfficeLockOwner> parseOfficeLock(const QByteArray& content) {
    const QString text = QString::fromUtf8(content);
    QStringList fields{QString()};
    bool ended = false;
    for (qsizetype i = 0; i < text.size() && !ended; ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\\') && i + 1 < text.size()) {
            fields.last() += text.at(++i);
        } else if (c == QLatin1Char(',')) {
            fields << QString();
        } else if (c == QLatin1Char(';')) {
            ended = true;
        } else {
            fields.last() += c;
        }
    }
    if (!ended || fields.size() < 5) {
        return std::nullopt;
    }
    return OfficeLockOwner{fields.at(1), fields.at(2)};
}

FileAnswer officeProgramRunsIn(const QString& processTable, unsigned userId) {
    const QDir table(processTable);
    if (!table.exists()) {
        // A missing process table is a failure, not a no, so that officeLockLeftBehind does not
        // take an unreadable system for one where nothing runs.
        return FileAnswer::failure(ENOENT);
    }
    const QStringList entries = table.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool numeric = false;
        // Only numeric entries are processes; the other folders of the table are skipped.
        entry.toUInt(&numeric);
        if (!numeric) {
            continue;
        }
        const QString folder = table.filePath(entry);
        // A process that ended while the table was read is gone: it runs nothing.
        if (processUser(folder) == userId && runsOfficeProgram(folder)) {
            return FileAnswer::yes();
        }
    }
    return FileAnswer::no();
}

// A failure passes through with value false; a link counts as the folder it leads to.
FileAnswer FileAccess::folderExists(const QString& path) {
    struct stat info {};
    FileAnswer answer = statPath(path, info);
    if (answer.value) {
        answer.value = S_ISDIR(info.st_mode);
    }
    return answer;
}

FileAnswer FileAccess::fileExists(const QString& path) {
    struct stat info {};
    FileAnswer answer = statPath(path, info);
    if (answer.value) {
        // Anything that is not a folder counts as a file, including devices, pipes and sockets.
        answer.value = !S_ISDIR(info.st_mode);
    }
    return answer;
}

KindAnswer FileAccess::fileKind(const QString& path) {
    struct stat info {};
    const FileAnswer exists = statPath(path, info);
    if (exists.failed()) {
        // A failure reports Missing together with the error, so callers must check failed() before
        // trusting the kind.
        return {FileKind::Missing, exists.error, exists.errorText};
    }
    if (!exists.value) {
        return {};
    }
    return {kindOfMode(info.st_mode), 0, {}};
}

FileAnswer FileAccess::entryAt(int folder, const QString& name, const QString&, struct stat& info) {
    // AT_SYMLINK_NOFOLLOW makes a link answer as the link itself. Only ENOENT is a no here;
    // ENOTDIR is a failure.
    if (::fstatat(folder, QFile::encodeName(name).constData(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        const int error = errno;
        return error == ENOENT ? FileAnswer::no() : FileAnswer::failure(error);
    }
    return FileAnswer::yes();
}

FileAnswer FileAccess::isReadOnlyAt(int folder, const QString& name, const QString&) {
    struct stat info {};
    const QByteArray native = QFile::encodeName(name);
    // Unlike entryAt, this follows links, so the permissions are those of the target.
    if (::fstatat(folder, native.constData(), &info, 0) != 0) {
        const int error = errno;
        return error == ENOENT ? FileAnswer::no() : FileAnswer::failure(error);
    }
    // No write permission for anyone is the read-only mark, which holds even for root.
    if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
        return FileAnswer::yes();
    }
    // AT_EACCESS checks with the effective ids, the ones that opening for writing would use.
    if (::faccessat(folder, native.constData(), W_OK, AT_EACCESS) != 0) {
        const int error = errno;
        // Each of these errors means writing would be refused: permissions, a read-only
        // filesystem, an operation not permitted, a program text being run. They answer yes rather
        // than fail.
        if (error == EACCES || error == EROFS || error == EPERM || error == ETXTBSY) {
            return FileAnswer::yes();
        }
        return FileAnswer::failure(error);
    }
    return FileAnswer::no();
}

FileAnswer FileAccess::isReadOnly(const QString& path) {
    struct stat info {};
    const FileAnswer exists = statPath(path, info);
    if (!exists.value) {
        return exists;
    }
    // No write permission for anyone is the read-only mark, which holds even for root.
    if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
        return FileAnswer::yes();
    }
    // access checks with the real ids. A name removed since the stat answers no.
    if (::access(nativePath(path).constData(), W_OK) != 0) {
        const int error = errno;
        if (error == EACCES || error == EROFS || error == EPERM || error == ETXTBSY) {
            return FileAnswer::yes();
        }
        return isAbsence(error) ? FileAnswer::no() : FileAnswer::failure(error);
    }
    return FileAnswer::no();
}

// Folders answer no. The open-file locks are tried before the lock files, and the first yes or
// failure decides.
FileAnswer FileAccess::isInUse(const QString& path) {
    struct stat info {};
    const FileAnswer exists = statPath(path, info);
    if (!exists.value || S_ISDIR(info.st_mode)) {
        return exists.failed() ? exists : FileAnswer::no();
    }
    const FileAnswer locked = isLocked(path);
    if (locked.failed() || locked.value) {
        return locked;
    }
    const LockFileAnswer lock = markingLockFile(path);
    if (lock.answer.failed()) {
        // The caller names the file it asked about; the fault lies with the lock file beside it
        // (a link loop, say), which the user must find to mend it.
        FileAnswer answer = lock.answer;
        answer.errorText = QStringLiteral("The lock file %1 cannot be examined: %2.")
                               .arg(lock.lockFile, answer.errorText);
        return answer;
    }
    return lock.answer;
}

LockFileAnswer FileAccess::markingLockFile(const QString& path) {
    // The office lock is tried before the "~$" owner file, and the first one that is present
    // decides. For "/d/a.xlsx" with only "/d/~$a.xlsx" present, the answer is yes naming that
    // file. A folder under either name is ignored, while a pipe or device marks the file.
    for (const QString& lock : {officeLockFile(path), excelOwnerFile(path)}) {
        const KindAnswer kind = fileKind(lock);
        if (kind.failed()) {
            return {{false, kind.error, kind.errorText}, lock};
        }
        if (kind.kind == FileKind::Missing || kind.kind == FileKind::Folder) {
            continue;
        }
        // Only a plain file is read, and the reader checks that again on the file it opened:
        // the name may have been given to a pipe since, whose opening would wait for a writer.
        if (lock == officeLockFile(path) && kind.kind == FileKind::Regular &&
            officeLockLeftBehind(lock)) {
            continue;
        }
        return {FileAnswer::yes(), lock};
    }
    return {FileAnswer::no(), QString()};
}

bool FileAccess::officeLockLeftBehind(const QString& lock) {
    // A lock file holds one short line. One that cannot be read, is far longer or is no longer a
    // regular file (a pipe put under its name, which is never waited on) is no lock left behind.
    constexpr qint64 kLongestLock = 64 * 1024;
    QByteArray content;
    try {
        content = readRegularFile(lock, kLongestLock);
    } catch (const Exception&) {
        return false;
    }
    const std::optional<OfficeLockOwner> owner = parseOfficeLock(content);
    // The owner must name this host (case aside) and this user exactly; an unreadable lock or
    // empty fields keep the lock in force.
    if (!owner || owner->host.isEmpty() || owner->userName.isEmpty() ||
        owner->host.compare(hostName(), Qt::CaseInsensitive) != 0 ||
        owner->userName != userName()) {
        return false;
    }
    const FileAnswer running = officeProgramRunning();
    // A failure to read the process table answers false, so the lock still counts.
    return !running.failed() && !running.value;
}

QString FileAccess::hostName() {
    return QSysInfo::machineHostName();
}

QString FileAccess::userName() {
    const struct passwd* entry = ::getpwuid(::getuid());
    // With no passwd entry the name is empty, which never equals the non-empty owner required
    // above.
    return entry != nullptr ? QString::fromLocal8Bit(entry->pw_name) : QString();
}

FileAnswer FileAccess::officeProgramRunning() {
    return officeProgramRunsIn(QStringLiteral("/proc"), ::getuid());
}

FileAnswer FileAccess::isLocked(const QString& path) {
    // O_NONBLOCK keeps the open from waiting on a FIFO without a writer. A missing name answers
    // no.
    const int fd = ::open(nativePath(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        const int error = errno;
        return isAbsence(error) ? FileAnswer::no() : FileAnswer::failure(error);
    }
    FileAnswer answer = FileAnswer::no();
    // A record lock of another process (fcntl) ...
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = 0;
    probe.l_len = 0;
    // POSIX record locks belong to a process, so this process's own locks never conflict with the
    // probe; only other processes' locks show.
    if (::fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK) {
        answer = FileAnswer::yes();
    }
    // ... or a whole-file lock held through any other open file; the probe lock is released at
    // once.
    if (!answer.value) {
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            // Only EWOULDBLOCK means another holder; any other error is a failure, not a yes.
            answer = error == EWOULDBLOCK ? FileAnswer::yes() : FileAnswer::failure(error);
        } else {
            ::flock(fd, LOCK_UN);
        }
    }
    ::close(fd);
    return answer;
}

// unlink needs only write access to the folder, so a file marked read-only would go; it is refused
// with EACCES instead.
FileAnswer FileAccess::removeFile(const QString& path) {
    if (unusable(path)) {
        return FileAnswer::failure(ENOENT);
    }
    const FileAnswer readOnly = isReadOnly(path);
    if (readOnly.failed()) {
        return readOnly;
    }
    if (readOnly.value) {
        return FileAnswer::failure(EACCES);
    }
    if (::unlink(nativePath(path).constData()) != 0) {
        return FileAnswer::failure(errno);
    }
    return FileAnswer::yes();
}

// The new folder's mode 0777 is reduced by the process umask.
FileAnswer FileAccess::makeFolder(const QString& path) {
    if (unusable(path)) {
        return FileAnswer::failure(ENOENT);
    }
    // Made in its parent as a save walks it: never through another user's link in a shared folder.
    const SaveTarget made = resolveSaveTarget(path);
    if (made.refused) {
        // A refusal keeps the text resolveSaveTarget wrote; other failures take the errno's
        // standard text.
        return {false, made.error, made.errorText};
    }
    if (made.failed()) {
        return FileAnswer::failure(made.error);
    }
    if (made.path != path) {
        return FileAnswer::failure(EEXIST); // a link stands under the name
    }
    if (::mkdirat(made.folder->fd(), QFile::encodeName(made.name).constData(), 0777) != 0) {
        return FileAnswer::failure(errno);
    }
    return FileAnswer::yes();
}

// Phrased to end "It is %1, not a regular file.", as in "It is a FIFO (named pipe), not a regular
// file."; Other falls through to the special-file wording.
QString kindName(FileKind kind) {
    switch (kind) {
    case FileKind::Missing:
        return QStringLiteral("missing");
    case FileKind::Regular:
        return QStringLiteral("a regular file");
    case FileKind::Folder:
        return QStringLiteral("a folder");
    case FileKind::CharacterDevice:
        return QStringLiteral("a character device");
    case FileKind::BlockDevice:
        return QStringLiteral("a block device");
    case FileKind::Fifo:
        return QStringLiteral("a FIFO (named pipe)");
    case FileKind::Socket:
        return QStringLiteral("a socket");
    case FileKind::Other:
        break;
    }
    return QStringLiteral("a special file");
}

// Empty when the file is regular, missing or cannot be examined. fileKind follows links, so the
// kind is that of the target, and a link is described by where it leads.
QString notRegularFileReason(const QString& path) {
    const KindAnswer answer = fileAccess().fileKind(path);
    if (answer.failed() || answer.kind == FileKind::Missing || answer.kind == FileKind::Regular) {
        return QString();
    }
    const QFileInfo info(path);
    if (info.isSymLink()) {
        const QString end = info.canonicalFilePath();
        return QStringLiteral("It leads to %1, which is %2, not a regular file.")
            .arg(end.isEmpty() ? info.symLinkTarget() : end, kindName(answer.kind));
    }
    return notRegularSentence(answer.kind);
}

// Every failure is an Exception with the errno text. Closer closes the descriptor whether the read
// returns or throws.
QByteArray readRegularFile(const QString& path, qint64 limit, FileRights* rights) {
    if (unusable(path)) {
        throw Exception(qt_error_string(ENOENT));
    }
    // Non-blocking, so that a FIFO without a writer is refused rather than waited on; the kind is
    // taken from the open file itself, which cannot change under it.
    const int fd = openFollowingOwnLinks(path, O_RDONLY | O_NONBLOCK);
    if (fd < 0) {
        throw Exception(qt_error_string(errno));
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    return readOpenRegularFile(fd, limit, rights);
}

QString notRegularModeReason(mode_t mode) {
    return S_ISREG(mode) ? QString() : notRegularSentence(kindOfMode(mode));
}

QByteArray readOpenRegularFile(int fd, qint64 limit, FileRights* rights) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        throw Exception(qt_error_string(errno));
    }
    if (!S_ISREG(info.st_mode)) {
        throw Exception(notRegularSentence(kindOfMode(info.st_mode)));
    }
    if (rights != nullptr) {
        *rights = FileRights::of(fd).value_or(FileRights::fromStatus(info));
    }
    const auto tooLong = [limit](qint64 size) {
        // The C-style English locale groups digits with commas, as in "The file is 1,234,567 bytes
        // long; at most 65,536 bytes are read."
        const QLocale c(QLocale::English, QLocale::UnitedStates);
        return Exception(QStringLiteral("The file is %1 bytes long; at most %2 bytes are read.")
                             .arg(c.toString(size), c.toString(limit)));
    };
    if (info.st_size > limit) {
        throw tooLong(info.st_size);
    }
    QByteArray data;
    // The buffer starts at the reported size. Files that report 0, such as those under /proc,
    // first grow to 4096 bytes or limit + 1, whichever is less.
    data.resize(static_cast<qsizetype>(info.st_size));
    qint64 used = 0;
    for (;;) {
        // One byte beyond the limit tells a file that grew past it.
        if (used == data.size()) {
            if (used > limit) {
                throw tooLong(used);
            }
            // Growth doubles but stops at limit + 1. With limit 100 and a reported size of 10, a
            // 10-byte file grows the buffer to 101, reads 0 and ends at 10 bytes. A file that has
            // grown to 150 fills all 101 bytes and is refused at the next pass.
            data.resize(
                static_cast<qsizetype>(std::min(limit + 1, std::max<qint64>(used * 2, 4096))));
        }
        const ssize_t got = ::read(fd, data.data() + used, static_cast<size_t>(data.size() - used));
        if (got < 0) {
            // A read cut short by a signal is retried without moving on.
            if (errno == EINTR) {
                continue;
            }
            throw Exception(qt_error_string(errno));
        }
        if (got == 0) {
            break;
        }
        used += got;
    }
    if (used > limit) {
        throw tooLong(used);
    }
    data.truncate(static_cast<qsizetype>(used));
    return data;
}

FileAccess& fileAccess() {
    auto& access = currentFileAccess();
    if (!access) {
        access = std::make_unique<FileAccess>();
    }
    return *access;
}

// The previous instance, possibly null when none was made yet, goes back to the caller so it can
// be put back later.
std::unique_ptr<FileAccess> setFileAccess(std::unique_ptr<FileAccess> access) {
    auto previous = std::move(currentFileAccess());
    currentFileAccess() = std::move(access);
    return previous;
}

} // namespace platform
