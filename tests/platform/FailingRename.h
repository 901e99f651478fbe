#pragma once

#include "platform/save/SaveCalls.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>

namespace testsupport {

// While it lives, the nth rename of a save (counted from 1) fails with the error given, as a file
// system that refuses it does (EXDEV, EACCES), and so do the count - 1 renames after it; the
// renames before and after them are done. failures() tells how many failed.
class FailingRename {
public:
    explicit FailingRename(int nth, int error = EXDEV, int count = 1)
        : previous_(platform::replaceRenameCall(&call)) {
        state() = {nth, error, count, 0, 0};
    }
    ~FailingRename() { platform::replaceRenameCall(previous_); }
    FailingRename(const FailingRename&) = delete;
    FailingRename& operator=(const FailingRename&) = delete;

    int failures() const { return state().failures; }

private:
    // The call's own state: the rename call is a plain function.
    struct State {
        int failing;
        int error;
        int count;
        int calls;
        int failures;
    };
    static State& state() {
        static State current{};
        return current;
    }
    static int call(int fromFolder, const char* from, int toFolder, const char* to,
                    unsigned flags) {
        State& s = state();
        ++s.calls;
        if (s.calls >= s.failing && s.calls < s.failing + s.count) {
            ++s.failures;
            errno = s.error;
            return -1;
        }
        return ::renameat2(fromFolder, from, toFolder, to, flags);
    }

    platform::RenameCall previous_;
};

} // namespace testsupport
