// The lock of the saves of one file: saves that wait for it take it in the order they came.
#include "platform/save/SaveLock.h"
#include "platform/RuntimeFolder.h"
#include "platform/save/FileWrite.h"

#include <QDir>
#include <QStringList>

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {

// The locks of the user's own saves in his runtime folder.
QStringList ownLocks() {
    const QDir runtime(platform::userRuntimeFolder());
    QStringList paths;
    for (const QString& name :
         runtime.entryList({QStringLiteral(".krvsave-*.lock")}, QDir::Files | QDir::Hidden)) {
        paths << runtime.filePath(name);
    }
    return paths;
}

// How many lock requests wait in the system's queues of the files at paths (/proc/locks lists
// each under the lock it waits for, after "->").
int waitingOn(const QStringList& paths) {
    QList<QByteArray> inodes;
    for (const QString& path : paths) {
        struct stat info {};
        if (::stat(QFile::encodeName(path).constData(), &info) == 0) {
            inodes << ":" + QByteArray::number(qulonglong(info.st_ino)) + " ";
        }
    }
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly)) {
        return -1;
    }
    int waiting = 0;
    for (const QByteArray& line : locks.readAll().split('\n')) {
        if (line.contains("->") &&
            std::any_of(inodes.begin(), inodes.end(),
                        [&](const QByteArray& inode) { return line.contains(inode); })) {
            ++waiting;
        }
    }
    return waiting;
}

// Waits (generously) until what() holds.
bool eventually(const std::function<bool()>& what) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!what()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

} // namespace

// Three saves wait for the lock a first save holds, each coming once the one before waits in the
// system's queue (of the shared lock, or of the user's own): as each save ends, the one that came
// first of those left takes the lock. No lock file stays.
TEST(SaveLockQueue, WaitingSavesTakeTheLockInTheOrderTheyCame) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString target = dir.filePath(QStringLiteral("out.xlsx"));
    const QString lockFile = dir.filePath(QStringLiteral(".out.xlsx.krvsave-lock"));
    const auto previous = platform::replaceSaveLockWait(std::chrono::minutes(2));
    std::mutex orderLock;
    std::vector<int> order;
    std::vector<std::thread> waiters;
    {
        const platform::SaveLock first(platform::targetToSave(target));
        for (int n = 1; n <= 3; ++n) {
            waiters.emplace_back([&, n] {
                const platform::SaveLock mine(platform::targetToSave(target));
                const std::lock_guard<std::mutex> guard(orderLock);
                order.push_back(n);
            });
            ASSERT_TRUE(eventually([&] { return waitingOn(ownLocks() << lockFile) == n; }))
                << "save " << n << " never waited";
        }
    }
    for (std::thread& waiter : waiters) {
        waiter.join();
    }
    platform::replaceSaveLockWait(previous);
    EXPECT_EQ(order, std::vector<int>({1, 2, 3}));
    EXPECT_FALSE(QFile::exists(lockFile)) << "the last save leaves the lock file";
    EXPECT_EQ(ownLocks(), QStringList()) << "the last save leaves its own lock";
}
