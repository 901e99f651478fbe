#pragma once

#include "services/INI_Utils.h"

#include <QString>
#include <functional>
#include <vector>

namespace platform {
class SaveTemp;
}

// The backup copies beside a data file and the safe replacement of the data file: new contents
// go to a temporary file in the same folder, which is renamed over the data file only once it is
// complete and flushed. Failures raise platform::Exception and leave every existing file as it
// was.
namespace datafile {

// The longest data file that is read, as a data file is opened.
inline constexpr qint64 MaxDataFileBytes = TIniDocument::MaxFileBytes;

// Copies the file src over dst (dst is a fresh temporary file); raises naming the file and the
// reason (a full disk among them) on failure. Only a regular file of at most MaxDataFileBytes is
// read: a device, a FIFO or a longer file is refused without being read.
using TCopier = std::function<void(const QString& src, const QString& dst)>;
void CopyFileContents(const QString& src, const QString& dst);
// The same into the temporary file of a save, written through its own descriptor.
void CopyFileContents(const QString& src, platform::SaveTemp& dst);

// Whether the extension marks a backup data file: it begins with "~krvc" in any case.
bool IsBackupExtension(const QString& path);
// The path with the extension ".~krvc" followed by k (none for k = 0).
QString BackupPath(const QString& path, int k);

// Which backup copies a save makes: none; the ".~krvc" copy of the data file; or, with incremental
// backups, that one and the numbered copies, each of which moves up one number (the ninth is
// dropped) while the ".~krvc" copy becomes copy 1.
enum class TBackupMode { None, Single, Numbered };

// One save's replacement of the data file at path, with its backup copies. Whatever can fail
// before a name changes is done first, on construction: every name the save reads, moves or
// replaces is checked (another user's link in a shared folder is refused, naming it; a copy or
// target whose state cannot be examined is reported in the standard dialogue, U004 and U006), and
// every copy is written to a temporary file beside its target and flushed to the disk. Commit then
// moves names only: for each copy its target is put aside under a temporary name and the copy
// renamed into place, the data file last. A failure at any step puts every name back, so a save
// that fails leaves the data file and every copy as they were, and one that succeeds rotates the
// copies once. A crash part-way never loses the data file, whose replacement is one rename, nor
// the history: a target put aside is the copy the save drops or lives on under the next number
// already. The next save removes what was put aside (a leftover of a killed save) and rotates
// from what it finds.
class TDataFileReplacement {
public:
    // Raises platform::Exception.
    TDataFileReplacement(const QString& path, TBackupMode mode, const TCopier& copier = {});
    ~TDataFileReplacement();
    TDataFileReplacement(const TDataFileReplacement&) = delete;
    TDataFileReplacement& operator=(const TDataFileReplacement&) = delete;

    // Moves the copies into place, then newFile (its contents flushed, see SaveTemp::prepare) over
    // the data file; without newFile the data file stays as it is. The folder is flushed once,
    // after the last rename. Raises platform::Exception with every name put back; returns why a
    // power cut may undo the save when the folder could not be flushed (the save stands), else
    // an empty text.
    QString Commit(platform::SaveTemp* newFile);

private:
    struct TStep;
    // Puts back every name moved so far, the last first; says which put aside could not be.
    QString Undo();

    QString Path;
    std::vector<TStep> Steps;
};

// The backup copies alone, moved into place as a save moves them (the data file stays).
void BackupDataFile(const QString& path, bool incremental, const TCopier& copier = {});

// Raises when the file at path may not be replaced: anything but a regular file stands there (a
// device, a FIFO, a folder; the message names what it is), or the user may not write it (nor the
// installed sample, which is the installation's).
void CheckReplaceable(const QString& path);

} // namespace datafile
