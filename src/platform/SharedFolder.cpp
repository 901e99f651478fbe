/*
 * Decides whether a name in a sticky folder that everyone may write belongs to another user, words
 * the refusal, and opens a path one link at a time. openFollowingOwnLinks opens with O_NOFOLLOW.
 * On ELOOP it lstats the name and passes the link to followLink, which asks heldByAnotherUser
 * about the link's folder before reading the link. A refused link raises ForeignName with
 * foreignNameText; otherwise the name the link holds becomes the next name, for at most kMaxLinks
 * links.
 */
#include "SharedFolder.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace platform {
namespace {

// "nobody (uid 65534)", or the number alone for a user the system does not name.
QString userText(uid_t uid) {
    struct passwd entry {};
    struct passwd* found = nullptr;
    // A name too long for this buffer makes getpwuid_r fail with ERANGE, and the text falls back
    // to the number alone.
    std::vector<char> buffer(16384);
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr) {
        return QStringLiteral("%1 (uid %2)").arg(QString::fromLocal8Bit(found->pw_name)).arg(uid);
    }
    return QStringLiteral("uid %1").arg(uid);
}

} // namespace

FileStatus statusOf(const struct stat& info) {
    return {info.st_uid, info.st_gid, info.st_mode};
}

int heldByAnotherUser(const struct stat& info, const QString& folder, bool* foreign) {
    *foreign = false;
    // This user's own entry is never foreign, and the folder is then not examined at all.
    if (info.st_uid == ::geteuid()) {
        return 0;
    }
    struct stat holder {};
    if (::stat(QFile::encodeName(folder).constData(), &holder) != 0) {
        // A folder that cannot be examined returns its errno, with *foreign left false.
        return errno;
    }
    // Both bits are needed: a folder of mode 1777 matches, one of 0777 or 1775 does not. An entry
    // of the folder's owner is never foreign.
    constexpr mode_t kShared = S_ISVTX | S_IWOTH;
    *foreign = (holder.st_mode & kShared) == kShared && holder.st_uid != info.st_uid;
    return 0;
}

QString foreignNameText(const QString& path, const struct stat& info) {
    const bool link = S_ISLNK(info.st_mode);
    return QStringLiteral("A %1 of another user, %2, holds the name %3 in a folder that everyone "
                          "may write, so it is %4")
        .arg(link ? QStringLiteral("link") : QStringLiteral("file"), userText(info.st_uid), path,
             link ? QStringLiteral("neither followed nor replaced")
                  : QStringLiteral("not replaced"));
}

LinkStep followLink(const QString& path, const struct stat& info) {
    const QString folder = QFileInfo(path).path();
    bool foreign = false;
    if (const int error = heldByAnotherUser(info, folder, &foreign); error != 0) {
        return {error, false, {}};
    }
    if (foreign) {
        return {EACCES, true, {}};
    }
    // readlink does not terminate the text, and a result that fills all PATH_MAX bytes may have
    // been cut short, so it is refused with ENAMETOOLONG.
    QByteArray target(PATH_MAX, '\0');
    const ssize_t length =
        ::readlink(QFile::encodeName(path).constData(), target.data(), target.size());
    if (length < 0) {
        return {errno, false, {}};
    }
    if (length >= target.size()) {
        return {ENAMETOOLONG, false, {}};
    }
    target.truncate(length);
    const QString next = QFile::decodeName(target);
    // A relative link is read from the folder that holds it.
    return {0, false, QFileInfo(next).isAbsolute() ? next : folder + QLatin1Char('/') + next};
}

int openFollowingOwnLinks(const QString& path, int flags) {
    QString current = path;
    // kMaxLinks + 1 opens: with 40 links, steps 0 to 39 follow them and step 40 opens the file. A
    // 41st link ends the loop with ELOOP.
    for (int step = 0; step <= kMaxLinks; ++step) {
        const QByteArray native = QFile::encodeName(current);
        const int fd = ::open(native.constData(), flags | O_NOFOLLOW | O_CLOEXEC);
        // Without following, a link at the end of the name fails with ELOOP.
        if (fd >= 0 || errno != ELOOP) {
            return fd;
        }
        struct stat info {};
        if (::lstat(native.constData(), &info) != 0) {
            // lstat's own errno is left for the caller, e.g. ENOENT when the link was removed
            // after the open.
            return -1;
        }
        if (!S_ISLNK(info.st_mode)) {
            // The link was replaced since: the name is opened again as it is now.
            continue;
        }
        const LinkStep link = followLink(current, info);
        if (link.refused) {
            // The refusal is raised rather than returned as -1 with errno, and it names the link
            // and its owner.
            throw ForeignName(foreignNameText(current, info));
        }
        if (link.error != 0) {
            errno = link.error;
            return -1;
        }
        // The next step opens this name with O_NOFOLLOW again, so each further link is examined in
        // its turn.
        current = link.next;
    }
    errno = ELOOP;
    return -1;
}

} // namespace platform
