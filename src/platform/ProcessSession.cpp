#include "ProcessSession.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>

#include <ctime>
#include <signal.h>
#include <unistd.h>

namespace platform {
namespace {

// The state and the session of a process from its stat line ("pid (name) state ppid pgrp
// session ..."); the name may hold blanks and parentheses, so the fields are read after its last
// parenthesis. False when the line is not such a line.
bool stateAndSession(const QByteArray& stat, char* state, qint64* session) {
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0) {
        return false;
    }
    const QList<QByteArray> fields = stat.mid(close + 1).simplified().split(' ');
    if (fields.size() < 4 || fields[0].size() != 1) {
        return false;
    }
    bool ok = false;
    *state = fields[0].at(0);
    *session = fields[3].toLongLong(&ok);
    return ok;
}

} // namespace

std::vector<qint64> runningSessionProcesses(const QString& processTable, qint64 session) {
    std::vector<qint64> found;
    const QStringList entries = QDir(processTable).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool numeric = false;
        const qint64 pid = entry.toLongLong(&numeric);
        if (!numeric) {
            continue;
        }
        // A process that ended while the table was read is gone.
        QFile stat(processTable + QLatin1Char('/') + entry + QStringLiteral("/stat"));
        char state = 0;
        qint64 of = 0;
        if (stat.open(QIODevice::ReadOnly) && stateAndSession(stat.readAll(), &state, &of) &&
            of == session && state != 'Z' && state != 'X') {
            found.push_back(pid);
        }
    }
    return found;
}

bool endSession(qint64 session, int timeoutMs, const std::function<void()>& between) {
    // Never this program's own session.
    if (session <= 0 || session == qint64(::getsid(0))) {
        return true;
    }
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        const std::vector<qint64> running =
            runningSessionProcesses(QStringLiteral("/proc"), session);
        if (running.empty()) {
            return true;
        }
        if (deadline.hasExpired()) {
            return false;
        }
        for (const qint64 pid : running) {
            ::kill(pid_t(pid), SIGKILL);
        }
        const timespec pause{0, 5 * 1000 * 1000};
        ::nanosleep(&pause, nullptr);
        if (between) {
            between();
        }
    }
}

} // namespace platform
