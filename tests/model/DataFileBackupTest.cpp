/*
 * Checks how backup copies of a data file are named, shifted and written, and how Save and Save As
 * behave when a copy, the new contents or a folder flush fails. Most tests start from the
 * fixture's OpenSavedFile, set prefs.BackupDF and prefs.IncBackup, change a description through
 * SDs, and then check the message keys recorded in dlg, the folder listing and the bytes on disk.
 * Failures come from three sources: a copier passed to BackupDataFile, a FileAccess object
 * installed with platform::setFileAccess, or scoped helpers such as FailingSync, RecordingSync and
 * FileSizeLimit that act only while they exist. The rule checked most often is that a failed save
 * leaves the data file, every backup copy and the folder listing as they were, with the document
 * still modified.
 */
#include "DataFileFixture.h"

#include "model/DataFileBackup.h"
#include "platform/Exception.h"
#include "platform/FailingSync.h"
#include "platform/FileAccess.h"
#include "platform/RecordingSync.h"
#include "services/StdDlg.h"
#include "support/FileSizeLimit.h"
#include "support/NonRegularFiles.h"

#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <unistd.h>

// Fixture helpers that lay out a full set of backup copies and check a refused Save As; dlg,
// dialogs, prefs and DF come from DataFileFixture.
class DataFileBackups : public DataFileFixture {
protected:
    // The data file and its ten backup copies, each holding its own name.
    void WriteAllCopies(const QString& path) {
        WriteAll(path, "current");
        // Copies 0 through 9 each hold their own index, so a shift test can read which old copy
        // ended up at which index.
        for (int k = 0; k <= 9; ++k) {
            WriteAll(datafile::BackupPath(path, k), QByteArray("copy ") + QByteArray::number(k));
        }
    }
    // Reads backup copy k of path; k 0 is the ".~krvc" file and k 1 to 9 add the digit, as the
    // naming test shows.
    QByteArray Copy(const QString& path, int k) { return ReadAll(datafile::BackupPath(path, k)); }

    // Save As to target is refused before the question to overwrite the existing file, with a
    // message that says target is not a regular file; the document keeps its file (path).
    void ExpectSaveAsRefused(const QString& target, const QString& path) {
        // Cleared first so the key check below sees only this call's messages, since callers call
        // this for several targets in a row.
        dlg.shown.clear();
        // Only the file dialogue gets an answer; no overwrite answer is queued, because the
        // refusal must come before that question.
        dialogs.answers = {target};
        EXPECT_FALSE(DF->SaveAs()) << target.toStdString();
        ASSERT_EQ(dlg.keys(), QStringList({Q("UDF020")})) << target.toStdString();
        EXPECT_EQ(dlg.shown[0].lines.value(2), target);
        EXPECT_TRUE(dlg.shown[0].lines.value(4).endsWith(Q("not a regular file.")))
            << dlg.shown[0].lines.join(Q("|")).toStdString();
        EXPECT_EQ(DF->getDPFE(), path);
    }
};

// BackupPath puts ".~krvc" in place of the extension and adds the number only for k above 0, so k
// 0 gives "a.~krvc" and k 9 gives "a.~krvc9".
TEST_F(DataFileBackups, BackupNamesAndTheBackupExtension) {
    EXPECT_EQ(datafile::BackupPath(Q("/p/a.krvc"), 0), Q("/p/a.~krvc"));
    EXPECT_EQ(datafile::BackupPath(Q("/p/a.krvc"), 9), Q("/p/a.~krvc9"));
    // The dot in the folder name is not the file's extension, so the bare name "a" gets ".~krvc1"
    // appended.
    EXPECT_EQ(datafile::BackupPath(Q("/p.x/a"), 1), Q("/p.x/a.~krvc1"));
    // IsBackupExtension ignores case and whatever follows ".~krvc", so a digit, an upper-case
    // extension or a letter after it all count.
    for (const char* path : {"/p/a.~krvc", "/p/a.~KRVC3", "/p/a.~krvcX"}) {
        EXPECT_TRUE(datafile::IsBackupExtension(Q(path))) << path;
    }
    // It needs the dot, the tilde and all of "krvc": a cut-short extension, a name without the
    // dot, or a tilde at the end are refused.
    for (const char* path : {"/p/a.krvc", "/p/a.~krv", "/p/~krvc", "/p/a.krvc~"}) {
        EXPECT_FALSE(datafile::IsBackupExtension(Q(path))) << path;
    }
}

TEST_F(DataFileBackups, IncrementalBackupShiftsTheNineCopies) {
    const QString path = Path(Q("a.krvc"));
    WriteAllCopies(path);
    // With incremental backups each copy moves up one: old 0 becomes 1, old 8 becomes 9, the old 9
    // is dropped, and copy 0 takes the current contents.
    datafile::BackupDataFile(path, true);
    EXPECT_EQ(Copy(path, 0), QByteArray("current"));
    EXPECT_EQ(Copy(path, 1), QByteArray("copy 0"));
    for (int k = 2; k <= 9; ++k) {
        EXPECT_EQ(Copy(path, k), QByteArray("copy ") + QByteArray::number(k - 1)) << k;
    }
    EXPECT_EQ(ReadAll(path), QByteArray("current"));
    // Eleven entries are the data file plus copies 0 to 9.
    EXPECT_EQ(FolderEntries().size(), 11); // no temporary file is left
}

TEST_F(DataFileBackups, MissingCopyLeavesTheNextOneAsItWas) {
    const QString path = Path(Q("a.krvc"));
    WriteAllCopies(path);
    QFile::remove(datafile::BackupPath(path, 3));
    // With copy 3 removed, copy 2 still moves into 3 but nothing moves into 4, so copy 4 keeps
    // "copy 4" while also being copied into 5.
    datafile::BackupDataFile(path, true);
    EXPECT_EQ(Copy(path, 3), QByteArray("copy 2"));
    EXPECT_EQ(Copy(path, 4), QByteArray("copy 4"));
    EXPECT_EQ(Copy(path, 5), QByteArray("copy 4"));
}

TEST_F(DataFileBackups, FailingCopyChangesNothing) {
    const QString path = Path(Q("a.krvc"));
    WriteAllCopies(path);
    const QStringList before = FolderEntries();
    int copies = 0;
    // Passes each copy on to CopyFileContents except the third, which throws; by then two copies
    // are already made and must be undone.
    const datafile::TCopier failThird = [&copies](const QString& src, const QString& dst) {
        if (++copies == 3) {
            throw platform::Exception(Q("disk full"));
        }
        return datafile::CopyFileContents(src, dst);
    };
    EXPECT_THROW(datafile::BackupDataFile(path, true, failThird), platform::Exception);
    // Same listing and every copy unchanged: no temporary file remains and no copy stays shifted,
    // so the backup is all or nothing.
    EXPECT_EQ(FolderEntries(), before);
    for (int k = 0; k <= 9; ++k) {
        EXPECT_EQ(Copy(path, k), QByteArray("copy ") + QByteArray::number(k)) << k;
    }
}

// Steps through the preferences: with both off no copy is made, BackupDF alone keeps a single copy
// 0, and IncBackup as well shifts the copies before copy 0 is written.
TEST_F(DataFileBackups, SaveMakesBackupsOnlyAsThePreferencesSay) {
    const QString path = OpenSavedFile();
    ASSERT_FALSE(QFile::exists(datafile::BackupPath(path, 0))); // Save As makes none
    const QByteArray first = ReadAll(path);

    // With BackupDF off the save writes the data file without making any copy.
    prefs.BackupDF = false;
    SDs->getItems(1)->setDescription(Q("Two"));
    ASSERT_TRUE(DF->Save());
    EXPECT_FALSE(QFile::exists(datafile::BackupPath(path, 0)));

    prefs.BackupDF = true;
    const QByteArray second = ReadAll(path);
    SDs->getItems(1)->setDescription(Q("Three"));
    ASSERT_TRUE(DF->Save());
    // Copy 0 holds what was on disk just before this save, not the file as first saved.
    EXPECT_EQ(Copy(path, 0), second);
    // Without IncBackup copy 0 is replaced and no numbered copy appears.
    EXPECT_FALSE(QFile::exists(datafile::BackupPath(path, 1)));

    prefs.IncBackup = true;
    const QByteArray third = ReadAll(path);
    SDs->getItems(1)->setDescription(Q("Four"));
    ASSERT_TRUE(DF->Save());
    EXPECT_EQ(Copy(path, 0), third);
    // The earlier copy 0 has moved to copy 1, the shift of the incremental test.
    EXPECT_EQ(Copy(path, 1), second);
    EXPECT_NE(first, second);
    EXPECT_TRUE(ReadAll(path).contains("Description=Four"));
    // No message was shown in any of the three saves.
    EXPECT_TRUE(dlg.shown.empty());
}

TEST_F(DataFileBackups, FailedBackupKeepsTheDataFileAndEveryCopy) {
    const QString path = OpenSavedFile();
    prefs.IncBackup = true;
    for (int k = 1; k <= 9; ++k) {
        WriteAll(datafile::BackupPath(path, k), QByteArray("copy ") + QByteArray::number(k));
    }
    // A folder where the ".~krvc" copy should go makes the backup fail.
    ASSERT_TRUE(QDir(dir.path()).mkdir(Q("a.~krvc")));
    const QByteArray saved = ReadAll(path);
    const QStringList before = FolderEntries();
    SDs->getItems(1)->setDescription(Q("Changed"));
    // Set so the check at the end shows that the failed save leaves the document modified.
    DF->setModified(true);

    EXPECT_FALSE(DF->Save());
    // The failed backup shows only the save failure message.
    EXPECT_EQ(dlg.keys(), QStringList({Q("UDF020")}));
    EXPECT_EQ(ReadAll(path), saved);
    EXPECT_EQ(FolderEntries(), before);
    for (int k = 1; k <= 9; ++k) {
        EXPECT_EQ(Copy(path, k), QByteArray("copy ") + QByteArray::number(k)) << k;
    }
    EXPECT_TRUE(DF->getModified());
    // Each view update begun during the save was ended, on the failure path too.
    EXPECT_EQ(view.ends, view.starts);
}

TEST_F(DataFileBackups, SaveIntoAFolderThatRefusesKeepsEverything) {
    const QString path = OpenSavedFile();
    // A regular file named blocker is used as a folder in the chosen path, so the new file cannot
    // be created there.
    WriteAll(Path(Q("blocker")), "a file, not a folder");
    const QStringList before = FolderEntries();
    const QByteArray saved = ReadAll(path);
    DF->setModified(true);
    const QString refused = Path(Q("blocker/b.krvc"));
    dialogs.answers = {refused};

    EXPECT_FALSE(DF->SaveAs());
    ASSERT_EQ(dlg.keys(), QStringList({Q("UDF020")}));
    EXPECT_EQ(dlg.shown[0].lines.value(0), Q("The Data File could not be saved."));
    EXPECT_EQ(dlg.shown[0].lines.value(2), refused);
    // After "Details: " the line carries the reason the save failed.
    EXPECT_TRUE(dlg.shown[0].lines.value(4).startsWith(Q("Details: ")));
    // The document stays on its old path, unsaved.
    EXPECT_EQ(DF->getDPFE(), path);
    EXPECT_TRUE(DF->getModified());
    // The document keeps its old file, so a plain Save still goes to it without Save As.
    EXPECT_FALSE(DF->IsSaveAsRequired(true));
    EXPECT_EQ(FolderEntries(), before);
    EXPECT_EQ(ReadAll(path), saved);
    // Only the earlier successful save is in the recent files; the refused Save As added nothing.
    EXPECT_TRUE(recent.added == QStringList({path}));
}

TEST_F(DataFileBackups, SavingThroughALinkReplacesTheFileItNamesAndKeepsTheLink) {
    const QString real = OpenSavedFile();
    ASSERT_TRUE(QDir(dir.path()).mkdir(Q("links")));
    const QString link = Path(Q("links/a.krvc"));
    // A relative link from links/ back to the data file in the test folder.
    ASSERT_TRUE(QFile::link(Q("../a.krvc"), link));
    prefs.BackupDF = true;
    const QByteArray before = ReadAll(real);
    dialogs.answers = {link};
    dlg.answers = {mrYes}; // overwrite the file the link names
    SDs->getItems(1)->setDescription(Q("Through the link"));
    ASSERT_TRUE(DF->SaveAs());
    ASSERT_TRUE(DF->Save()); // a plain save makes the backup
    // The link still names the real file, so the save replaced the file it names rather than the
    // link.
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), real);
    EXPECT_TRUE(ReadAll(real).contains("Description=Through the link"));
    EXPECT_NE(ReadAll(real), before);
    EXPECT_TRUE(QFile::exists(datafile::BackupPath(real, 0))); // beside the file, not the link
    // The links folder holds only the link: no backup or temporary file was made beside it.
    EXPECT_EQ(QDir(Path(Q("links")))
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System),
              QStringList({Q("a.krvc")}));

    // A dangling link: the file it names is created and the link stays.
    const QString dangling = Path(Q("links/new.krvc"));
    // A link whose target does not exist yet.
    ASSERT_TRUE(QFile::link(Q("../new.krvc"), dangling));
    dialogs.answers = {dangling};
    ASSERT_TRUE(DF->SaveAs());
    EXPECT_TRUE(QFileInfo(dangling).isSymLink());
    EXPECT_TRUE(ReadAll(Path(Q("new.krvc"))).contains("Description=Through the link"));
    // Only the overwrite question of the first Save As: the dangling link's target did not exist,
    // so no question was asked for it.
    EXPECT_EQ(dlg.keys(), QStringList({Q("UDF026")}));
}

namespace {

// File checks that cannot examine one path, as a folder without search permission would make
// them; every other path is answered by the file system.
class UnexaminablePath : public platform::FileAccess {
public:
    explicit UnexaminablePath(QString path) : path_(std::move(path)) {}
    // Fails with EACCES only for the one path given to the constructor and hands every other path
    // to the base class.
    platform::FileAnswer fileExists(const QString& path) override {
        return path == path_ ? platform::FileAnswer::failure(EACCES)
                             : platform::FileAccess::fileExists(path);
    }
    platform::FileAnswer isReadOnly(const QString& path) override {
        return path == path_ ? platform::FileAnswer::failure(EACCES)
                             : platform::FileAccess::isReadOnly(path);
    }
    // The descriptor-relative checks compare shown, not name, with the stored path, since name is
    // relative to folder while the stored path is the full backup path.
    platform::FileAnswer entryAt(int folder, const QString& name, const QString& shown,
                                 struct stat& info) override {
        return shown == path_ ? platform::FileAnswer::failure(EACCES)
                              : platform::FileAccess::entryAt(folder, name, shown, info);
    }
    platform::FileAnswer isReadOnlyAt(int folder, const QString& name,
                                      const QString& shown) override {
        return shown == path_ ? platform::FileAnswer::failure(EACCES)
                              : platform::FileAccess::isReadOnlyAt(folder, name, shown);
    }

private:
    // The one path whose checks fail.
    QString path_;
};

// A file-existence failure only: the read-only check of the same path is answered.
class UnexaminableReadOnly : public UnexaminablePath {
public:
    using UnexaminablePath::UnexaminablePath;
    // Existence checks go back to the file system, so only the two read-only checks still fail for
    // the path.
    platform::FileAnswer fileExists(const QString& path) override {
        return platform::FileAccess::fileExists(path);
    }
    // Same for the descriptor-relative entry check, leaving isReadOnlyAt as the failing one.
    platform::FileAnswer entryAt(int folder, const QString& name, const QString& shown,
                                 struct stat& info) override {
        return platform::FileAccess::entryAt(folder, name, shown, info);
    }
};

} // namespace

TEST_F(DataFileBackups, ABackupThatCannotBeExaminedIsReportedAndStopsTheSave) {
    const QString path = OpenSavedFile();
    prefs.IncBackup = true;
    for (int k = 0; k <= 9; ++k) {
        WriteAll(datafile::BackupPath(path, k), QByteArray("copy ") + QByteArray::number(k));
    }
    // UnexaminablePath fails the existence check first and leads to U004; UnexaminableReadOnly
    // lets existence succeed and leads to U006. Either way UDF020 follows.
    const struct {
        const char* key;
        std::function<std::unique_ptr<platform::FileAccess>(const QString&)> access;
    } cases[] = {
        {"U004", [](const QString& p) { return std::make_unique<UnexaminablePath>(p); }},
        {"U006", [](const QString& p) { return std::make_unique<UnexaminableReadOnly>(p); }},
    };
    for (const auto& c : cases) {
        dlg.shown.clear();
        const QByteArray saved = ReadAll(path);
        const QStringList before = FolderEntries();
        SDs->getItems(1)->setDescription(Q("Changed"));
        DF->setModified(true);
        // Copy 3 is the path that cannot be examined; the access object is reset right after Save
        // so the reads below go to the real file system.
        platform::setFileAccess(c.access(datafile::BackupPath(path, 3)));
        const bool saveResult = DF->Save();
        platform::setFileAccess(nullptr);

        EXPECT_FALSE(saveResult) << c.key;
        EXPECT_EQ(dlg.keys(), QStringList({Q(c.key), Q("UDF020")})) << c.key;
        // The details line of the final message names copy 3, the one that could not be examined.
        EXPECT_EQ(dlg.shown.back().lines.value(4).contains(datafile::BackupPath(path, 3)), true)
            << dlg.shown.back().lines.join(Q("|")).toStdString();
        EXPECT_EQ(ReadAll(path), saved) << c.key;
        EXPECT_EQ(FolderEntries(), before) << c.key;
        // Copy 3 and the data file are as written, so nothing was moved before the failure stopped
        // the save.
        EXPECT_EQ(Copy(path, 3), QByteArray("copy 3")) << c.key;
    }
}

TEST_F(DataFileBackups, AFullDiskIsNamedWithTheBackupItStopped) {
    const QString path = Path(Q("a.krvc"));
    WriteAllCopies(path);
    const QStringList before = FolderEntries();
    // Every copy is written to /dev/full, where writes fail with ENOSPC; the exception must name
    // copy 9 and the ENOSPC text.
    const datafile::TCopier toFullDisk = [](const QString& src, const QString&) {
        return datafile::CopyFileContents(src, Q("/dev/full"));
    };
    try {
        datafile::BackupDataFile(path, true, toFullDisk);
        // Reached only if BackupDataFile returned without throwing.
        FAIL() << "no error";
    } catch (const platform::Exception& e) {
        EXPECT_TRUE(e.message().contains(datafile::BackupPath(path, 9)))
            << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QString::fromLocal8Bit(strerror(ENOSPC))))
            << e.message().toStdString();
    }
    // The failed write left no new entry and removed none.
    EXPECT_EQ(FolderEntries(), before);
}

TEST_F(DataFileBackups, ASaveCutShortByAFullDiskKeepsTheFileAndSaysWhy) {
    const QString path = OpenSavedFile();
    const QByteArray saved = ReadAll(path);
    const QStringList before = FolderEntries();
    SDs->getItems(1)->setDescription(Q("Changed"));
    DF->setModified(true);
    prefs.BackupDF = false; // the new contents are the only write
    // Starts true so that the expectation below can only pass if Save itself returns false.
    bool result = true;
    {
        // The size limit of 200 is in force only inside this block; the save is expected to fail
        // with the EFBIG text.
        const testsupport::FileSizeLimit limit(200);
        result = DF->Save();
    }
    EXPECT_FALSE(result);
    ASSERT_EQ(dlg.keys(), QStringList({Q("UDF020")}));
    EXPECT_TRUE(dlg.shown[0].lines.join(Q("|")).contains(QString::fromLocal8Bit(strerror(EFBIG))))
        << dlg.shown[0].lines.join(Q("|")).toStdString();
    // The old contents stay and no temporary file is left beside them.
    EXPECT_EQ(ReadAll(path), saved);
    EXPECT_EQ(FolderEntries(), before);
    EXPECT_TRUE(DF->getModified());
}

TEST_F(DataFileBackups, AFifoUnderTheNameIsRefusedAndLeftAsItIs) {
    const QString path = OpenSavedFile();
    prefs.BackupDF = true;
    const QString fifo = Path(Q("pipe.krvc"));
    // makeFifo returns an empty string on success and an error text otherwise.
    ASSERT_EQ(testsupport::makeFifo(fifo), "");
    const QString toFifo = Path(Q("link.krvc"));
    ASSERT_TRUE(QFile::link(Q("pipe.krvc"), toFifo));
    // The FIFO and a link to it are both refused, so the type is judged on what the link names.
    for (const QString& target : {fifo, toFifo}) {
        ExpectSaveAsRefused(target, path);
    }
    // Neither is replaced: the FIFO stays a FIFO and the link stays a link.
    EXPECT_EQ(testsupport::typeOf(fifo), mode_t(S_IFIFO));
    EXPECT_EQ(testsupport::typeOf(toFifo), mode_t(S_IFLNK));

    // A FIFO where the backup copy goes stops the save before anything is replaced.
    QFile::remove(datafile::BackupPath(path, 0));
    // A FIFO now sits where copy 0 goes, so the plain Save fails at the backup step.
    ASSERT_EQ(testsupport::makeFifo(datafile::BackupPath(path, 0)), "");
    const QByteArray saved = ReadAll(path);
    dlg.shown.clear();
    DF->setModified(true);
    EXPECT_FALSE(DF->Save());
    EXPECT_EQ(dlg.keys(), QStringList({Q("UDF020")}));
    // The FIFO is left as it was and the data file keeps its saved contents.
    EXPECT_EQ(testsupport::typeOf(datafile::BackupPath(path, 0)), mode_t(S_IFIFO));
    EXPECT_EQ(ReadAll(path), saved);
}

TEST_F(DataFileBackups, ADeviceUnderTheNameIsRefusedAndLeftAsItIs) {
    const QString device = Path(Q("null.krvc"));
    const std::string noDevice = testsupport::makeCharacterDevice(device);
    // Making a device node can fail for lack of rights; the test is then skipped with the reason.
    if (!noDevice.empty()) {
        GTEST_SKIP() << noDevice;
    }
    const QString path = OpenSavedFile();
    prefs.BackupDF = true;
    ExpectSaveAsRefused(device, path);
    EXPECT_EQ(testsupport::typeOf(device), mode_t(S_IFCHR));
}

// A save whose new contents do not reach the disk keeps the old file and says why; a full disk or
// an exceeded quota is the first thing its details say, naming the folder.
TEST_F(DataFileBackups, ASaveThatDoesNotReachTheDiskKeepsTheOldFileAndSaysSo) {
    const QString path = OpenSavedFile();
    // Each error maps to the expected start of the details line; EIO has none, so its details must
    // begin with the data file's path instead.
    const std::map<int, QString> causes = {
        {EIO, QString()},
        {ENOSPC, Q("Details: No space is left on the device that holds the folder ")},
        {EDQUOT, Q("Details: This user's disk quota on the device that holds the folder ")}};
    for (const auto& [error, cause] : causes) {
        SCOPED_TRACE(std::strerror(error));
        const QByteArray saved = ReadAll(path);
        // The description differs for each error, so each pass has new contents to save and to
        // compare.
        SDs->getItems(1)->setDescription(QString::fromLocal8Bit(std::strerror(error)));
        DF->setModified(true);
        dlg.shown.clear();
        {
            // While failing lives, file flushes fail with error; the save must have tried at least
            // one.
            testsupport::FailingSync failing(testsupport::FailingSync::What::Files, error);
            EXPECT_FALSE(DF->Save());
            EXPECT_GE(failing.failures(), 1);
        }
        ASSERT_EQ(dlg.keys(), QStringList({Q("UDF020")}));
        const QString message = dlg.shown[0].lines.join(Q("|"));
        EXPECT_TRUE(message.contains(Q("could not be flushed to the disk")))
            << message.toStdString();
        EXPECT_TRUE(message.contains(QString::fromLocal8Bit(std::strerror(error))))
            << message.toStdString();
        EXPECT_TRUE(cause.isEmpty() ? dlg.shown[0].lines.value(4).startsWith(Q("Details: ") + path)
                                    : dlg.shown[0].lines.value(4).startsWith(cause + dir.path()))
            << message.toStdString();
        EXPECT_EQ(ReadAll(path), saved);
        EXPECT_TRUE(DF->getModified());
        // No file with "krvsave" in its name, the mark of the save's temporary files, is left
        // behind.
        EXPECT_EQ(FolderEntries().filter(Q("krvsave")), QStringList());
        // Once the failure is gone the same changes save, so the failed attempt left the document
        // able to save.
        ASSERT_TRUE(DF->Save());
        EXPECT_NE(ReadAll(path), saved);
    }
}

// A save whose new file is in place although the folder could not be flushed after the rename is
// saved: Save keeps the path, Save As moves the document to the new one (a later Save goes there
// without asking to overwrite it), neither leaves the document modified, and a warning says that a
// power cut may undo the save, naming the folder and the reason.
TEST_F(DataFileBackups, ASaveWhoseFolderCannotBeFlushedIsSavedWithAWarning) {
    const QString path = OpenSavedFile();
    const QString other = Path(Q("b.krvc"));
    prefs.BackupDF = true;
    // The first pass saves in place to path, the second saves as to other.
    for (const bool saveAs : {false, true}) {
        const QString description = saveAs ? Q("Three") : Q("Two");
        SDs->getItems(1)->setDescription(description);
        DF->setModified(true);
        dlg.shown.clear();
        dialogs.answers = {other};
        {
            // Only folder flushes fail, and with no error given the reason shown is EIO's text.
            const testsupport::FailingSync failing(testsupport::FailingSync::What::Folders);
            EXPECT_TRUE(saveAs ? DF->SaveAs() : DF->Save()) << saveAs;
            // Exactly one folder flush was tried per save, the one after the last rename.
            EXPECT_EQ(failing.failures(), 1) << saveAs;
        }
        const QString saved = saveAs ? other : path;
        ASSERT_EQ(dlg.keys(), QStringList({Q("UDF027")})) << saveAs;
        const QStringList& lines = dlg.shown[0].lines;
        EXPECT_TRUE(lines.value(0).contains(Q("power cut"))) << lines.join(Q("|")).toStdString();
        EXPECT_EQ(lines.value(2), saved);
        EXPECT_TRUE(lines.value(4).contains(QFileInfo(saved).absolutePath()))
            << lines.join(Q("|")).toStdString();
        EXPECT_TRUE(lines.value(4).contains(QString::fromLocal8Bit(std::strerror(EIO))))
            << lines.join(Q("|")).toStdString();
        // The document's path is now the saved file: path for Save, other for Save As.
        EXPECT_EQ(DF->getDPFE(), saved);
        EXPECT_FALSE(DF->getModified()) << saveAs;
        EXPECT_TRUE(ReadAll(saved).contains(description.toUtf8())) << saveAs;
    }
    // The Save pass made copy 0 beside path although its folder flush failed.
    EXPECT_TRUE(QFile::exists(datafile::BackupPath(path, 0)));
    dlg.shown.clear();
    DF->setModified(true);
    // The later Save goes to other with no overwrite question and no warning, since no failure is
    // active.
    ASSERT_TRUE(DF->Save());
    EXPECT_EQ(dlg.keys(), QStringList());
}

// A save with incremental backups renames up to eleven files into the folder: each file is
// flushed before its rename through the descriptor that wrote it, and the folder once, after the
// last rename (the data file's).
TEST_F(DataFileBackups, ASaveWithIncrementalBackupsFlushesTheFolderOnceAfterTheLastRename) {
    const QString path = OpenSavedFile();
    prefs.BackupDF = true;
    prefs.IncBackup = true;
    for (int k = 0; k <= 9; ++k) {
        WriteAll(datafile::BackupPath(path, k), QByteArray("copy ") + QByteArray::number(k));
    }
    SDs->getItems(1)->setDescription(Q("Two"));
    DF->setModified(true);
    // Records each flush while it lives; path is watched, so each record notes which inode the
    // name held at that moment.
    const testsupport::RecordingSync sync(path);
    ASSERT_TRUE(DF->Save());
    // Twelve flushes: nine moved copies, the new copy 0 and the new contents make eleven file
    // flushes, plus one folder flush.
    ASSERT_EQ(sync.flushes().size(), 12u);
    EXPECT_EQ(sync.folderFlushes(), 1);
    EXPECT_TRUE(sync.flushes().back().folder);
    // The inode at path when the folder was flushed equals the final one, so the folder flush came
    // after the data file's rename.
    EXPECT_EQ(sync.flushes().back().watchedThen, testsupport::inodeOf(path))
        << "flushed before the data file's rename";
    for (size_t i = 0; i + 1 < sync.flushes().size(); ++i) {
        const testsupport::RecordingSync::Flush& flush = sync.flushes()[i];
        EXPECT_FALSE(flush.folder) << i;
        EXPECT_GT(flush.size, 0) << i;
        // A descriptor's position equals the file size when it is the one that just wrote the
        // whole file; a freshly opened one would be at 0.
        EXPECT_EQ(flush.position, flush.size) << i << ": not through the descriptor that wrote it";
    }
    // Old copy 8 moved to 9, and old copy 9 is gone.
    EXPECT_EQ(Copy(path, 9), QByteArray("copy 8"));
}

// Another user's link at the data file's name in a shared folder with the sticky bit (as /tmp
// is) is not followed: the save names the link and the file it names is left alone.
TEST_F(DataFileBackups, AnotherUsersLinkInASharedFolderIsNotFollowed) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "making a link of another user's takes root";
    }
    const QString path = OpenSavedFile();
    const QString shared = Path(Q("shared"));
    ASSERT_TRUE(QDir().mkdir(shared));
    // Mode 01777 is the sticky bit plus read, write and search for everyone.
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
    const QString victim = Path(Q("victim.krvc"));
    WriteAll(victim, "someone else's");
    const QString link = shared + Q("/trap.krvc");
    ASSERT_TRUE(QFile::link(victim, link));
    // lchown changes the owner of the link itself, not of the file it names.
    ASSERT_EQ(::lchown(QFile::encodeName(link).constData(), 65534, 65534), 0);
    dlg.shown.clear();
    dialogs.answers = {link};
    dlg.answers = {mrYes}; // overwrite what is there
    EXPECT_FALSE(DF->SaveAs());
    // The overwrite question is asked and answered yes, and only then does the save fail.
    ASSERT_EQ(dlg.keys(), QStringList({Q("UDF026"), Q("UDF020")}));
    const QString message = dlg.shown.back().lines.join(Q("|"));
    EXPECT_TRUE(message.contains(link)) << message.toStdString();
    // The file the link names keeps its contents and the document keeps its old path.
    EXPECT_EQ(ReadAll(victim), QByteArray("someone else's"));
    EXPECT_EQ(DF->getDPFE(), path);
}

TEST_F(DataFileBackups, TheDataFileKeepsItsModeAndEveryBackupTakesItAsItIsNow) {
    const QString path = OpenSavedFile();
    prefs.BackupDF = true;
    prefs.IncBackup = true;
    // The data file is set to 0600 before the save; the new file and copy 0 must both keep it.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0600), 0);
    SDs->getItems(1)->setDescription(Q("Two"));
    ASSERT_TRUE(DF->Save());
    EXPECT_EQ(testsupport::permissionsOf(path), 0600u);
    EXPECT_EQ(testsupport::permissionsOf(datafile::BackupPath(path, 0)), 0600u);

    // The copy that moves up takes the data file's mode as it is now, not the one it had, as the
    // new ".~krvc" copy does.
    ASSERT_EQ(::chmod(QFile::encodeName(datafile::BackupPath(path, 0)).constData(), 0640), 0);
    // Copy 0 was given 0640 and the data file now gets 0604; after the save copy 1 must show 0604,
    // not copy 0's own 0640.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0604), 0);
    SDs->getItems(1)->setDescription(Q("Three"));
    ASSERT_TRUE(DF->Save());
    EXPECT_EQ(testsupport::permissionsOf(datafile::BackupPath(path, 1)), 0604u);
    EXPECT_EQ(testsupport::permissionsOf(datafile::BackupPath(path, 0)), 0604u);
    // Copy 0 and the data file take the data file's current mode as well.
    EXPECT_EQ(testsupport::permissionsOf(path), 0604u);
}

TEST_F(DataFileBackups, TheLeftoversOfAKilledSaveGoWithTheNextSave) {
    const QString path = OpenSavedFile();
    prefs.BackupDF = true;
    const QStringList before = FolderEntries();
    // What a save killed while it wrote the new contents and a backup copy leaves behind.
    WriteAll(Path(Q(".a.krvc.krvsave-999999-0badc0de")), "[Ovik KRV Tessel]\r\nApplic");
    // A leftover for the backup copy, next to the one for the data file above.
    WriteAll(Path(Q(".a.~krvc.krvsave-999999-0badf00d")), "[Ovik KRV Tessel]\r\n");
    SDs->getItems(1)->setDescription(Q("Two"));
    // After this save only the data file and copy 0 remain, so both leftovers are removed.
    ASSERT_TRUE(DF->Save());
    EXPECT_EQ(FolderEntries(), QStringList({Q("a.krvc"), Q("a.~krvc")}));
    // The folder started with the data file alone, so the only new entry is copy 0.
    EXPECT_EQ(before, QStringList({Q("a.krvc")}));
}
