#include "platform/save/FileWrite.h"
#include "platform/Exception.h"
#include "platform/FailingUnlink.h"
#include "platform/FileAccess.h"
#include "platform/SaveHooks.h"
#include "support/FileSizeLimit.h"
#include "support/ForeignNames.h"
#include "support/NonRegularFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using platform::resolveSaveTarget;

class SaveTargets : public ::testing::Test {
protected:
    QString path(const QString& name) const { return dir.filePath(name); }
    static platform::SaveTarget at(const QString& path) {
        return platform::resolveSaveTarget(path);
    }
    void link(const QString& target, const QString& name) const {
        ASSERT_TRUE(QFile::link(target, path(name))) << name.toStdString();
    }
    QTemporaryDir dir;
};

TEST_F(SaveTargets, ALinkIsFollowedToTheFileAtTheEndOfItsChain) {
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("data")));
    QFile file(path(QStringLiteral("data/book.krvc")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    link(QStringLiteral("data/book.krvc"), QStringLiteral("relative"));
    link(path(QStringLiteral("relative")), QStringLiteral("chain"));
    link(QStringLiteral("data/new.krvc"), QStringLiteral("dangling"));

    const struct {
        const char* name;
        const char* target;
    } cases[] = {
        {"data/book.krvc", "data/book.krvc"}, // no link: the path itself
        {"missing.krvc", "missing.krvc"},     // a new file
        {"relative", "data/book.krvc"},       // read from the link's folder
        {"chain", "data/book.krvc"},
        {"dangling", "data/new.krvc"}, // the file the link names is created
    };
    for (const auto& c : cases) {
        const platform::SaveTarget target = resolveSaveTarget(path(QString::fromUtf8(c.name)));
        EXPECT_FALSE(target.failed()) << c.name;
        EXPECT_EQ(QDir::cleanPath(target.path), path(QString::fromUtf8(c.target))) << c.name;
    }
}

TEST_F(SaveTargets, ALoopOfLinksIsAFailureNamingTheReason) {
    link(path(QStringLiteral("b")), QStringLiteral("a"));
    link(path(QStringLiteral("a")), QStringLiteral("b"));
    const platform::SaveTarget target = resolveSaveTarget(path(QStringLiteral("a")));
    EXPECT_TRUE(target.failed());
    EXPECT_EQ(target.error, ELOOP);
    EXPECT_FALSE(target.errorText.isEmpty());
}

// In a folder with the sticky bit that everyone may write (/tmp), a link is followed only when it
// belongs to this user or to the folder's owner: another user's link there is refused and named,
// wherever it comes in the chain. Elsewhere anyone's link is followed.
TEST_F(SaveTargets, AnotherUsersLinkInASharedStickyFolderIsNotFollowed) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "giving a link to another user needs root";
    }
    constexpr uid_t kOther = 65534;
    const auto folder = [&](const char* name, mode_t mode, uid_t owner) {
        const QByteArray native = QFile::encodeName(path(QString::fromUtf8(name)));
        ASSERT_EQ(::mkdir(native.constData(), 0700), 0) << name;
        ASSERT_EQ(::chmod(native.constData(), mode), 0) << name;
        ASSERT_EQ(::chown(native.constData(), owner, owner), 0) << name;
    };
    folder("shared", 01777, 0);      // like /tmp
    folder("theirs", 01777, kOther); // a shared folder another user owns
    folder("open", 0777, 0);         // everyone may write, no sticky bit
    folder("sticky", 01755, 0);      // sticky, but only its owner writes
    folder("data", 0755, 0);
    QFile file(path(QStringLiteral("data/book.krvc")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const QString real = path(QStringLiteral("data/book.krvc"));
    const auto ownedLink = [&](const QString& target, const char* name, uid_t owner) {
        link(target, QString::fromUtf8(name));
        ASSERT_EQ(
            ::lchown(QFile::encodeName(path(QString::fromUtf8(name))).constData(), owner, owner), 0)
            << name;
    };
    ownedLink(real, "shared/foreign", kOther);
    ownedLink(real, "shared/mine", 0);
    ownedLink(real, "theirs/owners", kOther);
    ownedLink(real, "open/foreign", kOther);
    ownedLink(real, "sticky/foreign", kOther);
    ownedLink(path(QStringLiteral("shared/foreign")), "shared/chain", 0);
    ownedLink(path(QStringLiteral("data/new.krvc")), "shared/dangling", kOther);
    // A link of a user who may write the file it leads to is his to make: it is followed.
    const QString everyones = path(QStringLiteral("data/everyones.krvc"));
    ASSERT_TRUE(QFile(everyones).open(QIODevice::WriteOnly));
    ASSERT_EQ(::chmod(QFile::encodeName(everyones).constData(), 0666), 0);
    ownedLink(everyones, "open/writer", kOther);

    const struct {
        const char* name;
        const char* refused; // the link named in the failure; nullptr: followed to the file
    } cases[] = {
        {"shared/foreign", "shared/foreign"},
        {"shared/dangling", "shared/dangling"},
        {"shared/chain", "shared/foreign"}, // the own link is followed, the foreign one is not
        {"shared/mine", nullptr},
        // In every folder, not only in shared sticky ones, and whoever owns the folder.
        {"theirs/owners", "theirs/owners"},
        {"open/foreign", "open/foreign"},
        {"sticky/foreign", "sticky/foreign"},
        {"open/writer", nullptr},
    };
    for (const auto& c : cases) {
        const platform::SaveTarget target = resolveSaveTarget(path(QString::fromUtf8(c.name)));
        if (c.refused == nullptr) {
            EXPECT_FALSE(target.failed()) << c.name << ": " << target.errorText.toStdString();
            EXPECT_EQ(QDir::cleanPath(target.path),
                      QString::fromUtf8(c.name) == QStringLiteral("open/writer") ? everyones : real)
                << c.name;
            continue;
        }
        const QString link = path(QString::fromUtf8(c.refused));
        EXPECT_EQ(target.error, EACCES) << c.name;
        EXPECT_EQ(target.path, link) << c.name;
        EXPECT_TRUE(target.errorText.contains(link)) << target.errorText.toStdString();
        EXPECT_TRUE(target.errorText.startsWith(QStringLiteral("A link of another user")) &&
                    target.errorText.contains(QStringLiteral("uid 65534")))
            << target.errorText.toStdString();
    }
}

TEST(WriteAll, AWriteCutShortFailsWithTheReason) {
    QTemporaryDir dir;
    const QByteArray data(5000, 'x'); // fits the write buffer: the cut comes at the flush
    const QString reason = QString::fromLocal8Bit(strerror(EFBIG));
    {
        QFile file(dir.filePath(QStringLiteral("plain")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const testsupport::FileSizeLimit limit(1000);
        EXPECT_FALSE(platform::writeAll(file, data));
        EXPECT_EQ(file.errorString(), reason);
    }
    {
        const testsupport::FileSizeLimit limit(1000);
        EXPECT_THROW(
            (void)platform::replaceFileContents(dir.filePath(QStringLiteral("saved")), data),
            platform::Exception);
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList({QStringLiteral("plain")}));
}

class SaveTemps : public SaveTargets {
protected:
    void write(const QString& file, const QByteArray& bytes) const {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    QByteArray read(const QString& file) const {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QStringList entries() const {
        return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }
    // The name a save of out.xlsx by process pid gives its temporary file.
    QString leftover(int pid, const char* random, const char* suffix = "") const {
        return path(QStringLiteral(".out.xlsx.krvsave-%1-%2%3")
                        .arg(pid)
                        .arg(QString::fromLatin1(random), QString::fromLatin1(suffix)));
    }
};

TEST_F(SaveTemps, AReplacedFileKeepsItsModeABackupTakesItsSourcesAndANewFileTheUmasks) {
    const QString target = path(QStringLiteral("out.xlsx"));
    write(target, "old");
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0600), 0);
    {
        platform::SaveTemp temp(target);
        EXPECT_EQ(testsupport::permissionsOf(temp.path()), 0600u); // private while written
        write(temp.path(), "new");
        EXPECT_EQ(temp.commit(temp.path()), QString());
    }
    EXPECT_EQ(read(target), QByteArray("new"));
    EXPECT_EQ(testsupport::permissionsOf(target), 0600u);

    const QString backup = path(QStringLiteral("out.~xlsx"));
    write(backup, "older");
    ASSERT_EQ(::chmod(QFile::encodeName(backup).constData(), 0644), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0640), 0);
    {
        platform::FileRights source;
        platform::readRegularFile(target, 100, &source);
        platform::SaveTemp temp(backup);
        write(temp.path(), "new");
        EXPECT_EQ(temp.commit(temp.path(), &source), QString());
    }
    EXPECT_EQ(testsupport::permissionsOf(backup), 0640u);

    const mode_t mask = ::umask(027);
    {
        platform::SaveTemp temp(path(QStringLiteral("fresh.xlsx")));
        EXPECT_EQ(temp.commit(temp.path()), QString());
    }
    ::umask(mask);
    EXPECT_EQ(testsupport::permissionsOf(path(QStringLiteral("fresh.xlsx"))), 0640u);
    EXPECT_EQ(entries(), QStringList({QStringLiteral("fresh.xlsx"), QStringLiteral("out.xlsx"),
                                      QStringLiteral("out.~xlsx")}));
}

TEST_F(SaveTemps, AnUncommittedFileGoesWithItsCompanionsAndACommittedCompanionStays) {
    const QString target = path(QStringLiteral("out.xlsx"));
    {
        platform::SaveTemp temp(target);
        EXPECT_TRUE(
            QFileInfo(temp.path())
                .fileName()
                .startsWith(QStringLiteral(".out.xlsx.krvsave-") + QString::number(::getpid())));
        write(temp.archiveCompanion(), "unfinished");
    }
    EXPECT_TRUE(entries().isEmpty()) << entries().join(QLatin1Char(' ')).toStdString();
    {
        platform::SaveTemp temp(target);
        const QString archive = temp.archiveCompanion();
        write(archive, "workbook");
        EXPECT_EQ(temp.commit(archive), QString());
    }
    EXPECT_EQ(entries(), QStringList({QStringLiteral("out.xlsx")}));
    EXPECT_EQ(read(target), QByteArray("workbook"));
}

TEST_F(SaveTemps, LeftoversOfKilledSavesGoAndTheFilesOfARunningSaveStay) {
    const QString target = path(QStringLiteral("out.xlsx"));
    // A save killed midway: its locked file and the archive a library wrote beside it, and a
    // companion whose locked file is gone already.
    write(leftover(4242, "0badc0de"), "");
    write(leftover(4242, "0badc0de", ".zip.Ab12Cd"), "part of a workbook");
    write(leftover(4343, "feedf00d", ".zip"), "part of a workbook");
    // A running save: the lock held here.
    const QString running = leftover(4444, "c0ffee00");
    write(running, "");
    write(leftover(4444, "c0ffee00", ".zip"), "being written");
    testsupport::HeldLikeARunningSave held(running);
    ASSERT_TRUE(held.held());
    // Names of the user's that only look alike, or only begin like the names a save makes.
    const QStringList mine = {
        QStringLiteral(".out.xlsx.krvsave-0badc0de-1"),
        QStringLiteral(".out.xlsx.krvsave-042-0badc0de"),
        QStringLiteral(".out.xlsx.krvsave-4242-0BADC0DE"),
        QStringLiteral(".out.xlsx.krvsave-4242-0badc0de-notes"),
        QStringLiteral(".out.xlsx.krvsave-4242-0badc0de.zip.Ab12Cd.old"),
        QStringLiteral(".out.xlsx.krvsave-4242-0badc0de.zip.Ab12"),
        QStringLiteral(".out.xlsx.krvsave-4242-0badc0de.zipped"),
        QStringLiteral(".out.xlsx.krvsave-4343-feedf00d.zip~"),
        QStringLiteral(".out.xlsx.krvsave-notes"),
        QStringLiteral("out.xlsx.krvsave-1-0badc0de"),
    };
    for (const QString& name : mine) {
        write(path(name), "mine");
    }

    const auto sorted = [](QStringList names) {
        names.sort();
        return names;
    };
    EXPECT_EQ(platform::removeStaleSaveTemps(at(target)), 3);
    EXPECT_EQ(sorted(entries()),
              sorted(QStringList({QStringLiteral(".out.xlsx.krvsave-4444-c0ffee00"),
                                  QStringLiteral(".out.xlsx.krvsave-4444-c0ffee00.zip")}) +
                     mine));
    held.end();
    { platform::SaveTemp next(target); } // a save removes them before it writes
    EXPECT_EQ(sorted(entries()), sorted(mine));
}

TEST_F(SaveTemps, ASaveKilledWithSigkillLeavesFilesTheNextSaveRemoves) {
    const QString target = path(QStringLiteral("out.xlsx"));
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The writer: its temporary file and a companion, then it waits to be killed. Nothing it
        // raises may reach the test framework's copy in this process: it tells and leaves.
        try {
            platform::SaveTemp temp(target);
            QFile companion(temp.archiveCompanion());
            const bool made = companion.open(QIODevice::WriteOnly) && companion.write("part") == 4;
            companion.close();
            const char state = made ? '1' : '0';
            (void)!::write(ready[1], &state, 1);
            for (;;) {
                ::pause();
            }
        } catch (...) {
            const char state = 'x';
            (void)!::write(ready[1], &state, 1);
        }
        ::_exit(1);
    }
    ::close(ready[1]);
    char state = 0;
    const ssize_t told = ::read(ready[0], &state, 1);
    ::close(ready[0]);
    if (told != 1 || state != '1') {
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        FAIL() << "the writer could not make its files";
    }
    // While the writer runs, another save leaves its files alone: its temporary file, the
    // companion and the lock it holds.
    EXPECT_EQ(platform::removeStaleSaveTemps(at(target)), 0);
    EXPECT_EQ(entries().size(), 3);
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_EQ(entries().size(), 3); // nothing removed them
    { platform::SaveTemp next(target); }
    EXPECT_TRUE(entries().isEmpty()) << entries().join(QLatin1Char(' ')).toStdString();
}

} // namespace

namespace {

using testsupport::PlantDuringSave;

class SharedNames : public SaveTemps {
protected:
    void SetUp() override {
        if (!testsupport::canGiveNamesAway()) {
            GTEST_SKIP() << "giving a name to another user needs root";
        }
        ASSERT_EQ(testsupport::makeSharedFolder(shared()), "");
        ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("private")));
    }
    QString shared(const QString& name = QString()) const {
        return path(QStringLiteral("shared")) +
               (name.isEmpty() ? QString() : QLatin1Char('/') + name);
    }
    QStringList sharedEntries() const {
        return QDir(shared()).entryList(
            QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }
};

// A save writes nothing through another user's link in a shared folder, whether the link is there
// before the save looks (resolveSaveTarget refuses it) or is put there while the save runs (the
// rename's preparation finds it), and takes over no file of another user's there: the refusal
// names the name and its owner, and the other user's file keeps its contents.
TEST_F(SharedNames, ASaveNeitherWritesThroughNorTakesOverAnotherUsersName) {
    const QString victim = path(QStringLiteral("private/victim"));
    const struct {
        const char* what;
        bool duringSave;
        bool link; // else a file of the other user's, 06666 as a trap would be
    } cases[] = {
        {"a link before the save", false, true},
        {"a link put there while the save runs", true, true},
        {"a file put there while the save runs", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write(victim, "the user's own");
        const QString name = shared(QStringLiteral("out.xlsx"));
        QFile::remove(name);
        const auto plant = [&](const QString&) {
            ASSERT_EQ(c.link ? testsupport::plantForeignLink(name, victim)
                             : testsupport::plantForeignFile(name, "theirs", 06666),
                      "");
        };
        if (!c.duringSave) {
            plant(name);
        }
        QString error;
        {
            const PlantDuringSave planting(QStringLiteral("/out.xlsx"), plant);
            try {
                (void)platform::replaceFileContents(name, "new contents");
            } catch (const platform::ForeignName& e) {
                error = e.message();
            }
            EXPECT_EQ(planting.planted(), c.duringSave);
        }
        EXPECT_TRUE(testsupport::refusesForeignName(error, name, c.link ? "link" : "file"))
            << error.toStdString();
        EXPECT_EQ(read(victim), QByteArray("the user's own"));
        EXPECT_EQ(sharedEntries(), QStringList({QStringLiteral("out.xlsx")}));
        if (!c.link) {
            EXPECT_EQ(read(name), QByteArray("theirs"));
        }
    }
}

// Reading follows the user's own links and the folder owner's, never another user's link in a
// shared folder, which is refused by name; elsewhere anyone's link is followed.
TEST_F(SharedNames, AFileIsNotReadThroughAnotherUsersLink) {
    const QString victim = path(QStringLiteral("private/victim"));
    write(victim, "the user's own");
    ASSERT_TRUE(QFile::link(victim, shared(QStringLiteral("mine"))));
    ASSERT_EQ(testsupport::plantForeignLink(shared(QStringLiteral("theirs")), victim), "");
    ASSERT_EQ(testsupport::plantForeignLink(path(QStringLiteral("private/theirs")), victim), "");
    ASSERT_TRUE(QFile::link(shared(QStringLiteral("theirs")), path(QStringLiteral("chain"))));
    for (const QString& followed : {shared(QStringLiteral("mine"))}) {
        platform::FileRights status;
        EXPECT_EQ(platform::readRegularFile(followed, 100, &status), QByteArray("the user's own"));
        EXPECT_EQ(status.owner(), ::geteuid());
    }
    // Another user's link is not followed in a folder of the user's own either.
    const std::pair<QString, QString> refusals[] = {
        {shared(QStringLiteral("theirs")), shared(QStringLiteral("theirs"))},
        {path(QStringLiteral("chain")), shared(QStringLiteral("theirs"))},
        {path(QStringLiteral("private/theirs")), path(QStringLiteral("private/theirs"))}};
    for (const auto& [refused, named] : refusals) {
        try {
            platform::readRegularFile(refused, 100);
            ADD_FAILURE() << "read through " << refused.toStdString();
        } catch (const platform::ForeignName& e) {
            EXPECT_TRUE(testsupport::refusesForeignName(e.message(), named))
                << e.message().toStdString();
        }
    }
}

// A rename the system refuses because another user's link or file holds the name in a shared
// folder (as it refuses an ordinary user) says so, naming it and its owner; any other refusal
// gives the system's words.
TEST_F(SharedNames, ARenameRefusedOverAnotherUsersNameSaysWhose) {
    ASSERT_EQ(
        testsupport::plantForeignLink(shared(QStringLiteral("link")), path(QStringLiteral("x"))),
        "");
    ASSERT_EQ(testsupport::plantForeignFile(shared(QStringLiteral("file")), "theirs", 0644), "");
    write(shared(QStringLiteral("mine")), "mine");
    const struct {
        const char* name;
        const char* held; // nullptr: the system's words
    } cases[] = {{"link", "link"}, {"file", "file"}, {"mine", nullptr}};
    for (const auto& c : cases) {
        const QString name = shared(QString::fromLatin1(c.name));
        try {
            // The folder, held as a save holds it.
            const platform::SaveTarget beside = at(shared(QStringLiteral("new")));
            platform::raiseRenameFailure(*beside.folder, QString::fromLatin1(c.name), EPERM);
        } catch (const platform::ForeignName& e) {
            EXPECT_TRUE(c.held != nullptr &&
                        testsupport::refusesForeignName(e.message(), name, c.held))
                << e.message().toStdString();
        } catch (const platform::Exception& e) {
            EXPECT_EQ(c.held, nullptr) << e.message().toStdString();
            EXPECT_TRUE(e.message().startsWith(
                QStringLiteral("The file %1 may not be replaced: its folder ").arg(name)))
                << e.message().toStdString();
            EXPECT_TRUE(e.message().endsWith(name + QStringLiteral(": ") +
                                             QString::fromLocal8Bit(strerror(EPERM))))
                << e.message().toStdString();
        }
    }
}

// Names that look like a save's files but are another user's in a shared folder belong to none
// of the user's saves: the clean-up neither removes them nor puts them anywhere, and a mark of
// theirs empties none of the user's names.
TEST_F(SharedNames, TheCleanUpLeavesAnotherUsersLookAlikes) {
    const QString target = shared(QStringLiteral("out.xlsx"));
    const QString mine = shared(QStringLiteral(".out.xlsx.krvsave-4242-0badc0de"));
    const QString theirs = shared(QStringLiteral(".out.xlsx.krvsave-4343-feedf00d"));
    write(mine, "");
    const QStringList foreign = {mine + QStringLiteral(".absent-1"),
                                 mine + QStringLiteral(".aside-2"), theirs,
                                 theirs + QStringLiteral(".zip")};
    for (const QString& name : foreign) {
        ASSERT_EQ(testsupport::plantForeignFile(name, "theirs", 0644), "");
    }
    const auto copy = [](const QString& tag) { return QStringLiteral("copy") + tag; };
    write(shared(copy(QStringLiteral("1"))), "the user's copy 1");
    write(shared(copy(QStringLiteral("2"))), "the user's copy 2");

    platform::restorePutAside(at(target), copy);
    platform::removeStaleSaveTemps(at(target));
    EXPECT_EQ(read(shared(copy(QStringLiteral("1")))), QByteArray("the user's copy 1"));
    EXPECT_EQ(read(shared(copy(QStringLiteral("2")))), QByteArray("the user's copy 2"));
    QStringList left;
    for (const QString& name : foreign) {
        left << QFileInfo(name).fileName();
    }
    left << QStringLiteral("copy1") << QStringLiteral("copy2");
    left.sort();
    EXPECT_EQ(sharedEntries(), left);
}

// A link of the user's own that takes the name of a file being saved while the save runs is
// replaced as it stands: the new file gets a new file's mode, never the mode (set-id bits and
// all) of the file the link names, which stays as it was.
TEST_F(SaveTemps, ALinkThatTakesTheNameWhileASaveRunsLendsTheNewFileNothing) {
    const QString elsewhere = path(QStringLiteral("elsewhere"));
    write(elsewhere, "another file");
    ASSERT_EQ(::chmod(QFile::encodeName(elsewhere).constData(), 04640), 0);
    const QString target = path(QStringLiteral("out.xlsx"));
    const mode_t mask = ::umask(022);
    {
        const PlantDuringSave planting(QStringLiteral("/out.xlsx"), [&](const QString& name) {
            ASSERT_TRUE(QFile::link(elsewhere, name));
        });
        EXPECT_EQ(platform::replaceFileContents(target, "new contents"), QString());
        EXPECT_TRUE(planting.planted());
    }
    ::umask(mask);
    EXPECT_FALSE(QFileInfo(target).isSymLink());
    EXPECT_EQ(read(target), QByteArray("new contents"));
    EXPECT_EQ(testsupport::permissionsOf(target), 0644u);
    EXPECT_EQ(read(elsewhere), QByteArray("another file"));
    EXPECT_EQ(testsupport::permissionsOf(elsewhere), 04640u);
}

// What a save put aside stays with its locked file until it is put back: the clean-up of killed
// saves leaves both; putting back renames each file to its name and empties each name marked
// absent once the save is over (its lock free), leaves a running save's alone, and removes what a
// save left after its last rename (its locked file gone).
TEST_F(SaveTemps, FilesPutAsideGoBackUnderTheirNamesOnceTheirSaveIsOver) {
    const QString target = path(QStringLiteral("out.xlsx"));
    const auto name = [](const QString& tag) { return QStringLiteral("copy") + tag; };
    const auto original = [&](const QString& tag) { return path(name(tag)); };
    // A killed save: its locked file, copy 1 put aside, the mark that copy 2 had no file.
    const QString killed = leftover(4242, "0badc0de");
    write(killed, "");
    write(killed + QStringLiteral(".aside-1"), "copy 1 before the save");
    write(killed + QStringLiteral(".absent-2"), "");
    write(original(QStringLiteral("1")), "copy 1 the save moved in");
    write(original(QStringLiteral("2")), "copy 2 the save moved in");
    // A running save with copy 3 put aside; a save whose locked file is gone with copy 4.
    const QString running = leftover(4343, "c0ffee00");
    write(running, "");
    write(running + QStringLiteral(".aside-3"), "copy 3 before the running save");
    write(leftover(4444, "feedf00d", ".aside-4"), "copy 4, the save stands");
    testsupport::HeldLikeARunningSave held(running);
    ASSERT_TRUE(held.held());

    const QStringList before = entries();
    EXPECT_EQ(platform::removeStaleSaveTemps(at(target)), 0);
    EXPECT_EQ(entries(), before);

    platform::restorePutAside(at(target), name);
    EXPECT_EQ(read(original(QStringLiteral("1"))), QByteArray("copy 1 before the save"));
    EXPECT_EQ(entries(), QStringList({QFileInfo(running).fileName(),
                                      QFileInfo(running).fileName() + QStringLiteral(".aside-3"),
                                      QStringLiteral("copy1")}));
    held.end();
}

// The lock a save holds beside the file opens to the users who may write the file, and to no
// other (so no user who may only read the file can hold it), whatever the saving user's umask: a
// file not made yet has its owner alone; its group is the file's; it goes when the save ends.
// The temporary file opens for reading (never for writing) to those who may read the file but
// the others, so that a colleague's next save can ask whether this one still runs and no user
// who may not read the file reads it.
TEST_F(SaveTemps, TheLockOfASaveOpensOnlyToTheUsersWhoMayWriteTheFile) {
    const QString target = path(QStringLiteral("out.xlsx"));
    const QString lock = path(QStringLiteral(".out.xlsx.krvsave-lock"));
    const struct {
        mode_t file; // 0: no file yet
        mode_t umask;
        mode_t lock;
        mode_t temp;
    } cases[] = {{0644, 022, 0600, 0640}, {0664, 077, 0660, 0640}, {0666, 077, 0666, 0640},
                 {0640, 0, 0600, 0640},   {0620, 0, 0660, 0600},   {0, 077, 0600, 0600},
                 {0, 022, 0600, 0600},    {0, 002, 0600, 0600},    {0, 000, 0600, 0600}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::oct << "file " << c.file << ", umask " << c.umask);
        QFile::remove(target);
        if (c.file != 0) {
            write(target, "old contents");
            ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), c.file), 0);
        }
        const mode_t mask = ::umask(c.umask);
        mode_t during = 0;
        mode_t tempDuring = 0;
        {
            const PlantDuringSave looking(QStringLiteral("/out.xlsx"), [&](const QString&) {
                during = testsupport::permissionsOf(lock);
                const QStringList temps = QDir(dir.path())
                                              .entryList({QStringLiteral(".out.xlsx.krvsave-*-*")},
                                                         QDir::Files | QDir::Hidden);
                tempDuring =
                    temps.size() == 1 ? testsupport::permissionsOf(path(temps.front())) : 0;
            });
            EXPECT_EQ(platform::replaceFileContents(target, "new contents"), QString());
            EXPECT_TRUE(looking.planted());
        }
        ::umask(mask);
        EXPECT_EQ(during, c.lock);
        EXPECT_EQ(tempDuring, c.temp);
        EXPECT_EQ(entries(), QStringList({QStringLiteral("out.xlsx")}));
    }
}

} // namespace
