#pragma once

#include "platform/save/HeldFolder.h"
#include "platform/save/PutAside.h"
#include "platform/save/SaveLock.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <sys/stat.h>

class QFile;

namespace platform {

// Whether SaveTemp::commit flushes the folder after its rename, or leaves that to its caller,
// which renames more files into the same folder and flushes it once after the last
// (syncFolderOf): a flush of the folder covers every rename made in it before.
enum class FolderFlush { AfterRename, ByCaller };

// What a save's temporary file holds: the target's new contents, which those who may read the
// target may read as soon as the file is made (a colleague's next save asks its lock whether this
// save still runs), or a copy of another file, which its owner alone reads until it is given
// that file's rights (prepare with `like`).
enum class TempContents { TargetsOwn, Copy };

// A save whose exchange took out a file other than the one its caller checked (expectReplaced):
// another program saved the target meanwhile. The exchange was undone: the target holds what the
// other program saved, and nothing of this save is left.
class ReplacedMeanwhile : public Exception {
public:
    using Exception::Exception;
};

// A temporary file beside the file a save replaces, named ".NAME.krvsave-PID-RANDOM" after the
// target NAME (SaveNames.h), created for the owner alone (0600) in the target's folder (held open)
// and claimed for this save for as long as this object lives (claimSaveFile: its write lock, or
// its owner record where the file system offers no lock). A save killed midway leaves it
// unclaimed: the next save of the same target removes such leftovers with their companions
// (removeStaleSaveTemps), and never those of a save still running. Whatever stops a save, the
// files it made go with it (every name it removes is made before the file is), unless something
// it put aside could not be put back: its record stays with it for the next save.
class SaveTemp {
public:
    // A save of its own: takes the target's SaveLock (between runs while it waits), removes the
    // leftovers of killed saves of the target, and makes the file. The path form resolves the
    // path first (resolveSaveTarget; ForeignName for a refused link). Raises platform::Exception
    // (SaveBusy while another program saves the file) when the file cannot be made.
    explicit SaveTemp(const QString& path, const std::function<void()>& between = {});
    explicit SaveTemp(const SaveTarget& target, const std::function<void()>& between = {});
    // The same under a lock held already: the target's own, or (for a data file's backup copies)
    // that of the file whose save this is part of.
    SaveTemp(const SaveTarget& target, const SaveLock& lock,
             TempContents contents = TempContents::TargetsOwn);
    // Puts back what is still put aside, then removes the file and its companions unless they
    // were committed; keeps the file when something could not be put back, so that the next
    // save's clean-up finds the record with it.
    ~SaveTemp();
    SaveTemp(const SaveTemp&) = delete;
    SaveTemp& operator=(const SaveTemp&) = delete;

    const SaveTarget& target() const { return target_; }
    const SaveLock& lock() const { return *lock_; }
    // A path that reaches the file (HeldFolder::reach), for writers that take a path; never shown.
    const QString& path() const { return path_; }
    // The file as messages name it.
    QString shownPath() const { return target_.folder->shown(name_); }
    // Opens file (closed) on the descriptor of path() for writing (unbuffered), so that commit
    // flushes the new contents through the descriptor that wrote them: some network file systems
    // flush nothing through another, or refuse a descriptor open for reading. The descriptor
    // stays this object's. False with file's errorString() when it cannot be opened.
    bool openFile(QFile& file);
    // The path of the archive that a library writes by name beside this file (its name and
    // ".zip", the name the clean-up of killed saves knows): it goes with this file, leftovers
    // included.
    QString archiveCompanion();
    // Renames file (path() or a companion) over the target. A target that existed keeps its
    // rights (FileRights: its group, mode and access control list, never a link's target's), and
    // its owner as far as this process may set it; with `like` (the rights of another file, as
    // a backup copy takes the data file's) those come from there instead. A new target gets what
    // the system gives a new file in its folder (FileRights::ofNewFileIn: the folder's default
    // access list, else 0666 less the umask); after keepNewFilePrivate no more than that, and
    // its owner's alone where that would let others read it.
    // A link or file under the target's name that a user who may not write the target made (the
    // target's rights) is not replaced (ForeignName): nothing is taken from it. The file is
    // flushed to the disk before the rename and (unless folder says the caller does it) the folder
    // after it, so that a power cut leaves the old contents or the new, never an empty file. The
    // rename exchanges the two names where the file system can, so that what the target held
    // stays until the name is seen to hold this save's file: a file swapped in under the save's
    // names just before is never taken for it, the target keeps what it held, and the save fails
    // saying so. Raises platform::Exception when the file is not saved; when the file cannot be
    // flushed the target keeps its old contents. Once the name holds this save's file, nothing
    // raises: a folder that cannot be flushed after the rename leaves the file saved: the return
    // says why a power cut may undo the save; empty otherwise.
    [[nodiscard]] QString commit(const QString& file, const FileRights* like = nullptr,
                                 FolderFlush folder = FolderFlush::AfterRename);
    // The first half of commit: gives file its rights and owner and flushes it to the disk,
    // without touching the target; commit of the same file then only renames it. A save that
    // renames several files makes each of them ready first, so that a failure to flush one
    // changes no name. The target is examined here, on what one call finds under its name. Raises
    // platform::Exception.
    void prepare(const QString& file, const FileRights* like = nullptr);
    // A new target (it holds a secret) gets no more than its folder gives a new file, and is its
    // owner's alone where that would let others read it; an existing one keeps the rights its
    // owner gave it.
    void keepNewFilePrivate() { privateIfNew_ = true; }
    // The file holds a secret: others (neither its owner nor its group nor a user or group its
    // list names) may not read it, whatever the rights it keeps or takes.
    void keepFromOthers() { fromOthers_ = true; }
    bool keepsFromOthers() const { return fromOthers_; }
    // Who may read and write the file written, as it stands now (after commit: the saved file).
    FileRights rights() const;
    // The status of the file written, as it stands now (after commit: the saved file, examined
    // through the descriptor that wrote it, not through its name); none when it cannot be had.
    std::optional<struct stat> status() const;
    // What the commit's exchange must take out from under the target's name: check is called with
    // the file taken out (open for reading, or -1 where it cannot be opened) and its status, just
    // after the exchange; where it says false, the exchange is undone (the target holds that file
    // again, and this save's file goes) and commit raises ReplacedMeanwhile. Where the file system
    // offers no exchange, what is replaced cannot be looked at after the rename: the check is then
    // made on what is under the name just before it.
    using ReplacedCheck = std::function<bool(int fd, const struct stat& taken)>;
    void expectReplaced(ReplacedCheck check) { expected_ = std::move(check); }
    // What prepare could not give the file as asked, in sentences that name it: its group (this
    // user is no member of it) or, for a file that holds a secret, a mode that its file system
    // did not keep. The save stands; the user is told.
    const QStringList& warnings() const { return warnings_; }
    // Removes the file under path() now: a save that renames other files only (backup copies)
    // ends here; the lock is held until this object goes.
    void discard();

    // What the save puts aside under this file's name (see PutAside): names in the target's
    // folder.
    PutAside& putAside() { return *putAside_; }

private:
    void make();
    // Opens the file just made (fd) to those who may read the target, for reading alone.
    void openToReaders(int fd) const;
    // Removes what this save made (the destructor, and a make that fails part-way). Raises
    // nothing and allocates nothing.
    void removeMade() noexcept;
    // The rights the replaced target gives the new file, or none for a new target.
    std::optional<FileRights> replacedRights() const;
    // Renames from (mine: its status) over the target, and checks that the target's name holds
    // it then (see commit). Raises.
    void renameOver(const QByteArray& from, const struct stat& mine);
    // Whether the file under name (in the target's folder) is what expectReplaced asks for (taken:
    // its status); true where nothing is asked, or nothing is there.
    bool holdsExpected(const QByteArray& name, struct stat& taken) const;
    // Whether this save's file (mine), renamed into place, lost the name to a later file.
    bool replacedAfter(const struct stat& mine) const;
    [[noreturn]] void raiseReplacedMeanwhile(bool undone) const;
    // Exchanges from with the target's file (old: its status), marking first which file that is,
    // so that the clean-up of a save killed right after the exchange knows it stood. 0, or the
    // errno of the failure (EINVAL where the file system offers no exchange).
    int exchange(const QByteArray& from, const QByteArray& to, const struct stat& old);
    // The failure of a save whose file (shown) another user's took the place of.
    [[noreturn]] void raiseTaken(const QString& shown) const;
    // Where what prepare gave a file is told.
    void noteApplied(const QString& shown, const FileRights& asked,
                     const FileRights::Applied& applied);

    SaveTarget target_;
    std::optional<SaveLock> ownLock_;
    const SaveLock* lock_;
    TempContents contents_ = TempContents::TargetsOwn;
    QString name_; // the file's name in the target's folder
    QString path_;
    // The names this save may have to remove, made before the file is, so that their removal
    // never needs memory.
    QByteArray nameNative_;
    QByteArray ownerNative_;
    QByteArray archiveNative_;
    QByteArray replacedNative_; // the mark of the exchange (SaveNames.h), once made
    QString archive_;           // the name of the archive companion, once asked for
    QString committed_;         // the name renamed over the target (or gone)
    QString prepared_;          // the name made ready for its rename
    std::optional<PutAside> putAside_;
    ReplacedCheck expected_;
    QStringList warnings_;
    int fd_ = -1;
    bool privateIfNew_ = false;
    bool fromOthers_ = false;
    bool recorded_ = false; // an owner record stands beside the file (no lock could be had)
};

// Called with the target (as the user's path names it) each time a SaveTemp has been made, before
// the save writes or examines anything under the target's name: tests plant there what another
// user could put there while a save runs. Returns the hook it replaces.
using SaveTempMade = std::function<void(const QString& target)>;
SaveTempMade replaceSaveTempMade(SaveTempMade hook);

// Raises the failure of a rename onto the name `name` in folder: ForeignName when another user's
// link or file holds it in a shared folder (the system refuses to move or replace it there), else
// why this user may not replace it (HeldFolder::failureText), naming the file.
[[noreturn]] void raiseRenameFailure(const HeldFolder& folder, const QString& name, int error);

} // namespace platform
