/*
 * Shows the values of one value list of a TovSD, each with its task count, and returns the chosen
 * value. Execute stores the caller's value. Setup copies the list's values into the keys and their
 * task counts into TaskCounts row by row. It then preselects the last value that equals the stored
 * value once both are trimmed and passed through UpperCaseAZ, and shows the value count and the
 * data source's total task count. After exec returns 1, the value that storeResult kept goes back
 * to the caller.
 */
#include "forms/browse/F_BrowseVal.h"

#include "model/ovSD.h"
#include "services/TextIds.h"
#include "services/ovUIL.h"
#include "services/ovUP.h"

#include <QListView>

TUF_BrowseVal* UF_BrowseVal = nullptr;

namespace {

TListWindowKind valueListKind() {
    TListWindowKind k;
    k.InitTextId = 25;
    k.Slot = 4;
    k.CreationMinimum = QSize(464, 168);
    k.GetAutoSize = &TovUP::getAutoSizeBrowseVal;
    k.SetAutoSize = &TovUP::setAutoSizeBrowseVal;
    k.GetAutoAlign = &TovUP::getAutoAlignBrowseVal;
    k.SetAutoAlign = &TovUP::setAutoAlignBrowseVal;
    k.HasRefresh = true;
    return k;
}

} // namespace

TUF_BrowseVal::TUF_BrowseVal(QWidget* parent) : TUF_BrowseBase(valueListKind(), parent) {
    setWindowTitle(FramedCell(UIT(txt::SelectDataSourceFilterTaskFieldValue)));
    setSections({UIT(txt::ID_247), UIT(txt::TaskFieldValue_248), UIT(txt::TaskCount)});
    setButtonCaptions(UIT(txt::AutoSize_250), UIT(txt::AutoAlign_251), UIT(txt::Refresh_252),
                      UIT(txt::Select_253), UIT(txt::Cancel_254));
    setListHint(HintLines(UIT(txt::SelectTaskFieldValue),
                          UIT(txt::ShortcutDoubleClickToUseSelectedTaskFieldValue)));
    setButtonHints(
        UIT(txt::EnableToAutomaticallyResizeForm_1041),
        UIT(txt::EnableToAutomaticallyAlignForm_1042),
        HintLines(UIT(txt::RefreshTaskFieldValueList), UIT(txt::ShortcutAltR_1044)),
        HintLines(UIT(txt::UseSelectedTaskFieldValue), UIT(txt::ShortcutAltS_1046)),
        HintLines(UIT(txt::CancelDoNotUseSelectedTaskFieldValue), UIT(txt::ShortcutEsc_1048)));
    setStatusTexts({UIT(txt::TotalTaskFieldValues), QStringLiteral("0"), UIT(txt::TotalTasks),
                    QStringLiteral("0")});
    setBrowseVal(this);
}

TUF_BrowseVal::~TUF_BrowseVal() {
    if (BrowseVal() == this) {
        setBrowseVal(nullptr);
    }
    if (UF_BrowseVal == this) {
        UF_BrowseVal = nullptr;
    }
}

void TUF_BrowseVal::setTaskFldValue(const QString& value) {
    // The value is stored as given; it is trimmed and upper-cased only for the comparison inside
    // FindPreselection.
    if (TaskFldValue != value) {
        TaskFldValue = value;
    }
}

void TUF_BrowseVal::Setup(TovSD& sd, int vlIndex, const TBrowseAnchor& anchor) {
    SD = &sd;
    // VLIndex is kept so that clearCache marks the same list as not loaded.
    if (VLIndex != vlIndex) {
        VLIndex = vlIndex;
    }
    setAnchor(CalcAlignAnchor(anchor.Field, anchor.Button));

    QStringList values;
    TaskCounts.clear();
    // An index outside the value lists is reported by the range check and lists nothing.
    const int count = sd.getVL_TaskFldValCount(vlIndex);
    values.reserve(count);
    TaskCounts.reserve(static_cast<size_t>(count));
    // Entry j of the list fills row j - 1 of both the keys and TaskCounts.
    for (int j = 1; j <= count; ++j) {
        values << sd.getVL_TaskFldValue(vlIndex, j);
        TaskCounts.push_back(sd.getVL_TaskFldValTaskCount(vlIndex, j));
    }
    setKeys(values, FindPreselection(values, TaskFldValue, TPreselectCompare::TrimmedUpperCase));
    setStatusTexts({UIT(txt::TotalTaskFieldValues), QString::number(rowCount()),
                    UIT(txt::TotalTasks), QString::number(sd.getVL_TaskCount())});
    AutoSizeColumns();
    AutoSizePanels();
}

int TUF_BrowseVal::Execute(TovSD& sd, int vlIndex, const TBrowseAnchor& anchor, QString& value) {
    setTaskFldValue(value);
    Setup(sd, vlIndex, anchor);
    const int result = exec();
    if (result == 1) {
        value = TaskFldValue;
    }
    return result;
}

QString TUF_BrowseVal::cellText(int row, int column) const {
    if (column == 0) {
        return QString::number(row + 1);
    }
    if (column == 1) {
        return keyAt(row);
    }
    // Column 2 shows the row's task count; a row outside TaskCounts shows an empty cell.
    return row >= 0 && row < static_cast<int>(TaskCounts.size())
               ? QString::number(TaskCounts[static_cast<size_t>(row)])
               : QString();
}

void TUF_BrowseVal::storeResult(int row) {
    // With no selection, an empty value is stored.
    const QString key = row >= 0 ? keyAt(row) : QString();
    TaskFldValue = key;
}

void TUF_BrowseVal::clearCache() {
    if (SD != nullptr) {
        // Only the value list last passed to Setup is marked as not loaded.
        SD->setVL_Loaded(VLIndex, false);
    }
}
