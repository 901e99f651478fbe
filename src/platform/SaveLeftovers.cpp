#include "SaveLeftovers.h"

#include "Descriptor.h"
#include "FolderNames.h"
#include "PutAside.h"
#include "SaveCalls.h"
#include "SaveNames.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <map>
#include <sys/file.h>
#include <sys/stat.h>
#include <vector>

namespace platform {

namespace {

using savenames::SaveName;

// The files of the saves of one target, by the name of each save's temporary file.
struct SaveFiles {
    std::vector<QByteArray> made; // the temporary file and what its writers made beside it
    std::vector<std::pair<QString, QByteArray>> aside;  // tag, name
    std::vector<std::pair<QString, QByteArray>> absent; // tag, name of the mark

    bool putAside() const { return !aside.empty() || !absent.empty(); }
};

std::map<QByteArray, SaveFiles> filesOfSaves(const HeldFolder& folder, const QString& target) {
    std::map<QByteArray, SaveFiles> saves;
    struct stat holder {};
    if (folder.status(&holder) != 0) {
        return saves;
    }
    forEachNameIn(folder.fd(), [&](const char* entry) {
        const QByteArray name(entry);
        const SaveName found = savenames::parseSaveName(name, target);
        if (found.kind == SaveName::Kind::None) {
            return;
        }
        // Named like a save's file, another user's name is still none of this user's saves.
        struct stat info {};
        if (::fstatat(folder.fd(), name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0 ||
            heldByAnotherUser(info.st_uid, holder)) {
            return;
        }
        SaveFiles& save = saves[found.temp];
        switch (found.kind) {
        case SaveName::Kind::Temp:
        case SaveName::Kind::Made:
            save.made.push_back(name);
            break;
        case SaveName::Kind::Aside:
            save.aside.emplace_back(found.tag, name);
            break;
        case SaveName::Kind::Absent:
            save.absent.emplace_back(found.tag, name);
            break;
        case SaveName::Kind::None:
            break;
        }
    });
    return saves;
}

// Opens the temporary file of a save and takes its lock: the save has ended (was killed) and this
// process now holds what it left. None when the file is held by a save still running, is no
// regular file, is another user's in a shared folder or cannot be opened (errno ENOENT: gone).
Descriptor takeOver(const HeldFolder& folder, const QByteArray& name) {
    Descriptor fd(
        ::openat(folder.fd(), name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    if (fd.get() < 0) {
        return fd;
    }
    struct stat info {};
    struct stat holder {};
    // Only a lock this process takes tells that no save holds the file; a file system that
    // cannot lock leaves it alone, and so is another user's file.
    if (::fstat(fd.get(), &info) == 0 && S_ISREG(info.st_mode) && folder.status(&holder) == 0 &&
        !heldByAnotherUser(info.st_uid, holder) && calls::lock(fd.get(), LOCK_EX | LOCK_NB) == 0) {
        return fd;
    }
    errno = EWOULDBLOCK;
    return Descriptor();
}

} // namespace

int removeStaleSaveTemps(const SaveTarget& target) {
    const HeldFolder& folder = *target.folder;
    int removed = 0;
    const auto remove = [&](const QByteArray& name) {
        if (calls::unlink(folder.fd(), name.constData()) == 0) {
            ++removed;
        }
    };
    for (const auto& [temp, files] : filesOfSaves(folder, target.name)) {
        // What a save put aside goes back under its name first (restorePutAside).
        if (files.putAside()) {
            continue;
        }
        const Descriptor held = takeOver(folder, temp);
        if (held.get() < 0) {
            // The temporary file is made first and removed last: companions without it are left
            // over.
            if (errno == ENOENT) {
                std::for_each(files.made.begin(), files.made.end(), remove);
            }
            continue;
        }
        for (const QByteArray& name : files.made) {
            if (name != temp) {
                remove(name);
            }
        }
        // Still locked while it goes, so that no other save takes it up meanwhile.
        remove(temp);
    }
    return removed;
}

void restorePutAside(const SaveTarget& target,
                     const std::function<QString(const QString& tag)>& nameOf) {
    const HeldFolder& folder = *target.folder;
    for (const auto& [temp, files] : filesOfSaves(folder, target.name)) {
        if (!files.putAside()) {
            continue;
        }
        const Descriptor held = takeOver(folder, temp);
        if (held.get() < 0) {
            // Gone: the save renamed its last file and was removing these, which it no longer
            // needed. Held: a save still running, which puts them back or removes them itself.
            if (errno == ENOENT) {
                for (const auto& put : {files.aside, files.absent}) {
                    for (const auto& [tag, name] : put) {
                        (void)calls::unlink(folder.fd(), name.constData());
                    }
                }
            }
            continue;
        }
        std::vector<PutAside::Entry> entries;
        for (const auto& [tag, name] : files.aside) {
            entries.push_back({nameOf(tag), tag, true});
        }
        for (const auto& [tag, name] : files.absent) {
            entries.push_back({nameOf(tag), tag, false});
        }
        // A name nobody gave these tags is not guessed: everything stays as it is.
        if (std::any_of(entries.begin(), entries.end(),
                        [](const PutAside::Entry& entry) { return entry.name.isEmpty(); })) {
            continue;
        }
        PutAside(target.folder, QFile::decodeName(temp), std::move(entries)).restore();
    }
}

} // namespace platform
