/*
 * Runs the project details page. It has three editable detail boxes, read-only boxes that mirror
 * paths and options of the active definition, an Open button per workbook, status pictures and a
 * cut-off date. The page's state lives in Values: Load fills it through tabpd::Load, and
 * ShowValues copies it into the controls with Loading raised. Edits write back into Values and
 * mark the data file changed, and Store hands Values to tabpd::Store. Refresh recomputes button
 * states, path hints and status pictures, and one eventFilter routes box keys, focus-outs, resizes
 * and picture double-clicks to their handlers.
 */
#include "forms/tabs/Tab_PD.h"

#include "controls/ovDatePicker.h"
#include "forms/FormMetrics.h"
#include "forms/MainIcons.h"
#include "forms/SlotGuard.h"
#include "forms/StatusImage.h"
#include "forms/tabs/TabInputGuards.h"
#include "model/ModelUtils.h"
#include "model/ovDV.h"
#include "model/ovSD.h"
#include "platform/Format.h"
#include "services/StrUtils.h"
#include "services/TextIds.h"
#include "services/ovAD.h"
#include "services/ovUIL.h"
#include "services_ui/TextMetrics.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

using tabpd::TStatus;
using tabpd::TWorkbook;

namespace {

// Joins a box's hint and its length note onto two lines.
const QString kCRLF = QStringLiteral("\r\n");

// The page's three title fields as the configuration error list names them.
constexpr int kFieldProjectTitle = 744;
constexpr int kFieldProjectNumber = 745;
constexpr int kFieldProjectClient = 746;

// What each box shows: its label, and for the three edited boxes their hint.
struct TBoxInfo {
    int LabelId;
    int HintId; // 0: the box's hint is its whole text
};
// The table is indexed by a box's TBox value, so its entries follow the TBox order.
constexpr std::array<TBoxInfo, TTab_PD::kBoxCount> kBoxes = {{
    {78, 914},
    {79, 916},
    {80, 918},
    {82, 0},
    {84, 0},
    {86, 0},
    {89, 0},
    {90, 0},
    {91, 0},
}};
// The edited boxes are the first three in TBox order; IsEdited, ShowValues, ConnectControls and
// the layout all count on that.
constexpr int kEditedBoxCount = 3;
// The hint text number of each workbook's Open button, indexed by TWorkbook.
constexpr std::array<int, tabpd::kWorkbookCount> kOpenHints = {920, 921, 922};

// Each enum value is used directly as the index into the array of the same order.
constexpr size_t idx(TTab_PD::TBox box) {
    return static_cast<size_t>(box);
}
constexpr size_t idx(TWorkbook workbook) {
    return static_cast<size_t>(workbook);
}
constexpr size_t idx(TStatus status) {
    return static_cast<size_t>(status);
}

bool IsEdited(TTab_PD::TBox box) {
    return idx(box) < kEditedBoxCount;
}

// Three spaces before the text and one after it pad the caption inside its frame.
QString PanelCaption(int textId) {
    return QStringLiteral("   ") + UIT(textId) + QLatin1Char(' ');
}

// Only the three edited boxes have a field to write; any other box gives null, so callers pass
// edited boxes only.
QString* DetailOf(tabpd::TValues& values, TTab_PD::TBox box) {
    switch (box) {
    case TTab_PD::TBox::ProjectTitle:
        return &values.ProjectTitle;
    case TTab_PD::TBox::ProjectNumber:
        return &values.ProjectNumber;
    case TTab_PD::TBox::ProjectClient:
        return &values.ProjectClient;
    default:
        return nullptr;
    }
}

// Gives the source text of each read-only box; any box not listed falls through to FilterDetails.
// ShowValues calls this only for the boxes after the edited three.
const QString& MirrorOf(const tabpd::TValues& values, TTab_PD::TBox box) {
    switch (box) {
    case TTab_PD::TBox::DataSourcePath:
        return values.DataSourcePath;
    case TTab_PD::TBox::TemplatePath:
        return values.TemplatePath;
    case TTab_PD::TBox::OutputPath:
        return values.OutputPath;
    case TTab_PD::TBox::DataOptions:
        return values.DataOptions;
    case TTab_PD::TBox::QuantityOptions:
        return values.QuantityOptions;
    default:
        break;
    }
    return values.FilterDetails;
}

// The three path boxes are shortened as paths; the rest are shortened as plain text.
bool IsPathMirror(TTab_PD::TBox box) {
    return box == TTab_PD::TBox::DataSourcePath || box == TTab_PD::TBox::TemplatePath ||
           box == TTab_PD::TBox::OutputPath;
}

// The background of a box or picker: the window colour while usable, the button face else.
void SetFieldColour(QWidget* widget, bool enabled) {
    // The base colour is set in all three colour groups, so a disabled box still shows the chosen
    // colour rather than the style's own disabled colour.
    const QPalette application = QApplication::palette();
    QPalette palette = widget->palette();
    const QColor colour = application.color(enabled ? QPalette::Base : QPalette::Button);
    palette.setColor(QPalette::Active, QPalette::Base, colour);
    palette.setColor(QPalette::Inactive, QPalette::Base, colour);
    palette.setColor(QPalette::Disabled, QPalette::Base, colour);
    widget->setPalette(palette);
}

// Only the text colour changes; the caption itself stays enabled and greys through its palette
// alone.
void SetCaptionColour(QLabel* caption, bool enabled) {
    const QPalette application = QApplication::palette();
    QPalette palette = caption->palette();
    const QColor colour = enabled ? application.color(QPalette::Active, QPalette::WindowText)
                                  : application.color(QPalette::Disabled, QPalette::WindowText);
    palette.setColor(QPalette::WindowText, colour);
    caption->setPalette(palette);
}

} // namespace

// Holds only pointers: every widget is created with the page as its Qt parent and is deleted along
// with it.
struct TTab_PD::Controls {
    std::array<QLabel*, 3> PanelCaptions{}; // Pnl_PD_T, Pnl_PD_M, Pnl_PD_B
    std::array<QLabel*, kBoxCount> Labels{};
    std::array<QLineEdit*, kBoxCount> Boxes{};
    std::array<QPushButton*, tabpd::kWorkbookCount> OpenButtons{};
    std::array<TStatusImage*, tabpd::kStatusCount> Images{};
    QLabel* Lbl_PD_CutOffDate = nullptr;
    TovDatePicker* DTP_PD_CutOffDate = nullptr;
    QLabel* Lbl_PD_Note = nullptr;
};

// Clear fills Values with today's date before Enable(false) greys the page; Enable clears again,
// which leaves the same state.
TTab_PD::TTab_PD(ITabHost& host, QWidget* parent)
    : TMainTabPage(host, parent), C(std::make_unique<Controls>()) {
    CreateControls();
    LayOutControls();
    ConnectControls();
    Clear();
    Enable(false);
}

TTab_PD::~TTab_PD() = default;

void TTab_PD::CreateControls() {
    using namespace formmetrics;
    auto caption = [this](int textId) {
        auto* label = new QLabel(PanelCaption(textId), this);
        label->setFrameShape(QFrame::StyledPanel);
        label->setFixedHeight(DlgTextHeight + 8);
        return label;
    };
    C->PanelCaptions = {caption(txt::ProjectDetails), caption(txt::SCurveFiles),
                        caption(txt::SCurveOptions)};

    for (int i = 0; i < kBoxCount; ++i) {
        const auto which = static_cast<TBox>(i);
        const TBoxInfo& info = kBoxes[static_cast<size_t>(i)];
        C->Labels[idx(which)] = new QLabel(Framed(UIT(info.LabelId)), this);
        auto* box = new QLineEdit(this);
        C->Boxes[idx(which)] = box;
        if (IsEdited(which)) {
            // The hint is the box's own text, a line break and the maximum-length note built from
            // tabpd::kMaxDetailLength; the attached input guards enforce that same length.
            box->setToolTip(
                UIT(info.HintId) + kCRLF +
                platform::Format(UIT(txt::MaximumLengthCharacters), {tabpd::kMaxDetailLength}));
            Host.InputGuards().Attach(box, tabpd::kMaxDetailLength);
        } else {
            // The mirror boxes are read-only and take focus by click only, so Tab skips them.
            box->setReadOnly(true);
            box->setFocusPolicy(Qt::ClickFocus); // no tab stop
        }
        // Every box reports to eventFilter for Enter, focus-out and resize.
        box->installEventFilter(this);
    }
    C->Boxes[idx(TBox::ProjectTitle)]->setObjectName(QStringLiteral("TB_PD_ProjectTitle"));
    C->Boxes[idx(TBox::ProjectNumber)]->setObjectName(QStringLiteral("TB_PD_ProjectNumber"));
    C->Boxes[idx(TBox::ProjectClient)]->setObjectName(QStringLiteral("TB_PD_ProjectClient"));

    for (int i = 0; i < tabpd::kWorkbookCount; ++i) {
        auto* button = new QPushButton(this);
        button->setIcon(MainImageList().value(imgOpen));
        button->setToolTip(UIT(kOpenHints[static_cast<size_t>(i)]));
        // The button is as wide as column 2 of the layout, ScaledWidth(26).
        button->setFixedSize(ScaledWidth(26), DlgTextHeight + DlgSmallBtnMargin);
        button->setFocusPolicy(Qt::TabFocus);
        C->OpenButtons[static_cast<size_t>(i)] = button;
    }
    for (int i = 0; i < tabpd::kStatusCount; ++i) {
        auto* image = new TStatusImage(this);
        // The pictures are filtered for double-clicks, which jump to the field behind a status.
        image->installEventFilter(this);
        C->Images[static_cast<size_t>(i)] = image;
    }

    C->Lbl_PD_CutOffDate = new QLabel(Framed(UIT(txt::CutOffDate)), this);
    C->DTP_PD_CutOffDate = new TovDatePicker(this);
    C->DTP_PD_CutOffDate->setObjectName(QStringLiteral("DTP_PD_CutOffDate"));
    C->DTP_PD_CutOffDate->setDateRange(tabpd::MinimumDate(), tabpd::MaximumDate());
    C->DTP_PD_CutOffDate->setToolTip(UIT(txt::SelectDateAllTasksInProjectWereInspected));
    // At least as wide as the date and the pop-up button need in the desktop's style.
    C->DTP_PD_CutOffDate->setFixedWidth(
        std::max(ScaledWidth(100), C->DTP_PD_CutOffDate->sizeHint().width()));
    C->Lbl_PD_Note = new QLabel(Framed(UIT(txt::NoteCutOffDate)), this);
}

void TTab_PD::LayOutControls() {
    // One column of labels for the whole page: the edits start 8 pixels right of the widest.
    int labelWidth = C->Lbl_PD_CutOffDate->sizeHint().width();
    for (QLabel* label : C->Labels) {
        labelWidth = std::max(labelWidth, label->sizeHint().width());
    }
    // Each section gets its own grid with the same column setup, so the three sections line up
    // even though they are separate layouts.
    auto grid = [labelWidth]() {
        auto* layout = new QGridLayout();
        layout->setContentsMargins(8, 6, 8, 6);
        layout->setHorizontalSpacing(4);
        layout->setVerticalSpacing(6);
        // Column 0 is labelWidth + 4 wide and the spacing adds 4 more: with a widest label of 120,
        // every edit starts 128 pixels in from the 8-pixel margin.
        layout->setColumnMinimumWidth(0, labelWidth + 4);
        layout->setColumnStretch(1, 1);
        layout->setColumnMinimumWidth(2, formmetrics::ScaledWidth(26));
        // Column 3 holds the status pictures and is 22 pixels wide.
        layout->setColumnMinimumWidth(3, 22);
        return layout;
    };
    auto addLabel = [](QGridLayout* layout, int row, QLabel* label) {
        layout->addWidget(label, row, 0, Qt::AlignVCenter | Qt::AlignLeft);
    };

    QGridLayout* details = grid();
    for (int row = 0; row < kEditedBoxCount; ++row) {
        addLabel(details, row, C->Labels[static_cast<size_t>(row)]);
        // The detail boxes span columns 1 to 3, as wide as a path box, its button and its picture
        // together.
        details->addWidget(C->Boxes[static_cast<size_t>(row)], row, 1, 1, 3);
    }

    QGridLayout* files = grid();
    for (int row = 0; row < tabpd::kWorkbookCount; ++row) {
        // Row r of the files section shows box DataSourcePath + r, workbook r's Open button and
        // status picture r.
        const size_t box = idx(TBox::DataSourcePath) + static_cast<size_t>(row);
        addLabel(files, row, C->Labels[box]);
        files->addWidget(C->Boxes[box], row, 1);
        files->addWidget(C->OpenButtons[static_cast<size_t>(row)], row, 2, Qt::AlignVCenter);
        files->addWidget(C->Images[static_cast<size_t>(row)], row, 3, Qt::AlignVCenter);
    }

    QGridLayout* options = grid();
    for (int row = 0; row < 3; ++row) {
        const size_t box = idx(TBox::DataOptions) + static_cast<size_t>(row);
        addLabel(options, row, C->Labels[box]);
        options->addWidget(C->Boxes[box], row, 1, 1, 2);
        // Option rows have no button: the box spans columns 1 and 2, and the picture is status
        // DataOptions + row.
        options->addWidget(C->Images[idx(TStatus::DataOptions) + static_cast<size_t>(row)], row, 3,
                           Qt::AlignVCenter);
    }
    addLabel(options, 3, C->Lbl_PD_CutOffDate);
    // The date picker keeps its fixed width and is aligned left.
    options->addWidget(C->DTP_PD_CutOffDate, 3, 1, Qt::AlignLeft | Qt::AlignVCenter);

    auto* notePanel = new QFrame(this);
    notePanel->setFrameShape(QFrame::StyledPanel);
    notePanel->setFixedHeight(DlgTextHeight + 8);
    auto* noteLayout = new QHBoxLayout(notePanel);
    noteLayout->setContentsMargins(4, 0, 4, 0);
    noteLayout->addWidget(C->Lbl_PD_Note);
    noteLayout->addStretch(1);

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    page->addWidget(C->PanelCaptions[0]);
    page->addLayout(details);
    page->addWidget(C->PanelCaptions[1]);
    page->addLayout(files);
    page->addWidget(C->PanelCaptions[2]);
    page->addLayout(options);
    // The stretch keeps the sections at the top and the note at the bottom.
    page->addStretch(1);
    page->addWidget(notePanel);

    // Keyboard order: the three edited boxes, the Open buttons, the date.
    QWidget* previous = C->Boxes[0];
    for (QWidget* next :
         {static_cast<QWidget*>(C->Boxes[1]), static_cast<QWidget*>(C->Boxes[2]),
          static_cast<QWidget*>(C->OpenButtons[0]), static_cast<QWidget*>(C->OpenButtons[1]),
          static_cast<QWidget*>(C->OpenButtons[2]), static_cast<QWidget*>(C->DTP_PD_CutOffDate)}) {
        setTabOrder(previous, next);
        previous = next;
    }
}

void TTab_PD::ConnectControls() {
    for (int i = 0; i < kEditedBoxCount; ++i) {
        const auto which = static_cast<TBox>(i);
        // textEdited fires only for the user's typing and not for setText, so ShowValues does not
        // reach DetailEdited through it.
        connect(C->Boxes[idx(which)], &QLineEdit::textEdited, this,
                [this, which](const QString& t) {
                    GuardSlot([this, which, &t] { DetailEdited(which, t); });
                });
    }
    for (int i = 0; i < tabpd::kWorkbookCount; ++i) {
        const auto workbook = static_cast<TWorkbook>(i);
        connect(C->OpenButtons[idx(workbook)], &QPushButton::clicked, this,
                [this, workbook] { GuardSlot([this, workbook] { OpenClicked(workbook); }); });
    }
    // dateChanged also fires when ShowValues sets the date; CutOffDateEdited ignores that while
    // Loading is up.
    connect(C->DTP_PD_CutOffDate, &TovDatePicker::dateChanged, this,
            [this] { GuardSlot([this] { CutOffDateEdited(); }); });
}

// ---- Tab protocol ----

TovSD* TTab_PD::ActiveSD() {
    // Returns null unless the active index lies between 1 and the list's count.
    if (SDs == nullptr) {
        return nullptr;
    }
    const int active = SDs->getActiveSD();
    return active >= 1 && active <= SDs->getCount() ? SDs->getItems(active) : nullptr;
}

void TTab_PD::Clear() {
    // Both the cut-off date and its stored copy start at today. HasDefinitionValues goes down so
    // that Store cannot write these blank values over a definition.
    Values = tabpd::TValues();
    Values.CutOffDate = Values.StoredCutOffDate = modelutil::ModelToday();
    HasDefinitionValues = false;
    ShowValues();
}

// Turning the page off also clears it and blanks every status picture. The cut-off date is usable
// only when the page is on and the active definition generates any data set; Refresh may change
// that later through ApplyStates.
void TTab_PD::Enable(bool flag) {
    PageEnabled = flag;
    if (!flag) {
        Clear();
        for (TStatusImage* image : C->Images) {
            SetStatusImage(image, QString(), false);
        }
    }
    for (QLabel* label : C->Labels) {
        label->setEnabled(flag);
    }
    for (QLineEdit* box : C->Boxes) {
        box->setEnabled(flag);
    }
    for (QPushButton* button : C->OpenButtons) {
        button->setEnabled(flag);
    }
    TovSD* sd = ActiveSD();
    const bool cutOffDate = flag && sd != nullptr && tabpd::GeneratesAnyDataSet(*sd);
    C->Lbl_PD_CutOffDate->setEnabled(cutOffDate);
    C->DTP_PD_CutOffDate->setEnabled(cutOffDate);
    C->Lbl_PD_Note->setEnabled(cutOffDate);
    ApplyColours(flag, cutOffDate);
}

void TTab_PD::Load() {
    TovSD* sd = ActiveSD();
    if (!PageEnabled || sd == nullptr) {
        return;
    }
    // From here on Store is allowed to write.
    Values = tabpd::Load(*sd);
    HasDefinitionValues = true;
    ShowValues();
}

void TTab_PD::Refresh() {
    Host.Balloon().Hide();
    TovSD* sd = ActiveSD();
    if (!PageEnabled || sd == nullptr) {
        return;
    }
    // tabpd::States decides which Open buttons are usable and whether the cut-off date is usable.
    ApplyStates(tabpd::States(true, *sd));
    for (TBox which : {TBox::DataSourcePath, TBox::TemplatePath, TBox::OutputPath}) {
        // The path boxes' hints become the stored paths, replacing the full text that ShowMirror
        // set; box DataSourcePath + k maps to workbook k.
        C->Boxes[idx(which)]->setToolTip(
            tabpd::StoredPath(*sd, static_cast<TWorkbook>(idx(which) - idx(TBox::DataSourcePath))));
    }
    // Without a DV the statuses are not checked, and the pictures keep what they showed before.
    if (DV == nullptr) {
        return;
    }
    const tabpd::TStatusResults results = tabpd::Validate(*sd, *DV);
    for (int i = 0; i < tabpd::kStatusCount; ++i) {
        const tabpd::TStatusResult& result = results[static_cast<size_t>(i)];
        // Status i's message goes to picture i, which is shown as an error when IsError is set.
        SetStatusImage(C->Images[static_cast<size_t>(i)], result.Message, result.IsError);
    }
}

void TTab_PD::Store() {
    TovSD* sd = ActiveSD();
    // Nothing is stored before a Load has filled Values from a definition.
    if (!PageEnabled || sd == nullptr || !HasDefinitionValues) {
        return;
    }
    // A date being typed is part of what the page holds.
    C->DTP_PD_CutOffDate->commitTyping();
    // Only a store that changed something marks the data file changed.
    if (tabpd::Store(Values, *sd)) {
        Host.DataFileChanged();
    }
}

void TTab_PD::GoToField(int fieldId, int /*rowId*/) {
    TBox which = TBox::ProjectTitle;
    switch (fieldId) {
    case kFieldProjectTitle:
        which = TBox::ProjectTitle;
        break;
    case kFieldProjectNumber:
        which = TBox::ProjectNumber;
        break;
    case kFieldProjectClient:
        which = TBox::ProjectClient;
        break;
    default:
        return;
    }
    QLineEdit* box = C->Boxes[idx(which)];
    // The text is selected even in a disabled box; focus goes only to an enabled one.
    box->selectAll();
    if (box->isEnabled()) {
        box->setFocus();
    }
}

// ---- Showing ----

void TTab_PD::ShowValues() {
    // Loading is up while the controls are filled, so DetailEdited and CutOffDateEdited ignore the
    // changes this causes.
    Loading = true;
    for (int i = 0; i < kEditedBoxCount; ++i) {
        const auto which = static_cast<TBox>(i);
        C->Boxes[idx(which)]->setText(*DetailOf(Values, which));
    }
    for (int i = kEditedBoxCount; i < kBoxCount; ++i) {
        ShowMirror(static_cast<TBox>(i));
    }
    C->DTP_PD_CutOffDate->setDate(tabpd::DateOfDay(Values.CutOffDate));
    Loading = false;
}

void TTab_PD::ShowMirror(TBox which) {
    QLineEdit* box = C->Boxes[idx(which)];
    const QString& text = MirrorOf(Values, which);
    // The text is shortened to the box's width less 8 pixels. Each resize calls this again, so the
    // shortened text follows the width. The cursor goes to 0 so the start of the text shows, and
    // the hint keeps the full text.
    const int width = box->width() - 8;
    box->setText(IsPathMirror(which) ? EllipsifyPath(text, box->font(), width)
                                     : EllipsifyText(text, box->font(), width));
    box->setCursorPosition(0);
    box->setToolTip(text);
}

// The picker's background colour follows its enabled state.
void TTab_PD::ApplyStates(const tabpd::TStates& states) {
    for (int i = 0; i < tabpd::kWorkbookCount; ++i) {
        C->OpenButtons[static_cast<size_t>(i)]->setEnabled(
            states.OpenEnabled[static_cast<size_t>(i)]);
    }
    C->Lbl_PD_CutOffDate->setEnabled(states.CutOffDateEnabled);
    C->DTP_PD_CutOffDate->setEnabled(states.CutOffDateEnabled);
    C->Lbl_PD_Note->setEnabled(states.CutOffDateEnabled);
    SetFieldColour(C->DTP_PD_CutOffDate, states.CutOffDateEnabled);
}

// The captions and the three edited boxes follow the page's state; the picker follows its own.
void TTab_PD::ApplyColours(bool enabled, bool cutOffDateEnabled) {
    for (QLabel* caption : C->PanelCaptions) {
        SetCaptionColour(caption, enabled);
    }
    for (int i = 0; i < kEditedBoxCount; ++i) {
        SetFieldColour(C->Boxes[static_cast<size_t>(i)], enabled);
    }
    SetFieldColour(C->DTP_PD_CutOffDate, cutOffDateEnabled);
}

// ---- User actions ----

void TTab_PD::DetailEdited(TBox which, const QString& text) {
    // Values follows every keystroke, and each keystroke marks the data file changed; changes made
    // while loading only hide the balloon.
    Host.Balloon().Hide();
    if (Loading) {
        return;
    }
    *DetailOf(Values, which) = text;
    Host.DataFileChanged();
}

// On leaving an edited box, the text is trimmed in both the box and Values; this does not mark the
// data file changed.
void TTab_PD::DetailExited(TBox which) {
    Host.Balloon().Hide();
    QLineEdit* box = C->Boxes[idx(which)];
    const QString trimmed = box->text().trimmed();
    // Setting the text also empties the box's undo history.
    box->setText(trimmed);
    *DetailOf(Values, which) = trimmed;
}

// A user date change is converted through tabpd::DayOfDate, revalidated by Refresh and marks the
// data file changed; while loading it only hides the balloon.
void TTab_PD::CutOffDateEdited() {
    Host.Balloon().Hide();
    if (Loading) {
        return;
    }
    Values.CutOffDate = tabpd::DayOfDate(C->DTP_PD_CutOffDate->date());
    Refresh();
    Host.DataFileChanged();
}

bool TTab_PD::BoxKeyDown(TBox which, QObject* watched, QEvent* event) {
    auto* keyEvent = static_cast<QKeyEvent*>(event);
    const int key = keyEvent->key();
    // Enter moves to the next box and Shift+Enter to the previous one, across edited and read-only
    // boxes alike; at the first or last box focus stays put. Enter in box 2 goes to box 3, the
    // first path box. The key is consumed either way.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        Host.Balloon().Hide();
        const int step = keyEvent->modifiers().testFlag(Qt::ShiftModifier) ? -1 : 1;
        const int next = static_cast<int>(which) + step;
        if (next >= 0 && next < kBoxCount) {
            C->Boxes[static_cast<size_t>(next)]->setFocus();
        }
        return true;
    }
    if (IsEdited(which)) {
        return false; // the input guards attached to the box take every other key
    }
    int keyCode = key;
    // For a read-only box the guard may clear keyCode, and a cleared key is consumed here.
    Host.InputGuards().KeyDownSelectAll(watched, keyCode, keyEvent->modifiers());
    return keyCode == 0;
}

// tabpd::TargetOf gives the page and field that the status belongs to, and the host goes there.
void TTab_PD::StatusDoubleClicked(TStatus status) {
    Host.Balloon().Hide();
    TovSD* sd = ActiveSD();
    if (!PageEnabled || sd == nullptr) {
        return;
    }
    const tabpd::TFieldTarget target = tabpd::TargetOf(status, *sd);
    Host.GoToField(target.PageIndex, target.FieldId);
}

// Focus returns to the pages before the workbook opens; nothing opens without an active
// definition.
void TTab_PD::OpenClicked(TWorkbook workbook) {
    Host.Balloon().Hide();
    Host.FocusPages();
    if (TovSD* sd = ActiveSD()) {
        tabpd::OpenWorkbook(*sd, workbook);
    }
}

// Boxes are checked first, and a watched box ends the search whatever the event. For a box only a
// key press can be consumed, while a double-click on a picture is always consumed. Anything not
// consumed goes on to the base class.
bool TTab_PD::eventFilter(QObject* watched, QEvent* event) {
    bool consumed = false;
    GuardSlot([&] {
        const auto box = std::find(C->Boxes.begin(), C->Boxes.end(), watched);
        if (box != C->Boxes.end()) {
            const auto which = static_cast<TBox>(box - C->Boxes.begin());
            switch (event->type()) {
            case QEvent::KeyPress:
                consumed = BoxKeyDown(which, watched, event);
                break;
            case QEvent::FocusOut:
                if (IsEdited(which)) {
                    DetailExited(which);
                }
                break;
            case QEvent::Resize:
                if (!IsEdited(which)) {
                    ShowMirror(which);
                }
                break;
            default:
                break;
            }
            return;
        }
        const auto image = std::find(C->Images.begin(), C->Images.end(), watched);
        if (image != C->Images.end() && event->type() == QEvent::MouseButtonDblClick) {
            StatusDoubleClicked(static_cast<TStatus>(image - C->Images.begin()));
            consumed = true;
        }
    });
    return consumed || TMainTabPage::eventFilter(watched, event);
}

// ---- Test access ----

QLineEdit* TTab_PD::box(TBox which) const {
    // These accessors hand out the page's own widgets.
    return C->Boxes[idx(which)];
}

QDateEdit* TTab_PD::cutOffDatePicker() const {
    return C->DTP_PD_CutOffDate;
}

QLabel* TTab_PD::cutOffDateNote() const {
    return C->Lbl_PD_Note;
}

QPushButton* TTab_PD::openButton(TWorkbook workbook) const {
    return C->OpenButtons[idx(workbook)];
}

TStatusImage* TTab_PD::statusImage(TStatus status) const {
    return C->Images[idx(status)];
}
