/*
 * Turns user and group ids, folder modes and errno values into the words of save failures, and
 * tells which names beside a file belong to another user in a shared sticky folder. Name lookups
 * use the reentrant getpwuid_r and getgrgid_r, each with a buffer of its own, so threads may build
 * messages at once. No function keeps state between calls.
 */
#include "SharedFolder.h"

#include <QFile>

#include <cerrno>
#include <grp.h>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace platform {

QString userText(uid_t uid) {
    struct passwd entry {};
    struct passwd* found = nullptr;
    // An id with no entry, a failed lookup or an entry too large for this 16 KiB buffer all fall
    // back to the bare number.
    std::vector<char> buffer(16384);
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr) {
        return QStringLiteral("%1 (uid %2)").arg(QString::fromLocal8Bit(found->pw_name)).arg(uid);
    }
    return QStringLiteral("uid %1").arg(uid);
}

QString groupText(gid_t gid) {
    struct group entry {};
    struct group* found = nullptr;
    std::vector<char> buffer(16384);
    if (::getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr) {
        return QStringLiteral("%1 (gid %2)").arg(QString::fromLocal8Bit(found->gr_name)).arg(gid);
    }
    return QStringLiteral("gid %1").arg(gid);
}

bool heldByAnotherUser(uid_t owner, const struct stat& folder) {
    // Both bits must be set: a folder of mode 01777 qualifies, while 0777 (not sticky) and 01775
    // (not world-writable) do not.
    constexpr mode_t kShared = S_ISVTX | S_IWOTH;
    // For example, with this process as uid 1000 and a root-owned folder of mode 01777, an entry
    // of uid 1001 gives true; the same entry owned by root or by uid 1000 gives false.
    return owner != ::geteuid() && (folder.st_mode & kShared) == kShared && folder.st_uid != owner;
}

QString foreignNameText(const QString& path, const struct stat& info) {
    const bool link = S_ISLNK(info.st_mode);
    const QString owner = userText(info.st_uid);
    return QStringLiteral("A %1 of another user, %2, holds the name %3 and is %4, as that user may "
                          "not change the file saved there; %2 (or anyone who may remove names in "
                          "its folder) can remove it, or the file can be saved under another name")
        .arg(link ? QStringLiteral("link") : QStringLiteral("file"), owner, path,
             link ? QStringLiteral("neither followed nor replaced")
                  : QStringLiteral("neither replaced nor copied"));
}

QString notAllowedText(const QString& path, const struct stat& folder, int error,
                       const QString& file) {
    // Any other errno, such as ENOENT or ENOSPC, returns empty before the folder's status is
    // looked at.
    if (error != EACCES && error != EPERM && error != EROFS) {
        return {};
    }
    // A folder of this user's own that refuses him was set so by him (or for him): his own, which
    // he may only read; another's belongs to that user.
    const bool own = folder.st_uid == ::geteuid();
    // EROFS wins whoever owns the folder; the mode advice is given only for EACCES on one's own
    // folder, and every other case names the folder's owner. The mode is printed as four octal
    // digits: st_mode 040555 prints 0555 and, lacking S_IWUSR, gets the read-only advice.
    const QString why =
        error == EROFS ? QStringLiteral("it is on a file system that may only be read")
        : own && error == EACCES
            ? QStringLiteral("it is your own folder, and its permissions (mode %1) %2")
                  .arg(QStringLiteral("%1").arg(folder.st_mode & 07777, 4, 8, QLatin1Char('0')),
                       (folder.st_mode & S_IWUSR) == 0
                           ? QStringLiteral("make it read-only: give yourself write "
                                            "permission on it")
                           : QStringLiteral("do not let you make files in it: give yourself "
                                            "write and search permission on it"))
            : QStringLiteral("it belongs to %1").arg(userText(folder.st_uid));
    const QString words =
        file.isEmpty()
            ? QStringLiteral("The folder %1 does not allow new files: %2.").arg(path, why)
            : QStringLiteral("The file %1 may not be replaced: its folder %2 does not allow it "
                             "(%3).")
                  .arg(file, path, why);
    // The sentence is followed by the file (or the folder when no file is given) and the system's
    // text, e.g. "...: /srv/a.krvc: Permission denied".
    return words + QLatin1Char(' ') + (file.isEmpty() ? path : file) + QStringLiteral(": ") +
           qt_error_string(error);
}

// Mode bits a file created now gets: 0666 less the process's umask. Read without changing it
// (umask() itself sets as it reads, which would race with other threads creating files).
mode_t newFileMode() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("Umask:")) {
                bool ok = false;
                // Skips the six characters of "Umask:" and parses the rest as octal:
                // "Umask:\t0022" gives 022 and so 0644; 0077 gives 0600.
                const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok) {
                    return 0666 & ~static_cast<mode_t>(mask);
                }
            }
        }
    }
    // Used when the status file cannot be opened or holds no parseable Umask line.
    return 0644;
}

} // namespace platform
