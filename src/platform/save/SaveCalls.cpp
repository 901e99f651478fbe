/*
 * Routes each system call that saves make through its own atomic function pointer, which starts as
 * the system's call and which a test may swap for another. The replace functions exchange that
 * pointer and hand back the old one, while every wrapper in calls loads the current one anew on
 * each call. Most wrappers turn a -1 return into the errno value through result. The lock wrappers
 * retry where a signal interrupted them and report a refusal as EAGAIN.
 */
#include "SaveCalls.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <stdio.h>
#include <sys/acl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

namespace platform {

namespace {

// Gives renameat2 a function of exactly RenameCall's type, so that its address can stand as the
// starting value of the rename slot.
int renameInFolder(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags) {
    return ::renameat2(fromFolder, from, toFolder, to, flags);
}

int fileLock(int fd, int command, struct flock* lock) {
    return ::fcntl(fd, command, lock);
}

int setFileList(int fd, void* acl) {
    return ::acl_set_fd(fd, static_cast<acl_t>(acl));
}

// The call of type Call that saves make, the system's (system) until a test replaces it: one
// for each kind of call.
template <typename Call, auto system> std::atomic<Call>& hooked() {
    // A function-local static, so each template instance (each kind of call) has its own slot,
    // made once and set to the system's call before first use.
    static std::atomic<Call> call{system};
    return call;
}

template <typename Call, auto system> Call replaced(Call call) {
    // Atomic exchange: a test gets back exactly the call it displaced and can put it back later.
    return hooked<Call, system>().exchange(call);
}

template <typename Call, auto system> Call current() {
    return hooked<Call, system>().load();
}

constexpr auto kSync = &::fsync;
constexpr auto kRename = &renameInFolder;
constexpr auto kUnlink = &::unlinkat;
constexpr auto kLock = &fileLock;
constexpr auto kMode = &::fchmod;
constexpr auto kOwner = &::fchown;
constexpr auto kList = &setFileList;
constexpr auto kFileSystem = &::fstatfs;

// Reads errno only on failure: unlinkat returning -1 with errno ENOENT gives ENOENT, and success
// gives 0.
int result(int returned) {
    return returned == 0 ? 0 : errno;
}

} // namespace

SyncCall replaceSyncCall(SyncCall call) {
    return replaced<SyncCall, kSync>(call);
}

RenameCall replaceRenameCall(RenameCall call) {
    return replaced<RenameCall, kRename>(call);
}

UnlinkCall replaceUnlinkCall(UnlinkCall call) {
    return replaced<UnlinkCall, kUnlink>(call);
}

LockCall replaceLockCall(LockCall call) {
    return replaced<LockCall, kLock>(call);
}

ModeCall replaceModeCall(ModeCall call) {
    return replaced<ModeCall, kMode>(call);
}

OwnerCall replaceOwnerCall(OwnerCall call) {
    return replaced<OwnerCall, kOwner>(call);
}

ListCall replaceListCall(ListCall call) {
    return replaced<ListCall, kList>(call);
}

FileSystemCall replaceFileSystemCall(FileSystemCall call) {
    return replaced<FileSystemCall, kFileSystem>(call);
}

namespace calls {

int sync(int fd) {
    return result(current<SyncCall, kSync>()(fd));
}

int flush(int fd) {
    // Retries as long as a signal interrupts the flush. A refusal such as EROFS counts as done and
    // returns 0.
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
    // Both sides of the rename use the same folder descriptor, so a name never moves between
    // folders here.
    return result(current<RenameCall, kRename>()(folder, from, folder, to, flags));
}

int changeMode(int fd, mode_t mode) {
    return current<ModeCall, kMode>()(fd, mode);
}

int changeOwner(int fd, uid_t owner, gid_t group) {
    return current<OwnerCall, kOwner>()(fd, owner, group);
}

int setList(int fd, void* acl) {
    return current<ListCall, kList>()(fd, acl);
}

int unlink(int folder, const char* name) {
    return result(current<UnlinkCall, kUnlink>()(folder, name, 0));
}

namespace {

struct flock byteRange(off_t at, short type) {
    struct flock range {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = at;
    // A length of 1 locks only the byte at `at`, so locks on different bytes of one file do not
    // conflict.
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
        const int error = result(current<LockCall, kLock>()(fd, F_OFD_SETLK, &range));
        if (error != EINTR) {
            return conflict(error);
        }
    }
}

int waitForByte(int fd, off_t at, short type) {
    struct flock range = byteRange(at, type);
    // Not retried on EINTR: the caller gets the interruption back and can stop waiting.
    return conflict(result(current<LockCall, kLock>()(fd, F_OFD_SETLKW, &range)));
}

int lockInTheWay(int fd) {
    // Zero-initialised: l_start and l_len of 0 cover the whole file, and l_pid is 0 as open file
    // description locks require.
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    for (;;) {
        const int error = result(current<LockCall, kLock>()(fd, F_OFD_GETLK, &whole));
        if (error == 0) {
            return whole.l_type;
        }
        if (error != EINTR) {
            // Negated so that no error can be read as a lock type, since F_RDLCK, F_WRLCK and
            // F_UNLCK are all non-negative.
            return -error;
        }
    }
}

bool keepsNoOwners(int fd) {
    // The kernel's numbers of the file systems that keep no owners (linux/magic.h; ntfs3 has its
    // own).
    constexpr unsigned long kFat = 0x4d44;
    constexpr unsigned long kExFat = 0x2011bab0;
    constexpr unsigned long kNtfs = 0x5346544e;
    constexpr unsigned long kNtfs3 = 0x7366746e;
    struct statfs info {};
    // When the file system cannot be asked, it is taken to keep owners (false).
    if (current<FileSystemCall, kFileSystem>()(fd, &info) != 0) {
        return false;
    }
    const auto type = static_cast<unsigned long>(info.f_type);
    return type == kFat || type == kExFat || type == kNtfs || type == kNtfs3;
}

} // namespace calls

} // namespace platform
