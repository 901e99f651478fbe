#include "FailingSync.h"
#include "platform/Exception.h"
#include "platform/FileWrite.h"
#include "platform/RegistryHive.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using testsupport::FailingSync;

ino_t inodeOf(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

// Records every flush to the disk: what was flushed, and which file the watched name held then.
class RecordingSync {
public:
    struct Flush {
        ino_t inode;
        bool folder;
        ino_t watchedThen;
    };

    explicit RecordingSync(const QString& watched) : previous_(platform::replaceSyncCall(&call)) {
        watched_() = watched;
        flushes_().clear();
    }
    ~RecordingSync() { platform::replaceSyncCall(previous_); }
    RecordingSync(const RecordingSync&) = delete;
    RecordingSync& operator=(const RecordingSync&) = delete;

    const std::vector<Flush>& flushes() const { return flushes_(); }

private:
    static QString& watched_() {
        static QString path;
        return path;
    }
    static std::vector<Flush>& flushes_() {
        static std::vector<Flush> list;
        return list;
    }
    static int call(int fd) {
        struct stat info {};
        if (::fstat(fd, &info) != 0) {
            return -1;
        }
        flushes_().push_back({info.st_ino, S_ISDIR(info.st_mode), inodeOf(watched_())});
        return ::fsync(fd);
    }

    platform::SyncCall previous_;
};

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
// the folder is flushed after it.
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
                file = temp.companion(QStringLiteral(".zip"));
                write(file, "new");
            } else if (writer == Writer::MadeAnewUnderTheName) {
                const QString other = path(QStringLiteral("elsewhere"));
                write(other, "new");
                ASSERT_EQ(::rename(QFile::encodeName(other).constData(),
                                   QFile::encodeName(file).constData()),
                          0);
            } else {
                write(file, "new");
            }
            temp.commit(file);
        }
        ASSERT_EQ(read(target), QByteArray("new")) << n;
        ASSERT_EQ(sync.flushes().size(), 2u) << n;
        EXPECT_FALSE(sync.flushes()[0].folder) << n;
        EXPECT_EQ(sync.flushes()[0].inode, inodeOf(target)) << n;
        EXPECT_EQ(sync.flushes()[0].watchedThen, old) << n << ": flushed after the rename";
        EXPECT_TRUE(sync.flushes()[1].folder) << n;
        EXPECT_EQ(sync.flushes()[1].inode, inodeOf(dir.path())) << n;
        EXPECT_EQ(sync.flushes()[1].watchedThen, inodeOf(target)) << n << ": before the rename";
        EXPECT_EQ(entries(), QStringList({QStringLiteral("out.xlsx")})) << n;
    }
}

// A file that cannot be flushed is not renamed into place: the old file stays whole, and the
// failure names the file and the reason. A folder that cannot be flushed is a failed save too,
// although the new file is in place. Nothing is left beside the file.
TEST_F(SaveSync, AFailedFlushIsAFailedSaveNamingTheFileAndTheReason) {
    const struct {
        FailingSync::What what;
        const char* contents;
        const char* says;
    } cases[] = {
        {FailingSync::What::Files, "old", "the new contents could not be flushed to the disk"},
        {FailingSync::What::Folders, "new", "could not be flushed to the disk"},
    };
    for (const auto& c : cases) {
        const QString target = path(QStringLiteral("book.krvc"));
        write(target, "old");
        QString message;
        {
            const FailingSync failing(c.what);
            platform::SaveTemp temp(target);
            write(temp.path(), "new");
            try {
                temp.commit(temp.path());
            } catch (const platform::Exception& e) {
                message = e.message();
            }
            EXPECT_EQ(failing.failures(), 1) << c.says;
        }
        EXPECT_EQ(read(target), QByteArray(c.contents)) << c.says;
        EXPECT_TRUE(message.contains(target)) << message.toStdString();
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.says))) << message.toStdString();
        EXPECT_TRUE(message.contains(eio())) << message.toStdString();
        if (c.what == FailingSync::What::Folders) {
            EXPECT_TRUE(message.contains(dir.path())) << message.toStdString();
        }
        EXPECT_EQ(entries(), QStringList({QStringLiteral("book.krvc")})) << c.says;
    }
}

// The saves through QSaveFile: a file that cannot be flushed is not committed, and a folder that
// cannot be flushed fails the save; the folder flushed is the one of the file at the end of the
// link, after the rename.
TEST_F(SaveSync, SavesThroughQSaveFileFlushTheFileAndTheFolderAndReportAFailure) {
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("real")));
    const QString real = path(QStringLiteral("real/settings.reg"));
    const QString link = path(QStringLiteral("settings.reg"));
    write(real, "old");
    ASSERT_TRUE(QFile::link(real, link));
    const ino_t old = inodeOf(real);
    {
        const RecordingSync sync(real);
        QSaveFile file(link);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("new");
        QString reason;
        EXPECT_TRUE(platform::commitSaveFile(file, &reason)) << reason.toStdString();
        ASSERT_FALSE(sync.flushes().empty());
        EXPECT_FALSE(sync.flushes().front().folder);
        EXPECT_EQ(sync.flushes().front().watchedThen, old) << "flushed after the rename";
        EXPECT_TRUE(sync.flushes().back().folder);
        EXPECT_EQ(sync.flushes().back().inode, inodeOf(path(QStringLiteral("real"))));
        EXPECT_EQ(sync.flushes().back().watchedThen, inodeOf(real)) << "before the rename";
    }
    EXPECT_EQ(read(real), QByteArray("new"));

    platform::RegistryHive hive;
    hive.setValue(QStringLiteral("HKEY_CURRENT_USER\\Software\\Test"), QStringLiteral("Value"),
                  platform::RegValue::number(7));
    const struct {
        FailingSync::What what;
        bool replaced;
    } cases[] = {{FailingSync::What::Files, false}, {FailingSync::What::Folders, true}};
    for (const auto& c : cases) {
        write(real, "old");
        QString message;
        {
            const FailingSync failing(c.what);
            try {
                hive.save(link);
            } catch (const platform::RegistryError& e) {
                message = e.message();
            }
            EXPECT_EQ(failing.failures(), 1);
        }
        EXPECT_TRUE(message.contains(link)) << message.toStdString();
        EXPECT_TRUE(message.contains(eio())) << message.toStdString();
        EXPECT_EQ(read(real) != QByteArray("old"), c.replaced) << message.toStdString();
        EXPECT_EQ(QDir(path(QStringLiteral("real"))).entryList(QDir::Files | QDir::Hidden),
                  QStringList({QStringLiteral("settings.reg")}));
    }
}

} // namespace
