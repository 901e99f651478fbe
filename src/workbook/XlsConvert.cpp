#include "workbook/XlsConvert.h"

#include "platform/PrivateTempFolder.h"
#include "platform/ProcessSession.h"
#include "platform/save/FileWrite.h"

#include "workbook/ConversionFolders.h"
#include "workbook/Error.h"
#include "workbook/WaitHook.h"
#include "workbook/detail/CompoundFile.h"
#include "workbook/detail/OutputSave.h"
#include "workbook/detail/Package.h"
#include "workbook/detail/XlsSeriesNames.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QUrl>
#include <QtEndian>
#include <exception>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

namespace workbook {

namespace {

[[noreturn]] void fail(const QString& description) {
    throw Error(kRejectedReference, description);
}

// LibreOffice's own words on a failed conversion, quoted whole: words longer than a message can
// show are left out rather than cut.
QString converterWords(const QByteArray& output) {
    constexpr qsizetype kLongestQuote = 2000;
    const QString text = QString::fromLocal8Bit(output).trimmed();
    return text.size() > kLongestQuote ? QString() : text;
}

// The folder in which a conversion makes its temporary folders.
QString temporaryRoot(const QString& chosen) {
    return chosen.isEmpty() ? QDir::tempPath() : chosen;
}

// What a conversion takes in the temporary folder beyond a few copies of the workbook:
// LibreOffice's profile (about half a megabyte) and the files it writes while it works.
constexpr qint64 kConversionRoom = 16 * 1024 * 1024;
constexpr int kWorkbookCopies = 4;

// Fails with description, said after the cause when the temporary folder (root) has less room
// than converting a workbook of `bytes` takes: a full folder makes LibreOffice fail in words of
// its own (or none), and the user mends it by making room there.
[[noreturn]] void failConverting(const QString& root, qint64 bytes, const QString& description) {
    const QStorageInfo storage(root);
    const qint64 free = ::geteuid() == 0 ? storage.bytesFree() : storage.bytesAvailable();
    const qint64 needed = kConversionRoom + kWorkbookCopies * bytes;
    if (!storage.isValid() || free < 0 || free >= needed) {
        fail(description);
    }
    const QLocale c(QLocale::English, QLocale::UnitedStates);
    fail(QStringLiteral("Not enough space is left in the temporary folder %1: %2 KB are free, and "
                        "converting this workbook takes about %3 MB there.\r\n%4")
             .arg(root, c.toString(free / 1024), c.toString((needed + (1 << 20) - 1) >> 20),
                  description));
}

void checkTemporaryFolder(const platform::PrivateTempFolder& dir, const QString& root,
                          const QString& fileName, qint64 bytes) {
    if (!dir.isValid())
        failConverting(root, bytes,
                       QStringLiteral("The workbook %1 cannot be converted: no temporary folder "
                                      "could be made in %2: %3")
                           .arg(fileName, root, platform::sentence(dir.errorString())));
}

// The beginning of a failed save's message, naming the workbook.
QString cannotBeWritten(const QString& file) {
    return QStringLiteral("The workbook %1 cannot be written").arg(file);
}

// How long ending a conversion may take: every process gets SIGKILL, which no process can hold
// off, so only a machine under heavy load takes long.
constexpr int kEndTimeoutMs = 10000;

// Ends what runs of a conversion and returns once it is gone (or the time is up), so that nothing
// of it still runs, holds its folder or meets the next conversion: every process of LibreOffice's
// own session, whose id is the one LibreOffice was started with (see convert), whatever process
// group they moved to, and LibreOffice itself; a LibreOffice that ended on its own (having
// converted or given up) may have left some. The wait hook runs meanwhile, so that the windows
// stay painted; an exception it raises is raised once the ending is done, as it asks for no more
// than the ending.
void endConversion(QProcess& process, qint64 session) {
    std::exception_ptr raised;
    const auto wait = [&raised] {
        try {
            waitPoint();
        } catch (...) {
            if (!raised)
                raised = std::current_exception();
        }
    };
    const QDeadlineTimer deadline(kEndTimeoutMs);
    platform::endSession(session, int(deadline.remainingTime()), wait);
    // LibreOffice, the session's leader, is this process's child: collected here.
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        while (!process.waitForFinished(int(kWaitSlice.count())) &&
               process.state() != QProcess::NotRunning && !deadline.hasExpired())
            wait();
    }
    if (raised)
        std::rethrow_exception(raised);
}

// The package with every chart series named by literal text named by a cell instead (see
// nameSeriesByCells), written in a temporary folder under `root`; the bytes themselves when no
// series needs it or they are not a package, which the conversion then reports.
QByteArray withSeriesNamedByCells(const QByteArray& xlsx, const QString& root,
                                  const QString& fileName) {
    std::unique_ptr<detail::Package> package;
    try {
        package = std::make_unique<detail::Package>(
            std::string(xlsx.constData(), size_t(xlsx.size())), fileName);
    } catch (const Error&) {
        return xlsx;
    }
    if (!detail::nameSeriesByCells(*package))
        return xlsx;
    const platform::PrivateTempFolder dir(root, kSeriesFolder);
    checkTemporaryFolder(dir, root, fileName, xlsx.size());
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    try {
        package->writeTo(path);
    } catch (const Error& e) {
        failConverting(
            root, xlsx.size(),
            QStringLiteral("The workbook %1 cannot be converted: %2").arg(fileName, e.message()));
    }
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        fail(QStringLiteral("The workbook %1 cannot be converted: the temporary copy %2 could not "
                            "be read: %3.")
                 .arg(fileName, path, in.errorString()));
    return in.readAll();
}

} // namespace

XlsConverter::XlsConverter(QString program, int timeoutMs)
    : program_(std::move(program)), timeoutMs_(timeoutMs) {}

QString XlsConverter::findLibreOffice() {
    return QStandardPaths::findExecutable(QStringLiteral("soffice"));
}

bool XlsConverter::holdsWorkbookStream(const QByteArray& bytes) {
    if (!detail::CompoundFile::isCompoundFile(bytes))
        return false;
    try {
        const detail::CompoundFile cf(bytes);
        for (const QString& path : cf.streamPaths()) {
            if (path.compare(QLatin1String("Workbook"), Qt::CaseInsensitive) == 0 ||
                path.compare(QLatin1String("Book"), Qt::CaseInsensitive) == 0)
                return true;
        }
    } catch (const Error&) {
    }
    return false;
}

bool XlsConverter::isPasswordProtectedXls(const QByteArray& bytes) {
    if (!detail::CompoundFile::isCompoundFile(bytes))
        return false;
    try {
        const detail::CompoundFile cf(bytes);
        QByteArray stream;
        if (cf.hasStream(QStringLiteral("Workbook")))
            stream = cf.stream(QStringLiteral("Workbook"));
        else if (cf.hasStream(QStringLiteral("Book")))
            stream = cf.stream(QStringLiteral("Book"));
        // Records of the workbook globals up to their end-of-file record; a FILEPASS record
        // there means the workbook is encrypted.
        qsizetype off = 0;
        while (off + 4 <= stream.size()) {
            const uint16_t type = qFromLittleEndian<uint16_t>(stream.constData() + off);
            const uint16_t length = qFromLittleEndian<uint16_t>(stream.constData() + off + 2);
            if (type == 0x002F)
                return true;
            if (type == 0x000A)
                return false;
            off += 4 + length;
        }
    } catch (const Error&) {
        // A damaged container is left to the conversion, which reports it.
    }
    return false;
}

QByteArray XlsConverter::toXlsx(const QString& xlsPath) const {
    QFile in(xlsPath);
    if (!in.open(QIODevice::ReadOnly))
        fail(QStringLiteral("The workbook %1 cannot be read: %2.").arg(xlsPath, in.errorString()));
    return toXlsx(in.readAll(), xlsPath);
}

QByteArray XlsConverter::toXlsx(const QByteArray& xlsBytes, const QString& xlsPath) const {
    if (isPasswordProtectedXls(xlsBytes))
        fail(QStringLiteral("The workbook %1 is an .xls workbook protected by a password. "
                            "Decrypting password-protected .xls workbooks is not supported; save "
                            "it as .xlsx with its password and open that file.")
                 .arg(xlsPath));
    if (!available())
        fail(QStringLiteral("The workbook %1 is in the .xls format, which needs LibreOffice to be "
                            "opened, and LibreOffice was not found (no soffice program on the "
                            "PATH). Install LibreOffice or save the workbook as .xlsx.")
                 .arg(xlsPath));
    return convert(xlsBytes, QStringLiteral("xls"), QStringLiteral("xlsx"), QStringLiteral("xlsx"),
                   QFileInfo(xlsPath).fileName());
}

QString XlsConverter::toXls(const QByteArray& xlsxBytes, const QString& xlsPath) const {
    if (!available())
        fail(QStringLiteral("The workbook %1 cannot be saved in the .xls format: this needs "
                            "LibreOffice, and LibreOffice was not found (no soffice program on "
                            "the PATH). Install LibreOffice or save the workbook as .xlsx.")
                 .arg(xlsPath));
    // Saved as a workbook is (OutputSave), what may not be replaced refused before converting.
    detail::OutputSave save(xlsPath, &cannotBeWritten);
    const QString fileName = QFileInfo(xlsPath).fileName();
    const QByteArray xls = convert(
        withSeriesNamedByCells(xlsxBytes, temporaryRoot(tempRoot_), fileName),
        QStringLiteral("xlsx"), QStringLiteral("xls:MS Excel 97"), QStringLiteral("xls"), fileName);
    platform::SaveTemp& temp = save.claim();
    QFile out;
    if (!temp.openFile(out) || !platform::writeAll(out, xls))
        throw save.failure(out.errorString());
    out.close();
    return save.commit(temp.path());
}

QByteArray XlsConverter::convert(const QByteArray& input, const QString& inputSuffix,
                                 const QString& filter, const QString& outputSuffix,
                                 const QString& fileName) const {
    const QString root = temporaryRoot(tempRoot_);
    removeFoldersOfKilledConversions(root);
    const platform::PrivateTempFolder dir(root, kConversionFolder);
    checkTemporaryFolder(dir, root, fileName, input.size());
    const QString inPath = dir.filePath(QStringLiteral("book.") + inputSuffix);
    const QString outDir = dir.filePath(QStringLiteral("out"));
    {
        QFile f(inPath);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || !platform::writeAll(f, input))
            failConverting(root, input.size(),
                           QStringLiteral("The workbook %1 cannot be converted: the temporary copy "
                                          "%2 could not be written: %3.")
                               .arg(fileName, inPath, f.errorString()));
    }

    QProcess process;
    process.setProgram(program_);
    process.setArguments(
        {QStringLiteral("--headless"), QStringLiteral("--norestore"),
         QStringLiteral("--nolockcheck"), QStringLiteral("--nologo"), QStringLiteral("--nodefault"),
         QStringLiteral("-env:UserInstallation=") +
             QUrl::fromLocalFile(dir.filePath(QStringLiteral("profile")))
                 .toString(QUrl::FullyEncoded),
         QStringLiteral("--convert-to"), filter, QStringLiteral("--outdir"), outDir, inPath});
    process.setWorkingDirectory(dir.path());
    // LibreOffice's own temporary files go into the private folder too, so that a conversion
    // ended early leaves none behind.
    const QString tmp = dir.filePath(QStringLiteral("tmp"));
    QDir().mkpath(tmp);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), tmp);
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    // Its own session, so that it is ended with every helper process it started, whatever group
    // they move to; the folder's lock goes with it, so that no sweep takes the folder from a
    // LibreOffice that outlived a program killed meanwhile.
    const int folder = dir.descriptor();
    process.setChildProcessModifier([folder] {
        ::setsid();
        ::fcntl(folder, F_SETFD, 0);
    });
    process.start();
    if (!process.waitForStarted(30000))
        fail(QStringLiteral("The workbook %1 cannot be converted: LibreOffice (%2) could not be "
                            "started: %3.")
                 .arg(fileName, program_, process.errorString()));
    const qint64 session = process.processId();
    const QDeadlineTimer limit(timeoutMs_);
    bool overtime = false;
    try {
        const bool sliced = hasWaitHook();
        while (!process.waitForFinished(sliced ? int(kWaitSlice.count())
                                               : int(limit.remainingTime())) &&
               process.state() != QProcess::NotRunning) {
            if (limit.hasExpired()) {
                overtime = true;
                break;
            }
            waitPoint();
        }
    } catch (...) {
        // LibreOffice itself may have ended just now, its helpers not yet.
        endConversion(process, session);
        throw;
    }
    endConversion(process, session);
    if (overtime)
        fail(QStringLiteral("The workbook %1 cannot be converted: LibreOffice did not "
                            "finish within %2 seconds.")
                 .arg(fileName)
                 .arg(timeoutMs_ / 1000));
    const QByteArray log = process.readAll();
    QFile out(outDir + QStringLiteral("/book.") + outputSuffix);
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0 ||
        !out.open(QIODevice::ReadOnly))
        failConverting(root, input.size(),
                       QStringLiteral("The workbook %1 cannot be converted: LibreOffice made no %2 "
                                      "file (exit code %3). %4")
                           .arg(fileName, outputSuffix)
                           .arg(process.exitCode())
                           .arg(converterWords(log))
                           .trimmed());
    const QByteArray result = out.readAll();
    if (result.isEmpty())
        failConverting(root, input.size(),
                       QStringLiteral("The workbook %1 cannot be converted: LibreOffice made an "
                                      "empty %2 file.")
                           .arg(fileName, outputSuffix));
    return result;
}

} // namespace workbook
