#include "RuntimeFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// A folder itself (not a link), owned by this user and open to nobody else. Checked on the
// folder as it is now, after any creation: another account may have made it first.
bool isPrivateFolder(const QString& path) {
    struct stat info {};
    return !path.isEmpty() && ::lstat(QFile::encodeName(path).constData(), &info) == 0 &&
           S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 0777) == 0700;
}

// A folder itself (not a link), owned by this user, which no other user may write: nobody else
// can rename or replace what is in it.
bool isOwnFolder(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == ::geteuid() && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// The user's own folder under the temporary folder.
QString underTemp() {
    return QDir(QDir::tempPath()).filePath(QStringLiteral("ovik-krv-tessel-%1").arg(::geteuid()));
}

} // namespace

QString userRuntimeFolder() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (isPrivateFolder(runtime)) {
        return runtime;
    }
    // The temporary folder is shared: the user's folder there may already exist, made by anyone.
    const QString own = underTemp();
    ::mkdir(QFile::encodeName(own).constData(), 0700);
    return isPrivateFolder(own) ? own : QString();
}

QString userPrivateFolder(QString* why) {
    if (QString runtime = userRuntimeFolder(); !runtime.isEmpty()) {
        return runtime;
    }
    // Under his home, which he alone may change: each folder from it down is his and closed to
    // the writes of others, so that no other user can put his own folder in its place.
    const QString home = QDir::homePath();
    QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    if (cache.isEmpty() || !QDir::isAbsolutePath(cache)) {
        cache = QDir(home).filePath(QStringLiteral(".cache"));
    }
    const QString app = QDir(cache).filePath(QStringLiteral("ovik-krv-tessel"));
    const QString folder = QDir(app).filePath(QStringLiteral("private"));
    if (isOwnFolder(home)) {
        for (const QString& path : {cache, app, folder}) {
            ::mkdir(QFile::encodeName(path).constData(), 0700);
        }
    }
    // The folders above it up to his home (or, for a cache folder elsewhere, the cache folder
    // itself).
    const QString top = QDir::cleanPath(home);
    QStringList chain{app, top};
    for (QString path = QDir::cleanPath(cache);; path = QFileInfo(path).path()) {
        chain << path;
        if (path == top || !path.startsWith(top + QLatin1Char('/'))) {
            break;
        }
    }
    bool safe = true;
    for (const QString& path : chain) {
        safe = safe && isOwnFolder(path);
    }
    if (safe && isPrivateFolder(folder)) {
        return folder;
    }
    if (why != nullptr) {
        *why = QStringLiteral("there is no folder of yours alone for their lock: the runtime "
                              "folder (XDG_RUNTIME_DIR) is %1, the folder %2 in the temporary "
                              "folder is not yours alone, and %3 is not a folder of yours that "
                              "only you may change")
                   .arg(qEnvironmentVariable("XDG_RUNTIME_DIR").isEmpty()
                            ? QStringLiteral("not set")
                            : QStringLiteral("not yours alone"),
                        underTemp(), folder);
    }
    return {};
}

} // namespace platform
