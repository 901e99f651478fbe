#include "SaveOwner.h"

#include "SaveCalls.h"
#include "SaveNames.h"
#include "platform/Descriptor.h"
#include "platform/ProcessSession.h"

#include <QFile>
#include <set>

#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// The temporary files of the saves that run in this process: a record of this process's names a
// save of its own only while the save runs (a killed save's record names a process that is gone).
std::mutex runningLock;
// A standard set: one whose insertion fails for want of memory raises, where Qt's hashed sets end
// the program, which would leave the temporary file just made behind.
std::set<QString>& running() {
    static std::set<QString> names;
    return names;
}

bool runsHere(const QString& temp) {
    const std::lock_guard<std::mutex> guard(runningLock);
    return running().count(temp) != 0;
}

QByteArray fileText(const char* path) {
    QFile file(QString::fromLatin1(path));
    return file.open(QIODevice::ReadOnly) ? file.read(4096).trimmed() : QByteArray();
}

QByteArray hostName() {
    char name[256] = {};
    return ::gethostname(name, sizeof name - 1) == 0 ? QByteArray(name) : QByteArray();
}

// When the process started (processStart), as a record writes it; empty when there is no such
// process, or it has ended and waits only to be collected.
QByteArray startOf(const QByteArray& pid) {
    bool ok = false;
    const qint64 started = processStart(pid.toLongLong(&ok));
    return ok && started >= 0 ? QByteArray::number(started) : QByteArray();
}

// Whether the process pid runs this program (or it cannot be told): a process that took the
// number of a killed save's since runs some other program.
bool mayRunThisProgram(const QByteArray& pid) {
    const QString exe =
        QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(QString::fromLatin1(pid)));
    return exe.isEmpty() || exe == QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
}

struct Owner {
    QByteArray host;
    QByteArray boot;
    QByteArray pid;
    QByteArray start;
};

Owner thisProcess() {
    // The computer and its boot stay as they are for the program's life (and a forked child's).
    static const QByteArray host = hostName();
    static const QByteArray boot = fileText("/proc/sys/kernel/random/boot_id");
    const QByteArray pid = QByteArray::number(::getpid());
    return {host, boot, pid, startOf(pid)};
}

QByteArray recordOf(const Owner& owner) {
    return "host=" + owner.host + "\nboot=" + owner.boot + "\npid=" + owner.pid +
           "\nstart=" + owner.start + "\n";
}

Owner parseRecord(const QByteArray& text) {
    Owner owner;
    for (const QByteArray& line : text.split('\n')) {
        const qsizetype equals = line.indexOf('=');
        const QByteArray key = line.left(equals);
        const QByteArray value = line.mid(equals + 1);
        if (key == "host") {
            owner.host = value;
        } else if (key == "boot") {
            owner.boot = value;
        } else if (key == "pid") {
            owner.pid = value;
        } else if (key == "start") {
            owner.start = value;
        }
    }
    return owner;
}

QString whoText(const QByteArray& pid, const QByteArray& host) {
    return host.isEmpty()
               ? QStringLiteral("process %1 of this computer").arg(QString::fromLatin1(pid))
               : QStringLiteral("process %1 of the computer %2")
                     .arg(QString::fromLatin1(pid), QString::fromUtf8(host));
}

SaveVerdict judgeProcess(const QString& temp, const QByteArray& pid, const QByteArray& start) {
    using State = SaveVerdict::State;
    if (pid == QByteArray::number(::getpid())) {
        return {runsHere(temp) ? State::Running : State::Ended, {}, {}};
    }
    const QByteArray now = startOf(pid);
    if (now.isEmpty() || (!start.isEmpty() && now != start)) {
        return {State::Ended, {}, {}};
    }
    if (!start.isEmpty()) {
        return {State::Running, {}, {}};
    }
    // A process of that number runs; without its start recorded, it may be another that took the
    // number since.
    return {mayRunThisProgram(pid) ? State::Unknown : State::Ended, whoText(pid, {}), {}};
}

SaveVerdict judgeRecord(const QString& temp, const QByteArray& text) {
    using State = SaveVerdict::State;
    const Owner owner = parseRecord(text);
    // Empty or cut short: records are renamed into place whole, so only a save killed while it
    // wrote its record in place leaves one; it had changed nothing yet.
    if (owner.pid.isEmpty()) {
        return {State::Ended, {}, {}};
    }
    const Owner self = thisProcess();
    const bool bootsKnown = !owner.boot.isEmpty() && !self.boot.isEmpty();
    // This boot is this computer, whatever its name was when the save ran (a renamed host, a
    // container given another name).
    if ((bootsKnown && owner.boot == self.boot) || (!bootsKnown && owner.host == self.host)) {
        return judgeProcess(temp, owner.pid, owner.start);
    }
    if (owner.host == self.host) {
        return {State::Ended, {}, {}}; // this computer has started again since
    }
    return {State::Unknown, whoText(owner.pid, owner.host), {}};
}

// The process number in the temporary file's name (".NAME.krvsave-PID-RANDOM").
QByteArray pidInName(const QByteArray& temp) {
    const qsizetype dash = temp.lastIndexOf('-');
    const qsizetype start = temp.lastIndexOf('-', dash - 1);
    return dash > 0 && start >= 0 ? temp.mid(start + 1, dash - start - 1) : QByteArray();
}

// Whether fd is a regular file made by a user who may write the file saved: anyone else who may
// write the folder could have put it there to mislead the save.
bool writersRegularFile(int fd, const FileRights& rights) {
    struct stat info {};
    return ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && rights.mayWrite(info.st_uid);
}

} // namespace

bool claimSaveFile(const HeldFolder& folder, const QString& temp, int fd) {
    {
        const std::lock_guard<std::mutex> guard(runningLock);
        running().insert(temp);
    }
    if (calls::lockByte(fd, 0, F_WRLCK) == 0) {
        return true;
    }
    const QString recordName = savenames::ownerName(temp);
    const QByteArray draft = savenames::native(savenames::ownerDraftName(temp));
    int error = 0;
    bool made = false;
    // Readable by all: the record says nothing secret, and the saves of every user who may write
    // the file read it.
    try {
        const QByteArray text = recordOf(thisProcess());
        const Descriptor record(::openat(folder.fd(), draft.constData(),
                                         O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                         0600));
        made = record.get() >= 0;
        if (!made) {
            error = errno;
        } else if (const ssize_t written =
                       ::write(record.get(), text.constData(), size_t(text.size()));
                   written != text.size()) {
            error = written < 0 ? errno : ENOSPC;
        } else if ((calls::changeMode(record.get(), 0644) != 0 && !refusedByFileSystem(errno)) ||
                   ::renameat(folder.fd(), draft.constData(), folder.fd(),
                              savenames::native(recordName).constData()) != 0) {
            // A file system that keeps no modes leaves the record as it made it: no failure.
            error = errno;
        }
    } catch (...) {
        if (made) {
            (void)::unlinkat(folder.fd(), draft.constData(), 0);
        }
        releaseSaveFile(temp);
        throw;
    }
    if (error != 0) {
        if (made) {
            (void)::unlinkat(folder.fd(), draft.constData(), 0);
        }
        releaseSaveFile(temp);
        throw Exception(folder.failureText(error, folder.shown(recordName)));
    }
    return false;
}

void releaseSaveFile(const QString& temp) {
    const std::lock_guard<std::mutex> guard(runningLock);
    running().erase(temp);
}

SaveVerdict judgeSave(const HeldFolder& folder, const QByteArray& temp, const FileRights& rights) {
    using State = SaveVerdict::State;
    const QString name = QFile::decodeName(temp);
    const QString recordName = savenames::ownerName(name);
    const QByteArray record = savenames::native(recordName);
    if (const Descriptor fd(::openat(folder.fd(), record.constData(),
                                     O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        fd.get() >= 0 && writersRegularFile(fd.get(), rights)) {
        char text[1024];
        const ssize_t length = ::read(fd.get(), text, sizeof text);
        SaveVerdict verdict = judgeRecord(name, QByteArray(text, length > 0 ? int(length) : 0));
        verdict.record = folder.shown(recordName);
        return verdict;
    }
    constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    Descriptor fd(::openat(folder.fd(), temp.constData(), O_RDWR | kFlags));
    if (fd.get() < 0 && errno == EACCES) {
        fd.reset(::openat(folder.fd(), temp.constData(), O_RDONLY | kFlags));
    }
    if (fd.get() < 0) {
        return {errno == ENOENT ? State::Ended : State::Running, {}, {}};
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return {State::Running, {}, {}}; // no file of a save's: left alone
    }
    if (!rights.mayWrite(info.st_uid)) {
        return {State::Ended, {}, {}}; // another user's file under the name: that save's is gone
    }
    if (runsHere(name)) {
        return {State::Running, {}, {}};
    }
    const int inTheWay = calls::lockInTheWay(fd.get());
    if (inTheWay >= 0) {
        // A read lock is no save's: a user who may only read the file can take one.
        return {inTheWay == F_WRLCK ? State::Running : State::Ended, {}, {}};
    }
    // No lock to ask, and no record: a save of a program that held a lock when it ran, judged by
    // the process its name gives.
    return judgeProcess(name, pidInName(temp), {});
}

} // namespace platform
