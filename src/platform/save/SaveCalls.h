#pragma once

#include <fcntl.h>
#include <sys/types.h>

struct statfs;

// The system calls through which saves change names, flush and lock, each replaceable so that
// tests can make it fail as a file system may (each replacement returns -1 and sets errno as the
// call it replaces does; each replace... returns the call it replaces).
namespace platform {

// fsync
using SyncCall = int (*)(int fd);
SyncCall replaceSyncCall(SyncCall call);

// renameat2, with its flags (0, RENAME_EXCHANGE, RENAME_NOREPLACE)
using RenameCall = int (*)(int fromFolder, const char* from, int toFolder, const char* to,
                           unsigned flags);
RenameCall replaceRenameCall(RenameCall call);

// unlinkat (of a file: flags 0)
using UnlinkCall = int (*)(int folder, const char* name, int flags);
UnlinkCall replaceUnlinkCall(UnlinkCall call);

// fcntl with the lock of an open file description (F_OFD_SETLK, F_OFD_SETLKW, F_OFD_GETLK): a lock
// that a descriptor holds, which conflicts with every other descriptor's, in this process as in
// others. A write lock takes a descriptor open for writing (also on network file systems, where
// flock is emulated by such a lock), so that only a user who may change a file can hold one.
using LockCall = int (*)(int fd, int command, struct flock* lock);
LockCall replaceLockCall(LockCall call);

// fchmod, fchown and acl_set_fd (the access control list, as libacl's acl_t): what a file system
// that keeps no modes, owners or lists refuses or ignores.
using ModeCall = int (*)(int fd, mode_t mode);
ModeCall replaceModeCall(ModeCall call);
using OwnerCall = int (*)(int fd, uid_t owner, gid_t group);
OwnerCall replaceOwnerCall(OwnerCall call);
using ListCall = int (*)(int fd, void* acl);
ListCall replaceListCall(ListCall call);

// fstatfs: the kind of file system a file is on (f_type), which tests make one that keeps no
// owners.
using FileSystemCall = int (*)(int fd, struct statfs* info);
FileSystemCall replaceFileSystemCall(FileSystemCall call);

namespace calls {
// Each returns 0 or the errno of the failure, but for these three, which return as the calls
// they stand for do (0, or -1 with errno set).
int changeMode(int fd, mode_t mode);
int changeOwner(int fd, uid_t owner, gid_t group);
int setList(int fd, void* acl);
int sync(int fd);
// Flushes what fd holds to the disk through sync: 0, or the errno of the failure. A file system
// that cannot flush at all (EINVAL, ENOTSUP, ENOSYS, EROFS) is no failure: a save can do no more
// there.
int flush(int fd);
// A rename within folder, with renameat2's flags (EINVAL where the file system offers no rename
// with those flags).
int rename(int folder, const char* from, const char* to, unsigned flags = 0);
int unlink(int folder, const char* name);
// Takes (F_WRLCK, F_RDLCK) or drops (F_UNLCK) the lock of the one byte `at` of fd, at once: 0,
// EAGAIN while another descriptor holds a lock that conflicts, or the errno of the failure.
int lockByte(int fd, off_t at, short type);
// The same, waiting in the file's queue of waiters until the lock is free: 0, EINTR when a signal
// interrupted the wait, or the errno of the failure.
int waitForByte(int fd, off_t at, short type);
// The kind of lock that keeps fd from a write lock of the whole file: F_UNLCK (none), F_RDLCK or
// F_WRLCK; or the errno of the failure, negated.
int lockInTheWay(int fd);
// Whether the file open (or only named) as fd is on a file system that keeps no owners of files
// (FAT, exFAT, NTFS: every file shows the user and the permissions it was mounted with, and
// changes of owner or mode do not hold).
bool keepsNoOwners(int fd);
} // namespace calls

} // namespace platform
