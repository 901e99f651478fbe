// The user's copy of the sample is made as a save: its workbooks and their names reach the disk
// before the data file whose presence says that the copy is complete, and a folder that cannot be
// flushed leaves the copy made and in use.
#include "model/SampleCopy.h"
#include "platform/FailingSync.h"
#include "platform/RecordingSync.h"
#include "platform/ScopeGuard.h"
#include "services/INI_Utils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

using testsupport::FailingSync;
using testsupport::inodeOf;
using testsupport::RecordingSync;

const QStringList kWorkbooks = {QStringLiteral("Notes.xlsx"), QStringLiteral("Sample.xlsx")};

// An installed sample: the data file and two workbooks beside it.
class SampleCopySave : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QDir().mkpath(installed()));
        TIniDocument ini;
        ini.WriteString(QStringLiteral("Ovik KRV Tessel\\SD_1\\SCF"),
                        QStringLiteral("DSF_DrivePathFilenameExtnXL"),
                        installed(QStringLiteral("Sample.xlsx")));
        write(installed(QStringLiteral("Sample.krvc")), ini.ToBytes());
        for (const QString& name : kWorkbooks) {
            write(installed(name), "workbook " + name.toUtf8());
        }
        home = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(root.filePath(QStringLiteral("home"))));
        ASSERT_TRUE(QDir().mkpath(root.filePath(QStringLiteral("home/Documents"))));
    }
    void TearDown() override { qputenv("HOME", home); }

    static void write(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.write(bytes);
    }
    static QByteArray read(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QString installed(const QString& name = {}) const {
        return root.filePath(QStringLiteral("share/Samples/") + name);
    }
    static QString copied(const QString& name) { return QDir(UserSampleFolder()).filePath(name); }

    QTemporaryDir root;
    QByteArray home;
};

TEST_F(SampleCopySave, TheWorkbooksAndTheirNamesReachTheDiskBeforeTheDataFile) {
    const RecordingSync sync;
    const QString copy = PrepareUserSample(installed(QStringLiteral("Sample.krvc")));
    ASSERT_EQ(copy, copied(QStringLiteral("Sample.krvc")));
    const int dataFile = sync.indexOf(inodeOf(copy));
    ASSERT_GE(dataFile, 0) << "the data file is not flushed";
    int lastWorkbook = -1;
    for (const QString& name : kWorkbooks) {
        EXPECT_EQ(read(copied(name)), "workbook " + name.toUtf8());
        const int workbook = sync.indexOf(inodeOf(copied(name)));
        ASSERT_GE(workbook, 0) << name.toStdString() << " is not flushed";
        const RecordingSync::Flush& flush = sync.flushes()[size_t(workbook)];
        EXPECT_EQ(flush.position, flush.size) << "not through the descriptor that wrote it";
        lastWorkbook = std::max(lastWorkbook, workbook);
    }
    EXPECT_LT(lastWorkbook, dataFile);
    // The folder once after the workbooks, for their names, once after the record of the
    // sample's own paths, and once after the data file.
    const auto& flushes = sync.flushes();
    const auto folder = std::find_if(flushes.begin() + lastWorkbook, flushes.end(),
                                     [](const RecordingSync::Flush& f) { return f.folder; });
    ASSERT_NE(folder, flushes.end());
    EXPECT_LT(folder - flushes.begin(), dataFile) << "the workbooks' names are not flushed first";
    EXPECT_EQ(sync.folderFlushes(), 3);
    EXPECT_TRUE(flushes.back().folder);
}

// Every folder flushed is the copy's own, whatever folder the program runs in.
TEST_F(SampleCopySave, TheFolderFlushedIsTheCopysOwn) {
    const QString elsewhere = root.filePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(elsewhere));
    const platform::ScopeExit restore([&] { QDir::setCurrent(previous); });
    const RecordingSync sync;
    ASSERT_EQ(PrepareUserSample(installed(QStringLiteral("Sample.krvc"))),
              copied(QStringLiteral("Sample.krvc")));
    const ino_t folder = inodeOf(UserSampleFolder());
    EXPECT_GE(sync.folderFlushes(), 1);
    for (size_t i = 0; i < sync.flushes().size(); ++i) {
        if (sync.flushes()[i].folder) {
            EXPECT_EQ(sync.flushes()[i].inode, folder) << "flush " << i << " is of another folder";
        }
    }
}

TEST_F(SampleCopySave, AFolderThatCannotBeFlushedLeavesTheCopyInUse) {
    QString copy;
    {
        const FailingSync failing(FailingSync::What::Folders);
        copy = PrepareUserSample(installed(QStringLiteral("Sample.krvc")));
        EXPECT_GE(failing.failures(), 1);
    }
    EXPECT_EQ(copy, copied(QStringLiteral("Sample.krvc")));
    EXPECT_TRUE(QFileInfo(copy).isFile());
    for (const QString& name : kWorkbooks) {
        EXPECT_EQ(read(copied(name)), "workbook " + name.toUtf8());
    }
    // The workbooks, the record of the sample's own paths and the data file.
    EXPECT_EQ(QDir(UserSampleFolder()).entryList(QDir::Files | QDir::Hidden).size(), 4);
}

} // namespace
