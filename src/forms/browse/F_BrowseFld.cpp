/*
 * Shows the task fields of a TovSD with their descriptions and returns the chosen field and
 * description. It also adds as many value columns as the UP preference gives. Execute normalises
 * the incoming field, and Setup rebuilds the sections and the per-row FieldRows from the data
 * source and preselects the matching field. After exec returns 1, the values that storeResult kept
 * go into the result. A check box mirrors UP's import-description preference: it is loaded on
 * construction and on each activation, and each click writes it to UP and saves it.
 */
#include "forms/browse/F_BrowseFld.h"

#include "forms/SlotGuard.h"
#include "model/ovSD.h"
#include "platform/Format.h"
#include "services/StrUtils.h"
#include "services/TextIds.h"
#include "services/ovUIL.h"
#include "services/ovUP.h"
#include "services_ui/TextMetrics.h"
#include "services_ui/WorkArea.h"

#include <QCheckBox>
#include <QListView>

TUF_BrowseFld* UF_BrowseFld = nullptr;

namespace {

TListWindowKind fieldListKind() {
    TListWindowKind k;
    k.InitTextId = 24;
    k.Slot = 3;
    k.CreationMinimum = QSize(464, 193);
    k.GetAutoSize = &TovUP::getAutoSizeBrowseFld;
    k.SetAutoSize = &TovUP::setAutoSizeBrowseFld;
    k.GetAutoAlign = &TovUP::getAutoAlignBrowseFld;
    k.SetAutoAlign = &TovUP::setAutoAlignBrowseFld;
    k.HasRefresh = true;
    return k;
}

int importValueCount() {
    // With no UP there are no value columns.
    return UP != nullptr ? UP->getImportTaskFldValueCount() : 0;
}

} // namespace

TUF_BrowseFld::TUF_BrowseFld(QWidget* parent)
    : TUF_BrowseBase(fieldListKind(), parent), CB_ImportTaskFldDesc(new QCheckBox(this)) {
    setSections({UIT(txt::ID_235), UIT(txt::TaskField_236), UIT(txt::TaskFieldDescription_237)});
    setButtonCaptions(UIT(txt::AutoSize_240), UIT(txt::AutoAlign_241), UIT(txt::Refresh_242),
                      UIT(txt::Select_243), UIT(txt::Cancel_244));
    setButtonHints(UIT(txt::EnableToAutomaticallyResizeForm_1031),
                   UIT(txt::EnableToAutomaticallyAlignForm_1032),
                   HintLines(UIT(txt::RefreshTaskFieldList), UIT(txt::ShortcutAltR_1034)),
                   QString(), QString());
    setStatusTexts({UIT(txt::TotalTaskFields), QStringLiteral("0")});

    auto* panel = new QWidget(this);
    CB_ImportTaskFldDesc->setParent(panel);
    CB_ImportTaskFldDesc->setText(FramedCell(UIT(txt::ImportTaskFieldDescription)));
    CB_ImportTaskFldDesc->setToolTip(
        HintLines(UIT(txt::UseSelectedTaskFieldDescription), UIT(txt::ShortcutAltI)));
    const int height = (13 * DlgTextHeight + 6) / 13;
    const FrameMetrics m = frameMetrics();
    // The box sits 8 from the left and 6 from the top, and is as wide as the check mark, the edge
    // and its text. The panel is 12 taller than the box, which leaves 6 below it.
    CB_ImportTaskFldDesc->setGeometry(
        8, 6, m.menuCheck + m.edge + textMeasurer().textWidth(font(), CB_ImportTaskFldDesc->text()),
        height);
    addDescriptionPanel(panel, height + 12);
    // Loading under setUpdating makes ImportTaskFldDescClick return without writing the loaded
    // value back.
    setUpdating(true);
    CB_ImportTaskFldDesc->setChecked(UP != nullptr && UP->getImportTaskFldDesc());
    setUpdating(false);
    connect(CB_ImportTaskFldDesc, &QCheckBox::clicked, this,
            [this] { GuardSlot([&] { ImportTaskFldDescClick(); }); });
    setBrowseFld(this);
}

TUF_BrowseFld::~TUF_BrowseFld() {
    if (BrowseFld() == this) {
        setBrowseFld(nullptr);
    }
    if (UF_BrowseFld == this) {
        UF_BrowseFld = nullptr;
    }
}

void TUF_BrowseFld::setTaskFld(const QString& value) {
    // The value is trimmed and passed through UpperCaseAZ, the same form TrimmedUpperCase gives
    // the keys, so "  name " and "name" select the same row.
    const QString field = UpperCaseAZ(value.trimmed());
    if (TaskFld != field) {
        TaskFld = field;
    }
}

void TUF_BrowseFld::Setup(TovSD& sd, const QString& caption, const TBrowseAnchor& anchor,
                          const QString& subject) {
    SD = &sd;
    setWindowTitle(FramedCell(caption));
    setAnchor(CalcAlignAnchor(anchor.Field, anchor.Button));
    const int valueCount = importValueCount();
    // The sections are rebuilt on every Setup because the value count is read from UP each time.
    // With a count of 2 there are five sections, and values 1 and 2 go in columns 3 and 4.
    QStringList sections{UIT(txt::ID_235), UIT(txt::TaskField_236),
                         UIT(txt::TaskFieldDescription_237)};
    for (int k = 1; k <= valueCount; ++k) {
        sections << platform::Format(UIT(txt::TaskFieldValue_238), {k});
    }
    setSections(sections);

    QStringList fields;
    FieldRows.clear();
    const int count = sd.getFL_Count();
    fields.reserve(count);
    FieldRows.reserve(static_cast<size_t>(count));
    // The source entries are 1-based: entry i fills row i - 1 of FieldRows with its description
    // and its values 1 to valueCount.
    for (int i = 1; i <= count; ++i) {
        fields << sd.getFL_TaskFld(i);
        Row row{sd.getFL_TaskFldDesc(i), {}};
        for (int k = 1; k <= valueCount; ++k) {
            row.Values << sd.getFL_TaskFldValue(i, k);
        }
        FieldRows.push_back(std::move(row));
    }
    setKeys(fields, FindPreselection(fields, getTaskFld(), TPreselectCompare::TrimmedUpperCase));

    setListHint(
        HintLines(platform::Format(UIT(txt::Select_1027), {subject}),
                  platform::Format(UIT(txt::ShortcutDoubleClickToUseSelected_1028), {subject})));
    setButtonHints(UIT(txt::EnableToAutomaticallyResizeForm_1031),
                   UIT(txt::EnableToAutomaticallyAlignForm_1032),
                   HintLines(UIT(txt::RefreshTaskFieldList), UIT(txt::ShortcutAltR_1034)),
                   HintLines(platform::Format(UIT(txt::UseSelected_1035), {subject}),
                             UIT(txt::ShortcutAltS_1036)),
                   HintLines(platform::Format(UIT(txt::CancelDoNotUseSelected_1037), {subject}),
                             UIT(txt::ShortcutEsc_1038)));
    setStatusTexts({UIT(txt::TotalTaskFields), QString::number(rowCount())});
    AutoSizeColumns();
    AutoSizePanels();
}

int TUF_BrowseFld::Execute(TovSD& sd, const QString& caption, const QString& subject,
                           const TBrowseAnchor& anchor, TBrowseFldResult& result) {
    setTaskFld(result.TaskFld);
    Setup(sd, caption, anchor, subject);
    const int modal = exec();
    // Only a result of 1 fills result; otherwise all three fields keep the caller's values.
    if (modal == 1) {
        result.TaskFld = getTaskFld();
        result.TaskFldDesc = getTaskFldDesc();
        result.ImportTaskFldDesc = ImportTaskFldDesc;
    }
    return modal;
}

QString TUF_BrowseFld::cellText(int row, int column) const {
    if (column == 0) {
        return QString::number(row + 1);
    }
    if (row < 0 || row >= static_cast<int>(FieldRows.size())) {
        return {};
    }
    if (column == 1) {
        return keyAt(row);
    }
    const Row& field = FieldRows[static_cast<size_t>(row)];
    if (column == 2) {
        return field.Desc;
    }
    // The value columns start at 3, so column 4 reads Values[1]. A row with fewer values shows an
    // empty cell.
    return column - 3 < field.Values.size() ? field.Values.at(column - 3) : QString();
}

void TUF_BrowseFld::storeResult(int row) {
    // With no row, or a row outside FieldRows, all three results are cleared, including the import
    // flag.
    if (row < 0 || row >= static_cast<int>(FieldRows.size())) {
        TaskFld.clear();
        TaskFldDesc.clear();
        ImportTaskFldDesc = false;
        return;
    }
    TaskFld = keyAt(row);
    TaskFldDesc = FieldRows[static_cast<size_t>(row)].Desc;
    // The check box is read when the result is stored, not when Execute returns.
    ImportTaskFldDesc = CB_ImportTaskFldDesc->isChecked();
}

void TUF_BrowseFld::clearCache() {
    if (SD != nullptr) {
        // Marks the data source's field list as not loaded.
        SD->setFL_Loaded(false);
    }
}

void TUF_BrowseFld::afterActivation() {
    setUpdating(true);
    CB_ImportTaskFldDesc->setChecked(UP != nullptr && UP->getImportTaskFldDesc());
    setUpdating(false);
}

void TUF_BrowseFld::ImportTaskFldDescClick() {
    // Ignores clicks while the box is being loaded from UP.
    if (isUpdating()) {
        return;
    }
    if (UP != nullptr) {
        UP->setImportTaskFldDesc(CB_ImportTaskFldDesc->isChecked());
        // The preference is saved at once, whether or not the dialog is later accepted, and focus
        // then returns to the list.
        UP->Save();
    }
    list()->setFocus();
}
