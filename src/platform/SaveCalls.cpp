/*
 * Keeps each system call a save uses in an atomic function pointer, so a test can swap one in
 * while saves call through it. The calls wrappers load the current pointer on every call and turn
 * its -1 and errno into 0 or that errno. flush and lock try again on EINTR.
 */
#include "SaveCalls.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <unistd.h>

namespace platform {

namespace {

std::atomic<SyncCall> syncCall{&::fsync};
std::atomic<RenameCall> renameCall{&::renameat};
std::atomic<UnlinkCall> unlinkCall{&::unlinkat};
std::atomic<LockCall> lockCall{&::flock};

// errno is read straight after the call, before anything else can change it.
int result(int returned) {
    return returned == 0 ? 0 : errno;
}

} // namespace

SyncCall replaceSyncCall(SyncCall call) {
    return syncCall.exchange(call);
}

RenameCall replaceRenameCall(RenameCall call) {
    return renameCall.exchange(call);
}

UnlinkCall replaceUnlinkCall(UnlinkCall call) {
    return unlinkCall.exchange(call);
}

LockCall replaceLockCall(LockCall call) {
    return lockCall.exchange(call);
}

namespace calls {

int sync(int fd) {
    return result(syncCall.load()(fd));
}

int flush(int fd) {
    for (;;) {
        const int error = sync(fd);
        if (error == EINTR) {
            continue;
        }
        const bool cannotFlush = error == EINVAL || error == ENOTSUP || error == EOPNOTSUPP ||
                                 error == ENOSYS || error == EROFS;
        return cannotFlush ? 0 : error;
    }
}

int rename(int folder, const char* from, const char* to) {
    // The same folder descriptor on both sides keeps the rename within one folder.
    return result(renameCall.load()(folder, from, folder, to));
}

int unlink(int folder, const char* name) {
    return result(unlinkCall.load()(folder, name, 0));
}

int lock(int fd, int operation) {
    // An interrupted flock is tried again; with LOCK_NB a held lock ends the loop with
    // EWOULDBLOCK.
    for (;;) {
        const int error = result(lockCall.load()(fd, operation));
        if (error != EINTR) {
            return error;
        }
    }
}

} // namespace calls

} // namespace platform
