// The file commands of the main window: New, Open, Open Sample, open a given path, Save,
// Save As and Close.
#include "model/ovDF.h"

#include "model/DataFileHost.h"
#include "model/DataFileMessages.h"
#include "model/DataFileSections.h"
#include "model/FileDialogs.h"
#include "model/ModelUtils.h"
#include "model/SampleCopy.h"
#include "model/SamplePaths.h"
#include "model/ovDV.h"
#include "model/ovSD.h"
#include "platform/Exception.h"
#include "platform/FileAccess.h"
#include "platform/Format.h"
#include "services/StdDlg.h"
#include "services/TextIds.h"
#include "services/ovAD.h"
#include "services/ovUIL.h"

#include <QFileInfo>

#include <optional>

using platform::Format;

namespace {

// Whitespace around the folder is ignored, and a blank folder counts as missing, so the dialogs
// fall back to DialogFallbackFolder() instead of opening on an empty path.
bool FolderExists(const QString& folder) {
    return !folder.trimmed().isEmpty() && QFileInfo(folder.trimmed()).isDir();
}

// AD can be null here, for example while the application data is not set up, so the log is cleared
// only when it exists.
void ClearMessageLog() {
    if (AD != nullptr) {
        AD->MessageLog.clear();
    }
}

} // namespace

// Shared start of New and of every Open command. The first snapshot is taken before the existence
// check; the second replaces it after QuerySaveChanges, so a save the user agreed to stays in the
// restored state if the command fails later. False means the caller must stop.
bool TovDF::BeginCommand() {
    SaveState();
    if (!CheckDataFileExists()) {
        return false;
    }
    if (Modified && QuerySaveChanges() == mrCancel) {
        return false;
    }
    // A save made on the way is kept when the command fails later.
    SaveState();
    return true;
}

// DPFE is set before CheckBackupExtension and CheckReadOnly so they judge the newly opened file.
// addToRecent is false only for the user's sample copy, which stays out of the recent files.
void TovDF::FinishOpen(const QString& path, bool addToRecent) {
    DPFE = path;
    NoFile = false;
    CheckBackupExtension(DPFE);
    IsNew = false;
    CheckReadOnly();
    RepaintSDs();
    if (addToRecent) {
        AddToRecentFiles(DPFE);
    }
}

// Shared by the command line, copy data, drop and recent-file routes. Answering No to QueryReopen,
// or a failed OpenDataFile, leaves the document as BeginCommand left it.
bool TovDF::OpenGivenPath(const QString& path) {
    if (!BeginCommand()) {
        return false;
    }
    // The installed sample handed over by name (a start from the build tree, a drop) opens as the
    // Open Sample Data File command opens it: from the user's own copy, kept out of the recent
    // files.
    if (AD != nullptr && IsInstalledSample(path, AD->getSampleDPFE())) {
        return OpenUserSample();
    }
    if (QueryReopen(path) == mrNo || !OpenDataFile(path, false)) {
        return false;
    }
    FinishOpen(path, true);
    return true;
}

bool TovDF::OpenCommandLine(const QString& path) {
    if (!CmdLinePending) {
        return false;
    }
    // The flag is cleared before opening, so a pending path is tried at most once, even if opening
    // fails.
    CmdLinePending = false;
    return OpenGivenPath(path);
}

bool TovDF::OpenCopyData(const QString& path) {
    if (!CopyDataPending) {
        return false;
    }
    CopyDataPending = false;
    return OpenGivenPath(path);
}

bool TovDF::OpenDropped(const QString& path) {
    return OpenGivenPath(path);
}

bool TovDF::OpenMRU(const QString& path) {
    return OpenGivenPath(path);
}

bool TovDF::Open() {
    if (!BeginCommand()) {
        return false;
    }
    const QString folder = ExtractFilePath(getDPFE());
    TFileDialogSetup setup;
    setup.Title = UIT(txt::OpenDataFile_1293);
    setup.FileMustExist = true;
    // Four filter rows: the current extension and its backups, the two older formats, then all
    // files. Backup patterns such as "~krvc*" let numbered copies be opened directly.
    setup.FileTypes = {
        {Format(UIT(txt::DataFiles), {modelutil::Latin1("krvc"), modelutil::Latin1("~krvc*")}),
         Format(UIT(txt::Text1291), {modelutil::Latin1("krvc"), modelutil::Latin1("~krvc*")})},
        {Format(UIT(txt::DataFiles_1289),
                {datafile::QuillRoot(), modelutil::Latin1("krvp"), modelutil::Latin1("~krvp*")}),
         Format(UIT(txt::Text1291), {modelutil::Latin1("krvp"), modelutil::Latin1("~krvp*")})},
        {Format(UIT(txt::DataFiles_1288),
                {datafile::OldRoot(), modelutil::Latin1("krv"), modelutil::Latin1("~krv")}),
         Format(UIT(txt::Text1291), {modelutil::Latin1("krv"), modelutil::Latin1("~krv")})},
        {UIT(txt::AllFiles), UIT(txt::Text1292)},
    };
    setup.DefaultExtension = modelutil::Latin1("krvc");
    // The dialog starts in the open file's folder when that folder still exists.
    setup.DefaultFolder = FolderExists(folder) ? folder : DialogFallbackFolder();
    setup.OkButtonLabel = UIT(txt::Open_1336);
    QString chosen;
    if (FileDialogs == nullptr || !FileDialogs->ExecuteOpen(setup, chosen)) {
        return false;
    }
    // A chosen name is the file system's: a name that ends in a blank is another file.
    const QString path = chosen;
    if (path.trimmed().isEmpty()) {
        return false;
    }
    // With DV present, the check shows its own dialog on a bad extension. Without it, only the
    // upper-cased extension is tested, silently.
    const bool badExtension =
        DV != nullptr
            ? DV->CheckDataFileExtDlg(UIT(txt::DataFile_722), path)
            : !TovDV::IsDataFileExtension(modelutil::UpperAZ(ExtractFileExtension(path, false)));
    if (badExtension || QueryReopen(path) == mrNo || !OpenDataFile(path, false)) {
        return false;
    }
    FinishOpen(path, true);
    return true;
}

bool TovDF::OpenSample() {
    return BeginCommand() && OpenUserSample();
}

bool TovDF::OpenUserSample() {
    QString notCopied;
    // With AD null, path stays empty and the existence check below reports the sample as missing.
    const QString path =
        AD != nullptr ? PrepareUserSample(AD->getSampleDPFE(), &notCopied) : QString();
    if (!notCopied.isEmpty()) {
        datafile::WarnSampleNotCopied(UserSampleCopyOf(AD->getSampleDPFE()), notCopied);
    }
    // QueryReopen comes before the existence check, so a refusal stops without any warning.
    if (QueryReopen(path) == mrNo) {
        return false;
    }
    if (!modelutil::FileExistsChecked(path)) {
        datafile::WarnClose(
            modelutil::Latin1("UDF025"),
            {UIT(txt::UnableToFindFollowingSample), QString(), path, QString(),
             UIT(txt::ItMayHaveBeenDeletedMovedRenamed_1514), QString(),
             Format(UIT(txt::PleaseReInstallToResolveIssue), {datafile::TesselRoot()}), QString()},
            1230);
        return false;
    }
    // The user's copy moves only the sample's own paths, and records where it moved them.
    std::optional<TSampleCopyOpening> copy;
    // A TSampleCopyOpening is made only when path is the user's copy rather than the installed
    // sample. Its Finish runs only after a successful OpenDataFile.
    if (AD != nullptr && !IsInstalledSample(path, AD->getSampleDPFE())) {
        copy.emplace(path, AD->getSampleDPFE());
    }
    if (!OpenDataFile(path, true)) {
        return false;
    }
    if (copy) {
        copy->Finish();
    }
    FinishOpen(path, false);
    return true;
}

bool TovDF::New() {
    if (!BeginCommand()) {
        return false;
    }
    DPFE = modelutil::Latin1("Untitled.krvc");
    Known.reset();
    CmdLinePending = false;
    CopyDataPending = false;
    Modified = false;
    NoFile = false;
    IsBackup = false;
    IsNew = true;
    IsReadOnly = false;
    IsPartial = false;
    ClearMessageLog();
    // The list is created on first use and reused afterwards.
    if (SDs == nullptr) {
        SDs = new TovSDs();
    }
    SDs->Clear();
    // After Clear and one Add, the list holds only the new definition. It is made active and given
    // the placeholder description.
    const int n = SDs->Add();
    SDs->setActiveSD(SDs->getCount());
    SDs->getItems(n)->setDescription(UIT(txt::EnterDescriptionHere));
    return true;
}

bool TovDF::Save() {
    bool saveAs = false;
    // IsSaveAsRequired can throw before anything is written. Any std::exception is reported as a
    // failed save and the command returns false.
    try {
        saveAs = IsSaveAsRequired(true);
    } catch (const std::exception& e) {
        // Nothing was written yet: told as not saved, whatever failed (memory among it).
        datafile::TellNotSaved(getDPFE(), &e, QString());
        return false;
    }
    return saveAs ? SaveAs() : SaveDataFile(true);
}

bool TovDF::ChooseSaveAsPath(QString& path) {
    SaveState();
    if (!CheckDataFileExists()) {
        return false;
    }
    SaveState();
    const QString folder = ExtractFilePath(getDPFE());
    const QString outputFolder =
        Preferences != nullptr ? Preferences->getDefaultOFFolder() : QString();
    TFileDialogSetup setup;
    setup.Title = Format(modelutil::Latin1(" %s "), {UIT(txt::SaveDataFile_1298)});
    setup.FolderMustExist = true;
    setup.FileTypes = {{Format(UIT(txt::DataFiles_1300), {modelutil::Latin1("krvc")}),
                        Format(UIT(txt::Text1301), {modelutil::Latin1("krvc")})}};
    setup.FileName = getFilenameExtn();
    setup.DefaultExtension = modelutil::Latin1("krvc");
    setup.DefaultFolder = FolderExists(folder)         ? folder
                          : FolderExists(outputFolder) ? outputFolder
                                                       : DialogFallbackFolder();
    // The loop reopens the dialog after the user answers No to overwriting. Cancel in either the
    // dialog or the question ends it with false.
    for (;;) {
        QString chosen;
        if (FileDialogs == nullptr || !FileDialogs->ExecuteSave(setup, chosen)) {
            return false;
        }
        path = chosen;
        if (path.trimmed().isEmpty()) {
            return false;
        }
        const QString ext = ExtractFileExtension(path, false);
        // Any extension other than krvc, in any case, is replaced. For example "plan.txt" and
        // "plan" both become "plan.krvc". The dialog's name is updated so a reopened dialog shows
        // the corrected name.
        if (ext.isEmpty() || !modelutil::SameTextAZ(ext, modelutil::Latin1("krvc"))) {
            path = modelutil::ChangeFileExt(path, modelutil::Latin1(".krvc"));
            setup.FileName = ExtractFileName(path);
        }
        // A device or a FIFO under the name is refused before the question to overwrite it.
        const QString notRegular = platform::notRegularFileReason(path);
        if (!notRegular.isEmpty()) {
            datafile::WarnNotSaved(path, notRegular);
            return false;
        }
        // A name not found is accepted at once, with no overwrite question.
        if (!modelutil::FileExistsChecked(path)) {
            break;
        }
        const int answer =
            datafile::AskYesNoCancel(modelutil::Latin1("UDF026"),
                                     {UIT(txt::SelectedFileAlreadyExists), QString(), path,
                                      QString(), UIT(txt::DoYouWishToOverwriteFile)},
                                     1231, 1232, 1233);
        if (answer == mrCancel) {
            return false;
        }
        setup.FileName = ExtractFileName(path);
        // Any answer other than No or Cancel accepts the existing file.
        if (answer != mrNo) {
            break;
        }
    }
    return true;
}

bool TovDF::SaveAs() {
    QString path;
    try {
        if (!ChooseSaveAsPath(path)) {
            return false;
        }
    } catch (const std::exception& e) {
        // Nothing was written yet: told as not saved, whatever failed (memory among it).
        datafile::TellNotSaved(path.isEmpty() ? getDPFE() : path, &e, QString());
        return false;
    }
    // The document moves to the new path only once the file is written there.
    if (!WriteDataFile(path, false)) {
        // This returns to the snapshot ChooseSaveAsPath took, undoing whatever the failed write
        // changed in the document's state.
        RestoreState();
        return false;
    }
    // The file is saved: what follows only shows it, and a failure there (memory) is no failed
    // save.
    DPFE = path;
    Modified = false;
    NoFile = false;
    IsNew = false;
    // The file was just written in the current format, so the older-format flags are cleared and
    // FileVersion is set to the program's.
    IsTesselFormat = true;
    IsQuillFormat = false;
    IsOldFormat = false;
    IsPartial = false;
    // These steps only update the display and the recent list. Any exception here is swallowed,
    // because the save has already succeeded.
    try {
        CheckBackupExtension(path);
        CheckReadOnly();
        FileVersion = datafile::ProgramVersion();
        RepaintSDs();
        AddToRecentFiles(path);
    } catch (...) {
    }
    return true;
}

bool TovDF::Close() {
    // Same checks as BeginCommand, without the second snapshot. A Cancel leaves the document open
    // and untouched.
    SaveState();
    if (!CheckDataFileExists()) {
        return false;
    }
    if (Modified && QuerySaveChanges() == mrCancel) {
        return false;
    }
    ClearMessageLog();
    if (SDs != nullptr) {
        SDs->Clear();
    }
    DPFE.clear();
    Known.reset();
    Modified = false;
    // NoFile true with an empty DPFE marks that no document is open.
    NoFile = true;
    IsBackup = false;
    IsNew = false;
    IsReadOnly = false;
    IsPartial = false;
    return true;
}
