#pragma once

#include "platform/save/SaveCalls.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace testsupport {

// While it lives, the flush of a file (or of a folder) to the disk fails with EIO, as it does on a
// disk that fails underneath, or with the error given; the other flushes are done, and so are the
// flushes of that kind before the from-th (counted from 1). failures() tells how many failed.
class FailingSync {
public:
    enum class What { Files, Folders };

    explicit FailingSync(What what, int error = EIO, int from = 1)
        : previous_(platform::replaceSyncCall(&call)) {
        failing() = what;
        errorCode() = error;
        firstFailing() = from;
        seen() = 0;
        count() = 0;
    }
    ~FailingSync() { platform::replaceSyncCall(previous_); }
    FailingSync(const FailingSync&) = delete;
    FailingSync& operator=(const FailingSync&) = delete;

    int failures() const { return count(); }

private:
    static What& failing() {
        static What what = What::Files;
        return what;
    }
    static int& count() {
        static int n = 0;
        return n;
    }
    static int& errorCode() {
        static int error = EIO;
        return error;
    }
    static int& firstFailing() {
        static int n = 1;
        return n;
    }
    static int& seen() {
        static int n = 0;
        return n;
    }
    static int call(int fd) {
        struct stat info {};
        if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode) == (failing() == What::Folders) &&
            ++seen() >= firstFailing()) {
            ++count();
            errno = errorCode();
            return -1;
        }
        return ::fsync(fd);
    }

    platform::SyncCall previous_;
};

} // namespace testsupport
