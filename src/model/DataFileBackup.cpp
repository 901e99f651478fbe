#include "model/DataFileBackup.h"

#include "model/ModelUtils.h"
#include "model/SampleCopy.h"
#include "platform/Exception.h"
#include "platform/FileAccess.h"
#include "platform/Format.h"
#include "platform/save/FileWrite.h"
#include "services/FileChecks.h"
#include "services/TextIds.h"
#include "services/ovUIL.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>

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

QByteArray ReadSource(const QString& src, platform::FileStatus* status) {
    try {
        return platform::readRegularFile(src, MaxDataFileBytes, status);
    } catch (const platform::ForeignName&) {
        throw; // its first line is the cause, naming the link
    } catch (const platform::Exception& e) {
        throw platform::Exception(src + QStringLiteral(": ") + e.message());
    }
}

} // namespace

platform::FileStatus CopyFileContents(const QString& src, const QString& dst) {
    platform::FileStatus status;
    const QByteArray bytes = ReadSource(src, &status);
    QFile out(dst);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered) ||
        !platform::writeAll(out, bytes)) {
        throw platform::Exception(dst + QStringLiteral(": ") + out.errorString());
    }
    return status;
}

platform::FileStatus CopyFileContents(const QString& src, platform::SaveTemp& dst) {
    platform::FileStatus status;
    const QByteArray bytes = ReadSource(src, &status);
    QFile out;
    if (!dst.openFile(out) || !platform::writeAll(out, bytes)) {
        throw platform::Exception(dst.shownPath() + QStringLiteral(": ") + out.errorString());
    }
    return status;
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

namespace {

constexpr int kLastCopy = 9;

// The names a save in this mode reads, moves or replaces beside the data file.
std::vector<QString> BackupNames(const QString& path, TBackupMode mode) {
    std::vector<QString> names;
    const int last = mode == TBackupMode::Numbered ? kLastCopy
                     : mode == TBackupMode::Single ? 0
                                                   : -1;
    for (int k = 0; k <= last; ++k) {
        names.push_back(BackupPath(path, k));
    }
    return names;
}

// A copy is put aside under the number it has: "0" for the ".~krvc" copy.
QString CopyTag(int k) {
    return QString::number(k);
}

} // namespace

namespace {

// The name of backup copy k of the data file at path, in its folder.
QString CopyName(const QString& path, int k) {
    return QFileInfo(BackupPath(path, k)).fileName();
}

} // namespace

void RestoreInterruptedSave(const platform::SaveTarget& target) {
    platform::restorePutAside(target, [&target](const QString& tag) {
        bool ok = false;
        const int k = tag.toInt(&ok);
        return ok && k >= 0 && k <= kLastCopy && tag == CopyTag(k) ? CopyName(target.path, k)
                                                                   : QString();
    });
    // The copies a killed save had made ready for its renames.
    for (int k = 0; k <= kLastCopy; ++k) {
        platform::removeStaleSaveTemps(target.beside(CopyName(target.path, k)));
    }
}

struct TDataFileReplacement::TStep {
    QString Source; // as the user's path names it, for reading and messages
    int Number = 0; // the target's: BackupPath(Path, Number)
    QString Target;
    // The source's contents, ready to be renamed over the target.
    std::unique_ptr<platform::SaveTemp> Copy;
};

TDataFileReplacement::TDataFileReplacement(TBackupMode mode, platform::SaveTemp& claim,
                                           const TCopier& copier)
    : Path(claim.target().path), Claim(claim) {
    const platform::HeldFolder& folder = *claim.target().folder;
    // Another user's name among those the save reads, moves or replaces stops it before anything
    // is written; each call that uses a name checks what it finds there again.
    for (const QString& name : BackupNames(Path, mode)) {
        const QString copy = QFileInfo(name).fileName();
        struct stat entry {};
        if (::fstatat(folder.fd(), QFile::encodeName(copy).constData(), &entry,
                      AT_SYMLINK_NOFOLLOW) == 0) {
            if (const QString refused = folder.foreignEntry(copy, entry); !refused.isEmpty()) {
                throw platform::ForeignName(refused);
            }
        }
        if (const QString refused = platform::refusedLink(name); !refused.isEmpty()) {
            throw platform::ForeignName(refused);
        }
    }
    if (mode == TBackupMode::Numbered) {
        for (int k = kLastCopy - 1; k >= 0; --k) {
            const QString source = BackupPath(Path, k);
            if (FileThere(source)) {
                Steps.push_back({source, k + 1, BackupPath(Path, k + 1), {}});
            }
        }
    }
    const QString b0 = BackupPath(Path, 0);
    if (mode != TBackupMode::None && FileThere(Path) && Path != b0) {
        Steps.push_back({Path, 0, b0, {}});
    }
    for (const TStep& step : Steps) {
        CheckReplaceable(step.Target);
    }

    for (TStep& step : Steps) {
        step.Copy = std::make_unique<platform::SaveTemp>(
            claim.target().beside(QFileInfo(step.Target).fileName()), claim.lock());
        platform::FileStatus source;
        try {
            source = copier ? copier(step.Source, step.Copy->path())
                            : CopyFileContents(step.Source, *step.Copy);
        } catch (const platform::ForeignName&) {
            throw;
        } catch (const platform::Exception& e) {
            throw platform::Exception(UIT(txt::UnableToCreateBackupData) + QLatin1Char(' ') +
                                      step.Target + QStringLiteral(" (") + e.message() +
                                      QLatin1Char(')'));
        }
        // Another user's file in a shared folder (a hard link of theirs under a copy's name) is
        // not copied: the copy would pass on its contents, owner and mode.
        struct stat read {};
        read.st_uid = source.owner;
        read.st_mode = source.mode;
        if (const QString refused = folder.foreignEntry(QFileInfo(step.Source).fileName(), read);
            !refused.isEmpty()) {
            throw platform::ForeignName(refused);
        }
        // The copy takes the mode of the file it was read from.
        step.Copy->prepare(step.Copy->path(), &source);
    }
}

TDataFileReplacement::~TDataFileReplacement() = default;

QString TDataFileReplacement::Commit(bool withNewFile) {
    if (withNewFile) {
        CheckReplaceable(Path);
    }
    try {
        for (TStep& step : Steps) {
            Claim.putAside().add(QFileInfo(step.Target).fileName(), CopyTag(step.Number));
            (void)step.Copy->commit(step.Copy->path(), nullptr, platform::FolderFlush::ByCaller);
        }
        if (withNewFile) {
            (void)Claim.commit(Claim.path(), nullptr, platform::FolderFlush::ByCaller);
        }
    } catch (const std::exception& e) {
        // Whatever stopped the rotation (a failed rename, a refused name, memory), the names go
        // back before the failure is told.
        const QString kept = Claim.putAside().putBack();
        if (kept.isEmpty()) {
            throw;
        }
        throw platform::Exception(platform::failureText(e) + QStringLiteral("\r\n") + kept);
    }
    // The save stands: nothing goes back from here on, what was put aside goes, and a failure
    // (memory among them) leaves at most the leftovers the next save removes.
    Claim.putAside().stand();
    try {
        if (!withNewFile) {
            Claim.discard();
        }
        Claim.putAside().drop();
        return Claim.target().folder->flush();
    } catch (...) {
        return {};
    }
}

void BackupDataFile(const QString& path, bool incremental, const TCopier& copier) {
    const platform::SaveTarget target = platform::targetToSave(path);
    const platform::SaveLock lock(target);
    RestoreInterruptedSave(target);
    platform::SaveTemp claim(target, lock);
    (void)TDataFileReplacement(incremental ? TBackupMode::Numbered : TBackupMode::Single, claim,
                               copier)
        .Commit(false);
}

} // namespace datafile
