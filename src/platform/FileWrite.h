#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringList>

class QFile;
class QSaveFile;

namespace platform {

// Where a save puts the new contents, or why that cannot be known.
struct SaveTarget {
    QString path;         // the file to replace
    int error = 0;        // errno when the chain of links cannot be followed; 0 otherwise
    QString errorText;    // the system's message for the failure
    bool refused = false; // path is another user's link that is not followed (see below)

    bool failed() const { return error != 0; }
};

// The file a save to `path` replaces. A save writes a temporary file beside the file and renames
// it into place; renamed over a symbolic link it would replace the link and leave the file the
// link names with its old contents. So the file at the end of the chain of links is the one
// replaced, and the links stay. A dangling link names a file that does not exist yet: the save
// creates it (in the folder the link names, which must exist). A path that is no link is itself.
// As the system does for the links it follows itself, a link in a folder with the sticky bit that
// everyone may write (/tmp) is followed only when it belongs to this user or to the folder's
// owner: another user's link there is a trap, and the save fails (EACCES, path the link).
SaveTarget resolveSaveTarget(const QString& path);

// Why a save may not touch the name path: it is, or leads through, another user's link that
// resolveSaveTarget refuses to follow. The text names that link. Empty otherwise, also when the
// chain of links cannot be read (the checks that follow report that in their own words). A save
// that reads, moves or replaces other files beside its target (backup copies) asks this of each.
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
    // Renames file (path() or a companion) over the target. A target that existed keeps its mode,
    // and its owner and group as far as this process may set them; with modeFrom (an existing
    // file) the mode comes from that file instead, as a backup copy takes its source's. A new
    // target gets the mode a new file gets (0666 less the umask). The file is flushed to the disk
    // before the rename and (unless folder says the caller does it) the folder after it, so that a
    // power cut leaves the old contents or the new, never an empty file. Raises
    // platform::Exception when the file is not saved; when the file cannot be flushed the target
    // keeps its old contents. A folder that cannot be flushed after the rename leaves the file
    // saved: the return says why a power cut may undo the save (empty when it cannot).
    [[nodiscard]] QString commit(const QString& file, const QString& modeFrom = QString(),
                                 FolderFlush folder = FolderFlush::AfterRename);
    // The first half of commit: gives file its mode and owner and flushes it to the disk, without
    // touching the target; commit of the same file then only renames it. A save that renames
    // several files makes each of them ready first, so that a failure to flush one changes no
    // name. Raises platform::Exception.
    void prepare(const QString& file, const QString& modeFrom = QString());
    // The file under path() is no longer removed when this object goes: it holds what must not be
    // lost (a file put aside that could not be put back).
    void keep() { committed_ = path_; }

    // The suffix of the archive a library writes beside the temporary file.
    static constexpr const char* kArchiveSuffix = ".zip";

private:
    QString target_;
    QString path_;
    QStringList companions_;
    QString committed_; // the file renamed over the target (or kept)
    QString prepared_;  // the file made ready for its rename
    int fd_ = -1;
};

// Removes the leftovers of killed saves of target (see SaveTemp): an unlocked temporary file
// with its archive companion and the library's own temporary file of that archive (companion
// + "." + 6 letters or digits), under exactly the names the saves make; a name that only begins
// like one stays. What cannot be removed stays. Returns how many files were removed.
int removeStaleSaveTemps(const QString& target);

// Writes all of data to the device and flushes it. A write cut short (a full disk) is retried, so
// that the device's errorString() gives the reason rather than "Unknown error". False when the
// data did not all reach the device. The device must be open Unbuffered: a buffered file device
// loses the reason of a short write in its flush, and QSaveFile then even commits the cut file.
bool writeAll(QIODevice& device, const QByteArray& data);

// Commits a QSaveFile so that a power cut cannot undo the save: QSaveFile::commit() flushes the
// file to the disk but ignores a failure, and leaves the folder that gets the new name unflushed.
// Here a failed flush of the file cancels the save (the old file stays); the folder is flushed
// after the rename. False when the file was not saved, with the reason in *reason. True when it
// was, also when its folder could not be flushed: *unflushed then says why a power cut may undo
// the save (it is left as it is otherwise).
bool commitSaveFile(QSaveFile& file, QString* reason = nullptr, QString* unflushed = nullptr);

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

} // namespace platform
