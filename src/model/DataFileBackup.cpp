#include "model/DataFileBackup.h"

#include "model/ModelUtils.h"
#include "model/SampleCopy.h"
#include "platform/Exception.h"
#include "platform/FileAccess.h"
#include "platform/FileWrite.h"
#include "platform/Format.h"
#include "services/FileChecks.h"
#include "services/TextIds.h"
#include "services/ovUIL.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <memory>

namespace datafile {

namespace {

[[noreturn]] void Fail(int textId, const QString& path, const QString& reason) {
    QString message =
        platform::Format(UIT(textId), {UIT(txt::DataFile_722)}) + QLatin1Char(' ') + path;
    if (!reason.isEmpty()) {
        message += QStringLiteral(" (") + reason + QLatin1Char(')');
    }
    throw platform::Exception(message);
}

// Whether a file (not a folder) stands at path. One that cannot be examined is reported (U004)
// and stops the save: going on would skip or overwrite a copy nobody could look at.
bool FileThere(const QString& path) {
    const platform::FileAnswer answer = platform::fileAccess().fileExists(path);
    if (answer.failed()) {
        FileExistsChecked(UIT(txt::DataFile_722), path);
        Fail(1470, path, answer.errorText);
    }
    return answer.value;
}

} // namespace

// A file that cannot be replaced: anything but a regular file in its place, or a file the user
// may not write (the installed sample is not the user's). One whose state cannot be examined is
// reported (U004, U006) and stops the save.
void CheckReplaceable(const QString& path) {
    const QString notRegular = platform::notRegularFileReason(path);
    if (!notRegular.isEmpty()) {
        throw platform::Exception(path + QStringLiteral(": ") + notRegular);
    }
    if (!FileThere(path)) {
        if (platform::fileAccess().folderExists(path).value) {
            Fail(1473, path, QString());
        }
        return;
    }
    const platform::FileAnswer readOnly = platform::fileAccess().isReadOnly(path);
    if (readOnly.failed()) {
        FileIsReadOnly(UIT(txt::DataFile_722), path);
        Fail(1472, path, readOnly.errorText);
    }
    if (readOnly.value || IsInstalledSample(path)) {
        Fail(1473, path, QString());
    }
}

namespace {

QByteArray ReadSource(const QString& src) {
    try {
        return platform::readRegularFile(src, MaxDataFileBytes);
    } catch (const platform::Exception& e) {
        throw platform::Exception(src + QStringLiteral(": ") + e.message());
    }
}

} // namespace

void CopyFileContents(const QString& src, const QString& dst) {
    const QByteArray bytes = ReadSource(src);
    QFile out(dst);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered) ||
        !platform::writeAll(out, bytes)) {
        throw platform::Exception(dst + QStringLiteral(": ") + out.errorString());
    }
}

void CopyFileContents(const QString& src, platform::SaveTemp& dst) {
    const QByteArray bytes = ReadSource(src);
    QFile out;
    if (!dst.openFile(out) || !platform::writeAll(out, bytes)) {
        throw platform::Exception(dst.path() + QStringLiteral(": ") + out.errorString());
    }
}

bool IsBackupExtension(const QString& path) {
    const QString ext = ExtractFileExtension(path, false);
    return modelutil::SameTextAZ(ext.left(5), QStringLiteral("~krvc"));
}

QString BackupPath(const QString& path, int k) {
    QString ext = QStringLiteral(".~krvc");
    if (k > 0) {
        ext += QString::number(k);
    }
    return modelutil::ChangeFileExt(path, ext);
}

struct TDataFileReplacement::TStep {
    QString Source;
    QString Target;
    // The source's contents, ready to be renamed over the target.
    std::unique_ptr<platform::SaveTemp> Copy;
    // Where the target's file goes while the save runs; removed with this step once the save
    // stands.
    std::unique_ptr<platform::SaveTemp> Aside;
    bool TargetAside = false;
    bool CopyMoved = false;
};

namespace {

// The names a save in this mode reads, moves or replaces beside the data file.
std::vector<QString> BackupNames(const QString& path, TBackupMode mode) {
    std::vector<QString> names;
    const int last = mode == TBackupMode::Numbered ? 9 : mode == TBackupMode::Single ? 0 : -1;
    for (int k = 0; k <= last; ++k) {
        names.push_back(BackupPath(path, k));
    }
    return names;
}

} // namespace

TDataFileReplacement::TDataFileReplacement(const QString& path, TBackupMode mode,
                                           const TCopier& copier)
    : Path(path) {
    for (const QString& name : BackupNames(path, mode)) {
        if (const QString refused = platform::refusedLink(name); !refused.isEmpty()) {
            throw platform::Exception(refused);
        }
    }
    if (mode == TBackupMode::Numbered) {
        for (int k = 8; k >= 0; --k) {
            const QString source = BackupPath(path, k);
            if (FileThere(source)) {
                Steps.push_back({source, BackupPath(path, k + 1), {}, {}});
            }
        }
    }
    const QString b0 = BackupPath(path, 0);
    if (mode != TBackupMode::None && FileThere(path) && path != b0) {
        Steps.push_back({path, b0, {}, {}});
    }
    for (const TStep& step : Steps) {
        CheckReplaceable(step.Target);
    }

    for (TStep& step : Steps) {
        step.Copy = std::make_unique<platform::SaveTemp>(step.Target);
        try {
            if (copier) {
                copier(step.Source, step.Copy->path());
            } else {
                CopyFileContents(step.Source, *step.Copy);
            }
        } catch (const platform::Exception& e) {
            throw platform::Exception(UIT(txt::UnableToCreateBackupData) + QLatin1Char(' ') +
                                      step.Target + QStringLiteral(" (") + e.message() +
                                      QLatin1Char(')'));
        }
        step.Copy->prepare(step.Copy->path(), step.Source);
        step.Aside = std::make_unique<platform::SaveTemp>(step.Target);
    }
}

TDataFileReplacement::~TDataFileReplacement() = default;

QString TDataFileReplacement::Commit(platform::SaveTemp* newFile) {
    if (newFile != nullptr) {
        CheckReplaceable(Path);
    }
    try {
        for (TStep& step : Steps) {
            const int error = platform::renameFile(step.Target, step.Aside->path());
            if (error != 0 && error != ENOENT) {
                throw platform::Exception(step.Target + QStringLiteral(": ") +
                                          qt_error_string(error));
            }
            step.TargetAside = error == 0;
            (void)step.Copy->commit(step.Copy->path(), step.Source,
                                    platform::FolderFlush::ByCaller);
            step.CopyMoved = true;
        }
        if (newFile != nullptr) {
            return newFile->commit(newFile->path());
        }
    } catch (const platform::Exception& e) {
        const QString kept = Undo();
        throw platform::Exception(kept.isEmpty() ? e.message()
                                                 : e.message() + QLatin1Char(' ') + kept);
    }
    QString unflushed;
    platform::syncFolderOf(Path, &unflushed);
    return unflushed;
}

QString TDataFileReplacement::Undo() {
    QString kept;
    for (auto step = Steps.rbegin(); step != Steps.rend(); ++step) {
        if (step->CopyMoved && !step->TargetAside) {
            QFile::remove(step->Target);
        }
        if (step->TargetAside && platform::renameFile(step->Aside->path(), step->Target) != 0) {
            step->Aside->keep();
            kept += QStringLiteral("The file %1 could not be put back: it is kept as %2.")
                        .arg(step->Target, step->Aside->path());
        }
    }
    return kept;
}

void BackupDataFile(const QString& path, bool incremental, const TCopier& copier) {
    (void)TDataFileReplacement(path, incremental ? TBackupMode::Numbered : TBackupMode::Single,
                               copier)
        .Commit(nullptr);
}

} // namespace datafile
