#include "SampleCopy.h"

#include "model/SamplePaths.h"
#include "platform/FileWrite.h"
#include "services/INI_Utils.h"
#include "services/ShellUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

const QLatin1String kFilesSectionEnd("\\SCF");
const QLatin1String kDataSourceKey("DSF_DrivePathFilenameExtnXL");
const QLatin1String kOutputKey("OF_DrivePathFilenameExtnXL");

// Copies the workbook source to target (which does not exist) through a temporary file beside
// it, flushed to the disk before it is renamed into place. Raises platform::Exception when the
// temporary file cannot be made; false when the copy fails otherwise.
bool copyWorkbook(const QString& source, const QString& target) {
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        return false;
    }
    platform::SaveTemp temp(target);
    QFile out;
    if (!temp.openFile(out)) {
        return false;
    }
    constexpr qint64 kChunk = 1 << 20;
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(kChunk);
        if (chunk.isEmpty() || !platform::writeAll(out, chunk)) {
            return false;
        }
    }
    // The folder is flushed once after the last workbook (copyWorkbooks).
    (void)temp.commit(temp.path(), source, platform::FolderFlush::ByCaller);
    // A copy of a read-only installed file is read-only too; the user's copy is theirs.
    QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::WriteOwner);
    return true;
}

// Copies the sample's workbooks (everything beside the data file but data files) that the copy
// folder does not hold yet. The data file, written after them, says that the copy is complete:
// so the workbooks and their names are flushed to the disk first, the folder once after the last
// rename. A folder that cannot be flushed leaves them copied, as it leaves a save saved.
bool copyWorkbooks(const QDir& installed, const QDir& copy, const QString& dataFileName) {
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
        if (!copyWorkbook(file.filePath(), target)) {
            return false;
        }
        copied = true;
    }
    if (copied) {
        platform::syncFolderOf(copy.filePath(dataFileName));
    }
    return true;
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

QString PrepareUserSample(const QString& installedDataFile) {
    const QFileInfo installed(installedDataFile);
    const QDir copy(UserSampleFolder());
    const QString copyPath = copy.filePath(installed.fileName());
    if (QFileInfo::exists(copyPath)) {
        return copyPath;
    }
    if (installedDataFile.isEmpty() || !installed.isFile()) {
        return installedDataFile;
    }
    try {
        if (!QDir().mkpath(copy.path()) ||
            !copyWorkbooks(installed.absoluteDir(), copy, installed.fileName())) {
            return installedDataFile;
        }
        // The data file is written last: its presence means the copy is complete. A folder that
        // cannot be flushed after its rename leaves it saved, and the copy is used.
        const QByteArray text = relocatedDataFile(installed.absoluteFilePath(), copy);
        RecordSampleCopy(copyPath, text);
        QSaveFile file(copyPath);
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() ||
            !platform::commitSaveFile(file)) {
            return installedDataFile;
        }
        return copyPath;
    } catch (const std::exception&) {
        return installedDataFile;
    }
}

bool IsInstalledSample(const QString& path, const QString& installedDataFile) {
    if (path.trimmed().isEmpty() || installedDataFile.isEmpty()) {
        return false;
    }
    return samePlace(path, installedDataFile);
}
