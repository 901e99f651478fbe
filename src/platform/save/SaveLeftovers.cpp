#include "SaveLeftovers.h"

#include "PutAside.h"
#include "SaveCalls.h"
#include "SaveNames.h"
#include "SaveOwner.h"
#include "platform/Descriptor.h"
#include "platform/FolderNames.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

using savenames::SaveName;

// The files of the saves of one target, by the name of each save's temporary file: those that a
// user who may write the target made, each judged on its own.
struct SaveFiles {
    bool temp = false;            // the temporary file itself is there
    std::vector<QByteArray> made; // the temporary file and what writers made beside it
    std::vector<std::pair<QString, QByteArray>> aside;  // tag, name
    std::vector<std::pair<QString, QByteArray>> absent; // tag, name of the mark
    std::vector<QString> replaced; // the files the save's marks say it exchanged TEMP with

    bool putAside() const { return !aside.empty() || !absent.empty(); }
    // Whether the save exchanged its temporary file with the file it replaced: TEMP holds the
    // file its mark names. Such a save stood, whatever it left.
    bool exchanged(int folder, const QByteArray& tempName) const {
        struct stat info {};
        return !replaced.empty() &&
               ::fstatat(folder, tempName.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
               std::find(replaced.begin(), replaced.end(), savenames::fileKey(info)) !=
                   replaced.end();
    }
};

std::map<QByteArray, SaveFiles> filesOfSaves(const HeldFolder& folder, const QString& target,
                                             const FileRights& rights) {
    std::map<QByteArray, SaveFiles> saves;
    // Asked once for each owner: another user's many names cost the save no look-up each.
    std::map<uid_t, bool> writer;
    forEachNameIn(folder.fd(), [&](const char* entry) {
        const QByteArray name(entry);
        const SaveName found = savenames::parseSaveName(name, target);
        if (found.kind == SaveName::Kind::None) {
            return;
        }
        // Named like a save's file, what a user who may not write the target made is none of its
        // saves: anyone who may write the folder can make such a name, in any folder.
        struct stat info {};
        if (::fstatat(folder.fd(), name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            return;
        }
        const auto known = writer.try_emplace(info.st_uid, false);
        if (known.second) {
            known.first->second = rights.mayWrite(info.st_uid);
        }
        if (!known.first->second) {
            return;
        }
        SaveFiles& save = saves[found.temp];
        switch (found.kind) {
        case SaveName::Kind::Temp:
            save.temp = true;
            save.made.push_back(name);
            break;
        case SaveName::Kind::Made:
            save.made.push_back(name);
            break;
        case SaveName::Kind::Aside:
            save.aside.emplace_back(found.tag, name);
            break;
        case SaveName::Kind::Absent:
            save.absent.emplace_back(found.tag, name);
            break;
        case SaveName::Kind::Replaced:
            save.made.push_back(name);
            save.replaced.push_back(found.tag);
            break;
        case SaveName::Kind::None:
            break;
        }
    });
    return saves;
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
    const FileRights& rights = target.rights;
    for (const auto& [temp, files] : filesOfSaves(folder, target.name, rights)) {
        // What a save put aside goes back under its name first (restorePutAside).
        if (files.putAside()) {
            continue;
        }
        if (judgeSave(folder, temp, rights).state != SaveVerdict::State::Ended) {
            continue;
        }
        // The temporary file last: while it is there, its companions are known as a save's.
        for (const QByteArray& name : files.made) {
            if (name != temp) {
                remove(name);
            }
        }
        remove(temp);
    }
    return removed;
}

void restorePutAside(const SaveTarget& target,
                     const std::function<QString(const QString& tag)>& nameOf) {
    const HeldFolder& folder = *target.folder;
    const FileRights& rights = target.rights;
    for (const auto& [temp, files] : filesOfSaves(folder, target.name, rights)) {
        if (!files.putAside()) {
            continue;
        }
        const SaveVerdict verdict = judgeSave(folder, temp, rights);
        if (verdict.state == SaveVerdict::State::Unknown) {
            // What the user can do that the next save sees: the record removed, the save is
            // judged by its process on this computer (gone: ended).
            const QString then =
                verdict.record.isEmpty()
                    ? QStringLiteral("Save again once that process has ended: the next save then "
                                     "puts the files back.")
                    : QStringLiteral("Once that save has ended (or if that computer no longer "
                                     "runs this program), remove its record %1: the next save "
                                     "then puts the files back.")
                          .arg(verdict.record);
            throw Exception(
                QStringLiteral("A save of the file %1 by %2 set files aside in %3 "
                               "(their names begin with %4). The file system there "
                               "offers no lock, so this save cannot tell whether that "
                               "save still runs, and it stopped before it changed "
                               "anything. %5")
                    .arg(target.path, verdict.who, folder.path(), QFile::decodeName(temp), then));
        }
        if (verdict.state == SaveVerdict::State::Running) {
            continue; // a save still running puts them back or removes them itself
        }
        if (!files.temp || files.exchanged(folder.fd(), temp)) {
            // Gone (another user's file under its name is none of the save's), or holding the
            // file it replaced: the save made its last rename and was removing these, which it
            // no longer needed.
            for (const auto& put : {files.aside, files.absent}) {
                for (const auto& [tag, name] : put) {
                    (void)calls::unlink(folder.fd(), name.constData());
                }
            }
            // The temporary file (what the save replaced) before its mark, so that no step of
            // this removal leaves a file the next one would take for a save that never stood.
            if (files.temp) {
                (void)calls::unlink(folder.fd(), temp.constData());
            }
            for (const QByteArray& name : files.made) {
                (void)calls::unlink(folder.fd(), name.constData());
            }
            continue;
        }
        std::vector<PutAside::Entry> entries;
        for (const auto& [tag, name] : files.aside) {
            entries.push_back({nameOf(tag), tag, true, QFile::decodeName(name)});
        }
        for (const auto& [tag, name] : files.absent) {
            entries.push_back({nameOf(tag), tag, false, QFile::decodeName(name)});
        }
        // A name nobody gave these tags is not guessed: everything stays as it is.
        if (std::any_of(entries.begin(), entries.end(),
                        [](const PutAside::Entry& entry) { return entry.name.isEmpty(); })) {
            continue;
        }
        PutAside(target.folder, QFile::decodeName(temp), std::move(entries), rights).restore();
    }
}

} // namespace platform
