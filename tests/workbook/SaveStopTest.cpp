// A save that stops before the new file is in place (the wait hook raised, as for a Cancel, or its
// memory was refused) leaves the file it was to replace byte for byte as it was and no temporary
// file beside it; the workbook can still be saved.
#include "WorkbookTestSupport.h"

#include "platform/Exception.h"
#include "platform/MemoryAllowance.h"
#include "platform/ScopeGuard.h"
#include "platform/save/FileWrite.h"
#include "workbook/Application.h"
#include "workbook/WaitHook.h"
#include "workbook/XlsConvert.h"

#include <QDir>
#include <QFile>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <sys/file.h>

using namespace workbook;

namespace {

struct Stopped {};

class SaveStop : public ::testing::Test {
protected:
    void SetUp() override {
        // A sheet of a few megabytes, whose save deflates it on threads and writes a few
        // megabytes of archive.
        std::string rows;
        for (int r = 1; r <= 60000; ++r) {
            const std::string n = std::to_string(r);
            rows += "<row r=\"" + n + "\"><c r=\"A" + n + "\"><v>" + n + "</v></c><c r=\"B" + n +
                    "\"><v>" + std::to_string(r * 7919 % 100003) + ".25</v></c></row>";
        }
        wbtest::writeWorkbook(source, rows);
        QFile old(output);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("the old output");
        old.close();
        book.emplace(app.workbooks().open(source));
        book->worksheets().item(1).cells(1, 1).setValue(CellValue::number(42));
    }

    QByteArray outputBytes() const {
        QFile file(output);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QStringList files() const {
        return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("source.xlsx"));
    const QString output = dir.filePath(QStringLiteral("output.xlsx"));
    const QStringList bothFiles = {QStringLiteral("output.xlsx"), QStringLiteral("source.xlsx")};
    Application app;
    std::optional<Workbook> book;
};

// The hook runs at every wait point; raising at its k-th call stops the save wherever that call
// falls (while the parts are deflated, while the archive is written), or the save completes.
TEST_F(SaveStop, TheWaitHookIsHeardUntilTheNewFileIsInPlace) {
    int stops = 0;
    for (int k = 1;; k *= 2) {
        int calls = 0;
        bool stopped = false;
        {
            const ScopedWaitHook hook(
                [&] {
                    if (++calls == k) {
                        throw Stopped();
                    }
                },
                std::chrono::milliseconds(0));
            try {
                book->saveAs(output);
            } catch (const Stopped&) {
                stopped = true;
            }
        }
        if (!stopped) {
            break;
        }
        ++stops;
        EXPECT_EQ(outputBytes(), QByteArray("the old output")) << k;
        EXPECT_EQ(files(), bothFiles) << k;
    }
    EXPECT_GE(stops, 4) << "the save called the hook fewer than 8 times";
    EXPECT_EQ(files(), bothFiles);
    const Workbook saved = app.workbooks().open(output);
    EXPECT_EQ(saved.worksheets().item(1).cells(1, 1).value().toNumber(), 42.0);
    EXPECT_EQ(saved.worksheets().item(1).cells(60000, 1).value().toNumber(), 60000.0);
}

// Whether a save found the lock of its file held: it waits from then on.
std::atomic<bool> lockRefused{false};
int lockTellingRefusals(int fd, int command, struct flock* lock) {
    const int result = ::fcntl(fd, command, lock);
    if (result != 0 && (errno == EAGAIN || errno == EACCES)) {
        lockRefused = true;
    }
    return result;
}

// A Cancel while the save waits for another program's save of the same file is the silent abort,
// not a failure to write the file.
TEST_F(SaveStop, ACancelWhileAnotherSaveHoldsTheFileStopsSilently) {
    const platform::SaveLock other(platform::targetToSave(output));
    lockRefused = false;
    const platform::LockCall previous = platform::replaceLockCall(&lockTellingRefusals);
    const platform::ScopeExit restore([previous] { platform::replaceLockCall(previous); });
    bool aborted = false;
    {
        const ScopedWaitHook hook(
            [] {
                if (lockRefused) {
                    throw platform::EAbort();
                }
            },
            std::chrono::milliseconds(0));
        try {
            book->saveAs(output);
        } catch (const platform::EAbort&) {
            aborted = true;
        }
    }
    EXPECT_TRUE(lockRefused);
    EXPECT_TRUE(aborted);
    EXPECT_EQ(outputBytes(), QByteArray("the old output"));
}

TEST_F(SaveStop, ASaveThatCannotGetItsMemorySaysSoAndLeavesTheOldFile) {
    QString message;
    {
        const platform::MemoryAllowance::Scope scarce(
            std::make_shared<platform::MemoryAllowance>(4096));
        message = wbtest::errorOf([&] { book->saveAs(output); });
    }
    EXPECT_TRUE(message.contains(output)) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("memory"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("Close other programs"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("left as it was"))) << message.toStdString();
    EXPECT_FALSE(message.contains(QStringLiteral("bad_alloc"))) << message.toStdString();
    EXPECT_EQ(outputBytes(), QByteArray("the old output"));
    EXPECT_EQ(files(), bothFiles);
    book->saveAs(output);
    EXPECT_EQ(app.workbooks().open(output).worksheets().item(1).cells(1, 1).value().toNumber(),
              42.0);
}

// A save that stops because another program's save holds its file (.xlsx and .xls alike) says so
// and what to do, in a message that ends with one full stop.
TEST_F(SaveStop, ASaveStoppedByAnotherSaveEndsItsMessageWithOneFullStop) {
    const QString converted = dir.filePath(QStringLiteral("converted.xls"));
    QFile stand(converted);
    ASSERT_TRUE(stand.open(QIODevice::WriteOnly));
    stand.write("new workbook");
    stand.close();
    const XlsConverter converter =
        wbtest::copyingConverter(dir, converted, dir.filePath(QStringLiteral("converter-ran")));
    const std::chrono::milliseconds wait = platform::replaceSaveLockWait({});
    const platform::ScopeExit restore([wait] { platform::replaceSaveLockWait(wait); });
    const struct {
        QString path;
        std::function<void(const QString&)> save;
    } saves[] = {
        {output, [&](const QString& path) { book->saveAs(path); }},
        {dir.filePath(QStringLiteral("output.xls")),
         [&](const QString& path) { (void)converter.toXls("PK", path); }},
    };
    for (const auto& save : saves) {
        const platform::SaveLock other(platform::targetToSave(save.path));
        const QString message = wbtest::errorOf([&] { save.save(save.path); });
        EXPECT_TRUE(message.contains(QStringLiteral("Another program is saving the file")))
            << message.toStdString();
        EXPECT_TRUE(message.contains(save.path)) << message.toStdString();
        EXPECT_TRUE(message.endsWith(QLatin1Char('.')) && !message.endsWith(QStringLiteral("..")))
            << message.toStdString();
    }
    EXPECT_EQ(outputBytes(), QByteArray("the old output"));
}

} // namespace
