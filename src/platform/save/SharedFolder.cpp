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
    constexpr mode_t kShared = S_ISVTX | S_IWOTH;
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
    if (error != EACCES && error != EPERM && error != EROFS) {
        return {};
    }
    const QString why = error == EROFS
                            ? QStringLiteral("it is on a file system that may only be read")
                            : QStringLiteral("it belongs to %1").arg(userText(folder.st_uid));
    const QString words =
        file.isEmpty()
            ? QStringLiteral("The folder %1 does not allow new files: %2.").arg(path, why)
            : QStringLiteral("The file %1 may not be replaced: its folder %2 does not allow it "
                             "(%3).")
                  .arg(file, path, why);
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
                const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok) {
                    return 0666 & ~static_cast<mode_t>(mask);
                }
            }
        }
    }
    return 0644;
}

} // namespace platform
