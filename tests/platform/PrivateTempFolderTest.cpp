/*
 * Tests a folder class that makes a private folder under a root and removes it, with everything in
 * it, when it is destroyed, and a sweep that removes folders no running program holds any more.
 * The first test checks the folder's mode, owner, name length and resolved parent, and that
 * removal drops links inside it without touching what they name. The second runs only when a name
 * can be given to another user, and checks that a root reached through that user's link is refused
 * and left unswept. The third forks owner processes, kills some, and checks which leftover names
 * the sweep removes.
 */
#include "platform/PrivateTempFolder.h"

#include "support/ForeignNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Nine characters long; with the six the folder adds, every made name is 15 characters.
const QString kPrefix = QStringLiteral("krv-test-");

// An ASSERT in a void helper returns only from the helper, so a failed open marks the test failed
// but the caller goes on.
void writeFile(const QString& path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write("a copy of a workbook");
}

// Whether the name is there, a link as much as what it names.
bool present(const QString& path) {
    // lstat does not follow a final link, so a link whose target is gone still counts as present;
    // a name counts as gone only when the name itself is removed.
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

// A program that made a private folder in a process of its own and runs until it is killed.
class OwnerProcess {
public:
    // The child makes the folder and writes its path into the pipe, and the parent blocks in
    // readLine until that line arrives, so path() is known only once the folder and its file
    // exist. The child never returns: it pauses until SIGKILL, which skips the folder's destructor
    // and leaves the folder behind, as a killed program would.
    explicit OwnerProcess(const QString& root) {
        int ready[2];
        EXPECT_EQ(::pipe(ready), 0);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            const platform::PrivateTempFolder folder(root, kPrefix);
            // Gives the sweep content it must either keep or remove along with the folder.
            QFile(folder.filePath(QStringLiteral("book.xlsx"))).open(QIODevice::WriteOnly);
            const QByteArray path = QFile::encodeName(folder.path()) + '\n';
            (void)!::write(ready[1], path.constData(), size_t(path.size()));
            for (;;) {
                ::pause();
            }
        }
        ::close(ready[1]);
        QFile answer;
        EXPECT_TRUE(answer.open(ready[0], QIODevice::ReadOnly, QFileDevice::AutoCloseHandle));
        // trimmed() drops the newline the child wrote to end the line.
        path_ = QFile::decodeName(answer.readLine().trimmed());
    }
    // Ends the child even when an assertion leaves the test early, so no forked process outlives
    // it.
    ~OwnerProcess() { kill(); }
    OwnerProcess(const OwnerProcess&) = delete;
    OwnerProcess& operator=(const OwnerProcess&) = delete;

    QString path() const { return path_; }
    // waitpid reaps the child so it does not stay as a zombie; setting pid_ to -1 makes later
    // calls, including the destructor's, do nothing.
    void kill() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
    }

private:
    pid_t pid_ = -1;
    QString path_;
};

// The folder is this user's alone, at its real path, and goes with everything in it, a read-only
// folder's content too; what a link in it names stays.
TEST(PrivateTempFolder, IsTheUsersAloneAndGoesWithEverythingInItButWhatItsLinksName) {
    QTemporaryDir base;
    const QString root = base.filePath(QStringLiteral("root"));
    const QString linkToRoot = base.filePath(QStringLiteral("link"));
    const QString outside = base.filePath(QStringLiteral("outside"));
    ASSERT_TRUE(QDir().mkpath(root));
    ASSERT_TRUE(QDir().mkpath(outside));
    ASSERT_TRUE(QFile::link(root, linkToRoot));
    writeFile(outside + QStringLiteral("/kept"));

    QString path;
    {
        const platform::PrivateTempFolder folder(linkToRoot, kPrefix);
        ASSERT_TRUE(folder.isValid()) << folder.errorString().toStdString();
        path = folder.path();
        EXPECT_EQ(QFileInfo(path).absolutePath(), QFileInfo(root).canonicalFilePath());
        EXPECT_TRUE(QFileInfo(path).fileName().startsWith(kPrefix));
        // With this prefix: 9 + 6 = 15 characters.
        EXPECT_EQ(QFileInfo(path).fileName().size(), kPrefix.size() + 6);
        struct stat st {};
        ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        // The 07777 mask keeps the set-id and sticky bits as well, so the mode must be exactly
        // 0700 with nothing extra.
        EXPECT_EQ(st.st_mode & 07777, mode_t(S_IRWXU));
        EXPECT_EQ(st.st_uid, ::geteuid());
        // A second folder in the same root, destroyed at the end of this statement, must get a
        // different name.
        EXPECT_NE(platform::PrivateTempFolder(root, kPrefix).path(), path);

        ASSERT_TRUE(QDir().mkpath(folder.filePath(QStringLiteral("profile/user/config"))));
        writeFile(folder.filePath(QStringLiteral("profile/user/config/registry.xcd")));
        ASSERT_TRUE(QDir().mkpath(folder.filePath(QStringLiteral("locked"))));
        writeFile(folder.filePath(QStringLiteral("locked/file")));
        // With no write permission on locked, its file cannot be unlinked as it stands, yet the
        // destructor must still remove both.
        ASSERT_TRUE(QFile::setPermissions(folder.filePath(QStringLiteral("locked")),
                                          QFile::ReadOwner | QFile::ExeOwner));
        // Links to a folder and to a file outside; removal must delete the links and not descend
        // into or delete their targets.
        ASSERT_TRUE(QFile::link(outside, folder.filePath(QStringLiteral("to-folder"))));
        ASSERT_TRUE(QFile::link(outside + QStringLiteral("/kept"),
                                folder.filePath(QStringLiteral("to-file"))));
    }
    EXPECT_FALSE(present(path));
    EXPECT_TRUE(QFile::exists(outside + QStringLiteral("/kept")));
    // The Hidden flag makes the check also catch leftover dot-files in root.
    EXPECT_TRUE(QDir(root).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));

    const platform::PrivateTempFolder missing(base.filePath(QStringLiteral("none")), kPrefix);
    EXPECT_FALSE(missing.isValid());
    // The error text is the system's message for ENOENT, in the local encoding.
    EXPECT_EQ(missing.errorString(), QString::fromLocal8Bit(std::strerror(ENOENT)));
}

// A temporary root reached through another user's link among its folders, in a shared folder, is
// not used: the folder is refused naming the link and its owner, nothing is made where the link
// leads, and a sweep there removes nothing.
TEST(PrivateTempFolder, NoFolderIsMadeThroughAnotherUsersLink) {
    if (!testsupport::canGiveNamesAway()) {
        GTEST_SKIP() << "giving a link to another user needs root";
    }
    QTemporaryDir base;
    const QString shared = base.filePath(QStringLiteral("shared"));
    const QString victim = base.filePath(QStringLiteral("victim"));
    ASSERT_EQ(testsupport::makeSharedFolder(shared), "");
    ASSERT_TRUE(QDir().mkpath(victim + QStringLiteral("/tmp")));
    // Named like a leftover folder, with six characters after the prefix; a sweep that followed
    // the link would take it.
    const QString left = victim + QStringLiteral("/tmp/") + kPrefix + QStringLiteral("Killed");
    ASSERT_TRUE(QDir().mkpath(left));
    const QString link = shared + QStringLiteral("/dir");
    ASSERT_EQ(testsupport::plantForeignLink(link, victim), "");

    const platform::PrivateTempFolder folder(link + QStringLiteral("/tmp"), kPrefix);
    EXPECT_FALSE(folder.isValid());
    EXPECT_TRUE(testsupport::refusesForeignName(folder.errorString(), link))
        << folder.errorString().toStdString();
    // The sweep goes through the same foreign link; the listing below must still hold only the
    // leftover.
    platform::removeAbandonedTempFolders(link + QStringLiteral("/tmp"), {kPrefix});
    EXPECT_EQ(
        QDir(victim + QStringLiteral("/tmp")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
        QStringList{QFileInfo(left).fileName()});
}

// A sweep removes the folders whose owner was killed, also one an older program left unlocked,
// and nothing else named like them.
TEST(PrivateTempFolder, ASweepRemovesOnlyTheFoldersOfThisUsersKilledPrograms) {
    QTemporaryDir root;
    QTemporaryDir outside;
    writeFile(outside.filePath(QStringLiteral("kept")));
    const auto at = [&root](const char* name) { return root.filePath(QString::fromLatin1(name)); };

    // Its folder is left behind when the child is killed; the link inside it must not lead the
    // sweep to remove outside/kept.
    OwnerProcess killed(root.path());
    ASSERT_TRUE(QFile::link(outside.path(), killed.path() + QStringLiteral("/to-outside")));
    killed.kill();
    OwnerProcess running(root.path());
    // Held by this test process itself, which is still running, so the sweep must keep it.
    const platform::PrivateTempFolder here(root.path(), kPrefix);
    // Has the right name length but no process made it; the sweep removes it too.
    ASSERT_TRUE(QDir().mkpath(at("krv-test-Unlck9/profile/user")));
    writeFile(at("krv-test-Unlck9/profile/user/file"));
    ASSERT_TRUE(QFile::link(outside.path(), at("krv-test-Link00")));
    writeFile(at("krv-test-File00"));
    // Five and seven characters after the prefix, a dot among the six, and a different prefix:
    // none may be removed.
    for (const char* name :
         {"krv-test-abc12", "krv-test-abc1234", "krv-test-ab.c12", "krv-else-abc123"}) {
        ASSERT_TRUE(QDir().mkpath(at(name)));
    }
    // Another user's folder can be made only as root.
    const bool otherUser = ::geteuid() == 0;
    if (otherUser) {
        ASSERT_TRUE(QDir().mkpath(at("krv-test-Other0")));
        // Gives the folder to a uid other than this process's, so the sweep must keep another
        // user's folder.
        ASSERT_EQ(::chown(QFile::encodeName(at("krv-test-Other0")).constData(), 65534, 65534), 0);
    }

    // The first prefix matches nothing here; each prefix is swept on its own.
    platform::removeAbandonedTempFolders(root.path(), {QStringLiteral("krv-none-"), kPrefix});

    struct Case {
        QString path;
        bool removed;
    };
    std::vector<Case> cases = {
        {killed.path(), true},
        {at("krv-test-Unlck9"), true},
        {running.path(), false},
        {here.path(), false},
        {at("krv-test-Link00"), false},
        {at("krv-test-File00"), false},
        {at("krv-test-abc12"), false},
        {at("krv-test-abc1234"), false},
        {at("krv-test-ab.c12"), false},
        {at("krv-else-abc123"), false},
        {outside.filePath(QStringLiteral("kept")), false},
    };
    if (otherUser) {
        cases.push_back({at("krv-test-Other0"), false});
    }
    for (const auto& c : cases) {
        EXPECT_EQ(present(c.path), !c.removed) << c.path.toStdString();
    }
    EXPECT_TRUE(QFile::exists(running.path() + QStringLiteral("/book.xlsx")));
    EXPECT_TRUE(QFileInfo(at("krv-test-Link00")).isSymLink());

    running.kill();
    // Once its owner is killed the running folder goes too, while here, still held in this
    // process, stays.
    platform::removeAbandonedTempFolders(root.path(), {kPrefix});
    EXPECT_FALSE(present(running.path()));
    EXPECT_TRUE(present(here.path()));
}

} // namespace
