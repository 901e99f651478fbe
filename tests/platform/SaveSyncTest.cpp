#include "FailingSync.h"
#include "RecordingSync.h"
#include "platform/Exception.h"
#include "platform/RegistryHive.h"
#include "platform/save/FileWrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using testsupport::FailingSync;
using testsupport::inodeOf;
using testsupport::RecordingSync;

class SaveSync : public ::testing::Test {
protected:
    QString path(const QString& name) const { return dir.filePath(name); }
    static void write(const QString& file, const QByteArray& bytes) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << file.toStdString();
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    static QByteArray read(const QString& file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QStringList entries() const {
        return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }
    static QString eio() { return QString::fromLocal8Bit(std::strerror(EIO)); }
    QTemporaryDir dir;
};

// The file renamed into place is on the disk before the rename, however its writer made it, and
// the folder is flushed after it. The file is flushed through the descriptor that wrote it, or,
// when another writer made it by name, through one open for writing: some network file systems
// refuse to flush through a descriptor open for reading, or flush only what it wrote.
TEST_F(SaveSync, TheFileRenamedIsFlushedBeforeTheRenameAndTheFolderAfter) {
    enum class Writer { ThroughItsOwnDescriptor, Companion, MadeAnewUnderTheName };
    for (const Writer writer :
         {Writer::ThroughItsOwnDescriptor, Writer::Companion, Writer::MadeAnewUnderTheName}) {
        const int n = static_cast<int>(writer);
        const QString target = path(QStringLiteral("out.xlsx"));
        write(target, "old");
        const ino_t old = inodeOf(target);
        const RecordingSync sync(target);
        {
            platform::SaveTemp temp(target);
            QString file = temp.path();
            if (writer == Writer::Companion) {
                file = temp.archiveCompanion();
                write(file, "new");
            } else if (writer == Writer::MadeAnewUnderTheName) {
                const QString other = path(QStringLiteral("elsewhere"));
                write(other, "new");
                ASSERT_EQ(::rename(QFile::encodeName(other).constData(),
                                   QFile::encodeName(file).constData()),
                          0);
            } else {
                QFile out;
                ASSERT_TRUE(temp.openFile(out));
                ASSERT_EQ(out.write("new"), 3);
            }
            EXPECT_EQ(temp.commit(file), QString()) << n;
        }
        ASSERT_EQ(read(target), QByteArray("new")) << n;
        ASSERT_EQ(sync.flushes().size(), 2u) << n;
        const RecordingSync::Flush& flush = sync.flushes()[0];
        EXPECT_FALSE(flush.folder) << n;
        EXPECT_EQ(flush.inode, inodeOf(target)) << n;
        EXPECT_EQ(flush.watchedThen, old) << n << ": flushed after the rename";
        EXPECT_NE(flush.access, O_RDONLY) << n;
        if (writer == Writer::ThroughItsOwnDescriptor) {
            EXPECT_EQ(flush.position, 3) << "not the descriptor that wrote the file";
        }
        EXPECT_TRUE(sync.flushes()[1].folder) << n;
        EXPECT_EQ(sync.flushes()[1].inode, inodeOf(dir.path())) << n;
        EXPECT_EQ(sync.flushes()[1].watchedThen, inodeOf(target)) << n << ": before the rename";
        EXPECT_EQ(entries(), QStringList({QStringLiteral("out.xlsx")})) << n;
    }
}

// A file that cannot be flushed is not renamed into place: the old file stays whole, and the
// failure names the file and the reason. A folder that cannot be flushed after the rename leaves
// the file saved: the commit says why a power cut may undo it, naming the folder and the reason.
// Nothing is left beside the file.
TEST_F(SaveSync, AFileThatCannotBeFlushedIsNotSavedAndAFolderLeavesItSavedWithTheReason) {
    const QString target = path(QStringLiteral("book.krvc"));
    for (const FailingSync::What what : {FailingSync::What::Files, FailingSync::What::Folders}) {
        const bool files = what == FailingSync::What::Files;
        write(target, "old");
        QString message;
        QString unflushed;
        {
            const FailingSync failing(what);
            platform::SaveTemp temp(target);
            write(temp.path(), "new");
            try {
                unflushed = temp.commit(temp.path());
            } catch (const platform::Exception& e) {
                message = e.message();
            }
            EXPECT_EQ(failing.failures(), 1) << files;
        }
        if (files) {
            EXPECT_EQ(read(target), QByteArray("old"));
            EXPECT_TRUE(message.contains(target)) << message.toStdString();
            EXPECT_TRUE(message.contains(
                QStringLiteral("the new contents could not be flushed to the disk")))
                << message.toStdString();
            EXPECT_TRUE(message.contains(eio())) << message.toStdString();
        } else {
            EXPECT_EQ(message, QString()) << "a failed save";
            EXPECT_EQ(read(target), QByteArray("new"));
            EXPECT_TRUE(unflushed.contains(dir.path())) << unflushed.toStdString();
            EXPECT_TRUE(unflushed.contains(eio())) << unflushed.toStdString();
        }
        EXPECT_EQ(entries(), QStringList({QStringLiteral("book.krvc")})) << files;
    }
}

// A file system that cannot flush at all says so with one of these errors: the save goes on as
// where the flush is done, for the file and for the folder.
TEST_F(SaveSync, AFileSystemThatCannotFlushIsNoFailure) {
    const QString target = path(QStringLiteral("book.krvc"));
    for (const int error : {EINVAL, ENOTSUP, ENOSYS, EROFS}) {
        for (const FailingSync::What what :
             {FailingSync::What::Files, FailingSync::What::Folders}) {
            const std::string label = std::strerror(error);
            write(target, "old");
            const FailingSync failing(what, error);
            platform::SaveTemp temp(target);
            write(temp.path(), "new");
            QString unflushed;
            try {
                unflushed = temp.commit(temp.path());
            } catch (const platform::Exception& e) {
                ADD_FAILURE() << label << ": " << e.message().toStdString();
            }
            EXPECT_EQ(failing.failures(), 1) << label;
            EXPECT_EQ(unflushed, QString()) << label;
            EXPECT_EQ(read(target), QByteArray("new")) << label;
        }
    }
}

// The saves of whole files and the settings hive: a file that cannot be flushed is not saved, and
// a folder that cannot be flushed leaves the file saved, with the reason; the folder flushed is
// the one of the file at the end of the link, after the rename.
TEST_F(SaveSync, SavesOfWholeFilesAndTheHiveFlushTheFileAndTheFolder) {
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("real")));
    const QString real = path(QStringLiteral("real/settings.reg"));
    const QString link = path(QStringLiteral("settings.reg"));
    write(real, "old");
    ASSERT_TRUE(QFile::link(real, link));
    const ino_t old = inodeOf(real);
    {
        const RecordingSync sync(real);
        EXPECT_EQ(platform::replaceFileContents(link, "new"), QString());
        ASSERT_FALSE(sync.flushes().empty());
        EXPECT_FALSE(sync.flushes().front().folder);
        EXPECT_EQ(sync.flushes().front().watchedThen, old) << "flushed after the rename";
        EXPECT_TRUE(sync.flushes().back().folder);
        EXPECT_EQ(sync.flushes().back().inode, inodeOf(path(QStringLiteral("real"))));
        EXPECT_EQ(sync.flushes().back().watchedThen, inodeOf(real)) << "before the rename";
    }
    EXPECT_EQ(read(real), QByteArray("new"));

    for (const FailingSync::What what : {FailingSync::What::Files, FailingSync::What::Folders}) {
        const bool files = what == FailingSync::What::Files;
        write(real, "old");
        QString reason;
        QString unflushed;
        {
            const FailingSync failing(what);
            try {
                unflushed = platform::replaceFileContents(link, "new");
            } catch (const platform::Exception& e) {
                reason = e.message();
            }
            EXPECT_EQ(failing.failures(), 1);
        }
        EXPECT_EQ(read(real), QByteArray(files ? "old" : "new"));
        EXPECT_TRUE((files ? reason : unflushed).contains(eio()))
            << reason.toStdString() << unflushed.toStdString();
        EXPECT_EQ(reason.isEmpty(), !files);
        if (!files) {
            EXPECT_TRUE(unflushed.contains(path(QStringLiteral("real"))))
                << unflushed.toStdString();
        }
    }

    platform::RegistryHive hive;
    hive.setValue(QStringLiteral("HKEY_CURRENT_USER\\Software\\Test"), QStringLiteral("Value"),
                  platform::RegValue::number(7));
    for (const FailingSync::What what : {FailingSync::What::Files, FailingSync::What::Folders}) {
        const bool files = what == FailingSync::What::Files;
        write(real, "old");
        QString message;
        {
            const FailingSync failing(what);
            try {
                hive.save(link);
            } catch (const platform::RegistryError& e) {
                message = e.message();
            }
            EXPECT_EQ(failing.failures(), 1);
        }
        if (files) {
            EXPECT_TRUE(message.contains(link)) << message.toStdString();
            EXPECT_TRUE(message.contains(eio())) << message.toStdString();
        } else {
            EXPECT_EQ(message, QString()) << "a written hive is no failure";
        }
        EXPECT_EQ(read(real) != QByteArray("old"), !files) << message.toStdString();
        EXPECT_TRUE(QFileInfo(link).isSymLink());
        EXPECT_EQ(QDir(path(QStringLiteral("real"))).entryList(QDir::Files | QDir::Hidden),
                  QStringList({QStringLiteral("settings.reg")}));
    }
}

} // namespace
