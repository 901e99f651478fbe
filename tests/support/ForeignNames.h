#pragma once

// Names that another user holds in a shared folder (sticky, everyone may write, as /tmp is), made
// in a test's folder. Giving a name to another user takes root: callers skip otherwise. Each
// returns an empty string when it made the name, else the reason it could not.
#include <QFile>
#include <QString>

#include <cerrno>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace testsupport {

// The other user: nobody.
inline constexpr uid_t kOtherUser = 65534;
// A plain user who owns the data files the other user meets, and the team folders' group: the
// other user's own, so that he is a member of it.
inline constexpr uid_t kOwnerUid = 4242;
inline constexpr gid_t kTeamGid = kOtherUser;

inline bool canGiveNamesAway() {
    return ::geteuid() == 0;
}

inline std::string makeSharedFolder(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) != 0 || ::chmod(native.constData(), 01777) != 0) {
        return std::string("shared folder: ") + std::strerror(errno);
    }
    return {};
}

// A link of the other user's at `link`, naming target.
inline std::string plantForeignLink(const QString& link, const QString& target) {
    const QByteArray native = QFile::encodeName(link);
    if (::symlink(QFile::encodeName(target).constData(), native.constData()) != 0 ||
        ::lchown(native.constData(), kOtherUser, kOtherUser) != 0) {
        return std::string("foreign link: ") + std::strerror(errno);
    }
    return {};
}

// A file of the other user's holding bytes, with the mode given (set-id bits included).
inline std::string plantForeignFile(const QString& path, const QByteArray& bytes, mode_t mode) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        return "foreign file: " + file.errorString().toStdString();
    }
    file.close();
    const QByteArray native = QFile::encodeName(path);
    if (::chown(native.constData(), kOtherUser, kOtherUser) != 0 ||
        ::chmod(native.constData(), mode) != 0) {
        return std::string("foreign file: ") + std::strerror(errno);
    }
    return {};
}

// Whether a message refuses the name `name` as another user's link (or file), naming its owner.
inline bool refusesForeignName(const QString& message, const QString& name,
                               const char* what = "link") {
    return message.contains(QStringLiteral("A %1 of another user, ").arg(QLatin1String(what))) &&
           message.contains(QStringLiteral("uid 65534")) &&
           message.contains(QStringLiteral("holds the name %1 ").arg(name));
}

} // namespace testsupport
