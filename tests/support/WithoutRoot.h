#pragma once

// Runs part of a test as a user without root's rights over files, where the test can: as root, in
// a forked child whose effective user and group are the other user's (ForeignNames.h); as any
// other user, here.
#include "support/ForeignNames.h"

#include <QByteArray>

#include <functional>
#include <grp.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace testsupport {

// The text `what` returns, run in a forked child (of a process run by root) whose effective user
// and group are user and group, with groups as its supplementary groups where any are given; what
// it raises comes back as its words. The child leaves at once after, without running the test
// process's clean-ups.
inline std::string runInChildAs(uid_t user, gid_t group, const std::vector<gid_t>& groups,
                                const std::function<std::string()>& what) {
    const auto guarded = [&what] {
        try {
            return what();
        } catch (const std::exception& e) {
            return std::string("raised: ") + e.what();
        }
    };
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
        const bool became = (groups.empty() || ::setgroups(groups.size(), groups.data()) == 0) &&
                            ::setegid(group) == 0 && ::seteuid(user) == 0;
        std::string text = became ? guarded() : std::string("the user's rights could not be taken");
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
    for (ssize_t got; (got = ::read(pipe[0], buffer, sizeof buffer)) > 0;) {
        text.append(buffer, static_cast<size_t>(got));
    }
    ::close(pipe[0]);
    ::waitpid(child, nullptr, 0);
    return text;
}

// The text `what` returns, run as a user without root's rights: as root, in a forked child as the
// other user (runInChildAs); as any other user, here. What it raises comes back as its words.
inline std::string runWithoutRoot(const std::function<std::string()>& what) {
    if (::geteuid() == 0) {
        return runInChildAs(kOtherUser, kOtherUser, {}, what);
    }
    try {
        return what();
    } catch (const std::exception& e) {
        return std::string("raised: ") + e.what();
    }
}

// Runs what as root, from a process of root's that runs as another user (a child of
// runInChildAs), then takes that user's rights back.
inline void asRoot(const std::function<void()>& what) {
    const uid_t was = ::geteuid();
    (void)::seteuid(0);
    what();
    (void)::seteuid(was);
}

// The user runWithoutRoot runs as.
inline uid_t userWithoutRoot() {
    return ::geteuid() == 0 ? kOtherUser : ::geteuid();
}

} // namespace testsupport
