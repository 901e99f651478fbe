/*
 * Sizes and places the list window. ScaleControls turns the dialogue text metrics into header,
 * row, button and panel sizes. The minimum, Auto Size and Auto Align rules combine these fixed
 * parts with the measured columns and status panels into outer rectangles, which placeOuter
 * applies. Each placement by the program raises Placing and records the expected client rectangle
 * in ProgramGeometry. That lets resizeEvent and moveEvent tell the user's drags, which turn the
 * toggles off, apart from the program's own changes. For error windows, changeEvent disables Auto
 * Size while the window is maximised and refits it on restore.
 */
#include "forms/browse/BrowseBase.h"

#include "forms/SlotGuard.h"
#include "services/ovAD.h"
#include "services/ovUP.h"
#include "services_ui/TextMetrics.h"
#include "services_ui/WindowFrame.h"
#include "services_ui/WorkArea.h"

#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QResizeEvent>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <numeric>

// The list windows' layout: control sizes from the dialogue metrics, the minimum size, Auto Size
// and Auto Align through the size rules, and the user's drags of the border or the window.

namespace {

// Rounds to the nearest integer and uses 64-bit arithmetic for the product. For example,
// mulDiv(80, 7, 6) = (560 + 3) / 6 = 93. A zero denominator returns the value unchanged.
int mulDiv(int value, int numerator, int denominator) {
    return denominator == 0
               ? value
               : static_cast<int>((static_cast<long long>(value) * numerator + denominator / 2) /
                                  denominator);
}

} // namespace

// Changes count as the user's only after kSettleMs. The timer belongs to the window, so it is
// dropped if the window goes away first.
void TProgramGeometry::shown(QObject* window) {
    Settled = false;
    QTimer::singleShot(kSettleMs, window, [this] { Settled = true; });
}

// The button width is 80 units scaled by the average character width over 6. An average width of 6
// gives 80 and 9 gives 120. The panel is 12 pixels taller than a button, which leaves 6 above and
// 6 below it.
void TUF_BrowseBase::ScaleControls() {
    HeaderHeight = DlgTextHeight + 8;
    ItemHeight = DlgTextHeight + 3;
    ToggleHeight = DlgTextHeight + DlgSBtnMargin;
    ButtonHeight = DlgTextHeight + DlgBBtnMargin;
    ButtonWidth = mulDiv(80, DlgAvgCharWidth, 6);
    PanelHeight = ButtonHeight + 12;
    StatusHeight = DlgTextHeight + 8;
    HC->setFixedHeight(HeaderHeight);
    Rows->setItemHeight(ItemHeight);
    Pnl_BBtn->setFixedHeight(PanelHeight);
    SB->setFixedHeight(StatusHeight);
    SBtn_AutoSize->setFixedSize(ButtonWidth, ToggleHeight);
    if (SBtn_AutoAlign != nullptr) {
        SBtn_AutoAlign->setFixedSize(ButtonWidth, ToggleHeight);
    }
    for (QPushButton* button : {BBtn_Refresh, BBtn_Select, BBtn_Cancel}) {
        if (button != nullptr) {
            button->setFixedSize(ButtonWidth, ButtonHeight);
        }
    }
    AlignButtons();
}

// The toggles and Refresh are packed from the left with 8-pixel gaps. Cancel sits 8 pixels from
// the right edge, with Select to its left. Since this depends on the panel width, it is run on
// every resize.
void TUF_BrowseBase::AlignButtons() {
    const int toggleTop = (PanelHeight - ToggleHeight) / 2;
    const int buttonTop = (PanelHeight - ButtonHeight) / 2;
    int left = 8;
    for (QWidget* button : std::initializer_list<QWidget*>{SBtn_AutoSize, SBtn_AutoAlign}) {
        if (button != nullptr) {
            button->move(left, toggleTop);
            left += ButtonWidth + 8;
        }
    }
    if (BBtn_Refresh != nullptr) {
        BBtn_Refresh->move(left, buttonTop);
    }
    const int cancelLeft = Pnl_BBtn->width() - 8 - ButtonWidth;
    BBtn_Cancel->move(cancelLeft, buttonTop);
    if (BBtn_Select != nullptr) {
        BBtn_Select->move(cancelLeft - 8 - ButtonWidth, buttonTop);
    }
}

// The count starts at 1 for Cancel, which always exists. AutoSize, AutoAlign, Select and Cancel
// make 4 buttons, so the width is 4 * ButtonWidth + 40.
int TUF_BrowseBase::buttonRowWidth() const {
    int count = 1;
    for (const QWidget* button : std::initializer_list<const QWidget*>{
             SBtn_AutoSize, SBtn_AutoAlign, BBtn_Refresh, BBtn_Select}) {
        count += button != nullptr ? 1 : 0;
    }
    return count * ButtonWidth + 8 * (count + 1);
}

// Everything in the window's height except the list rows, frame included.
int TUF_BrowseBase::fixedHeight() const {
    return nonClient().height() + HeaderHeight + DescHeight + PanelHeight + StatusHeight;
}

QSize TUF_BrowseBase::nonClient() const {
    const QMargins frame = FrameMarginsOf(this);
    return {frame.left() + frame.right(), frame.top() + frame.bottom()};
}

QRect TUF_BrowseBase::outerRect() const {
    return OuterRectOf(this);
}

// An unchanged rectangle is skipped to avoid needless events. The expected client rectangle is set
// before placing, then replaced by the actual geometry, which may differ from what was asked.
void TUF_BrowseBase::placeOuter(const QRect& outer) {
    if (outer == outerRect()) {
        return;
    }
    ++Placing;
    ProgramGeometry.expect(ClientRectOf(this, outer));
    PlaceOuter(this, outer);
    --Placing;
    ProgramGeometry.expect(geometry());
}

QSize TUF_BrowseBase::outerMinimum() const {
    return OuterSizeOf(this, minimumSize());
}

void TUF_BrowseBase::setOuterMinimum(const QSize& outer) {
    ++Placing;
    SetOuterMinimumSize(this, outer);
    --Placing;
    ProgramGeometry.expect(geometry());
}

// The minimum fits the button row across and three list rows plus 4 pixels down. With ItemHeight
// 16, that is fixedHeight() + 52. The Auto Size extents start out equal to this minimum.
void TUF_BrowseBase::SetMinimumSize() {
    const QSize minimum(nonClient().width() + buttonRowWidth(), fixedHeight() + 3 * ItemHeight + 4);
    setOuterMinimum(minimum);
    AutoWidth = minimum.width();
    AutoHeight = minimum.height();
}

void TUF_BrowseBase::AutoSizeColumns() {
    // Setup and the activation both size the columns; a long list is measured once.
    if (MeasuredWidths.empty()) {
        QStringList headers;
        for (int s = 0; s < HC->count(); ++s) {
            headers << HC->model()->headerData(s, Qt::Horizontal).toString();
        }
        std::vector<int> minimums;
        MeasuredWidths = MeasureColumns(
            headers, HC->font(), rowCount(),
            [this](int row, int column) { return cellText(row, column); }, LB->font(), minimums);
        KeepSectionMinimums(HC, minimums);
    }
    // The loop is bounded by both the cached widths and the header, because columns may have
    // changed since the measuring.
    for (int s = 0; s < static_cast<int>(MeasuredWidths.size()) && s < HC->count(); ++s) {
        HC->resizeSection(s, MeasuredWidths[static_cast<size_t>(s)]);
    }
    LB->viewport()->update();
}

void TUF_BrowseBase::AutoSizePanels() {
    const TextMeasurer& m = textMeasurer();
    for (QLabel* panel : StatusPanels) {
        // The 10 extra pixels leave room for the sunken frame around the text.
        panel->setFixedWidth(m.textWidth(panel->font(), panel->text()) + 10);
    }
}

// The second panel shows the row count. The columns and panels are then sized to the current
// contents.
void TUF_BrowseBase::RefreshList() {
    if (StatusPanels.size() > 1) {
        StatusPanels[1]->setText(FramedCell(QString::number(rowCount())));
    }
    AutoSizeColumns();
    AutoSizePanels();
}

bool TUF_BrowseBase::autoAlignDown() const {
    return SBtn_AutoAlign != nullptr && SBtn_AutoAlign->isChecked();
}

// The content width is the widest of the caption, the sum of the column widths, the button row and
// the status panels plus StatusHeight. The minimum is replaced only when it actually differs,
// which avoids extra geometry events.
void TUF_BrowseBase::AutoSizeForm() {
    AutoSizeColumns();
    AutoSizePanels();
    TAutoSizeWish wish;
    wish.FixedHeight = fixedHeight();
    wish.ItemHeight = ItemHeight;
    wish.ItemCount = rowCount();
    const std::vector<int> sections = sectionWidthsForTest();
    int panels = StatusHeight;
    for (const QLabel* panel : StatusPanels) {
        panels += panel->width();
    }
    wish.ContentWidth =
        std::max({CaptionTextWidth(windowTitle(), Kind.ErrorWindow, true),
                  std::accumulate(sections.begin(), sections.end(), 0), buttonRowWidth(), panels});
    wish.FrameWidth = nonClient().width();
    const TAutoSizeResult result =
        AutoSizeBox(wish, {outerRect(), outerMinimum()}, workArea().rect(),
                    Kind.ErrorWindow || !autoAlignDown());
    if (result.Box.Minimum != outerMinimum()) {
        setOuterMinimum(result.Box.Minimum);
    }
    AutoWidth = result.AutoWidth;
    AutoHeight = result.AutoHeight;
    placeOuter(result.Box.Window);
    AlignButtons();
}

void TUF_BrowseBase::AutoAlignForm() {
    placeOuter(AutoAlignRect(Anchor, {outerRect(), outerMinimum()}, AutoWidth, AutoHeight,
                             SBtn_AutoSize->isChecked(), workArea().rect()));
}

void TUF_BrowseBase::CentreOnWorkArea() {
    placeOuter(CentredRect(outerRect(), workArea().rect()));
}

// A resize counts as the user's only if no placement is under way, the window is visible and in
// its normal state, the settle time has passed, and the size differs from the expected one.
void TUF_BrowseBase::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    GuardSlot([&] {
        Restores.Track(this);
        AlignButtons();
        const bool user = Placing == 0 && isVisible() && MaximiseState.IsNormal(this) &&
                          ProgramGeometry.isUserResize(event->size());
        // Whatever changed the size, later events compare with it; the position is the move
        // event's to judge.
        ProgramGeometry.expectSize(event->size());
        if (user) {
            UserSizing();
        }
    });
}

// Handled like resizeEvent, but for the position only; Placing keeps the program's own moves from
// counting.
void TUF_BrowseBase::moveEvent(QMoveEvent* event) {
    QDialog::moveEvent(event);
    GuardSlot([&] {
        Restores.Track(this);
        const bool user = Placing == 0 && isVisible() && MaximiseState.IsNormal(this) &&
                          ProgramGeometry.isUserMove(geometry().topLeft());
        ProgramGeometry.expectPosition(geometry().topLeft());
        if (user) {
            UserMoving();
        }
    });
}

// The maximise state is tracked for every window, but only error windows react to it. Auto Size is
// refitted after a restore only when the toggle is still on by the time the restore finishes.
void TUF_BrowseBase::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange) {
        return;
    }
    GuardSlot([&] {
        // (Minimising a maximised window is no un-maximise, whatever states are reported on the
        // way.)
        const TMaximisedState::TChange change = MaximiseState.Changed(this, event);
        if (!Kind.ErrorWindow) {
            return;
        }
        if (MaximiseState.IsMaximised(this)) {
            SBtn_AutoSize->setEnabled(false);
            return;
        }
        SBtn_AutoSize->setEnabled(true);
        if (change == TMaximisedState::TChange::Restored && SBtn_AutoSize->isChecked() &&
            isVisible()) {
            Restores.Restored(this, [this] {
                GuardSlot([&] {
                    if (SBtn_AutoSize->isChecked()) {
                        AutoSizeForm();
                    }
                });
            });
        }
    });
}

// Returns early when there is nothing to turn off. Otherwise both toggles are cleared and the
// stored Auto Size preference is saved as off straight away.
void TUF_BrowseBase::UserSizing() {
    // A drag sends many resizes: the toggles go up and the preference is saved at its first.
    const bool alignDown = autoAlignDown();
    const bool stored = UP != nullptr && (UP->*Kind.GetAutoSize)();
    if (!SBtn_AutoSize->isChecked() && !alignDown && !stored) {
        return;
    }
    Updating = true;
    SBtn_AutoSize->setChecked(false);
    if (SBtn_AutoAlign != nullptr) {
        SBtn_AutoAlign->setChecked(false);
    }
    Updating = false;
    if (stored) {
        (UP->*Kind.SetAutoSize)(false);
        UP->Save();
    }
}

// Moving always turns Auto Align off. Auto Size is turned off only when the window has become
// smaller than its Auto Size extents. The preferences are written later, when the window closes.
void TUF_BrowseBase::UserMoving() {
    Updating = true;
    if (SBtn_AutoAlign != nullptr) {
        SBtn_AutoAlign->setChecked(false);
    }
    if (SBtn_AutoSize->isChecked() &&
        SmallerThanAutoSize(outerRect().size(), AutoWidth, AutoHeight)) {
        SBtn_AutoSize->setChecked(false);
    }
    Updating = false;
}
