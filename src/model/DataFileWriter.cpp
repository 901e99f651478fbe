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

// What stands at the target's name now, without following a link: nothing when it is empty.
std::optional<struct stat> EntryAt(const platform::SaveTarget& target) {
    struct stat info {};
    if (::fstatat(target.folder->fd(), QFile::encodeName(target.name).constData(), &info,
                  AT_SYMLINK_NOFOLLOW) == 0) {
        return info;
    }
    if (errno == ENOENT) {
        return std::nullopt;
    }
    throw platform::Exception(target.path + QStringLiteral(": ") + qt_error_string(errno));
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

} // namespace

platform::FileRights TDataFileState::TKnownFile::RightsNow() const {
    const std::optional<platform::FileRights> now =
        Held ? platform::FileRights::of(Held->get()) : std::nullopt;
    return now.value_or(Rights);
}

std::optional<TovDF::TKnownFile> TovDF::KnownOf(platform::Descriptor fd) {
    struct stat info {};
    if (fd.get() < 0 || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return std::nullopt;
    }
    const std::optional<platform::FileRights> rights = platform::FileRights::of(fd.get());
    return TKnownFile{platform::FileIdentity::of(info),
                      rights.value_or(platform::FileRights::fromStatus(info)),
                      std::make_shared<const platform::Descriptor>(std::move(fd))};
}

std::optional<TovDF::TKnownFile> TovDF::KnownAt(const QString& path) {
    const platform::SaveTarget target = platform::resolveSaveTarget(path);
    if (target.failed() || target.folder == nullptr) {
        return std::nullopt;
    }
    return KnownOf(platform::Descriptor(::openat(target.folder->fd(),
                                                 QFile::encodeName(target.name).constData(),
                                                 O_PATH | O_NOFOLLOW | O_CLOEXEC)));
}

bool TovDF::MayReplaceChanged(const QString& path, const struct stat& found) const {
    const platform::FileIdentity now = platform::FileIdentity::of(found);
    if (now == Known->Identity) {
        return true;
    }
    // Another file under the name: believed only when a user who may write the data file as it
    // is now (wherever it went) made it, as a colleague's save does.
    if (!now.sameFile(Known->Identity) && !Known->RightsNow().madeByWriter(found.st_uid)) {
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

bool TovDF::WriteDataFile(const QString& path, bool backup) {
    std::optional<TState> state;
    // Where a full device is said to be: the folder of the file written.
    QString folder;
    QString unflushed;
    QString notKept;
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
                !Known->RightsNow().madeByWriter(atName->st_uid)) {
                throw platform::ForeignName(platform::foreignNameText(path, *atName));
            }
        }
        // Through a symbolic link the file it names is replaced and the link stays; the backups
        // go beside that file. A link is followed only where its owner may write what it leads
        // to.
        platform::SaveTarget target = platform::targetToSave(path);
        folder = QFileInfo(target.path).absolutePath();
        // Where another file stands at the data file's name now (or the same one written since),
        // another program saved it meanwhile: the user decides before it is replaced. Asked
        // before the save's lock is taken, so that no other save waits on the question.
        std::optional<struct stat> accepted = EntryAt(target);
        if (ownFile && accepted && !MayReplaceChanged(target.path, *accepted)) {
            ProgressEnd();
            return false;
        }
        if (ownFile && !accepted) {
            // The data file is gone from its name: what the save finds there is judged by the
            // file as it is now, wherever it went.
            target.rights = Known->RightsNow();
        }
        // A device or a FIFO under the name is refused before anything is written.
        datafile::CheckReplaceable(target);
        // One save of the data file at a time: another program's save of it goes on reading and
        // rotating the copies until it ends.
        const platform::SaveLock lock(target);
        if (ownFile) {
            const std::optional<struct stat> now = EntryAt(target);
            if (now.has_value() != accepted.has_value() ||
                (now &&
                 !(platform::FileIdentity::of(*now) == platform::FileIdentity::of(*accepted)))) {
                throw platform::Exception(
                    QStringLiteral("%1: another program saved the file again while this save "
                                   "began, so it was not replaced. Save again to decide about "
                                   "the file as it is now.")
                        .arg(target.path));
            }
        }
        // A save killed midway set copies aside: they go back before this one rotates them.
        datafile::RestoreInterruptedSave(target);
        // The new contents go to a temporary file first: a failure leaves the data file and
        // its backups as they were.
        platform::SaveTemp temp(target, lock);
        // Workbook passwords are kept as typed: a new data file that holds one is its owner's
        // alone to read, and no data file that holds one (nor its copies) is left readable by
        // every user.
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
        temp.prepare(temp.path());
        datafile::TBackupMode backups = datafile::TBackupMode::None;
        if (backup && (Preferences == nullptr || Preferences->getBackupDF())) {
            backups = Preferences != nullptr && Preferences->getIncBackup()
                          ? datafile::TBackupMode::Numbered
                          : datafile::TBackupMode::Single;
        }
        datafile::TDataFileReplacement replacement(backups, temp);
        notKept = replacement.NotKept();
        warnings = temp.warnings() + replacement.Warnings();
        unflushed = replacement.Commit(true);
        // The file saved, as the next save knows it; memory too short for that leaves the next
        // save without one (it then asks nothing, as for a file it did not open).
        try {
            written = KnownOf(platform::Descriptor(
                ::openat(target.folder->fd(), QFile::encodeName(target.name).constData(),
                         O_PATH | O_NOFOLLOW | O_CLOEXEC)));
        } catch (...) {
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
        if (!unflushed.isEmpty()) {
            datafile::WarnSavedNotFlushed(path, unflushed);
        }
    } catch (...) {
    }
    return true;
}
