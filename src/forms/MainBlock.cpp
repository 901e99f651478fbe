/*
 * Runs the program from start to exit: it returns at once when another instance is found, removes
 * folders left by killed conversions, builds the global objects and runs the startup steps, then
 * creates the windows, runs the event loop and tears down. TApplicationForms owns the windows that
 * the FormCreations factories return, and deletes them in reverse order of creation before it
 * frees the global objects. Each factory also stores its window in a global pointer, and later
 * factories read UF_Main, so the list order matters. ScopedSaveHooks replaces two save callbacks
 * only while the windows are in use.
 */
#include "forms/MainBlock.h"

#include "engine/ovProcess.h"
#include "forms/OBJ_Utils.h"
#include "forms/ServiceAdapters.h"
#include "forms/browse/F_BrowseFile.h"
#include "forms/browse/F_BrowseFld.h"
#include "forms/browse/F_BrowseVal.h"
#include "forms/browse/F_BrowseWS.h"
#include "forms/browse/F_CfgErr.h"
#include "forms/browse/F_DFVErr.h"
#include "forms/dialogs/F_About.h"
#include "forms/dialogs/F_AddRenameCopy.h"
#include "forms/dialogs/F_Options.h"
#include "forms/dialogs/F_Summary.h"
#include "forms/main/F_Main.h"
#include "forms/main/F_Main_Status.h"
#include "forms/main/MainWindowHandOver.h"
#include "model/DataFileMessages.h"
#include "model/ovDF.h"
#include "platform/save/SaveLock.h"
#include "program/GlobalObjects.h"
#include "services/MainWindow.h"
#include "services_ui/F_Progress.h"
#include "services_ui/F_StdDlg.h"
#include "services_ui/SingleInstance.h"
#include "services_ui/Startup.h"
#include "services_ui/TextMetrics.h"
#include "workbook/ConversionFolders.h"

#include <QApplication>
#include <QThread>
#include <QTimer>

namespace {

// Stores the new window in its global pointer and hands it back as a QWidget, so that each factory
// stays one expression.
template <typename T> QWidget* created(T*& global, T* window) {
    global = window;
    return window;
}

} // namespace

TApplicationForms::TApplicationForms(std::function<void()> freeGlobalObjects)
    : FreeGlobalObjects(std::move(freeGlobalObjects)) {}

TApplicationForms::~TApplicationForms() {
    DestroyForms();
}

void TApplicationForms::CreateForms(const std::vector<TFormCreation>& forms) {
    for (const TFormCreation& form : forms) {
        Forms.push_back(form.Create());
    }
}

// The early return makes a second call do nothing. RunMainBlock calls this directly and the
// destructor calls it again, so FreeGlobalObjects runs only once, and only if some form was
// created. Deleting from the back destroys the last created window first.
void TApplicationForms::DestroyForms() {
    if (Forms.empty()) {
        return;
    }
    while (!Forms.empty()) {
        delete Forms.back();
        Forms.pop_back();
    }
    if (FreeGlobalObjects) {
        FreeGlobalObjects();
    }
}

// UF_Main is created first because the UF_StdDlg and UF_Summary factories take its glyph list. If
// it were still null, they would skip the glyph list and raise no error.
std::vector<TFormCreation> FormCreations() {
    return {
        {"UF_Main",
         [] {
             auto* window = new TUF_Main();
             setMainWindow(window);
             // When no data file object exists yet, the main window gets no view link here.
             if (DF != nullptr) {
                 DF->setView(window);
             }
             return created(UF_Main, window);
         }},
        {"UF_About", [] { return created(UF_About, new TUF_About()); }},
        {"UF_AddRenameCopy", [] { return created(UF_AddRenameCopy, new TUF_AddRenameCopy()); }},
        {"UF_BrowseFile", [] { return created(UF_BrowseFile, new TUF_BrowseFile()); }},
        {"UF_BrowseFld", [] { return created(UF_BrowseFld, new TUF_BrowseFld()); }},
        {"UF_BrowseVal", [] { return created(UF_BrowseVal, new TUF_BrowseVal()); }},
        {"UF_BrowseWS", [] { return created(UF_BrowseWS, new TUF_BrowseWS()); }},
        {"UF_CfgErr", [] { return created(UF_CfgErr, new TUF_CfgErr()); }},
        {"UF_DFVErr", [] { return created(UF_DFVErr, new TUF_DFVErr()); }},
        {"UF_Options", [] { return created(UF_Options, new TUF_Options()); }},
        {"UF_Progress",
         [] {
             auto* window = new TUF_Progress();
             // The formats are read through lambdas each time a line is formatted, so they follow
             // whichever Process exists at that moment and fall back to the fixed formats while
             // there is none.
             window->setLineFormatSource(
                 [] {
                     return Process != nullptr ? Process->getStepLineFormat()
                                               : QStringLiteral(" [%.2d] %s ");
                 },
                 [] {
                     return Process != nullptr ? Process->getSubLineFormat()
                                               : QStringLiteral(" [--] %s ");
                 });
             setProgress(window);
             return created(UF_Progress, window);
         }},
        {"UF_StdDlg",
         [] {
             auto* window = new TUF_StdDlg();
             if (UF_Main != nullptr) {
                 window->setGlyphList(&UF_Main->IL_Main_16);
             }
             setStdDlg(window);
             return created(UF_StdDlg, window);
         }},
        {"UF_Summary",
         [] {
             auto* window = new TUF_Summary();
             if (UF_Main != nullptr) {
                 window->setGlyphList(&UF_Main->IL_Main_16);
             }
             return created(UF_Summary, window);
         }},
    };
}

namespace {

// Keeps the hooks that were in place before and puts them back on destruction. Copying is deleted
// so that this restore happens only once.
class ScopedSaveHooks {
public:
    ScopedSaveHooks()
        : wait_(platform::replaceSaveWaitHook([](const QString& file) {
              // The windows are the main thread's: a save on another thread waits unseen.
              if (QThread::currentThread() != qApp->thread()) {
                  return;
              }
              if (UF_Main != nullptr) {
                  UF_Main->statusPanels()->showMessage(
                      QStringLiteral("Waiting for another program's save of %1 to end").arg(file),
                      500);
              }
              QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
          })),
          notice_(
              platform::replaceUnlockedFolderNotice([](const QString& folder, const QString& why) {
                  // Told once the save that found it has ended, under its own heading.
                  QTimer::singleShot(0, qApp, [folder, why] {
                      // The zero-delay timer runs the warning from the event loop after the
                      // current call returns. Any exception is swallowed so that it does not
                      // escape into the event loop.
                      try {
                          datafile::WarnSavesNotKeptApart(folder, why);
                      } catch (...) {
                      }
                  });
              })) {}
    ~ScopedSaveHooks() {
        platform::replaceSaveWaitHook(std::move(wait_));
        platform::replaceUnlockedFolderNotice(std::move(notice_));
    }
    ScopedSaveHooks(const ScopedSaveHooks&) = delete;
    ScopedSaveHooks& operator=(const ScopedSaveHooks&) = delete;

private:
    platform::SaveWaitHook wait_;
    platform::UnlockedFolderNotice notice_;
};

} // namespace

// Returns 0 when another instance already runs, the startup status when a startup step fails, and
// otherwise the event loop's exit status.
int RunMainBlock() {
    QApplication::setApplicationName(QStringLiteral("Ovik KRV Tessel"));
    if (EnsureSingleInstance()) {
        return 0;
    }
    // What conversions of an earlier run that was killed left in the temporary folder (copies
    // of the user's workbooks) goes; the folders of a program still running stay.
    workbook::removeFoldersOfKilledConversions();

    TQtFileDialogs fileDialogs;
    TGlobalObjectsSetup setup;
    setup.DialogFont = MeasureIconTitleFont();
    setup.DataFileArguments = CommandLineDataFiles();
    setup.FileDialogs = &fileDialogs;
    TGlobalObjects globals(setup);
    // The same callback goes to both the startup sequence and the forms, so either one can free
    // the globals on its own exit path.
    const auto freeGlobalObjects = [&globals] { globals.FreeAll(); };

    TStartupSequence startup(StartupSteps(globals), freeGlobalObjects);
    if (!startup.RunSteps()) {
        return startup.exitStatus();
    }
    TApplicationForms forms(freeGlobalObjects);
    forms.CreateForms(FormCreations());
    startup.FinishSplash();

    // While a save waits for another program's save of the same file, the main window says what
    // it waits for and paints; the user's input waits with the save, so that no click starts
    // another save meanwhile.
    const ScopedSaveHooks saveHooks;

    UF_Main->show();
    std::shared_ptr<void> handOver = ListenForHandOvers(*UF_Main);
    bool ok = false;
    // The window closes automatically only when the variable parses as an integer of at least 0.
    // For example, 0 closes it on the first pass of the event loop.
    const int autoCloseMs = qEnvironmentVariableIntValue("OVIK_KRV_TESSEL_AUTOCLOSE_MS", &ok);
    if (ok && autoCloseMs >= 0) {
        QTimer::singleShot(autoCloseMs, UF_Main, [] { UF_Main->close(); });
    }
    const int status = QApplication::exec();
    // The hand-over listener was set up on UF_Main, so it is released while that window still
    // exists.
    handOver.reset();
    // The windows are deleted here while saveHooks is still installed. The destructor's later call
    // finds the list empty.
    forms.DestroyForms();
    return status;
}
