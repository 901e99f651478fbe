// The main window's life steps and its file, tools, help and recent file commands.
#include "forms/main/MainController.h"

#include "model/ovDF.h"
#include "model/ovDV.h"
#include "model/ovSD.h"
#include "platform/Format.h"
#include "services/FileChecks.h"
#include "services/ProgramTexts.h"
#include "services/ShellUtils.h"
#include "services/StdDlg.h"
#include "services/TextIds.h"
#include "services/ovAD.h"
#include "services/ovMRU.h"
#include "services/ovUIL.h"
#include "services/ovUP.h"

using platform::Format;

namespace {

// Shows an information box with the given lines and one Close button whose hint is text id hintId;
// key goes to the standard dialogue's setup, and nothing is shown when StdDlg() gives no dialogue.
void ReportInformation(const QString& key, const QStringList& lines, int hintId) {
    IStdDlg* dlg = StdDlg();
    if (dlg == nullptr) {
        return;
    }
    dlg->MsgLines = lines;
    dlg->SetupStdDlgButtons1(sdkInformation, key,
                             {glyphClose, mrClose, UIT(txt::Close_357), UIT(hintId)});
    dlg->ShowModal();
}

// The hand-over window over the controller: the handed-over paths open through the same steps as
// a second start's, with the same Busy as the main window raises for one; the window is in front
// already.
class TControllerHandOver : public IHandOverWindow {
public:
    explicit TControllerHandOver(TMainController& controller) : Controller(controller) {}
    // Busy is read from the controller, but set through setHandOverBusy, so the hand-over raises
    // the controller's own Busy for the files it opens.
    bool IsBusy() const override { return Controller.getBusy(); }
    void SetBusy(bool busy) override { Controller.setHandOverBusy(busy); }
    bool IsOtherFormActive() override { return false; }
    void RestoreFromMinimised() override {}
    void BringToFront() override {}
    // The choice of one file from several handed-over paths goes to the controller's Browse File
    // dialogue; false means nothing usable was chosen.
    bool ChooseHandedOverFile(QString& path) override {
        return Controller.ChooseHandedOverFile(path);
    }
    void StoreCurrentTab() override { Controller.StoreCurrentTab(); }
    // Once a handed-over file is open, the controller's usual after-open refresh runs.
    void ShowOpenedDataFile() override { Controller.AfterOpen(); }

private:
    TMainController& Controller;
};

} // namespace

// ---- Window lifetime ----

void TMainController::Create() {
    TBusyScope busy(*this, false);
    // The window starts on the tabPD page with an empty definition list before any data file is
    // shown.
    CurrentPageIndex = tabPD;
    View.ShowPage(CurrentPageIndex);
    View.ShowDefinitions({}, -1);
    // A new data file is made only when no command-line file is pending; Activate opens pending
    // files later and makes a new file itself if none of them opened.
    if (DF != nullptr && !DF->getCmdLinePending()) {
        FileNew();
    }
    ClearTabs();
    ShowActiveDefinition();
    UpdateDataFileStatus();
}

void TMainController::Activate() {
    TBusyScope busy(*this);
    // The tabs take the focus when the window first comes up; a later activation (the user
    // coming back from another window) keeps the control that had it.
    const bool first = !Activated;
    Activated = true;
    if (first) {
        View.FocusPages();
    }
    // wasMaximised stays false unless command-line files are pending, so the window is maximised
    // again only when it was un-maximised here.
    bool wasMaximised = false;
    if (DF != nullptr && DF->getCmdLinePending()) {
        wasMaximised = View.IsMaximised();
        if (wasMaximised) {
            View.SetMaximised(false);
        }
        OpenCommandLineFiles();
        // When none of the command-line files opened, the window falls back to a new data file.
        if (DF->getNoFile()) {
            FileNew();
        }
    }
    if (wasMaximised) {
        View.SetMaximised(true);
    }
    UpdateDataFileStatus();
    if (first) {
        View.FocusPages();
    }
}

bool TMainController::CloseQuery() {
    // The tab on screen holds the user's latest edits: they go into the definition before the
    // question to save, however the window is closed.
    StoreTab(CurrentPageIndex);
    // With no data file the window may close; otherwise DF->Close decides, and false from it keeps
    // the window open.
    return DF == nullptr || DF->Close();
}

// ---- Opening ----

template <typename Open> void TMainController::OpenWith(Open&& open) {
    // The tab is stored before open() runs, so the user's edits reach the definition before the
    // data file can be replaced.
    TBusyScope busy(*this);
    StoreTab(CurrentPageIndex);
    // AfterOpen runs only when open() returns true, so a cancelled or failed open leaves the list,
    // tabs and status as they were.
    if (DF == nullptr || !open()) {
        return;
    }
    AfterOpen();
}

void TMainController::AfterOpen() {
    // Rebuilds the definition list and buttons, then lists the data file's validation errors, if
    // any, before the tabs are cleared and refilled from the active definition.
    FillDefinitionList();
    UpdateDefinitionButtons();
    if (DV != nullptr && DV->getDFVErrCount() > 0 && Dialogs.DFVErr != nullptr) {
        Dialogs.DFVErr->RefreshList();
        Dialogs.DFVErr->ShowModal();
    }
    ClearTabs();
    ShowActiveDefinition();
    UpdateDataFileStatus();
    View.FocusPages();
}

void TMainController::FileOpen() {
    View.HideBalloon();
    // The lambda uses the global DF; OpenWith has already checked it is not null when the lambda
    // runs.
    OpenWith([] { return DF->Open(); });
}

void TMainController::FileOpenSample() {
    View.HideBalloon();
    View.FocusPages();
    OpenWith([] { return DF->OpenSample(); });
}

void TMainController::FileOpenMRU(int n) {
    View.HideBalloon();
    // n counts from 1, so only 1 to getCount() names an entry.
    if (MRUs == nullptr || n < 1 || n > MRUs->getCount()) {
        return;
    }
    const QString path = MRUs->getItems(n).getDPFE();
    // A true result from either check stops the open; the extension is checked before the file's
    // existence.
    if (DV != nullptr && (DV->CheckDataFileExtDlg(UIT(txt::DataFile_722), path) ||
                          DV->CheckDataFileExistsDlg(UIT(txt::DataFile_722), path))) {
        return;
    }
    // path is captured by reference, which holds because OpenWith runs the lambda before this
    // method returns.
    OpenWith([&path] { return DF->OpenMRU(path); });
}

void TMainController::OpenCommandLineFiles() {
    OpenHandedOverPaths(CommandLine, TPathSource::CommandLine);
}

void TMainController::OpenHandedOverPaths(const QStringList& paths, TPathSource source) {
    if (DF == nullptr) {
        return;
    }
    // The hand-over window lives only for this call; OpenHandedOverFiles works the controller
    // through it.
    TControllerHandOver window(*this);
    OpenHandedOverFiles(window, *DF, DV, paths, source);
}

bool TMainController::ChooseHandedOverFile(QString& path) {
    IBrowseFileWindow* browse = Dialogs.BrowseFile;
    if (browse == nullptr) {
        return false;
    }
    browse->Setup();
    if (browse->ShowModal() != mrOk) {
        return false;
    }
    path = browse->getDPFE();
    // A path of only blanks counts as no choice and gives false, although path has already been
    // overwritten.
    return !path.trimmed().isEmpty();
}

// ---- New, Save, Close, Exit ----

void TMainController::RunFileCommand(bool (TovDF::*command)(), bool replacesList) {
    // command is one of TovDF's file commands; replacesList marks New and Close, after which the
    // list, tabs and status are rebuilt, but only when the command returned true; Save and Save As
    // refresh only the status, whatever their result.
    View.HideBalloon();
    StoreTab(CurrentPageIndex);
    const bool done = DF != nullptr && (DF->*command)();
    if (!replacesList) {
        UpdateDataFileStatus();
    } else if (done) {
        ShowList();
        ClearTabs();
        ShowActiveDefinition();
        UpdateDataFileStatus();
    }
}

void TMainController::FileNew() {
    RunFileCommand(&TovDF::New, true);
}

void TMainController::FileSave() {
    RunFileCommand(&TovDF::Save, false);
}

void TMainController::FileSaveAs() {
    RunFileCommand(&TovDF::SaveAs, false);
}

void TMainController::FileClose() {
    RunFileCommand(&TovDF::Close, true);
}

void TMainController::FileExit() {
    View.HideBalloon();
    // The tab on screen is stored before the close request, so its edits are in the definition
    // when the close is handled.
    StoreTab(CurrentPageIndex);
    View.RequestClose();
}

// ---- Tools and Help ----

void TMainController::Options() {
    View.HideBalloon();
    // Preferences are applied only after OK; a cancelled dialogue changes nothing on screen.
    if (Dialogs.Options == nullptr || Dialogs.Options->ShowModal() != mrOk) {
        return;
    }
    View.ApplyPreferences();
    // Every item of SDs, indexed from 1, gets ResetFL before the current tab is redrawn; a null
    // SDs skips the loop.
    for (int i = 1; SDs != nullptr && i <= SDs->getCount(); ++i) {
        SDs->getItems(i)->ResetFL();
    }
    RefreshTab(CurrentPageIndex);
}

void TMainController::About() {
    View.HideBalloon();
    TBusyScope busy(*this);
    if (Dialogs.About != nullptr) {
        Dialogs.About->ShowModal();
    }
}

void TMainController::ShowHintsChanged(bool down) {
    if (UP != nullptr) {
        // The hint setting is saved at once, not only when the program ends.
        UP->setShowHints(down);
        UP->Save();
    }
    View.ApplyPreferences();
}

void TMainController::ShowHelp(THelpDocument document) {
    View.HideBalloon();
    struct THelpEntry {
        int Label;
        QString Key;
        int FirstLine;
        int GoneLine;
        int LastLine;
        int Hint;
    };
    // Each number is a UIT text id: label, first, middle and last warning lines, then the Close
    // hint.
    static const THelpEntry kEntries[] = {
        {726, QStringLiteral("MF013"), 1525, 1526, 1527, 1172},
        {727, QStringLiteral("MF024"), 1528, 1529, 1530, 1173},
        {728, QStringLiteral("MF025"), 1531, 1532, 1533, 1174},
    };
    // The enum's value indexes the table, so the order of THelpDocument's first three values must
    // match these rows.
    const THelpEntry& entry = kEntries[static_cast<int>(document)];
    QString path;
    if (AD != nullptr) {
        // Any document other than Tutorial and UserManual gets the white paper path; without AD
        // the path stays empty.
        path = document == THelpDocument::Tutorial     ? AD->getTutorialDPFE()
               : document == THelpDocument::UserManual ? AD->getUserManualDPFE()
                                                       : AD->getWhitePaperDPFE();
    }
    // When the file is there it is opened with its default handler and the method ends; otherwise
    // a warning shows the missing path between blank lines.
    if (FileExistsChecked(UIT(entry.Label), path)) {
        RunDocument(path, QString(), QString(), SW_SHOWDEFAULT, UIT(entry.Label));
        return;
    }
    IStdDlg* dlg = StdDlg();
    if (dlg != nullptr) {
        dlg->MsgLines = {Format(UIT(entry.FirstLine), {kProgramName}),
                         QString(),
                         path,
                         QString(),
                         UIT(entry.GoneLine),
                         QString(),
                         Format(UIT(entry.LastLine), {kProgramName})};
        dlg->SetupStdDlgButtons1(sdkWarning, entry.Key,
                                 {glyphClose, mrClose, UIT(txt::Close_357), UIT(entry.Hint)});
        dlg->ShowModal();
    }
    View.FocusPages();
}

// ---- Recent files ----

void TMainController::PurgeMRU() {
    View.HideBalloon();
    if (MRUs == nullptr ||
        !AskYesNo(QStringLiteral("MF001"),
                  {UIT(txt::DoYouWishToPurge), QString(), UIT(txt::AllInvalidMostRecentlyUsed)},
                  1149, 1150)) {
        return;
    }
    // Purge returns how many entries it removed; the list is saved and the menu redrawn before the
    // report.
    const int n = MRUs->Purge();
    MRUs->Save();
    MRUs->RefreshMenu();
    // n picks both the dialogue key and the text: 0 gives MF002, 1 MF003, and 3 gives MF004 with 3
    // formatted into the plural line.
    const QString key = n == 0   ? QStringLiteral("MF002")
                        : n == 1 ? QStringLiteral("MF003")
                                 : QStringLiteral("MF004");
    const QString line = n == 0   ? UIT(txt::NoEntriesWerePurged)
                         : n == 1 ? UIT(txt::OneEntryWasPurged)
                                  : Format(UIT(txt::EntriesWerePurgedFromMost), {n});
    QStringList lines = {line, QString()};
    // The purge report's lines follow after a blank line.
    lines << MRUs->getPurgeReport();
    ReportInformation(key, lines, 1151);
}

void TMainController::ResetMRU() {
    View.HideBalloon();
    if (MRUs == nullptr || !AskYesNo(QStringLiteral("MF005"),
                                     {UIT(txt::DoYouWishToResetMostRecentlyUsedData), QString(),
                                      UIT(txt::AllMostRecentlyUsedData)},
                                     1152, 1153)) {
        return;
    }
    // Entries that are not empty are counted before Clear, so the report can give how many were
    // removed.
    int n = 0;
    for (int i = 1; i <= MRUs->getCount(); ++i) {
        if (!MRUs->getItems(i).IsEmpty()) {
            ++n;
        }
    }
    MRUs->Clear();
    MRUs->Save();
    MRUs->RefreshMenu();
    const QString key = n == 0   ? QStringLiteral("MF006")
                        : n == 1 ? QStringLiteral("MF007")
                                 : QStringLiteral("MF008");
    const QString line = n == 0   ? UIT(txt::NoEntriesInMostRecently)
                         : n == 1 ? UIT(txt::OneEntryInMostRecently)
                                  : Format(UIT(txt::EntriesInMostRecentlyUsed), {n});
    ReportInformation(key, {line}, 1154);
}
