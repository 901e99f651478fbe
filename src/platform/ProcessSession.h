#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>
#include <vector>

namespace platform {

// The processes of a session that still run: from a process table laid out as /proc, every
// process whose session is `session`, but those that have ended and wait only for their parent
// to collect them (zombies). A process started as a session leader (setsid) has its own id as the
// session's; the processes it starts stay in the session, whichever process group they go to.
std::vector<qint64> runningSessionProcesses(const QString& processTable, qint64 session);

// Ends every process of the session with SIGKILL and waits until none runs any more, at most
// timeoutMs: a process ends some time after the signal, longer on a loaded machine. `between`,
// when given, runs between two looks at the processes (every few milliseconds) and must not
// raise. Returns whether none runs.
bool endSession(qint64 session, int timeoutMs, const std::function<void()>& between = {});

} // namespace platform
