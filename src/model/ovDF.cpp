/*
 * Implements the simpler parts of the data file document: construction and Reset, the 1-based list
 * of handed-over paths with its index-checked accessors, the decision whether a save must go
 * through Save As, the existence and read-only checks, and the snapshot of the state flags. The
 * snapshot copies the TDataFileState base as a whole, so every flag and the known file come back
 * together on RestoreState. The prompts to save changes or reopen sit on shared dialogue helpers.
 * Progress, repaint and recent-file calls are passed on to the optional view and list, and do
 * nothing while those are null.
 */
#include "model/ovDF.h"

#include "model/DataFileBackup.h"
#include "model/DataFileHost.h"
#include "model/DataFileMessages.h"
#include "model/DataFileSections.h"
#include "model/ModelUtils.h"
#include "model/RecentFilesList.h"
#include "model/SampleCopy.h"
#include "model/ovSD.h"
#include "platform/Format.h"
#include "services/IndexRange.h"
#include "services/StdDlg.h"
#include "services/TextIds.h"
#include "services/ovAD.h"
#include "services/ovUIL.h"

#include <QFileInfo>

TovDF* DF = nullptr;

// Reset clears CmdLinePending, so the flag is set after it; it is set only when the first argument
// is non-empty.
TovDF::TovDF(const QStringList& arguments) {
    Reset();
    CmdLinePending = !arguments.isEmpty() && !arguments.first().isEmpty();
}

TovDF::~TovDF() = default;

// Known is dropped, so the next save has no earlier file to compare what it finds against.
void TovDF::Reset() {
    IsBackup = false;
    IsNew = false;
    IsReadOnly = false;
    IsQuillFormat = false;
    IsTesselFormat = false;
    IsOldFormat = false;
    IsPartial = false;
    DPFE.clear();
    CmdLinePending = false;
    CopyDataPending = false;
    Modified = false;
    NoFile = true;
    Known.reset();
    ResetFL();
}

void TovDF::setReadOnlyProbe(std::function<bool(const QString&)> probe) {
    ReadOnlyProbe = std::move(probe);
}

// A probe set through setReadOnlyProbe replaces the file system test entirely.
bool TovDF::FileIsReadOnly(const QString& path) const {
    return ReadOnlyProbe ? ReadOnlyProbe(path) : modelutil::FileIsReadOnly(path);
}

QString TovDF::getFilenameExtn() const {
    return ExtractFileName(getDPFE());
}

void TovDF::setModified(bool flag) {
    if (Modified != flag) {
        Modified = flag;
    }
}

// Slot 0 always exists, so even with a count of 0, index 0 reads as an empty path marked valid.
void TovDF::ResetFL() {
    FL_Count = 0;
    FL_DPFE.assign(1, QString());
    FL_Valid.assign(1, true);
}

// A negative count becomes 0, and the vectors keep one slot more than the count: setFL_Count(3)
// gives slots 0..3. Slots added by growing start empty and valid; shrinking drops the last ones.
void TovDF::setFL_Count(int n) {
    n = std::max(0, n);
    FL_Count = n;
    FL_DPFE.resize(static_cast<size_t>(n) + 1);
    FL_Valid.resize(static_cast<size_t>(n) + 1, true);
}

// CheckIndexRange returns true for an index out of range; the read then gives an empty path
// instead of touching the vector.
QString TovDF::getFL_DPFE(int index) const {
    if (CheckIndexRange(index, 0, FL_Count, QStringLiteral("DF.getFL_DPFE"))) {
        return QString();
    }
    return FL_DPFE[static_cast<size_t>(index)];
}

void TovDF::setDFL_DPFE(int index, const QString& path) {
    if (!CheckIndexRange(index, 0, FL_Count, QStringLiteral("DF.setDFL_DPFE"))) {
        FL_DPFE[static_cast<size_t>(index)] = path;
    }
}

bool TovDF::getFL_Valid(int index) const {
    if (CheckIndexRange(index, 0, FL_Count, QStringLiteral("DF.getFL_Valid"))) {
        return true;
    }
    return FL_Valid[static_cast<size_t>(index)];
}

void TovDF::setDFL_Valid(int index, bool flag) {
    if (!CheckIndexRange(index, 0, FL_Count, QStringLiteral("DF.setDFL_Valid"))) {
        FL_Valid[static_cast<size_t>(index)] = flag;
    }
}

// The order matters: with no file, a backup or a new document, Save As is required before the disk
// is asked at all. recheck refreshes IsReadOnly first. A Tessel-format file needs Save As only
// when its version differs from the program's, ignoring the case of a..z.
bool TovDF::IsSaveAsRequired(bool recheck) {
    if (NoFile || IsBackup || IsNew) {
        return true;
    }
    if (recheck) {
        CheckReadOnly();
    }
    if (IsReadOnly || IsQuillFormat || IsPartial) {
        return true;
    }
    if (IsTesselFormat) {
        return !modelutil::SameTextAZ(FileVersion, datafile::ProgramVersion());
    }
    return IsOldFormat;
}

bool TovDF::DataFileExists() {
    if (NoFile || IsNew) {
        return false;
    }
    return modelutil::FileExistsChecked(getDPFE());
}

// The flag is reset first, so a missing file counts as writable. The installed sample counts as
// read-only even when the user may write it.
void TovDF::CheckReadOnly() {
    IsReadOnly = false;
    if (!NoFile && !IsNew && modelutil::FileExistsChecked(getDPFE())) {
        IsReadOnly = FileIsReadOnly(getDPFE()) || IsInstalledSample(getDPFE());
    }
}

void TovDF::CheckBackupExtension(const QString& path) {
    IsBackup = datafile::IsBackupExtension(path);
}

// The cast slices this object to its TDataFileState base. The counts and the handed-over path list
// are not part of the snapshot.
TovDF::TState TovDF::CaptureState() const {
    return static_cast<const TState&>(*this);
}

void TovDF::ApplyState(const TState& state) {
    static_cast<TState&>(*this) = state;
}

void TovDF::SaveState() {
    Snapshot = CaptureState();
}

void TovDF::RestoreState() {
    ApplyState(Snapshot);
}

// True lets the command go on: also when the user declines to save the vanished file. went is
// empty without a known file. vanishedAsked stops WriteDataFile from asking the same question
// again.
bool TovDF::CheckDataFileExists() {
    if (DataFileExists() || IsSaveAsRequired(true)) {
        return true;
    }
    const QString went = Known ? KnownFileNow(QFileInfo(getDPFE()).absolutePath()).Path : QString();
    if (!AskSaveVanished(went)) {
        return true;
    }
    return WriteDataFile(getDPFE(), true, true);
}

// With no file there is nothing to save, and the caller gets mrCancel. A No or Cancel answer is
// passed through as it is. A save that fails after Yes is reported as mrCancel.
int TovDF::QuerySaveChanges() {
    if (NoFile) {
        return mrCancel;
    }
    const int answer = datafile::AskYesNoCancel(
        QStringLiteral("UDF022"),
        {UIT(txt::DoYouWishToSaveChangesToDataFile), QString(), getDPFE()}, 1224, 1225, 1226);
    if (answer != mrYes) {
        return answer;
    }
    const bool saved = IsSaveAsRequired(true) ? SaveAs() : SaveDataFile(true);
    return saved ? mrYes : mrCancel;
}

// mrNone means the path is not the open file. The warning about unsaved changes is added only when
// the document is modified.
int TovDF::QueryReopen(const QString& path) {
    // File names compare case-sensitively here.
    if (NoFile || IsNew ||
        modelutil::CleanAbsolutePath(path) != modelutil::CleanAbsolutePath(getDPFE())) {
        return mrNone;
    }
    QStringList lines = {UIT(txt::SelectedDataFileIsAlready), QString(), path, QString()};
    if (Modified) {
        lines << UIT(txt::AnyUnsavedChangesMade) << QString();
    }
    lines << UIT(txt::DoYouWishToReopen);
    return datafile::AskYesNo(QStringLiteral("UDF024"), lines, 1227, 1228);
}

void TovDF::ProgressStart(int maximum) {
    if (View != nullptr) {
        View->ProgressStart(maximum);
    }
}

void TovDF::ProgressStep() {
    if (View != nullptr) {
        View->ProgressStep();
    }
}

void TovDF::ProgressEnd() {
    if (View != nullptr) {
        View->ProgressEnd();
    }
}

void TovDF::RepaintSDs() {
    if (View != nullptr) {
        View->RepaintSDs();
    }
}

// The list is saved and the menu rebuilt at once after each addition.
void TovDF::AddToRecentFiles(const QString& path) {
    if (RecentFiles != nullptr) {
        RecentFiles->AddToTop(path);
        RecentFiles->Save();
        RecentFiles->RefreshMenu();
    }
}
