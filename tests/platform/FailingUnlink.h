#pragma once

#include "platform/SaveCalls.h"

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

// While it lives, the file system offers saves no lock (flock fails with ENOLCK, as on some
// network file systems).
class NoLocks {
public:
    NoLocks() : previous_(platform::replaceLockCall(&call)) {}
    ~NoLocks() { platform::replaceLockCall(previous_); }
    NoLocks(const NoLocks&) = delete;
    NoLocks& operator=(const NoLocks&) = delete;

private:
    static int call(int, int) {
        errno = ENOLCK;
        return -1;
    }

    platform::LockCall previous_;
};

} // namespace testsupport
