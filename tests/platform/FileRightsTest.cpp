// The rights a save gives a file, as the kernel answers each user: a new file gets what the
// kernel gives any new file in its folder (its default list, else the umask), whichever writer
// makes it; and while a file takes its rights, nobody gains for a moment what the end state does
// not give him. The users are root (the tests take root), "daemon" (1:1) and "nobody" (65534).
#include "platform/FileRights.h"
#include "platform/save/FileWrite.h"
#include "platform/save/SaveCalls.h"
#include "support/AccessOfUsers.h"
#include "support/WithoutRoot.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <acl/libacl.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <optional>
#include <pwd.h>
#include <string>
#include <sys/acl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

struct User {
    const char* name;
    uid_t uid;
    gid_t gid;
};
const User kDaemon{"daemon", 1, 1};
const User kNobody{"nobody", 65534, 65534};

// What user may do with the file at path, as the kernel answers a process of his: "rw", "r-",
// "-w" or "--".
std::string AccessOf(const User& user, const QString& path) {
    return testsupport::accessOf(user.uid, user.gid, {user.gid}, path);
}

std::string Access(const QString& path) {
    return std::string("daemon:") + AccessOf(kDaemon, path) + " nobody:" + AccessOf(kNobody, path);
}

// The access control list of path as text (the mode's three entries where it has no other).
std::string ListOf(const QString& path) {
    acl_t acl = acl_get_file(QFile::encodeName(path).constData(), ACL_TYPE_ACCESS);
    if (acl == nullptr) {
        return "none";
    }
    char* text = acl_to_any_text(acl, nullptr, ',', TEXT_ABBREVIATE);
    std::string result = text != nullptr ? text : "?";
    acl_free(text);
    acl_free(acl);
    return result;
}

class FileRightsTest : public testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0) {
            GTEST_SKIP() << "asking other users' processes takes root";
        }
        struct passwd* daemon = ::getpwnam("daemon");
        if (daemon == nullptr || daemon->pw_uid != 1 || daemon->pw_gid != 1) {
            GTEST_SKIP() << "the system's user daemon (1:1) is needed";
        }
        ASSERT_TRUE(dir.isValid());
        ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    }

    QString Folder(const char* folderDefault) {
        const QString folder = dir.filePath(QString::number(++folders));
        EXPECT_EQ(::mkdir(QFile::encodeName(folder).constData(), 0755), 0);
        if (folderDefault != nullptr) {
            EXPECT_TRUE(testsupport::setAccessList(folder, folderDefault, ACL_TYPE_DEFAULT))
                << folderDefault;
        }
        return folder;
    }

    QTemporaryDir dir;
    int folders = 0;
};

// Each writer of a new file (the settings, an output workbook: replaceFileContents and the
// save's temporary file) leaves it as the kernel leaves a file made there with open(0666): the
// same list, and the same access for each user.
TEST_F(FileRightsTest, ANewFileGetsWhatTheKernelGivesANewFileInItsFolder) {
    const struct {
        const char* name;
        const char* folderDefault;
        mode_t umask;
    } cases[] = {
        {"no default list, umask 022", nullptr, 022},
        {"no default list, umask 077", nullptr, 077},
        {"a private default list", "u::rwx,g::---,o::---", 022},
        {"a default list naming daemon", "u::rwx,u:1:rw-,g::---,m::rwx,o::---", 022},
        {"a default list naming nobody's group, others read",
         "u::rwx,g::r-x,g:65534:rwx,m::rwx,o::r-x", 077},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = Folder(c.folderDefault);
        const mode_t previous = ::umask(c.umask);
        const QString kernels = folder + Q("/kernels");
        const int fd = ::open(QFile::encodeName(kernels).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        ASSERT_GE(fd, 0);
        ::close(fd);
        const QString saved = folder + Q("/saved");
        try {
            (void)platform::replaceFileContents(saved, "contents");
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
        ::umask(previous);
        EXPECT_EQ(ListOf(saved), ListOf(kernels));
        EXPECT_EQ(Access(saved), Access(kernels));
    }
}

// The calls that give a file its rights, each followed by a look at what every user may then
// do with the file.
std::vector<std::string>& States() {
    static std::vector<std::string> states;
    return states;
}
QString& Watched() {
    static QString path;
    return path;
}
platform::ModeCall& RealMode() {
    static platform::ModeCall call = nullptr;
    return call;
}
platform::OwnerCall& RealOwner() {
    static platform::OwnerCall call = nullptr;
    return call;
}
platform::ListCall& RealList() {
    static platform::ListCall call = nullptr;
    return call;
}
void Look() {
    States().push_back(Access(Watched()));
}
int WatchedMode(int fd, mode_t mode) {
    const int result = RealMode()(fd, mode);
    Look();
    return result;
}
int WatchedOwner(int fd, uid_t owner, gid_t group) {
    const int result = RealOwner()(fd, owner, group);
    Look();
    return result;
}
int WatchedList(int fd, void* acl) {
    const int result = RealList()(fd, acl);
    Look();
    return result;
}

// Whether the access `state` gives each user is within what `end` gives him.
bool Within(const std::string& state, const std::string& end) {
    for (size_t at = 0; at < state.size(); ++at) {
        if (state[at] != '-' && state[at] != end[at]) {
            return false;
        }
    }
    return true;
}

// A team file whose list narrows its own group below the mask (g::---, m::rw-), and others of
// that kind: between the calls that give a fresh 0600 file those rights (or narrow a wider one),
// no user may do anything the end state does not let him do.
TEST_F(FileRightsTest, NobodyGainsForAMomentWhatTheEndStateDoesNotGive) {
    const struct {
        const char* name;
        mode_t mode; // the file's mode before it takes the rights
        const char* rights;
        gid_t group;
    } cases[] = {
        {"the group below the mask", 0600, "u::rw-,u:65534:rw-,g::---,m::rw-,o::---", 1},
        {"the group read only, nobody writes", 0600, "u::rw-,u:65534:rw-,g::r--,m::rw-,o::---", 1},
        {"a wide file narrowed to its owner's group", 0666, "u::rw-,g::---,o::---", 1},
        {"a wide file narrowed to a named user", 0666, "u::rw-,u:1:r--,g::---,m::r--,o::---", 0},
    };
    RealMode() = platform::replaceModeCall(&WatchedMode);
    RealOwner() = platform::replaceOwnerCall(&WatchedOwner);
    RealList() = platform::replaceListCall(&WatchedList);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = Folder(nullptr);
        const QString model = folder + Q("/model");
        QFile(model).open(QIODevice::WriteOnly);
        ASSERT_EQ(::chown(QFile::encodeName(model).constData(), 0, c.group), 0);
        ASSERT_TRUE(testsupport::setAccessList(model, c.rights, ACL_TYPE_ACCESS));
        const std::optional<platform::FileRights> rights =
            platform::FileRights::at(AT_FDCWD, QFile::encodeName(model).constData(), false);
        ASSERT_TRUE(rights.has_value());
        Watched() = folder + Q("/file");
        const int fd = ::open(QFile::encodeName(Watched()).constData(),
                              O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::fchmod(fd, c.mode), 0);
        States().clear();
        const bool applied = rights->applyTo(fd);
        ::close(fd);
        EXPECT_TRUE(applied);
        const std::string end = Access(Watched());
        EXPECT_EQ(end, Access(model));
        EXPECT_EQ(ListOf(Watched()), ListOf(model));
        for (const std::string& state : States()) {
            EXPECT_TRUE(Within(state, end)) << "for a moment " << state << ", at the end " << end;
        }
    }
    platform::replaceModeCall(RealMode());
    platform::replaceOwnerCall(RealOwner());
    platform::replaceListCall(RealList());
}

} // namespace
