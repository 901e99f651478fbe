// A save says the true cause of what stops it or leaves it unguarded: the error the system gave
// (descriptors run out is no loop of links), a folder of the user's own that he made read-only,
// a file system that keeps no owners (no other user is blamed), and a user whose programs have no
// private place for their lock, which another user squatted. Parts run as another user (nobody)
// in a forked child; the tests take root.
#include "platform/RuntimeFolder.h"
#include "platform/SaveHooks.h"
#include "platform/save/FileWrite.h"
#include "platform/save/SaveCalls.h"
#include "platform/save/SaveLock.h"
#include "support/ForeignNames.h"
#include "support/WithoutRoot.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <gtest/gtest.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

namespace {

using testsupport::kOtherUser;

bool Write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

bool GiveTo(const QString& path, uid_t owner, gid_t group, mode_t mode) {
    const QByteArray native = QFile::encodeName(path);
    return ::chown(native.constData(), owner, group) == 0 && ::chmod(native.constData(), mode) == 0;
}

class SaveCauses : public testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0) {
            GTEST_SKIP() << "another user's files take root";
        }
        ASSERT_TRUE(dir.isValid());
        ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    }

    QTemporaryDir dir;
};

// With descriptors running out at every step of a save in turn, each failure gives the system's
// words for it, never "Too many levels of symbolic links".
TEST_F(SaveCauses, DescriptorsRunningOutAreSaidAsTheSystemSaysIt) {
    const QString target = dir.filePath(Q("out.txt"));
    ASSERT_TRUE(Write(target, "old"));
    const std::string problems = testsupport::runInChildAs(0, 0, {}, [&] {
        std::string found;
        struct rlimit was {};
        ::getrlimit(RLIMIT_NOFILE, &was);
        const rlim_t open = rlim_t(QDir(Q("/proc/self/fd")).entryList(QDir::Files).size());
        int failed = 0;
        for (rlim_t limit = open; limit < open + 60; ++limit) {
            struct rlimit lower = was;
            lower.rlim_cur = limit;
            ::setrlimit(RLIMIT_NOFILE, &lower);
            QString told;
            try {
                (void)platform::replaceFileContents(target, "new");
            } catch (const std::exception& e) {
                told = QString::fromUtf8(e.what());
            }
            ::setrlimit(RLIMIT_NOFILE, &was);
            if (told.isEmpty()) {
                continue;
            }
            ++failed;
            if (told.contains(qt_error_string(ELOOP)) || !told.contains(qt_error_string(EMFILE))) {
                found +=
                    "with " + std::to_string(limit - open) + " left: " + told.toStdString() + "\n";
            }
        }
        return failed == 0 ? std::string("no save failed") : found;
    });
    EXPECT_EQ(problems, "");
}

// A folder of the user's own that he set to 0500 is said to be his and read-only, not another
// user's.
TEST_F(SaveCauses, AFolderOfHisOwnMadeReadOnlyIsSaidToBeHis) {
    const QString folder = dir.filePath(Q("his"));
    ASSERT_EQ(::mkdir(QFile::encodeName(folder).constData(), 0700), 0);
    ASSERT_TRUE(GiveTo(folder, kOtherUser, kOtherUser, 0500));
    const std::string told = testsupport::runInChildAs(kOtherUser, kOtherUser, {}, [&] {
        (void)platform::replaceFileContents(folder + Q("/new.txt"), "new");
        return std::string("saved");
    });
    EXPECT_NE(told.find("it is your own folder, and its permissions (mode 0500) make it read-only"),
              std::string::npos)
        << told;
    EXPECT_EQ(told.find("belongs to"), std::string::npos) << told;
}

int OnFat(int, struct statfs* info) {
    *info = {};
    info->f_type = 0x4d44;
    return 0;
}

// A FAT stick mounted for two users (the owner 4242 and nobody, in nobody's group, umask 002):
// every file shows the owner and mode 0775, the lock left by the owner's save among them. The
// other user's save takes that lock and blames no other user.
TEST_F(SaveCauses, OnAFileSystemWithoutOwnersNoOtherUserIsBlamed) {
    const QString folder = dir.filePath(Q("stick"));
    const QString target = folder + Q("/out.txt");
    const QString lock = folder + Q("/.out.txt.krvsave-lock");
    const QString temp = dir.filePath(Q("tmp"));
    ASSERT_EQ(::mkdir(QFile::encodeName(folder).constData(), 0700), 0);
    ASSERT_EQ(::mkdir(QFile::encodeName(temp).constData(), 0700), 0);
    ASSERT_TRUE(GiveTo(folder, 4242, kOtherUser, 0775));
    ASSERT_TRUE(GiveTo(temp, 0, 0, 01777));
    for (const QString& file : {target, lock}) {
        ASSERT_TRUE(Write(file, "old"));
        ASSERT_TRUE(GiveTo(file, 4242, kOtherUser, 0775));
    }
    const std::string told = testsupport::runInChildAs(kOtherUser, kOtherUser, {kOtherUser}, [&] {
        qputenv("TMPDIR", QFile::encodeName(temp));
        std::string notices;
        (void)platform::replaceUnlockedFolderNotice(
            [&](const QString&, const QString& why) { notices += why.toStdString() + "\n"; });
        (void)platform::replaceFileSystemCall(&OnFat);
        const platform::SaveLock taken(platform::targetToSave(target));
        return std::string(taken.held() ? "held" : "not held") + "\n" + notices;
    });
    EXPECT_EQ(told, "held\n");
    EXPECT_EQ(told.find("of another user"), std::string::npos);
}

// The private lock of the user's own saves with no runtime folder (XDG_RUNTIME_DIR unset), where
// another user made the fallback's name in the temporary folder first and holds the shared
// lock's name in a folder everyone may write: the user's two saves of the file are still kept
// apart, by a private folder under his home; where his home is not his either, the save says
// that his programs are not kept apart.
TEST_F(SaveCauses, ASquattedRuntimeFolderLeavesTheUsersProgramsApartOrSaysSo) {
    const QString temp = dir.filePath(Q("tmp"));
    const QString shared = dir.filePath(Q("shared"));
    const QString target = shared + Q("/out.txt");
    ASSERT_EQ(testsupport::makeSharedFolder(temp), "");
    ASSERT_EQ(testsupport::makeSharedFolder(shared), "");
    const QString squat = temp + Q("/ovik-krv-tessel-0");
    ASSERT_EQ(::mkdir(QFile::encodeName(squat).constData(), 0700), 0);
    ASSERT_TRUE(GiveTo(squat, kOtherUser, kOtherUser, 0700));
    ASSERT_EQ(testsupport::plantForeignFile(shared + Q("/.out.txt.krvsave-lock"), "", 0600), "");
    for (const bool homeIsHis : {true, false}) {
        SCOPED_TRACE(homeIsHis ? "his home" : "a home not his");
        const QString home = dir.filePath(homeIsHis ? Q("home") : Q("other-home"));
        ASSERT_EQ(::mkdir(QFile::encodeName(home).constData(), 0700), 0);
        if (!homeIsHis) {
            ASSERT_TRUE(GiveTo(home, kOtherUser, kOtherUser, 0777));
        }
        const std::string told = testsupport::runInChildAs(0, 0, {}, [&] {
            qunsetenv("XDG_RUNTIME_DIR");
            qunsetenv("XDG_CACHE_HOME");
            qputenv("TMPDIR", QFile::encodeName(temp));
            qputenv("HOME", QFile::encodeName(home));
            std::string notices;
            (void)platform::replaceUnlockedFolderNotice(
                [&](const QString&, const QString& why) { notices += why.toStdString() + "\n"; });
            const testsupport::ShortLockWait shortWait;
            const platform::SaveLock first(platform::targetToSave(target));
            std::string second = "the second save went on";
            try {
                const platform::SaveLock another(platform::targetToSave(target));
            } catch (const platform::SaveBusy&) {
                second = "the second save waited";
            }
            return second + "\n" + notices;
        });
        EXPECT_NE(told.find(homeIsHis ? "the second save waited" : "the second save went on"),
                  std::string::npos)
            << told;
        const bool said = told.find("Your own programs that save the same file at the same "
                                    "moment are not kept apart either") != std::string::npos;
        EXPECT_EQ(said, !homeIsHis) << told;
    }
}

} // namespace
