#include "ProcessSession.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>

#include <ctime>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform {
namespace {

// The process, its parent, whether it ended and its session, from its stat line ("pid (name)
// state ppid pgrp session ..."); the name may hold blanks and parentheses, so the fields are read
// after its last parenthesis. False when the line is not such a line.
bool readStat(const QByteArray& stat, SessionProcess* process, qint64* session) {
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0) {
        return false;
    }
    const QList<QByteArray> fields = stat.mid(close + 1).simplified().split(' ');
    if (fields.size() < 4 || fields[0].size() != 1) {
        return false;
    }
    bool parentRead = false;
    bool sessionRead = false;
    const char state = fields[0].at(0);
    process->ended = state == 'Z' || state == 'X';
    process->parent = fields[1].toLongLong(&parentRead);
    *session = fields[3].toLongLong(&sessionRead);
    return parentRead && sessionRead;
}

// While it lives, the orphans of this process's children become its own children, to collect.
class AdoptedOrphans {
public:
    AdoptedOrphans() {
        ::prctl(PR_GET_CHILD_SUBREAPER, &previous_);
        ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    }
    ~AdoptedOrphans() { ::prctl(PR_SET_CHILD_SUBREAPER, previous_); }
    AdoptedOrphans(const AdoptedOrphans&) = delete;
    AdoptedOrphans& operator=(const AdoptedOrphans&) = delete;

private:
    int previous_ = 0;
};

} // namespace

std::vector<SessionProcess> sessionProcesses(const QString& processTable, qint64 session) {
    std::vector<SessionProcess> found;
    const QStringList entries = QDir(processTable).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        SessionProcess process;
        bool numeric = false;
        process.pid = entry.toLongLong(&numeric);
        if (!numeric) {
            continue;
        }
        // A process collected while the table was read is gone.
        QFile stat(processTable + QLatin1Char('/') + entry + QStringLiteral("/stat"));
        qint64 of = 0;
        if (stat.open(QIODevice::ReadOnly) && readStat(stat.readAll(), &process, &of) &&
            of == session) {
            found.push_back(process);
        }
    }
    return found;
}

bool endSession(qint64 session, int timeoutMs, const std::function<void()>& between) {
    // Never this program's own session.
    if (session <= 0 || session == qint64(::getsid(0))) {
        return true;
    }
    const AdoptedOrphans adopted;
    const qint64 self = ::getpid();
    const QDeadlineTimer deadline(timeoutMs);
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

} // namespace platform
