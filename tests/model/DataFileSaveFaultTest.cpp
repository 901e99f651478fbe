// A save that fails at any step keeps the data file and every backup copy as they were, and the
// next save that succeeds rotates the copies once; a backup name that is another user's link in a
// shared folder stops the save, naming the link, and the file it names is left alone.
#include "DataFileFixture.h"

#include "model/DataFileBackup.h"
#include "platform/FailingRename.h"
#include "platform/FailingSync.h"
#include "platform/SaveHooks.h"
#include "services/StdDlg.h"
#include "support/NonRegularFiles.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <cerrno>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString Q(const char* text) {
    return QString::fromUtf8(text);
}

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

constexpr uid_t kOtherUser = 65534;

} // namespace

// Another user's link under a backup name in a shared folder with the sticky bit (as /tmp is) is
// neither read, nor moved, nor replaced: the save stops naming the link, the file it names keeps
// its contents and no copy takes them. The user's own link is read and replaced as before.
TEST_F(DataFileSaveFaults, ABackupNameThatIsAnotherUsersLinkInASharedFolderStopsTheSave) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "making a link of another user's takes root";
    }
    OpenSavedFile();
    const QString shared = Path(Q("shared"));
    ASSERT_TRUE(QDir().mkdir(shared));
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
    const QString path = shared + Q("/a.krvc");
    dialogs.answers = {path};
    ASSERT_TRUE(DF->SaveAs());
    const QString victim = Path(Q("victim"));
    const struct {
        Backups backups;
        int planted;
    } cases[] = {{Backups::Single, 0},
                 {Backups::Numbered, 0},
                 {Backups::Numbered, 3},
                 {Backups::Numbered, 8},
                 {Backups::Numbered, 9}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "copy " << c.planted << " planted, "
                                        << (c.backups == Backups::Single ? "one" : "numbered"));
        SetMode(c.backups);
        for (int k = 0; k <= 9; ++k) {
            QFile::remove(datafile::BackupPath(path, k));
            WriteAll(datafile::BackupPath(path, k), QByteArray("copy ") + QByteArray::number(k));
        }
        WriteAll(victim, "someone else's");
        ASSERT_EQ(::chmod(QFile::encodeName(victim).constData(), 0640), 0);
        const QString link = datafile::BackupPath(path, c.planted);
        QFile::remove(link);
        ASSERT_TRUE(QFile::link(victim, link));
        ASSERT_EQ(::lchown(QFile::encodeName(link).constData(), kOtherUser, kOtherUser), 0);
        const QByteArray saved = ReadAll(path);
        SDs->getItems(1)->setDescription(Q("Changed"));
        DF->setModified(true);
        dlg.shown.clear();

        EXPECT_FALSE(DF->Save());
        ASSERT_EQ(dlg.keys(), QStringList({Q("UDF020")}));
        // The cause comes first: the link and its owner.
        const QString details = dlg.shown[0].lines.value(4);
        EXPECT_TRUE(details.startsWith(Q("Details: A link of another user, ")) &&
                    details.contains(Q("uid 65534")) && details.contains(link))
            << details.toStdString();
        EXPECT_EQ(ReadAll(path), saved);
        EXPECT_TRUE(QFileInfo(link).isSymLink());
        EXPECT_EQ(ReadAll(victim), QByteArray("someone else's"));
        EXPECT_EQ(testsupport::permissionsOf(victim), 0640u);
        for (int k = 0; k <= 9; ++k) {
            if (k != c.planted) {
                EXPECT_EQ(ReadAll(datafile::BackupPath(path, k)),
                          QByteArray("copy ") + QByteArray::number(k))
                    << k;
            }
        }
        QFile::remove(link);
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
    const QString dataName = QFileInfo(path).fileName();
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
                Files expected = before;
                const Files left = Contents();
                if (left.at(dataName).contains("Description=" + killed)) {
                    expected = RotatedOnce(before, path, mode.backups);
                    expected[dataName] = left.at(dataName);
                }
                ExpectSavedWith(path, QByteArray("Next ") + QByteArray::number(n),
                                RotatedOnce(expected, path, mode.backups));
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
            datafile::RestoreInterruptedSave(path);
            platform::removeStaleSaveTemps(path);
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
