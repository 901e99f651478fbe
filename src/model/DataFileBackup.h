#pragma once

#include "platform/save/SharedFolder.h"
#include "services/INI_Utils.h"

#include <QString>
#include <functional>
#include <vector>

namespace platform {
class SaveTemp;
struct SaveTarget;
} // namespace platform

// The backup copies beside a data file and the safe replacement of the data file: new contents
// go to a temporary file in the same folder, which is renamed over the data file only once it is
// complete and flushed. Failures raise platform::Exception and leave every existing file as it
// was.
namespace datafile {

// The longest data file that is read, as a data file is opened.
inline constexpr qint64 MaxDataFileBytes = TIniDocument::MaxFileBytes;

// Copies the file src over dst (dst is a fresh temporary file); raises naming the file and the
// reason (a full disk among them) on failure. The copy is given the data file's rights after. Only
// a regular file of at most MaxDataFileBytes is read: a device, a FIFO or a longer file is refused
// without being read, and so is a link of another user who may not write what it leads to
// (platform::ForeignName).
using TCopier = std::function<void(const QString& src, const QString& dst)>;
void CopyFileContents(const QString& src, const QString& dst);

// Whether the extension marks a backup data file: it begins with "~krvc" in any case.
bool IsBackupExtension(const QString& path);
// The path with the extension ".~krvc" followed by k (none for k = 0).
QString BackupPath(const QString& path, int k);

// Which backup copies a save makes: none; the ".~krvc" copy of the data file; or, with incremental
// backups, that one and the numbered copies, each of which moves up one number (the ninth is
// dropped) while the ".~krvc" copy becomes copy 1.
enum class TBackupMode { None, Single, Numbered };

// Before a save of the data file target, under its save lock: puts back what a save killed
// midway set aside, so that the copies are as they were before it, and removes what else it left
// beside the data file and its copies. Raises platform::Exception naming a copy that cannot be put
// back or a leftover that cannot be removed, with the cause (the save must not rotate then: a copy
// would be lost or kept twice).
void RestoreInterruptedSave(const platform::SaveTarget& target);

// One save's replacement of the data file, the target of `claim` (the save's temporary file, which
// holds the new contents), with its backup copies. Whatever can fail before a name changes is done
// first, on construction: every name the save reads, moves or replaces is examined through the
// folder held open (the first copy's name that a user who may not write the data file holds is
// left alone with the names above it, and NotKept says so; a copy or target whose state cannot be
// examined is reported in the standard dialogue, U004 and U006), and every copy is written to a
// temporary file beside its target (under the claim's lock) and flushed to the disk. Commit then
// moves names only: for each copy its target is put aside (or, when there is none, its absence
// is marked) under the claim's name, and the copy renamed into place, the data file last. A failure
// at any step, whatever it raises, puts every name back, so a save that fails leaves the data file
// and every copy as they were, and one that succeeds rotates the copies once. What is put aside
// stays under the claim's lock until the save ends: a save killed part-way leaves it for the next
// save, which puts it back (RestoreInterruptedSave) before it rotates, so no copy is lost early and
// none is kept twice; a save killed after the data file's rename, while it removes what it put
// aside, leaves files the next save removes.
// What the data file held before a save that finds it no longer at its name (moved or renamed
// while its document was open): its ".~krvc" copy is made of these contents, with these rights.
struct TDataBefore {
    QByteArray Contents;
    platform::FileRights Rights;
};

class TDataFileReplacement {
public:
    // Raises platform::Exception. before: what the data file held, where its name is empty.
    TDataFileReplacement(TBackupMode mode, platform::SaveTemp& claim, const TCopier& copier = {},
                         const TDataBefore* before = nullptr);
    ~TDataFileReplacement();
    TDataFileReplacement(const TDataFileReplacement&) = delete;
    TDataFileReplacement& operator=(const TDataFileReplacement&) = delete;

    // Moves the copies into place, then, with withNewFile, the claim (its contents flushed, see
    // SaveTemp::prepare) over the data file; without, the data file stays as it is and the claim
    // goes. The folder is flushed once, after the last rename. Raises platform::Exception with
    // every name put back, or saying where what could not be put back is kept until the next save
    // puts it back. The data file's rename (or, without withNewFile, the last copy's) is the point
    // of no return: nothing after it is put back and nothing raises; returns why a power cut may
    // undo the save when the folder could not be flushed (the save stands), else an empty text.
    QString Commit(bool withNewFile);
    // Where a name of the copies is held by a user who may not write the data file: the warning
    // that names it, its owner and what was not kept (the data file is still saved); else empty.
    const QString& NotKept() const { return Wall; }
    // What the copies could not be given as asked (SaveTemp::warnings), in sentences.
    QStringList Warnings() const;

private:
    struct TStep;

    QString Path;
    platform::SaveTemp& Claim;
    std::vector<TStep> Steps;
    QString Wall;
};

// The backup copies alone, moved into place as a save moves them (the data file stays), under the
// data file's save lock.
void BackupDataFile(const QString& path, bool incremental, const TCopier& copier = {});

// Raises when the file a save replaces may not be replaced: anything but a regular file stands at
// its name in its folder (a device, a FIFO, a folder; the message names what it is), or the user
// may not write it (nor the installed sample, which is the installation's).
void CheckReplaceable(const platform::SaveTarget& target);

} // namespace datafile
