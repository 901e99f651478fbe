#include "model/DataFileBackup.h"

#include "model/ModelUtils.h"
#include "model/SampleCopy.h"
#include "platform/Descriptor.h"
#include "platform/Exception.h"
#include "platform/FileAccess.h"
#include "platform/Format.h"
#include "platform/save/FileWrite.h"
#include "services/FileChecks.h"
#include "services/TextIds.h"
#include "services/ovUIL.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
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

} // namespace

namespace {

QByteArray ReadSource(const QString& src) {
    try {
        return platform::readRegularFile(src, MaxDataFileBytes);
    } catch (const platform::ForeignName&) {
        throw; // its first line is the cause, naming the link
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
    QString Source; // the source's name in the data file's folder
    int Number = 0; // the target's: BackupPath(Path, Number)
    QString Target; // the target's name in that folder
    // The source's contents, ready to be renamed over the target.
    std::unique_ptr<platform::SaveTemp> Copy;
};

namespace {

// What one name beside the data file holds, examined through the folder held.
struct TEntry {
    bool Exists = false; // anything, a folder included
    struct stat Info {};

    bool IsFile() const { return Exists && !S_ISDIR(Info.st_mode); }
};

TEntry Examine(const platform::HeldFolder& folder, const QString& name) {
    TEntry entry;
    const QString shown = folder.shown(name);
    const platform::FileAnswer answer =
        platform::fileAccess().entryAt(folder.fd(), name, shown, entry.Info);
    if (answer.failed()) {
        FileExistsChecked(UIT(txt::DataFile_722), shown);
        Fail(1470, shown, answer.errorText);
    }
    entry.Exists = answer.value;
    return entry;
}

// A copy's target that cannot be replaced: anything but a regular file (or the user's own link,
// replaced as it stands), or a file the user may not write.
void CheckReplaceableEntry(const platform::HeldFolder& folder, const QString& name,
                           const TEntry& entry) {
    if (!entry.Exists || S_ISLNK(entry.Info.st_mode)) {
        return;
    }
    const QString shown = folder.shown(name);
    if (S_ISDIR(entry.Info.st_mode)) {
        Fail(1473, shown, QString());
    }
    if (const QString notRegular = platform::notRegularModeReason(entry.Info.st_mode);
        !notRegular.isEmpty()) {
        throw platform::Exception(shown + QStringLiteral(": ") + notRegular);
    }
    const platform::FileAnswer readOnly =
        platform::fileAccess().isReadOnlyAt(folder.fd(), name, shown);
    if (readOnly.failed()) {
        FileIsReadOnly(UIT(txt::DataFile_722), shown);
        Fail(1472, shown, readOnly.errorText);
    }
    if (readOnly.value) {
        Fail(1473, shown, QString());
    }
}

// The contents of the file under name in folder, read through the folder held (a link of the
// user's own is followed from there). A file that no writer of the data file made
// (another user's hard link under a copy's name) is not read: the copy would pass on its contents,
// owner and mode.
QByteArray ReadBeside(const platform::HeldFolder& folder, const QString& name,
                      const platform::FileRights& writers) {
    const QByteArray native = QFile::encodeName(name);
    constexpr int kFlags = O_RDONLY | O_NONBLOCK | O_CLOEXEC;
    int fd = ::openat(folder.fd(), native.constData(), kFlags | O_NOFOLLOW);
    if (fd < 0 && errno == ELOOP) {
        // A link took the name: followed only when a user who may write the data file made it
        // and may write what it leads to (or it is this user's), and only while it is the link
        // examined.
        struct stat link {};
        struct stat again {};
        if (::fstatat(folder.fd(), native.constData(), &link, AT_SYMLINK_NOFOLLOW) == 0) {
            QString refused = folder.foreignEntry(name, link, writers);
            if (refused.isEmpty()) {
                refused = folder.unfollowableLink(name, link);
            }
            if (!refused.isEmpty()) {
                throw platform::ForeignName(refused);
            }
        }
        fd = ::openat(folder.fd(), native.constData(), kFlags);
        if (fd >= 0 &&
            (::fstatat(folder.fd(), native.constData(), &again, AT_SYMLINK_NOFOLLOW) != 0 ||
             again.st_ino != link.st_ino || again.st_dev != link.st_dev)) {
            ::close(fd);
            fd = -1;
            errno = EAGAIN;
        }
    }
    if (fd < 0) {
        // A name that another user took since it was examined (one this user may not even open)
        // is named as his.
        const int error = errno;
        struct stat entry {};
        if (::fstatat(folder.fd(), native.constData(), &entry, AT_SYMLINK_NOFOLLOW) == 0) {
            if (const QString refused = folder.foreignEntry(name, entry, writers);
                !refused.isEmpty()) {
                throw platform::ForeignName(refused);
            }
        }
        throw platform::Exception(folder.shown(name) + QStringLiteral(": ") +
                                  qt_error_string(error));
    }
    const platform::Descriptor open(fd);
    struct stat info {};
    if (::fstat(fd, &info) == 0) {
        if (const QString refused = folder.foreignEntry(name, info, writers); !refused.isEmpty()) {
            throw platform::ForeignName(refused);
        }
    }
    try {
        return platform::readOpenRegularFile(fd, MaxDataFileBytes);
    } catch (const platform::Exception& e) {
        throw platform::Exception(folder.shown(name) + QStringLiteral(": ") + e.message());
    }
}

// Who may read and write the data file as it is at this save: what the saved file and every copy
// are given. The file at its name, else (gone from its name) as the save knows it.
platform::FileRights RightsAtSave(const platform::SaveTarget& target, const TEntry& data) {
    if (data.IsFile() && S_ISREG(data.Info.st_mode)) {
        if (auto now = platform::FileRights::at(
                target.folder->fd(), QFile::encodeName(target.name).constData(), false)) {
            return *now;
        }
    }
    return target.rights;
}

// Gives every copy of the data file that this user keeps the rights the data file has now
// (`rights`), before anything is put aside: the copies this save replaces are then no wider while
// they are put aside, and those it leaves (above a gap in the numbers, or with backups off) lock
// out whom the data file locks out. Copies of another user's (a colleague who saved) cannot be
// changed here; a copy with other names (hard links) is left as it is, as those names are not the
// data file's. What cannot be changed stays as it was: the save goes on.
void NarrowOwnCopies(const platform::HeldFolder& folder, const QString& path,
                     const platform::FileRights& rights) {
    for (int k = 0; k <= kLastCopy; ++k) {
        const platform::Descriptor fd(::openat(folder.fd(),
                                               QFile::encodeName(CopyName(path, k)).constData(),
                                               O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat info {};
        if (fd.get() < 0 || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) ||
            info.st_nlink != 1 || info.st_uid != ::geteuid()) {
            continue;
        }
        (void)rights.applyTo(fd.get());
    }
}

} // namespace

void CheckReplaceable(const platform::SaveTarget& target) {
    const platform::HeldFolder& folder = *target.folder;
    CheckReplaceableEntry(folder, target.name, Examine(folder, target.name));
    if (IsInstalledSample(target.path)) {
        Fail(1473, target.path, QString());
    }
}

TDataFileReplacement::TDataFileReplacement(TBackupMode mode, platform::SaveTemp& claim,
                                           const TCopier& copier, const TDataBefore* before)
    : Path(claim.target().path), Claim(claim) {
    const platform::SaveTarget& target = claim.target();
    const platform::HeldFolder& folder = *target.folder;
    const platform::FileRights& writers = target.rights;
    const int last = mode == TBackupMode::Numbered ? kLastCopy
                     : mode == TBackupMode::Single ? 0
                                                   : -1;
    // Each name is examined once, through the folder held. The first name that a user who may not
    // write the data file holds (a file or a link of his) is a wall: nothing is read from it,
    // moved to it or over it, nor from the names above it; the copies below rotate up to it.
    std::vector<TEntry> entries;
    int wall = last + 1;
    for (int k = 0; k <= last; ++k) {
        const QString name = CopyName(Path, k);
        entries.push_back(Examine(folder, name));
        const TEntry& entry = entries.back();
        if (entry.Exists && !writers.madeByWriter(entry.Info.st_uid)) {
            wall = k;
            Wall = folder.foreignEntry(name, entry.Info, writers);
            break;
        }
    }
    if (mode == TBackupMode::Numbered) {
        for (int k = std::min(kLastCopy - 1, wall - 2); k >= 0; --k) {
            if (entries[size_t(k)].IsFile()) {
                Steps.push_back({CopyName(Path, k), k + 1, CopyName(Path, k + 1), {}});
            }
        }
    }
    const TEntry data = Examine(folder, target.name);
    const bool dataThere = data.IsFile();
    const QString b0 = CopyName(Path, 0);
    // Where the data file's name is empty, the copy is made of what the name held (before).
    const bool dataBefore = !data.Exists && before != nullptr;
    if (mode != TBackupMode::None && (dataThere || dataBefore) && target.name != b0 && wall > 0) {
        Steps.push_back({dataThere ? target.name : QString(), 0, b0, {}});
    }
    if (wall <= last) {
        Wall += QLatin1Char('.');
        const bool lost =
            wall == 0 ? dataThere || dataBefore
                      : entries[size_t(wall - 1)].IsFile() &&
                            std::any_of(Steps.begin(), Steps.end(), [wall](const TStep& step) {
                                return step.Number == wall - 1;
                            });
        if (wall == 0 && lost) {
            Wall += QStringLiteral(" The previous version of the data file was not kept as a "
                                   "backup copy.");
        } else if (lost) {
            Wall += QStringLiteral(" The backup copy %1 as it was before this save was not kept.")
                        .arg(folder.shown(CopyName(Path, wall - 1)));
        }
        if (wall < last) {
            Wall += QStringLiteral(" The backup copies above it were left as they were.");
        }
    }
    for (const TStep& step : Steps) {
        const size_t number = size_t(step.Number);
        CheckReplaceableEntry(folder, step.Target,
                              number < entries.size() ? entries[number] : TEntry{});
    }
    const bool keepFromOthers = claim.keepsFromOthers();
    // Every copy has the data file's rights as they are at this save, never those of the file it
    // was copied from: a user the owner has since locked out reads no copy either.
    const platform::FileRights now = RightsAtSave(target, data);
    NarrowOwnCopies(folder, Path, keepFromOthers ? now.withoutOthersRead() : now);
    for (TStep& step : Steps) {
        step.Copy = std::make_unique<platform::SaveTemp>(target.beside(step.Target), claim.lock(),
                                                         platform::TempContents::Copy);
        try {
            if (copier && !step.Source.isEmpty()) {
                copier(folder.shown(step.Source), step.Copy->path());
            } else {
                // Where the data file's name is empty, the copy is of what the name held.
                const QByteArray bytes = step.Source.isEmpty()
                                             ? before->Contents
                                             : ReadBeside(folder, step.Source, writers);
                QFile out;
                if (!step.Copy->openFile(out) || !platform::writeAll(out, bytes)) {
                    throw platform::Exception(step.Copy->shownPath() + QStringLiteral(": ") +
                                              out.errorString());
                }
            }
        } catch (const platform::ForeignName&) {
            throw;
        } catch (const platform::Exception& e) {
            throw platform::Exception(UIT(txt::UnableToCreateBackupData) + QLatin1Char(' ') +
                                      folder.shown(step.Target) + QStringLiteral(" (") +
                                      e.message() + QLatin1Char(')'));
        }
        // A save that writes a password keeps every copy it makes from others too.
        if (keepFromOthers) {
            step.Copy->keepFromOthers();
        }
        step.Copy->prepare(step.Copy->path(), &now);
    }
}

TDataFileReplacement::~TDataFileReplacement() = default;

QStringList TDataFileReplacement::Warnings() const {
    QStringList warnings;
    for (const TStep& step : Steps) {
        warnings << step.Copy->warnings();
    }
    return warnings;
}

QString TDataFileReplacement::Commit(bool withNewFile) {
    if (withNewFile) {
        CheckReplaceable(Claim.target());
    }
    try {
        for (TStep& step : Steps) {
            Claim.putAside().add(step.Target, CopyTag(step.Number));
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
