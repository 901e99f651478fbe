#include "SaveOwner.h"

#include "SaveCalls.h"
#include "SaveNames.h"
#include "platform/Descriptor.h"
#include "platform/ProcessSession.h"

#include <QFile>
#include <QSet>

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
QSet<QString>& running() {
    static QSet<QString> names;
    return names;
}

bool runsHere(const QString& temp) {
    const std::lock_guard<std::mutex> guard(runningLock);
    return running().contains(temp);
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
// process.
QByteArray startOf(const QByteArray& pid) {
    bool ok = false;
    const qint64 started = processStart(pid.toLongLong(&ok));
    return ok && started >= 0 ? QByteArray::number(started) : QByteArray();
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
        return {runsHere(temp) ? State::Running : State::Ended, {}};
    }
    const QByteArray now = startOf(pid);
    if (now.isEmpty() || (!start.isEmpty() && now != start)) {
        return {State::Ended, {}};
    }
    // A process of that number runs; without its start recorded, it may be another that took the
    // number since.
    return {start.isEmpty() ? State::Unknown : State::Running, whoText(pid, {})};
}

SaveVerdict judgeRecord(const QString& temp, const QByteArray& text) {
    using State = SaveVerdict::State;
    const Owner owner = parseRecord(text);
    const Owner self = thisProcess();
    if (owner.host != self.host) {
        return {State::Unknown, whoText(owner.pid, owner.host)};
    }
    if (owner.boot != self.boot) {
        return {State::Ended, {}}; // this computer has started again since
    }
    return judgeProcess(temp, owner.pid, owner.start);
}

// The process number in the temporary file's name (".NAME.krvsave-PID-RANDOM").
QByteArray pidInName(const QByteArray& temp) {
    const qsizetype dash = temp.lastIndexOf('-');
    const qsizetype start = temp.lastIndexOf('-', dash - 1);
    return dash > 0 && start >= 0 ? temp.mid(start + 1, dash - start - 1) : QByteArray();
}

// Whether fd is a regular file of this user's: a record is only believed when the save that wrote
// it could have been this user's (another user may put a name in a shared folder).
bool ownRegularFile(int fd) {
    struct stat info {};
    return ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid();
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
    const QString record = savenames::ownerName(temp);
    const Descriptor made(::openat(folder.fd(), savenames::native(record).constData(),
                                   O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    const QByteArray text = recordOf(thisProcess());
    if (made.get() < 0 ||
        ::write(made.get(), text.constData(), size_t(text.size())) != text.size()) {
        const int error = errno;
        releaseSaveFile(temp);
        throw Exception(folder.failureText(error, folder.shown(record)));
    }
    return false;
}

void releaseSaveFile(const QString& temp) {
    const std::lock_guard<std::mutex> guard(runningLock);
    running().remove(temp);
}

SaveVerdict judgeSave(const HeldFolder& folder, const QByteArray& temp) {
    using State = SaveVerdict::State;
    const QString name = QFile::decodeName(temp);
    const QByteArray record = savenames::native(savenames::ownerName(name));
    if (const Descriptor fd(::openat(folder.fd(), record.constData(),
                                     O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        fd.get() >= 0 && ownRegularFile(fd.get())) {
        char text[1024];
        const ssize_t length = ::read(fd.get(), text, sizeof text);
        return judgeRecord(name, QByteArray(text, length > 0 ? int(length) : 0));
    }
    constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    Descriptor fd(::openat(folder.fd(), temp.constData(), O_RDWR | kFlags));
    if (fd.get() < 0 && errno == EACCES) {
        fd.reset(::openat(folder.fd(), temp.constData(), O_RDONLY | kFlags));
    }
    if (fd.get() < 0) {
        return {errno == ENOENT ? State::Ended : State::Running, {}};
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return {State::Running, {}}; // no file of a save's: left alone
    }
    if (runsHere(name)) {
        return {State::Running, {}};
    }
    const int inTheWay = calls::lockInTheWay(fd.get());
    if (inTheWay >= 0) {
        // A read lock is no save's: a user who may only read the file can take one.
        return {inTheWay == F_WRLCK ? State::Running : State::Ended, {}};
    }
    // No lock to ask, and no record: a save of a program that held a lock when it ran, judged by
    // the process its name gives.
    return judgeProcess(name, pidInName(temp), {});
}

} // namespace platform
