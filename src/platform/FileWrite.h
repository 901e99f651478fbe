#pragma once

#include "platform/SharedFolder.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class QFile;

namespace platform {

// Where a save puts the new contents, or why that cannot be known.
struct SaveTarget {
    QString path;         // the file to replace
    int error = 0;        // errno when the chain of links cannot be followed; 0 otherwise
    QString errorText;    // the system's message for the failure, or the refusal (see below)
    bool refused = false; // path is another user's link that is not followed (see below)

    bool failed() const { return error != 0; }
};

// The file a save to `path` replaces. A save writes a temporary file beside the file and renames
// it into place; renamed over a symbolic link it would replace the link and leave the file the
// link names with its old contents. So the file at the end of the chain of links is the one
// replaced, and the links stay. A dangling link names a file that does not exist yet: the save
// creates it (in the folder the link names, which must exist). A path that is no link is itself.
// Another user's link in a shared folder (see SharedFolder.h) is not followed: the save fails
// (EACCES, path the link, errorText the refusal, which names the link and its owner).
SaveTarget resolveSaveTarget(const QString& path);

// Why a save may not touch the name path: it is, or leads through, another user's link that
// resolveSaveTarget refuses to follow. The text is the refusal. Empty otherwise, also when the
// chain of links cannot be read (the checks that follow report that in their own words).
QString refusedLink(const QString& path);

// Whether SaveTemp::commit flushes the folder after its rename, or leaves that to its caller,
// which renames more files into the same folder and flushes it once after the last
// (syncFolderOf): a flush of the folder covers every rename made in it before.
enum class FolderFlush { AfterRename, ByCaller };

// A temporary file beside the file a save replaces, named ".NAME.krvsave-PID-RANDOM" after the
// target NAME, created for the owner alone (0600) and held under an exclusive flock() for as long
// as this object lives. A save killed midway leaves it unlocked: the next save of the same target
// removes such leftovers with their companions (see companion), and never one whose lock is held,
// so never the file of a save still running (its pid is in the name only to tell a reader whose
// it was).
class SaveTemp {
public:
    // Raises platform::Exception when the file cannot be made.
    explicit SaveTemp(const QString& target);
    // Removes the file and its companions unless they were committed.
    ~SaveTemp();
    SaveTemp(const SaveTemp&) = delete;
    SaveTemp& operator=(const SaveTemp&) = delete;

    const QString& path() const { return path_; }
    // Opens file (closed) on the descriptor of path() for writing (unbuffered), so that commit
    // flushes the new contents through the descriptor that wrote them: some network file systems
    // flush nothing through another, or refuse a descriptor open for reading. The descriptor
    // stays this object's. False with file's errorString() when it cannot be opened.
    bool openFile(QFile& file);
    // The name of a file that another writer makes by name from this one's (path() + suffix); it
    // goes with this file, leftovers included. The suffix is kArchiveSuffix, the one the clean-up
    // of killed saves knows.
    QString companion(const QString& suffix);
    // Renames file (path() or a companion) over the target. A target that existed keeps its own
    // mode (never a link's target's), and its owner and group as far as this process may set
    // them; with `like` (the status of a file read, as a backup copy takes its source's) those
    // come from there instead. A new target gets the mode a new file gets (0666 less the umask).
    // Another user's link or file under the target's name in a shared folder is not replaced
    // (ForeignName). The file is flushed to the disk before the rename and (unless folder says
    // the caller does it) the folder after it, so that a power cut leaves the old contents or the
    // new, never an empty file. Raises platform::Exception when the file is not saved; when the
    // file cannot be flushed the target keeps its old contents. A folder that cannot be flushed
    // after the rename leaves the file saved: the return says why a power cut may undo the save
    // (empty when it cannot).
    [[nodiscard]] QString commit(const QString& file, const FileStatus* like = nullptr,
                                 FolderFlush folder = FolderFlush::AfterRename);
    // The first half of commit: gives file its mode and owner and flushes it to the disk, without
    // touching the target; commit of the same file then only renames it. A save that renames
    // several files makes each of them ready first, so that a failure to flush one changes no
    // name. The target is examined here, on what one call finds under its name. Raises
    // platform::Exception.
    void prepare(const QString& file, const FileStatus* like = nullptr);
    // Removes the file under path() now: a save that renames other files only (backup copies)
    // ends here; the lock is held until this object goes.
    void discard();

    // Puts the file under `name`, in the target's folder, aside until the save ends, as the save
    // is about to rename another file to that name; when there is none, marks that the name was
    // empty. The names used go with this file (tag: a short word the caller gives each, such as a
    // backup copy's number): while any is there, the clean-up of killed saves removes neither it
    // nor this file, and restorePutAside puts them back once this file's lock is free. So what a
    // save set aside is never removed before that save has ended or the file is back under its
    // own name. Raises platform::Exception (ForeignName when another user's name in a shared
    // folder is there).
    void putAside(const QString& name, const QString& tag);
    // Undoes every putAside, the last first: each file goes back under its name (replacing what
    // was renamed there since), each name that was empty is emptied again. What cannot be put
    // back stays, with this file, for the next save's restorePutAside; the return says what and
    // where (empty when everything went back).
    QString putBack();
    // The save stands: what was put aside goes.
    void dropPutAside();

    // The suffix of the archive a library writes beside the temporary file.
    static constexpr const char* kArchiveSuffix = ".zip";

private:
    // The status the replaced target gives the new file, or none for a new target.
    std::optional<FileStatus> replacedStatus() const;
    QString asidePath(const QString& tag) const;
    QString absentMarkPath(const QString& tag) const;

    struct PutAside {
        QString name;
        QString tag;
        bool file; // a file was put aside; else the name was empty
    };

    QString target_;
    QString path_;
    QStringList companions_;
    QString committed_; // the file renamed over the target (or kept)
    QString prepared_;  // the file made ready for its rename
    std::vector<PutAside> putAside_;
    int fd_ = -1;
};

// Removes the leftovers of killed saves of target (see SaveTemp): an unlocked temporary file
// with its archive companion and the library's own temporary file of that archive (companion
// + "." + 6 letters or digits), under exactly the names the saves make; a name that only begins
// like one stays, and so does a temporary file with files put aside (restorePutAside). What
// cannot be removed stays. Returns how many files were removed.
int removeStaleSaveTemps(const QString& target);

// Puts back what killed saves of target put aside (SaveTemp::putAside): for each unlocked
// temporary file with such names, each file put aside is renamed back to nameOf(tag), each name
// marked absent is emptied again (the file the save moved there is removed), and the temporary
// file goes last. Files put aside whose temporary file is gone belong to a save that was killed
// after its last rename, while it removed them: they are removed. A tag nameOf does not know
// (empty) is left alone. Raises platform::Exception naming a file that cannot be put back; what
// remains is put back by the next call.
void restorePutAside(const QString& target,
                     const std::function<QString(const QString& tag)>& nameOf);

// Writes all of data to the device and flushes it. A write cut short (a full disk) is retried, so
// that the device's errorString() gives the reason rather than "Unknown error". False when the
// data did not all reach the device. The device must be open Unbuffered: a buffered file device
// loses the reason of a short write in its flush.
bool writeAll(QIODevice& device, const QByteArray& data);

// Saves data as the whole contents of the file at path, as a save of a workbook does: through the
// user's own links to the file they name (resolveSaveTarget), into a temporary file beside it
// (SaveTemp) that is flushed and renamed over it; only a regular file is replaced. Returns why a
// power cut may undo the save (empty when it cannot); raises platform::Exception naming the file.
[[nodiscard]] QString replaceFileContents(const QString& path, const QByteArray& data);

// Whether a failure's message gives the system's words for a full device or an exhausted quota
// (ENOSPC, EDQUOT), which the user mends by making room, not by changing the save.
bool saysNoSpace(const QString& message);
// message with "No space is left on the device that holds the folder X." as its first line when it
// says so (saysNoSpace): the standard dialogue shows a failure's first line first.
QString withNoSpaceCause(const QString& message, const QString& folder);

// Flushes the folder that holds file to the disk, so that a file renamed into it keeps its new
// name after a power cut. False with the reason in *reason when it could not. A folder this
// process may not read cannot be opened to be flushed and is left as it is.
bool syncFolderOf(const QString& file, QString* reason = nullptr);

// The call that flushes a file or folder open as fd to the disk (fsync). Tests put in one that
// fails; it returns -1 and sets errno as fsync() does. Returns the call it replaces.
using SyncCall = int (*)(int fd);
SyncCall replaceSyncCall(SyncCall call);

// The call that gives a file another name in its folder (rename). Tests put in one that fails; it
// returns -1 and sets errno as rename() does. Returns the call it replaces.
using RenameCall = int (*)(const char* from, const char* to);
RenameCall replaceRenameCall(RenameCall call);
// Renames from to `to` (replacing what is there) through that call: 0, or the errno of the failure.
int renameFile(const QString& from, const QString& to);
// Raises the failure of a rename of, or onto, the name path: ForeignName when another user's link
// or file holds it in a shared folder (the system refuses to move or replace it there), else the
// system's message naming path.
[[noreturn]] void raiseRenameFailure(const QString& path, int error);

// Called with the target each time a SaveTemp has been made, before the save writes or examines
// anything under the target's name: tests plant there what another user could put there while a
// save runs. Returns the hook it replaces.
using SaveTempMade = std::function<void(const QString& target)>;
SaveTempMade replaceSaveTempMade(SaveTempMade hook);

} // namespace platform
