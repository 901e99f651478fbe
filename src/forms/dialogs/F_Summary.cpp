/*
 * Shows a project summary in a read-only grid above a row of command buttons, and keeps the
 * window's size, place and Auto Size switch in step with the user, the window manager and the
 * stored preferences. The constructor builds the widgets and restores the stored geometry, then
 * lays them out in a fixed order in which each step reads sizes the one before it set. Fill writes
 * a summary into the grid and fits its columns, and ShowSummary then runs the dialog modally.
 * Show, resize, move and state-change events decide whether a size came from the program or from
 * the user: program resizes pass through SetOuterGeometry, and a user's drag turns Auto Size off.
 * Closing by any route ends in done, which saves the geometry slot and the Auto Size preference.
 */
#include "forms/dialogs/F_Summary.h"

#include "controls/ovGrid.h"
#include "engine/SummaryGrid.h"
#include "engine/ovRF.h"
#include "engine/ovRH.h"
#include "forms/SlotGuard.h"
#include "forms/dialogs/F_SummaryCommands.h"
#include "platform/Format.h"
#include "services/MainWindow.h"
#include "services/ProgramTexts.h"
#include "services/Progress.h"
#include "services/StdDlg.h"
#include "services/StrUtils.h"
#include "services/TextIds.h"
#include "services/ovAD.h"
#include "services/ovUIL.h"
#include "services/ovUP.h"
#include "services/ovWM.h"
#include "services_ui/Splash.h"
#include "services_ui/TextMetrics.h"
#include "services_ui/WindowFrame.h"
#include "services_ui/WindowGeometry.h"
#include "services_ui/WorkArea.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyle>
#include <QTabBar>
#include <QToolButton>

#include <algorithm>

// The destructor clears this pointer only while it still names the dialog being destroyed, so it
// never keeps pointing at this dialog once it is gone.
TUF_Summary* UF_Summary = nullptr;

namespace {

// The index of this window's geometry slot in WMs; Slot(), the constructor, FormActivate and done
// all read and save the same slot through it.
constexpr int kSlot = 8;
constexpr int kDefaultWidth = 800;
constexpr int kDefaultHeight = 600;
constexpr int kTabImage = 57;
// The height of the sunken line across the top; PlaceChildren starts the tab page just below it,
// and Sizes reports it to the size arithmetic.
constexpr int kBevelHeight = 4;

// A hint: its description and its shortcut text on the next line.
QString Hint(int description) {
    // Callers pass the id of the description, never of the shortcut, because the text with the
    // next id is always appended as the second line.
    return UIT(description) + QLatin1Char('\n') + UIT(description + 1);
}

// Yields null when WMs is not set, and every caller checks for that before it reads or saves
// geometry, so the dialog still works with its default size.
TovWM* Slot() {
    return WMs != nullptr ? &WMs->getItems(kSlot) : nullptr;
}

// QIcon::fromTheme returns the style's standard icon when the theme has no icon of that name, so
// each button always gets a picture.
QIcon Glyph(const char* themeName, QStyle::StandardPixmap fallback) {
    return QIcon::fromTheme(QLatin1String(themeName),
                            QApplication::style()->standardIcon(fallback));
}

} // namespace

TUF_Summary::TUF_Summary(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint) {
    SplashStatus(txt::InitialisingSummaryForm);
    setModal(true);

    Bvl_Summary_T = new QFrame(this);
    Bvl_Summary_T->setFrameShape(QFrame::HLine);
    Bvl_Summary_T->setFrameShadow(QFrame::Sunken);
    PC_Summary = new QWidget(this);
    TS_ProjectSummary = new QTabBar(PC_Summary);
    TS_ProjectSummary->setDocumentMode(true);
    TS_ProjectSummary->setDrawBase(false);
    // A single tab with no text yet; SetCaptions gives tab 0 its text and setGlyphList gives it
    // its icon.
    TS_ProjectSummary->addTab(QString());
    SG_ProjectSummary = new TovGrid(PC_Summary);
    Pnl_Summary_BBtn = new QWidget(this);
    SBtn_AutoSize = new QToolButton(Pnl_Summary_BBtn);
    SBtn_AutoSize->setCheckable(true);
    SBtn_AutoSize->setAutoRaise(true);
    SBtn_AutoSize->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    SBtn_AutoSize->setIcon(Glyph("zoom-fit-best", QStyle::SP_TitleBarNormalButton));
    BBtn_Copy = new QPushButton(Pnl_Summary_BBtn);
    BBtn_Copy->setIcon(Glyph("edit-copy", QStyle::SP_FileDialogContentsView));
    BBtn_OpenDSF = new QPushButton(Pnl_Summary_BBtn);
    BBtn_OpenDSF->setIcon(Glyph("x-office-spreadsheet", QStyle::SP_FileIcon));
    BBtn_OpenOF = new QPushButton(Pnl_Summary_BBtn);
    BBtn_OpenOF->setIcon(Glyph("document-open", QStyle::SP_DialogOpenButton));
    BBtn_Close = new QPushButton(Pnl_Summary_BBtn);
    BBtn_Close->setIcon(Glyph("window-close", QStyle::SP_DialogCloseButton));
    // With autoDefault off, a push button does not become the default button when it takes focus,
    // so Enter does not fire whichever button last had focus.
    for (QPushButton* b : {BBtn_Copy, BBtn_OpenDSF, BBtn_OpenOF, BBtn_Close}) {
        b->setAutoDefault(false);
    }

    // Each button's handler runs inside GuardSlot, as every event handler and override of this
    // dialog does.
    connect(SBtn_AutoSize, &QToolButton::clicked, this,
            [this] { GuardSlot([&] { SBtn_AutoSizeClick(); }); });
    connect(BBtn_Copy, &QPushButton::clicked, this,
            [this] { GuardSlot([&] { BBtn_CopyClick(); }); });
    connect(BBtn_OpenDSF, &QPushButton::clicked, this,
            [this] { GuardSlot([&] { BBtn_OpenDSFClick(); }); });
    connect(BBtn_OpenOF, &QPushButton::clicked, this,
            [this] { GuardSlot([&] { BBtn_OpenOFClick(); }); });
    connect(BBtn_Close, &QPushButton::clicked, this,
            [this] { GuardSlot([&] { BBtn_CloseClick(); }); });

    // The defaults are put on the slot before ApplyWindowGeometry applies it, and the slot is
    // saved at once; with no slot the window simply takes 800 by 600.
    if (TovWM* slot = Slot()) {
        slot->setDefaultHeight(kDefaultHeight);
        slot->setDefaultWidth(kDefaultWidth);
        ApplyWindowGeometry(*slot, this, true);
        WMs->Save(kSlot);
    } else {
        resize(kDefaultWidth, kDefaultHeight);
    }
    // The stored preference presses the button through SetAutoSizeDown, which raises Updating so
    // that SBtn_AutoSizeClick ignores the change.
    SetAutoSizeDown(UP != nullptr && UP->getAutoSizeSummary());
    // The order matters: LayoutGrid sets the font and TwoLineRow that ScaleControls uses;
    // ScaleControls fixes the button widths and panel height that PositionControls, CalcMinSize
    // (through Sizes) and PlaceChildren read.
    SetCaptions();
    SetHints();
    LayoutGrid();
    ScaleControls();
    PositionControls();
    CalcMinSize();
    SetFormCaption();
    PlaceChildren();
}

TUF_Summary::~TUF_Summary() {
    if (UF_Summary == this) {
        UF_Summary = nullptr;
    }
}

// The list is kept by pointer, not copied. The tab gets an icon only when the list has an entry at
// index kTabImage; otherwise it keeps none.
void TUF_Summary::setGlyphList(const QList<QIcon>* glyphs) {
    Glyphs = glyphs;
    if (Glyphs != nullptr && kTabImage < Glyphs->size()) {
        TS_ProjectSummary->setTabIcon(0, Glyphs->at(kTabImage));
    }
}

void TUF_Summary::SetCaptions() {
    TS_ProjectSummary->setTabText(0, Framed(UIT(txt::ProjectSummary)));
    SBtn_AutoSize->setText(Framed(UIT(txt::AutoSize_364)));
    BBtn_Copy->setText(Framed(UIT(txt::CopyToClipboard)));
    BBtn_OpenDSF->setText(Framed(UIT(txt::OpenDataSourceFile)));
    BBtn_OpenOF->setText(Framed(UIT(txt::OpenOutputFile)));
    BBtn_Close->setText(Framed(UIT(txt::Close_368)));
}

void TUF_Summary::SetHints() {
    SBtn_AutoSize->setToolTip(UIT(txt::EnableToAutomaticallyResizeForm_1263));
    BBtn_OpenDSF->setToolTip(Hint(txt::OpenDataSourceFile_1266));
    BBtn_OpenOF->setToolTip(Hint(txt::OpenOutputFile_1268));
    BBtn_Close->setToolTip(Hint(txt::CloseSummaryForm));
}

// The dialog, the tab page and so the grid share the icon-title font. The grid shows only cells:
// it has no gutter, no header and no selection, and it cannot be edited.
void TUF_Summary::LayoutGrid() {
    QFont f = font();
    ApplyIconTitleFont(f);
    setFont(f);
    PC_Summary->setFont(f);

    TovGrid& g = *SG_ProjectSummary;
    g.setColCount(TovSummaryGrid::ColCount);
    g.setRowCount(TovSummaryGrid::RowCount);
    g.setDefaultColWidth(110);
    g.setDefaultRowHeight(17);
    g.setGridReadOnly(true);
    g.setGutterKind(gkNone);
    g.setGutterWidth(0);
    g.setHeaderHeight(0);
    g.setShowHeader(false);
    g.setShowSelection(false);
    g.setUnUsedColor(clBtnFace);
    QFont titles(QStringLiteral("Tahoma"));
    titles.setPixelSize(11);
    g.setGutterFont(titles);
    g.setHeaderFont(titles);
    g.setHomeFont(titles);

    // The layout comes from the Project Summary report tables; the fields' colours come with
    // each run.
    TovSummaryGrid layout;
    // Without both report tables, the default-constructed layout is used for merging and
    // rendering.
    if (PS_RHs != nullptr && PS_RFs != nullptr) {
        layout.Layout(*PS_RHs, *PS_RFs);
    }
    for (const TovSummaryMerge& m : layout.merges()) {
        g.MergeCells(m.Col1, m.Row1, m.Col2, m.Row2);
    }
    // Rendering the bare layout gives every cell its style before any run is filled in; TwoLineRow
    // stays 0 when the layout names no two-line row, since rows count from 1.
    Render(layout);
    TwoLineRow = layout.twoLineRow();
}

// Rows and columns count from 1. Every cell's style and text are overwritten, so each render fully
// replaces what the previous one left.
void TUF_Summary::Render(const TovSummaryGrid& summary) {
    TovGrid& g = *SG_ProjectSummary;
    for (int r = 1; r <= TovSummaryGrid::RowCount; ++r) {
        for (int c = 1; c <= TovSummaryGrid::ColCount; ++c) {
            const TovSummaryCell& cell = summary.cell(c, r);
            g.setCellColor(c, r, cell.Style.Color);
            g.setCellFontColor(c, r, cell.Style.FontColor);
            g.setCellFontBold(c, r, cell.Style.FontBold);
            g.setCellEllipsifyPath(c, r, cell.Style.EllipsifyPath);
            g.setCellEllipsifyText(c, r, cell.Style.EllipsifyText);
            g.setCellGridLineTopColor(c, r, cell.Style.GridLineTopColor);
            g.setCellGridLineLeftColor(c, r, cell.Style.GridLineLeftColor);
            g.setCellGridLineBottomColor(c, r, cell.Style.GridLineBottomColor);
            g.setCellGridLineRightColor(c, r, cell.Style.GridLineRightColor);
            g.setCellHorAlign(c, r, cell.Style.HorAlign);
            g.setCells(c, r, cell.Text);
        }
    }
}

void TUF_Summary::ScaleControls() {
    TovGrid& g = *SG_ProjectSummary;
    // The same DlgTextHeight + 4 is reported as RowHeight by Sizes, so the two must change
    // together or the fitted heights will be wrong.
    g.setDefaultRowHeight(DlgTextHeight + 4);
    if (TwoLineRow > 0) {
        g.setRowWordWrap(TwoLineRow, true);
        g.AdjustRowHeight(TwoLineRow, false);
    }
    // Each button is at least as wide as its glyph and caption need.
    const auto scale = [](QWidget* button, int baseWidth, int height) {
        button->setFixedSize(
            std::max(MulDiv(baseWidth, DlgAvgCharWidth, 6), button->sizeHint().width()), height);
    };
    scale(SBtn_AutoSize, 80, DlgTextHeight + DlgSBtnMargin);
    const int height = DlgTextHeight + DlgBBtnMargin;
    scale(BBtn_Copy, 130, height);
    scale(BBtn_OpenDSF, 150, height);
    scale(BBtn_OpenOF, 130, height);
    scale(BBtn_Close, 80, height);
    // The buttons sit at y 6, so adding 12 leaves 6 pixels above and below them.
    Pnl_Summary_BBtn->setFixedHeight(BBtn_Close->height() + 12);
}

void TUF_Summary::PositionControls() {
    // The first four buttons line up from x 8 with 8-pixel gaps. Close is placed on its own
    // against the right edge, because that edge moves with every resize.
    SBtn_AutoSize->move(8, 6);
    QWidget* left = SBtn_AutoSize;
    for (QPushButton* b : {BBtn_Copy, BBtn_OpenDSF, BBtn_OpenOF}) {
        b->move(left->x() + left->width() + 8, 6);
        left = b;
    }
    PositionCloseButton();
}

void TUF_Summary::PositionCloseButton() {
    BBtn_Close->move(Pnl_Summary_BBtn->width() - BBtn_Close->width() - 8, 6);
}

// TabHeight adds 8 to the measured height of the tab caption. ButtonsWidth adds up all five
// buttons as ScaleControls sized them, so Sizes gives correct values only after ScaleControls has
// run.
TSummarySizes TUF_Summary::Sizes() const {
    const QMargins frame = FrameMarginsOf(this);
    TSummarySizes s;
    s.FrameWidth = frame.left() + frame.right();
    s.FrameHeight = frame.top() + frame.bottom();
    s.Bevel = kBevelHeight;
    s.TabHeight =
        textMeasurer().textHeight(TS_ProjectSummary->font(), TS_ProjectSummary->tabText(0)) + 8;
    s.RowHeight = DlgTextHeight + 4;
    s.ButtonPanel = Pnl_Summary_BBtn->height();
    s.ButtonsWidth = SBtn_AutoSize->width() + BBtn_Copy->width() + BBtn_OpenDSF->width() +
                     BBtn_OpenOF->width() + BBtn_Close->width();
    return s;
}

// AutoMinWidth and AutoMinHeight are kept so that UserGeometryChanged can release Auto Size when
// the window is left smaller than these.
void TUF_Summary::CalcMinSize() {
    const TSummarySizes s = Sizes();
    AutoMinWidth = SummaryMinWidth(s);
    AutoMinHeight = SummaryMinHeight(s);
    SetOuterMinimumSize(this, QSize(AutoMinWidth, AutoMinHeight));
}

QRect TUF_Summary::outerRect() const {
    return OuterRectOf(this);
}

// The children follow the client area: the bevel on top, the button panel at the bottom, and
// between them the tab and the grid with 4 pixels around it.
void TUF_Summary::PlaceChildren() {
    // Worked case: with h 600 and a panel of 40, the page is 556 high; with a tab height of 21 the
    // grid starts at 27 and is 525 high (556 − 27 − 4). The std::max calls keep the sizes from
    // going negative in a tiny window.
    const int w = width();
    const int h = height();
    const int panel = Pnl_Summary_BBtn->height();
    Bvl_Summary_T->setGeometry(0, 0, w, kBevelHeight);
    PC_Summary->setGeometry(0, kBevelHeight, w, std::max(0, h - kBevelHeight - panel));
    const int tabHeight = Sizes().TabHeight;
    TS_ProjectSummary->setGeometry(2, 2, TS_ProjectSummary->sizeHint().width(), tabHeight);
    const int gridTop = 2 + tabHeight + 4;
    SG_ProjectSummary->setGeometry(4, gridTop, std::max(0, w - 8),
                                   std::max(0, PC_Summary->height() - gridTop - 4));
    Pnl_Summary_BBtn->setGeometry(0, h - panel, w, panel);
    PositionCloseButton();
    DropNeedlessScrollBars();
}

// Scroll bars the grid took while the window was smaller (the window manager applies a new size
// after the program asked for it) go once the grid holds its whole content: shown, they would
// take the room that makes them needed.
void TUF_Summary::DropNeedlessScrollBars() {
    TovGrid& g = *SG_ProjectSummary;
    const bool barsShown =
        g.horizontalScrollBar()->isVisible() || g.verticalScrollBar()->isVisible();
    // This runs only while the kind is ssBoth, so it does nothing during AutoSizeForm, which
    // switches the grid to ssNone until it has finished placing the window. Setting ssNone and
    // then ssBoth again makes the grid decide its bars afresh.
    if (g.getScrollBarKind() == ssBoth && barsShown && g.width() >= g.CalcGridWidth() &&
        g.height() >= g.CalcGridHeight()) {
        g.setScrollBarKind(ssNone);
        g.setScrollBarKind(ssBoth);
    }
}

void TUF_Summary::SetFormCaption() {
    setWindowTitle(
        platform::Format(QStringLiteral(" %s: %s "), {kProgramName, UIT(txt::ProjectSummary)}));
}

void TUF_Summary::CentreOnWorkArea() {
    CentreWindowOnWorkArea(this);
}

bool TUF_Summary::isAutoSizeDown() const {
    return SBtn_AutoSize->isChecked();
}

bool TUF_Summary::isAutoSizeEnabled() const {
    return SBtn_AutoSize->isEnabled();
}

// Updating is raised only for the duration of setChecked, so a click handler reached through that
// change sees it and does nothing.
void TUF_Summary::SetAutoSizeDown(bool down) {
    Updating = true;
    SBtn_AutoSize->setChecked(down);
    Updating = false;
}

void TUF_Summary::Fill(const TovSummaryGrid& summary) {
    // The columns fit the figures and the captions; the texts of the merged fields (titles,
    // paths, the definition's description) are cut to the room the columns give them.
    Render(summary.WithoutAreaTexts());
    FitColumns();
    Render(summary);
}

void TUF_Summary::FitColumns() {
    TovGrid& g = *SG_ProjectSummary;
    // Column 1 keeps the width AutoSizeMergedCols gives it. Columns 2 onwards all take the widest
    // of them: for example, widths 90, 120 and 100 become 120 each.
    g.AutoSizeMergedCols(false);
    int widest = 0;
    for (int c = 2; c <= TovSummaryGrid::ColCount; ++c) {
        widest = std::max(widest, g.getColWidths(c));
    }
    for (int c = 2; c <= TovSummaryGrid::ColCount; ++c) {
        g.setColWidths(c, widest);
    }
}

int TUF_Summary::ShowSummary(const TovSummaryGrid& summary) {
    Fill(summary);
    // exec blocks until done is called; closing by Close, Esc or the close box all return mrClose.
    return exec();
}

void TUF_Summary::FormActivate() {
    RestoreMainFromMinimised();
    if (IProgress* p = Progress()) {
        p->Hide();
    }
    SetFormCaption();
    TovWM* slot = Slot();
    // A maximised window whose slot stores a window size of 0 is shown normal and centred.
    if (isMaximized() && slot != nullptr && slot->getWindowSize() == 0) {
        showNormal();
        CentreOnWorkArea();
    }
    TS_ProjectSummary->setCurrentIndex(0);
    BBtn_Copy->setToolTip(Hint(txt::CopyProjectSummaryToClipboard));
    // Auto Size cannot be used while the window is maximised. The preference is read again on each
    // activation, and the window is fitted only when the button is both enabled and down.
    SBtn_AutoSize->setEnabled(!isMaximized());
    SetAutoSizeDown(UP != nullptr && UP->getAutoSizeSummary());
    if (SBtn_AutoSize->isEnabled() && isAutoSizeDown()) {
        AutoSizeForm();
    }
    // The reset flag is cleared and saved right after centring, so only the first activation after
    // a reset centres the window.
    if (slot != nullptr && slot->getFormPositionReset()) {
        CentreOnWorkArea();
        slot->setFormPositionReset(false);
        WMs->Save(kSlot);
    }
    raise();
    activateWindow();
    if (PC_Summary->isEnabled()) {
        TS_ProjectSummary->setFocus();
    }
}

void TUF_Summary::AutoSizeForm() {
    TovGrid& g = *SG_ProjectSummary;
    // The grid is kept at ssNone while the fitted size is computed and the window is placed, then
    // set back to ssBoth. The width of the caption text is one of the inputs to the fitted width.
    g.setScrollBarKind(ssNone);
    const TSummarySizes s = Sizes();
    const int fittedHeight = SummaryFittedHeight(s, g.CalcGridHeight());
    const int fittedWidth =
        SummaryFittedWidth(s, CaptionTextWidth(windowTitle(), true, true), g.CalcGridWidth());
    const QSize outerMinimum = OuterSizeOf(this, minimumSize());
    // The plan gives the window rectangle, its minimum and the new auto minimums, all within the
    // work area; the auto minimums are what UserGeometryChanged later compares against.
    const TSummaryAutoSize plan = PlanSummaryAutoSize(outerRect(), outerMinimum, fittedWidth,
                                                      fittedHeight, workArea().rect());
    SetOuterGeometry(plan.Window, plan.Minimum);
    AutoMinWidth = plan.AutoMinWidth;
    AutoMinHeight = plan.AutoMinHeight;
    g.setScrollBarKind(ssBoth);
    PositionCloseButton();
}

void TUF_Summary::KeepInsideWorkArea() {
    const QRect outer = outerRect();
    // Using the current size as the fitted size leaves the plan only to move or shrink the window
    // so that it lies within the work area.
    const TSummaryAutoSize plan = PlanSummaryAutoSize(
        outer, OuterSizeOf(this, minimumSize()), outer.width(), outer.height(), workArea().rect());
    SetOuterGeometry(plan.Window, plan.Minimum);
}

// Auto Size fits the window to the grid; without it the window only stays inside the work area.
void TUF_Summary::FitAfterPlacing() {
    if (SBtn_AutoSize->isEnabled() && isAutoSizeDown()) {
        AutoSizeForm();
    } else {
        KeepInsideWorkArea();
    }
}

// Moves and sizes the window only where the place or size changed; these resizes are the
// program's, not the user's.
void TUF_Summary::SetOuterGeometry(const QRect& outer, const QSize& outerMinimum) {
    // The guard is a local object that lasts until the function returns, so both the minimum
    // change and the placing happen while it has registered the expected client size with Resizes.
    // The minimum is set first so that an old, larger minimum cannot clamp a smaller target.
    TProgramResize programResize(Resizes, ClientSizeOf(this, outer.size()));
    SetOuterMinimumSize(this, outerMinimum);
    PlaceOuter(this, outer);
}

void TUF_Summary::SBtn_AutoSizeClick() {
    // Only pressing the button fits the window; releasing it leaves the window as it is.
    if (!Updating && isAutoSizeDown()) {
        AutoSizeForm();
    }
}

void TUF_Summary::BBtn_CopyClick() {
    if (PC_Summary->isEnabled()) {
        TS_ProjectSummary->setFocus();
    }
    // Copies the whole grid, whatever cell is current.
    SG_ProjectSummary->CopyAllToClipboard();
}

void TUF_Summary::BBtn_OpenDSFClick() {
    TS_ProjectSummary->setFocus();
    OpenSummaryFile(TSummaryFile::DataSource);
}

void TUF_Summary::BBtn_OpenOFClick() {
    TS_ProjectSummary->setFocus();
    OpenSummaryFile(TSummaryFile::Output);
}

void TUF_Summary::BBtn_CloseClick() {
    // done saves the geometry and the preference before the dialog closes.
    done(mrClose);
}

void TUF_Summary::reject() {
    // Routing through Close makes Esc and the close box return mrClose instead of
    // QDialog::Rejected.
    GuardSlot([&] { BBtn_CloseClick(); });
}

void TUF_Summary::done(int result) {
    GuardSlot([&] {
        // Geometry is captured before QDialog::done hides the window.
        if (TovWM* slot = Slot()) {
            CaptureWindowGeometry(*slot, this, true);
            WMs->Save(kSlot);
        }
        if (UP != nullptr) {
            UP->setAutoSizeSummary(isAutoSizeDown());
            UP->Save();
        }
    });
    QDialog::done(result);
}

void TUF_Summary::UserSized() {
    if (!isAutoSizeDown() && (UP == nullptr || !UP->getAutoSizeSummary())) {
        return; // already off: nothing to store again while the drag goes on
    }
    // Both the button and the stored preference are turned off, and the preference is saved at
    // once rather than when the dialog closes.
    SetAutoSizeDown(false);
    if (UP != nullptr) {
        UP->setAutoSizeSummary(false);
        UP->Save();
    }
}

void TUF_Summary::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A show event of the window system (as after a restore from minimised) is no new showing:
    // the window stays as the user left it.
    if (event->spontaneous()) {
        return;
    }
    GuardSlot([&] {
        // A rectangle set aside before showing is applied first, so FormActivate works on the
        // intended placement.
        if (const QRect intended = TakeIntendedOuterRect(this); intended.isValid()) {
            SetOuterGeometry(intended, OuterSizeOf(this, minimumSize()));
        }
        FormActivate();
        // Raised after FormActivate so that the first activation of this showing, handled in
        // changeEvent, runs FormActivate once more.
        ActivationAwaited = true;
        // Fitted with a frame not yet its own (its first showing): fitted again with the real one.
        const QRect placed = outerRect();
        WhenFramed(this, [this, placed] {
            GuardSlot([&] {
                SetOuterGeometry(placed, OuterSizeOf(this, minimumSize()));
                FitAfterPlacing();
            });
        });
    });
}

void TUF_Summary::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    GuardSlot([&] {
        // Restores tracks every resize, including the program's, and the children are placed again
        // on every resize before the user check.
        Restores.Track(this);
        PlaceChildren();
        if (Resizes.IsUserResize(event->size(), isVisible(), MaximiseState.IsNormal(this))) {
            // Maximising may resize the window before the window manager reports the state.
            UserResizePending = true;
            UserChecks.Schedule(this, [this] { GuardSlot([&] { UserGeometryChanged(); }); });
        }
    });
}

// A move schedules the same check but sets no pending resize, so on its own it can release Auto
// Size only when the window is below its auto minimum.
void TUF_Summary::moveEvent(QMoveEvent* event) {
    QDialog::moveEvent(event);
    GuardSlot([&] {
        Restores.Track(this);
        // Only a normal window is moved by the user; maximising and minimising move it too.
        if (isVisible() && MaximiseState.IsNormal(this)) {
            UserChecks.Schedule(this, [this] { GuardSlot([&] { UserGeometryChanged(); }); });
        }
    });
}

void TUF_Summary::UserGeometryChanged() {
    // A pending user resize is handled first, because UserSized turns Auto Size off. Example: with
    // AutoMinWidth 700, a window left 650 wide also releases the button.
    if (UserResizePending) {
        UserResizePending = false;
        UserSized();
    }
    const QRect outer = outerRect();
    if (isAutoSizeDown() && (outer.width() < AutoMinWidth || outer.height() < AutoMinHeight)) {
        SetAutoSizeDown(false);
    }
}

void TUF_Summary::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    GuardSlot([&] {
        if (event->type() == QEvent::WindowStateChange) {
            // A state change cancels any check already scheduled and drops the pending resize, so
            // the resize that comes with maximising or restoring is never taken for a user's drag.
            Resizes.StateChanged();
            UserChecks.Cancel();
            UserResizePending = false;
            // (Minimising a maximised window is no un-maximise, whatever states are reported on
            // the way.)
            const TMaximisedState::TChange change = MaximiseState.Changed(this, event);
            if (MaximiseState.IsMaximised(this)) {
                SBtn_AutoSize->setEnabled(false);
            } else if (change == TMaximisedState::TChange::Restored) {
                SBtn_AutoSize->setEnabled(true);
                // The window manager may apply the restored geometry after this: the re-fit
                // waits for it.
                Restores.Restored(this, [this] { GuardSlot([&] { FitAfterPlacing(); }); });
            }
        } else if (event->type() == QEvent::ActivationChange && isActiveWindow() &&
                   ActivationAwaited) {
            // The showing's activation; a later one (back from another program, restored from
            // minimised) finds the window as the user left it: maximised stays maximised.
            ActivationAwaited = false;
            FormActivate();
        }
    });
}
