#pragma once

#include "platform/save/HeldFolder.h"

#include <QByteArray>
#include <QString>

// Who runs a save, told by what outlives a killed save: the lock a running save holds on its
// temporary file (which only a descriptor open for writing takes, so only a user who may change
// the file holds one), or, where the file system offers no lock, the owner record the save writes
// beside that file: the computer, the boot it ran in, its process and that process's start. A
// record is this computer's when it names this boot, whatever the computer's name was then; a
// record or temporary file is believed only when a user who may write the file made it.
namespace platform {

// Claims the temporary file `temp` (open as fd, for writing) in folder for the save of this
// process: takes its lock, or where none can be had, writes its owner record (SaveNames.h): whole
// under a draft's name, then renamed, so that no kill, full disk or failed allocation leaves a
// record cut short (one read empty is a save that ended). Returns whether the lock is held. Raises
// platform::Exception when neither can be had: a killed save would then leave what no later save
// could tell from a running one.
bool claimSaveFile(const HeldFolder& folder, const QString& temp, int fd);
// This process's save of temp has ended (its files are gone or going): a record left behind
// reads as a killed save's from now on.
void releaseSaveFile(const QString& temp);

// Whether the save whose temporary file is temp still runs.
struct SaveVerdict {
    enum class State {
        Ended,   // killed, or gone: what it left is the next save's to mend
        Running, // a save that runs: what it set aside is its own
        Unknown, // a save of another computer on a file system without locks
    };
    State state = State::Ended;
    QString who;    // the save's computer and process, as a message names them (Unknown)
    QString record; // the owner record judged (Unknown): removing it says that the save ended
};
// rights: of the file saved, as it is now (FileRights); a record or temporary file that another
// user made is no save's, and judged as gone.
SaveVerdict judgeSave(const HeldFolder& folder, const QByteArray& temp, const FileRights& rights);

} // namespace platform
