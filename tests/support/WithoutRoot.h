#pragma once

// Runs part of a test as a user without root's rights over files, where the test can: as root, in
// a forked child whose effective user and group are the other user's (ForeignNames.h); as any
// other user, here.
#include "support/ForeignNames.h"

#include <QByteArray>

#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

// The text `what` returns, run as a user without root's rights; what it raises comes back as its
// words. The child leaves at once after, without running the test process's clean-ups.
inline std::string runWithoutRoot(const std::function<std::string()>& what) {
    const auto guarded = [&what] {
        try {
            return what();
        } catch (const std::exception& e) {
            return std::string("raised: ") + e.what();
        }
    };
    if (::geteuid() != 0) {
        return guarded();
    }
    int pipe[2];
    if (::pipe(pipe) != 0) {
        return "no pipe";
    }
    const pid_t child = ::fork();
    if (child < 0) {
        return "no fork";
    }
    if (child == 0) {
        ::close(pipe[0]);
        std::string text = ::setegid(kOtherUser) == 0 && ::seteuid(kOtherUser) == 0
                               ? guarded()
                               : std::string("the other user's rights could not be taken");
        for (size_t at = 0; at < text.size();) {
            const ssize_t written = ::write(pipe[1], text.data() + at, text.size() - at);
            if (written <= 0) {
                break;
            }
            at += static_cast<size_t>(written);
        }
        ::_exit(0);
    }
    ::close(pipe[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t got; (got = ::read(pipe[0], buffer, sizeof buffer)) != 0;) {
        if (got < 0) {
            break;
        }
        text.append(buffer, static_cast<size_t>(got));
    }
    ::close(pipe[0]);
    ::waitpid(child, nullptr, 0);
    return text;
}

// The user runWithoutRoot runs as.
inline uid_t userWithoutRoot() {
    return ::geteuid() == 0 ? kOtherUser : ::geteuid();
}

} // namespace testsupport
