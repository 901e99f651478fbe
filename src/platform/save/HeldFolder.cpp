#include "HeldFolder.h"

#include "SaveCalls.h"
#include "platform/Descriptor.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <deque>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

QString joined(const QString& folder, const QString& name) {
    if (folder.isEmpty()) {
        return name;
    }
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

// The text of the link `name` in the folder at: 0, or the errno of the failure.
int readLink(int at, const QByteArray& name, QByteArray* text) {
    QByteArray target(PATH_MAX, '\0');
    const ssize_t length = ::readlinkat(at, name.constData(), target.data(), target.size());
    if (length < 0) {
        return errno;
    }
    if (length >= target.size()) {
        return ENAMETOOLONG;
    }
    target.truncate(length);
    *text = target;
    return 0;
}

// Whether the link `name` in the folder at (its fstatat: link) may be followed: it is this user's
// or root's, or its owner may write what it leads to (a file or a folder), as it is now. A link
// whose end cannot be examined is not followed, nor, in a sticky folder that everyone may write,
// one of neither this user nor the folder's owner, as the system's own protection of links has
// it.
bool followable(int at, const QByteArray& name, const struct stat& link) {
    if (link.st_uid == ::geteuid() || link.st_uid == 0) {
        return true;
    }
    struct stat folder {};
    if (::fstat(at, &folder) != 0 || heldByAnotherUser(link.st_uid, folder)) {
        return false;
    }
    const std::optional<FileRights> end = FileRights::at(at, name.constData(), true);
    return end && end->mayWrite(link.st_uid);
}

// Where a walk of a folder path ended: the folder held, or why not.
struct Walked {
    Descriptor folder;
    int error = 0;
    QString where;   // the name (as the user's path and its links spell it) that failed
    QString refusal; // another user's link: the refusal, naming it
    QString words;   // a folder that does not allow a new folder: why, in words
};

// Walks the folder path from the root (or the current folder), one name at a time through the
// descriptor of the folder before it, following links as the system does, but never a link that
// is not followable. With create, a missing folder is made.
Walked walk(const QString& path, bool create) {
    const QByteArray native = QFile::encodeName(path);
    const bool absolute = native.startsWith('/');
    std::deque<QByteArray> left;
    const auto prepend = [&left](const QByteArray& text) {
        const QList<QByteArray> names = text.split('/');
        for (auto name = names.rbegin(); name != names.rend(); ++name) {
            if (!name->isEmpty() && *name != ".") {
                left.push_front(*name);
            }
        }
    };
    prepend(native);
    Walked walked;
    walked.folder.reset(::open(absolute ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    QString shown = absolute ? QStringLiteral("/") : QString();
    const auto fail = [&](int error, const QString& where) {
        walked.folder.reset();
        walked.error = error;
        walked.where = where.isEmpty() ? path : where;
        return std::move(walked);
    };
    if (walked.folder.get() < 0) {
        return fail(errno, shown);
    }
    int links = 0;
    while (!left.empty()) {
        const QByteArray name = left.front();
        left.pop_front();
        const int at = walked.folder.get();
        const QString here = joined(shown, QFile::decodeName(name));
        struct stat info {};
        if (::fstatat(at, name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT || !create) {
                return fail(errno, here);
            }
            if (::mkdirat(at, name.constData(), 0777) != 0 && errno != EEXIST) {
                struct stat folder {};
                const int error = errno;
                walked.words =
                    ::fstat(at, &folder) == 0 ? notAllowedText(shown, folder, error) : QString();
                return fail(error, here);
            }
            left.push_front(name); // examined again as it is now
            continue;
        }
        if (S_ISLNK(info.st_mode)) {
            if (!followable(at, name, info)) {
                walked.refusal = foreignNameText(here, info);
                return fail(EACCES, here);
            }
            QByteArray text;
            if (const int error = readLink(at, name, &text); error != 0) {
                return fail(error, here);
            }
            if (++links > kMaxLinks) {
                return fail(ELOOP, here);
            }
            prepend(text);
            if (text.startsWith('/')) {
                walked.folder.reset(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
                shown = QStringLiteral("/");
                if (walked.folder.get() < 0) {
                    return fail(errno, shown);
                }
            }
            continue;
        }
        const int next =
            ::openat(at, name.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0) {
            return fail(errno, here);
        }
        walked.folder.reset(next);
        shown = here;
    }
    return walked;
}

SaveTarget failure(const QString& path, int error, QString text = {}, bool refused = false) {
    SaveTarget target;
    target.path = path;
    target.error = error;
    target.errorText = text.isEmpty() ? qt_error_string(error) : std::move(text);
    target.refused = refused;
    return target;
}

// The rights of the file found at name (its fstatat: entry): believed only when this user may
// write it; else (a file this user may not change) this user alone, as for a file about to be
// made, so that nothing its owner puts beside it passes for a writer's.
FileRights rightsFound(int folder, const QByteArray& name, const struct stat& entry) {
    const FileRights found =
        FileRights::at(folder, name.constData(), false).value_or(FileRights::fromStatus(entry));
    return found.mayWrite(::geteuid()) ? found : FileRights::ofNewFile();
}

SaveTarget found(const QString& path, std::shared_ptr<const HeldFolder> folder, const QString& name,
                 const FileRights& rights) {
    SaveTarget target;
    target.path = path;
    target.folder = std::move(folder);
    target.name = name;
    target.rights = rights;
    return target;
}

} // namespace

HeldFolder::HeldFolder(int fd, QString path) : fd_(fd), path_(std::move(path)) {}

HeldFolder::~HeldFolder() {
    ::close(fd_);
}

QString HeldFolder::shown(const QString& name) const {
    return joined(path_, name);
}

QString HeldFolder::reach(const QString& name) const {
    return QStringLiteral("/proc/self/fd/%1/").arg(fd_) + name;
}

int HeldFolder::status(struct stat* info) const {
    return ::fstat(fd_, info) == 0 ? 0 : errno;
}

QString HeldFolder::stickyForeignEntry(const QString& name, const struct stat& info) const {
    struct stat folder {};
    if (status(&folder) != 0 || !heldByAnotherUser(info.st_uid, folder)) {
        return {};
    }
    return foreignNameText(shown(name), info);
}

QString HeldFolder::foreignEntry(const QString& name, const struct stat& info,
                                 const FileRights& rights) const {
    // Where the file system keeps no owners every entry shows the mount's user: nobody is
    // told of as its maker, as anyone who may write in the folder may write each file in it.
    if (rights.madeByWriter(info.st_uid) || calls::keepsNoOwners(fd_)) {
        return {};
    }
    return foreignNameText(shown(name), info);
}

QString HeldFolder::unfollowableLink(const QString& name, const struct stat& link) const {
    return followable(fd_, QFile::encodeName(name), link) ? QString()
                                                          : foreignNameText(shown(name), link);
}

QString HeldFolder::failureText(int error, const QString& file) const {
    struct stat folder {};
    if (status(&folder) == 0) {
        if (QString words = notAllowedText(path_, folder, error, file); !words.isEmpty()) {
            return words;
        }
    }
    return (file.isEmpty() ? path_ : file) + QStringLiteral(": ") + qt_error_string(error);
}

QString HeldFolder::flush() const {
    const Descriptor readable(::openat(fd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK));
    if (readable.get() < 0) {
        // A folder one may write and search but not read cannot be opened to be flushed; saving
        // there worked before and goes on working, with the file itself flushed.
        if (errno == EACCES) {
            return {};
        }
        return QStringLiteral("the folder %1 could not be opened to flush it to the disk: %2")
            .arg(path_, qt_error_string(errno));
    }
    if (const int error = calls::flush(readable.get()); error != 0) {
        return QStringLiteral("the folder %1 could not be flushed to the disk: %2")
            .arg(path_, qt_error_string(error));
    }
    return {};
}

SaveTarget SaveTarget::beside(const QString& otherName) const {
    SaveTarget other = *this;
    other.path = folder->shown(otherName);
    other.name = otherName;
    return other;
}

SaveTarget resolveSaveTarget(const QString& path) {
    QString current = path;
    for (int followed = 0; followed <= kMaxLinks; ++followed) {
        const QFileInfo info(current);
        const QString folderPath = info.path();
        const QString name = info.fileName();
        if (name.isEmpty()) {
            return failure(current, EISDIR);
        }
        Walked walked = walk(folderPath, false);
        if (!walked.refusal.isEmpty()) {
            return failure(walked.where, walked.error, walked.refusal, true);
        }
        if (walked.error != 0) {
            return failure(current, walked.error,
                           walked.where + QStringLiteral(": ") + qt_error_string(walked.error));
        }
        auto folder = std::make_shared<const HeldFolder>(walked.folder.release(), folderPath);
        const QByteArray native = QFile::encodeName(name);
        struct stat entry {};
        if (::fstatat(folder->fd(), native.constData(), &entry, AT_SYMLINK_NOFOLLOW) != 0) {
            // A file that does not exist yet is created where the path (or the last link) names.
            if (errno == ENOENT) {
                return found(current, folder, name, FileRights::ofNewFile());
            }
            return failure(current, errno);
        }
        if (!S_ISLNK(entry.st_mode)) {
            return found(current, folder, name, rightsFound(folder->fd(), native, entry));
        }
        if (!followable(folder->fd(), native, entry)) {
            return failure(current, EACCES, foreignNameText(current, entry), true);
        }
        QByteArray text;
        if (const int error = readLink(folder->fd(), native, &text); error != 0) {
            return failure(current, error);
        }
        const QString next = QFile::decodeName(text);
        // A relative link is read from the folder that holds it.
        current = text.startsWith('/') ? next : joined(folderPath, next);
    }
    return failure(path, ELOOP);
}

SaveTarget targetToSave(const QString& path) {
    SaveTarget target = resolveSaveTarget(path);
    if (target.refused) {
        throw ForeignName(target.errorText);
    }
    if (target.failed()) {
        throw Exception(target.path + QStringLiteral(": ") + target.errorText);
    }
    return target;
}

QString refusedLink(const QString& path) {
    const SaveTarget target = resolveSaveTarget(path);
    return target.refused ? target.errorText : QString();
}

int openFollowingOwnLinks(const QString& path, int flags) {
    for (int attempt = 0; attempt <= kMaxLinks; ++attempt) {
        const SaveTarget target = resolveSaveTarget(path);
        if (target.refused) {
            throw ForeignName(target.errorText);
        }
        if (target.failed()) {
            errno = target.error;
            return -1;
        }
        const int fd = ::openat(target.folder->fd(), QFile::encodeName(target.name).constData(),
                                flags | O_NOFOLLOW | O_CLOEXEC);
        // ELOOP: a link took the name since it was examined; it is examined in its turn.
        if (fd >= 0 || errno != ELOOP) {
            return fd;
        }
    }
    errno = ELOOP;
    return -1;
}

int openFolder(const QString& path) {
    const Walked walked = walk(path, false);
    if (!walked.refusal.isEmpty()) {
        throw ForeignName(walked.refusal);
    }
    if (walked.error != 0) {
        errno = walked.error;
        return -1;
    }
    return ::openat(walked.folder.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

void makeFolders(const QString& path) {
    Walked walked = walk(path, true);
    if (walked.error == 0) {
        return;
    }
    if (!walked.refusal.isEmpty()) {
        throw ForeignName(walked.refusal);
    }
    if (!walked.words.isEmpty()) {
        throw Exception(walked.words);
    }
    throw Exception(walked.where + QStringLiteral(": ") + qt_error_string(walked.error));
}

} // namespace platform
