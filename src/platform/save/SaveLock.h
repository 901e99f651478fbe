#pragma once

#include "platform/save/HeldFolder.h"

#include <chrono>
#include <functional>

namespace platform {

// A save that found another program (or another window of this one) saving the same file.
class SaveBusy : public Exception {
public:
    using Exception::Exception;
};

// One save of a file at a time, across processes and users: every save holds this lock from
// before its clean-up of killed saves until after its commit and the removal of what it put
// aside, so that no save reads or rotates a set of files another save is changing.
//
// The lock is the write lock of the first byte of ".NAME.krvsave-lock" beside the file
// (SaveNames.h), taken through a descriptor open for writing: it works on network file systems,
// and only a user who may change the file can hold it, as the lock file lets only the users who
// may write the file open it (its owner, and its group or everyone where the file lets them
// write; the group is the file's; a file not made yet has this user alone), whatever the umask
// and the folder's group. Saves that wait for it wait in the order they came. Each process that
// has the lock file open holds a read lock of its second byte, so that the save that ends removes
// the file only when no other save waits on it.
//
// Each save also holds a lock of its own user's in his private folder, so that his own programs
// save the file one at a time even where the shared lock cannot be had; where he has no such
// folder and the shared lock cannot be had either, the save says that his own programs are not
// kept apart.
//
// Where the file system offers no lock (or refuses one for any reason but another save holding
// it), or what holds the lock's name cannot be the lock (another user's file, link or FIFO there,
// which the save neither opens nor removes, or a lock that opens to users who may not write the
// file), the save goes on without it, so that nothing a user who may not write the file puts in
// the folder stops or slows its saves: the notice hook (replaceUnlockedFolderNotice) is told once
// in this run for that folder (or that name, with its owner and what can be done), and what
// killed saves left is judged by their temporary files' locks or owner records (SaveOwner.h). The
// temporary files of one save (a data file's backup copies) go under the lock of the file saved.
class SaveLock {
public:
    // Takes the lock of target, waiting a few seconds for another save of it to end; meanwhile
    // the wait hook (replaceSaveWaitHook) and `between` run every few milliseconds (so that the
    // windows paint; what they raise ends the wait). Raises SaveBusy naming the file when the
    // other save goes on, platform::Exception when the lock file cannot be made or opened for a
    // reason of the folder's (its file system, its permissions), before anything else is read or
    // changed.
    explicit SaveLock(const SaveTarget& target, const std::function<void()>& between = {});
    ~SaveLock();
    SaveLock(const SaveLock&) = delete;
    SaveLock& operator=(const SaveLock&) = delete;

    const SaveTarget& target() const { return target_; }
    // Whether the lock is held: false where the file system offers none.
    bool held() const { return held_; }

private:
    // Takes the lock of this user's own saves of the target in his private folder
    // (userPrivateFolder), which no other user can hold or stop: where another user holds the
    // shared lock's name, this user's programs still save one at a time. None where there is no
    // such folder: where the shared lock is not held either, the notice hook says so.
    void takeOwnLock(std::chrono::steady_clock::time_point deadline,
                     const std::function<void()>& between);

    SaveTarget target_;
    QByteArray name_; // the lock file's name beside the file
    int fd_ = -1;
    bool held_ = false;
    int ownFolder_ = -1;
    QByteArray ownName_;
    int ownFd_ = -1;
    bool ownHeld_ = false;
    QString ownMissing_; // why this user's own lock was not taken
};

// How long a save waits for another save of the same file (tests shorten it). Returns the wait it
// replaces.
std::chrono::milliseconds replaceSaveLockWait(std::chrono::milliseconds wait);

// Runs while a save waits for another save of `file` (as the user's path names it): the program
// says what the save waits for and paints its windows. It may raise to end the wait. Returns the
// hook it replaces.
using SaveWaitHook = std::function<void(const QString& file)>;
SaveWaitHook replaceSaveWaitHook(SaveWaitHook hook);

// Told once in a run for each folder whose file system offers saves no lock, and for each lock's
// name held by what cannot be the lock: the folder (as the user's path names it) and the sentences
// that say why saves there are not kept apart (of "its file system", or naming what holds the
// name, its owner and what can be done). Returns the hook it replaces.
using UnlockedFolderNotice = std::function<void(const QString& folder, const QString& why)>;
UnlockedFolderNotice replaceUnlockedFolderNotice(UnlockedFolderNotice notice);

} // namespace platform
