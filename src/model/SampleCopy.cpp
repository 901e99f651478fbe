#include "SampleCopy.h"

#include "model/SamplePaths.h"
#include "platform/Exception.h"
#include "platform/FileAccess.h"
#include "platform/save/FileWrite.h"
#include "services/INI_Utils.h"
#include "services/ShellUtils.h"
#include "services/ovAD.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>

namespace {

const QLatin1String kFilesSectionEnd("\\SCF");
const QLatin1String kDataSourceKey("DSF_DrivePathFilenameExtnXL");
const QLatin1String kOutputKey("OF_DrivePathFilenameExtnXL");

[[noreturn]] void raise(const QString& path, const QString& reason) {
    throw platform::Exception(path + QStringLiteral(": ") + reason);
}

// What one attempt at the copy made: the folders (outermost first) and the files. Unless the
// copy is complete, all of it goes again when the attempt ends, so that a copy that failed leaves
// no partial folder behind; what was there before stays.
class TCopyAttempt {
public:
    ~TCopyAttempt() {
        if (Complete) {
            return;
        }
        for (const QString& file : Files) {
            QFile::remove(file);
        }
        for (auto folder = Folders.rbegin(); folder != Folders.rend(); ++folder) {
            QDir().rmdir(*folder);
        }
    }

    // Makes the folder and those above it that are missing. Raises naming the one that cannot be
    // made.
    void MakeFolder(const QString& folder) {
        QStringList missing;
        for (QString at = QDir::cleanPath(folder); !QFileInfo::exists(at) && !QDir(at).isRoot();
             at = QFileInfo(at).path()) {
            missing.prepend(at);
        }
        for (const QString& at : missing) {
            const platform::FileAnswer made = platform::fileAccess().makeFolder(at);
            if (made.failed()) {
                raise(at, made.errorText);
            }
            Folders << at;
        }
    }
    void Wrote(const QString& file) { Files << file; }
    void Completed() { Complete = true; }

private:
    QStringList Folders;
    QStringList Files;
    bool Complete = false;
};

// Copies the workbook source to target (which does not exist) through a temporary file beside
// it, flushed to the disk before it is renamed into place. Raises platform::Exception naming the
// file and the reason.
void copyWorkbook(const QString& source, const QString& target, TCopyAttempt& attempt) {
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        raise(source, in.errorString());
    }
    // The copy takes the permission bits of the file read (the user's own file, in his group).
    struct stat read {};
    if (::fstat(in.handle(), &read) != 0) {
        raise(source, qt_error_string(errno));
    }
    const platform::FileRights status = platform::FileRights::ofNewFile(read.st_mode);
    platform::SaveTemp temp(target);
    QFile out;
    if (!temp.openFile(out)) {
        raise(temp.shownPath(), out.errorString());
    }
    constexpr qint64 kChunk = 1 << 20;
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(kChunk);
        if (chunk.isEmpty()) {
            raise(source, in.errorString());
        }
        if (!platform::writeAll(out, chunk)) {
            raise(target, out.errorString());
        }
    }
    // The folder is flushed once after the last workbook (copyWorkbooks).
    (void)temp.commit(temp.path(), &status, platform::FolderFlush::ByCaller);
    attempt.Wrote(target);
    // A copy of a read-only installed file is read-only too; the user's copy is theirs.
    QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::WriteOwner);
}

// Copies the sample's workbooks (everything beside the data file but data files) that the copy
// folder does not hold yet. The data file, written after them, says that the copy is complete:
// so the workbooks and their names are flushed to the disk first, the folder once after the last
// rename. A folder that cannot be flushed leaves them copied, as it leaves a save saved.
void copyWorkbooks(const QDir& installed, const QDir& copy, const QString& dataFileName,
                   TCopyAttempt& attempt) {
    const QFileInfoList files = installed.entryInfoList(QDir::Files);
    bool copied = false;
    for (const QFileInfo& file : files) {
        if (file.fileName() == dataFileName ||
            file.suffix().startsWith(QLatin1String("krv"), Qt::CaseInsensitive)) {
            continue;
        }
        const QString target = copy.filePath(file.fileName());
        if (QFileInfo::exists(target)) {
            continue;
        }
        copyWorkbook(file.filePath(), target, attempt);
        copied = true;
    }
    if (copied) {
        platform::syncFolderOf(copy.filePath(dataFileName));
    }
}

// The installed data file with its workbook paths moved into the copy folder.
QByteArray relocatedDataFile(const QString& installedDataFile, const QDir& copy) {
    TIniDocument ini(installedDataFile);
    const QString installedFolder = QFileInfo(installedDataFile).absolutePath();
    const QStringList sections = ini.SectionNames();
    for (const QString& section : sections) {
        if (!section.endsWith(kFilesSectionEnd, Qt::CaseInsensitive)) {
            continue;
        }
        const QString source = ini.ReadString(section, kDataSourceKey, QString());
        if (!source.isEmpty() && QFileInfo(source).absolutePath() == installedFolder) {
            ini.WriteString(section, kDataSourceKey, copy.filePath(QFileInfo(source).fileName()));
        }
        const QString output = ini.ReadString(section, kOutputKey, QString());
        if (!output.isEmpty()) {
            ini.WriteString(section, kOutputKey, copy.filePath(QFileInfo(output).fileName()));
        }
    }
    return ini.ToBytes();
}

// Whether two paths name the same file or folder: by their canonical paths where both exist (so
// that a link to the documents folder names the same folder), else as written, cleaned.
bool samePlace(const QString& a, const QString& b) {
    const QFileInfo first(a);
    const QFileInfo second(b);
    const QString firstCanonical = first.canonicalFilePath();
    const QString secondCanonical = second.canonicalFilePath();
    if (!firstCanonical.isEmpty() && !secondCanonical.isEmpty()) {
        return firstCanonical == secondCanonical;
    }
    return QDir::cleanPath(first.absoluteFilePath()) == QDir::cleanPath(second.absoluteFilePath());
}

} // namespace

QString UserSampleFolder() {
    return QDir(DocumentsFolder()).filePath(QStringLiteral("Ovik KRV Tessel Sample"));
}

QString UserSampleCopyOf(const QString& installedDataFile) {
    return QDir(UserSampleFolder()).filePath(QFileInfo(installedDataFile).fileName());
}

QString PrepareUserSample(const QString& installedDataFile, QString* failure) {
    const QFileInfo installed(installedDataFile);
    const QDir copy(UserSampleFolder());
    const QString copyPath = UserSampleCopyOf(installedDataFile);
    // Another user's link at the copy's name is no copy of the user's (nor is it followed): the
    // installed sample opens instead, and the user is told why.
    if (const QString refused = platform::refusedLink(copyPath); !refused.isEmpty()) {
        if (failure != nullptr) {
            *failure = refused;
        }
        return installedDataFile;
    }
    if (QFileInfo::exists(copyPath)) {
        return copyPath;
    }
    if (installedDataFile.isEmpty() || !installed.isFile()) {
        return installedDataFile;
    }
    try {
        TCopyAttempt attempt;
        attempt.MakeFolder(copy.path());
        copyWorkbooks(installed.absoluteDir(), copy, installed.fileName(), attempt);
        // The data file is written last: its presence means the copy is complete. A folder that
        // cannot be flushed after its rename leaves it saved, and the copy is used.
        const QByteArray text = relocatedDataFile(installed.absoluteFilePath(), copy);
        if (RecordSampleCopy(copyPath, text)) {
            attempt.Wrote(TSamplePathRecord::FileOf(copyPath));
        }
        (void)platform::replaceFileContents(copyPath, text);
        attempt.Completed();
        return copyPath;
    } catch (const std::exception& e) {
        if (failure != nullptr) {
            *failure = platform::withNoSpaceCause(platform::failureText(e), copy.path());
        }
        return installedDataFile;
    }
}

bool IsInstalledSample(const QString& path, const QString& installedDataFile) {
    if (path.trimmed().isEmpty() || installedDataFile.isEmpty()) {
        return false;
    }
    return samePlace(path, installedDataFile);
}

bool IsInstalledSample(const QString& path) {
    return AD != nullptr && IsInstalledSample(path, AD->getSampleDPFE());
}
