#include "WorkbookTestSupport.h"

#include "platform/FailingSync.h"
#include "platform/SaveHooks.h"
#include "support/ForeignNames.h"
#include "support/NonRegularFiles.h"
#include "support/WithoutRoot.h"
#include "workbook/Application.h"
#include "workbook/Error.h"
#include "workbook/XlsConvert.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>

using namespace workbook;
using wbtest::copyingConverter;
using wbtest::errorOf;

namespace {

QByteArray contentsOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

using wbtest::writeFile;

QStringList entriesOf(const QString& folder) {
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// The failure of saving a workbook at path, through the converter for an .xls name; what the
// save says may undo it goes to *unflushed.
QString saveFailure(Application& app, const XlsConverter& converter, const QString& path,
                    QString* unflushed = nullptr) {
    QString said;
    QString error;
    if (path.endsWith(QStringLiteral(".xls"))) {
        error = errorOf([&] { said = converter.toXls("PK", path); });
    } else {
        const Workbook book = app.workbooks().open(wbtest::fixture("template.xlsx"));
        error = errorOf([&] { said = book.saveAs(path); });
        book.close();
    }
    if (unflushed != nullptr) {
        *unflushed = said;
    }
    return error;
}

// A shared folder (sticky, everyone may write) and a folder of the user's side by side, with a
// converter that writes a stand-in .xls and leaves a marker that it ran.
struct SharedAndOwnFolders {
    SharedAndOwnFolders() {
        EXPECT_EQ(testsupport::makeSharedFolder(shared), "");
        EXPECT_TRUE(QDir().mkpath(data));
        writeFile(converted, "new workbook");
    }

    QTemporaryDir dir;
    const QString shared = dir.filePath(QStringLiteral("shared"));
    const QString data = dir.filePath(QStringLiteral("data"));
    const QString converted = dir.filePath(QStringLiteral("converted.xls"));
    const QString marker = dir.filePath(QStringLiteral("converter-ran"));
    const XlsConverter converter = copyingConverter(dir, converted, marker);
};

} // namespace

// Save As to a symbolic link writes the workbook the link names and keeps the link; a dangling
// link gets its workbook created.
TEST(SaveThroughLink, TheLinkStaysAndTheFileItNamesGetsTheWorkbook) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("out")));
    const QString real = dir.filePath(QStringLiteral("out/Report.xlsx"));
    QFile old(real);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("the previous report");
    old.close();
    const QString link = dir.filePath(QStringLiteral("Report.xlsx"));
    const QString dangling = dir.filePath(QStringLiteral("New.xlsx"));
    ASSERT_TRUE(QFile::link(QStringLiteral("out/Report.xlsx"), link));
    ASSERT_TRUE(QFile::link(QStringLiteral("out/New.xlsx"), dangling));

    Application app;
    for (const QString& path : {link, dangling}) {
        const Workbook book = app.workbooks().open(wbtest::fixture("template.xlsx"));
        book.worksheets()
            .item(1)
            .range(QStringLiteral("A1"))
            .setValue(CellValue::text(QStringLiteral("saved")));
        book.saveAs(path);
        book.close();
        EXPECT_TRUE(QFileInfo(path).isSymLink()) << path.toStdString();
        const Workbook again = app.workbooks().open(QFileInfo(path).symLinkTarget());
        EXPECT_EQ(again.worksheets().item(1).range(QStringLiteral("A1")).value2(),
                  CellValue::text(QStringLiteral("saved")));
        again.close();
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::System | QDir::Hidden),
              QStringList({QStringLiteral("New.xlsx"), QStringLiteral("Report.xlsx")}));
}

// A workbook saved over another keeps that file's mode; a FIFO under the name is refused and
// stays; the files a killed save left beside the workbook go with the next save.
TEST(SaveThroughLink, TheReplacedFileKeepsItsModeAndOnlyARegularFileIsReplaced) {
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out.xlsx"));
    QFile old(out);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("the previous report");
    old.close();
    ASSERT_TRUE(old.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    const QString leftover = dir.filePath(QStringLiteral(".out.xlsx.krvsave-999999-0badc0de"));
    for (const QString& name : {leftover, leftover + QStringLiteral(".zip.Xy12Ab")}) {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const QString fifo = dir.filePath(QStringLiteral("pipe.xlsx"));
    ASSERT_EQ(testsupport::makeFifo(fifo), "");

    Application app;
    const Workbook book = app.workbooks().open(wbtest::fixture("template.xlsx"));
    EXPECT_THROW(book.saveAs(fifo), workbook::Error);
    EXPECT_EQ(testsupport::typeOf(fifo), mode_t(S_IFIFO));
    book.saveAs(out);
    book.close();
    EXPECT_EQ(testsupport::permissionsOf(out), 0600u);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::System | QDir::Hidden),
              QStringList({QStringLiteral("out.xlsx"), QStringLiteral("pipe.xlsx")}));
}

// A link another user put at the output's name in a shared folder like /tmp is not followed,
// whether it is there before the save (refused before converting) or put there while the save
// runs: the save fails naming the link and its owner, and neither the file it names nor the
// folder gets anything.
TEST(SaveThroughLink, AnotherUsersLinkInASharedStickyFolderIsRefused) {
    if (!testsupport::canGiveNamesAway()) {
        GTEST_SKIP() << "giving a link to another user needs root";
    }
    const SharedAndOwnFolders folders;
    const QString& shared = folders.shared;
    const QString& data = folders.data;
    const QString& marker = folders.marker;
    const XlsConverter& converter = folders.converter;

    Application app;
    for (const bool duringSave : {false, true}) {
        for (const QString& name : {QStringLiteral("Report.xlsx"), QStringLiteral("Report.xls")}) {
            SCOPED_TRACE(name.toStdString() + (duringSave ? ", while the save runs" : ""));
            const QString real = data + QLatin1Char('/') + name;
            const QString link = shared + QLatin1Char('/') + name;
            writeFile(real, "the user's own file");
            QFile::remove(link);
            QFile::remove(marker);
            const auto plant = [&](const QString&) {
                ASSERT_EQ(testsupport::plantForeignLink(link, real), "");
            };
            QString error;
            if (duringSave) {
                const testsupport::PlantDuringSave planting(QLatin1Char('/') + name, plant);
                error = saveFailure(app, converter, link);
                EXPECT_TRUE(planting.planted());
            } else {
                plant(link);
                error = saveFailure(app, converter, link);
                EXPECT_FALSE(QFile::exists(marker)) << "refused before converting";
            }
            EXPECT_TRUE(testsupport::refusesForeignName(error, link)) << error.toStdString();
            EXPECT_EQ(contentsOf(real), QByteArray("the user's own file"));
        }
        EXPECT_EQ(entriesOf(shared),
                  QStringList({QStringLiteral("Report.xls"), QStringLiteral("Report.xlsx")}));
        EXPECT_EQ(entriesOf(data),
                  QStringList({QStringLiteral("Report.xls"), QStringLiteral("Report.xlsx")}));
    }
}

// A link of another user's as a folder of the output's path in a shared folder (shared/dir naming
// a folder of the user's) is refused as the last name is, .xlsx and .xls alike: the save fails
// naming the link and its owner before converting, and nothing is written into the folder. The
// user's own link there is followed.
TEST(SaveThroughLink, AnotherUsersFolderLinkInASharedStickyFolderIsRefused) {
    if (!testsupport::canGiveNamesAway()) {
        GTEST_SKIP() << "giving a link to another user needs root";
    }
    const SharedAndOwnFolders folders;
    const QString& shared = folders.shared;
    const QString& data = folders.data;
    const QString& marker = folders.marker;
    const XlsConverter& converter = folders.converter;
    ASSERT_TRUE(QFile::setPermissions(data, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ExeOwner));

    Application app;
    for (const bool own : {false, true}) {
        const QString link = shared + (own ? QStringLiteral("/mine") : QStringLiteral("/dir"));
        if (own) {
            ASSERT_TRUE(QFile::link(data, link));
        } else {
            ASSERT_EQ(testsupport::plantForeignLink(link, data), "");
        }
        for (const QString& name : {QStringLiteral("Report.xlsx"), QStringLiteral("Report.xls")}) {
            SCOPED_TRACE(name.toStdString() + (own ? ", the user's own link" : ""));
            QFile::remove(marker);
            const QString error = saveFailure(app, converter, link + QLatin1Char('/') + name);
            if (own) {
                EXPECT_EQ(error, QStringLiteral("no error"));
            } else {
                EXPECT_TRUE(testsupport::refusesForeignName(error, link)) << error.toStdString();
                EXPECT_FALSE(QFile::exists(marker)) << "refused before converting";
                EXPECT_EQ(entriesOf(data), QStringList());
            }
        }
    }
    EXPECT_EQ(entriesOf(data),
              QStringList({QStringLiteral("Report.xls"), QStringLiteral("Report.xlsx")}));
}

// A workbook (.xlsx or .xls) whose new contents cannot be flushed to the disk is not saved: the
// old file stays whole, nothing is left beside it, and the failure names the file and reason. One
// whose new file is in place although its folder could not be flushed is saved: the save says why
// a power cut may undo it, naming the folder and the reason.
TEST(SaveThroughLink, AWorkbookIsSavedOnceItsNewContentsAreOnTheDisk) {
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(out));
    const QString converted = dir.filePath(QStringLiteral("converted.xls"));
    writeFile(converted, "new workbook");
    const XlsConverter converter =
        copyingConverter(dir, converted, dir.filePath(QStringLiteral("converter-ran")));
    const QString eio = QString::fromLocal8Bit(strerror(EIO));

    Application app;
    using What = testsupport::FailingSync::What;
    for (const What what : {What::Files, What::Folders}) {
        for (const QString& name : {QStringLiteral("Report.xlsx"), QStringLiteral("Report.xls")}) {
            const std::string label = name.toStdString() + (what == What::Files ? " file" : "");
            const QString path = out + QLatin1Char('/') + name;
            writeFile(path, "the previous report");
            QString error;
            QString unflushed;
            {
                const testsupport::FailingSync failing(what);
                error = saveFailure(app, converter, path, &unflushed);
                EXPECT_GE(failing.failures(), 1) << label;
            }
            if (what == What::Files) {
                EXPECT_TRUE(error.contains(path)) << error.toStdString();
                EXPECT_TRUE(error.contains(eio)) << error.toStdString();
                EXPECT_EQ(contentsOf(path), QByteArray("the previous report")) << label;
            } else {
                EXPECT_EQ(error, QStringLiteral("no error")) << label;
                EXPECT_NE(contentsOf(path), QByteArray("the previous report")) << label;
                EXPECT_TRUE(unflushed.contains(out)) << unflushed.toStdString();
                EXPECT_TRUE(unflushed.contains(eio)) << unflushed.toStdString();
            }
        }
    }
    EXPECT_EQ(entriesOf(out),
              QStringList({QStringLiteral("Report.xls"), QStringLiteral("Report.xlsx")}));
}

// A folder that does not let the user make files in it: the failed save of the output says so in
// words, naming the folder and whose it is, then gives the system's words. As root the save runs
// as another user, in a child process.
TEST(SaveThroughLink, AFolderThatAllowsNoNewFilesIsNamedWithItsOwner) {
    QTemporaryDir dir;
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    const QString closed = dir.filePath(QStringLiteral("closed"));
    ASSERT_TRUE(QDir().mkdir(closed));
    ASSERT_EQ(::chmod(QFile::encodeName(closed).constData(), 0555), 0);
    const QString out = closed + QStringLiteral("/out.xlsx");
    Application app;
    const Workbook book = app.workbooks().open(wbtest::fixture("template.xlsx"));
    const QString told = QString::fromStdString(testsupport::runWithoutRoot(
        [&] { return errorOf([&] { book.saveAs(out); }).toStdString(); }));
    book.close();
    // Run by root, the save is another user's, in root's folder; else the folder is the user's
    // own, which he made read-only.
    const QString whose =
        ::geteuid() == 0
            ? QStringLiteral("it belongs to %1").arg(platform::userText(::geteuid()))
            : QStringLiteral("it is your own folder, and its permissions (mode 0555) make it "
                             "read-only: give yourself write permission on it");
    EXPECT_TRUE(
        told.startsWith(QStringLiteral("Unable to write the file %1: The folder %2 does not "
                                       "allow new files: %3.")
                            .arg(out, closed, whose)) &&
        told.contains(closed + QStringLiteral(": ") + QString::fromLocal8Bit(strerror(EACCES))))
        << told.toStdString();
    EXPECT_EQ(entriesOf(closed), QStringList());
}
