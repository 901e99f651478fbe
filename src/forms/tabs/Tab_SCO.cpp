/*
 * Builds and drives a tab page with data option check boxes, a cut-off date picker, two quantity
 * lists and two preview charts with legends. The constructor builds the left option panels and the
 * right preview panels, routes every control change to one edit handler, then shows a cleared
 * state. The values live in State: ShowState writes them into the controls and derives enabling,
 * preview codes and status images from them, while UserEdit reads the controls back into State.
 * The Loading flag is raised while ShowState writes controls, so the change signals this fires are
 * not taken as user edits. Clear, Enable, Load, Refresh and Store are called from outside, and
 * each acts on State first.
 */
#include "forms/tabs/Tab_SCO.h"

#include "controls/ovDatePicker.h"
#include "controls/ovVLabel.h"
#include "forms/SlotGuard.h"
#include "forms/StatusImage.h"
#include "forms/tabs/SCOPreview.h"
#include "model/ModelUtils.h"
#include "model/ovDV.h"
#include "model/ovSD.h"
#include "platform/Format.h"
#include "platform_ui/QtColor.h"
#include "services/StrUtils.h"
#include "services/ovUIL.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Day numbers count from this day.
const QDate kDayZero(1899, 12, 30);

// Counts day numbers from kDayZero: day 0 is that date, day 1 the next day, and negative numbers
// go back before it.
QDate dateOfDay(int day) {
    return kDayZero.addDays(day);
}

// Inverse of dateOfDay: the day after kDayZero gives 1. The 64-bit day count from daysTo is
// narrowed to int.
int dayOfDate(const QDate& date) {
    return static_cast<int>(kDayZero.daysTo(date));
}

// Fetches the UI text with this id and passes it through Framed, as this page's captions use.
QString FramedText(int textId) {
    return Framed(UIT(textId));
}

// A zero shortcut id gives the description alone. Otherwise the shortcut text follows on a second
// line, so Hint(954, 955) gives text 954, a line break, then text 955.
QString Hint(int descriptionId, int shortcutId = 0) {
    return shortcutId == 0 ? UIT(descriptionId)
                           : UIT(descriptionId) + QLatin1Char('\n') + UIT(shortcutId);
}

// Colours of an enabled control; a disabled one keeps the desktop's disabled look.
void setColors(QWidget* widget, std::initializer_list<QPalette::ColorRole> roles, TColor color) {
    // Each listed role gets the same colour in both groups. The edited copy takes effect only when
    // it is set back on the widget at the end.
    QPalette palette = widget->palette();
    const QColor c = ToQColor(color);
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        for (const QPalette::ColorRole role : roles) {
            palette.setColor(group, role, c);
        }
    }
    widget->setPalette(palette);
}

// Covers label text (WindowText), edit text (Text) and button captions (ButtonText), so one call
// serves any control on this page.
void setFontColor(QWidget* widget, TColor color) {
    setColors(widget, {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}, color);
}

// Base fills edit fields and lists, and Button fills button faces.
void setFillColor(QWidget* widget, TColor color) {
    setColors(widget, {QPalette::Base, QPalette::Button}, color);
}

// An edit list shown as enabled (window colour, window text) or not (button face, grey text).
void showList(QComboBox* list, bool enabled) {
    // The button-face fill matches what ShowState gives the date picker when it is disabled.
    list->setEnabled(enabled);
    setFillColor(list, enabled ? clWindow : clBtnFace);
    setFontColor(list, enabled ? clWindowText : clGrayText);
}

// Sets the Qt object name and returns the same pointer, so a widget can be created, named and
// stored in one expression, as the constructor's initialiser list does.
template <typename T> T* named(T* widget, const char* name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QLabel* label(QWidget* parent, int textId, const char* name) {
    return named(new QLabel(FramedText(textId), parent), name);
}

QCheckBox* checkBox(QWidget* parent, int textId, const QString& hint, const char* name) {
    auto* box = named(new QCheckBox(FramedText(textId), parent), name);
    box->setToolTip(hint);
    return box;
}

// The two items come from consecutive UI text ids, so 131 gives texts 131 and 132. The current
// index is then 0 or 1, and ReadControls stores that index as it is.
QComboBox* quantityList(QWidget* parent, int firstItemId, const QString& hint, const char* name) {
    auto* list = named(new QComboBox(parent), name);
    list->addItems({UIT(firstItemId), UIT(firstItemId + 1)});
    list->setMaxVisibleItems(10);
    list->setToolTip(hint);
    return list;
}

// A framed panel with its caption and, when given, the status picture at the caption's right.
QFrame* captionPanel(QWidget* parent, QLabel* caption, QWidget* status, QLayout* content) {
    // The unparented head and content layouts become owned by the panel's layout once added. The
    // caption and status widgets are reparented into the panel with them.
    auto* panel = new QFrame(parent);
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setFrameShadow(QFrame::Sunken);
    auto* head = new QHBoxLayout();
    head->addWidget(caption);
    head->addStretch(1);
    if (status != nullptr) {
        head->addWidget(status);
    }
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(8, 6, 8, 8);
    layout->setSpacing(6);
    layout->addLayout(head);
    layout->addLayout(content);
    return panel;
}

// A label with a control to its right.
QHBoxLayout* row(QWidget* left, QWidget* right) {
    // The trailing stretch keeps both widgets at their natural width against the left edge.
    auto* layout = new QHBoxLayout();
    layout->addWidget(left);
    layout->addWidget(right);
    layout->addStretch(1);
    return layout;
}

} // namespace

// The option controls are created in the initialiser list, each named after its member. The
// captions Pnl_SCO_SCO and Pnl_SCO_QAO and the preview controls are made by the Build methods,
// which must therefore run before ShowState colours and enables them.
TTab_SCO::TTab_SCO(ITabHost& host, QWidget* parent)
    : TMainTabPage(host, parent),
      CB_SCO_GenerateBL(checkBox(this, 121, Hint(954, 955), "CB_SCO_GenerateBL")),
      CB_SCO_GenerateACT(checkBox(this, 122, Hint(956, 957), "CB_SCO_GenerateACT")),
      CB_SCO_GenerateTGT(checkBox(this, 123, Hint(958, 959), "CB_SCO_GenerateTGT")),
      Lbl_SCO_CutOffDate(label(this, 124, "Lbl_SCO_CutOffDate")),
      DTP_SCO_CutOffDate(named(new TovDatePicker(this), "DTP_SCO_CutOffDate")),
      Lbl_SCO_CutOffDate_Note1(label(this, 125, "Lbl_SCO_CutOffDate_Note1")),
      Lbl_SCO_CutOffDate_Note2(label(this, 126, "Lbl_SCO_CutOffDate_Note2")),
      Lbl_SCO_CutOffDate_Note3(label(this, 127, "Lbl_SCO_CutOffDate_Note3")),
      CB_SCO_GraphMH(checkBox(this, 129, Hint(961, 962), "CB_SCO_GraphMH")),
      Lbl_SCO_MHQty(label(this, 130, "Lbl_SCO_MHQty")),
      DDL_SCO_MHQty(quantityList(this, 131, Hint(963), "DDL_SCO_MHQty")),
      CB_SCO_GraphCost(checkBox(this, 133, Hint(964, 965), "CB_SCO_GraphCost")),
      Lbl_SCO_CostQty(label(this, 134, "Lbl_SCO_CostQty")),
      DDL_SCO_CostQty(quantityList(this, 135, Hint(966), "DDL_SCO_CostQty")),
      Img_SCO_SCO(named(new TStatusImage(this), "Img_SCO_SCO")),
      Img_SCO_QAO(named(new TStatusImage(this), "Img_SCO_QAO")) {
    // The picker's range is TovSCO's minimum and maximum cut-off day numbers turned into dates, so
    // any picked date converts back through dayOfDate into that range.
    DTP_SCO_CutOffDate->setDateRange(dateOfDay(static_cast<int>(TovSCO::MinCutOffDate)),
                                     dateOfDay(static_cast<int>(TovSCO::MaxCutOffDate)));
    DTP_SCO_CutOffDate->setToolTip(Hint(960));

    auto* right = named(new QWidget(this), "Pnl_SCO_R");
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(6);
    // The S-curve preview stands above the histogram. The closing stretch keeps both at the top.
    rightLayout->addWidget(BuildPreview(TSCOPreviewKind::SCurve));
    rightLayout->addWidget(BuildPreview(TSCOPreviewKind::Histogram));
    rightLayout->addStretch(1);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(8);
    // The left panel takes no stretch factor, so the right preview column receives all extra
    // width.
    layout->addWidget(BuildLeftPanel(), 0, Qt::AlignTop);
    layout->addWidget(right, 1, Qt::AlignTop);

    // Connected before the first ShowState. The signals fired while controls are filled still
    // reach the handler, but Loading keeps them from counting as edits.
    ConnectEdits();
    // Until the main window clears and enables the tab it shows the cleared, disabled state.
    State.Clear(modelutil::ModelToday());
    ShowState();
}

QWidget* TTab_SCO::BuildLeftPanel() {
    auto* left = named(new QWidget(this), "Pnl_SCO_L");
    auto* layout = new QVBoxLayout(left);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(BuildDataOptions());
    layout->addWidget(BuildQuantityOptions());
    layout->addStretch(1);
    return left;
}

QWidget* TTab_SCO::BuildDataOptions() {
    // Kept as a member so ShowState can grey this caption by colour.
    Pnl_SCO_SCO = label(this, 120, "Pnl_SCO_SCO");
    auto* note = new QGridLayout();
    note->setContentsMargins(0, 0, 0, 0);
    note->setHorizontalSpacing(0);
    note->setVerticalSpacing(0);
    // Note2 stands beside Note1, and Note3 stands under Note2 so their text lines up. The stretch
    // in column 2 keeps all three notes at the left.
    note->addWidget(Lbl_SCO_CutOffDate_Note1, 0, 0);
    note->addWidget(Lbl_SCO_CutOffDate_Note2, 0, 1);
    note->addWidget(Lbl_SCO_CutOffDate_Note3, 1, 1);
    note->setColumnStretch(2, 1);
    auto* content = new QVBoxLayout();
    content->addWidget(CB_SCO_GenerateBL);
    content->addWidget(CB_SCO_GenerateACT);
    content->addWidget(CB_SCO_GenerateTGT);
    content->addLayout(row(Lbl_SCO_CutOffDate, DTP_SCO_CutOffDate));
    content->addLayout(note);
    return captionPanel(this, Pnl_SCO_SCO, Img_SCO_SCO, content);
}

QWidget* TTab_SCO::BuildQuantityOptions() {
    Pnl_SCO_QAO = label(this, 128, "Pnl_SCO_QAO");
    // The two quantity lists start together, 8 pixels right of the wider of their labels, which
    // stand indented by a check mark's width under their check boxes.
    const int indent = style()->pixelMetric(QStyle::PM_IndicatorWidth);
    // Column 0 stays empty but is at least a check mark wide, which indents the labels. The check
    // boxes span columns 0 to 2, and column 3 soaks up extra width so the lists keep their size.
    auto* content = new QGridLayout();
    content->setHorizontalSpacing(8);
    content->setVerticalSpacing(6);
    content->setColumnMinimumWidth(0, indent);
    content->addWidget(CB_SCO_GraphMH, 0, 0, 1, 3);
    content->addWidget(Lbl_SCO_MHQty, 1, 1);
    content->addWidget(DDL_SCO_MHQty, 1, 2, Qt::AlignLeft);
    content->addWidget(CB_SCO_GraphCost, 2, 0, 1, 3);
    content->addWidget(Lbl_SCO_CostQty, 3, 1);
    content->addWidget(DDL_SCO_CostQty, 3, 2, Qt::AlignLeft);
    content->setColumnStretch(3, 1);
    return captionPanel(this, Pnl_SCO_QAO, Img_SCO_QAO, content);
}

// Fills SCP or HGP according to kind. The S-curve uses caption, axis and legend texts 137, 142 and
// 143, and the histogram uses 148, 153 and 154.
QWidget* TTab_SCO::BuildPreview(TSCOPreviewKind kind) {
    const bool sCurve = kind == TSCOPreviewKind::SCurve;
    TPreviewControls& preview = sCurve ? SCP : HGP;
    preview.Caption =
        label(this, sCurve ? 137 : 148, sCurve ? "Pnl_SCO_SCP_Preview" : "Pnl_SCO_HGP_Preview");
    preview.Picture = named(new TSCOPreview(kind, this), sCurve ? "Img_SCO_SCP" : "Img_SCO_HGP");
    preview.YAxis =
        named(new TovVLabel(this), sCurve ? "VLbl_SCO_SCP_YAxis" : "VLbl_SCO_HGP_YAxis");
    preview.XAxis = named(new QLabel(UIT(sCurve ? 142 : 153), this),
                          sCurve ? "Lbl_SCO_SCP_XAxis" : "Lbl_SCO_HGP_XAxis");
    // The legend caption is the text with one leading blank and a trailing ": ".
    preview.Legend = named(
        new QLabel(platform::Format(QStringLiteral(" %s: "), {UIT(sCurve ? 143 : 154)}), this),
        sCurve ? "Lbl_SCO_Legend_SC" : "Lbl_SCO_Legend_HG");

    // The legend's four entries stand in two rows beside its caption.
    auto* legend = new QGridLayout();
    legend->setHorizontalSpacing(0);
    legend->setVerticalSpacing(2);
    legend->addWidget(preview.Legend, 0, 0, Qt::AlignTop);
    // Entry e goes to row e/2 and column 1+e%2, so entries 0 and 1 fill row 0 and entries 2 and 3
    // fill row 1, in columns 1 and 2.
    for (int entry = 0; entry < kSCOLegendEntryCount; ++entry) {
        legend->addWidget(BuildLegendEntry(kind, static_cast<TSCOLegendEntry>(entry)), entry / 2,
                          1 + entry % 2, Qt::AlignTop | Qt::AlignLeft);
    }
    legend->setColumnStretch(3, 1);

    // The quantity axis title stands centred beside the picture, the time axis title below it.
    // The picture is never lower than the longest quantity axis title beside it.
    int longestTitle = 0;
    // Tries all four man-hours and cost combinations and measures each title as the vertical label
    // reports its width. The caption left set here is replaced later by ShowPreview.
    for (const bool manHours : {false, true}) {
        for (const bool cost : {false, true}) {
            preview.YAxis->setCaption(FramedText(scotab::AxisLabelOf(kind, manHours, cost).TextId));
            longestTitle = std::max(longestTitle, preview.YAxis->getTextWidth());
        }
    }
    // If the longest title is 120 pixels, the picture is at least 122 pixels high, or its own size
    // hint if that is larger.
    preview.Picture->setMinimumHeight(
        std::max(preview.Picture->minimumSizeHint().height(), longestTitle + 2));
    auto* chart = new QGridLayout();
    chart->setHorizontalSpacing(2);
    chart->setVerticalSpacing(2);
    chart->addWidget(preview.YAxis, 0, 0, Qt::AlignRight | Qt::AlignVCenter);
    chart->addWidget(preview.Picture, 0, 1);
    chart->addWidget(preview.XAxis, 1, 1, Qt::AlignHCenter);
    chart->setColumnStretch(1, 1);
    auto* content = new QVBoxLayout();
    content->addLayout(chart);
    content->addLayout(legend);
    return captionPanel(this, preview.Caption, nullptr, content);
}

QWidget* TTab_SCO::BuildLegendEntry(TSCOPreviewKind kind, TSCOLegendEntry entry) {
    TPreviewControls& preview = kind == TSCOPreviewKind::SCurve ? SCP : HGP;
    // The box has no layout. The caption and sample are placed by hand, and the box gets a fixed
    // size around them.
    auto* box = new QWidget(this);
    auto* caption = new QLabel(FramedText(scotab::LegendTextId(kind, entry)), box);
    auto* picture = new TSCOLegendPicture(kind, entry, box);
    // Indexed by the entry's value, so this order must follow TSCOLegendEntry. For example, ACT on
    // the histogram gives Lbl_SCO_Legend_ACT_HG and Img_SCO_Legend_ACT_HG.
    static constexpr const char* kEntryCodes[kSCOLegendEntryCount] = {"BL", "ACT", "TGT", "COD"};
    const QString name = QLatin1String(kEntryCodes[entry]) +
                         QLatin1String(kind == TSCOPreviewKind::SCurve ? "_SC" : "_HG");
    caption->setObjectName(QStringLiteral("Lbl_SCO_Legend_") + name);
    picture->setObjectName(QStringLiteral("Img_SCO_Legend_") + name);
    // Stored so ShowPreview can enable each label and activate each sample.
    preview.EntryLabels[static_cast<size_t>(entry)] = caption;
    preview.EntryPictures[static_cast<size_t>(entry)] = picture;
    // The sample sits under its label, inset by one blank on the left and spanning the text.
    caption->adjustSize();
    const QFontMetrics metrics(caption->font());
    const int blank = metrics.horizontalAdvance(QStringLiteral(" "));
    const int twoBlanks = metrics.horizontalAdvance(QStringLiteral("  "));
    const int sampleHeight = kind == TSCOPreviewKind::SCurve ? 4 : 6;
    caption->move(0, 0);
    // With a 60-pixel caption, a 4-pixel blank and 8-pixel double blank, the sample starts at x 4
    // and is 52 wide. The max keeps the width at least 1 for very short captions.
    picture->setGeometry(blank, caption->height(), std::max(1, caption->width() - twoBlanks),
                         sampleHeight);
    // Room is left for the caption, the sample and a 2-pixel margin below.
    box->setFixedSize(caption->width(), caption->height() + sampleHeight + 2);
    return box;
}

void TTab_SCO::ConnectEdits() {
    // Every change hides the host's balloon, even during loading. It counts as a user edit only
    // when Loading is false.
    const auto edit = [this] {
        GuardSlot([this] {
            Host.Balloon().Hide();
            if (!Loading) {
                UserEdit();
            }
        });
    };
    for (QCheckBox* box : {CB_SCO_GenerateBL, CB_SCO_GenerateACT, CB_SCO_GenerateTGT,
                           CB_SCO_GraphMH, CB_SCO_GraphCost}) {
        // toggled fires for changes made in code as well as by the user, which is why the handler
        // checks Loading.
        connect(box, &QCheckBox::toggled, this, edit);
    }
    connect(DTP_SCO_CutOffDate, &TovDatePicker::dateChanged, this, edit);
    connect(DDL_SCO_MHQty, &QComboBox::currentIndexChanged, this, edit);
    connect(DDL_SCO_CostQty, &QComboBox::currentIndexChanged, this, edit);
}

// False when no definition set is attached or when it is empty.
bool TTab_SCO::DefinitionsExist() const {
    return SDs != nullptr && SDs->getCount() > 0;
}

// The active index counts from 1, so only 1 through getCount is valid. With 3 definitions, index 3
// is used while 0 or 4 gives null.
TovSD* TTab_SCO::ActiveDefinition() const {
    if (SDs == nullptr || SDs->getActiveSD() < 1 || SDs->getActiveSD() > SDs->getCount()) {
        return nullptr;
    }
    return SDs->getItems(SDs->getActiveSD());
}

// Reads back the code that ShowPreview last gave that preview's picture.
int TTab_SCO::previewCode(TSCOPreviewKind kind) const {
    return (kind == TSCOPreviewKind::SCurve ? SCP : HGP).Picture->getCode();
}

TSCOValues TTab_SCO::ReadControls() const {
    TSCOValues values;
    values.GenerateBL = CB_SCO_GenerateBL->isChecked();
    values.GenerateACT = CB_SCO_GenerateACT->isChecked();
    values.GenerateTGT = CB_SCO_GenerateTGT->isChecked();
    // The date is stored as a day number counted from kDayZero. Each list is stored as its current
    // index.
    values.CutOffDate = dayOfDate(DTP_SCO_CutOffDate->date());
    values.GraphMH = CB_SCO_GraphMH->isChecked();
    values.MHQtyItem = DDL_SCO_MHQty->currentIndex();
    values.GraphCost = CB_SCO_GraphCost->isChecked();
    values.CostQtyItem = DDL_SCO_CostQty->currentIndex();
    return values;
}

// Writing the controls fires their change signals. Only ShowState calls this, and it raises
// Loading around the call.
void TTab_SCO::ShowValues(const TSCOValues& values) {
    CB_SCO_GenerateBL->setChecked(values.GenerateBL);
    CB_SCO_GenerateACT->setChecked(values.GenerateACT);
    CB_SCO_GenerateTGT->setChecked(values.GenerateTGT);
    DTP_SCO_CutOffDate->setDate(dateOfDay(values.CutOffDate));
    CB_SCO_GraphMH->setChecked(values.GraphMH);
    DDL_SCO_MHQty->setCurrentIndex(values.MHQtyItem);
    CB_SCO_GraphCost->setChecked(values.GraphCost);
    DDL_SCO_CostQty->setCurrentIndex(values.CostQtyItem);
}

void TTab_SCO::ShowState() {
    // Restoring the saved value instead of clearing it leaves a flag raised by a caller untouched.
    const bool wasLoading = Loading;
    Loading = true;
    ShowValues(State.values());
    // The enabled states depend on the values in State and on whether any definition exists.
    const TSCOControlStates states = State.States(DefinitionsExist());

    for (QCheckBox* box : {CB_SCO_GenerateBL, CB_SCO_GenerateACT, CB_SCO_GenerateTGT}) {
        box->setEnabled(states.GenerateEnabled);
    }
    // The panel captions are greyed by font colour rather than disabled.
    setFontColor(Pnl_SCO_SCO, states.GenerateEnabled ? clWindowText : clGrayText);

    for (QWidget* control : std::initializer_list<QWidget*>{
             Lbl_SCO_CutOffDate, DTP_SCO_CutOffDate, Lbl_SCO_CutOffDate_Note1,
             Lbl_SCO_CutOffDate_Note2, Lbl_SCO_CutOffDate_Note3}) {
        control->setEnabled(states.CutOffDateEnabled);
    }
    // Only the picker's fill follows its enabled state. Its text colour is left as it is.
    setFillColor(DTP_SCO_CutOffDate, states.CutOffDateEnabled ? clWindow : clBtnFace);

    CB_SCO_GraphMH->setEnabled(states.GraphEnabled);
    CB_SCO_GraphCost->setEnabled(states.GraphEnabled);
    setFontColor(Pnl_SCO_QAO, states.GraphEnabled ? clWindowText : clGrayText);
    Lbl_SCO_MHQty->setEnabled(states.MHQtyEnabled);
    showList(DDL_SCO_MHQty, states.MHQtyEnabled);
    Lbl_SCO_CostQty->setEnabled(states.CostQtyEnabled);
    showList(DDL_SCO_CostQty, states.CostQtyEnabled);

    ShowPreview(SCP, states.SCurve);
    ShowPreview(HGP, states.Histogram);
    // The status images are refreshed last, once State's values are shown.
    ShowStatus();
    Loading = wasLoading;
}

void TTab_SCO::ShowPreview(TPreviewControls& preview, const TSCOPreviewState& state) {
    // The caption is greyed by colour, while the axis title's text and colour come from the state.
    setFontColor(preview.Caption, state.Active ? clWindowText : clGrayText);
    preview.Picture->setCode(state.Code);
    preview.YAxis->setCaption(FramedText(state.Axis.TextId));
    preview.YAxis->setFontColor(state.Axis.FontColor);
    preview.YAxis->setEnabled(state.Active);
    preview.XAxis->setEnabled(state.Active);
    preview.Legend->setEnabled(state.Active);
    for (size_t entry = 0; entry < preview.EntryLabels.size(); ++entry) {
        // A legend entry is active only when its preview is active and the state marks that entry.
        const bool active = state.Active && state.Legend[entry];
        preview.EntryLabels[entry]->setEnabled(active);
        preview.EntryPictures[entry]->setActive(active);
    }
}

void TTab_SCO::ShowStatus() {
    // When the page is disabled or no DV is attached, both images get an empty hint and no error.
    if (!State.enabled() || DV == nullptr) {
        SetStatusImage(Img_SCO_SCO, QString(), false);
        SetStatusImage(Img_SCO_QAO, QString(), false);
        return;
    }
    // Validates State's values, not the controls directly.
    const TSCOStatus status = scotab::Validate(State.values(), *DV);
    SetStatusImage(Img_SCO_SCO, status.DataOptionsHint, status.DataOptionsError);
    SetStatusImage(Img_SCO_QAO, status.QuantityOptionsHint, status.QuantityOptionsError);
}

void TTab_SCO::UserEdit() {
    // Edit reports whether the values changed. ShowState runs either way so that dependent
    // enabling follows, such as the man-hour list after GraphMH is toggled, but the host is told
    // of a change only when there was one.
    const bool changed = State.Edit(ReadControls());
    ShowState();
    if (changed) {
        Host.DataFileChanged();
    }
}

void TTab_SCO::Clear() {
    // State is cleared with the model's current day.
    State.Clear(modelutil::ModelToday());
    ShowState();
}

void TTab_SCO::Enable(bool flag) {
    State.Enable(flag, modelutil::ModelToday());
    ShowState();
}

// Does nothing while the page is disabled or when no definition is active.
void TTab_SCO::Load() {
    if (!State.enabled()) {
        return;
    }
    if (TovSD* definition = ActiveDefinition(); definition != nullptr) {
        State.Load(*definition->SCO);
        ShowState();
    }
}

void TTab_SCO::Refresh() {
    // The balloon is hidden even when the page is disabled.
    Host.Balloon().Hide();
    if (!State.enabled()) {
        return;
    }
    State.Refresh();
    ShowState();
}

void TTab_SCO::Store() {
    if (!State.enabled()) {
        return;
    }
    // A date being typed is part of what the page holds.
    DTP_SCO_CutOffDate->commitTyping();
    // Store does not call ShowState. The host is told only when State.Store reports a change.
    TovSD* definition = ActiveDefinition();
    if (definition != nullptr && State.Store(*definition)) {
        Host.DataFileChanged();
    }
}

// The second argument is ignored. Focus moves only to a control that is mapped here and enabled,
// and an unmapped field leaves focus where it is.
void TTab_SCO::GoToField(int fieldId, int) {
    QWidget* control = nullptr;
    switch (scotab::FieldOfLabel(fieldId)) {
    case TSCOField::GenerateBL:
        control = CB_SCO_GenerateBL;
        break;
    case TSCOField::CutOffDate:
        control = DTP_SCO_CutOffDate;
        break;
    case TSCOField::GraphMH:
        control = CB_SCO_GraphMH;
        break;
    case TSCOField::MHQty:
        control = DDL_SCO_MHQty;
        break;
    case TSCOField::CostQty:
        control = DDL_SCO_CostQty;
        break;
    case TSCOField::None:
        break;
    }
    if (control != nullptr && control->isEnabled()) {
        control->setFocus();
    }
}
