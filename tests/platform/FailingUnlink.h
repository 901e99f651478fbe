#pragma once

#include "platform/save/SaveCalls.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <set>
#include <string>
#include <unistd.h>
#include <utility>

namespace testsupport {

// While it lives, the removals by a save of names that contain `marker` (a save's own files by
// default) fail with the error given, as a disk failing underneath does: those whose number among
// them (counted from 1) is in `failing`. Every other removal is done. failures() tells how many
// failed.
class FailingUnlink {
public:
    explicit FailingUnlink(std::set<int> failing, std::string marker = ".krvsave-", int error = EIO)
        : previous_(platform::replaceUnlinkCall(&call)) {
        state() = {std::move(failing), std::move(marker), error, 0, 0};
    }
    ~FailingUnlink() { platform::replaceUnlinkCall(previous_); }
    FailingUnlink(const FailingUnlink&) = delete;
    FailingUnlink& operator=(const FailingUnlink&) = delete;

    int failures() const { return state().failures; }

private:
    struct State {
        std::set<int> failing;
        std::string marker;
        int error;
        int calls;
        int failures;
    };
    static State& state() {
        static State current{};
        return current;
    }
    static int call(int folder, const char* name, int flags) {
        State& s = state();
        if (std::strstr(name, s.marker.c_str()) != nullptr && s.failing.count(++s.calls) != 0) {
            ++s.failures;
            errno = s.error;
            return -1;
        }
        return ::unlinkat(folder, name, flags);
    }

    platform::UnlinkCall previous_;
};

// While it lives, the file system offers saves no lock (every lock fails with ENOLCK, as on a
// network file system mounted without a lock service).
class NoLocks {
public:
    NoLocks() : previous_(platform::replaceLockCall(&call)) {}
    ~NoLocks() { platform::replaceLockCall(previous_); }
    NoLocks(const NoLocks&) = delete;
    NoLocks& operator=(const NoLocks&) = delete;

private:
    static int call(int, int, struct flock*) {
        errno = ENOLCK;
        return -1;
    }

    platform::LockCall previous_;
};

// While it lives, locks follow a network file system's rule: a write lock needs a descriptor open
// for writing (EBADF otherwise), as a lock of the whole file stands in there for flock.
class NetworkLocks {
public:
    NetworkLocks() : previous_(platform::replaceLockCall(&call)) {}
    ~NetworkLocks() { platform::replaceLockCall(previous_); }
    NetworkLocks(const NetworkLocks&) = delete;
    NetworkLocks& operator=(const NetworkLocks&) = delete;

private:
    static int call(int fd, int command, struct flock* lock) {
        const bool setting = command == F_OFD_SETLK || command == F_OFD_SETLKW;
        if (setting && lock->l_type == F_WRLCK && (::fcntl(fd, F_GETFL) & O_ACCMODE) == O_RDONLY) {
            errno = EBADF;
            return -1;
        }
        return ::fcntl(fd, command, lock);
    }

    platform::LockCall previous_;
};

// Holds the lock a running save holds on its temporary file (or the save lock of a file) on the
// file at path while it lives, through a descriptor of its own.
class HeldLikeARunningSave {
public:
    explicit HeldLikeARunningSave(const QString& path)
        : fd_(::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC)) {
        struct flock first {};
        first.l_type = F_WRLCK;
        first.l_whence = SEEK_SET;
        first.l_len = 1;
        held_ = fd_ >= 0 && ::fcntl(fd_, F_OFD_SETLK, &first) == 0;
    }
    ~HeldLikeARunningSave() { end(); }
    // The save ends (or is killed): its lock goes.
    void end() {
        if (fd_ >= 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    HeldLikeARunningSave(const HeldLikeARunningSave&) = delete;
    HeldLikeARunningSave& operator=(const HeldLikeARunningSave&) = delete;

    bool held() const { return held_; }

private:
    int fd_;
    bool held_ = false;
};

} // namespace testsupport
