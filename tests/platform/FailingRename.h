#pragma once

#include "platform/FileWrite.h"

#include <cerrno>
#include <cstdio>

namespace testsupport {

// While it lives, the nth rename of a save (counted from 1) fails with the error given, as a file
// system that refuses it does (EXDEV, EACCES); the renames before and after it are done.
// failures() tells whether it came to the nth.
class FailingRename {
public:
    explicit FailingRename(int nth, int error = EXDEV)
        : previous_(platform::replaceRenameCall(&call)) {
        state() = {nth, error, 0, 0};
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
        int calls;
        int failures;
    };
    static State& state() {
        static State current{};
        return current;
    }
    static int call(const char* from, const char* to) {
        State& s = state();
        if (++s.calls == s.failing) {
            ++s.failures;
            errno = s.error;
            return -1;
        }
        return std::rename(from, to);
    }

    platform::RenameCall previous_;
};

} // namespace testsupport
