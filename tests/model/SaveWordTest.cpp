// What a data file's save says is what the disk holds: a file another user swaps in for the
// save's new contents (or a copy's) just before their rename is seen, and the save says "not
// saved" with nothing lost; names he makes where the save keeps what it moves aside stop nothing;
// his hold on the shared lock's name leaves the owner's programs saving one at a time; a file
// another program saved since this one read it is replaced only when the user says so; and file
// systems that refuse or ignore modes save all the same, saying where a password is left open.
#include "DataFileFixture.h"

#include "model/DataFileBackup.h"
#include "model/ovSCF.h"
#include "platform/SaveHooks.h"
#include "platform/save/SaveCalls.h"
#include "services/StdDlg.h"
#include "support/ForeignNames.h"
#include "support/NonRegularFiles.h"
#include "support/WithoutRoot.h"

#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using testsupport::kOtherUser;
// The team folders' group is the other user's own: he is a member, and may rename its names.
using testsupport::kOwnerUid;
using testsupport::kTeamGid;

using testsupport::asRoot;

// While it lives, just before the rename of a file named `from` exactly, swap(from) runs once.
class BeforeRenameOf {
public:
    BeforeRenameOf(std::function<bool(const char* from)> matches,
                   std::function<void(const char* from)> swap)
        : previous_(platform::replaceRenameCall(&call)) {
        state() = {std::move(matches), std::move(swap), false};
    }
    ~BeforeRenameOf() {
        platform::replaceRenameCall(previous_);
        state() = {};
    }
    BeforeRenameOf(const BeforeRenameOf&) = delete;
    BeforeRenameOf& operator=(const BeforeRenameOf&) = delete;

    bool happened() const { return state().happened; }

private:
    struct State {
        std::function<bool(const char*)> matches;
        std::function<void(const char*)> swap;
        bool happened;
    };
    static State& state() {
        static State current;
        return current;
    }
    static int call(int fromFolder, const char* from, int toFolder, const char* to,
                    unsigned flags) {
        State& s = state();
        if (!s.happened && s.matches && s.matches(from)) {
            s.happened = true;
            s.swap(from);
        }
        return ::renameat2(fromFolder, from, toFolder, to, flags);
    }

    platform::RenameCall previous_;
};

// A temporary file's name (".NAME.krvsave-PID-RANDOM", nothing after it) of the target NAME.
bool IsTempOf(const char* from, const char* target) {
    const QString name = QString::fromLocal8Bit(from);
    const QString prefix = Q(".") + QString::fromLatin1(target) + Q(".krvsave-");
    return name.startsWith(prefix) && name.count(QLatin1Char('.')) == 3 &&
           !name.contains(Q("lock"));
}

} // namespace

class SaveWord : public DataFileFixture {
protected:
    QString SaveFolder(const char* name, mode_t mode, gid_t group = kTeamGid) {
        const QString at = Path(Q(name));
        asRoot([&] {
            const QByteArray native = QFile::encodeName(at);
            (void)::mkdir(native.constData(), 0700);
            (void)::chown(native.constData(), kOwnerUid, group);
            (void)::chmod(native.constData(), mode);
        });
        return at;
    }

    // A new data file with a workbook password saved at path by this program, as its document.
    bool SavedAs(const QString& path, const char* description) {
        if (SDs->getCount() == 0) {
            SDs->Add();
        }
        SDs->getItems(1)->setDescription(Q(description));
        SDs->getItems(1)->SCF->setTF_OpenPasswordXL(Q("secret"));
        prefs.BackupDF = false;
        dialogs.answers = {path};
        dlg.answers = {mrYes};
        const bool saved = DF->SaveAs();
        dlg.answers.clear();
        return saved;
    }
};

// The other user, who may not write the 0600 data file, exchanges the save's prepared temporary
// file (the data file's, or a copy's) with one of his own just before it is renamed, in the
// team's folder that lets its members rename names (no sticky bit): the save says "not saved",
// the data file and every copy keep what they held, none holds his text; the next save goes
// through.
TEST_F(SaveWord, AFileSwappedInForTheNewContentsIsNeverTakenForThem) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "running as two users takes root";
    }
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    const std::string problems =
        testsupport::runInChildAs(kOwnerUid, kOwnerUid, {kTeamGid}, [this] {
            std::string all;
            const struct {
                const char* name;
                const char* renamed; // whose temporary file is swapped
                bool backups;
            } rows[] = {{"the data file's, without copies", "a.krvc", false},
                        {"the data file's, with copies", "a.krvc", true},
                        {"a copy's", "a.~krvc1", true}};
            int row = 0;
            for (const auto& r : rows) {
                std::string found;
                const QString at = SaveFolder(("swap" + std::to_string(++row)).c_str(), 02770);
                const QString data = at + Q("/a.krvc");
                if (!SavedAs(data, "Old")) {
                    return "the first save failed: " + Told();
                }
                for (int k = 0; k <= 1; ++k) {
                    WriteAll(datafile::BackupPath(data, k), "copy " + QByteArray::number(k));
                }
                const QByteArray old = ReadAll(data);
                prefs.BackupDF = r.backups;
                prefs.IncBackup = r.backups;
                bool saved = true;
                {
                    const BeforeRenameOf swapping(
                        [&](const char* from) { return IsTempOf(from, r.renamed); },
                        [&](const char* from) {
                            asRoot([&] {
                                (void)testsupport::runInChildAs(kOtherUser, kOtherUser, {}, [&] {
                                    const QByteArray his = QFile::encodeName(at + Q("/his"));
                                    QFile file(at + Q("/his"));
                                    if (!file.open(QIODevice::WriteOnly) ||
                                        file.write("his") != 3) {
                                        return std::string("no file of his");
                                    }
                                    file.close();
                                    const QByteArray temp = QFile::encodeName(at + Q("/")) + from;
                                    return ::renameat2(AT_FDCWD, his.constData(), AT_FDCWD,
                                                       temp.constData(), RENAME_EXCHANGE) == 0
                                               ? std::string()
                                               : std::string("no exchange");
                                });
                            });
                        });
                    saved = SaveWith("New");
                    if (!swapping.happened()) {
                        found += "nothing was swapped; ";
                    }
                }
                if (saved || dlg.keys() != QStringList({Q("UDF020")})) {
                    found += "said saved: " + dlg.keys().join(Q(" ")).toStdString() + "; ";
                }
                if (ReadAll(data) != old) {
                    found += "the data file changed; ";
                }
                for (int k = 0; k <= 2; ++k) {
                    const QByteArray copy = ReadAll(datafile::BackupPath(data, k));
                    const QByteArray want = k <= 1 ? "copy " + QByteArray::number(k) : QByteArray();
                    if (copy != want) {
                        found +=
                            "copy " + std::to_string(k) + " holds \"" + copy.toStdString() + "\"; ";
                    }
                }
                asRoot([&] {
                    for (const QFileInfo& entry :
                         QDir(at).entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
                        if (entry.ownerId() == kOtherUser) {
                            QFile::remove(entry.filePath());
                        }
                    }
                });
                if (!SaveWith("Next") || !ReadAll(data).contains("Description=Next")) {
                    found += "the next save did not go through: " + Told() + "; ";
                }
                if (!found.empty()) {
                    all += std::string(r.name) + ": " + found + "\n";
                }
            }
            return all;
        });
    EXPECT_EQ(problems, "");
}

// As soon as a save's temporary file is there, the other user makes every name he can guess
// where the save keeps what it moves aside (the names earlier versions used, and as many of the
// present ones as he likes): the save puts its copies aside under names he could not know, in a
// shared folder and a team folder, and his names stay as he made them.
TEST_F(SaveWord, NamesMadeWhereASaveKeepsWhatItMovesStopNothing) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "running as two users takes root";
    }
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    const std::string problems =
        testsupport::runInChildAs(kOwnerUid, kOwnerUid, {kTeamGid}, [this] {
            std::string all;
            int row = 0;
            for (const mode_t mode : {mode_t(01777), mode_t(02770)}) {
                std::string found;
                const QString at = SaveFolder(("names" + std::to_string(++row)).c_str(), mode);
                const QString data = at + Q("/a.krvc");
                if (!SavedAs(data, "Old")) {
                    return "the first save failed: " + Told();
                }
                for (int k = 0; k <= 2; ++k) {
                    WriteAll(datafile::BackupPath(data, k), "copy " + QByteArray::number(k));
                }
                prefs.BackupDF = true;
                prefs.IncBackup = true;
                QStringList his;
                bool saved = false;
                {
                    const testsupport::PlantDuringSave guessing(Q("/a.krvc"), [&](const QString&) {
                        const QStringList temps = QDir(at).entryList(
                            {Q(".a.krvc.krvsave-*-*")}, QDir::Files | QDir::Hidden | QDir::System);
                        asRoot([&] {
                            for (const QString& temp : temps) {
                                for (const char* mark : {".aside-", ".absent-"}) {
                                    for (int k = 0; k <= 9; ++k) {
                                        for (const QString& suffix :
                                             {QString(), Q(".00000000"), Q(".ffffffff")}) {
                                            const QString name = at + Q("/") + temp + Q(mark) +
                                                                 QString::number(k) + suffix;
                                            if (testsupport::plantForeignFile(name, "his", 0600)
                                                    .empty()) {
                                                his << name;
                                            }
                                        }
                                    }
                                }
                            }
                        });
                    });
                    saved = SaveWith("New");
                    if (his.isEmpty()) {
                        found += "no name was made; ";
                    }
                }
                if (!saved || !dlg.keys().isEmpty()) {
                    found += "not saved: " + Told() + "; ";
                }
                if (!ReadAll(data).contains("Description=New") ||
                    ReadAll(datafile::BackupPath(data, 3)) != "copy 2") {
                    found += "the copies did not rotate once; ";
                }
                asRoot([&] {
                    for (const QString& name : his) {
                        QFileInfo entry(name);
                        if (!entry.exists() || entry.ownerId() != kOtherUser ||
                            ReadAll(name) != "his") {
                            found += "his name " + entry.fileName().toStdString() + " changed; ";
                        }
                        QFile::remove(name);
                    }
                });
                if (!found.empty()) {
                    all += std::to_string(mode) + ": " + found + "\n";
                }
            }
            return all;
        });
    EXPECT_EQ(problems, "");
}

// The other user holds the shared lock's name (a file of his) in a shared folder, and read locks
// on the data file and its copies, while two programs of the owner save the data file at once:
// the second waits for the first (and gives up, saying so, when the first takes longer than it
// waits), so the one save that says "saved" is on the disk.
TEST_F(SaveWord, TheOwnersProgramsSaveOneAtATimeWhateverHoldsTheSharedLock) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "running as two users takes root";
    }
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    const std::string problems =
        testsupport::runInChildAs(kOwnerUid, kOwnerUid, {kTeamGid}, [this] {
            const QString at = SaveFolder("locked", 01777, 0);
            const QString data = at + Q("/a.krvc");
            if (!SavedAs(data, "Old")) {
                return "the first save failed: " + Told();
            }
            prefs.BackupDF = true;
            prefs.IncBackup = true;
            std::string found;
            asRoot([&] {
                found +=
                    testsupport::plantForeignFile(at + Q("/.a.krvc.krvsave-lock"), "his", 0644);
            });
            // His read locks, held by a process of his for as long as the saves run.
            int hold[2];
            int release[2];
            if (::pipe(hold) != 0 || ::pipe(release) != 0) {
                return std::string("no pipe");
            }
            pid_t holder = -1;
            asRoot([&] {
                holder = ::fork();
                if (holder == 0) {
                    (void)::setegid(kOtherUser);
                    (void)::seteuid(kOtherUser);
                    for (const QString& path :
                         {data, datafile::BackupPath(data, 0), at + Q("/.a.krvc.krvsave-lock")}) {
                        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
                        struct flock range {};
                        range.l_type = F_RDLCK;
                        range.l_whence = SEEK_SET;
                        (void)::fcntl(fd, F_OFD_SETLK, &range);
                    }
                    char byte = 1;
                    (void)::write(hold[1], &byte, 1);
                    (void)::read(release[0], &byte, 1);
                    ::_exit(0);
                }
            });
            char byte = 0;
            (void)::read(hold[0], &byte, 1);
            const testsupport::ShortLockWait shortWait;
            std::string second;
            bool saved = false;
            {
                const testsupport::PlantDuringSave meanwhile(Q("/a.krvc"), [&](const QString&) {
                    // The owner's second program saves while the first holds its temporary file.
                    int told[2];
                    if (::pipe(told) != 0) {
                        return;
                    }
                    const pid_t program = ::fork();
                    if (program == 0) {
                        const bool his = SaveWith("Second");
                        const std::string text = (his ? "saved " : "not saved ") + Told();
                        (void)::write(told[1], text.data(), text.size());
                        ::_exit(0);
                    }
                    ::close(told[1]);
                    char buffer[4096];
                    for (ssize_t got; (got = ::read(told[0], buffer, sizeof buffer)) > 0;) {
                        second.append(buffer, size_t(got));
                    }
                    ::close(told[0]);
                    ::waitpid(program, nullptr, 0);
                });
                saved = SaveWith("First");
            }
            (void)::write(release[1], &byte, 1);
            ::waitpid(holder, nullptr, 0);
            if (!saved) {
                found += "the first program's save failed: " + Told() + "; ";
            }
            if (second.rfind("not saved ", 0) != 0 ||
                second.find("Another program is saving the file") == std::string::npos) {
                found += "the second program did not wait for the first: " + second + "; ";
            }
            if (!ReadAll(data).contains("Description=First")) {
                found += "the saved text is not on the disk; ";
            }
            return found;
        });
    EXPECT_EQ(problems, "");
}

// Another program (a colleague's, or another of the user's own) saves the data file between this
// program's opening or saving it and its next save: that save asks before it replaces the file,
// saying when it changed. No leaves the file and the document as they are; Yes saves, and the
// backup copy keeps the other program's version.
TEST_F(SaveWord, AFileAnotherProgramSavedMeanwhileIsReplacedOnlyWhenTheUserSaysSo) {
    const QString data = Path(Q("a.krvc"));
    ASSERT_TRUE(SavedAs(data, "Mine"));
    prefs.BackupDF = true;
    prefs.IncBackup = false;
    const auto otherProgramSaves = [&](const char* description) {
        const pid_t program = ::fork();
        if (program == 0) {
            DF->setModified(false);
            const bool saved = DF->OpenDataFile(data, false) && SaveWith(description);
            ::_exit(saved ? 0 : 1);
        }
        int status = 0;
        ::waitpid(program, &status, 0);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    };
    for (const bool opened : {true, false}) {
        SCOPED_TRACE(opened ? "after this program opened the file" : "between two saves");
        if (opened) {
            DF->setModified(false);
            ASSERT_TRUE(DF->OpenDataFile(data, false));
        } else {
            ASSERT_TRUE(SaveWith("Mine before"));
        }
        ASSERT_TRUE(otherProgramSaves("Theirs"));
        const QByteArray theirs = ReadAll(data);

        dlg.answers = {mrNo};
        EXPECT_FALSE(SaveWith("Mine"));
        ASSERT_EQ(dlg.keys(), QStringList({Q("UDF031")}));
        const QString question = dlg.shown[0].lines.join(Q("|"));
        EXPECT_TRUE(question.contains(data) && question.contains(Q("It was last changed on ")))
            << question.toStdString();
        EXPECT_EQ(ReadAll(data), theirs);
        EXPECT_TRUE(DF->getModified());

        dlg.answers = {mrYes};
        EXPECT_TRUE(SaveWith("Mine"));
        EXPECT_EQ(dlg.keys(), QStringList({Q("UDF031")}));
        EXPECT_TRUE(ReadAll(data).contains("Description=Mine"));
        EXPECT_EQ(ReadAll(datafile::BackupPath(data, 0)), theirs);
        dlg.answers.clear();
        // Its own save is no other program's: the next save asks nothing.
        EXPECT_TRUE(SaveWith("Mine again"));
        EXPECT_EQ(dlg.keys(), QStringList());
    }
}

namespace {

// A file system that keeps no modes, owners or lists: each change fails with ENOSYS (a driver that
// does not implement them), or succeeds while the file keeps the mode every file there shows
// (0755, as exFAT mounted with umask=022 shows).
enum class Modes { Refused, Ignored };

Modes& modes() {
    static Modes current = Modes::Refused;
    return current;
}

int changeMode(int fd, mode_t) {
    if (modes() == Modes::Refused) {
        errno = ENOSYS;
        return -1;
    }
    return ::fchmod(fd, 0755);
}

int changeOwner(int, uid_t, gid_t) {
    if (modes() == Modes::Refused) {
        errno = ENOSYS;
        return -1;
    }
    return 0;
}

int setList(int, void*) {
    errno = modes() == Modes::Refused ? ENOSYS : EOPNOTSUPP;
    return -1;
}

} // namespace

// On a file system that refuses every change of mode, owner or list, and on one that ignores
// them, a data file with a password saves, and its copies rotate; where every user may read the
// file, the save says so.
TEST_F(SaveWord, FileSystemsThatKeepNoModesSaveAndSayWhereAPasswordIsLeftOpen) {
    for (const Modes kind : {Modes::Refused, Modes::Ignored}) {
        SCOPED_TRACE(kind == Modes::Refused ? "refused" : "ignored");
        const QString data = Path(kind == Modes::Refused ? Q("refused.krvc") : Q("ignored.krvc"));
        modes() = kind;
        const platform::ModeCall mode = platform::replaceModeCall(&changeMode);
        const platform::OwnerCall owner = platform::replaceOwnerCall(&changeOwner);
        const platform::ListCall list = platform::replaceListCall(&setList);
        const bool first = SavedAs(data, "First");
        prefs.BackupDF = true;
        prefs.IncBackup = true;
        const bool second = SaveWith("Second");
        platform::replaceModeCall(mode);
        platform::replaceOwnerCall(owner);
        platform::replaceListCall(list);
        EXPECT_TRUE(first);
        EXPECT_TRUE(second) << Told();
        EXPECT_TRUE(ReadAll(data).contains("Description=Second"));
        EXPECT_TRUE(ReadAll(datafile::BackupPath(data, 0)).contains("Description=First"));
        if (kind == Modes::Ignored) {
            ASSERT_EQ(dlg.keys(), QStringList({Q("UDF032")}));
            EXPECT_TRUE(dlg.shown[0].lines.join(Q("|")).contains(Q("every user may read it")))
                << Told();
            EXPECT_EQ(testsupport::permissionsOf(data), 0755u);
        } else {
            EXPECT_EQ(dlg.keys(), QStringList());
        }
    }
}
