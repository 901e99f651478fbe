#include "PrivateTempFolder.h"

#include "Descriptor.h"

#include "FolderNames.h"
#include "platform/save/HeldFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {
namespace {

constexpr int kSuffixLength = 6;
constexpr char kSuffixCharacters[] =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
// Names taken by others (or folders a sweep removes as they are made) before one is free.
constexpr int kAttempts = 100;
// A folder's own contents are never this deep; deeper ones are left rather than hold a
// descriptor for each level.
constexpr int kDeepest = 64;

QString systemWords(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

bool isSuffix(const char* text) {
    int length = 0;
    for (; text[length] != '\0'; ++length) {
        if (length == kSuffixLength || std::strchr(kSuffixCharacters, text[length]) == nullptr) {
            return false;
        }
    }
    return length == kSuffixLength;
}

QByteArray randomSuffix() {
    QByteArray suffix(kSuffixLength, Qt::Uninitialized);
    for (char& c : suffix) {
        c = kSuffixCharacters[QRandomGenerator::global()->bounded(int(sizeof kSuffixCharacters) -
                                                                  1)];
    }
    return suffix;
}

int openFolderBelow(int parent, const char* name) {
    return ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// The names in the folder open as `folder` but "." and "..", listed whole before any is removed
// (a listing that changes while it is read may skip names).
std::vector<std::string> namesIn(int folder) {
    std::vector<std::string> names;
    forEachNameIn(folder, [&names](const char* name) { names.emplace_back(name); });
    return names;
}

// Removes everything in the folder open as `folder` without following a link: every name is
// unlinked as it is, and a folder below is opened from its parent's descriptor, emptied and
// removed. A folder LibreOffice made read-only is made writable first, so that it can be emptied.
void removeContents(int folder, int depth) {
    if (depth > kDeepest) {
        return;
    }
    for (const std::string& name : namesIn(folder)) {
        if (::unlinkat(folder, name.c_str(), 0) == 0 || (errno != EISDIR && errno != EPERM)) {
            continue;
        }
        const int below = openFolderBelow(folder, name.c_str());
        if (below < 0) {
            continue;
        }
        ::fchmod(below, S_IRWXU);
        removeContents(below, depth + 1);
        ::close(below);
        ::unlinkat(folder, name.c_str(), AT_REMOVEDIR);
    }
}

// Removes the folder `name` of the root when it is a folder of this user's whose lock nobody
// holds.
void removeIfAbandoned(int root, const char* name) {
    struct stat seen {};
    if (::fstatat(root, name, &seen, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(seen.st_mode) ||
        seen.st_uid != ::geteuid()) {
        return;
    }
    const int folder = openFolderBelow(root, name);
    if (folder < 0) {
        return;
    }
    struct stat opened {};
    // The lock is taken after the name was looked at: the folder is looked at again under it, in
    // case it was removed (and the name taken anew) meanwhile.
    if (::fstat(folder, &opened) == 0 && opened.st_dev == seen.st_dev &&
        opened.st_ino == seen.st_ino && ::flock(folder, LOCK_EX | LOCK_NB) == 0 &&
        namesDescriptor(root, name, folder)) {
        removeContents(folder, 0);
        ::unlinkat(root, name, AT_REMOVEDIR);
    }
    ::close(folder);
}

} // namespace

int openTemporaryRoot(const QString& path) {
    return openFolder(path);
}

PrivateTempFolder::PrivateTempFolder(const QString& root, const QString& prefix) {
    try {
        root_ = openTemporaryRoot(root);
    } catch (const ForeignName& e) {
        error_ = e.message();
        return;
    }
    if (root_ < 0) {
        error_ = systemWords(errno);
        return;
    }
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const QByteArray name = QFile::encodeName(prefix) + randomSuffix();
        if (::mkdirat(root_, name.constData(), S_IRWXU) != 0) {
            if (errno == EEXIST) {
                continue;
            }
            error_ = systemWords(errno);
            return;
        }
        const int folder = openFolderBelow(root_, name.constData());
        if (folder < 0) {
            continue;
        }
        // Held by another: a sweep that came upon the folder before it was locked, and removes
        // it. A file system without locks leaves the folder unlocked, and then no sweep takes it
        // either.
        if ((::flock(folder, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) ||
            !namesDescriptor(root_, name.constData(), folder)) {
            ::close(folder);
            continue;
        }
        folder_ = folder;
        name_ = name;
        const QString real = QFile::symLinkTarget(QStringLiteral("/proc/self/fd/%1").arg(folder));
        path_ = real.isEmpty()
                    ? QDir(QFileInfo(root).absoluteFilePath()).filePath(QFile::decodeName(name))
                    : real;
        return;
    }
    error_ = QStringLiteral("no free name for a folder was found");
}

PrivateTempFolder::~PrivateTempFolder() {
    if (folder_ >= 0) {
        removeContents(folder_, 0);
        ::unlinkat(root_, name_.constData(), AT_REMOVEDIR);
        ::close(folder_);
    }
    if (root_ >= 0) {
        ::close(root_);
    }
}

QString PrivateTempFolder::filePath(const QString& name) const {
    return path_ + QLatin1Char('/') + name;
}

void removeAbandonedTempFolders(const QString& root, const QStringList& prefixes) {
    int rootFolder = -1;
    try {
        rootFolder = openTemporaryRoot(root);
    } catch (const ForeignName&) {
        return; // nothing of this user's is reached through another user's link
    }
    if (rootFolder < 0) {
        return;
    }
    std::vector<QByteArray> encoded;
    for (const QString& prefix : prefixes) {
        encoded.push_back(QFile::encodeName(prefix));
    }
    // Names are told apart before anything is looked up: a temporary folder may hold thousands
    // of names of other programs.
    std::vector<std::string> candidates;
    for (const std::string& name : namesIn(rootFolder)) {
        for (const QByteArray& prefix : encoded) {
            if (name.compare(0, size_t(prefix.size()), prefix.constData()) == 0 &&
                isSuffix(name.c_str() + prefix.size())) {
                candidates.push_back(name);
                break;
            }
        }
    }
    for (const std::string& name : candidates) {
        removeIfAbandoned(rootFolder, name.c_str());
    }
    ::close(rootFolder);
}

} // namespace platform
