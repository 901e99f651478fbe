// What killed saves leave beside their targets: found by the names saves give their files
// (SaveTempNames.h), removed when nothing of value is in them, put back when they hold what a save
// set aside.
#include "FileWrite.h"

#include "SaveTempNames.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace platform {

using namespace savenames;

namespace {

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

// The files of the saves of one target, by the name of each save's locked file.
struct SaveFiles {
    std::vector<QByteArray> made; // the locked file and what its writers made beside it
    std::vector<std::pair<QString, QByteArray>> aside;  // tag, name
    std::vector<std::pair<QString, QByteArray>> absent; // tag, name of the mark
};

// Whether the name is another user's in a shared folder: named like a save's file, it is still
// none of this user's saves, and it is neither removed nor put anywhere.
bool othersName(const QByteArray& path, const struct stat* opened = nullptr) {
    struct stat info {};
    if (opened != nullptr) {
        info = *opened;
    } else if (::lstat(path.constData(), &info) != 0) {
        return false;
    }
    bool foreign = false;
    return heldByAnotherUser(info, QFileInfo(QFile::decodeName(path)).path(), &foreign) == 0 &&
           foreign;
}

std::map<QByteArray, SaveFiles> filesOfSaves(const QByteArray& folder, const QByteArray& prefix) {
    std::map<QByteArray, SaveFiles> saves;
    DIR* dir = ::opendir(folder.constData());
    if (dir == nullptr) {
        return saves;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        const qsizetype length = claimLength(name, prefix);
        if (length == 0 || othersName(folder + '/' + name)) {
            continue;
        }
        const QByteArray rest = name.mid(length);
        SaveFiles& save = saves[name.left(length)];
        if (isSaveName(rest)) {
            save.made.push_back(name);
        } else if (rest.startsWith(kAsideMark)) {
            save.aside.emplace_back(QFile::decodeName(rest.mid(kAsideMark.size())), name);
        } else if (rest.startsWith(kAbsentMark)) {
            save.absent.emplace_back(QFile::decodeName(rest.mid(kAbsentMark.size())), name);
        }
    }
    ::closedir(dir);
    return saves;
}

// Opens the locked file of a save and takes its lock: the save has ended (was killed) and this
// process now holds what it left. -1 when the file is held by a save still running, is no regular
// file, is another user's in a shared folder or cannot be opened (errno ENOENT: it is gone).
int takeOverLockedFile(const QByteArray& path) {
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        return -1;
    }
    struct stat info {};
    // Only a lock this process takes tells that no save holds the file; a file system that
    // cannot lock leaves it alone, and so is another user's file.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && !othersName(path, &info) &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        return fd;
    }
    ::close(fd);
    errno = EWOULDBLOCK;
    return -1;
}

} // namespace

int removeStaleSaveTemps(const QString& target) {
    const QByteArray folder = nativeFolder(target);
    int removed = 0;
    const auto unlinkAt = [&](const QByteArray& name) {
        if (::unlink((folder + '/' + name).constData()) == 0) {
            ++removed;
        }
    };
    for (const auto& [claim, files] : filesOfSaves(folder, tempPrefix(target))) {
        // What a save put aside goes back under its name first (restorePutAside).
        if (!files.aside.empty() || !files.absent.empty()) {
            continue;
        }
        const Descriptor held{takeOverLockedFile(folder + '/' + claim)};
        if (held.fd < 0) {
            // The locked file is made first and removed last: companions without it are left over.
            if (errno == ENOENT) {
                std::for_each(files.made.begin(), files.made.end(), unlinkAt);
            }
            continue;
        }
        for (const QByteArray& name : files.made) {
            if (name != claim) {
                unlinkAt(name);
            }
        }
        // Still locked while it goes, so that no other save takes it up meanwhile.
        unlinkAt(claim);
    }
    return removed;
}

void restorePutAside(const QString& target,
                     const std::function<QString(const QString& tag)>& nameOf) {
    const QByteArray folder = nativeFolder(target);
    for (const auto& [claim, files] : filesOfSaves(folder, tempPrefix(target))) {
        if (files.aside.empty() && files.absent.empty()) {
            continue;
        }
        const Descriptor held{takeOverLockedFile(folder + '/' + claim)};
        if (held.fd < 0) {
            // Gone: the save renamed its last file and was removing these, which it no longer
            // needed. Held: a save still running, which puts them back or removes them itself.
            if (errno == ENOENT) {
                for (const auto& put : {files.aside, files.absent}) {
                    for (const auto& [tag, name] : put) {
                        ::unlink((folder + '/' + name).constData());
                    }
                }
            }
            continue;
        }
        // A name nobody gave these tags is not guessed: everything stays as it is.
        const auto unknown = [&](const auto& put) {
            return std::any_of(put.begin(), put.end(),
                               [&](const auto& file) { return nameOf(file.first).isEmpty(); });
        };
        if (unknown(files.aside) || unknown(files.absent)) {
            continue;
        }
        for (const auto& [tag, name] : files.aside) {
            const QString aside = QFile::decodeName(folder + '/' + name);
            if (const int error = renameFile(aside, nameOf(tag)); error != 0) {
                throw Exception(
                    QStringLiteral("The file %1 could not be put back from %2, where an "
                                   "interrupted save kept it: %3")
                        .arg(nameOf(tag), aside, qt_error_string(error)));
            }
        }
        for (const auto& [tag, name] : files.absent) {
            const QByteArray original = QFile::encodeName(nameOf(tag));
            if (::unlink(original.constData()) != 0 && errno != ENOENT) {
                throw Exception(QStringLiteral("The file %1, which an interrupted save made, could "
                                               "not be removed: %2")
                                    .arg(nameOf(tag), qt_error_string(errno)));
            }
            ::unlink((folder + '/' + name).constData());
        }
        ::unlink((folder + '/' + claim).constData());
    }
}

} // namespace platform
