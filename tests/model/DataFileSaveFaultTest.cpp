// A save that fails at any step keeps the data file and every backup copy as they were, and the
// next save that succeeds rotates the copies once; a backup name that is another user's link in a
// shared folder stops the save, naming the link, and the file it names is left alone.
#include "DataFileFixture.h"
#include "FailingAllocation.h"

#include "model/DataFileBackup.h"
#include "platform/FailingRename.h"
#include "platform/FailingSync.h"
#include "platform/FailingUnlink.h"
#include "platform/SaveHooks.h"
#include "services/StdDlg.h"
#include "support/ForeignNames.h"
#include "support/NonRegularFiles.h"
#include "support/WithoutRoot.h"

#include "platform/save/SaveCalls.h"
#include "platform/save/SaveLock.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

enum class Backups { None, Single, Numbered };

struct Mode {
    const char* name;
    Backups backups;
};

const Mode kModes[] = {
    {"no backup", Backups::None}, {"one backup", Backups::Single}, {"numbered", Backups::Numbered}};

// One fault injected into a save: the nth call of its kind fails; it tells whether it came to it.
struct Fault {
    const char* name;
    std::function<std::shared_ptr<void>(int n, std::function<int()>* failures)> inject;
};

template <typename T>
std::shared_ptr<void> Injected(std::shared_ptr<T> fault, std::function<int()>* failures) {
    *failures = [fault] { return fault->failures(); };
    return fault;
}

const Fault kFaults[] = {
    {"rename refused (EXDEV)",
     [](int n, std::function<int()>* failures) {
         return Injected(std::make_shared<testsupport::FailingRename>(n, EXDEV), failures);
     }},
    {"rename refused (EACCES)",
     [](int n, std::function<int()>* failures) {
         return Injected(std::make_shared<testsupport::FailingRename>(n, EACCES), failures);
     }},
    {"file flush (EIO)",
     [](int n, std::function<int()>* failures) {
         return Injected(std::make_shared<testsupport::FailingSync>(
                             testsupport::FailingSync::What::Files, EIO, n),
                         failures);
     }},
    {"file flush (ENOSPC)",
     [](int n, std::function<int()>* failures) {
         return Injected(std::make_shared<testsupport::FailingSync>(
                             testsupport::FailingSync::What::Files, ENOSPC, n),
                         failures);
     }},
};

using Files = std::map<QString, QByteArray>;

// The names whose contents differ between two folders, each with the start of both contents;
// empty when none does.
std::string Differences(const Files& got, const Files& want) {
    const auto start = [](const Files& files, const QString& name) {
        const auto found = files.find(name);
        return found == files.end() ? std::string("(missing)")
                                    : found->second.left(24).toStdString();
    };
    std::set<QString> names;
    for (const Files* files : {&got, &want}) {
        for (const auto& entry : *files) {
            names.insert(entry.first);
        }
    }
    std::string text;
    for (const QString& name : names) {
        if (got.count(name) != want.count(name) ||
            (got.count(name) != 0 && got.at(name) != want.at(name))) {
            text += name.toStdString() + ": \"" + start(got, name) + "\", not \"" +
                    start(want, name) + "\"\n";
        }
    }
    return text;
}

} // namespace

class DataFileSaveFaults : public DataFileFixture {
protected:
    // The contents of every file of the folder, by name.
    Files Contents() const {
        Files files;
        for (const QString& name : FolderEntries()) {
            files[name] = ReadAll(Path(name));
        }
        return files;
    }

    // The data file at path with its numbered copies but the fourth (a gap the rotation keeps),
    // each holding its own name, and the ".~krvc" copy.
    void WriteCopies(const QString& path) {
        for (int k = 0; k <= 9; ++k) {
            QFile::remove(datafile::BackupPath(path, k));
            if (k != 4) {
                WriteAll(datafile::BackupPath(path, k),
                         QByteArray("copy ") + QByteArray::number(k));
            }
        }
    }

    // A killed save's program is gone: the next save is another program's, which opened the data
    // file at path as the killed save left it.
    void OpenAsTheNextProgram(const QString& path) {
        DF->setModified(false);
        ASSERT_TRUE(DF->OpenDataFile(path, false)) << dlg.keys().join(Q(" ")).toStdString();
        dlg.shown.clear();
    }

    // The data file saved as a.krvc in the new folder `shared`, sticky and open to everyone as
    // /tmp is; empty when it could not be.
    QString SavedInSharedFolder(const QString& shared) {
        OpenSavedFile();
        const QString path = shared + Q("/a.krvc");
        dialogs.answers = {path};
        const bool made = QDir().mkdir(shared) &&
                          ::chmod(QFile::encodeName(shared).constData(), 01777) == 0 &&
                          DF->SaveAs();
        return made ? path : QString();
    }

    void SetMode(Backups backups) {
        prefs.BackupDF = backups != Backups::None;
        prefs.IncBackup = backups == Backups::Numbered;
    }

    // The copies beside path written afresh (WriteCopies) and a change to save, the description;
    // returns what the folder holds before the save.
    Files ReadyToSave(const QString& path, Backups backups, const QByteArray& description) {
        SetMode(backups);
        WriteCopies(path);
        const Files before = Contents();
        SDs->getItems(1)->setDescription(QString::fromLatin1(description));
        DF->setModified(true);
        dlg.shown.clear();
        return before;
    }

    // Saves the description and checks that the copies beside path are then `expected`, with
    // nothing else beside them.
    void ExpectSavedWith(const QString& path, const QByteArray& description,
                         const Files& expected) {
        SDs->getItems(1)->setDescription(QString::fromLatin1(description));
        DF->setModified(true);
        dlg.shown.clear();
        ASSERT_TRUE(DF->Save()) << dlg.keys().join(Q(" ")).toStdString();
        Files after = Contents();
        const QString dataName = QFileInfo(path).fileName();
        EXPECT_TRUE(after[dataName].contains("Description=" + description));
        after.erase(dataName);
        EXPECT_EQ(Differences(after, expected), "");
    }

    // After a save from `before` that was killed or failed, whose description was `interrupted`:
    // the next save (`next`) rotates the copies once more, from those before it, or from those the
    // interrupted save rotated when it had renamed the data file and so stood.
    void ExpectNextSaveMends(const QString& path, Backups backups, const Files& before,
                             const QByteArray& interrupted, const QByteArray& next) {
        const QString dataName = QFileInfo(path).fileName();
        const QByteArray now = ReadAll(path);
        Files expected = before;
        if (now.contains("Description=" + interrupted)) {
            expected = RotatedOnce(before, path, backups);
            expected[dataName] = now;
        }
        ExpectSavedWith(path, next, RotatedOnce(expected, path, backups));
    }

    // What the folder holds after one save that succeeded from `before`, the data file's old
    // contents being `old`.
    Files RotatedOnce(Files before, const QString& path, Backups backups) const {
        const QByteArray old = before.at(QFileInfo(path).fileName());
        const auto name = [&](int k) {
            return QFileInfo(datafile::BackupPath(path, k)).fileName();
        };
        if (backups == Backups::Numbered) {
            Files shifted = before;
            for (int k = 8; k >= 0; --k) {
                if (before.count(name(k)) != 0) {
                    shifted[name(k + 1)] = before.at(name(k));
                }
            }
            before = shifted;
        }
        if (backups != Backups::None) {
            before[name(0)] = old;
        }
        before.erase(QFileInfo(path).fileName());
        return before;
    }
};

TEST_F(DataFileSaveFaults, ASaveThatFailsAtAnyStepKeepsEveryFileAndTheNextSaveRotatesOnce) {
    const QString path = OpenSavedFile();
    int saves = 0;
    for (const Mode& mode : kModes) {
        for (const Fault& fault : kFaults) {
            int failedSteps = 0;
            for (int n = 1;; ++n) {
                SCOPED_TRACE(testing::Message() << mode.name << ", " << fault.name << " #" << n);
                ASSERT_LT(n, 40) << "the fault never stops the save";
                const QByteArray description = QByteArray("Save ") + QByteArray::number(++saves);
                const Files before = ReadyToSave(path, mode.backups, description);
                bool saved = false;
                int failures = 0;
                {
                    std::function<int()> count;
                    const std::shared_ptr<void> injected = fault.inject(n, &count);
                    saved = DF->Save();
                    failures = count();
                }
                if (failures == 0) {
                    // The fault came after the last step: every step of the save has failed once.
                    EXPECT_TRUE(saved);
                    EXPECT_GE(failedSteps, 1);
                    break;
                }
                ++failedSteps;
                EXPECT_FALSE(saved);
                EXPECT_EQ(dlg.keys(), QStringList({Q("UDF020")}));
                EXPECT_EQ(Differences(Contents(), before), "") << "the failed save changed a file";
                EXPECT_TRUE(DF->getModified());
                ExpectSavedWith(path, description, RotatedOnce(before, path, mode.backups));
            }
        }
    }
}

namespace {

using testsupport::kOtherUser;

} // namespace

// A link under a backup name of a user who may not write the data file (here in a shared folder
// with the sticky bit, as /tmp is) is neither read, nor moved, nor replaced, and so is such a
// user's file there (a hard link he made to a file of his): the data file is still saved, the
// copies below the name rotate up to it, those above stay, and the warning names the name, its
// owner and the copy not kept. The file it names keeps its contents, no copy takes them and no
// copy's name is left to the other user. The user's own link is read and replaced as before.
TEST_F(DataFileSaveFaults, ABackupNameThatIsAnotherUsersLinkIsLeftAndTheRestRotate) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "making a link of another user's takes root";
    }
    const QString shared = Path(Q("shared"));
    const QString path = SavedInSharedFolder(shared);
    ASSERT_FALSE(path.isEmpty());
    const QString victim = Path(Q("victim"));
    const struct {
        Backups backups;
        int planted;
        bool file;   // a file of the other user's (a hard link), else a link
        int missing; // a copy that is not there, or -1
    } cases[] = {{Backups::Single, 0, false, -1},   {Backups::Numbered, 0, false, -1},
                 {Backups::Numbered, 3, false, -1}, {Backups::Numbered, 8, false, -1},
                 {Backups::Numbered, 9, false, -1}, {Backups::Numbered, 5, true, 4},
                 {Backups::Numbered, 9, true, -1},  {Backups::Single, 0, true, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "copy " << c.planted << (c.file ? " a file" : " a link") << ", "
                     << (c.backups == Backups::Single ? "one" : "numbered"));
        SetMode(c.backups);
        const auto copy = [&](int k) { return QByteArray("copy ") + QByteArray::number(k); };
        for (int k = 0; k <= 9; ++k) {
            QFile::remove(datafile::BackupPath(path, k));
            if (k != c.missing) {
                WriteAll(datafile::BackupPath(path, k), copy(k));
            }
        }
        WriteAll(victim, "someone else's");
        ASSERT_EQ(::chmod(QFile::encodeName(victim).constData(), 0640), 0);
        const QString planted = datafile::BackupPath(path, c.planted);
        QFile::remove(planted);
        if (c.file) {
            ASSERT_EQ(testsupport::plantForeignFile(planted, "theirs", 0644), "");
        } else {
            ASSERT_TRUE(QFile::link(victim, planted));
            ASSERT_EQ(::lchown(QFile::encodeName(planted).constData(), kOtherUser, kOtherUser), 0);
        }
        const QByteArray saved = ReadAll(path);
        SDs->getItems(1)->setDescription(Q("Changed"));
        DF->setModified(true);
        dlg.shown.clear();

        ASSERT_TRUE(DF->Save());
        ASSERT_EQ(dlg.keys(), QStringList({Q("UDF030")}));
        // The cause comes first: the name and its owner.
        const QString details = dlg.shown[0].lines.value(4);
        EXPECT_TRUE(details.startsWith(Q("Details: ")) &&
                    testsupport::refusesForeignName(details, planted, c.file ? "file" : "link"))
            << details.toStdString();
        EXPECT_TRUE(ReadAll(path).contains("Description=Changed"));
        EXPECT_EQ(QFileInfo(planted).isSymLink(), !c.file);
        EXPECT_EQ(ReadAll(victim), QByteArray("someone else's"));
        EXPECT_EQ(testsupport::permissionsOf(victim), 0640u);
        const bool numbered = c.backups == Backups::Numbered;
        for (int k = 0; k <= 9; ++k) {
            const QString name = datafile::BackupPath(path, k);
            if (k == c.planted) {
                EXPECT_EQ(ReadAll(name),
                          c.file ? QByteArray("theirs") : QByteArray("someone else's"));
                continue;
            }
            // Below the name the copies move up one; above it they stay.
            const int from = k > c.planted || (k > 0 && !numbered) ? k : k - 1;
            if (from == -1) {
                EXPECT_EQ(ReadAll(name), saved) << k;
            } else if (from == c.missing) {
                EXPECT_EQ(ReadAll(name), k == c.missing ? QByteArray() : copy(k)) << k;
            } else {
                EXPECT_EQ(ReadAll(name), copy(from)) << k;
            }
            EXPECT_NE(QFileInfo(name).ownerId(), kOtherUser) << k;
        }
        EXPECT_EQ(QDir(shared).entryList(QDir::Files | QDir::Hidden).filter(Q(".krvsave-")),
                  QStringList());
        QFile::remove(planted);
    }

    // The user's own link is read through and replaced by the copy, as any copy is; the file it
    // names stays as it was.
    SetMode(Backups::Numbered);
    const QString own = datafile::BackupPath(path, 3);
    QFile::remove(own);
    ASSERT_TRUE(QFile::link(victim, own));
    const QByteArray saved = ReadAll(path);
    dlg.shown.clear();
    DF->setModified(true);
    ASSERT_TRUE(DF->Save());
    EXPECT_EQ(dlg.keys(), QStringList());
    EXPECT_EQ(ReadAll(datafile::BackupPath(path, 4)), QByteArray("someone else's"));
    EXPECT_FALSE(QFileInfo(own).isSymLink());
    EXPECT_EQ(ReadAll(own), QByteArray("copy 2"));
    EXPECT_EQ(ReadAll(datafile::BackupPath(path, 0)), saved);
    EXPECT_EQ(ReadAll(victim), QByteArray("someone else's"));
}

namespace {

const Mode kRotatingModes[] = {{"one backup", Backups::Single}, {"numbered", Backups::Numbered}};

// The names a failed save's message says it keeps copies under.
QStringList KeptNames(const QString& message) {
    QStringList names;
    const QRegularExpression kept(Q("it is kept as (\\S+) until"));
    for (auto match = kept.globalMatch(message); match.hasNext();) {
        names << match.next().captured(1);
    }
    return names;
}

} // namespace

// A rename of the rotation that fails while every rename after it fails too, so that no copy can
// be put back: the failed save says where it keeps each copy it could not put back, and keeps it
// there; the next save puts each back before it rotates, so the copies are those before the failed
// save rotated once, and nothing is left beside them.
TEST_F(DataFileSaveFaults, ACopyThatCannotBePutBackIsKeptUntilTheNextSavePutsItBack) {
    const QString path = OpenSavedFile();
    for (const Mode& mode : kRotatingModes) {
        for (int n = 1;; ++n) {
            SCOPED_TRACE(testing::Message() << mode.name << ", renames fail from #" << n);
            ASSERT_LT(n, 40) << "the fault never stops the save";
            const QByteArray description = QByteArray("Save ") + QByteArray::number(n);
            const Files before = ReadyToSave(path, mode.backups, description);
            bool saved = false;
            int failures = 0;
            {
                const testsupport::FailingRename failing(n, EACCES, 100);
                saved = DF->Save();
                failures = failing.failures();
            }
            if (failures == 0) {
                EXPECT_TRUE(saved);
                break;
            }
            EXPECT_FALSE(saved);
            ASSERT_EQ(dlg.keys(), QStringList({Q("UDF020")}));
            const QString message = dlg.shown[0].lines.join(Q("|"));
            const Files failed = Contents();
            for (const QString& kept : KeptNames(message)) {
                EXPECT_EQ(failed.count(QFileInfo(kept).fileName()), 1u) << kept.toStdString();
            }
            const auto expectEveryCopyKept = [&] {
                const Files now = Contents();
                for (const auto& [name, bytes] : before) {
                    EXPECT_TRUE(std::any_of(now.begin(), now.end(),
                                            [&](const auto& file) { return file.second == bytes; }))
                        << name.toStdString() << " is gone";
                }
            };
            expectEveryCopyKept();
            if (!KeptNames(message).isEmpty()) {
                // A save that cannot put them back either stops before it rotates.
                dlg.shown.clear();
                DF->setModified(true);
                {
                    const testsupport::FailingRename failing(1, EACCES);
                    EXPECT_FALSE(DF->Save());
                }
                ASSERT_EQ(dlg.keys(), QStringList({Q("UDF020")}));
                EXPECT_TRUE(dlg.shown[0].lines.value(4).contains(Q("could not be put back")))
                    << dlg.shown[0].lines.join(Q("|")).toStdString();
                expectEveryCopyKept();
            }
            ExpectSavedWith(path, description, RotatedOnce(before, path, mode.backups));
        }
    }
}

// A save killed just before (or just after) any of its renames leaves what the next save needs to
// mend it: the next save puts back what the killed one had put aside and removes what it left, so
// the copies are those before the killed save rotated once (or twice, when the killed save had
// renamed the data file and so stood), none lost early, none kept twice, nothing left beside them.
TEST_F(DataFileSaveFaults, ASaveKilledAtAnyRenameIsMendedByTheNextSave) {
    using When = testsupport::AtRename::When;
    const QString path = OpenSavedFile();
    for (const Mode& mode : kModes) {
        for (const When when : {When::Before, When::After}) {
            for (int n = 1;; ++n) {
                SCOPED_TRACE(testing::Message()
                             << mode.name << ", killed "
                             << (when == When::Before ? "before" : "after") << " rename #" << n);
                ASSERT_LT(n, 40) << "the save never ends";
                const QByteArray killed = QByteArray("Killed ") + QByteArray::number(n);
                const Files before = ReadyToSave(path, mode.backups, killed);
                {
                    const testsupport::SnapshotAtRename snapshot(dir.path(), n, when);
                    ASSERT_TRUE(DF->Save());
                    if (!snapshot.taken()) {
                        break;
                    }
                    snapshot.restore();
                }
                OpenAsTheNextProgram(path);
                ExpectNextSaveMends(path, mode.backups, before, killed,
                                    QByteArray("Next ") + QByteArray::number(n));
            }
        }
    }
}

// While a save runs, what it put aside is its own: another save of the same data file that
// cleans up meanwhile (as one started at that moment does) neither removes nor moves it, and the
// running save rotates the copies once.
TEST_F(DataFileSaveFaults, ACopyPutAsideStaysUnderItsSavesLock) {
    const QString path = OpenSavedFile();
    const Files before = ReadyToSave(path, Backups::Numbered, "Two");
    QStringList putAside;
    {
        // After the ninth copy was put aside, before its replacement is renamed in.
        const testsupport::AtRename meanwhile(2, testsupport::AtRename::When::Before, [&] {
            putAside = FolderEntries().filter(Q(".aside-"));
            const platform::SaveTarget target = platform::resolveSaveTarget(path);
            datafile::RestoreInterruptedSave(target);
            platform::removeStaleSaveTemps(target);
            EXPECT_EQ(FolderEntries().filter(Q(".aside-")), putAside);
        });
        ASSERT_TRUE(DF->Save());
        EXPECT_TRUE(meanwhile.happened());
    }
    EXPECT_EQ(putAside.size(), 1);
    Files after = Contents();
    after.erase(QFileInfo(path).fileName());
    EXPECT_EQ(Differences(after, RotatedOnce(before, path, Backups::Numbered)), "");
}

namespace {

QString SystemWords(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

// One save of a data file at a time: a second save of it (another program's, or another window's)
// that starts while one runs waits a short while, then stops before it reads or changes anything,
// naming the file; the running save rotates the copies once. What the running save would leave if
// it were killed at that moment is mended by the next save before it rotates: with ten copies,
// none is lost and none kept twice.
TEST_F(DataFileSaveFaults, OneSaveOfADataFileRunsAtATime) {
    using When = testsupport::AtRename::When;
    const QString path = OpenSavedFile();
    const QString dataName = QFileInfo(path).fileName();
    const testsupport::ShortLockWait shortWait;
    for (const int n : {2, 8, 21}) {
        SCOPED_TRACE(testing::Message() << "the second save at the first one's rename #" << n);
        (void)ReadyToSave(path, Backups::Numbered, "First");
        WriteAll(datafile::BackupPath(path, 4), "copy 4"); // all ten copies
        const Files ten = Contents();
        QStringList refusals;
        {
            const testsupport::SnapshotAtRename killed(dir.path(), n, When::Before, [&] {
                const Files during = Contents();
                for (const auto& secondSave : std::initializer_list<std::function<void()>>{
                         [&] { datafile::BackupDataFile(path, true); },
                         [&] { (void)platform::replaceFileContents(path, "second"); }}) {
                    try {
                        secondSave();
                    } catch (const platform::SaveBusy& e) {
                        refusals << e.message();
                    }
                }
                EXPECT_EQ(Differences(Contents(), during), "") << "the second save changed a file";
            });
            ASSERT_TRUE(DF->Save()) << dlg.keys().join(Q(" ")).toStdString();
            ASSERT_TRUE(killed.taken());
            Files after = Contents();
            EXPECT_TRUE(after.at(dataName).contains("Description=First"));
            after.erase(dataName);
            EXPECT_EQ(Differences(after, RotatedOnce(ten, path, Backups::Numbered)), "");
            killed.restore();
        }
        OpenAsTheNextProgram(path);
        ASSERT_EQ(refusals.size(), 2);
        for (const QString& refusal : refusals) {
            EXPECT_TRUE(refusal.contains(path) &&
                        refusal.contains(Q("Another program is saving the file")))
                << refusal.toStdString();
        }
        ExpectSavedWith(path, QByteArray("Next ") + QByteArray::number(n),
                        RotatedOnce(ten, path, Backups::Numbered));
    }
}

namespace {

// Runs save in a child process that ends at the nth rename of a save, just before or just after
// it, as a kill ends it: no clean-up runs, nothing is put back, no lock outlives it. Returns
// whether the child came to that rename.
bool KilledAtRename(int nth, testsupport::AtRename::When when, const std::function<void()>& save) {
    const pid_t child = ::fork();
    if (child == 0) {
        const testsupport::AtRename kill(nth, when, [] { ::_exit(42); });
        save();
        ::_exit(0);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 42;
}

// The file systems whose locks a save may meet: one that offers none (ENOLCK, a network file
// system without its lock service), and one that takes a write lock only through a descriptor
// open for writing (EBADF otherwise, as a network file system's stand-in for flock does).
struct LockRule {
    const char* name;
    std::function<std::shared_ptr<void>()> install;
};
const LockRule kLockRules[] = {
    {"no locks", [] { return std::make_shared<testsupport::NoLocks>(); }},
    {"network locks", [] { return std::make_shared<testsupport::NetworkLocks>(); }},
};

} // namespace

// Where the file system offers no lock, or locks as a network file system does, a save killed at
// any rename (in a process that really ends there) is mended by the next save before it rotates:
// every copy is where the saves that stood put it, none lost, none kept twice, nothing left beside
// them. That saves in a folder without locks are not kept apart is said once, on its own: the
// saves that follow say nothing.
TEST_F(DataFileSaveFaults, KilledSavesAreMendedWhereTheFileSystemLocksDifferently) {
    using When = testsupport::AtRename::When;
    const QString path = OpenSavedFile();
    QStringList told;
    const platform::UnlockedFolderNotice previous = platform::replaceUnlockedFolderNotice(
        [&told](const QString& folder, const QString& why) { told << folder + Q("|") + why; });
    for (const LockRule& rule : kLockRules) {
        const std::shared_ptr<void> installed = rule.install();
        for (const When when : {When::Before, When::After}) {
            for (int n = 1;; ++n) {
                SCOPED_TRACE(testing::Message()
                             << rule.name << ", killed "
                             << (when == When::Before ? "before" : "after") << " rename #" << n);
                ASSERT_LT(n, 40) << "the save never ends";
                const QByteArray killed = QByteArray("Killed ") + QByteArray::number(n);
                const Files before = ReadyToSave(path, Backups::Numbered, killed);
                if (!KilledAtRename(n, when, [&] { (void)DF->Save(); })) {
                    break;
                }
                ExpectNextSaveMends(path, Backups::Numbered, before, killed,
                                    QByteArray("Next ") + QByteArray::number(n));
                EXPECT_EQ(dlg.keys(), QStringList()) << "a save that stood said more";
            }
        }
    }
    platform::replaceUnlockedFolderNotice(previous);
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].startsWith(dir.path() + Q("|")) && told[0].contains(Q("offers no lock")) &&
                told[0].contains(Q("not kept apart")))
        << told[0].toStdString();
}

// A save killed where the file system offers no lock, on another computer (its owner record
// names another host): this save cannot tell whether that one still runs, so it stops before it
// changes anything and says what is left and why; nothing is lost, and nothing is said saved.
TEST_F(DataFileSaveFaults, ASaveOfAnotherComputerWithoutLocksStopsTheSaveSayingWhatIsLeft) {
    using When = testsupport::AtRename::When;
    const QString path = OpenSavedFile();
    const testsupport::NoLocks none;
    const Files before = ReadyToSave(path, Backups::Numbered, "Elsewhere");
    ASSERT_TRUE(KilledAtRename(4, When::Before, [&] { (void)DF->Save(); }));
    // Each temporary file's owner record (the data file's, the copies') names another host.
    const QStringList records = FolderEntries().filter(Q(".owner"));
    ASSERT_FALSE(records.isEmpty());
    const auto rewrite = [&](const char* from, const char* to) {
        for (const QString& name : records) {
            WriteAll(Path(name), ReadAll(Path(name)).replace(from, to));
        }
    };
    rewrite("host=", "host=elsewhere-");
    rewrite("boot=", "boot=0");
    // The lock file means nothing without locks: the saves there remove it as they end.
    const auto withoutLock = [this] {
        Files files = Contents();
        files.erase(Q(".a.krvc.krvsave-lock"));
        return files;
    };
    const Files left = withoutLock();

    dlg.shown.clear();
    EXPECT_FALSE(DF->Save());
    ASSERT_EQ(dlg.keys(), QStringList({Q("UDF020")}));
    const QString details = dlg.shown[0].lines.value(4);
    EXPECT_TRUE(details.contains(Q("the computer elsewhere-")) &&
                details.contains(Q("set files aside")) && details.contains(dir.path()) &&
                details.contains(Q("remove its record ")))
        << details.toStdString();
    EXPECT_EQ(Differences(withoutLock(), left), "");
    // Once that computer's program no longer holds them, the user removes the records as the
    // message says: the next save puts them back and rotates once.
    for (const QString& name : records) {
        ASSERT_TRUE(QFile::remove(Path(name)));
    }
    ExpectSavedWith(path, "Next", RotatedOnce(before, path, Backups::Numbered));
}

// A save killed after it had put copies 0 to 2 aside and marked that copy 3 had no file; the next
// save's clean-up then cannot remove the mark, or the killed save's temporary file, or either (a
// disk failing underneath): that save stops before it rotates, naming the file and the cause, and
// leaves nothing a later clean-up could take for a finished save, so the save after it rotates the
// copies as they were before the killed save exactly once.
TEST_F(DataFileSaveFaults, ACleanUpThatCannotFinishStopsTheSave) {
    using When = testsupport::AtRename::When;
    const QString path = OpenSavedFile();
    const struct {
        const char* what;
        std::set<int> failing; // among the removals of the save's own names
    } cases[] = {{"both", {1, 2}}, {"the mark", {1}}, {"the temporary file", {2}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetMode(Backups::Numbered);
        for (int k = 0; k <= 9; ++k) {
            QFile::remove(datafile::BackupPath(path, k));
            if (k <= 2) {
                WriteAll(datafile::BackupPath(path, k),
                         QByteArray("copy ") + QByteArray::number(k));
            }
        }
        const Files before = Contents();
        SDs->getItems(1)->setDescription(Q("Killed"));
        DF->setModified(true);
        {
            // Before the data file's rename: every copy is put aside, copy 3 marked absent.
            const testsupport::SnapshotAtRename killed(dir.path(), 9, When::Before);
            ASSERT_TRUE(DF->Save());
            ASSERT_TRUE(killed.taken());
            killed.restore();
        }
        OpenAsTheNextProgram(path);
        ASSERT_EQ(FolderEntries().filter(Q(".absent-3")).size(), 1);
        dlg.shown.clear();
        DF->setModified(true);
        {
            const testsupport::FailingUnlink failing(c.failing);
            EXPECT_FALSE(DF->Save());
            EXPECT_EQ(failing.failures(), int(c.failing.size()));
        }
        ASSERT_EQ(dlg.keys(), QStringList({Q("UDF020")}));
        const QString details = dlg.shown[0].lines.value(4);
        EXPECT_TRUE(details.contains(Q("could not be removed")) &&
                    details.contains(SystemWords(EIO)) && details.contains(dir.path()))
            << details.toStdString();
        EXPECT_EQ(ReadAll(path), before.at(QFileInfo(path).fileName()));
        ExpectSavedWith(path, "Next", RotatedOnce(before, path, Backups::Numbered));
    }
}

namespace {

// While it lives, the nth removal of a name by a save (counted from 1) raises std::bad_alloc
// instead, as an allocation that fails there does; happened() tells whether the save came to it.
class ThrowingUnlink {
public:
    explicit ThrowingUnlink(int nth) : previous_(platform::replaceUnlinkCall(&call)) {
        state() = {nth, 0, false};
    }
    ~ThrowingUnlink() { platform::replaceUnlinkCall(previous_); }
    ThrowingUnlink(const ThrowingUnlink&) = delete;
    ThrowingUnlink& operator=(const ThrowingUnlink&) = delete;

    bool happened() const { return state().happened; }

private:
    struct State {
        int nth;
        int calls;
        bool happened;
    };
    static State& state() {
        static State current{};
        return current;
    }
    static int call(int folder, const char* name, int flags) {
        if (++state().calls == state().nth) {
            state().happened = true;
            throw std::bad_alloc();
        }
        return ::unlinkat(folder, name, flags);
    }

    platform::UnlinkCall previous_;
};

} // namespace

// An allocation that fails at any step of a save with copies (just before or just after any of
// its renames, or at any removal): what the save says matches what is on disk. Told as not saved,
// every file is as it was; told as saved (the data file's rename was made), the copies are rotated
// once and nothing was put back over them. Nothing is lost, nothing stays beside the files, and
// the next save rotates once more.
TEST_F(DataFileSaveFaults, AnAllocationThatFailsAtAnyStepLeavesWhatTheSaveSaid) {
    using When = testsupport::AtRename::When;
    const QString path = OpenSavedFile();
    const QString dataName = QFileInfo(path).fileName();
    // What the save said against the disk; the leftovers of a save that stood (a removal that
    // failed after its rename) are the next save's to remove, and it does.
    const auto check = [&](const Files& before, const QByteArray& description, bool saved) {
        if (saved) {
            EXPECT_EQ(dlg.keys(), QStringList());
            Files after = Contents();
            std::erase_if(after,
                          [](const auto& file) { return file.first.contains(Q(".krvsave-")); });
            EXPECT_TRUE(after[dataName].contains("Description=" + description));
            after.erase(dataName);
            EXPECT_EQ(Differences(after, RotatedOnce(before, path, Backups::Numbered)), "");
            EXPECT_FALSE(DF->getModified());
        } else {
            EXPECT_EQ(dlg.keys(), QStringList({Q("UDF020")}));
            EXPECT_EQ(Differences(Contents(), before), "") << "the failed save changed a file";
        }
    };
    int saves = 0;
    for (const When when : {When::Before, When::After}) {
        for (int n = 1;; ++n) {
            SCOPED_TRACE(testing::Message()
                         << "bad_alloc " << (when == When::Before ? "before" : "after")
                         << " rename #" << n);
            ASSERT_LT(n, 40) << "the save never ends";
            const QByteArray description = QByteArray("Save ") + QByteArray::number(++saves);
            const Files before = ReadyToSave(path, Backups::Numbered, description);
            bool saved = false;
            {
                const testsupport::AtRename failing(n, when, [] { throw std::bad_alloc(); });
                saved = DF->Save();
                if (!failing.happened()) {
                    EXPECT_TRUE(saved);
                    break;
                }
            }
            check(before, description, saved);
            ExpectNextSaveMends(path, Backups::Numbered, before, description, "Next");
        }
    }
    // Memory that runs out at any other allocation:
    // MemoryFailingAnywhereInASaveLeavesNoFileOfItsOwn.
    for (int n = 1;; ++n) {
        SCOPED_TRACE(testing::Message() << "bad_alloc at removal #" << n);
        ASSERT_LT(n, 40) << "the save never ends";
        const QByteArray description = QByteArray("Save ") + QByteArray::number(++saves);
        const Files before = ReadyToSave(path, Backups::Numbered, description);
        bool saved = false;
        {
            const ThrowingUnlink failing(n);
            saved = DF->Save();
            if (!failing.happened()) {
                break;
            }
        }
        check(before, description, saved);
        ExpectNextSaveMends(path, Backups::Numbered, before, description, "Next");
    }
}

// While a save waits for another save of the same file (the data file's, or a file that is saved
// whole, as the settings are), the wait hook runs with the file it waits for, so that the program
// paints and says what it waits for; the save then stops before it changes anything.
TEST_F(DataFileSaveFaults, AWaitingSaveRunsTheWaitHook) {
    const QString path = OpenSavedFile();
    const QString settings = Path(Q("user.reg"));
    WriteAll(settings, "settings");
    const testsupport::ShortLockWait shortWait;
    QStringList waitedFor;
    const platform::SaveWaitHook previous =
        platform::replaceSaveWaitHook([&waitedFor](const QString& file) {
            if (!waitedFor.contains(file)) {
                waitedFor << file;
            }
        });
    {
        const platform::SaveLock dataFile(platform::targetToSave(path));
        const platform::SaveLock settingsFile(platform::targetToSave(settings));
        SDs->getItems(1)->setDescription(Q("Waiting"));
        DF->setModified(true);
        dlg.shown.clear();
        EXPECT_FALSE(DF->Save());
        EXPECT_THROW((void)platform::replaceFileContents(settings, "new"), platform::SaveBusy);
    }
    platform::replaceSaveWaitHook(previous);
    EXPECT_EQ(waitedFor, QStringList({path, settings}));
    ASSERT_EQ(dlg.keys(), QStringList({Q("UDF020")}));
    EXPECT_TRUE(dlg.shown[0].lines.value(4).contains(Q("Another program is saving the file")));
    EXPECT_EQ(ReadAll(settings), QByteArray("settings"));
    EXPECT_TRUE(DF->Save());
}

// A user who may not write the data file's folder nor the file (as root: uid 65534 in a child)
// can open neither the lock of its saves nor any leftover of a killed save for writing; the locks
// such a user takes on what can be read (a read lock, an flock) stop no save: the next save mends
// the killed one and rotates the copies at once.
TEST_F(DataFileSaveFaults, AUserWhoMayNotWriteTheFileHoldsNoLockOfItsSaves) {
    using When = testsupport::AtRename::When;
    if (::geteuid() != 0) {
        GTEST_SKIP() << "running as another user takes root";
    }
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    const QString path = OpenSavedFile();
    const Files before = ReadyToSave(path, Backups::Numbered, "Killed");
    // Killed with copies aside, its temporary file made ready (the data file's mode) and its lock
    // file left behind.
    ASSERT_TRUE(KilledAtRename(8, When::Before, [&] { (void)DF->Save(); }));
    const QStringList left = FolderEntries();
    ASSERT_TRUE(left.contains(Q(".a.krvc.krvsave-lock")));
    int ready[2];
    int done[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(done), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(ready[0]);
        ::close(done[1]);
        int writable = 0;
        if (::setegid(testsupport::kOtherUser) != 0 || ::seteuid(testsupport::kOtherUser) != 0) {
            writable = -1;
        }
        for (const QString& name : left) {
            const QByteArray native = QFile::encodeName(Path(name));
            const int rw = ::open(native.constData(), O_RDWR | O_NONBLOCK);
            if (rw >= 0) {
                ++writable;
            }
            const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK);
            if (fd >= 0) {
                struct flock range {};
                range.l_type = F_RDLCK;
                (void)::fcntl(fd, F_OFD_SETLK, &range);
                (void)::flock(fd, LOCK_EX | LOCK_NB);
            }
        }
        const char answer = char(writable);
        (void)::write(ready[1], &answer, 1);
        char wait = 0;
        (void)::read(done[0], &wait, 1); // until the parent closes it
        ::_exit(0);
    }
    ::close(ready[1]);
    ::close(done[0]);
    char writable = -2;
    ASSERT_EQ(::read(ready[0], &writable, 1), 1);
    EXPECT_EQ(writable, 0) << "the other user opened a file of the saves for writing";
    {
        const testsupport::ShortLockWait shortWait;
        ExpectSavedWith(path, "Next", RotatedOnce(before, path, Backups::Numbered));
    }
    ::close(done[1]);
    ::close(ready[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
}

// In a team's sticky folder (3770) of which the other user is a member, he puts a fake "dead
// save" beside the owner's data file, which he may not write: marks that copies 0 to 4 had no file,
// or copies 0 to 4 "put aside" holding his text. The owner's save neither removes the copies nor
// takes his files for them: it rotates the copies once and leaves his files as they are.
TEST_F(DataFileSaveFaults, AnotherUsersFakeDeadSaveIsNeitherPutBackNorBlamedOnTheOwner) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "running as another user takes root";
    }
    const QByteArray folder = QFile::encodeName(dir.path());
    ASSERT_EQ(::chown(folder.constData(), 0, testsupport::kOtherUser), 0);
    ASSERT_EQ(::chmod(folder.constData(), 03770), 0);
    const QString path = OpenSavedFile();
    for (const char* kind : {".absent-", ".aside-"}) {
        SCOPED_TRACE(kind);
        (void)ReadyToSave(path, Backups::Numbered, "Before");
        const QString fake = Path(Q(".a.krvc.krvsave-4242-0badf00d"));
        const std::string planted = testsupport::runWithoutRoot([&] {
            for (int k = -1; k <= 4; ++k) {
                QFile file(k < 0 ? fake : fake + Q(kind) + QString::number(k));
                if (!file.open(QIODevice::NewOnly) || file.write("his text") != 8) {
                    return file.errorString().toStdString();
                }
            }
            return std::string();
        });
        ASSERT_EQ(planted, "");
        const Files before = Contents();
        ExpectSavedWith(path, "Next", RotatedOnce(before, path, Backups::Numbered));
        EXPECT_EQ(dlg.keys(), QStringList());
        for (const QString& name : FolderEntries().filter(Q(".krvsave-4242-"))) {
            EXPECT_EQ(ReadAll(Path(name)), QByteArray("his text"));
            QFile::remove(Path(name));
        }
    }
}

// Another user's file at the name of the lock of a data file's saves in a shared folder (sticky,
// everyone may write, as /tmp is), which the owner cannot remove: the saves go on without the
// lock, saying once whose file holds its name; his file stays as it is.
TEST_F(DataFileSaveFaults, AnotherUsersFileAtTheLocksNameStopsNoSave) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "making a file of another user's takes root";
    }
    const QString shared = Path(Q("shared"));
    const QString path = SavedInSharedFolder(shared);
    ASSERT_FALSE(path.isEmpty());
    const QString lock = shared + Q("/.a.krvc.krvsave-lock");
    ASSERT_EQ(testsupport::plantForeignFile(lock, "theirs", 0666), "");
    QStringList told;
    const platform::UnlockedFolderNotice previous = platform::replaceUnlockedFolderNotice(
        [&told](const QString&, const QString& why) { told << why; });
    for (const char* description : {"Changed", "Again"}) {
        SDs->getItems(1)->setDescription(Q(description));
        DF->setModified(true);
        dlg.shown.clear();
        EXPECT_TRUE(DF->Save()) << dlg.keys().join(Q(" ")).toStdString();
        EXPECT_TRUE(ReadAll(path).contains(QByteArray("Description=") + description));
    }
    platform::replaceUnlockedFolderNotice(previous);
    EXPECT_EQ(ReadAll(lock), QByteArray("theirs"));
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(
        told[0].contains(Q("A file of another user, nobody (uid 65534), holds the name ") + lock) &&
        !told[0].contains(Q("neither replaced nor copied")))
        << told[0].toStdString();
}

// Workbook passwords are kept in the data file as typed: a new data file that holds one is made
// readable by its owner alone, whatever the umask; an existing one keeps the mode its owner gave
// it, and one without a password gets the usual mode.
TEST_F(DataFileSaveFaults, ANewDataFileWithAPasswordIsItsOwnersAlone) {
    const mode_t mask = ::umask(002);
    const QString path = OpenSavedFile();
    EXPECT_EQ(testsupport::permissionsOf(path), 0664u) << "no password yet";
    SDs->getItems(1)->SCF->setTF_OpenPasswordXL(Q("secret"));
    const QString fresh = Path(Q("b.krvc"));
    dialogs.answers = {fresh};
    ASSERT_TRUE(DF->SaveAs());
    EXPECT_EQ(testsupport::permissionsOf(fresh), 0600u);
    ASSERT_EQ(::chmod(QFile::encodeName(fresh).constData(), 0640), 0);
    DF->setModified(true);
    ASSERT_TRUE(DF->Save());
    EXPECT_EQ(testsupport::permissionsOf(fresh), 0640u);
    ::umask(mask);
}

// A folder that does not let the user make files in it: the failed save says so in words first,
// naming the folder and whose it is, then gives the system's words. As root the save runs as
// another user, in a child process.
TEST_F(DataFileSaveFaults, AFolderThatAllowsNoNewFilesIsNamedWithItsOwner) {
    const QString closed = Path(Q("closed"));
    ASSERT_TRUE(QDir().mkdir(closed));
    ASSERT_EQ(::chmod(QFile::encodeName(closed).constData(), 0555), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    SDs->getItems(SDs->Add())->setDescription(Q("One"));
    const QString told = QString::fromStdString(testsupport::runWithoutRoot([&] {
        dialogs.answers = {closed + Q("/a.krvc")};
        dlg.shown.clear();
        if (DF->SaveAs()) {
            return std::string("saved");
        }
        return (dlg.keys().join(Q(" ")) + Q("|") + dlg.shown.back().lines.value(4)).toStdString();
    }));
    // Run by root, the save is another user's, in root's folder; else the folder is the user's
    // own, which he made read-only.
    const QString whose = ::geteuid() == 0
                              ? Q("it belongs to %1").arg(platform::userText(::geteuid()))
                              : Q("it is your own folder, and its permissions (mode 0555) make "
                                  "it read-only: give yourself write permission on it");
    EXPECT_TRUE(
        told.startsWith(
            Q("UDF020|Details: The folder %1 does not allow new files: %2.").arg(closed, whose)) &&
        told.endsWith(closed + Q(": ") + SystemWords(EACCES)))
        << told.toStdString();
}

// Memory that runs out at any allocation of a save with copies, each in a process of its own (an
// allocation that fails inside some of Qt's containers ends the program): what the save said
// matches the disk (told as saved, the copies rotated once; told as not saved, every file as it
// was), whether it said so or the program ended no file of the save's own is left beside the data
// file (its temporary files, its lock, what it put aside), and the data file holds the old
// contents or the new, whole. Every allocation of the first 200, then every seventh: the stride
// keeps the run short and still visits every step of the save.
TEST_F(DataFileSaveFaults, MemoryFailingAnywhereInASaveLeavesNoFileOfItsOwn) {
    const QString path = OpenSavedFile();
    const QByteArray old = ReadAll(path);
    SetMode(Backups::Numbered);
    WriteCopies(path);
    const Files before = Contents();
    SDs->getItems(1)->setDescription(Q("New"));
    DF->setModified(true);
    std::string problems;
    int failingSaves = 0;
    constexpr long kStride = 7;
    for (long n = 1;; n += n < 200 ? 1 : kStride) {
        ASSERT_LT(n, 200000) << "the save never ends";
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // What ending the program prints is no failure of the test's.
            const int quiet = ::open("/dev/null", O_WRONLY);
            (void)::dup2(quiet, STDERR_FILENO);
            bool saved = false;
            bool happened = false;
            {
                const testsupport::FailingAllocation failing(n);
                saved = DF->Save();
                happened = failing.happened();
            }
            ::_exit(!happened ? 12 : saved ? 10 : 11);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        const bool ended = WIFEXITED(status) && WEXITSTATUS(status) == 12;
        const QStringList own = FolderEntries().filter(Q(".krvsave-"));
        const QByteArray now = ReadAll(path);
        if (!own.isEmpty()) {
            problems += "allocation #" + std::to_string(n) + " left " +
                        own.join(Q(" ")).toStdString() + "\n";
        }
        if (now != old && !now.contains("Description=New")) {
            problems += "allocation #" + std::to_string(n) + " left a data file cut short\n";
        }
        if (WIFEXITED(status) && WEXITSTATUS(status) != 12) {
            Files after = Contents();
            std::erase_if(after,
                          [](const auto& file) { return file.first.contains(Q(".krvsave-")); });
            const bool saved = WEXITSTATUS(status) == 10;
            Files want = before;
            if (saved) {
                want = RotatedOnce(before, path, Backups::Numbered);
                want[QFileInfo(path).fileName()] = now;
            }
            const std::string differences = Differences(after, want);
            if (!differences.empty() || (saved && !now.contains("Description=New"))) {
                problems += "allocation #" + std::to_string(n) + ", told " +
                            (saved ? "saved" : "not saved") + ": " + differences + "\n";
            }
        }
        // The next round starts from the files as they were.
        for (const QString& name : own) {
            QFile::remove(Path(name));
        }
        WriteAll(path, old);
        WriteCopies(path);
        if (ended) {
            break;
        }
        ++failingSaves;
    }
    EXPECT_EQ(problems, "");
    EXPECT_GT(failingSaves, 100);
}
