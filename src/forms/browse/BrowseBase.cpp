/*
 * Builds and runs a modal dialogue for picking a row from a list. The constructor creates the
 * header, the list, the button panel and the status bar. The list is a QListWidget for error
 * windows and otherwise a QListView over a string-list model. Every signal is routed through
 * GuardSlot, and the constructor then applies the saved geometry, the toggle preferences and the
 * scaled control sizes. Subclasses fill the window with setSections, setKeys and setStatusTexts,
 * and answer the cellText, rowEnabled and storeResult hooks. On showing, ActivateBrowse or
 * ActivateErrorWindow picks a row, sizes and aligns the window, and queues an early end when the
 * list is empty. The buttons and Esc finish through done, which first saves the geometry slot and
 * the toggles.
 */
#include "forms/browse/BrowseBase.h"

#include "forms/SlotGuard.h"
#include "services/MainWindow.h"
#include "services/Progress.h"
#include "services/StdDlg.h"
#include "services/ovAD.h"
#include "services/ovUP.h"
#include "services/ovWM.h"
#include "services_ui/Splash.h"
#include "services_ui/TextMetrics.h"
#include "services_ui/WindowGeometry.h"
#include "services_ui/WorkArea.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QResizeEvent>
#include <QStandardItemModel>
#include <QStringListModel>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <numeric>

namespace {

// Returns the record for the slot from the global WMs collection, or null when WMs is absent.
// Callers then fall back to the kind's default size and skip saving.
TovWM* slotOf(int slot) {
    return WMs != nullptr ? &WMs->getItems(slot) : nullptr;
}

} // namespace

// Joins the two parts with a newline, so HintLines("Select", "Enter") gives a two-line tooltip.
QString HintLines(const QString& first, const QString& second) {
    return first + QLatin1Char('\n') + second;
}

// Rows is built after HC because the delegate is given the header it reads column widths from. The
// controls must all exist before ScaleControls and SetMinimumSize size them at the end.
TUF_BrowseBase::TUF_BrowseBase(const TListWindowKind& kind, QWidget* parent)
    : QDialog(parent), Kind(kind), HC(new QHeaderView(Qt::Horizontal, this)),
      LB(kind.ErrorWindow ? new QListWidget(this) : new QListView(this)),
      Rows(new TListRowDelegate(HC, this)), Pnl_BBtn(new QWidget(this)),
      SBtn_AutoSize(new QToolButton(Pnl_BBtn)), SB(new QWidget(this)) {
    SplashStatus(Kind.InitTextId);
    Qt::WindowFlags flags =
        Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    // Only error windows get the maximise and minimise buttons and stay above other windows.
    if (Kind.ErrorWindow) {
        flags |=
            Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint | Qt::WindowStaysOnTopHint;
    }
    setWindowFlags(flags);
    setSizeGripEnabled(false);

    // The header gets its own empty model so that setSections can set the column count and labels
    // on it. A minimum section size of 0 lets a column collapse completely.
    HC->setModel(new QStandardItemModel(0, 0, HC));
    HC->setSectionsClickable(false);
    HC->setHighlightSections(false);
    HC->setStretchLastSection(false);
    HC->setSectionResizeMode(QHeaderView::Interactive);
    HC->setMinimumSectionSize(0);
    HC->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    // The delegate draws each cell by calling back into the virtual cellText and rowEnabled, so no
    // per-cell items are stored.
    Rows->setCellText([this](int row, int column) { return cellText(row, column); });
    Rows->setRowEnabled([this](int row) { return rowEnabled(row); });
    // Error windows keep the QListWidget's own model. Keys stays null there, and setKeys and
    // clearList check for that.
    if (!Kind.ErrorWindow) {
        // Long lists (tens of thousands of values) are held as one string list, not as an item
        // object per row.
        Keys = new QStringListModel(this);
        LB->setModel(Keys);
    }
    LB->setItemDelegate(Rows);
    LB->setSelectionMode(QAbstractItemView::SingleSelection);
    LB->setUniformItemSizes(true);
    LB->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    LB->setEditTriggers(QAbstractItemView::NoEditTriggers);

    SBtn_AutoSize->setCheckable(true);
    SBtn_AutoSize->setAutoRaise(true);
    if (Kind.GetAutoAlign != nullptr) {
        SBtn_AutoAlign = new QToolButton(Pnl_BBtn);
        SBtn_AutoAlign->setCheckable(true);
        SBtn_AutoAlign->setAutoRaise(true);
    }
    if (Kind.HasRefresh) {
        BBtn_Refresh = new QPushButton(Pnl_BBtn);
    }
    if (!Kind.ErrorWindow) {
        BBtn_Select = new QPushButton(Pnl_BBtn);
        BBtn_Select->setDefault(true);
    }
    BBtn_Cancel = new QPushButton(Pnl_BBtn);
    // With autoDefault off, a focused Refresh or Cancel does not take over Enter, so Enter stays
    // with Select, the default button.
    for (QPushButton* button : {BBtn_Refresh, BBtn_Select, BBtn_Cancel}) {
        if (button != nullptr) {
            button->setAutoDefault(false);
        }
    }

    auto* status = new QHBoxLayout(SB);
    status->setContentsMargins(0, 0, 0, 0);
    status->setSpacing(2);
    // The stretch stays last. setStatusTexts inserts each new panel at the current panel count,
    // which keeps the panels packed at the left.
    status->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(HC);
    layout->addWidget(LB, 1);
    layout->addWidget(Pnl_BBtn);
    layout->addWidget(SB);

    // Any change to the set of rows drops the cached column widths, so the next AutoSizeColumns
    // measures them again.
    for (const auto signal :
         {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved}) {
        connect(LB->model(), signal, this, [this] { MeasuredWidths.clear(); });
    }
    connect(LB->model(), &QAbstractItemModel::modelReset, this, [this] { MeasuredWidths.clear(); });
    // The delegate takes its cell widths from the header, so resizing a section must repaint the
    // list.
    connect(HC, &QHeaderView::sectionResized, this,
            [this] { GuardSlot([&] { LB->viewport()->update(); }); });
    connect(LB, &QAbstractItemView::doubleClicked, this,
            [this] { GuardSlot([&] { ListDoubleClick(); }); });
    connect(LB, &QAbstractItemView::clicked, this, [this] { GuardSlot([&] { listClicked(); }); });
    // Keyboard moves reach listClicked through currentRowChanged, just as mouse clicks do.
    connect(LB->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { GuardSlot([&] { listClicked(); }); });
    connect(SBtn_AutoSize, &QToolButton::clicked, this,
            [this] { GuardSlot([&] { AutoSizeClick(); }); });
    if (SBtn_AutoAlign != nullptr) {
        connect(SBtn_AutoAlign, &QToolButton::clicked, this,
                [this] { GuardSlot([&] { AutoAlignClick(); }); });
    }
    if (BBtn_Refresh != nullptr) {
        connect(BBtn_Refresh, &QPushButton::clicked, this,
                [this] { GuardSlot([&] { RefreshClick(); }); });
    }
    if (BBtn_Select != nullptr) {
        connect(BBtn_Select, &QPushButton::clicked, this,
                [this] { GuardSlot([&] { SelectClick(); }); });
    }
    connect(BBtn_Cancel, &QPushButton::clicked, this,
            [this] { GuardSlot([&] { CancelClick(); }); });

    // The slot geometry comes before the toggles and the metrics. SetMinimumSize runs last because
    // it needs the heights that ScaleControls sets.
    ApplyCreationGeometry();
    LoadToggles();
    QFont font = this->font();
    ApplyIconTitleFont(font);
    setFont(font);
    ScaleControls();
    SetMinimumSize();
}

TUF_BrowseBase::~TUF_BrowseBase() {
    // The list outlives this part of the window while QWidget deletes its children: its
    // signals must no longer reach the members' handlers.
    LB->model()->disconnect(this);
    LB->selectionModel()->disconnect(this);
    LB->disconnect(this);
    HC->disconnect(this);
}

// Without a slot the window just takes the default size. With a slot, the defaults are stored in
// the slot first so it has a fallback. Placing stays raised while the saved geometry is applied,
// so the resulting resize and move events are not read as user drags.
void TUF_BrowseBase::ApplyCreationGeometry() {
    TovWM* slot = slotOf(Kind.Slot);
    if (slot == nullptr) {
        resize(Kind.DefaultWidth, Kind.DefaultHeight);
        return;
    }
    slot->setDefaultWidth(Kind.DefaultWidth);
    slot->setDefaultHeight(Kind.DefaultHeight);
    ++Placing;
    setMinimumSize(Kind.CreationMinimum);
    ApplyWindowGeometry(*slot, this, true);
    --Placing;
    // The geometry the window ended up with becomes the baseline that later events are compared
    // against.
    ProgramGeometry.expect(geometry());
    WMs->Save(Kind.Slot);
}

// Updating stays true while the toggles are set, so AutoSizeClick and AutoAlignClick return at
// once if they run meanwhile. GetAutoSize is called with no null check, so any kind used while UP
// exists must set it.
void TUF_BrowseBase::LoadToggles() {
    Updating = true;
    if (UP != nullptr) {
        SBtn_AutoSize->setChecked((UP->*Kind.GetAutoSize)());
        if (SBtn_AutoAlign != nullptr) {
            SBtn_AutoAlign->setChecked((UP->*Kind.GetAutoAlign)());
        }
    }
    Updating = false;
}

// The column count is set before the labels. The cached widths are dropped so the new headers get
// measured.
void TUF_BrowseBase::setSections(const QStringList& texts) {
    auto* model = static_cast<QStandardItemModel*>(HC->model());
    model->setColumnCount(static_cast<int>(texts.size()));
    QStringList framed;
    for (const QString& text : texts) {
        framed << FramedCell(text);
    }
    model->setHorizontalHeaderLabels(framed);
    MeasuredWidths.clear();
}

// A selected index out of range falls back to row 0. For example, 3 keys with selected 5 select
// row 0, and an empty list selects nothing. On error windows Keys is null and nothing happens.
void TUF_BrowseBase::setKeys(const QStringList& keys, int selected) {
    if (Keys == nullptr) {
        return;
    }
    Keys->setStringList(keys);
    if (selected >= 0 && selected < keys.size()) {
        selectRow(selected);
    } else if (!keys.isEmpty()) {
        selectRow(0);
    }
}

// Panels are only ever added, never removed. With 3 panels and 2 texts, the third panel is blanked
// rather than deleted.
void TUF_BrowseBase::setStatusTexts(const QStringList& texts) {
    auto* layout = static_cast<QHBoxLayout*>(SB->layout());
    while (StatusPanels.size() < static_cast<size_t>(texts.size())) {
        auto* panel = new QLabel(SB);
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->setAlignment(Qt::AlignCenter);
        layout->insertWidget(static_cast<int>(StatusPanels.size()), panel);
        StatusPanels.push_back(panel);
    }
    for (size_t i = 0; i < StatusPanels.size(); ++i) {
        StatusPanels[i]->setText(i < static_cast<size_t>(texts.size())
                                     ? FramedCell(texts.at(static_cast<int>(i)))
                                     : QString());
    }
}

QStringList TUF_BrowseBase::statusTextsForTest() const {
    QStringList texts;
    for (const QLabel* panel : StatusPanels) {
        texts << panel->text();
    }
    return texts;
}

std::vector<int> TUF_BrowseBase::sectionWidthsForTest() const {
    std::vector<int> widths;
    for (int s = 0; s < HC->count(); ++s) {
        widths.push_back(HC->sectionSize(s));
    }
    return widths;
}

// The text is framed the same way as header and status texts, so tests see what is displayed.
QString TUF_BrowseBase::cellTextForTest(int row, int column) const {
    return FramedCell(cellText(row, column));
}

bool TUF_BrowseBase::selectEnabledForTest() const {
    return BBtn_Select != nullptr && BBtn_Select->isEnabled();
}

void TUF_BrowseBase::setListHint(const QString& hint) {
    LB->setToolTip(hint);
}

void TUF_BrowseBase::setButtonHints(const QString& autoSize, const QString& autoAlign,
                                    const QString& refresh, const QString& select,
                                    const QString& cancel) {
    SBtn_AutoSize->setToolTip(autoSize);
    if (SBtn_AutoAlign != nullptr) {
        SBtn_AutoAlign->setToolTip(autoAlign);
    }
    if (BBtn_Refresh != nullptr) {
        BBtn_Refresh->setToolTip(refresh);
    }
    if (BBtn_Select != nullptr) {
        BBtn_Select->setToolTip(select);
    }
    BBtn_Cancel->setToolTip(cancel);
}

void TUF_BrowseBase::setButtonCaptions(const QString& autoSize, const QString& autoAlign,
                                       const QString& refresh, const QString& select,
                                       const QString& cancel) {
    SBtn_AutoSize->setText(FramedCell(autoSize));
    if (SBtn_AutoAlign != nullptr) {
        SBtn_AutoAlign->setText(FramedCell(autoAlign));
    }
    if (BBtn_Refresh != nullptr) {
        BBtn_Refresh->setText(FramedCell(refresh));
    }
    if (BBtn_Select != nullptr) {
        BBtn_Select->setText(FramedCell(select));
    }
    BBtn_Cancel->setText(FramedCell(cancel));
}

void TUF_BrowseBase::setSelectEnabled(bool enabled) {
    if (BBtn_Select != nullptr) {
        BBtn_Select->setEnabled(enabled);
    }
}

// The panel goes directly above the button panel. Its height enters fixedHeight, so the minimum
// size is worked out again.
void TUF_BrowseBase::addDescriptionPanel(QWidget* panel, int height) {
    Pnl_Desc = panel;
    DescHeight = height;
    panel->setFixedHeight(height);
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    layout->insertWidget(layout->indexOf(Pnl_BBtn), panel);
    SetMinimumSize();
}

int TUF_BrowseBase::selectedRow() const {
    const QModelIndex current = LB->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void TUF_BrowseBase::selectRow(int row) {
    LB->setCurrentIndex(LB->model()->index(row, 0));
}

int TUF_BrowseBase::rowCount() const {
    return LB->model()->rowCount();
}

// Reads the display text of column 0 from whichever model the list holds.
QString TUF_BrowseBase::keyAt(int row) const {
    return LB->model()->index(row, 0).data().toString();
}

// Error windows clear their own items. Browse windows empty the string list, which resets the
// model and so drops the measured widths.
void TUF_BrowseBase::clearList() {
    if (auto* widget = qobject_cast<QListWidget*>(LB)) {
        widget->clear();
    } else if (Keys != nullptr) {
        Keys->setStringList({});
    }
}

// Clearing the settled state makes the next showing wait the settle interval again before any
// change counts as the user's.
void TUF_BrowseBase::hideEvent(QHideEvent* event) {
    ProgramGeometry.hidden();
    QDialog::hideEvent(event);
}

// The base handler runs first. Geometry tracking then starts unsettled, and any outer rectangle
// that was intended before showing is applied before activation sizes the window.
void TUF_BrowseBase::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    GuardSlot([&] {
        ProgramGeometry.shown(this);
        if (const QRect intended = TakeIntendedOuterRect(this); intended.isValid()) {
            placeOuter(intended);
        }
        if (Kind.ErrorWindow) {
            ActivateErrorWindow();
        } else {
            ActivateBrowse();
        }
        // Placed with a frame not yet its own (its first showing): placed again with the real
        // one, where the placement meant the frame to be.
        const QRect placed = outerRect();
        // Only non-spontaneous shows, those the program triggers itself, get the second placement
        // once the frame exists.
        if (!event->spontaneous()) {
            WhenFramed(this, [this, placed] { GuardSlot([&] { PlaceAgainWhenFramed(placed); }); });
        }
    });
}

// Once the real frame is known, the outer size changes. The rectangle is placed again, then Auto
// Size and Auto Align are redone in the same order as during activation.
void TUF_BrowseBase::PlaceAgainWhenFramed(const QRect& placed) {
    placeOuter(placed);
    if (SBtn_AutoSize->isEnabled() && SBtn_AutoSize->isChecked()) {
        AutoSizeForm();
    }
    if (autoAlignDown()) {
        AutoAlignForm();
    }
}

void TUF_BrowseBase::queueEmptyListEnd() {
    // Ending the modal loop from inside the showing would leave it running: the end is queued
    // until the window is up.
    QTimer::singleShot(0, this, [this] {
        // Both conditions are checked again when the timer fires, because the window may have been
        // closed or refilled in the meantime.
        if (isVisible() && rowCount() == 0) {
            done(mrCancel);
        }
    });
}

// Auto Size runs before centring and alignment so that both work on the final size. The reset flag
// is cleared and saved, so the window is centred only once.
void TUF_BrowseBase::ActivateBrowse() {
    RestoreMainFromMinimised();
    if (Kind.ClosesProgress && Progress() != nullptr) {
        Progress()->Hide();
    }
    if (rowCount() == 0) {
        queueEmptyListEnd();
        return;
    }
    if (selectedRow() < 0) {
        selectRow(0);
    }
    LoadToggles();
    afterActivation();
    if (Kind.ResetsMinimumOnActivation) {
        SetMinimumSize();
    }
    if (SBtn_AutoSize->isEnabled() && SBtn_AutoSize->isChecked()) {
        AutoSizeForm();
    }
    TovWM* slot = slotOf(Kind.Slot);
    if (slot != nullptr && slot->getFormPositionReset()) {
        CentreOnWorkArea();
        slot->setFormPositionReset(false);
        WMs->Save(Kind.Slot);
    }
    if (autoAlignDown()) {
        AutoAlignForm();
    }
    FinishActivation();
}

// Unlike a browse window, the sizing here happens before the empty check. A maximised window whose
// slot reports a window size of 0 is un-maximised and centred. Auto Size is disabled for as long
// as the window stays maximised.
void TUF_BrowseBase::ActivateErrorWindow() {
    RestoreMainFromMinimised();
    if (Kind.ClosesProgress && Progress() != nullptr) {
        Progress()->Hide();
    }
    TovWM* slot = slotOf(Kind.Slot);
    if (isMaximized() && slot != nullptr && slot->getWindowSize() == 0) {
        ++Placing;
        setWindowState(windowState() & ~Qt::WindowMaximized);
        --Placing;
        CentreOnWorkArea();
    }
    SBtn_AutoSize->setEnabled(!isMaximized());
    LoadToggles();
    if (SBtn_AutoSize->isEnabled() && SBtn_AutoSize->isChecked()) {
        AutoSizeForm();
    }
    if (slot != nullptr && slot->getFormPositionReset()) {
        CentreOnWorkArea();
        slot->setFormPositionReset(false);
        WMs->Save(Kind.Slot);
    }
    if (rowCount() == 0) {
        queueEmptyListEnd();
        return;
    }
    if (selectedRow() < 0) {
        selectRow(0);
    }
    FinishActivation();
}

// The current row is scrolled to the top and the list takes focus, so keyboard navigation works
// straight away.
void TUF_BrowseBase::FinishActivation() {
    if (LB->currentIndex().isValid()) {
        LB->scrollTo(LB->currentIndex(), QAbstractItemView::PositionAtTop);
    }
    raise();
    activateWindow();
    LB->setFocus();
}

// Only switching the toggle on resizes the window; switching it off keeps the current size.
// Alignment follows because the new size moves the aligned rectangle.
void TUF_BrowseBase::AutoSizeClick() {
    if (Updating || !SBtn_AutoSize->isChecked()) {
        return;
    }
    AutoSizeForm();
    if (autoAlignDown()) {
        AutoAlignForm();
    }
}

void TUF_BrowseBase::AutoAlignClick() {
    if (Updating || !autoAlignDown()) {
        return;
    }
    AutoAlignForm();
}

// A double-click needs a selected, enabled row.
void TUF_BrowseBase::ListDoubleClick() {
    const int row = selectedRow();
    if (row < 0 || !rowEnabled(row)) {
        return;
    }
    storeResult(row);
    done(mrOk);
}

// Unlike a double-click, Select with no row still accepts: storeResult gets -1 and the result is
// mrOk. Only a disabled row blocks it.
void TUF_BrowseBase::SelectClick() {
    const int row = selectedRow();
    if (row >= 0 && !rowEnabled(row)) {
        return;
    }
    storeResult(row);
    done(mrOk);
}

// Error windows close with mrClose and store no result.
void TUF_BrowseBase::CancelClick() {
    if (Kind.ErrorWindow) {
        done(mrClose);
        return;
    }
    storeResult(-1);
    done(mrCancel);
}

// Drops the member's cached data and ends the dialogue with mrRetry.
void TUF_BrowseBase::RefreshClick() {
    clearCache();
    LB->setFocus();
    done(mrRetry);
}

void TUF_BrowseBase::reject() {
    // Esc answers Cancel (Close on the error windows).
    GuardSlot([&] { CancelClick(); });
}

// The state is saved before QDialog::done hides the window, so the geometry captured is that of
// the window as shown.
void TUF_BrowseBase::done(int result) {
    GuardSlot([&] { FormCloseQuery(); });
    QDialog::done(result);
}

// Emptying the list releases the rows. The geometry goes to the slot, and both toggles go to the
// preferences through the kind's setters. Like their getters, those setters are called with no
// null check.
void TUF_BrowseBase::FormCloseQuery() {
    clearList();
    if (TovWM* slot = slotOf(Kind.Slot)) {
        CaptureWindowGeometry(*slot, this, true);
        WMs->Save(Kind.Slot);
    }
    if (UP != nullptr) {
        (UP->*Kind.SetAutoSize)(SBtn_AutoSize->isChecked());
        if (SBtn_AutoAlign != nullptr) {
            (UP->*Kind.SetAutoAlign)(SBtn_AutoAlign->isChecked());
        }
        UP->Save();
    }
}
