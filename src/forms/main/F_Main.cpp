// The main window's construction, lifetime and the view the controller drives.
#include "forms/main/F_Main.h"

#include "engine/ovProcess.h"
#include "excel/ovXL.h"
#include "forms/FormMetrics.h"
#include "forms/MainIcons.h"
#include "forms/SlotGuard.h"
#include "forms/browse/F_BrowseFile.h"
#include "forms/main/DroppedFiles.h"
#include "forms/main/F_Main_Status.h"
#include "forms/main/MainAdapters.h"
#include "forms/main/MainWindowHandOver.h"
#include "forms/main/MainWindowKeys.h"
#include "forms/tabs/BalloonHint.h"
#include "forms/tabs/TabInputGuards.h"
#include "forms/tabs/Tab_DSF.h"
#include "forms/tabs/Tab_DSM.h"
#include "forms/tabs/Tab_PD.h"
#include "forms/tabs/Tab_SCF.h"
#include "forms/tabs/Tab_SCO.h"
#include "model/ovDF.h"
#include "model/ovDV.h"
#include "platform/Format.h"
#include "services/SheetLimits.h"
#include "services/StdDlg.h"
#include "services/StrUtils.h"
#include "services/TextIds.h"
#include "services/ovUIL.h"
#include "services/ovUP.h"
#include "services/ovWM.h"
#include "services_ui/Splash.h"
#include "services_ui/Startup.h"
#include "services_ui/WindowFrame.h"
#include "services_ui/WindowGeometry.h"
#include "services_ui/WorkArea.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWindowStateChangeEvent>

using platform::Format;

// Global pointer to the main window. The destructor clears it only while it still points at this
// window.
TUF_Main* UF_Main = nullptr;

namespace {

// Floor of the default outer size in FitMinimumSize. The work area then bounds it, so on a small
// screen the work area wins.
constexpr int kDefaultWidth = 811;
constexpr int kDefaultHeight = 627;
// Splitter position used when the geometry slot holds none (-1) or there is no slot. It is then
// clamped to the list panel's range, so with a 200 px minimum the 180 becomes 200.
constexpr int kSplitterPreset = 180;

// Function-local static: one set of program dialogues, built on the first call and shared by every
// window built after it.
TProgramDialogs& ProgramDialogs() {
    static TProgramDialogs dialogs;
    return dialogs;
}

// Caption for a text id, passed through Framed so menu, tab and button captions take the same
// form.
QString FramedText(int textId) {
    return Framed(UIT(textId));
}

} // namespace

// The order of steps matters. The glyphs exist before the actions, tabs and buttons that use them.
// The controller exists before any connection that calls into it. Every control is built before
// ApplyGeometrySlot measures them. Controller->Create runs last, once tabs, command line files and
// callbacks are in place.
TUF_Main::TUF_Main(QWidget* parent) : QMainWindow(parent) {
    SplashStatus(19);
    setWindowTitle(QStringLiteral("Ovik KRV Tessel"));
    IL_Main_16 = MainImageList();
    Dialogs = ProgramDialogs().dialogs();
    Controller = std::make_unique<TMainController>(*this, Dialogs);
    BH_Main = std::make_unique<TBalloonHint>();
    InputGuardsOfTabs = std::make_unique<TTabInputGuards>(*BH_Main, [](const QString& path) {
        // Row limit of the sheet format for the path. Without a spreadsheet service the limit
        // falls back to 65536 rows.
        return XL != nullptr ? SheetGrid(XL->getVersion(), path).Rows : 65536;
    });
    QFont font = this->font();
    ApplyIconTitleFont(font);
    setFont(font);

    BuildActions();
    BuildMenus();
    BuildToolBar();
    BuildCentre();
    SB_Main = new TMainStatusBar(this);
    setStatusBar(SB_Main);
    PB_Main = SB_Main->progressBar();
    // The tool bar's captions count in the window's minimum height.
    ApplyPreferences();
    // Needs the built and polished controls, because it sets the minimum size from their size
    // hints.
    ApplyGeometrySlot();
    // The recent files menus are filled only after the window has registered as their menu.
    if (MRUs != nullptr) {
        MRUs->setMenu(this);
        MRUs->RefreshMenu();
    }
    // Application-wide filter: eventFilter sees every object's events and keeps those of this
    // window's widgets. The destructor removes it before anything else.
    qApp->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this,
            [this] { GuardSlot([this] { UpdateEditActions(); }); });
    // Records whether the clipboard holds text for the edit actions. It is called once below so
    // the state is right before the first clipboard change.
    auto clipboardChanged = [this] {
        const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
        ClipboardHasText = mime != nullptr && mime->hasText();
        UpdateEditActions();
    };
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this,
            [clipboardChanged] { GuardSlot(clipboardChanged); });
    clipboardChanged();

    // The controller takes the pages through their IMainTab side, in the same order as the tabs in
    // the tab widget.
    std::array<IMainTab*, TabCount> tabs{};
    for (int i = 0; i < TabCount; ++i) {
        tabs[static_cast<size_t>(i)] = Pages[static_cast<size_t>(i)];
    }
    Controller->setTabs(tabs);
    Controller->setCommandLine(CommandLineDataFiles());
    if (Process != nullptr) {
        // The destructor clears this callback, so the process never calls into a destroyed window.
        Process->setOnCutOffDateMoved([this] { Controller->CutOffDateMoved(); });
    }
    setCfgErrTarget(this);
    // Drops is left empty without a data file, and FileDragEvent then lets drags through to the
    // controls.
    if (DF != nullptr) {
        Drops = std::make_unique<TDroppedFiles>(*this, *DF, DV);
    }
    GuardSlot([this] { Controller->Create(); });
}

// Events and signals are cut first so no slot runs on a half-destroyed window. Each service
// registration is cleared only while it still names this window.
TUF_Main::~TUF_Main() {
    qApp->removeEventFilter(this);
    disconnect(qApp, nullptr, this, nullptr);
    disconnect(QGuiApplication::clipboard(), nullptr, this, nullptr);
    // The focus leaves the controls while the window is whole: their focus-out handlers call
    // back into it.
    hide();
    if (Process != nullptr) {
        Process->setOnCutOffDateMoved({});
    }
    if (MRUs != nullptr) {
        MRUs->setMenu(nullptr);
    }
    if (DF != nullptr) {
        DF->setView(nullptr);
    }
    if (MainWindow() == this) {
        setMainWindow(nullptr);
    }
    if (CfgErrTarget() == this) {
        setCfgErrTarget(nullptr);
    }
    if (UF_Main == this) {
        UF_Main = nullptr;
    }
}

bool TUF_Main::IsBusy() const {
    return Controller->getBusy();
}

// Hand-over busy is kept apart from the controller's own busy state, which IsBusy reports.
void TUF_Main::SetBusy(bool busy) {
    Controller->setHandOverBusy(busy);
}

bool TUF_Main::IsOtherFormActive() {
    return OtherWindowActive(this, UF_BrowseFile);
}

void TUF_Main::BringToFront() {
    BringWindowToFront(this);
}

bool TUF_Main::ChooseHandedOverFile(QString& path) {
    return Controller->ChooseHandedOverFile(path);
}

void TUF_Main::StoreCurrentTab() {
    Controller->StoreCurrentTab();
}

void TUF_Main::ShowOpenedDataFile() {
    Controller->AfterOpen();
}

// The window keeps its own copy of the dialogues and passes them to the controller as well.
void TUF_Main::setDialogs(const TMainDialogs& dialogs) {
    Dialogs = dialogs;
    Controller->setDialogs(dialogs);
}

void TUF_Main::GoToCfgErr(int n) {
    GuardSlot([this, n] { Controller->GoToCfgErr(n); });
}

// The window's minimum holds the list panel and the tallest and widest tab (the filter tab's
// row of buttons with their gaps, every tab's caption in the strip) under the menu and the tool
// bar as the preferences show it; its default size also lets the list widen to its limit and
// shows the filter grid's columns whole. The slot's sizes are outer sizes, frame included.
QSize TUF_Main::FitMinimumSize() {
    // The controls take their style's sizes before they are measured.
    ensurePolished();
    const int listMinimum = ListPanelMinimumWidth();
    // Upper limit of the list panel. Integer arithmetic gives 200 → 300 and 201 → 301.
    const int listMaximum = listMinimum * 3 / 2;
    // Frame width on both sides of the tab area.
    const int frame = 2 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
    const int besideTabs = frame + listMinimum + Spl_Main->handleWidth();
    // The tab bar's full size hint counts too, so every tab's caption fits in the strip.
    const int tabs =
        std::max(PC_Main->minimumSizeHint().width(), PC_Main->tabBar()->sizeHint().width());
    // A minimum larger than the work area is lowered to it.
    const QSize minimum = QSize(besideTabs + tabs, minimumSizeHint().height())
                              .boundedTo(ClientSizeOf(this, workArea().rect().size()));
    setMinimumSize(minimum);
    Pnl_SDs->setMinimumWidth(listMinimum);
    // The list panel may not be widened beyond one and a half times its minimum.
    Pnl_SDs->setMaximumWidth(listMaximum);

    // Index 4 is the filter tab, by the order set in BuildPages. If the cast fails, only the list
    // side counts.
    const auto* filter = dynamic_cast<const TTab_DSF*>(Pages[4]);
    const int filterWidth = besideTabs + (filter != nullptr ? filter->WholeGridWidth() : 0);
    // Example: a 700 px minimum with a 200 px list gives 700 + 100 = 800, unless the filter grid
    // needs more.
    const QSize preferred(std::max(minimum.width() + listMaximum - listMinimum, filterWidth),
                          minimum.height());
    // Outer size, at least 811 by 627 and then bounded by the work area.
    const QSize defaults = OuterSizeOf(this, preferred)
                               .expandedTo(QSize(kDefaultWidth, kDefaultHeight))
                               .boundedTo(workArea().rect().size());
    if (WMs != nullptr) {
        // Slot 1 of the window manager is this window's: geometry, splitter and maximised state
        // all go there.
        TovWM& slot = WMs->getItems(1);
        slot.setDefaultHeight(defaults.height());
        slot.setDefaultWidth(defaults.width());
        slot.setDefaultSplitterLeft(listMinimum);
    }
    return defaults;
}

void TUF_Main::ApplyGeometrySlot() {
    const QSize defaults = FitMinimumSize();
    const int listMinimum = ListPanelMinimumWidth();
    int splitterLeft = kSplitterPreset;
    if (WMs != nullptr) {
        TovWM& slot = WMs->getItems(1);
        // The stored geometry is applied and written back at once, so a slot that had no splitter
        // position gets the preset.
        ApplyWindowGeometry(slot, this, true);
        if (slot.getSplitterLeft() == -1) {
            slot.setSplitterLeft(kSplitterPreset);
        }
        WMs->Save(1);
        splitterLeft = slot.getSplitterLeft();
    } else {
        // Without stored geometry the window takes the default outer size, converted to a client
        // size.
        resize(ClientSizeOf(this, defaults));
    }
    splitterLeft = std::clamp(splitterLeft, listMinimum, listMinimum * 3 / 2);
    // The tab side takes the rest of the width, at least 1 px.
    Spl_Main->setSizes({splitterLeft, std::max(1, width() - splitterLeft)});
    ArrangeListButtons();
}

void TUF_Main::BuildPages() {
    PC_Main = new QTabWidget(this);
    PC_Main->setDocumentMode(true);
    // This order fixes each page's index. The captions, the images, the controller's page indexes
    // and FitMinimumSize's index 4 all depend on it.
    Pages = {new TTab_PD(*this, PC_Main), new TTab_SCF(*this, PC_Main),
             new TTab_SCO(*this, PC_Main), new TTab_DSM(*this, PC_Main),
             new TTab_DSF(*this, PC_Main)};
    // Text ids of the tab captions, in page order.
    static constexpr int kCaptions[TabCount] = {76, 94, 119, 159, 168};
    static constexpr int kImages[TabCount] = {imgTabPD, imgTabSCF, imgTabSCO, imgTabDSM, imgTabDSF};
    for (int i = 0; i < TabCount; ++i) {
        PC_Main->addTab(Pages[static_cast<size_t>(i)], IL_Main_16.value(kImages[i]),
                        FramedText(kCaptions[i]));
    }
    // Only user-driven page changes reach the controller, because ShowPage blocks this signal.
    connect(PC_Main, &QTabWidget::currentChanged, this,
            [this](int index) { GuardSlot([this, index] { Controller->PageChanged(index); }); });
}

void TUF_Main::BuildCentre() {
    using namespace formmetrics;
    BuildPages();
    BBtn_Process = new QPushButton(FramedText(191), this);
    BBtn_Process->setIcon(IL_Main_16.value(imgProcess));
    BBtn_Process->setToolTip(UIT(txt::ProcessSelectedKRVDefinition) + QLatin1Char('\n') +
                             UIT(txt::ShortcutAltP));
    // Fixed size, so the Process row keeps one height. The panel's fixed height below adds 12 px
    // around it.
    BBtn_Process->setFixedSize(ScaledWidth(80), BitButtonHeight());
    connect(BBtn_Process, &QPushButton::clicked, this,
            [this] { GuardSlot([this] { Controller->XferData(); }); });

    auto* processPanel = new QWidget(this);
    processPanel->setFixedHeight(BitButtonHeight() + 12);
    auto* bevel = new QFrame(processPanel);
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Sunken);
    auto* processRow = new QHBoxLayout();
    processRow->setContentsMargins(0, 0, 8, 0);
    // The stretch pushes the button to the right edge, 8 px in from it.
    processRow->addStretch(1);
    processRow->addWidget(BBtn_Process);
    auto* processLayout = new QVBoxLayout(processPanel);
    processLayout->setContentsMargins(0, 0, 0, 0);
    processLayout->setSpacing(0);
    processLayout->addWidget(bevel);
    processLayout->addLayout(processRow, 1);

    auto* tabsPanel = new QWidget(this);
    auto* tabsLayout = new QVBoxLayout(tabsPanel);
    tabsLayout->setContentsMargins(0, 0, 0, 0);
    tabsLayout->setSpacing(0);
    tabsLayout->addWidget(PC_Main, 1);
    tabsLayout->addWidget(processPanel);

    Spl_Main = new QSplitter(Qt::Horizontal, this);
    Spl_Main->setHandleWidth(2);
    // Neither side can be dragged to nothing. On a window resize only the tab side grows, because
    // of the stretch factors.
    Spl_Main->setChildrenCollapsible(false);
    Spl_Main->addWidget(BuildDefinitionPanel());
    Spl_Main->addWidget(tabsPanel);
    Spl_Main->setStretchFactor(0, 0);
    Spl_Main->setStretchFactor(1, 1);
    // Dragging the splitter changes the list panel's width, so its buttons are laid out again.
    connect(Spl_Main, &QSplitter::splitterMoved, this,
            [this] { GuardSlot([this] { ArrangeListButtons(); }); });

    auto* topBevel = new QFrame(this);
    topBevel->setFrameShape(QFrame::HLine);
    topBevel->setFrameShadow(QFrame::Sunken);
    auto* centre = new QWidget(this);
    auto* layout = new QVBoxLayout(centre);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(topBevel);
    layout->addWidget(Spl_Main, 1);
    setCentralWidget(centre);

    // Keyboard order: the list and its buttons, then the tabs and the Process button.
    QWidget* previous = LB_SDs;
    for (QPushButton* button : ListButtons) {
        setTabOrder(previous, button);
        previous = button;
    }
    setTabOrder(previous, PC_Main);
    setTabOrder(PC_Main, BBtn_Process);
}

// ---- Lifetime events ----

bool TUF_Main::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate) {
        GuardSlot([this] {
            // An activation inside a command (its own dialogue closing) is not the user coming
            // back to the window: the command is still under way.
            if (!Controller->getBusy()) {
                Controller->Activate();
            }
        });
    }
    return QMainWindow::event(event);
}

void TUF_Main::closeEvent(QCloseEvent* event) {
    // The close is refused unless CloseQuery agrees. Only then is the geometry saved and the event
    // accepted.
    event->ignore();
    GuardSlot([this, event] {
        if (!Controller->CloseQuery()) {
            return;
        }
        if (WMs != nullptr) {
            TovWM& slot = WMs->getItems(1);
            CaptureWindowGeometry(slot, this, true);
            // The list panel's width is stored as the splitter position that ApplyGeometrySlot
            // restores and clamps.
            slot.setSplitterLeft(Pnl_SDs->width());
            WMs->Save(1);
        }
        event->accept();
        QCoreApplication::processEvents();
    });
}

void TUF_Main::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    GuardSlot([this] {
        BH_Main->Hide();
        // The list buttons are laid out again to the new width.
        ArrangeListButtons();
    });
}

void TUF_Main::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    GuardSlot([this] { BH_Main->Hide(); });
}

void TUF_Main::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange) {
        GuardSlot([this] { BH_Main->Hide(); });
    } else if (event->type() == QEvent::WindowStateChange) {
        // The cast holds because the event type was checked first.
        GuardSlot([this, event] { TrackMaximised(static_cast<QWindowStateChangeEvent*>(event)); });
    }
}

void TUF_Main::TrackMaximised(const QWindowStateChangeEvent* change) {
    MaximiseState.Changed(this, change);
    // Minimising records whether the window was maximised: it is restored and saved so.
    if (isMinimized() && !change->oldState().testFlag(Qt::WindowMinimized) && WMs != nullptr) {
        // Only the change into minimised records the state; later state changes while minimised do
        // not.
        WMs->getItems(1).setWasMaximised(MaximiseState.IsMaximised(this));
    }
}

void TUF_Main::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Placed with a frame not yet its own (its first showing): its frame goes where the
    // placement meant it to be.
    // (A show event of the window system, as after a restore from minimised, places nothing.)
    if (!event->spontaneous()) {
        // The position is taken now and reapplied to the outer frame once the window system has
        // framed the window.
        const QRect placed = OuterRectOf(this);
        WhenFramed(this, [this, placed] { GuardSlot([&] { PlaceOuter(this, placed); }); });
    }
}

bool TUF_Main::eventFilter(QObject* watched, QEvent* event) {
    // With hints turned off, every tooltip event in the application is swallowed.
    if (event->type() == QEvent::ToolTip && !HintsShown) {
        return true;
    }
    // The edit commands follow what the user did to the focused control (a selection made,
    // text typed, another cell of a grid chosen).
    if ((event->type() == QEvent::KeyRelease || event->type() == QEvent::MouseButtonRelease) &&
        watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == this) {
        GuardSlot([this] { UpdateEditActions(); });
    }
    // The checks run in order. Page stepping by key, then F2 on the list, then file drags each
    // consume the event. The edit action update above never consumes it.
    if (StepPagesByKey(*PC_Main, watched, event)) {
        return true;
    }
    if (watched == LB_SDs && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_F2) {
        GuardSlot([this] { Controller->ListRenameKey(); });
        return true;
    }
    if (FileDragEvent(watched, event)) {
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

bool TUF_Main::FileDragEvent(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop) {
        return false;
    }
    // Files dropped anywhere on the window open as data files: an edit box under the pointer
    // must not take them as text.
    auto* widget = qobject_cast<QWidget*>(watched);
    auto* drag = static_cast<QDropEvent*>(event);
    if (widget == nullptr || widget->window() != this || Drops == nullptr ||
        LocalPathsOfUrls(drag->mimeData()->urls()).isEmpty()) {
        return false;
    }
    GuardSlot([&] {
        const bool taken =
            type == QEvent::Drop ? Drops->Drop(drag->mimeData()) : Drops->Accepts(drag->mimeData());
        if (taken) {
            drag->acceptProposedAction();
        } else {
            drag->ignore();
        }
    });
    return true;
}

// ---- Services of the window ----

void TUF_Main::RestoreFromMinimised() {
    // The window comes back maximised when the slot recorded that it was maximised as it was
    // minimised.
    RestoreWindowFromMinimised(this, WMs != nullptr && WMs->getItems(1).getWasMaximised());
}

void TUF_Main::ProgressStart(int maximum) {
    // A negative maximum becomes 0. A 0 to 0 range makes QProgressBar show a busy indicator
    // instead of steps.
    PB_Main->setRange(0, std::max(0, maximum));
    PB_Main->setValue(0);
    PB_Main->show();
}

void TUF_Main::ProgressStep() {
    // The value never passes the maximum. A value below 0, as QProgressBar reports after reset,
    // counts as 0.
    PB_Main->setValue(std::min(PB_Main->maximum(), std::max(0, PB_Main->value()) + 1));
    // Painted at once, because a long step may not return to the event loop.
    PB_Main->repaint();
}

void TUF_Main::ProgressEnd() {
    PB_Main->hide();
    PB_Main->setValue(0);
}

void TUF_Main::SetProcessEnabled(bool enabled) {
    BBtn_Process->setEnabled(enabled);
}

void TUF_Main::SetDataFileStatus(const TDataFileStatus& status) {
    SB_Main->setDataFileText(status.Text);
    SB_Main->setModified(status.Modified);
    // The menu item and the tool bar button for Save are kept in step.
    action(QStringLiteral("MI_File_Save"))->setEnabled(status.SaveEnabled);
    action(QStringLiteral("TBtn_File_Save"))->setEnabled(status.SaveEnabled);
    action(QStringLiteral("MI_File_SaveAs"))->setEnabled(status.SaveAsEnabled);
    action(QStringLiteral("MI_File_Close"))->setEnabled(status.CloseEnabled);
}

void TUF_Main::ShowPage(int index) {
    // The change comes from the controller, so currentChanged is blocked and PageChanged is not
    // called back.
    const QSignalBlocker blocker(PC_Main);
    PC_Main->setCurrentIndex(index);
}

void TUF_Main::FocusPages() {
    // Focus is set only when the tabs can take it.
    if (PC_Main->isEnabled() && PC_Main->isVisible()) {
        PC_Main->setFocus();
    }
}

void TUF_Main::HideBalloon() {
    BH_Main->Hide();
}

IBalloonHint& TUF_Main::Balloon() {
    return *BH_Main;
}

TTabInputGuards& TUF_Main::InputGuards() {
    return *InputGuardsOfTabs;
}

// The data file is marked modified before the status is refreshed, so the status shows it.
void TUF_Main::DataFileChanged() {
    if (DF != nullptr) {
        DF->setModified(true);
    }
    Controller->UpdateDataFileStatus();
}

void TUF_Main::GoToField(int pageIndex, int fieldId) {
    Controller->GoToTabField(pageIndex, fieldId, 0);
    // Field id 0 names no field, so the tab strip takes the focus.
    if (fieldId == 0) {
        FocusPages();
    }
}

// Imports may nest. Each one holds a busy scope, and the window is enabled again only when the
// last scope ends.
void TUF_Main::BeginImport() {
    ImportScopes.push_back(std::make_unique<TMainController::TBusyScope>(*Controller));
    SetWindowEnabled(false);
}

void TUF_Main::EndImport() {
    // An EndImport with no open import does nothing except enable the window.
    if (!ImportScopes.empty()) {
        ImportScopes.pop_back();
    }
    if (ImportScopes.empty()) {
        SetWindowEnabled(true);
    }
}

void TUF_Main::SetDragAccept(bool accept) {
    setAcceptDrops(accept);
}

void TUF_Main::SetWindowEnabled(bool enabled) {
    setEnabled(enabled);
}

bool TUF_Main::IsMaximised() const {
    return isMaximized();
}

void TUF_Main::SetMaximised(bool maximised) {
    if (maximised) {
        showMaximized();
    } else {
        showNormal();
    }
}

void TUF_Main::RequestClose() {
    // The close goes through closeEvent, so CloseQuery can still refuse it.
    close();
}
