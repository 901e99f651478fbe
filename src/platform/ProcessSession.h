#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>
#include <vector>

namespace platform {

// A process of a session as the process table shows it.
struct SessionProcess {
    qint64 pid = 0;
    qint64 parent = 0;
    bool ended = false; // ended, and waits only for its parent to collect it (a zombie)

    bool operator==(const SessionProcess&) const = default;
};

// The processes of a session: from a process table laid out as /proc, every process whose session
// is `session`. A process started as a session leader (setsid) has its own id as the session's;
// the processes it starts stay in the session, whichever process group they go to.
std::vector<SessionProcess> sessionProcesses(const QString& processTable, qint64 session);

// When the process pid started, in clock ticks after the boot (with its id, this names one process
// even once the id is given to another); -1 when there is no such process, or when it has ended
// and waits only for its parent to collect it (a zombie): it runs nothing any more.
qint64 processStart(qint64 pid);

// Ends every process of the session with SIGKILL and waits, at most timeoutMs, until none runs and
// none is left for this process to collect: a process ends some time after the signal, longer on
// a loaded machine. Meanwhile this process adopts the orphans of its children (a child subreaper)
// and collects each one that ends: a process whose parent was ended first would else be left to
// the system's first process, which may take seconds to collect it, and it shows as a process of
// the session until then. An orphan adopted that left the session (one a desktop opener detached
// into a session of its own) is no process of the session and outlives it: it is collected too,
// at once when it has ended, else when it ends, without the caller waiting for it. The session's
// leader, the caller's own child, is left for the caller to collect (QProcess does); no other
// child of this process may be started while the session ends. `between`, when given, runs
// between two looks at the processes (every few milliseconds) and must not raise. Returns whether
// none is left.
bool endSession(qint64 session, int timeoutMs, const std::function<void()>& between = {});

} // namespace platform
