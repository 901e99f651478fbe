#include "SaveCalls.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <stdio.h>
#include <sys/acl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

std::atomic<SyncCall> syncCall{&::fsync};
int renameInFolder(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags) {
    return ::renameat2(fromFolder, from, toFolder, to, flags);
}

std::atomic<RenameCall> renameCall{&renameInFolder};
std::atomic<UnlinkCall> unlinkCall{&::unlinkat};
int fileLock(int fd, int command, struct flock* lock) {
    return ::fcntl(fd, command, lock);
}

std::atomic<LockCall> lockCall{&fileLock};

int setFileList(int fd, void* acl) {
    return ::acl_set_fd(fd, static_cast<acl_t>(acl));
}
std::atomic<ModeCall> modeCall{&::fchmod};
std::atomic<OwnerCall> ownerCall{&::fchown};
std::atomic<ListCall> listCall{&setFileList};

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

ModeCall replaceModeCall(ModeCall call) {
    return modeCall.exchange(call);
}

OwnerCall replaceOwnerCall(OwnerCall call) {
    return ownerCall.exchange(call);
}

ListCall replaceListCall(ListCall call) {
    return listCall.exchange(call);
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

int rename(int folder, const char* from, const char* to, unsigned flags) {
    return result(renameCall.load()(folder, from, folder, to, flags));
}

int changeMode(int fd, mode_t mode) {
    return modeCall.load()(fd, mode);
}

int changeOwner(int fd, uid_t owner, gid_t group) {
    return ownerCall.load()(fd, owner, group);
}

int setList(int fd, void* acl) {
    return listCall.load()(fd, acl);
}

int unlink(int folder, const char* name) {
    return result(unlinkCall.load()(folder, name, 0));
}

namespace {

struct flock byteRange(off_t at, short type) {
    struct flock range {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = at;
    range.l_len = 1;
    return range;
}

int conflict(int error) {
    // POSIX lets a refused lock say EACCES as well.
    return error == EACCES ? EAGAIN : error;
}

} // namespace

int lockByte(int fd, off_t at, short type) {
    struct flock range = byteRange(at, type);
    for (;;) {
        const int error = result(lockCall.load()(fd, F_OFD_SETLK, &range));
        if (error != EINTR) {
            return conflict(error);
        }
    }
}

int waitForByte(int fd, off_t at, short type) {
    struct flock range = byteRange(at, type);
    return conflict(result(lockCall.load()(fd, F_OFD_SETLKW, &range)));
}

int lockInTheWay(int fd) {
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    for (;;) {
        const int error = result(lockCall.load()(fd, F_OFD_GETLK, &whole));
        if (error == 0) {
            return whole.l_type;
        }
        if (error != EINTR) {
            return -error;
        }
    }
}

} // namespace calls

} // namespace platform
