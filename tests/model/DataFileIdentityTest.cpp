// A document knows its data file by what it read of it, not by holding it: no descriptor of the
// file (nor of its folder) stays open between saves, after Close, New or a failed Open. A save
// that finds the name empty (the file renamed, moved to the trash or deleted) asks first, says
// where the file went, makes it anew with the rights it had and its copy of what the name held. A
// change since the document read the file is told by its contents where the times cannot tell it,
// and the exchange that replaces the file takes out only the file the save checked.
#include "DataFileFixture.h"

#include "model/DataFileBackup.h"
#include "model/DataFileIdentity.h"
#include "platform/SaveHooks.h"
#include "platform/save/SaveCalls.h"
#include "services/StdDlg.h"
#include "support/AccessOfUsers.h"
#include "support/WithoutRoot.h"

#include <QDir>
#include <QFileInfo>

#include <acl/libacl.h>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <sys/acl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// The files and folders under folder (itself included) that a descriptor of this process names,
// deleted ones among them.
QStringList DescriptorsUnder(const QString& folder) {
    QStringList found;
    const QDir fds(Q("/proc/self/fd"));
    for (const QString& name :
         fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        char target[4096];
        const ssize_t length = ::readlink(QFile::encodeName(fds.filePath(name)).constData(), target,
                                          sizeof target - 1);
        if (length <= 0) {
            continue;
        }
        const QString named = QFile::decodeName(QByteArray(target, int(length)));
        if (named == folder || named.startsWith(folder + QLatin1Char('/'))) {
            found << named;
        }
    }
    return found;
}

// The mode and access control list of the file at path, as one text.
std::string RightsOf(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        return "(none)";
    }
    std::string text = QString::number(info.st_mode & 07777, 8).toStdString();
    acl_t acl = acl_get_file(QFile::encodeName(path).constData(), ACL_TYPE_ACCESS);
    if (acl != nullptr) {
        char* list = acl_to_any_text(acl, nullptr, ',', 0);
        text += std::string(" ") + (list != nullptr ? list : "");
        acl_free(list);
        acl_free(acl);
    }
    return text;
}

// Another program's save: a new file with bytes renamed over path.
void PutAtName(const QString& path, const QByteArray& bytes) {
    const QString made = path + QStringLiteral(".theirs");
    QFile file(made);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(bytes);
        file.close();
    }
    (void)::rename(QFile::encodeName(made).constData(), QFile::encodeName(path).constData());
}

} // namespace

class DataFileIdentity : public DataFileFixture {
protected:
    void SetUp() override {
        DataFileFixture::SetUp();
        prefs.BackupDF = true;
        prefs.IncBackup = false;
    }
};

// Open, Save, Open of another file after the first was deleted, a failed Open, New and Close: no
// descriptor names the data file, a deleted one, or their folder afterwards.
TEST_F(DataFileIdentity, TheDocumentHoldsNoDescriptorOfItsFile) {
    const QString folder = QFileInfo(dir.path()).canonicalFilePath();
    const QString a = OpenSavedFile();
    SDs->getItems(1)->setDescription(Q("B"));
    dialogs.answers = {Path(Q("b.krvc"))};
    ASSERT_TRUE(DF->SaveAs());
    const QString b = Path(Q("b.krvc"));
    WriteAll(Path(Q("broken.krvc")), "not a data file\n");
    const struct {
        const char* step;
        std::function<bool()> act;
    } steps[] = {
        {"open", [&] { return DF->OpenMRU(a); }},
        {"save", [&] { return SaveWith("A2"); }},
        {"open another after the first was deleted",
         [&] { return QFile::remove(a) && DF->OpenMRU(b); }},
        {"a failed open after a good one", [&] { return !DF->OpenMRU(Path(Q("broken.krvc"))); }},
        {"new", [&] { return DF->New(); }},
        {"open, then close", [&] { return DF->OpenMRU(b) && DF->Close(); }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.step);
        ASSERT_TRUE(step.act());
        EXPECT_EQ(DescriptorsUnder(folder), QStringList());
    }
}

// The data file is renamed in its folder, moved to the user's trash, or deleted while its
// document is open (a mode and an access list of its own): Save asks "UDF021" first, saying where
// the file went when it is found. No leaves the name empty; Yes makes the file anew with the
// rights it had, and its ".~krvc" copy of what the name held. The next save asks nothing. Close in
// the same state asks once and saves.
TEST_F(DataFileIdentity, ASaveOfAFileGoneFromItsNameAsksAndKeepsItsRights) {
    const QString trash = Path(Q("share/Trash/files"));
    ASSERT_TRUE(QDir().mkpath(trash));
    const QByteArray previousData = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(Path(Q("share"))));
    const struct {
        const char* name;
        QString wentTo; // empty: deleted
        bool close;     // Close rather than Save
    } cases[] = {
        {"renamed in its folder", Path(Q("renamed.krvc")), false},
        {"moved to the trash", trash + Q("/a.krvc"), false},
        {"deleted", QString(), false},
        {"renamed, then Close", Path(Q("renamed.krvc")), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString& name : FolderEntries()) {
            QFile::remove(Path(name));
        }
        QFile::remove(trash + Q("/a.krvc"));
        DF->Reset();
        SDs->Clear();
        const QString data = OpenSavedFile();
        ASSERT_EQ(::chmod(QFile::encodeName(data).constData(), 0640), 0);
        ASSERT_TRUE(testsupport::setAccessList(data, "u::rw-,u:65534:r--,g::r--,m::r--,o::---"));
        const std::string rights = RightsOf(data);
        DF->setModified(false);
        ASSERT_TRUE(DF->OpenDataFile(data, false));
        const QByteArray held = ReadAll(data);
        if (c.wentTo.isEmpty()) {
            ASSERT_TRUE(QFile::remove(data));
        } else {
            ASSERT_EQ(::rename(QFile::encodeName(data).constData(),
                               QFile::encodeName(c.wentTo).constData()),
                      0);
        }
        const std::string where =
            c.wentTo.isEmpty() ? std::string("It may have been deleted") : c.wentTo.toStdString();
        if (!c.close) {
            dlg.answers = {mrNo};
            EXPECT_FALSE(SaveWith("Two"));
            EXPECT_EQ(dlg.keys(), QStringList({Q("UDF021")}));
            EXPECT_NE(Told().find(where), std::string::npos) << Told();
            EXPECT_FALSE(QFileInfo::exists(data));
            EXPECT_TRUE(DF->getModified());
        }
        dlg.shown.clear();
        dlg.answers = {mrYes};
        SDs->getItems(1)->setDescription(Q("Two"));
        DF->setModified(true);
        EXPECT_TRUE(c.close ? DF->Close() : DF->Save());
        EXPECT_EQ(dlg.keys(), QStringList({Q("UDF021")}));
        EXPECT_NE(Told().find(where), std::string::npos) << Told();
        EXPECT_TRUE(ReadAll(data).contains("Description=Two"));
        EXPECT_EQ(RightsOf(data), rights);
        const QString copy = datafile::BackupPath(data, 0);
        if (c.wentTo.isEmpty()) {
            EXPECT_FALSE(QFileInfo::exists(copy));
        } else {
            EXPECT_EQ(ReadAll(copy), held);
            EXPECT_EQ(ReadAll(c.wentTo), held);
        }
        if (!c.close) {
            dlg.answers.clear();
            EXPECT_TRUE(SaveWith("Three"));
            EXPECT_EQ(dlg.keys(), QStringList());
        }
    }
    if (previousData.isNull()) {
        qunsetenv("XDG_DATA_HOME");
    } else {
        qputenv("XDG_DATA_HOME", previousData);
    }
}

// Another program changes the data file after this document read it (opened, or saved it): the
// same size, written in place, its times put back as `touch -r`, `cp -p` and `rsync -t --inplace`
// leave them; and where only the times changed (a file system that sets the time when the file is
// closed, `touch`), the contents are the same. The first asks "UDF031"; the second asks nothing.
TEST_F(DataFileIdentity, AChangeSinceTheFileWasReadIsToldByItsContents) {
    const QString data = OpenSavedFile();
    const struct {
        const char* name;
        bool opened; // since the document opened the file, else since it saved it
        bool write;  // the contents change (one letter, in place), else only the times
        const char* keys;
    } cases[] = {
        {"written in place since it was opened, its time put back", true, true, "UDF031"},
        {"written in place since it was saved, its time put back", false, true, "UDF031"},
        {"only its times changed since it was saved", false, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The change of the case before is taken over.
        dlg.answers = {mrYes};
        if (c.opened) {
            DF->setModified(false);
            ASSERT_TRUE(DF->OpenDataFile(data, false));
        } else {
            ASSERT_TRUE(SaveWith("Mine"));
        }
        dlg.answers.clear();
        struct stat before {};
        ASSERT_EQ(::stat(QFile::encodeName(data).constData(), &before), 0);
        const QByteArray held = ReadAll(data);
        if (c.write) {
            QByteArray changed = held;
            const qsizetype at = changed.indexOf("Description=") + 12;
            changed[at] = changed[at] == 'X' ? 'Y' : 'X';
            const int fd = ::open(QFile::encodeName(data).constData(), O_WRONLY);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(::pwrite(fd, changed.constData(), size_t(changed.size()), 0),
                      ssize_t(changed.size()));
            ::close(fd);
            const struct timespec times[2] = {before.st_atim, before.st_mtim};
            ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(data).constData(), times, 0), 0);
        } else {
            const struct timespec times[2] = {{0, UTIME_OMIT}, {before.st_mtim.tv_sec + 5, 0}};
            ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(data).constData(), times, 0), 0);
        }
        const QByteArray theirs = ReadAll(data);
        dlg.answers = {mrNo};
        const bool saved = SaveWith("Mine again");
        EXPECT_EQ(dlg.keys().join(QLatin1Char(',')), Q(c.keys));
        EXPECT_EQ(saved, !c.write);
        EXPECT_EQ(ReadAll(data) == theirs, c.write);
        dlg.answers.clear();
    }
}

namespace {

// A file system that offers no exchange of two names: renameat2 refuses RENAME_EXCHANGE. What
// AtRefusedExchange holds runs once, at the first refusal.
std::function<void()>& AtRefusedExchange() {
    static std::function<void()> act;
    return act;
}

int RenameWithoutExchange(int fromFolder, const char* from, int toFolder, const char* to,
                          unsigned flags) {
    if ((flags & RENAME_EXCHANGE) != 0) {
        if (const std::function<void()> act = std::exchange(AtRefusedExchange(), nullptr)) {
            act();
        }
        errno = EINVAL;
        return -1;
    }
    return ::renameat2(fromFolder, from, toFolder, to, flags);
}

} // namespace

// Another program saves the data file (a new file at its name, or the same file written in place
// with its time put back) just before this save's exchange, after the save checked the file under
// its lock: the exchange, which took out that save, is undone, and the user is asked as for any
// change: No leaves the other program's save at the name and no file of this save's; Yes saves.
// Where the file system offers no exchange, the file is checked just before the rename instead.
TEST_F(DataFileIdentity, AnExchangeThatTakesOutAnotherFileIsUndoneAndAsks) {
    prefs.BackupDF = false;
    const QString data = OpenSavedFile();
    enum class Other { NewFile, InPlace, NoExchange };
    for (const Other other : {Other::NewFile, Other::InPlace, Other::NoExchange}) {
        SCOPED_TRACE(other == Other::NewFile   ? "a new file at its name"
                     : other == Other::InPlace ? "written in place"
                                               : "a new file, on a file system without exchange");
        ASSERT_TRUE(SaveWith("Mine before"));
        const QStringList files = FolderEntries();
        QByteArray theirs;
        bool saved = false;
        const auto otherSave = [&] {
            saved = true;
            struct stat before {};
            (void)::stat(QFile::encodeName(data).constData(), &before);
            theirs = ReadAll(data);
            theirs.replace("Mine before", "Xxxx before");
            if (other == Other::InPlace) {
                const int fd = ::open(QFile::encodeName(data).constData(), O_WRONLY);
                (void)::pwrite(fd, theirs.constData(), size_t(theirs.size()), 0);
                ::close(fd);
                const struct timespec times[2] = {before.st_atim, before.st_mtim};
                (void)::utimensat(AT_FDCWD, QFile::encodeName(data).constData(), times, 0);
            } else {
                PutAtName(data, theirs);
            }
        };
        std::optional<testsupport::AtRename> atExchange;
        platform::RenameCall previous = nullptr;
        if (other == Other::NoExchange) {
            AtRefusedExchange() = otherSave;
            previous = platform::replaceRenameCall(&RenameWithoutExchange);
        } else {
            atExchange.emplace(1, testsupport::AtRename::When::Before, otherSave);
        }
        dlg.answers = {mrNo};
        EXPECT_FALSE(SaveWith("Mine"));
        EXPECT_TRUE(saved);
        EXPECT_EQ(dlg.keys(), QStringList({Q("UDF031")}));
        EXPECT_EQ(ReadAll(data), theirs);
        EXPECT_EQ(FolderEntries(), files);
        dlg.answers = {mrYes};
        EXPECT_TRUE(SaveWith("Mine"));
        EXPECT_EQ(dlg.keys(), QStringList({Q("UDF031")}));
        EXPECT_TRUE(ReadAll(data).contains("Description=Mine"));
        EXPECT_EQ(FolderEntries(), files);
        dlg.answers.clear();
        if (previous != nullptr) {
            platform::replaceRenameCall(previous);
        }
    }
}

// Another program's save puts a file at the data file's name just after this save's rename: it
// stands, and is no file of this save's: the next save asks about it.
TEST_F(DataFileIdentity, AFilePutAtTheNameJustAfterASaveIsNotTakenForIt) {
    prefs.BackupDF = false;
    const QString data = OpenSavedFile();
    {
        testsupport::AtRename afterRename(1, testsupport::AtRename::When::After,
                                          [&] { PutAtName(data, "theirs"); });
        EXPECT_TRUE(SaveWith("Mine"));
        EXPECT_TRUE(afterRename.happened());
    }
    EXPECT_EQ(ReadAll(data), QByteArray("theirs"));
    dlg.answers = {mrNo};
    EXPECT_FALSE(SaveWith("Mine again"));
    EXPECT_EQ(dlg.keys(), QStringList({Q("UDF031")}));
    EXPECT_EQ(ReadAll(data), QByteArray("theirs"));
}

// A data file with another name (a hard link) is saved as a new file under its name: the save
// says once that the other name keeps the version before it.
TEST_F(DataFileIdentity, ASaveSaysThatTheFilesOtherNamesKeepTheOldVersion) {
    const QString data = OpenSavedFile();
    const QString other = Path(Q("other.krvc"));
    ASSERT_EQ(::link(QFile::encodeName(data).constData(), QFile::encodeName(other).constData()), 0);
    const QByteArray held = ReadAll(data);
    ASSERT_TRUE(SaveWith("Two"));
    EXPECT_EQ(dlg.keys(), QStringList({Q("UDF033")}));
    EXPECT_NE(Told().find("1 other name"), std::string::npos) << Told();
    EXPECT_EQ(ReadAll(other), held);
    ASSERT_TRUE(SaveWith("Three"));
    EXPECT_EQ(dlg.keys(), QStringList());
}

// The rule by which a file is still what a document read: by its times where they are fine
// enough, else (coarse times, or a change time that moved) by its contents.
TEST(DataFileIdentityRule, TimesDecideWhereTheyCanElseTheContents) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("f"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("abc");
    file.close();
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    ASSERT_GE(fd, 0);
    struct stat info {};
    ASSERT_EQ(::fstat(fd, &info), 0);
    const auto known = [&](long modifiedNs, const char* contents) {
        struct stat seen = info;
        seen.st_mtim.tv_nsec = modifiedNs;
        return datafile::TFileIdentity::Of(seen, datafile::DigestOf(contents));
    };
    const auto now = [&](long modifiedNs, long changedShift) {
        struct stat seen = info;
        seen.st_mtim.tv_nsec = modifiedNs;
        seen.st_ctim.tv_sec += changedShift;
        return seen;
    };
    const struct {
        const char* name;
        datafile::TFileIdentity known;
        struct stat now;
        bool holds;
    } cases[] = {
        {"fine times, all the same", known(123456789, "abd"), now(123456789, 0), true},
        {"fine times, the change time moved, other contents", known(123456789, "abd"),
         now(123456789, 1), false},
        {"fine times, the change time moved, same contents", known(123456789, "abc"),
         now(123456789, 1), true},
        {"coarse times, all the same, other contents", known(0, "abd"), now(0, 0), false},
        {"coarse times, same contents", known(0, "abc"), now(0, 0), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(datafile::StillHolds(c.known, fd, c.now), c.holds);
    }
    ::close(fd);
}
