// Writing the data file: the header and every definition's sections into a temporary file
// beside the data file, flushed to the disk, then the backup copies and the rename into place.
#include "model/ovDF.h"

#include "model/DataFileBackup.h"
#include "model/DataFileHost.h"
#include "model/DataFileMessages.h"
#include "model/DataFileSections.h"
#include "model/ovSCF.h"
#include "model/ovSD.h"
#include "platform/Descriptor.h"
#include "platform/Exception.h"
#include "platform/FileAccess.h"
#include "platform/Format.h"
#include "platform/save/FileWrite.h"
#include "services/INI_Utils.h"
#include "services/StdDlg.h"
#include "services/TextIds.h"
#include "services/ovAD.h"
#include "services/ovUIL.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <fcntl.h>
#include <optional>
#include <sys/stat.h>

namespace datafile {

void WriteHeader(TIniDocument& ini, int pbCount, int sdCount) {
    const QString root = TesselRoot();
    ini.WriteString(root, QStringLiteral("Application"),
                    QStringLiteral("Ovik KRV Tessel: Curvewright"));
    ini.WriteString(root, QStringLiteral("Version"), ProgramVersion());
    ini.WriteString(root, QStringLiteral("Author"), QStringLiteral("Tarrow Studio"));
    ini.WriteString(root, QStringLiteral("Legal_1"),
                    platform::Format(UIT(txt::CopyrightCTarrowStudio), {LegalYears()}));
    ini.WriteString(root, QStringLiteral("Legal_2"), UIT(txt::AllRightsReserved));
    ini.WriteInteger(root, QStringLiteral("PB_Count"), pbCount);
    ini.WriteInteger(root, QStringLiteral("SD_Count"), sdCount);
}

void WriteDefinitions(TIniDocument& ini, const TovSDs& list, const TStep& step) {
    int pbCount = 0;
    for (int n = 1; n <= list.getCount(); ++n) {
        pbCount += 13 + list.getItems(n)->DSF->getCount();
    }
    WriteHeader(ini, pbCount, list.getCount());
    for (int n = 1; n <= list.getCount(); ++n) {
        const TovSD& item = *list.getItems(n);
        const QString sd = DefinitionSection(TesselRoot(), n);
        WriteDescription(ini, item, sd);
        step();
        WritePD(ini, *item.PD, sd);
        step();
        WriteSCF(ini, *item.SCF, sd);
        step();
        WriteSCO(ini, *item.SCO, sd);
        step();
        WriteDSM(ini, *item.DSM, sd, step);
        WriteDSF(ini, *item.DSF, sd, step);
    }
}

} // namespace datafile

bool TovDF::SaveDataFile(bool backup) {
    return WriteDataFile(getDPFE(), backup);
}

namespace {

// Whether a definition keeps a workbook's password: the data file holds it as typed.
bool HoldsPassword(const TovSDs* list) {
    const int count = list != nullptr ? list->getCount() : 0;
    for (int n = 1; n <= count; ++n) {
        const TovSCF& files = *list->getItems(n)->SCF;
        if (!files.getDSF_OpenPasswordXL().isEmpty() || !files.getTF_OpenPasswordXL().isEmpty()) {
            return true;
        }
    }
    return false;
}

} // namespace

namespace {

// The moment a file was last written, as the data file messages show it.
QString ChangedAt(const struct stat& info) {
    const QDateTime when = QDateTime::fromSecsSinceEpoch(info.st_mtim.tv_sec);
    return QLocale::c().toString(when, QStringLiteral("dd-MMM-yyyy 'at' HH:mm:ss"));
}

// What stands at a name, without following a link: its status, and a regular file opened for
// reading (-1 where it cannot be, or another file took the name between the two looks), for the
// length of one save's checks.
struct TEntry {
    struct stat Info {};
    platform::Descriptor File;
};

std::optional<TEntry> EntryAt(const platform::SaveTarget& target) {
    const QByteArray name = QFile::encodeName(target.name);
    const int folder = target.folder->fd();
    TEntry entry;
    if (::fstatat(folder, name.constData(), &entry.Info, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT) {
            return std::nullopt;
        }
        throw platform::Exception(target.path + QStringLiteral(": ") + qt_error_string(errno));
    }
    if (S_ISREG(entry.Info.st_mode)) {
        entry.File.reset(
            ::openat(folder, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat opened {};
        if (entry.File.get() >= 0 &&
            (::fstat(entry.File.get(), &opened) != 0 || opened.st_ino != entry.Info.st_ino ||
             opened.st_dev != entry.Info.st_dev)) {
            entry.File.reset();
        }
    }
    return entry;
}

// Whether two looks at a name found it as it was: the same file, not written nor changed between.
bool SameEntry(const std::optional<TEntry>& a, const std::optional<TEntry>& b) {
    if (!a || !b) {
        return !a && !b;
    }
    const struct stat& x = a->Info;
    const struct stat& y = b->Info;
    return x.st_dev == y.st_dev && x.st_ino == y.st_ino && x.st_size == y.st_size &&
           x.st_mtim.tv_sec == y.st_mtim.tv_sec && x.st_mtim.tv_nsec == y.st_mtim.tv_nsec &&
           x.st_ctim.tv_sec == y.st_ctim.tv_sec && x.st_ctim.tv_nsec == y.st_ctim.tv_nsec;
}

// What stands at path's own name (a link not followed), examined through its folder: nothing when
// the name is empty or its folder cannot be reached (the save then says why in its own words).
std::optional<struct stat> EntryAtName(const QString& path) {
    const QFileInfo info(path);
    const platform::Descriptor folder(platform::openFolder(info.path()));
    struct stat entry {};
    if (folder.get() < 0 || ::fstatat(folder.get(), QFile::encodeName(info.fileName()).constData(),
                                      &entry, AT_SYMLINK_NOFOLLOW) != 0) {
        return std::nullopt;
    }
    return entry;
}

// What the data file known held, read where it went, while it still holds that (none otherwise).
std::optional<datafile::TDataBefore> ReadWhereItWent(const QString& path,
                                                     const datafile::TFileIdentity& known) {
    const platform::Descriptor fd(::open(QFile::encodeName(path).constData(),
                                         O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat info {};
    if (fd.get() < 0 || ::fstat(fd.get(), &info) != 0 ||
        !datafile::StillHolds(known, fd.get(), info) || ::lseek(fd.get(), 0, SEEK_SET) != 0) {
        return std::nullopt;
    }
    datafile::TDataBefore before;
    try {
        before.Contents =
            platform::readOpenRegularFile(fd.get(), datafile::MaxDataFileBytes, &before.Rights);
    } catch (const platform::Exception&) {
        return std::nullopt;
    }
    return before;
}

// How many times a save looks again at a data file that another program keeps saving while this
// save begins, before it gives up.
constexpr int kSaveRounds = 5;

} // namespace

std::optional<TovDF::TKnownFile> TovDF::KnownAt(const QString& path) {
    const platform::SaveTarget target = platform::resolveSaveTarget(path);
    if (target.failed() || target.folder == nullptr) {
        return std::nullopt;
    }
    const platform::Descriptor fd(::openat(target.folder->fd(),
                                           QFile::encodeName(target.name).constData(),
                                           O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    std::optional<datafile::TFileIdentity> identity = datafile::IdentityOf(fd.get());
    if (!identity) {
        return std::nullopt;
    }
    struct stat info {};
    (void)::fstat(fd.get(), &info);
    const std::optional<platform::FileRights> rights = platform::FileRights::of(fd.get());
    return TKnownFile{std::move(*identity),
                      rights.value_or(platform::FileRights::fromStatus(info))};
}

TovDF::TWentTo TovDF::KnownFileNow(const QString& folder) const {
    TWentTo now{datafile::WhereItWent(Known->Identity, folder), Known->Rights};
    if (now.Path.isEmpty()) {
        return now;
    }
    const platform::Descriptor fd(
        ::open(QFile::encodeName(now.Path).constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat info {};
    if (fd.get() >= 0 && ::fstat(fd.get(), &info) == 0 && Known->Identity.SameFile(info)) {
        now.Rights =
            platform::FileRights::of(fd.get()).value_or(platform::FileRights::fromStatus(info));
    }
    return now;
}

bool TovDF::AskSaveVanished(const QString& went) const {
    QStringList lines = {UIT(txt::DataFileCannotBeFound), QString(), getDPFE(), QString()};
    if (went.isEmpty()) {
        lines << UIT(txt::ItMayHaveBeenDeletedMovedRenamed) << QString();
    } else {
        lines << QStringLiteral("It is now at:") << QString() << went << QString()
              << QStringLiteral("Saving it now makes it anew under its name, with the "
                                "permissions it has there; the file there stays as it is.")
              << QString();
    }
    lines << UIT(txt::DoYouWishToSaveDataFileNow);
    return datafile::AskYesNo(QStringLiteral("UDF021"), lines, 1222, 1223) != mrNo;
}

bool TovDF::MayReplaceChanged(const QString& path, int fd, const struct stat& found) const {
    if (datafile::StillHolds(Known->Identity, fd, found)) {
        return true;
    }
    // Another file under the name: believed only when a user who may write the data file as it
    // is now (wherever it went) made it, as a colleague's save does.
    if (!Known->Identity.SameFile(found) &&
        !KnownFileNow(QFileInfo(path).absolutePath()).Rights.madeByWriter(found.st_uid)) {
        throw platform::ForeignName(platform::foreignNameText(path, found));
    }
    const int answer = datafile::AskYesNo(
        QStringLiteral("UDF031"),
        {QStringLiteral("The following data file was changed by another program since it was "
                        "opened or last saved here:"),
         QString(), path, QString(),
         QStringLiteral("It was last changed on %1, by %2. Saving now replaces those changes "
                        "with the data file as it is open here (a backup copy keeps them when "
                        "backups are on).")
             .arg(ChangedAt(found), platform::userText(found.st_uid)),
         QString(), UIT(txt::DoYouWishToSaveDataFileNow)},
        1222, 1223);
    return answer == mrYes;
}

bool TovDF::WriteDataFile(const QString& path, bool backup, bool vanishedAsked) {
    std::optional<TState> state;
    // Where a full device is said to be: the folder of the file written.
    QString folder;
    QString unflushed;
    QString notKept;
    QString otherNames; // the data file's, where the file replaced had other names
    int others = 0;
    std::optional<TKnownFile> written;
    QStringList warnings;
    const auto failed = [&](const std::exception* e) {
        try {
            ProgressEnd();
        } catch (...) {
        }
        datafile::TellNotSaved(path, e, folder);
        if (state) {
            try {
                ApplyState(*state);
            } catch (...) {
            }
        }
        return false;
    };
    try {
        state.emplace(CaptureState());
        folder = QFileInfo(path).absolutePath();
        PB_Count = 0;
        const int count = SDs != nullptr ? SDs->getCount() : 0;
        for (int n = 1; n <= count; ++n) {
            PB_Count += 13 + SDs->getItems(n)->DSF->getCount();
        }
        ProgressStart(PB_Count);
        // The new contents, made before any file is: what fails on the way (memory, in a
        // container that ends the program rather than raise) leaves no file of the save behind.
        const QByteArray contents = [this] {
            TIniDocument ini;
            if (SDs != nullptr) {
                datafile::WriteDefinitions(ini, *SDs, [this] { ProgressStep(); });
            } else {
                datafile::WriteHeader(ini, 0, 0);
            }
            return ini.ToBytes();
        }();
        // The data file this document knows: a link put at its name by a user who could not
        // write it is refused, not followed.
        const bool ownFile = Known && !NoFile && !IsNew && path == DPFE;
        if (ownFile) {
            if (const std::optional<struct stat> atName = EntryAtName(path);
                atName && S_ISLNK(atName->st_mode) &&
                !KnownFileNow(QFileInfo(path).absolutePath()).Rights.madeByWriter(atName->st_uid)) {
                throw platform::ForeignName(platform::foreignNameText(path, *atName));
            }
        }
        // Another program may save the data file while this save begins: the save looks again
        // at what it then finds, and asks about it as about any change since this document read
        // the file.
        for (int round = 1;; ++round) {
            otherNames.clear();
            // Through a symbolic link the file it names is replaced and the link stays; the
            // backups go beside that file. A link is followed only where its owner may write what
            // it leads to.
            platform::SaveTarget target = platform::targetToSave(path);
            folder = QFileInfo(target.path).absolutePath();
            // Where another file stands at the data file's name now (or the same one written
            // since), another program saved it meanwhile: the user decides before it is replaced.
            // Asked before the save's lock is taken, so that no other save waits on the question.
            const std::optional<TEntry> accepted = EntryAt(target);
            if (ownFile && accepted &&
                !MayReplaceChanged(target.path, accepted->File.get(), accepted->Info)) {
                ProgressEnd();
                return false;
            }
            // The data file is gone from its name (moved, renamed or deleted): the user decides,
            // told where it went when that is known. It is made anew with the rights of the file
            // as it is now, wherever it went, else as this document last saw them, and its copy
            // of what the name held.
            std::optional<platform::FileRights> anew;
            std::optional<datafile::TDataBefore> before;
            if (ownFile && !accepted) {
                const TWentTo went = KnownFileNow(folder);
                if (!vanishedAsked && !AskSaveVanished(went.Path)) {
                    ProgressEnd();
                    return false;
                }
                vanishedAsked = true;
                target.rights = went.Rights;
                anew = went.Rights;
                if (!went.Path.isEmpty()) {
                    before = ReadWhereItWent(went.Path, Known->Identity);
                }
            }
            // A device or a FIFO under the name is refused before anything is written.
            datafile::CheckReplaceable(target);
            // One save of the data file at a time: another program's save of it goes on reading
            // and rotating the copies until it ends.
            const platform::SaveLock lock(target);
            // What this save may replace: the file judged above, as it is under the lock. What
            // the exchange takes out from under the name is checked against it once more.
            std::optional<datafile::TFileIdentity> checked;
            if (ownFile) {
                std::optional<TEntry> now = EntryAt(target);
                if (!SameEntry(now, accepted)) {
                    if (round < kSaveRounds) {
                        continue;
                    }
                    throw platform::Exception(
                        QStringLiteral("%1: another program saved the file again while this save "
                                       "began, so it was not replaced. Save again to decide "
                                       "about the file as it is now.")
                            .arg(target.path));
                }
                if (now) {
                    checked = datafile::IdentityOf(now->File.get())
                                  .value_or(datafile::TFileIdentity::Of(now->Info));
                }
            }
            // A file of several names (hard links) is saved as a new file under this one: the
            // others keep the version before this save.
            if (accepted && S_ISREG(accepted->Info.st_mode) && accepted->Info.st_nlink > 1) {
                otherNames = target.path;
                others = int(accepted->Info.st_nlink) - 1;
            }
            try {
                // A save killed midway set copies aside: they go back before this one rotates
                // them.
                datafile::RestoreInterruptedSave(target);
                // The new contents go to a temporary file first: a failure leaves the data file
                // and its backups as they were.
                platform::SaveTemp temp(target, lock);
                if (ownFile) {
                    // Where the name was empty, a file put there meanwhile is no file this save
                    // may replace.
                    temp.expectReplaced([checked](int fd, const struct stat& taken) {
                        return checked && datafile::StillHolds(*checked, fd, taken);
                    });
                }
                // Workbook passwords are kept as typed: a new data file that holds one is its
                // owner's alone to read, and no data file that holds one (nor its copies) is left
                // readable by every user.
                if (HoldsPassword(SDs)) {
                    temp.keepNewFilePrivate();
                    temp.keepFromOthers();
                }
                QFile file;
                if (!temp.openFile(file) || !platform::writeAll(file, contents)) {
                    throw platform::Exception(file.errorString());
                }
                file.close();
                // The new contents reach the disk before any name changes.
                temp.prepare(temp.path(), anew ? &*anew : nullptr);
                datafile::TBackupMode backups = datafile::TBackupMode::None;
                if (backup && (Preferences == nullptr || Preferences->getBackupDF())) {
                    backups = Preferences != nullptr && Preferences->getIncBackup()
                                  ? datafile::TBackupMode::Numbered
                                  : datafile::TBackupMode::Single;
                }
                datafile::TDataFileReplacement replacement(backups, temp, {},
                                                           before ? &*before : nullptr);
                notKept = replacement.NotKept();
                warnings = temp.warnings() + replacement.Warnings();
                unflushed = replacement.Commit(true);
                // The file saved, as the next save knows it: the file this save wrote, examined
                // through the descriptor that wrote it (a file put at the name since is not
                // taken for it), with the contents it wrote. Memory too short for that leaves
                // the next save without one (it then asks nothing, as for a file it did not
                // open).
                try {
                    if (const std::optional<struct stat> saved = temp.status()) {
                        written = TKnownFile{
                            datafile::TFileIdentity::Of(*saved, datafile::DigestOf(contents)),
                            temp.rights()};
                    }
                } catch (...) {
                }
            } catch (const platform::ReplacedMeanwhile&) {
                // The exchange took out another program's save and was undone: the user decides
                // about that file.
                if (round < kSaveRounds) {
                    continue;
                }
                throw;
            }
            break;
        }
    } catch (const std::exception& e) {
        return failed(&e);
    } catch (...) {
        return failed(nullptr);
    }
    // From the rename on the file is saved: what fails after it (a folder that could not be
    // flushed, memory for the warning) is at most told as a warning, never as a failed save.
    Modified = false;
    Known = std::move(written);
    try {
        ProgressEnd();
        if (!notKept.isEmpty()) {
            datafile::WarnSavedCopiesNotKept(path, notKept);
        }
        if (!warnings.isEmpty()) {
            datafile::WarnSavedRightsNotKept(path, warnings.join(QLatin1Char(' ')));
        }
        if (!otherNames.isEmpty()) {
            datafile::WarnSavedOtherNamesKept(otherNames, others);
        }
        if (!unflushed.isEmpty()) {
            datafile::WarnSavedNotFlushed(path, unflushed);
        }
    } catch (...) {
    }
    return true;
}
