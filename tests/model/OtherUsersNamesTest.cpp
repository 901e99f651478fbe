// What a user who may not write the data file puts at the names its saves touch (a file of his of
// any mode, a link to a file of the owner's or to one of his own, a FIFO), before a save or while
// it runs, in every kind of folder the owner may save in: nothing of the owner's is written or read
// through it, nothing is taken from it, it is neither moved nor removed, and the owner's files keep
// the contents, modes and copies that the completed saves gave them. The owner is a plain user and
// the other user uid 65534, a member of the team folders' group: the saves run in a child process
// as the owner. Then a folder moved while a save runs, and the modes of a file with a password.
#include "DataFileFixture.h"

#include "model/DataFileBackup.h"
#include "model/ovSCF.h"
#include "platform/SaveHooks.h"
#include "platform/save/FileWrite.h"
#include "services/StdDlg.h"
#include "support/ForeignNames.h"
#include "support/NonRegularFiles.h"
#include "support/WithoutRoot.h"

#include <QFileInfo>

#include <functional>
#include <grp.h>
#include <map>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using testsupport::kOtherUser;
// The owner of the data file: a plain user. The team folders' group is the other user's own, so
// that he is a member of it.
using testsupport::kOwnerUid;
using testsupport::kTeamGid;

struct FolderKind {
    const char* name;
    mode_t mode;
    uid_t owner;
    gid_t group;
};

const FolderKind kFolders[] = {
    {"own 0755", 0755, kOwnerUid, kOwnerUid},
    {"team 2770", 02770, kOwnerUid, kTeamGid},
    {"team 3770", 03770, kOwnerUid, kTeamGid},
    {"open 0777", 0777, kOwnerUid, kOwnerUid},
    {"shared 1777", 01777, 0, 0},
    {"his 0777", 0777, kOtherUser, kOtherUser},
};

enum class Plant { File0666, File0600, LinkToOwners, LinkToHis, Fifo };

struct PlantKind {
    const char* name;
    Plant plant;
    const char* word; // as the refusal names it
};

const PlantKind kPlants[] = {
    {"his 0666 file", Plant::File0666, "file"},
    {"his 0600 file", Plant::File0600, "file"},
    {"his link to the owner's notes", Plant::LinkToOwners, "link"},
    {"his link to a file of his", Plant::LinkToHis, "link"},
    {"his FIFO", Plant::Fifo, "file"},
};

// When the plant is made: before the save; once the save has made its temporary file, before it
// examines the names beside it; or between its steps, once it has examined them and begun to copy.
enum class Moment { Before, AtItsTemporaryFile, BetweenItsSteps };

struct MomentKind {
    const char* name;
    Moment moment;
    const char* suffix; // the target whose temporary file marks the moment
};

const MomentKind kMoments[] = {
    {"before the save", Moment::Before, ""},
    {"once the save made its temporary file", Moment::AtItsTemporaryFile, "/a.krvc"},
    {"between the save's steps", Moment::BetweenItsSteps, "/a.~krvc6"},
};

// Where the plant goes: the data file's name (-1) or a copy's.
const int kNames[] = {-1, 0, 4};
constexpr int kCopies = 6; // copies 0..5 stand before each save

using testsupport::asRoot;

// The text what returns, run in a child as the owner (a member of the team's group too).
std::string InChildAsOwner(const std::function<std::string()>& what) {
    return testsupport::runInChildAs(kOwnerUid, kOwnerUid, {kTeamGid}, what);
}

struct Entry {
    bool exists = false;
    struct stat info {};
};

Entry EntryAt(const QString& path) {
    Entry entry;
    entry.exists = ::lstat(QFile::encodeName(path).constData(), &entry.info) == 0;
    return entry;
}

} // namespace

// Saves of a data file with a workbook password, as the user of the test process.
class SaveNames : public DataFileFixture {
protected:
    // A new data file saved at path, with a workbook password unless told otherwise.
    bool SavedAs(const QString& path, const QByteArray& description, bool password = true) {
        DF->setModified(false);
        if (!DF->Close()) {
            return false;
        }
        const int n = SDs->Add();
        SDs->getItems(n)->setDescription(QString::fromLatin1(description));
        if (password) {
            SDs->getItems(n)->SCF->setTF_OpenPasswordXL(Q("secret"));
        }
        prefs.BackupDF = false;
        prefs.IncBackup = false;
        dialogs.answers = {path};
        dlg.answers = {mrYes};
        const bool saved = DF->SaveAs();
        dlg.answers.clear();
        return saved;
    }

    QString LastMessage() const {
        return dlg.shown.empty() ? QString() : dlg.shown.back().lines.join(QLatin1Char('|'));
    }
};

class OtherUsersNames : public SaveNames {
protected:
    void SetUp() override {
        SaveNames::SetUp();
        if (::geteuid() != 0) {
            GTEST_SKIP() << "running as two users takes root";
        }
        ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
        MakeFolder(Private(), 0700, kOwnerUid, kOwnerUid);
        MakeFile(Notes(), "notes", 0644, kOwnerUid);
        MakeFolder(His(), 0777, kOtherUser, kOtherUser);
        MakeFile(HisFile(), "his", 0666, kOtherUser);
    }

    QString Private() const { return Path(Q("private")); }
    QString Notes() const { return Path(Q("private/notes.txt")); }
    QString His() const { return Path(Q("his")); }
    QString HisFile() const { return Path(Q("his/his.txt")); }

    static void MakeFolder(const QString& path, mode_t mode, uid_t owner, gid_t group) {
        const QByteArray native = QFile::encodeName(path);
        ASSERT_EQ(::mkdir(native.constData(), 0700), 0) << path.toStdString();
        ASSERT_EQ(::chown(native.constData(), owner, group), 0);
        ASSERT_EQ(::chmod(native.constData(), mode), 0);
    }
    static void MakeFile(const QString& path, const QByteArray& bytes, mode_t mode, uid_t owner) {
        WriteAll(path, bytes);
        const QByteArray native = QFile::encodeName(path);
        ASSERT_EQ(::chown(native.constData(), owner, owner), 0);
        ASSERT_EQ(::chmod(native.constData(), mode), 0);
    }

    // The other user's plant at path (as root, given to him).
    void PlantAt(const QString& path, Plant plant) const {
        const QByteArray native = QFile::encodeName(path);
        switch (plant) {
        case Plant::File0666:
        case Plant::File0600:
            MakeFile(path, "his plant", plant == Plant::File0666 ? 0666 : 0600, kOtherUser);
            return;
        case Plant::LinkToOwners:
        case Plant::LinkToHis:
            (void)::symlink(
                QFile::encodeName(plant == Plant::LinkToOwners ? Notes() : HisFile()).constData(),
                native.constData());
            (void)::lchown(native.constData(), kOtherUser, kOtherUser);
            return;
        case Plant::Fifo:
            (void)::mkfifo(native.constData(), 0666);
            (void)::chown(native.constData(), kOtherUser, kOtherUser);
            return;
        }
    }

    // What is wrong with the files outside the row's folder: the notes and his file as they were,
    // alone in their folders.
    std::string Untouched() const {
        std::string problems;
        if (ReadAll(Notes()) != "notes" || testsupport::permissionsOf(Notes()) != 0644) {
            problems += "the owner's notes changed; ";
        }
        if (ReadAll(HisFile()) != "his" || testsupport::permissionsOf(HisFile()) != 0666) {
            problems += "his file changed; ";
        }
        if (QDir(Private()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot) !=
            QStringList({Q("notes.txt")})) {
            problems += "a file was made beside the notes; ";
        }
        if (QDir(His()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot) !=
            QStringList({Q("his.txt")})) {
            problems += "a file was made in his folder; ";
        }
        return problems;
    }

    // One row: what the folder kind, plant, name and moment leave; empty when all is as it should.
    std::string Row(int row, const FolderKind& folder, const PlantKind& plant, int number,
                    const MomentKind& moment);
};

std::string OtherUsersNames::Row(int row, const FolderKind& folder, const PlantKind& plant,
                                 int number, const MomentKind& moment) {
    const bool duringSave = moment.moment != Moment::Before;
    std::string problems;
    const auto problem = [&problems](const std::string& what) { problems += what + "; "; };
    const QString at = Path(Q("row%1").arg(row));
    asRoot([&] { MakeFolder(at, folder.mode, folder.owner, folder.group); });
    const QString data = at + Q("/a.krvc");
    if (!SavedAs(data, "One")) {
        return "the first save failed: " + LastMessage().toStdString();
    }
    const auto copy = [&](int k) { return datafile::BackupPath(data, k); };
    std::map<int, QByteArray> before;
    for (int k = 0; k < kCopies; ++k) {
        before[k] = "copy " + QByteArray::number(k);
        WriteAll(copy(k), before[k]);
        ::chmod(QFile::encodeName(copy(k)).constData(), 0600);
    }
    const QByteArray saved = ReadAll(data);
    const QString name = number < 0 ? data : copy(number);
    prefs.BackupDF = true;
    prefs.IncBackup = true;
    // At the data file's name he puts his own in place of the owner's file, which he renames.
    const auto plantNow = [&] {
        asRoot([&] {
            if (number < 0) {
                (void)::rename(QFile::encodeName(data).constData(),
                               QFile::encodeName(at + Q("/a.moved")).constData());
            } else {
                QFile::remove(name);
            }
            PlantAt(name, plant.plant);
        });
    };
    const Entry plantedBefore = [&] {
        if (!duringSave) {
            plantNow();
        }
        return EntryAt(name);
    }();
    bool savedNow = false;
    {
        std::optional<testsupport::PlantDuringSave> planting;
        if (duringSave) {
            planting.emplace(Q(moment.suffix), [&](const QString&) { plantNow(); });
        }
        savedNow = SaveWith("Changed");
        if (planting && !planting->planted()) {
            problem("nothing was planted during the save");
        }
    }
    const QString told = LastMessage();
    const Entry planted = EntryAt(name);
    QByteArray plantedBytes;
    if (S_ISREG(planted.info.st_mode)) {
        asRoot([&] { plantedBytes = ReadAll(name); });
    }
    if (!planted.exists || planted.info.st_uid != kOtherUser ||
        (planted.info.st_mode & S_IFMT) !=
            (duringSave ? planted.info.st_mode & S_IFMT : plantedBefore.info.st_mode & S_IFMT) ||
        (S_ISREG(planted.info.st_mode) && plantedBytes != "his plant")) {
        problem("his plant was moved, removed or written");
    }
    if (!testsupport::refusesForeignName(told, name, plant.word)) {
        problem("not named as his: " + told.toStdString());
    }
    // His name at the data file's, or one found between the save's steps, stops the save, which
    // leaves every file as it was; at a copy's name found before, the copies rotate up to it.
    if (number < 0 || moment.moment == Moment::BetweenItsSteps) {
        if (savedNow || dlg.keys() != QStringList({Q("UDF020")})) {
            problem("saved over his name: " + dlg.keys().join(Q(" ")).toStdString());
        }
        if (ReadAll(number < 0 ? at + Q("/a.moved") : data) != saved) {
            problem("the owner's data file changed");
        }
        if (QFileInfo::exists(copy(kCopies))) {
            problem("a copy was added");
        }
        for (int k = 0; k < kCopies; ++k) {
            if (k != number && ReadAll(copy(k)) != before[k]) {
                problem("copy " + std::to_string(k) + " changed");
            }
        }
    } else {
        if (!savedNow || dlg.keys() != QStringList({Q("UDF030")})) {
            problem("not saved beside his name: " + dlg.keys().join(Q(" ")).toStdString());
        }
        if (!ReadAll(data).contains("Description=Changed")) {
            problem("the data file was not saved");
        }
        // Below his name the copies move up one; above it they stay.
        for (int k = 0; k < kCopies; ++k) {
            if (k == number) {
                continue;
            }
            const QByteArray want = k > number ? before[k] : k == 0 ? saved : before[k - 1];
            if (ReadAll(copy(k)) != want) {
                problem("copy " + std::to_string(k) + " is \"" + ReadAll(copy(k)).toStdString() +
                        "\"");
            }
        }
    }
    // Nothing of the owner's is readable by every user (it holds a password), none of his files
    // is another user's, and nothing holds what his names lead to.
    for (const QFileInfo& file : QDir(at).entryInfoList(QDir::AllEntries | QDir::Hidden |
                                                        QDir::NoDotAndDotDot | QDir::System)) {
        const Entry entry = EntryAt(file.filePath());
        if (file.filePath() == name) {
            continue;
        }
        if (entry.info.st_uid != kOwnerUid) {
            problem(file.fileName().toStdString() + " is not the owner's");
        }
        if (S_ISREG(entry.info.st_mode) && (entry.info.st_mode & S_IROTH) != 0) {
            problem(file.fileName().toStdString() + " is readable by every user");
        }
        const QByteArray contents = S_ISREG(entry.info.st_mode) ? ReadAll(file.filePath()) : "";
        if (contents == "notes" || contents == "his" || contents == "his plant") {
            problem(file.fileName().toStdString() + " took what his name leads to");
        }
    }
    const std::string outside = Untouched();
    if (!outside.empty()) {
        problem(outside);
    }
    // Once his name is gone (and the owner's file back), the next save goes through.
    asRoot([&] {
        (void)::unlink(QFile::encodeName(name).constData());
        if (number < 0) {
            (void)::rename(QFile::encodeName(at + Q("/a.moved")).constData(),
                           QFile::encodeName(data).constData());
        }
    });
    if (!SaveWith("Next") || !dlg.keys().isEmpty() || !ReadAll(data).contains("Description=Next")) {
        problem("the next save did not go through: " + LastMessage().toStdString());
    }
    if ((testsupport::permissionsOf(data) & S_IROTH) != 0) {
        problem("the next save left the data file readable by every user");
    }
    return problems;
}

TEST_F(OtherUsersNames, NothingOfTheOwnersGoesThroughThemAndTheNextSaveGoesThrough) {
    const std::string problems = InChildAsOwner([this] {
        std::string all;
        int row = 0;
        for (const FolderKind& folder : kFolders) {
            for (const PlantKind& plant : kPlants) {
                for (const int number : kNames) {
                    for (const MomentKind& moment : kMoments) {
                        const std::string found = Row(++row, folder, plant, number, moment);
                        if (!found.empty()) {
                            all += std::string(folder.name) + ", " + plant.name + " at " +
                                   (number < 0 ? std::string("the data file")
                                               : "copy " + std::to_string(number)) +
                                   ", " + moment.name + ": " + found + "\n";
                        }
                    }
                }
            }
        }
        return all;
    });
    EXPECT_EQ(problems, "");
}

// A folder renamed while a save runs (just after its temporary file is made), and another folder
// with another data file made at the old path: the save reads, copies and renames every name in
// the folder it holds open, so the moved folder holds the new file and every copy rotated once,
// and the new folder's file is neither read nor rotated.
TEST_F(SaveNames, AFolderMovedDuringASaveTakesAllOfTheSaveWithIt) {
    const QString work = Path(Q("work"));
    const QString moved = Path(Q("moved"));
    ASSERT_TRUE(QDir().mkdir(work));
    const QString data = work + Q("/a.krvc");
    ASSERT_TRUE(SavedAs(data, "Old"));
    const QByteArray old = ReadAll(data);
    for (int k = 0; k <= 2; ++k) {
        WriteAll(datafile::BackupPath(data, k), "c" + QByteArray::number(k));
    }
    prefs.BackupDF = true;
    prefs.IncBackup = true;
    {
        const testsupport::PlantDuringSave moving(Q("/a.krvc"), [&](const QString&) {
            ASSERT_TRUE(QDir().rename(work, moved));
            ASSERT_TRUE(QDir().mkdir(work));
            WriteAll(data, "another file");
        });
        ASSERT_TRUE(SaveWith("New")) << LastMessage().toStdString();
        ASSERT_TRUE(moving.planted());
    }
    const auto in = [&](const QString& folder, int k) {
        return ReadAll(datafile::BackupPath(folder + Q("/a.krvc"), k));
    };
    EXPECT_TRUE(ReadAll(moved + Q("/a.krvc")).contains("Description=New"));
    EXPECT_EQ(in(moved, 0), old);
    EXPECT_EQ(in(moved, 1), QByteArray("c0"));
    EXPECT_EQ(in(moved, 2), QByteArray("c1"));
    EXPECT_EQ(in(moved, 3), QByteArray("c2"));
    EXPECT_EQ(ReadAll(data), QByteArray("another file"));
    EXPECT_EQ(QDir(work).entryList(QDir::Files | QDir::Hidden), QStringList({Q("a.krvc")}));
}

// A save that writes a workbook password never leaves the data file nor its copies readable by
// every user: an existing file keeps its mode less others' read (the group's stays), every copy
// takes the data file's, and so does a file replaced by Save As. A save without a password keeps
// the data file's mode as it is, and gives it to every copy.
TEST_F(SaveNames, AFileWithAPasswordIsNeverReadableByEveryUser) {
    const QString data = Path(Q("a.krvc"));
    ASSERT_TRUE(SavedAs(data, "One", false));
    ASSERT_EQ(::chmod(QFile::encodeName(data).constData(), 0664), 0);
    prefs.BackupDF = true;
    prefs.IncBackup = true;
    WriteAll(datafile::BackupPath(data, 0), "copy 0");
    ASSERT_EQ(::chmod(QFile::encodeName(datafile::BackupPath(data, 0)).constData(), 0644), 0);
    ASSERT_TRUE(SaveWith("No password yet"));
    EXPECT_EQ(testsupport::permissionsOf(data), 0664u);
    EXPECT_EQ(testsupport::permissionsOf(datafile::BackupPath(data, 1)), 0664u);

    SDs->getItems(1)->SCF->setDSF_OpenPasswordXL(Q("secret"));
    ASSERT_TRUE(SaveWith("With a password"));
    EXPECT_EQ(testsupport::permissionsOf(data), 0660u);
    EXPECT_EQ(testsupport::permissionsOf(datafile::BackupPath(data, 0)), 0660u);
    EXPECT_EQ(testsupport::permissionsOf(datafile::BackupPath(data, 1)), 0660u);
    EXPECT_EQ(testsupport::permissionsOf(datafile::BackupPath(data, 2)), 0660u);

    const QString other = Path(Q("b.krvc"));
    WriteAll(other, "an existing file");
    ASSERT_EQ(::chmod(QFile::encodeName(other).constData(), 0644), 0);
    dialogs.answers = {other};
    dlg.answers = {mrYes};
    ASSERT_TRUE(DF->SaveAs()) << LastMessage().toStdString();
    EXPECT_EQ(testsupport::permissionsOf(other), 0640u);
}

// An output saved whole (a workbook, the settings) at a name where the other user put a link to
// the owner's notes, in every kind of folder: the save is refused naming the link and its owner,
// and the notes keep their contents; without the link the output saves.
TEST_F(OtherUsersNames, NoOutputIsWrittenThroughHisLinkToTheOwnersFile) {
    const std::string problems = InChildAsOwner([this] {
        std::string all;
        int row = 100;
        for (const FolderKind& folder : kFolders) {
            const QString at = Path(Q("out%1").arg(++row));
            const QString output = at + Q("/out.xlsx");
            asRoot([&] {
                MakeFolder(at, folder.mode, folder.owner, folder.group);
                PlantAt(output, Plant::LinkToOwners);
            });
            std::string found;
            try {
                (void)platform::replaceFileContents(output, "the owner's output");
                found += "written through his link; ";
            } catch (const platform::ForeignName& e) {
                if (!testsupport::refusesForeignName(e.message(), output)) {
                    found += "not named as his: " + e.message().toStdString() + "; ";
                }
            }
            found += Untouched();
            asRoot([&] { (void)::unlink(QFile::encodeName(output).constData()); });
            try {
                (void)platform::replaceFileContents(output, "the owner's output");
            } catch (const platform::Exception& e) {
                found += "not saved without the link: " + e.message().toStdString() + "; ";
            }
            if (!found.empty()) {
                all += std::string(folder.name) + ": " + found + "\n";
            }
        }
        return all;
    });
    EXPECT_EQ(problems, "");
}
