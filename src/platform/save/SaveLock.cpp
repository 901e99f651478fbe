#include "SaveLock.h"

#include "SaveCalls.h"
#include "SaveNames.h"
#include "SaveOwner.h"
#include "platform/Descriptor.h"
#include "platform/RuntimeFolder.h"

#include <QCryptographicHash>
#include <QFile>

#include <set>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <pthread.h>
#include <sys/stat.h>
#include <thread>

namespace platform {

namespace {

using savenames::native;

std::atomic<std::chrono::milliseconds> lockWait{std::chrono::seconds(5)};

std::mutex hooksLock;
SaveWaitHook& waitHook() {
    static SaveWaitHook hook;
    return hook;
}
UnlockedFolderNotice& unlockedNotice() {
    static UnlockedFolderNotice notice;
    return notice;
}

constexpr off_t kSaveByte = 0;     // write-locked by the save that runs
constexpr off_t kPresenceByte = 1; // read-locked by every process that has the lock file open

// The errors of a file system that offers no lock of this kind.
bool offersNoLock(int error) {
    return error == ENOLCK || error == EOPNOTSUPP || error == ENOSYS || error == EINVAL;
}

[[noreturn]] void raiseBusy(const SaveTarget& target) {
    throw SaveBusy(QStringLiteral("Another program is saving the file %1, so this save stopped "
                                  "before it read or changed anything. Save again once the other "
                                  "save has ended.")
                       .arg(target.path));
}

// Gives a lock file of this user's the rights of the file's writers: read and write for each
// user and group that may write the file, nothing for the rest, so that no user who may only read
// the file can open the lock and hold it (one an earlier version made readable by everyone is
// narrowed).
void narrowLockFile(int fd, const FileRights& rights) {
    (void)rights.forWriters().applyTo(fd);
}

// Whether the lock file open as fd, of another user who may write the file, opens to the file's
// writers alone.
bool opensToWritersOnly(int fd, const FileRights& rights) {
    const std::optional<FileRights> lock = FileRights::of(fd);
    return lock && lock->grantsOnlyWritersOf(rights);
}

// What kind of entry info describes, as a message names it after "A" or "Your".
QString kindOf(const struct stat& info) {
    if (S_ISREG(info.st_mode)) {
        return QStringLiteral("file");
    }
    if (S_ISLNK(info.st_mode)) {
        return QStringLiteral("link");
    }
    if (S_ISDIR(info.st_mode)) {
        return QStringLiteral("folder");
    }
    return S_ISFIFO(info.st_mode) ? QStringLiteral("FIFO") : QStringLiteral("special file");
}

// Why what stands at the lock's name (info) cannot be the lock: what the saves then do, and what
// the user can do about it.
QString unusableLockText(const HeldFolder& folder, const QString& name, const SaveTarget& target,
                         const struct stat& info) {
    if (calls::keepsNoOwners(folder.fd())) {
        // Every file there shows the user and permissions the file system was mounted with: no
        // other user made it, and nobody can change what it allows.
        return QStringLiteral("The file system of the folder %1 keeps no owners or permissions "
                              "of its own: every file on it shows those it was mounted with "
                              "(%2, mode %3), which do not let you write the saves' lock %4, so "
                              "the saves of the file %5 go on without it: two programs that "
                              "save it at the same moment are not kept apart. Mounted so that "
                              "you may write its files, the saves there keep their lock again.")
            .arg(folder.path(), userText(info.st_uid),
                 QStringLiteral("%1").arg(info.st_mode & 07777, 4, 8, QLatin1Char('0')),
                 folder.shown(name), target.path);
    }
    const bool own = info.st_uid == ::geteuid();
    const QString what =
        own ? QStringLiteral("Your %1 holds the name %2").arg(kindOf(info), folder.shown(name))
            : QStringLiteral("A %1 of another user, %2, holds the name %3")
                  .arg(kindOf(info), userText(info.st_uid), folder.shown(name));
    const QString remedy =
        own ? QStringLiteral("Remove it: the saves there then keep their lock again.")
            : QStringLiteral("Once he (or the owner of the folder) has removed it, the saves there "
                             "keep their lock again.");
    return QStringLiteral("%1, where the saves of the file %2 keep their lock, which only the "
                          "users who may write that file may hold, so the saves of that file go on "
                          "without it: two programs that save it at the same moment are not kept "
                          "apart. %3")
        .arg(what, target.path, remedy);
}

// The lock file, open for writing; or, where what holds its name cannot be the lock (another
// user's entry, a link, no regular file, a lock this user may not open or that opens to users who
// may not write the file), why (refusal): the save then goes on without the lock, as where the
// file system offers none, so that nothing another user puts in the folder stops or slows it.
struct LockFile {
    Descriptor fd;
    QString refusal;
};

// Opens the lock file for writing, making it when there is none; never through a link.
LockFile openLockFile(const SaveTarget& target, const QString& name, const FileRights& rights) {
    const HeldFolder& folder = *target.folder;
    const QByteArray lockName = native(name);
    // Where the file system keeps no owners, the lock's owner and permissions are the mount's,
    // the same as the file's: no other user made it, nor can anyone narrow it; the lock is
    // taken as it stands, by whoever may open it for writing.
    const bool ownerless = calls::keepsNoOwners(folder.fd());
    const auto unusable = [&](const struct stat& info) {
        return LockFile{Descriptor(-1), unusableLockText(folder, name, target, info)};
    };
    for (;;) {
        struct stat info {};
        if (::fstatat(folder.fd(), lockName.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
            if (!S_ISREG(info.st_mode) || (!ownerless && !rights.mayWrite(info.st_uid))) {
                return unusable(info);
            }
            Descriptor fd(::openat(folder.fd(), lockName.constData(),
                                   O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
            if (fd.get() < 0) {
                if (errno == ENOENT || errno == ELOOP) {
                    continue; // removed, or another name put there, since the look
                }
                if (errno == EACCES) {
                    return unusable(info);
                }
                throw Exception(folder.shown(name) + QStringLiteral(": ") + qt_error_string(errno));
            }
            // What was opened is judged as well: it may have been put there since the look.
            if (::fstat(fd.get(), &info) != 0) {
                throw Exception(folder.shown(name) + QStringLiteral(": ") + qt_error_string(errno));
            }
            if (!S_ISREG(info.st_mode) || (!ownerless && !rights.mayWrite(info.st_uid))) {
                return unusable(info);
            }
            if (info.st_uid == ::geteuid()) {
                narrowLockFile(fd.get(), rights);
            } else if (!ownerless && !opensToWritersOnly(fd.get(), rights)) {
                return unusable(info);
            }
            return {std::move(fd), {}};
        }
        if (errno != ENOENT) {
            throw Exception(folder.shown(name) + QStringLiteral(": ") + qt_error_string(errno));
        }
        // Made for its owner alone, then opened to the users who may write the file: no other
        // user can open it in between.
        Descriptor fd(::openat(folder.fd(), lockName.constData(),
                               O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (fd.get() >= 0) {
            narrowLockFile(fd.get(), rights);
            return {std::move(fd), {}};
        }
        if (errno != EEXIST) {
            throw Exception(folder.failureText(errno));
        }
    }
}

// The signal that ends a thread's wait for a lock: its handler does nothing, and the wait returns
// EINTR.
int wakeSignal() {
    static const int signal = [] {
        const int chosen = SIGRTMAX - 2;
        struct sigaction action {};
        action.sa_handler = [](int) {};
        sigemptyset(&action.sa_mask);
        action.sa_flags = 0; // no restart: the wait returns
        ::sigaction(chosen, &action, nullptr);
        return chosen;
    }();
    return signal;
}

// A wait for the save byte of fd in the file's own queue of waiters, on a thread of its own, so
// that the caller's thread runs the wait hooks meanwhile; a wait in the queue is served before a
// later one.
class QueuedWait {
public:
    explicit QueuedWait(int fd) : fd_(fd) {
        (void)wakeSignal();
        thread_ = std::thread([this] {
            int error = EINTR;
            while (error == EINTR && !stop_) {
                error = calls::waitForByte(fd_, kSaveByte, F_WRLCK);
            }
            const std::lock_guard<std::mutex> guard(mutex_);
            result_ = error;
            done_ = true;
            ended_.notify_all();
        });
        handle_ = thread_.native_handle();
    }
    ~QueuedWait() { stop(); }
    QueuedWait(const QueuedWait&) = delete;
    QueuedWait& operator=(const QueuedWait&) = delete;

    // Whether the wait ended within `slice`.
    bool ended(std::chrono::milliseconds slice) {
        std::unique_lock<std::mutex> guard(mutex_);
        return ended_.wait_for(guard, slice, [this] { return done_; });
    }
    // 0 when the lock was taken, else the errno of the wait (EINTR: stopped).
    int result() const { return result_; }
    // Ends the wait (the lock may have been taken just before: result() tells).
    void stop() {
        if (!thread_.joinable()) {
            return;
        }
        stop_ = true;
        std::unique_lock<std::mutex> guard(mutex_);
        while (!done_) {
            ::pthread_kill(handle_, wakeSignal());
            ended_.wait_for(guard, std::chrono::milliseconds(2));
        }
        guard.unlock();
        thread_.join();
    }

private:
    int fd_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::condition_variable ended_;
    bool done_ = false;
    int result_ = 0;
    std::thread thread_;
    pthread_t handle_{};
};

// Takes the save byte of fd: 0, EAGAIN when the deadline passed first, or the errno of a lock
// that failed. Each slice of the wait runs the hooks.
int takeSaveByte(int fd, const SaveTarget& target, std::chrono::steady_clock::time_point deadline,
                 const std::function<void()>& between) {
    if (const int error = calls::lockByte(fd, kSaveByte, F_WRLCK); error != EAGAIN) {
        return error;
    }
    SaveWaitHook hook;
    {
        const std::lock_guard<std::mutex> guard(hooksLock);
        hook = waitHook();
    }
    QueuedWait wait(fd);
    for (;;) {
        if (wait.ended(std::chrono::milliseconds(20))) {
            return wait.result();
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            wait.stop();
            return wait.result() == 0 ? 0 : EAGAIN;
        }
        if (hook) {
            hook(target.path);
        }
        if (between) {
            between();
        }
    }
}

// Tells once in this run for each key (the folder, or the lock that cannot be held) that saves
// in the folder are not kept apart, and why.
void tellUnlocked(const HeldFolder& folder, const QString& key, const QString& why) {
    static std::mutex toldLock;
    static std::set<QString> told;
    {
        const std::lock_guard<std::mutex> guard(toldLock);
        if (!told.insert(key).second) {
            return;
        }
    }
    UnlockedFolderNotice notice;
    {
        const std::lock_guard<std::mutex> guard(hooksLock);
        notice = unlockedNotice();
    }
    if (notice) {
        // The notice names the folder itself: the sentence says why.
        notice(folder.path(), why);
    }
}

void tellNoLock(const HeldFolder& folder, int error) {
    const QString cause = offersNoLock(error)
                              ? QStringLiteral("offers no lock")
                              : QStringLiteral("refused a lock (%1)").arg(qt_error_string(error));
    tellUnlocked(folder, folder.path(),
                 QStringLiteral("Its file system %1, so two programs that save the same file in "
                                "it at the same moment are not kept apart.")
                     .arg(cause));
}

} // namespace

namespace {

// A lock file taken (held), or open without a lock to be had (noLock: the errno of the refusal),
// or not opened at all (refusal: why what holds its name cannot be the lock).
struct Taken {
    Descriptor fd;
    bool held = false;
    int noLock = 0;
    QString refusal;
};

// Takes the save byte of the lock file `name` in the folder open as `folder`, opened by `open`,
// waiting in its queue until the deadline (then SaveBusy). A lock file removed meanwhile (by the
// save that ended as this one opened it, or by hand) keeps no save out: the file under the name is
// opened again and taken.
Taken takeLockFile(int folder, const QByteArray& name, const std::function<LockFile()>& open,
                   const SaveTarget& target, std::chrono::steady_clock::time_point deadline,
                   const std::function<void()>& between) {
    for (;;) {
        LockFile lock = open();
        if (lock.fd.get() < 0) {
            return {Descriptor(-1), false, 0, std::move(lock.refusal)};
        }
        Descriptor& fd = lock.fd;
        int error = calls::lockByte(fd.get(), kPresenceByte, F_RDLCK);
        if (error == EAGAIN) {
            // The save that held it removes it now: the next one is made under the name.
            if (std::chrono::steady_clock::now() >= deadline) {
                raiseBusy(target);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        if (error == 0) {
            error = takeSaveByte(fd.get(), target, deadline, between);
            if (error == EAGAIN) {
                raiseBusy(target);
            }
        }
        if (error != 0) {
            return {std::move(fd), false, error, {}};
        }
        if (namesDescriptor(folder, name.constData(), fd.get())) {
            return {std::move(fd), true, 0, {}};
        }
    }
}

// Lets go of the lock file `name` (open as fd) in folder: removed while still held, and only when
// no other process has it open (a save waiting on it takes it next), its presence byte then being
// this save's alone; without a lock nothing it holds keeps a save out, and it goes with each save.
// Allocates nothing.
void releaseLockFile(int folder, const QByteArray& name, int fd, bool held) noexcept {
    if (fd < 0) {
        return;
    }
    try {
        const bool alone = !held || calls::lockByte(fd, kPresenceByte, F_WRLCK) == 0;
        if (alone && namesDescriptor(folder, name.constData(), fd)) {
            (void)calls::unlink(folder, name.constData());
        }
    } catch (...) {
    }
    ::close(fd);
}

// The name of the lock of this user's own saves of target in his runtime folder: the target's
// folder (its device and inode) and name, hashed, so that every program of his that saves the
// file, by whatever path, takes the same lock.
QByteArray privateLockName(const SaveTarget& target) {
    struct stat folder {};
    if (target.folder->status(&folder) != 0) {
        return {};
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(QByteArray::number(quint64(folder.st_dev)) + ':' +
                 QByteArray::number(quint64(folder.st_ino)) + ':');
    hash.addData(native(target.name));
    return ".krvsave-" + hash.result().toHex().left(32) + ".lock";
}

} // namespace

void SaveLock::takeOwnLock(std::chrono::steady_clock::time_point deadline,
                           const std::function<void()>& between) {
    const QString runtime = userPrivateFolder(&ownMissing_);
    if (runtime.isEmpty()) {
        return;
    }
    Descriptor folder(::open(QFile::encodeName(runtime).constData(),
                             O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    QByteArray name = privateLockName(target_);
    if (folder.get() < 0 || name.isEmpty()) {
        ownMissing_ = QStringLiteral("their lock in %1 could not be made (%2)")
                          .arg(runtime, qt_error_string(folder.get() < 0 ? errno : EINVAL));
        return;
    }
    const int at = folder.get();
    Taken taken = takeLockFile(
        at, name,
        [&] {
            return LockFile{Descriptor(::openat(at, name.constData(),
                                                O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600)),
                            {}};
        },
        target_, deadline, between);
    if (taken.fd.get() < 0) {
        ownMissing_ = QStringLiteral("their lock in %1 could not be made (%2)")
                          .arg(runtime, qt_error_string(errno));
        return;
    }
    ownFolder_ = folder.release();
    ownName_ = std::move(name);
    ownHeld_ = taken.held;
    ownFd_ = taken.fd.release();
}

SaveLock::SaveLock(const SaveTarget& target, const std::function<void()>& between)
    : target_(target), name_(native(savenames::lockName(target.name))) {
    const HeldFolder& folder = *target.folder;
    const QString name = savenames::lockName(target.name);
    const FileRights& rights = target.rights;
    const auto deadline = std::chrono::steady_clock::now() + lockWait.load();
    // This user's own programs save the file one at a time whatever stands in the shared folder.
    takeOwnLock(deadline, between);
    try {
        Taken taken = takeLockFile(
            folder.fd(), name_, [&] { return openLockFile(target, name, rights); }, target,
            deadline, between);
        if (taken.fd.get() < 0) {
            tellUnlocked(folder, folder.shown(name), taken.refusal);
        } else if (!taken.held) {
            // No lock to be had: the save goes on, and says once that saves here are not kept
            // apart.
            tellNoLock(folder, taken.noLock);
        }
        held_ = taken.held;
        fd_ = taken.fd.release();
        if (!held_ && !ownMissing_.isEmpty()) {
            // Nor the lock of his own: even his own programs may replace each other's saves.
            tellUnlocked(folder, QStringLiteral("private lock"),
                         QStringLiteral("Your own programs that save the same file at the same "
                                        "moment are not kept apart either: %1.")
                             .arg(ownMissing_));
        }
    } catch (...) {
        releaseLockFile(ownFolder_, ownName_, ownFd_, ownHeld_);
        if (ownFolder_ >= 0) {
            ::close(ownFolder_);
        }
        throw;
    }
}

SaveLock::~SaveLock() {
    releaseLockFile(target_.folder->fd(), name_, fd_, held_);
    releaseLockFile(ownFolder_, ownName_, ownFd_, ownHeld_);
    if (ownFolder_ >= 0) {
        ::close(ownFolder_);
    }
}

std::chrono::milliseconds replaceSaveLockWait(std::chrono::milliseconds wait) {
    return lockWait.exchange(wait);
}

SaveWaitHook replaceSaveWaitHook(SaveWaitHook hook) {
    const std::lock_guard<std::mutex> guard(hooksLock);
    return std::exchange(waitHook(), std::move(hook));
}

UnlockedFolderNotice replaceUnlockedFolderNotice(UnlockedFolderNotice notice) {
    const std::lock_guard<std::mutex> guard(hooksLock);
    return std::exchange(unlockedNotice(), std::move(notice));
}

} // namespace platform
