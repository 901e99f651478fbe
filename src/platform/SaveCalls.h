#pragma once

// The system calls through which saves change names, flush and lock, each replaceable so that
// tests can make it fail as a file system may (each replacement returns -1 and sets errno as the
// call it replaces does; each replace... returns the call it replaces).
namespace platform {

// fsync
using SyncCall = int (*)(int fd);
SyncCall replaceSyncCall(SyncCall call);

// renameat
using RenameCall = int (*)(int fromFolder, const char* from, int toFolder, const char* to);
RenameCall replaceRenameCall(RenameCall call);

// unlinkat (of a file: flags 0)
using UnlinkCall = int (*)(int folder, const char* name, int flags);
UnlinkCall replaceUnlinkCall(UnlinkCall call);

// flock
using LockCall = int (*)(int fd, int operation);
LockCall replaceLockCall(LockCall call);

namespace calls {
// Each returns 0 or the errno of the failure.
int sync(int fd);
// Flushes what fd holds to the disk through sync: 0, or the errno of the failure. A file system
// that cannot flush at all (EINVAL, ENOTSUP, ENOSYS, EROFS) is no failure: a save can do no more
// there.
int flush(int fd);
int rename(int folder, const char* from, const char* to);
int unlink(int folder, const char* name);
int lock(int fd, int operation);
} // namespace calls

} // namespace platform
