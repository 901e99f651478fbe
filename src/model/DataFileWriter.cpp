// Writing the data file: the header and every definition's sections into a temporary file
// beside the data file, flushed to the disk, then the backup copies and the rename into place.
#include "model/ovDF.h"

#include "model/DataFileBackup.h"
#include "model/DataFileHost.h"
#include "model/DataFileMessages.h"
#include "model/DataFileSections.h"
#include "model/ovSCF.h"
#include "model/ovSD.h"
#include "platform/Exception.h"
#include "platform/Format.h"
#include "platform/save/FileWrite.h"
#include "services/INI_Utils.h"
#include "services/TextIds.h"
#include "services/ovAD.h"
#include "services/ovUIL.h"

#include <QFile>
#include <QFileInfo>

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

namespace {} // namespace

std::optional<platform::FileWriters> TovDF::WritersAt(const QString& path) {
    const platform::SaveTarget target = platform::resolveSaveTarget(path);
    struct stat info {};
    if (target.failed() || target.folder == nullptr ||
        ::fstatat(target.folder->fd(), QFile::encodeName(target.name).constData(), &info,
                  AT_SYMLINK_NOFOLLOW) != 0) {
        return std::nullopt;
    }
    return platform::writersOf(info);
}

bool TovDF::WriteDataFile(const QString& path, bool backup) {
    std::optional<TState> state;
    // Where a full device is said to be: the folder of the file written.
    QString folder;
    QString unflushed;
    QString notKept;
    platform::FileWriters written;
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
        // Through a symbolic link the file it names is replaced and the link stays; the backups
        // go beside that file. What stands at the names is judged by who could write the file as
        // this document knew it (opened or last saved), so that a file or link put in its place
        // by a user who may not write it is refused, not replaced nor followed.
        const bool known = Writers && !NoFile && !IsNew && path == DPFE;
        const platform::SaveTarget target =
            platform::targetToSave(path, known ? &*Writers : nullptr);
        folder = QFileInfo(target.path).absolutePath();
        // A device or a FIFO under the name is refused before anything is written.
        datafile::CheckReplaceable(target);
        // One save of the data file at a time: another program's save of it goes on reading and
        // rotating the copies until it ends.
        const platform::SaveLock lock(target);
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
        TIniDocument ini;
        if (SDs != nullptr) {
            datafile::WriteDefinitions(ini, *SDs, [this] { ProgressStep(); });
        } else {
            datafile::WriteHeader(ini, 0, 0);
        }
        QFile file;
        if (!temp.openFile(file) || !platform::writeAll(file, ini.ToBytes())) {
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
        unflushed = replacement.Commit(true);
        written = temp.writers();
    } catch (const std::exception& e) {
        return failed(&e);
    } catch (...) {
        return failed(nullptr);
    }
    // From the rename on the file is saved: what fails after it (a folder that could not be
    // flushed, memory for the warning) is at most told as a warning, never as a failed save.
    Modified = false;
    Writers = written;
    try {
        ProgressEnd();
        if (!notKept.isEmpty()) {
            datafile::WarnSavedCopiesNotKept(path, notKept);
        }
        if (!unflushed.isEmpty()) {
            datafile::WarnSavedNotFlushed(path, unflushed);
        }
    } catch (...) {
    }
    return true;
}
