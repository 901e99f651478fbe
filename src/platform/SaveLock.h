#pragma once

#include "platform/HeldFolder.h"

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
// aside, so that no save reads or rotates a set of files another save is changing. The lock is
// an flock() on ".NAME.krvsave-lock" beside the file (SaveNames.h), which every user who may save
// the file can open (a save that makes it gives it mode 0644, whatever its umask); it goes when
// the save ends, unless another user holds the name in a shared folder. The temporary files of
// one save (a data file's backup copies) go under the lock of the file saved.
class SaveLock {
public:
    // Takes the lock of target, waiting a few seconds for another save of it to end, between run
    // meanwhile (so that the windows paint; what it raises ends the wait). Raises SaveBusy naming
    // the file when the other save goes on, platform::Exception when the lock file cannot be
    // made or opened, before anything else is read or changed. Where the file system offers no
    // lock, the save goes on without it (caveat).
    explicit SaveLock(const SaveTarget& target, const std::function<void()>& between = {});
    ~SaveLock();
    SaveLock(const SaveLock&) = delete;
    SaveLock& operator=(const SaveLock&) = delete;

    const SaveTarget& target() const { return target_; }
    // Empty while the lock is held; else the sentence that the folder's file system offers no
    // lock, for the text a save returns for the user.
    const QString& caveat() const { return caveat_; }

private:
    SaveTarget target_;
    int fd_ = -1;
    QString caveat_;
};

// How long a save waits for another save of the same file (tests shorten it). Returns the wait it
// replaces.
std::chrono::milliseconds replaceSaveLockWait(std::chrono::milliseconds wait);

// reason and more joined as the text a save returns for the user (either may be empty).
QString joinedReasons(const QString& reason, const QString& more);

} // namespace platform
