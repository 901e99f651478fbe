// Who may read and write a data file is judged from the file as it is at each save, access control
// lists included, and a save changes nobody's rights: the owner's saves, a colleague's, and what
// a user who may not write the file puts beside it, in a team folder whose data file holds a
// workbook password. The access of every user is asked of the system itself (a child process of
// that user opens the file), before and after, and during the save for its temporary file. The
// owner is a plain user in the team's group; the colleague is "daemon", a member of the team (its
// group, "daemon") through his own groups only, as a directory service answers; "nobody" is in
// no group of the folder's; "bin" is a group the owner is not in.
#include "DataFileFixture.h"

#include "model/DataFileBackup.h"
#include "model/ovSCF.h"
#include "platform/SaveHooks.h"
#include "services/StdDlg.h"
#include "support/AccessOfUsers.h"
#include "support/WithoutRoot.h"

#include <QFileInfo>

#include <acl/libacl.h>
#include <fcntl.h>
#include <functional>
#include <grp.h>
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
    std::vector<gid_t> groups;
};

constexpr uid_t kOwnerId = 4242;
constexpr gid_t kTeam = 1; // daemon's group
constexpr gid_t kBin = 2;

const User kOwner{"owner", kOwnerId, kOwnerId, {kTeam}};
const User kColleague{"daemon", 1, 1, {1}};
const User kNobody{"nobody", 65534, 65534, {65534}};
const User kBinUser{"bin", 2, 2, {2}};
const User* const kUsers[] = {&kOwner, &kColleague, &kNobody, &kBinUser};

std::string AccessOf(const User& user, const QString& path) {
    return testsupport::accessOf(user.uid, user.gid, user.groups, path);
}

// Every user's access to the file at path, as one text.
std::string Rights(const QString& path) {
    std::string text;
    for (const User* user : kUsers) {
        text += std::string(user->name) + ":" + AccessOf(*user, path) + " ";
    }
    return text;
}

// Whether every reader of `made` may read the data file (by their Rights' texts).
std::string ReadersBeyond(const std::string& made, const std::string& data) {
    std::string beyond;
    for (const User* user : kUsers) {
        const std::string entry = std::string(user->name) + ":r";
        if (made.find(entry) != std::string::npos && data.find(entry) == std::string::npos) {
            beyond += std::string(user->name) + " ";
        }
    }
    return beyond;
}

enum class Actor { Owner, Colleague, Nobody };
enum class Action {
    OwnersSave,      // the owner saves
    HisSave,         // the actor opens the data file and saves it
    FakeLeftover,    // the actor's unlocked temporary file with a copy put aside
    LockName,        // the actor's file at the save lock's name
    FileAtName,      // the actor renames the data file away and puts a file of his at its name
    LinkToNotes,     // the actor puts a link to the owner's private notes at the data file's name
    OwnerNarrowsFile // the owner makes the file his alone (0600) while it is open, then the
                     // actor puts a file of his (0666) at its name
};

const User& UserOf(Actor actor) {
    return actor == Actor::Owner ? kOwner : actor == Actor::Colleague ? kColleague : kNobody;
}

struct Case {
    const char* name;
    mode_t mode;
    const char* list;          // the data file's access control list, or none
    const char* folderDefault; // the folder's default list, or none
    const char* folderList;    // the folder's own list, or none
    gid_t group;               // the data file's group
    Actor actor;
    Action action;
    const char* keys;   // what the owner's save (or the actor's) showed
    bool rightsKept;    // every user's access to the data file is as before
    const char* expect; // the rights the data file has after, where they are told
};

const Case kCases[] = {
    {"a user granted write by the list, the owner saves", 0640,
     "u::rw-,u:65534:rw-,g::r--,m::rw-,o::---", nullptr, nullptr, kTeam, Actor::Owner,
     Action::OwnersSave, "", true, nullptr},
    {"a member read only by the list, the owner saves", 0660, "u::rw-,u:1:r--,g::rw-,m::rw-,o::---",
     nullptr, nullptr, kTeam, Actor::Owner, Action::OwnersSave, "", true, nullptr},
    {"a member denied by the list, the owner saves", 0640, "u::rw-,u:1:---,g::r--,m::r--,o::---",
     nullptr, nullptr, kTeam, Actor::Owner, Action::OwnersSave, "", true, nullptr},
    {"a readable file with a list granting write, the owner saves", 0644,
     "u::rw-,u:65534:rw-,g::r--,m::rw-,o::r--", nullptr, nullptr, kTeam, Actor::Owner,
     Action::OwnersSave, "", true, nullptr},
    {"the folder's default list names a user, the owner saves his own file", 0600, nullptr,
     "u::rwx,u:65534:rw-,g::---,m::rwx,o::---", nullptr, kTeam, Actor::Owner, Action::OwnersSave,
     "", true, nullptr},
    {"a file of a group the owner is not in, in the team's folder", 0640, nullptr, nullptr, nullptr,
     kBin, Actor::Owner, Action::OwnersSave, "UDF032", true, nullptr},
    {"a member denied by the list leaves a killed save", 0640,
     "u::rw-,u:1:---,g::r--,m::r--,o::---", nullptr, nullptr, kTeam, Actor::Colleague,
     Action::FakeLeftover, "", true, nullptr},
    {"a member denied by the list holds the lock's name", 0640,
     "u::rw-,u:1:---,g::r--,m::r--,o::---", nullptr, nullptr, kTeam, Actor::Colleague,
     Action::LockName, "", true, nullptr},
    {"a member denied by the list puts his file at the name", 0640,
     "u::rw-,u:1:---,g::r--,m::r--,o::---", nullptr, nullptr, kTeam, Actor::Colleague,
     Action::FileAtName, "UDF020", true, nullptr},
    {"a user granted write by the list leaves a killed save", 0640,
     "u::rw-,u:65534:rw-,g::r--,m::rw-,o::---", nullptr, "u::rwx,u:65534:rwx,g::rwx,m::rwx,o::---",
     kTeam, Actor::Nobody, Action::FakeLeftover, "", true, nullptr},
    {"a user granted write by the list alone saves", 0640,
     "u::rw-,u:65534:rw-,g::r--,m::rw-,o::---", nullptr, "u::rwx,u:65534:rwx,g::rwx,m::rwx,o::---",
     kTeam, Actor::Nobody, Action::HisSave, "", true, nullptr},
    {"a user granted write by the list puts his file at the name", 0640,
     "u::rw-,u:65534:rw-,g::r--,m::rw-,o::---", nullptr, "u::rwx,u:65534:rwx,g::rwx,m::rwx,o::---",
     kTeam, Actor::Nobody, Action::FileAtName, "UDF031", true, nullptr},
    {"a colleague who may write saves", 0660, nullptr, nullptr, nullptr, kTeam, Actor::Colleague,
     Action::HisSave, "", true, nullptr},
    {"a colleague who may write (a member through his own groups) puts his file at the name", 0660,
     nullptr, nullptr, nullptr, kTeam, Actor::Colleague, Action::FileAtName, "UDF031", true,
     nullptr},
    {"a colleague who may write links the name to the owner's notes", 0660, nullptr, nullptr,
     nullptr, kTeam, Actor::Colleague, Action::LinkToNotes, "UDF020", true, nullptr},
    {"the owner narrows the open file, then a colleague puts her file at the name", 0660, nullptr,
     nullptr, nullptr, kTeam, Actor::Colleague, Action::OwnerNarrowsFile, "UDF020", false,
     "owner:rw daemon:-- nobody:-- bin:-- "},
    {"a user outside the team puts his file at the name", 0660, nullptr, nullptr, nullptr, kTeam,
     Actor::Nobody, Action::FileAtName, "UDF020", true, nullptr},
};

using testsupport::asRoot;

} // namespace

class SaveRights : public DataFileFixture {
protected:
    void SetUp() override {
        DataFileFixture::SetUp();
        if (::geteuid() != 0) {
            GTEST_SKIP() << "running as several users takes root";
        }
        struct passwd* daemon = ::getpwnam("daemon");
        struct group* bin = ::getgrgid(kBin);
        if (daemon == nullptr || daemon->pw_uid != 1 || daemon->pw_gid != kTeam || bin == nullptr) {
            GTEST_SKIP() << "the system's users daemon (1:1) and group bin (2) are needed";
        }
        ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
        const QByteArray notes = QFile::encodeName(Path(Q("private")));
        ASSERT_EQ(::mkdir(notes.constData(), 0700), 0);
        ASSERT_EQ(::chown(notes.constData(), kOwnerId, kOwnerId), 0);
        WriteAll(Notes(), "notes");
        ASSERT_EQ(::chown(QFile::encodeName(Notes()).constData(), kOwnerId, kOwnerId), 0);
    }

    QString Notes() const { return Path(Q("private/notes.txt")); }

    std::string Row(int row, const Case& c);
};

std::string SaveRights::Row(int row, const Case& c) {
    std::string problems;
    const auto problem = [&problems](const std::string& what) { problems += what + "; "; };
    const QString at = Path(Q("row%1").arg(row));
    const QString data = at + Q("/a.krvc");
    asRoot([&] {
        const QByteArray folder = QFile::encodeName(at);
        (void)::mkdir(folder.constData(), 0700);
        (void)::chown(folder.constData(), kOwnerId, kTeam);
        (void)::chmod(folder.constData(), 02770);
        if (c.folderList != nullptr && !testsupport::setAccessList(at, c.folderList)) {
            problem("the folder's list could not be set");
        }
        if (c.folderDefault != nullptr &&
            !testsupport::setAccessList(at, c.folderDefault, ACL_TYPE_DEFAULT)) {
            problem("the folder's default list could not be set");
        }
    });
    // The owner's data file, with a password, and two copies.
    SDs->getItems(1)->setDescription(Q("First"));
    SDs->getItems(1)->SCF->setTF_OpenPasswordXL(Q("secret"));
    prefs.BackupDF = false;
    dialogs.answers = {data};
    dlg.answers = {mrYes};
    if (!DF->SaveAs()) {
        return "the first save failed: " + dlg.keys().join(Q(" ")).toStdString();
    }
    dlg.answers.clear();
    asRoot([&] {
        const QByteArray native = QFile::encodeName(data);
        (void)::chown(native.constData(), kOwnerId, c.group);
        (void)::chmod(native.constData(), c.mode);
        if (c.list != nullptr && !testsupport::setAccessList(data, c.list)) {
            problem("the file's list could not be set");
        }
    });
    // The document knows the file as it is now (its rights as set here), as when it was opened.
    DF->setModified(false);
    if (!DF->OpenDataFile(data, false)) {
        return "the data file could not be opened";
    }
    prefs.BackupDF = true;
    prefs.IncBackup = true;
    // Two copies kept by earlier saves, with the data file's rights.
    for (int k = 0; k <= 1; ++k) {
        const QString copy = datafile::BackupPath(data, k);
        WriteAll(copy, "copy " + QByteArray::number(k));
        asRoot([&] {
            (void)::chown(QFile::encodeName(copy).constData(), kOwnerId, c.group);
            (void)::chmod(QFile::encodeName(copy).constData(), c.mode);
            if (c.list != nullptr) {
                (void)testsupport::setAccessList(copy, c.list);
            }
        });
    }
    std::string before;
    asRoot([&] { before = Rights(data); });
    const User& actor = UserOf(c.actor);
    // A user who may write the file is a saver like its owner: what he leaves is believed.
    const bool actorWrites = before.find(std::string(actor.name) + ":rw") != std::string::npos;
    const QString plant = at + Q("/his");
    QStringList his; // the actor's names, which the owner's save must leave as they are
    asRoot([&] {
        const auto hisFile = [&](const QString& path, mode_t mode) {
            WriteAll(path, "his");
            (void)::chown(QFile::encodeName(path).constData(), actor.uid, actor.gid);
            (void)::chmod(QFile::encodeName(path).constData(), mode);
            his << path;
        };
        switch (c.action) {
        case Action::FakeLeftover: {
            // As this program leaves a killed save's file: open for reading to those who may read
            // the data file, so that their saves can ask whether it still runs.
            const QString temp = at + Q("/.a.krvc.krvsave-999999-deadbeef");
            hisFile(temp, 0644);
            const QString aside = temp + Q(".aside-0.00c0ffee");
            if (actorWrites) {
                // His save had put copy 0 aside.
                (void)::rename(QFile::encodeName(datafile::BackupPath(data, 0)).constData(),
                               QFile::encodeName(aside).constData());
            } else {
                hisFile(aside, 0600); // a file of his named as one
            }
            break;
        }
        case Action::LockName:
            hisFile(at + Q("/.a.krvc.krvsave-lock"), 0600);
            break;
        case Action::FileAtName:
            (void)::rename(QFile::encodeName(data).constData(),
                           QFile::encodeName(at + Q("/a.moved")).constData());
            hisFile(data, 0666);
            break;
        case Action::LinkToNotes:
        case Action::OwnerNarrowsFile:
            break;
        default:
            break;
        }
    });
    if (c.action == Action::OwnerNarrowsFile) {
        (void)::chmod(QFile::encodeName(data).constData(), 0600);
        asRoot([&] {
            before = Rights(data);
            (void)::rename(QFile::encodeName(data).constData(),
                           QFile::encodeName(at + Q("/a.moved")).constData());
        });
    }
    if (c.action == Action::LinkToNotes || c.action == Action::OwnerNarrowsFile) {
        asRoot([&] {
            if (c.action == Action::LinkToNotes) {
                (void)::rename(QFile::encodeName(data).constData(),
                               QFile::encodeName(at + Q("/a.moved")).constData());
                (void)::symlink(QFile::encodeName(Notes()).constData(),
                                QFile::encodeName(data).constData());
                (void)::lchown(QFile::encodeName(data).constData(), actor.uid, actor.gid);
            } else {
                WriteAll(data, "his");
                (void)::chown(QFile::encodeName(data).constData(), actor.uid, actor.gid);
                (void)::chmod(QFile::encodeName(data).constData(), 0666);
            }
            his << data;
        });
    }
    // The save, watched as its temporary file is made: nobody who may not read the data file may
    // read it.
    std::string told;
    bool saved = false;
    {
        std::string during;
        const testsupport::PlantDuringSave watching(Q("/a.krvc"), [&](const QString&) {
            asRoot([&] {
                const QStringList temps = QDir(at).entryList(
                    {Q(".a.krvc.krvsave-*-*")}, QDir::Files | QDir::Hidden | QDir::System);
                for (const QString& temp : temps) {
                    if (his.contains(at + Q("/") + temp)) {
                        continue;
                    }
                    during += ReadersBeyond(Rights(at + Q("/") + temp), before);
                }
            });
        });
        if (c.action == Action::HisSave) {
            // The actor's own program opens the file and saves it.
            asRoot([&] {
                told = testsupport::runInChildAs(actor.uid, actor.gid, actor.groups, [&] {
                    DF->setModified(false);
                    if (!DF->OpenDataFile(data, false)) {
                        return std::string("not opened: ") + dlg.keys().join(Q(" ")).toStdString();
                    }
                    const bool hisSaved = SaveWith("His");
                    return std::string(hisSaved ? "saved " : "not saved ") +
                           dlg.keys().join(Q(" ")).toStdString() +
                           (dlg.shown.empty()
                                ? std::string()
                                : " [" + dlg.shown.back().lines.join(Q("|")).toStdString() + "]");
                });
            });
            saved = told.rfind("saved ", 0) == 0;
            told = told.substr(saved ? 6 : told.rfind("not saved ", 0) == 0 ? 10 : 0);
        } else {
            dlg.answers = {mrNo};
            saved = SaveWith("Second");
            dlg.answers.clear();
            told = dlg.keys().join(Q(" ")).toStdString();
        }
        if (!during.empty()) {
            problem("while the save ran, its temporary file was readable by " + during);
        }
    }
    if (told != c.keys) {
        problem("told \"" + told + "\", not \"" + c.keys + "\"");
    }
    // What the save said against the disk.
    const bool wantSaved = std::string(c.keys).find("UDF020") == std::string::npos &&
                           std::string(c.keys).find("UDF031") == std::string::npos;
    if (saved != wantSaved) {
        problem(saved ? "said saved" : "said not saved");
    }
    asRoot([&] {
        if (saved) {
            const QByteArray now = ReadAll(data);
            if (!now.contains(c.action == Action::HisSave ? "Description=His"
                                                          : "Description=Second")) {
                problem("the data file does not hold what the save wrote");
            }
            if (ReadAll(datafile::BackupPath(data, 0)).isEmpty()) {
                problem("the previous version was not kept");
            }
        }
        // A writer's killed save is mended like the owner's: its temporary file goes.
        if (actorWrites && c.action == Action::FakeLeftover && QFileInfo::exists(his.value(0))) {
            problem("the killed save of a user who may write the file was left");
        }
        for (const QString& path : his) {
            if (!actorWrites && ReadAll(path) != "his" && !QFileInfo(path).isSymLink()) {
                problem(QFileInfo(path).fileName().toStdString() + " of the actor's changed");
            }
        }
        if (ReadAll(Notes()) != "notes") {
            problem("the owner's notes changed");
        }
        // Every user's access to the data file as before (or as told), and nothing the saves
        // made readable by a user who may not read the data file.
        const QString file =
            QFileInfo(data).isSymLink() || his.contains(data) ? at + Q("/a.moved") : data;
        const std::string after = Rights(file);
        if (c.rightsKept && after != before) {
            problem("the data file's rights changed from \"" + before + "\" to \"" + after + "\"");
        }
        if (c.expect != nullptr && after != c.expect) {
            problem("the data file's rights are \"" + after + "\"");
        }
        for (const QFileInfo& entry :
             QDir(at).entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
            if (!saved || his.contains(entry.filePath()) || entry.filePath() == file ||
                entry.isSymLink()) {
                continue;
            }
            const std::string beyond = ReadersBeyond(Rights(entry.filePath()), after);
            if (!beyond.empty()) {
                problem(entry.fileName().toStdString() + " is readable by " + beyond);
            }
        }
    });
    return problems;
}

TEST_F(SaveRights, ASaveChangesNobodysRightsAndJudgesTheFileAsItIs) {
    const std::string problems = testsupport::runInChildAs(kOwnerId, kOwnerId, {kTeam}, [this] {
        std::string all;
        int row = 0;
        for (const Case& c : kCases) {
            if (SDs->getCount() == 0) {
                SDs->Add();
            }
            const std::string found = Row(++row, c);
            if (!found.empty()) {
                all += std::string(c.name) + ": " + found + "\n";
            }
        }
        return all;
    });
    EXPECT_EQ(problems, "");
}

namespace {

// What becomes of the data file's rights before the save watched, and what that save leaves.
struct LeftCase {
    const char* name;
    bool password;
    const char* folderDefault; // the folder's default list, or none
    bool newFile;              // the save watched makes the data file (Save As)
    mode_t mode;               // the data file's rights while three saves keep copies
    const char* list;
    mode_t nowMode; // then its owner changes them to these (0: as they were)
    const char* nowList;
    const char* expect; // every user's access to the data file after the save watched
};

const LeftCase kLeftCases[] = {
    {"a password, the entry that let nobody read removed", true, nullptr, false, 0600,
     "u::rw-,u:65534:r--,g::---,m::r--,o::---", 0600, "u::rw-,g::---,o::---",
     "owner:rw daemon:-- nobody:-- bin:-- "},
    {"no password, the entry that let nobody read removed", false, nullptr, false, 0600,
     "u::rw-,u:65534:r--,g::---,m::r--,o::---", 0600, "u::rw-,g::---,o::---",
     "owner:rw daemon:-- nobody:-- bin:-- "},
    {"a password, the team's read taken away by chmod 0600", true, nullptr, false, 0640, nullptr,
     0600, nullptr, "owner:rw daemon:-- nobody:-- bin:-- "},
    {"no password, every user's read taken away by chmod 0640", false, nullptr, false, 0644,
     nullptr, 0640, nullptr, "owner:rw daemon:r- nobody:-- bin:-- "},
    {"a password, a member of the team denied by the list", true, nullptr, false, 0660,
     "u::rw-,u:1:---,g::rw-,m::rw-,o::---", 0, nullptr, "owner:rw daemon:-- nobody:-- bin:-- "},
    {"a team file whose list narrows its group below the mask", false, nullptr, false, 0660,
     "u::rw-,u:65534:rw-,g::---,m::rw-,o::---", 0, nullptr, "owner:rw daemon:-- nobody:rw bin:-- "},
    {"a new file where the folder's default list is private", false, "u::rwx,g::---,o::---", true,
     0, nullptr, 0, nullptr, "owner:rw daemon:-- nobody:-- bin:-- "},
    {"a new file where the folder's default list lets nobody write", false,
     "u::rwx,u:65534:rw-,g::---,m::rwx,o::---", true, 0, nullptr, 0, nullptr,
     "owner:rw daemon:-- nobody:rw bin:-- "},
    {"a new file with a password where the folder's default list lets nobody write", true,
     "u::rwx,u:65534:rw-,g::---,m::rwx,o::---", true, 0, nullptr, 0, nullptr,
     "owner:rw daemon:-- nobody:rw bin:-- "},
    {"a new file with a password where the folder's default list lets every user read", true,
     "u::rwx,g::r-x,o::r-x", true, 0, nullptr, 0, nullptr, "owner:rw daemon:-- nobody:-- bin:-- "},
};

} // namespace

// Every file a save leaves (the data file, its copies ".~krvc" to ".~krvc9", the temporary
// files while the save runs) has the data file's rights as they are at that save, asked of the
// kernel by each user's own process: a user the owner has locked out since the copies were made
// reads none of them; a new data file gets what any new file gets in its folder, a password
// never more, and its owner's alone where the folder lets every user read.
TEST_F(SaveRights, EveryFileASaveLeavesHasTheDataFilesRightsAsTheyAreNow) {
    const std::string problems = testsupport::runInChildAs(kOwnerId, kOwnerId, {kTeam}, [this] {
        std::string all;
        int row = 100;
        for (const LeftCase& c : kLeftCases) {
            std::string found;
            const auto problem = [&found](const std::string& what) { found += what + "; "; };
            const QString at = Path(Q("row%1").arg(++row));
            const QString data = at + Q("/a.krvc");
            asRoot([&] {
                const QByteArray folder = QFile::encodeName(at);
                (void)::mkdir(folder.constData(), 0755);
                (void)::chown(folder.constData(), kOwnerId, kTeam);
                if (c.folderDefault != nullptr &&
                    !testsupport::setAccessList(at, c.folderDefault, ACL_TYPE_DEFAULT)) {
                    problem("the folder's default list could not be set");
                }
            });
            if (SDs->getCount() == 0) {
                SDs->Add();
            }
            SDs->getItems(1)->setDescription(Q("First"));
            SDs->getItems(1)->SCF->setTF_OpenPasswordXL(c.password ? Q("secret") : QString());
            prefs.BackupDF = false;
            dialogs.answers = {data};
            dlg.answers = {mrYes};
            if (!DF->SaveAs()) {
                all += std::string(c.name) + ": the first save failed\n";
                continue;
            }
            dlg.answers.clear();
            const auto copies = [&] {
                QStringList names;
                for (int k = 0; k <= 9; ++k) {
                    if (QFileInfo::exists(datafile::BackupPath(data, k))) {
                        names << datafile::BackupPath(data, k);
                    }
                }
                return names;
            };
            if (!c.newFile) {
                asRoot([&] {
                    (void)::chown(QFile::encodeName(data).constData(), kOwnerId, kTeam);
                    (void)::chmod(QFile::encodeName(data).constData(), c.mode);
                    if (c.list != nullptr && !testsupport::setAccessList(data, c.list)) {
                        problem("the file's list could not be set");
                    }
                });
                DF->setModified(false);
                if (!DF->OpenDataFile(data, false)) {
                    all += std::string(c.name) + ": not opened\n";
                    continue;
                }
                prefs.BackupDF = true;
                prefs.IncBackup = true;
                for (int n = 1; n <= 3; ++n) {
                    dlg.answers = {mrYes, mrYes};
                    if (!SaveWith("Save " + QByteArray::number(n))) {
                        problem("save " + std::to_string(n) + " failed");
                    }
                }
                if (c.nowMode != 0) {
                    (void)::chmod(QFile::encodeName(data).constData(), c.nowMode);
                }
                if (c.nowList != nullptr && !testsupport::setAccessList(data, c.nowList)) {
                    problem("the file's list could not be changed");
                }
                // While the save runs, once its files are written and before its first rename:
                // nobody reads one of them who may not read the data file now.
                std::string during;
                const auto look = [&] {
                    asRoot([&] {
                        const std::string now = Rights(data);
                        for (const QFileInfo& entry :
                             QDir(at).entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
                            const std::string beyond = ReadersBeyond(Rights(entry.filePath()), now);
                            if (!beyond.empty()) {
                                during += entry.fileName().toStdString() + " by " + beyond;
                            }
                        }
                    });
                };
                {
                    const testsupport::AtRename watching(1, testsupport::AtRename::When::Before,
                                                         look);
                    dlg.answers = {mrYes, mrYes};
                    if (!SaveWith("Save 4")) {
                        problem("the save watched failed");
                    }
                    if (!watching.happened()) {
                        problem("the save watched renamed nothing");
                    }
                }
                if (!during.empty()) {
                    problem("while the save ran, readable: " + during);
                }
                if (copies().size() < 4) {
                    problem("the copies were not kept");
                }
            }
            asRoot([&] {
                const std::string after = Rights(data);
                if (after != c.expect) {
                    problem("the data file's rights are \"" + after + "\"");
                }
                for (const QString& copy : copies()) {
                    if (const std::string rights = Rights(copy); rights != after) {
                        problem(QFileInfo(copy).fileName().toStdString() + "'s rights are \"" +
                                rights + "\"");
                    }
                }
                for (const QFileInfo& entry :
                     QDir(at).entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
                    if (const std::string beyond = ReadersBeyond(Rights(entry.filePath()), after);
                        !beyond.empty()) {
                        problem(entry.fileName().toStdString() + " is readable by " + beyond);
                    }
                }
            });
            if (!found.empty()) {
                all += std::string(c.name) + ": " + found + "\n";
            }
        }
        return all;
    });
    EXPECT_EQ(problems, "");
}
