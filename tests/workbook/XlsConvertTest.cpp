/*
 * Tests XlsConverter, which turns .xls files into xlsx bytes and xlsx bytes into .xls files by
 * running an external program. Most tests pass it a shell script made with writeScript as that
 * program, so a run can succeed, fail, hang, or leave processes and files behind. The checks cover
 * refusing password-protected or damaged containers before any run, failure messages, removal of
 * temporary folders and of every process a run started, replacing the target file, and chart
 * series names in .xls output. Tests that need an installed LibreOffice or root skip themselves
 * otherwise.
 */
#include "workbook/XlsConvert.h"

#include "ChartWorkbook.h"
#include "CompoundFileTestWriter.h"
#include "WorkbookTestSupport.h"
#include "platform/PrivateTempFolder.h"
#include "platform/ProcessSession.h"
#include "workbook/Application.h"
#include "workbook/ConversionFolders.h"
#include "workbook/Error.h"
#include "workbook/WaitHook.h"
#include "workbook/detail/CompoundFile.h"

#include "support/FileSizeLimit.h"
#include "support/NonRegularFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>
#include <zip.h>

using wbtest::errorOf;
using wbtest::writeScript;
using workbook::XlsConverter;

namespace {

using wbtest::readFile;
using wbtest::writeFile;

// An .xls container whose workbook globals hold the given BIFF records, padded past the
// small-stream cutoff.
QByteArray xlsWithRecords(const std::vector<uint16_t>& types) {
    QByteArray stream;
    for (const uint16_t type : types) {
        char header[4];
        // Each record is a four-byte little-endian header, the type followed by the length 8, and
        // then 8 zero bytes of body.
        qToLittleEndian<uint16_t>(type, header);
        qToLittleEndian<uint16_t>(8, header + 2);
        stream.append(header, 4);
        stream.append(8, '\0');
    }
    stream.append(5000, '\0');
    // The stream is stored under the name Workbook by the test compound file writer, and only the
    // file's bytes are returned.
    return testsupport::writeTestCompoundFile({{QStringLiteral("Workbook"), stream}}).bytes;
}

// Reads one entry of an in-memory zip package. It returns an empty array if the package cannot be
// opened or the entry is missing.
QByteArray zipEntry(const QByteArray& package, const char* name) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* src =
        zip_source_buffer_create(package.constData(), zip_uint64_t(package.size()), 0, &error);
    zip_t* archive = src ? zip_open_from_source(src, ZIP_RDONLY, &error) : nullptr;
    QByteArray out;
    if (!archive) {
        // zip_open_from_source takes over the source only when it succeeds, so after a failure the
        // source is freed here.
        if (src)
            zip_source_free(src);
        zip_error_fini(&error);
        return out;
    }
    zip_stat_t st;
    if (zip_stat(archive, name, 0, &st) == 0) {
        if (zip_file_t* f = zip_fopen(archive, name, 0)) {
            out.resize(qsizetype(st.size));
            zip_fread(f, out.data(), st.size);
            zip_fclose(f);
        }
    }
    // zip_discard closes the read-only archive without writing and also releases the source.
    zip_discard(archive);
    zip_error_fini(&error);
    return out;
}

bool isEmptyFolder(const QString& path) {
    // Hidden entries are listed too, so a dot folder left behind still makes the folder count as
    // not empty.
    return QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty();
}

} // namespace

TEST(XlsConvertTest, MissingLibreOfficeIsDescribed) {
    // An empty program path means no converter is available. Both directions must then fail,
    // naming LibreOffice as missing, and the open error also names the file.
    const XlsConverter converter{QString()};
    EXPECT_FALSE(converter.available());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Book.xls"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(xlsWithRecords({0x0809, 0x000A}));
    f.close();
    const QString open = errorOf([&] { converter.toXlsx(path); });
    EXPECT_TRUE(open.contains(path)) << open.toStdString();
    EXPECT_TRUE(open.contains(QStringLiteral("LibreOffice was not found"))) << open.toStdString();
    const QString save = errorOf([&] { converter.toXls("PK", QStringLiteral("/data/Out.xls")); });
    EXPECT_TRUE(save.contains(QStringLiteral("LibreOffice was not found"))) << save.toStdString();
}

TEST(XlsConvertTest, PasswordProtectedXlsIsRefusedBeforeConverting) {
    // Protection is recognised from record order in the Workbook stream: a 0x002F record before
    // the 0x000A record counts, one after it does not, and bytes that start like a zip package do
    // not count.
    EXPECT_TRUE(XlsConverter::isPasswordProtectedXls(xlsWithRecords({0x0809, 0x002F, 0x000A})));
    EXPECT_FALSE(XlsConverter::isPasswordProtectedXls(xlsWithRecords({0x0809, 0x000A, 0x002F})));
    EXPECT_FALSE(XlsConverter::isPasswordProtectedXls("PK\x03\x04"));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Locked.xls"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(xlsWithRecords({0x0809, 0x002F, 0x000A}));
    f.close();
    // The program would fail the test if it ran: it leaves a marker.
    const QString marker = dir.filePath(QStringLiteral("ran"));
    const XlsConverter converter(writeScript(dir, QStringLiteral("touch '%1'").arg(marker)));
    const QString error = errorOf([&] { converter.toXlsx(path); });
    // The refusal must come before the program starts, which the marker checked next would show.
    EXPECT_TRUE(error.contains(QStringLiteral("protected by a password"))) << error.toStdString();
    EXPECT_FALSE(QFile::exists(marker));
}

// A damaged container is refused as such, naming the file, before any conversion: converted, it
// would open as a workbook without the sheets the user looks for.
TEST(XlsConvertTest, AnXlsInADamagedContainerIsRefusedNamingTheFile) {
    // The good file holds a 6000-byte Workbook stream and a 5000-byte summary stream. firstSector
    // gives each stream's first sector, and fatEntryOffset gives the byte offset of a sector's
    // entry in the allocation table.
    const auto good = testsupport::writeTestCompoundFile(
        {{QStringLiteral("Workbook"), QByteArray(6000, '\x09')},
         {QStringLiteral("\x05SummaryInformation"), QByteArray(5000, 'i')}});
    const uint32_t workbookStream = good.firstSector[0];
    const uint32_t summary = good.firstSector[1];
    const struct {
        const char* what;
        std::function<void(QByteArray&)> damage;
    } cases[] = {
        {"truncated", [](QByteArray& b) { b.truncate(b.size() - 2048); }},
        {"the workbook stream's chain loops",
         [&](QByteArray& b) {
             // The allocation entry of sector workbookStream + 3 is pointed back at the stream's
             // first sector, so following the Workbook chain loops.
             qToLittleEndian<quint32>(workbookStream,
                                      b.data() + good.fatEntryOffset(workbookStream + 3));
         }},
        {"another stream's chain loops",
         [&](QByteArray& b) {
             // The summary stream's first entry points at itself. A loop in a stream other than
             // Workbook must be caught too.
             qToLittleEndian<quint32>(summary, b.data() + good.fatEntryOffset(summary));
         }},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Damaged.xls"));
    for (const auto& c : cases) {
        QByteArray bytes = good.bytes;
        c.damage(bytes);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();
        workbook::Application app;
        // The damage must be caught when the workbook is opened through the object model, with the
        // path and the words damaged compound file in the error.
        const QString error = errorOf([&] { app.workbooks().open(path); });
        EXPECT_TRUE(error.contains(path)) << c.what << ": " << error.toStdString();
        EXPECT_TRUE(error.contains(QStringLiteral("damaged compound file")))
            << c.what << ": " << error.toStdString();
    }
}

TEST(XlsConvertTest, FailedOrHangingConversionsCleanUp) {
    QTemporaryDir dir;
    QTemporaryDir tempRoot;
    const QString input = dir.filePath(QStringLiteral("Book.xls"));
    QFile f(input);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not really a workbook");
    f.close();
    const struct {
        const char* script;
        int timeoutMs;
        const char* expected;
    } cases[] = {
        {"exit 0", 10000, "made no xlsx file"},
        {"echo 'Error: source file could not be loaded'; exit 1", 10000, "could not be loaded"},
        {"sleep 30", 300, "did not finish within"},
    };
    for (const auto& c : cases) {
        XlsConverter converter(writeScript(dir, QString::fromUtf8(c.script)), c.timeoutMs);
        converter.setTempRoot(tempRoot.path());
        const QString error = errorOf([&] { converter.toXlsx(input); });
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.expected))) << error.toStdString();
        // Whichever way the run ended, nothing may be left under the temporary root, not even
        // after a timeout.
        EXPECT_TRUE(isEmptyFolder(tempRoot.path())) << c.script;
    }
}

// What LibreOffice says when it makes no file is quoted whole, or, when it is longer than a
// message shows, not at all: never cut mid-word.
TEST(XlsConvertTest, TheConvertersWordsAreQuotedWholeOrNotAtAll) {
    QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("Book.xls"));
    writeFile(input, "not really a workbook");
    const struct {
        const char* script;
        const char* quoted; // nullptr: nothing of it
    } cases[] = {
        {"echo 'convert book.xls -> book.xlsx'; echo 'Error: the file could not be stored'",
         "convert book.xls -> book.xlsx\nError: the file could not be stored"},
        {"i=0; while [ $i -lt 1000 ]; do printf 'word%d ' $i; i=$((i+1)); done; echo", nullptr},
    };
    for (const auto& c : cases) {
        const XlsConverter converter(writeScript(dir, QString::fromUtf8(c.script)));
        const QString error = errorOf([&] { converter.toXlsx(input); });
        EXPECT_TRUE(error.contains(QStringLiteral("made no xlsx file"))) << error.toStdString();
        if (c.quoted != nullptr) {
            EXPECT_TRUE(error.endsWith(QString::fromUtf8(c.quoted))) << error.toStdString();
        } else {
            // Not even the start of the long output may appear in the error.
            EXPECT_FALSE(error.contains(QStringLiteral("word"))) << error.toStdString();
        }
    }
}

// A conversion that fails in a temporary folder with too little room says so first, naming the
// folder and what is free there.
TEST(XlsConvertTest, ATemporaryFolderWithoutRoomIsSaidFirst) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "mounting a small folder needs root";
    }
    QTemporaryDir dir;
    const QString small = dir.filePath(QStringLiteral("small"));
    ASSERT_TRUE(QDir().mkpath(small));
    // A 1 MiB tmpfs mounted over the folder gives a temporary root that fills up quickly.
    if (::mount("tmpfs", QFile::encodeName(small).constData(), "tmpfs", 0, "size=1m") != 0) {
        GTEST_SKIP() << "no tmpfs could be mounted: " << std::strerror(errno);
    }
    const QString input = dir.filePath(QStringLiteral("Book.xls"));
    writeFile(input, "not really a workbook");
    XlsConverter converter(writeScript(dir, QStringLiteral("exit 0")));
    converter.setTempRoot(small);
    const QString error = errorOf([&] { converter.toXlsx(input); });
    // The folder is unmounted right after the conversion, before the checks.
    EXPECT_EQ(::umount(QFile::encodeName(small).constData()), 0);
    // Lines of the error are separated by CRLF, and the note about space must come first.
    const QString first = error.section(QStringLiteral("\r\n"), 0, 0);
    EXPECT_TRUE(first.startsWith(
        QStringLiteral("Not enough space is left in the temporary folder %1: ").arg(small)))
        << error.toStdString();
    EXPECT_TRUE(first.contains(QStringLiteral(" KB are free"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("made no xlsx file"))) << error.toStdString();
}

namespace {

// Whether the process runs (ended and not yet collected counts as ended).
bool processRuns(qint64 pid) {
    // The state letter in /proc/<pid>/stat follows the last ')' by two characters. The last ')' is
    // used because the command name before it may itself contain parentheses. Z and X count as
    // ended, and an unreadable file means the process is gone.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    // A line that cannot be split at its ')' counts as running.
    return close < 0 || close + 2 >= line.size() ||
           (line.at(close + 2) != 'Z' && line.at(close + 2) != 'X');
}

} // namespace

// LibreOffice may leave a helper running when it ends on its own, having converted or given up:
// the helper is ended as it would be on a Cancel, also one that left LibreOffice's process group.
TEST(XlsConvertTest, WhatAConversionLeftRunningWhenItEndedIsEnded) {
    QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("Book.xls"));
    writeFile(input, xlsWithRecords({0x0809, 0x000A}));
    const struct {
        const char* ending;
        bool converts;
    } cases[] = {
        {"echo 'Error: source file could not be loaded'; exit 1", false},
        {"while [ $# -gt 0 ]; do [ \"$1\" = --outdir ] && out=\"$2\"; shift; done\n"
         "mkdir -p \"$out\" && echo PK > \"$out/book.xlsx\"",
         true},
    };
    for (const auto& c : cases) {
        const QString pidFile = dir.filePath(QStringLiteral("helper.pid"));
        QFile::remove(pidFile);
        const XlsConverter converter(
            writeScript(dir, QStringLiteral("perl -e 'setpgrp(0, 0); sleep 1000' &\n"
                                            "echo $! > '%1'\n%2")
                                 .arg(pidFile, QString::fromUtf8(c.ending))));
        const QString error = errorOf([&] { converter.toXlsx(input); });
        // errorOf returns "no error" when nothing was thrown, so only the converting case may
        // match it.
        EXPECT_EQ(error == QStringLiteral("no error"), c.converts) << error.toStdString();
        const qint64 helper = readFile(pidFile).trimmed().toLongLong();
        ASSERT_GT(helper, 0) << c.ending;
        // The helper left the script's process group, yet it must still have been ended once the
        // conversion returned.
        EXPECT_FALSE(processRuns(helper)) << c.ending;
    }
}

// A Cancel heard while LibreOffice converts returns once no process of its session is left, not
// even one that ended and waits to be collected: those whose parent was ended with them (a
// subshell's, a helper's own children), one that left LibreOffice's process group.
TEST(XlsConvertTest, ACancelledConversionLeavesNoProcessOfItsSession) {
    QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("Book.xls"));
    writeFile(input, xlsWithRecords({0x0809, 0x000A}));
    const QString started = dir.filePath(QStringLiteral("started"));
    // The converter's own id is its session's.
    const XlsConverter converter(
        writeScript(dir, QStringLiteral("(sleep 1000 & sleep 1000) &\n"
                                        "sh -c 'sleep 1000 & exec sleep 1000' &\n"
                                        "perl -e 'setpgrp(0, 0); sleep 1000' &\n"
                                        "echo $$ > '%1.new' && mv '%1.new' '%1'\n"
                                        "while :; do sleep 0.05; done")
                             .arg(started)));
    struct Cancel {};
    qint64 session = 0;
    {
        // The hook is called while the converter waits. Once the started file exists, it reads the
        // session id and throws Cancel, which stands for the user's Cancel.
        const workbook::ScopedWaitHook cancelOnceStarted([&] {
            if (QFile::exists(started)) {
                session = readFile(started).trimmed().toLongLong();
                throw Cancel();
            }
        });
        // The Cancel exception passes out of toXlsx unchanged.
        EXPECT_THROW(converter.toXlsx(input), Cancel);
    }
    ASSERT_GT(session, 0);
    QStringList left;
    // Every process that /proc still lists for that session, ended ones included, counts as left
    // over.
    for (const platform::SessionProcess& process :
         platform::sessionProcesses(QStringLiteral("/proc"), session)) {
        left << QStringLiteral("%1 (parent %2%3)")
                    .arg(process.pid)
                    .arg(process.parent)
                    .arg(process.ended ? QStringLiteral(", ended") : QString());
    }
    EXPECT_TRUE(left.isEmpty()) << left.join(QStringLiteral(", ")).toStdString();
}

// A conversion first removes from its temporary folder the folders conversions of killed programs
// left there (each holds a copy of a workbook), but not the folder of a conversion under way.
TEST(XlsConvertTest, AConversionRemovesTheFoldersOfKilledConversions) {
    QTemporaryDir dir;
    QTemporaryDir tempRoot;
    const QString input = dir.filePath(QStringLiteral("Book.xls"));
    writeFile(input, "not really a workbook");
    for (const QLatin1String prefix : {workbook::kConversionFolder, workbook::kSeriesFolder,
                                       workbook::kKeptFolder, workbook::kSaveFolder}) {
        // For each folder prefix, a folder named with that prefix plus Killed is created, holding
        // a profile tree and a copy of a workbook.
        const QString left = tempRoot.filePath(QString(prefix) + QStringLiteral("Killed"));
        ASSERT_TRUE(QDir().mkpath(left + QStringLiteral("/profile/user")));
        writeFile(left + QStringLiteral("/book.xls"), "a copy of a workbook");
    }
    // A folder made through PrivateTempFolder with the conversion prefix is treated as a
    // conversion under way and must survive.
    const platform::PrivateTempFolder underWay(tempRoot.path(), workbook::kConversionFolder);
    XlsConverter converter(writeScript(dir, QStringLiteral("exit 0")));
    converter.setTempRoot(tempRoot.path());
    const QString error = errorOf([&] { converter.toXlsx(input); });
    EXPECT_TRUE(error.contains(QStringLiteral("made no xlsx file"))) << error.toStdString();
    // Afterwards only that folder remains: the four Killed folders are gone, and the converter's
    // own folder was removed after its failed run.
    EXPECT_EQ(QDir(tempRoot.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{QFileInfo(underWay.path()).fileName()});
}

TEST(XlsConvertTest, XlsRoundTripKeepsTheCells) {
    if (XlsConverter::findLibreOffice().isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed";
    QFile plain(QStringLiteral(KRV_TEST_DATA_DIR "/encrypted/plain.xlsx"));
    ASSERT_TRUE(plain.open(QIODevice::ReadOnly));
    QTemporaryDir dir;
    QTemporaryDir tempRoot;
    XlsConverter converter;
    converter.setTempRoot(tempRoot.path());
    const QString xls = dir.filePath(QStringLiteral("Round trip.xls"));
    // The first conversion writes an .xls file from the bytes of plain.xlsx.
    converter.toXls(plain.readAll(), xls);
    QFile saved(xls);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray xlsBytes = saved.readAll();
    // The written file must be a compound file with a Workbook stream and no password protection.
    EXPECT_TRUE(workbook::detail::CompoundFile(xlsBytes).hasStream(QStringLiteral("Workbook")));
    EXPECT_FALSE(XlsConverter::isPasswordProtectedXls(xlsBytes));

    const QByteArray xlsx = converter.toXlsx(xls);
    // The text and the number from plain.xlsx must come back through both conversions.
    EXPECT_TRUE(zipEntry(xlsx, "xl/sharedStrings.xml").contains("Tessel secret"));
    EXPECT_TRUE(zipEntry(xlsx, "xl/worksheets/sheet1.xml").contains("<v>1050</v>"));
    // Neither conversion left anything under the temporary root.
    EXPECT_TRUE(isEmptyFolder(tempRoot.path()));
}

TEST(XlsConvertTest, AWorkbookCutShortByAFullDiskIsReportedWithTheReason) {
    QTemporaryDir dir;
    // The converted workbook is larger than the disk takes; the stand-in links it into place so
    // that it writes nothing itself.
    const QString converted = dir.filePath(QStringLiteral("converted.xls"));
    QFile big(converted);
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // 5000 bytes is more than the 1000-byte limit set below.
    big.write(QByteArray(5000, 'x'));
    big.close();
    const XlsConverter converter(writeScript(
        dir,
        QStringLiteral("while [ $# -gt 0 ]; do [ \"$1\" = --outdir ] && out=\"$2\"; shift; done\n"
                       "mkdir -p \"$out\" && ln -s '%1' \"$out/book.xls\"")
            .arg(converted)));
    const QString target = dir.filePath(QStringLiteral("Out.xls"));
    QString error;
    {
        // The size limit holds only inside this block. Copying the 5000-byte result into the
        // target then fails, and the error must carry the system's text for EFBIG.
        const testsupport::FileSizeLimit limit(1000);
        error = errorOf([&] { converter.toXls("PK", target); });
    }
    EXPECT_TRUE(error.contains(target)) << error.toStdString();
    EXPECT_TRUE(error.contains(QString::fromLocal8Bit(strerror(EFBIG)))) << error.toStdString();
    // The part of the target that was cut short is not left behind.
    EXPECT_FALSE(QFile::exists(target));
}

// An .xls save replaces a regular file only, keeps its mode, and leaves nothing beside it; a FIFO
// under the name is refused before anything is converted and stays as it was.
TEST(XlsConvertTest, AnXlsSaveKeepsTheReplacedFilesModeAndNeverReplacesAFifo) {
    QTemporaryDir dir;
    const QString converted = dir.filePath(QStringLiteral("converted.xls"));
    {
        QFile file(converted);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("new workbook");
    }
    const QString marker = dir.filePath(QStringLiteral("converter-ran"));
    // The converter built here copies converted.xls as its result and leaves the marker file when
    // it runs.
    const XlsConverter converter = wbtest::copyingConverter(dir, converted, marker);
    QDir out(dir.filePath(QStringLiteral("out")));
    ASSERT_TRUE(out.mkpath(QStringLiteral(".")));

    const QString target = out.filePath(QStringLiteral("Out.xls"));
    {
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("old workbook");
    }
    // The old file is readable and writable by its owner only, and the save must keep that mode.
    ASSERT_TRUE(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner));
    converter.toXls("PK", target);
    QFile saved(target);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), QByteArray("new workbook"));
    // After the save the group and others still have no read permission, so the old mode was kept.
    EXPECT_EQ(saved.permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    // Nothing else is in the folder: the replacement left no temporary file beside the target.
    EXPECT_EQ(out.entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("Out.xls")});

    const QString fifo = out.filePath(QStringLiteral("Pipe.xls"));
    if (const std::string reason = testsupport::makeFifo(fifo); !reason.empty())
        GTEST_SKIP() << reason;
    // The marker from the first save is removed, so if it appears again, the program ran.
    ASSERT_TRUE(QFile::remove(marker));
    const QString error = errorOf([&] { converter.toXls("PK", fifo); });
    EXPECT_TRUE(error.contains(QStringLiteral("FIFO"))) << error.toStdString();
    EXPECT_FALSE(QFile::exists(marker)) << "refused before converting";
    // The FIFO is still not a regular file, and the folder holds only the two names it had.
    EXPECT_EQ(QFileInfo(fifo).isFile(), false);
    EXPECT_EQ(out.entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral("Out.xls"), QStringLiteral("Pipe.xls")}));
}

// The package handed to LibreOffice for an .xls has its literal series names read from cells of a
// hidden worksheet (the .xls format keeps no other kind); a package without such names is handed
// on as it is. Nothing is left in the temporary folder either way.
TEST(XlsConvertTest, TheConversionToXlsIsGivenSeriesNamesReadFromCells) {
    QTemporaryDir dir;
    QTemporaryDir tempRoot;
    const QString given = dir.filePath(QStringLiteral("given.xlsx"));
    // The script copies its last argument, the package it was handed, to given.xlsx, and then
    // writes a small .xls into the --outdir folder.
    XlsConverter converter(writeScript(
        dir,
        QStringLiteral("while [ $# -gt 0 ]; do [ \"$1\" = --outdir ] && out=\"$2\"; "
                       "last=\"$1\"; shift; done\n"
                       "cp \"$last\" '%1' && mkdir -p \"$out\" && echo xls > \"$out/book.xls\"")
            .arg(given)));
    converter.setTempRoot(tempRoot.path());
    const QString source = dir.filePath(QStringLiteral("source.xlsx"));

    // One chart, with one series named by the literal Baseline and one named by cell C1, whose
    // text is Col C.
    wbtest::writeZip(
        source, wbtest::chartWorkbookParts(
                    {{wbtest::literalName("Baseline"), wbtest::cellName("Sheet1!$C$1", "Col C")}}));
    converter.toXls(readFile(source), dir.filePath(QStringLiteral("Named.xls")));
    auto parts = wbtest::readParts(given);
    // The literal name now refers to A1 of the hidden Chart Series Names sheet, and the cell-named
    // series keeps its own reference.
    EXPECT_EQ(wbtest::seriesNames(parts["xl/charts/chart1.xml"]),
              (std::vector<wbtest::SeriesName>{{"Baseline", "'Chart Series Names'!$A$1"},
                                               {"Col C", "Sheet1!$C$1"}}));
    // The added sheet is written to workbook.xml with sheetId 2 and a hidden state.
    EXPECT_NE(
        parts["xl/workbook.xml"].find(R"(name="Chart Series Names" sheetId="2" state="hidden")"),
        std::string::npos)
        << parts["xl/workbook.xml"];
    EXPECT_TRUE(isEmptyFolder(tempRoot.path()));

    wbtest::writeZip(source,
                     wbtest::chartWorkbookParts({{wbtest::cellName("Sheet1!$C$1", "Col C")}}));
    converter.toXls(readFile(source), dir.filePath(QStringLiteral("Plain.xls")));
    // Without literal names, the bytes handed on equal the source file exactly.
    EXPECT_EQ(readFile(given), readFile(source));
    EXPECT_TRUE(isEmptyFolder(tempRoot.path()));
}

// Charts whose series are named by literal text show those names in the .xls LibreOffice writes
// (read back through the same converter), beside a series named by a cell.
TEST(XlsConvertTest, XlsChartsShowLiteralSeriesNames) {
    if (XlsConverter::findLibreOffice().isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed";
    using wbtest::literalName;
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("Charts.xlsx"));
    wbtest::writeZip(source,
                     wbtest::chartWorkbookParts(
                         {{literalName("Baseline"), literalName("Actual"), literalName("Target")},
                          {literalName("Baseline"), wbtest::cellName("Sheet1!$D$1", "Col D")}}));
    const XlsConverter converter;
    const QString xls = dir.filePath(QStringLiteral("Charts.xls"));
    converter.toXls(readFile(source), xls);
    const QString back = dir.filePath(QStringLiteral("Back.xlsx"));
    writeFile(back, converter.toXlsx(xls));

    std::vector<std::vector<std::string>> shown;
    for (const auto& [name, xml] : wbtest::readParts(back)) {
        // Only chart parts are read, and their relationship entries under _rels are skipped.
        if (name.rfind("xl/charts/chart", 0) == 0 && name.find("/_rels/") == std::string::npos) {
            shown.push_back(testsupport::seriesTexts(xml));
        }
    }
    // The lists are sorted, so the check does not depend on the order of the chart parts in the
    // package.
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, (std::vector<std::vector<std::string>>{{"Baseline", "Actual", "Target"},
                                                            {"Baseline", "Col D"}}));
}
