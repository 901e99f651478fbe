#include "ProcessSession.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <optional>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace platform {
namespace {

// A process as its stat line ("pid (name) state ppid pgrp session ... starttime ...") tells it.
struct ProcessStat {
    SessionProcess process;
    qint64 session = 0;
    qint64 started = -1; // clock ticks after boot; -1 when the line stops before it
};

// The fields of a stat line after the process's name; the name may hold blanks and parentheses,
// so they are read after its last parenthesis. None when the line is not such a line.
std::optional<ProcessStat> readStat(qint64 pid, const QByteArray& stat) {
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0) {
        return std::nullopt;
    }
    const QList<QByteArray> fields = stat.mid(close + 1).simplified().split(' ');
    if (fields.size() < 4 || fields[0].size() != 1) {
        return std::nullopt;
    }
    ProcessStat read;
    read.process.pid = pid;
    bool parentRead = false;
    bool sessionRead = false;
    const char state = fields[0].at(0);
    read.process.ended = state == 'Z' || state == 'X';
    read.process.parent = fields[1].toLongLong(&parentRead);
    read.session = fields[3].toLongLong(&sessionRead);
    // The start time is the 22nd field of the line, the 20th after the name.
    constexpr qsizetype kStarted = 19;
    if (fields.size() > kStarted) {
        bool startRead = false;
        read.started = fields[kStarted].toLongLong(&startRead);
        if (!startRead) {
            read.started = -1;
        }
    }
    if (!parentRead || !sessionRead) {
        return std::nullopt;
    }
    return read;
}

// Every process of a table laid out as /proc, as read one after another: a process collected
// while the table is read is gone from it.
template <typename Visit> void forEachProcess(const QString& processTable, Visit visit) {
    const QStringList entries = QDir(processTable).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool numeric = false;
        const qint64 pid = entry.toLongLong(&numeric);
        if (!numeric) {
            continue;
        }
        QFile stat(processTable + QLatin1Char('/') + entry + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly)) {
            continue;
        }
        if (const std::optional<ProcessStat> read = readStat(pid, stat.readAll())) {
            visit(*read);
        }
    }
}

// A child of this process: its id and start time, which together name one process even once
// its id has been given to another.
struct Child {
    qint64 pid = 0;
    qint64 started = -1;

    bool operator==(const Child&) const = default;
};

std::vector<Child> childrenOfThisProcess() {
    const qint64 self = ::getpid();
    std::vector<Child> children;
    forEachProcess(QStringLiteral("/proc"), [&](const ProcessStat& read) {
        if (read.process.parent == self) {
            children.push_back({read.process.pid, read.started});
        }
    });
    return children;
}

// Collects the child pid once it ends, on a thread of its own, so that the caller does not wait
// for it. That child alone is waited for: waiting for any child would take the end of one that
// QProcess waits for.
void collectWhenEnded(pid_t pid) {
    try {
        std::thread([pid] {
            while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    } catch (const std::exception&) {
        // No thread to be had: the child stays to be collected when this process ends.
    }
}

// While it lives, the orphans of this process's children become its own children. Each one
// adopted is collected once the adoption ends (collectAdopted): at once when it has ended, else
// when it ends. A child not among those this process had before (nor the session's leader, its
// caller's) is one adopted: a process orphaned there, such as one a desktop opener detached
// into a session of its own, which no kill of the session reaches and which would otherwise
// stay a zombie of this process once it ends. Nothing else may start a child of this process
// meanwhile, since such a child would be taken for one adopted.
class AdoptedOrphans {
public:
    AdoptedOrphans() : before_(childrenOfThisProcess()) {
        ::prctl(PR_GET_CHILD_SUBREAPER, &previous_);
        ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    }
    ~AdoptedOrphans() { ::prctl(PR_SET_CHILD_SUBREAPER, previous_); }
    AdoptedOrphans(const AdoptedOrphans&) = delete;
    AdoptedOrphans& operator=(const AdoptedOrphans&) = delete;

    // Ends the adoption and collects every child adopted but `kept`.
    void collectAdopted(qint64 kept) {
        ::prctl(PR_SET_CHILD_SUBREAPER, previous_);
        for (const Child& child : childrenOfThisProcess()) {
            if (child.pid == kept ||
                std::find(before_.begin(), before_.end(), child) != before_.end()) {
                continue;
            }
            if (::waitpid(pid_t(child.pid), nullptr, WNOHANG) == 0) {
                collectWhenEnded(pid_t(child.pid));
            }
        }
    }

private:
    std::vector<Child> before_;
    int previous_ = 0;
};

} // namespace

qint64 processStart(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) {
        return -1;
    }
    const std::optional<ProcessStat> read = readStat(pid, stat.readAll());
    return read && !read->process.ended ? read->started : -1;
}

std::vector<SessionProcess> sessionProcesses(const QString& processTable, qint64 session) {
    std::vector<SessionProcess> found;
    forEachProcess(processTable, [&](const ProcessStat& read) {
        if (read.session == session) {
            found.push_back(read.process);
        }
    });
    return found;
}

namespace {

// Kills what runs of the session and collects what of it ended as this process's child, until
// none is left (true) or the deadline passes (false).
bool killUntilGone(qint64 session, const QDeadlineTimer& deadline,
                   const std::function<void()>& between) {
    const qint64 self = ::getpid();
    // The leader's process group at once: a process that forks meanwhile takes its child along.
    ::kill(-pid_t(session), SIGKILL);
    for (;;) {
        bool left = false;
        for (const SessionProcess& process : sessionProcesses(QStringLiteral("/proc"), session)) {
            if (!process.ended) {
                ::kill(pid_t(process.pid), SIGKILL);
                left = true;
            } else if (process.parent == self && process.pid != session) {
                // Not collectable yet while the threads of a process still end.
                left = ::waitpid(pid_t(process.pid), nullptr, WNOHANG) == 0 || left;
            }
        }
        if (!left) {
            return true;
        }
        if (deadline.hasExpired()) {
            return false;
        }
        const timespec pause{0, 5 * 1000 * 1000};
        ::nanosleep(&pause, nullptr);
        if (between) {
            between();
        }
    }
}

} // namespace

bool endSession(qint64 session, int timeoutMs, const std::function<void()>& between) {
    // Never this program's own session.
    if (session <= 0 || session == qint64(::getsid(0))) {
        return true;
    }
    AdoptedOrphans adopted;
    const bool gone = killUntilGone(session, QDeadlineTimer(timeoutMs), between);
    adopted.collectAdopted(session);
    return gone;
}

} // namespace platform
