// What a user who may not write a file puts beside it (fake leftovers of killed saves and their
// owner records, an entry at the name of the lock of its saves) is neither believed, removed nor
// waited for by the saves of the file, in every kind of folder; a user who may write it saves as
// its owner does. Where the file system offers no lock, a killed save's owner record is judged by
// the boot it ran in, a killed save not yet collected has ended, and a record read empty is a
// save that ended. The other user is nobody (uid 65534), in a forked child; the tests take root.
#include "platform/FailingUnlink.h"
#include "platform/SaveHooks.h"
#include "platform/save/FileWrite.h"
#include "platform/save/SaveLeftovers.h"
#include "platform/save/SaveLock.h"
#include "platform/save/SaveTemp.h"
#include "support/NonRegularFiles.h"
#include "support/WithoutRoot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using testsupport::kOtherUser;

// A kind of folder the owner (root here) saves in; its group is the other user's.
struct FolderKind {
    const char* name;
    mode_t mode;
    uid_t owner;
    bool otherWrites; // the other user may make names in it
};
const FolderKind kFolderKinds[] = {
    {"own 0755", 0755, 0, false},
    {"team 2770", 02770, 0, true},
    {"team sticky 3770", 03770, 0, true},
    {"everyone's 0777", 0777, 0, true},
    {"everyone's sticky 1777", 01777, 0, true},
    {"the other user's 0777", 0777, kOtherUser, true},
};

// Runs what (plain system calls) as the other user in a forked child, which then keeps what it
// opened until the object goes: his lock held, his descriptor open.
class OtherUser {
public:
    explicit OtherUser(const std::function<bool()>& what) {
        int ready[2];
        if (::pipe(ready) != 0 || ::pipe(done_) != 0) {
            return;
        }
        child_ = ::fork();
        if (child_ == 0) {
            ::close(ready[0]);
            ::close(done_[1]);
            const bool did =
                ::setegid(kOtherUser) == 0 && ::seteuid(kOtherUser) == 0 && (::umask(0), what());
            const char told = did ? '1' : '0';
            (void)!::write(ready[1], &told, 1);
            char wait = 0;
            (void)!::read(done_[0], &wait, 1); // until the parent closes it
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(done_[0]);
        char told = 0;
        did_ = child_ > 0 && ::read(ready[0], &told, 1) == 1 && told == '1';
        ::close(ready[0]);
    }
    ~OtherUser() {
        if (child_ > 0) {
            ::close(done_[1]);
            ::waitpid(child_, nullptr, 0);
        }
    }
    OtherUser(const OtherUser&) = delete;
    OtherUser& operator=(const OtherUser&) = delete;

    bool did() const { return did_; }

private:
    pid_t child_ = -1;
    int done_[2] = {-1, -1};
    bool did_ = false;
};

bool makeFile(const QString& path, const QByteArray& bytes, mode_t mode = 0644) {
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    const bool written =
        fd >= 0 && ::write(fd, bytes.constData(), size_t(bytes.size())) == ssize_t(bytes.size());
    if (fd >= 0) {
        ::close(fd);
    }
    return written;
}

class ForeignSaves : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0) {
            GTEST_SKIP() << "another user's files take root";
        }
        ASSERT_TRUE(dir.isValid());
        ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    }

    // A new folder of that kind.
    QString folderOf(const FolderKind& kind) {
        const QString folder = dir.filePath(QString::number(++folders));
        const QByteArray native = QFile::encodeName(folder);
        EXPECT_EQ(::mkdir(native.constData(), 0700), 0);
        EXPECT_EQ(::chown(native.constData(), kind.owner, kOtherUser), 0);
        EXPECT_EQ(::chmod(native.constData(), kind.mode), 0);
        return folder;
    }

    // A file of the other user's, made by him where the folder lets him, else given to him.
    static void plant(const FolderKind& kind, const QString& path, const QByteArray& bytes) {
        if (kind.otherWrites) {
            const OtherUser other([&] { return makeFile(path, bytes); });
            ASSERT_TRUE(other.did()) << path.toStdString();
        } else {
            ASSERT_EQ(testsupport::plantForeignFile(path, bytes, 0644), "");
        }
    }

    static void write(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    static QByteArray read(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
    }
    static QStringList entries(const QString& folder) {
        return QDir(folder).entryList(
            QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    QTemporaryDir dir;
    int folders = 0;
};

// The name a save of out.xlsx by process pid gives its temporary file.
QString tempOf(const QString& folder, pid_t pid, const char* random) {
    return folder + QStringLiteral("/.out.xlsx.krvsave-%1-%2").arg(pid).arg(QLatin1String(random));
}

QString copyName(const QString& tag) {
    return QStringLiteral("copy") + tag;
}

// In every kind of folder, with locks and without: a whole fake "dead save" of the other user's
// (his temporary file, a mark that copy 1 was empty, copy 2 "put aside" holding his text, an owner
// record), and his mark, "kept copy" and record beside the owner's own killed save, are neither put
// back, removed nor taken for the owner's; they stop no save. The owner's killed save is mended as
// it was: copy 3 back, copy 2 (that save found empty and his mark names) kept.
TEST_F(ForeignSaves, AFakeDeadSaveOfAUserWhoMayNotWriteTheFileIsLeftAlone) {
    const struct {
        const char* name;
        std::function<std::shared_ptr<void>()> install;
    } rules[] = {{"locks", [] { return std::shared_ptr<void>(); }},
                 {"no locks", [] { return std::make_shared<testsupport::NoLocks>(); }}};
    for (const auto& rule : rules) {
        for (const FolderKind& kind : kFolderKinds) {
            SCOPED_TRACE(testing::Message() << kind.name << ", " << rule.name);
            const QString folder = folderOf(kind);
            const QString target = folder + QStringLiteral("/out.xlsx");
            const auto copy = [&](int n) {
                return folder + QLatin1Char('/') + copyName(QString::number(n));
            };
            write(target, "saved");
            for (int n = 1; n <= 3; ++n) {
                write(copy(n), "copy " + QByteArray::number(n));
            }
            // The owner's save, killed with copy 3 put aside and another moved in its place.
            const QString killed = tempOf(folder, 4343, "c0ffee00");
            write(killed, "");
            write(killed + QStringLiteral(".aside-3"), "copy 3 before");
            write(copy(3), "copy 3 moved in");
            const QString fake = tempOf(folder, 4242, "0badf00d");
            const QStringList his = {fake,
                                     fake + QStringLiteral(".absent-1"),
                                     fake + QStringLiteral(".aside-2"),
                                     fake + QStringLiteral(".owner"),
                                     killed + QStringLiteral(".absent-2"),
                                     killed + QStringLiteral(".aside-1"),
                                     killed + QStringLiteral(".owner")};
            for (const QString& name : his) {
                plant(kind, name, name.endsWith(QStringLiteral(".owner")) ? "pid=1\n" : "his text");
            }
            QStringList expected = entries(folder);
            expected.removeAll(QFileInfo(killed).fileName());
            expected.removeAll(QFileInfo(killed).fileName() + QStringLiteral(".aside-3"));
            expected.sort();
            const std::shared_ptr<void> installed = rule.install();
            try {
                platform::restorePutAside(platform::resolveSaveTarget(target), copyName);
                EXPECT_EQ(platform::replaceFileContents(target, "new"), QString());
            } catch (const platform::Exception& e) {
                ADD_FAILURE() << e.message().toStdString();
            }
            EXPECT_EQ(read(target), QByteArray("new"));
            EXPECT_EQ(read(copy(1)), QByteArray("copy 1"));
            EXPECT_EQ(read(copy(2)), QByteArray("copy 2"));
            EXPECT_EQ(read(copy(3)), QByteArray("copy 3 before"));
            for (const QString& name : his) {
                EXPECT_NE(read(name), QByteArray("(missing)")) << name.toStdString();
            }
            EXPECT_EQ(entries(folder), expected);
        }
    }
}

// A colleague who may write the file (a member of its group, which may write it) saves as its
// owner does: his killed save's copy goes back, the name it found empty is emptied again.
TEST_F(ForeignSaves, AKilledSaveOfAUserWhoMayWriteTheFileIsPutBack) {
    const QString folder = folderOf(kFolderKinds[1]);
    const QString target = folder + QStringLiteral("/out.xlsx");
    write(target, "saved");
    ASSERT_EQ(::chown(QFile::encodeName(target).constData(), 0, kOtherUser), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0664), 0);
    const QString killed = tempOf(folder, 4242, "0badf00d");
    const OtherUser colleague([&] {
        return makeFile(killed, "") && makeFile(killed + QStringLiteral(".aside-1"), "copy 1") &&
               makeFile(killed + QStringLiteral(".absent-2"), "") &&
               makeFile(folder + QStringLiteral("/copy1"), "moved in") &&
               makeFile(folder + QStringLiteral("/copy2"), "moved in");
    });
    ASSERT_TRUE(colleague.did());
    platform::restorePutAside(platform::resolveSaveTarget(target), copyName);
    EXPECT_EQ(read(folder + QStringLiteral("/copy1")), QByteArray("copy 1"));
    EXPECT_EQ(entries(folder), QStringList({QStringLiteral("copy1"), QStringLiteral("out.xlsx")}));
}

// Whatever the other user puts at the name of the lock of a file's saves, in every folder where
// he may make names (a file he keeps open and locked, a FIFO, a link to the owner's file, a
// folder), the owner's saves of the file neither wait nor fail: they go on without the lock,
// which is told once, naming his entry and its owner. His entry stays as it is.
TEST_F(ForeignSaves, NothingAtTheLocksNameStopsOrSlowsTheSaves) {
    const testsupport::ShortLockWait shortWait;
    QStringList told;
    const platform::UnlockedFolderNotice previous = platform::replaceUnlockedFolderNotice(
        [&told](const QString&, const QString& why) { told << why; });
    const struct {
        const char* what;
        std::function<bool(const QString& lock, const QString& owners)> make;
    } entriesAtTheName[] = {
        {"a file held locked",
         [](const QString& lock, const QString&) {
             const int fd =
                 ::open(QFile::encodeName(lock).constData(), O_RDWR | O_CREAT | O_EXCL, 0666);
             struct flock first {};
             first.l_type = F_WRLCK;
             first.l_len = 2;
             return fd >= 0 && ::fcntl(fd, F_OFD_SETLK, &first) == 0; // kept open
         }},
        {"a FIFO",
         [](const QString& lock, const QString&) { return testsupport::makeFifo(lock).empty(); }},
        {"a link to the owner's file",
         [](const QString& lock, const QString& owners) {
             return ::symlink(QFile::encodeName(owners).constData(),
                              QFile::encodeName(lock).constData()) == 0;
         }},
        {"a folder",
         [](const QString& lock, const QString&) {
             return ::mkdir(QFile::encodeName(lock).constData(), 0777) == 0;
         }},
    };
    for (const FolderKind& kind : kFolderKinds) {
        if (!kind.otherWrites) {
            continue;
        }
        for (const auto& entry : entriesAtTheName) {
            SCOPED_TRACE(testing::Message() << kind.name << ", " << entry.what);
            const QString folder = folderOf(kind);
            const QString target = folder + QStringLiteral("/out.xlsx");
            const QString lock = folder + QStringLiteral("/.out.xlsx.krvsave-lock");
            const QString owners = dir.filePath(QStringLiteral("notes.txt"));
            write(owners, "the owner's notes");
            const OtherUser other([&] { return entry.make(lock, owners); });
            ASSERT_TRUE(other.did());
            told.clear();
            for (const char* contents : {"first", "second"}) {
                try {
                    EXPECT_EQ(platform::replaceFileContents(target, contents), QString());
                } catch (const platform::Exception& e) {
                    ADD_FAILURE() << e.message().toStdString();
                }
                EXPECT_EQ(read(target), QByteArray(contents));
            }
            EXPECT_EQ(read(owners), QByteArray("the owner's notes"));
            EXPECT_EQ(entries(folder), QStringList({QStringLiteral(".out.xlsx.krvsave-lock"),
                                                    QStringLiteral("out.xlsx")}));
            struct stat info {};
            ASSERT_EQ(::lstat(QFile::encodeName(lock).constData(), &info), 0);
            EXPECT_EQ(info.st_uid, kOtherUser);
            ASSERT_EQ(told.size(), 1);
            EXPECT_TRUE(told[0].contains(QStringLiteral("of another user, nobody (uid 65534), "
                                                        "holds the name %1,")
                                             .arg(lock)) &&
                        told[0].contains(QStringLiteral("not kept apart")) &&
                        told[0].contains(QStringLiteral("Once he (or the owner of the folder) has "
                                                        "removed it")) &&
                        !told[0].contains(QStringLiteral("neither replaced nor copied")))
                << told[0].toStdString();
        }
    }
    platform::replaceUnlockedFolderNotice(previous);
}

// The first save of a new file, under a umask that lets every user (000) or the group (002) write
// new files, in a folder whose new files take its group (setgid) or not: the lock of that save
// opens to its owner alone, so the other user (a member of that group) can neither open it nor
// hold it, and the next save does not wait for him.
TEST_F(ForeignSaves, TheLockOfANewFilesFirstSaveOpensToItsOwnerAlone) {
    const testsupport::ShortLockWait shortWait;
    const struct {
        const FolderKind& kind;
        mode_t umask;
    } cases[] = {{kFolderKinds[1], 000}, {kFolderKinds[1], 002}, {kFolderKinds[3], 000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind.name << std::oct << ", umask " << c.umask);
        const QString folder = folderOf(c.kind);
        const QString target = folder + QStringLiteral("/secret.krvc");
        const QString lock = folder + QStringLiteral("/.secret.krvc.krvsave-lock");
        std::string opened = "never looked";
        const mode_t mask = ::umask(c.umask);
        {
            const testsupport::PlantDuringSave during(
                QStringLiteral("/secret.krvc"), [&](const QString&) {
                    opened = testsupport::runWithoutRoot([&] {
                        std::string text;
                        for (const int flags : {O_RDWR, O_RDONLY}) {
                            const int fd = ::open(QFile::encodeName(lock).constData(), flags);
                            text += fd >= 0 ? "opened " : "";
                        }
                        return text;
                    });
                });
            EXPECT_EQ(platform::replaceFileContents(target, "first"), QString());
        }
        ::umask(mask);
        EXPECT_EQ(opened, "");
        EXPECT_EQ(platform::replaceFileContents(target, "second"), QString());
        EXPECT_EQ(read(target), QByteArray("second"));
    }
}

// A save killed where the file system offers no lock, in a child of this process that has not
// been collected yet (a zombie): copy 1 put aside and another file moved in its place. Returns
// the child, or -1.
pid_t killedSaveWithoutLocks(const QString& target, const QString& copy1) {
    const pid_t child = ::fork();
    if (child == 0) {
        try {
            const testsupport::NoLocks none;
            platform::SaveTemp temp(target);
            temp.putAside().add(QFileInfo(copy1).fileName(), QStringLiteral("1"));
            QFile moved(copy1);
            if (moved.open(QIODevice::WriteOnly) && moved.write("moved in") == 8) {
                moved.close();
                ::_exit(0); // killed: nothing of the save's is undone
            }
        } catch (...) {
        }
        ::_exit(1);
    }
    return child;
}

// Whether process pid has ended and waits to be collected.
bool isZombie(pid_t pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    const QByteArray line = stat.open(QIODevice::ReadOnly) ? stat.readAll() : QByteArray();
    const qsizetype close = line.lastIndexOf(')');
    return close > 0 && line.size() > close + 2 && line.at(close + 2) == 'Z';
}

// Owner records of saves killed where the file system offers no lock: a save whose process ended
// but is not collected yet, one whose record names this boot under another computer name (a host
// renamed, a container), and one whose record is empty or cut short have all ended: the next save
// puts back what they set aside. A record of another boot and another computer cannot be judged:
// the save stops saying whose it is and that removing the record lets the next save through,
// and it does.
TEST_F(ForeignSaves, OwnerRecordsWithoutLocksAreJudgedByTheBootTheyRanIn) {
    const struct {
        const char* what;
        bool zombie;
        std::function<QByteArray(const QByteArray&)> record;
        bool known;
    } cases[] = {
        {"not collected yet", true, [](const QByteArray& r) { return r; }, true},
        {"this boot, another computer name", false,
         [](const QByteArray& r) { return QByteArray(r).replace("host=", "host=renamed-"); }, true},
        {"empty", false, [](const QByteArray&) { return QByteArray(); }, true},
        {"cut short", false, [](const QByteArray& r) { return r.left(6); }, true},
        {"another computer", false,
         [](const QByteArray& r) {
             return QByteArray(r).replace("host=", "host=elsewhere-").replace("boot=", "boot=0");
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString folder = folderOf(kFolderKinds[0]);
        const QString target = folder + QStringLiteral("/out.xlsx");
        const QString copy1 = folder + QStringLiteral("/copy1");
        write(target, "saved");
        write(copy1, "copy 1");
        const pid_t child = killedSaveWithoutLocks(target, copy1);
        ASSERT_GT(child, 0);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!isZombie(child) && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_TRUE(isZombie(child));
        if (!c.zombie) {
            int status = 1;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            ASSERT_EQ(status, 0);
        }
        const QStringList records = entries(folder).filter(QStringLiteral(".owner"));
        ASSERT_EQ(records.size(), 1) << entries(folder).join(QLatin1Char(' ')).toStdString();
        const QString record = folder + QLatin1Char('/') + records[0];
        write(record, c.record(read(record)));
        const testsupport::NoLocks none;
        const auto restore = [&] {
            platform::restorePutAside(platform::resolveSaveTarget(target), copyName);
            platform::removeStaleSaveTemps(platform::resolveSaveTarget(target));
        };
        if (!c.known) {
            try {
                restore();
                ADD_FAILURE() << "judged";
            } catch (const platform::Exception& e) {
                EXPECT_TRUE(
                    e.message().contains(QStringLiteral("the computer elsewhere-")) &&
                    e.message().contains(QStringLiteral("remove its record %1:").arg(record)))
                    << e.message().toStdString();
            }
            EXPECT_EQ(read(copy1), QByteArray("moved in"));
            ASSERT_TRUE(QFile::remove(record));
        }
        restore();
        // The lock file of the killed save's own, which the next save's lock removes.
        QFile::remove(folder + QStringLiteral("/.out.xlsx.krvsave-lock"));
        EXPECT_EQ(read(copy1), QByteArray("copy 1"));
        EXPECT_EQ(entries(folder),
                  QStringList({QStringLiteral("copy1"), QStringLiteral("out.xlsx")}));
        if (c.zombie) {
            ::waitpid(child, nullptr, 0);
        }
    }
}

// The owner's save was killed with copy 1 put aside and copy 2 found empty; meanwhile the other
// user (a member of the team folder's group, who may not write the file) put files of his at both
// names. Nothing is put back over his copy 1, which stops the clean-up naming it, its owner and
// what the owner can do; once he has removed it, the next clean-up puts the owner's copy back and
// leaves his copy 2 as it is.
TEST_F(ForeignSaves, NothingIsPutBackOverAnotherUsersFile) {
    const FolderKind& team = kFolderKinds[1];
    const QString folder = folderOf(team);
    const QString target = folder + QStringLiteral("/out.xlsx");
    write(target, "saved");
    const QString killed = tempOf(folder, 4242, "0badf00d");
    write(killed, "");
    write(killed + QStringLiteral(".aside-1"), "copy 1");
    write(killed + QStringLiteral(".absent-2"), "");
    plant(team, folder + QStringLiteral("/copy1"), "his copy 1");
    plant(team, folder + QStringLiteral("/copy2"), "his copy 2");
    try {
        platform::restorePutAside(platform::resolveSaveTarget(target), copyName);
        ADD_FAILURE() << "put back over his file";
    } catch (const platform::Exception& e) {
        EXPECT_TRUE(e.message().contains(
                        QStringLiteral("a file of another user, nobody (uid 65534), now holds the "
                                       "name %1/copy1")
                            .arg(folder)) &&
                    e.message().contains(QStringLiteral("Once he (or the owner of the folder) has "
                                                        "removed it")))
            << e.message().toStdString();
    }
    EXPECT_EQ(read(folder + QStringLiteral("/copy1")), QByteArray("his copy 1"));
    const OtherUser removing([&] {
        return ::unlink(QFile::encodeName(folder + QStringLiteral("/copy1")).constData()) == 0;
    });
    ASSERT_TRUE(removing.did());
    platform::restorePutAside(platform::resolveSaveTarget(target), copyName);
    EXPECT_EQ(read(folder + QStringLiteral("/copy1")), QByteArray("copy 1"));
    EXPECT_EQ(read(folder + QStringLiteral("/copy2")), QByteArray("his copy 2"));
    EXPECT_EQ(entries(folder), QStringList({QStringLiteral("copy1"), QStringLiteral("copy2"),
                                            QStringLiteral("out.xlsx")}));
}

} // namespace
