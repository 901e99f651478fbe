// The definition validator: the six tab validators that fill the configuration error list.
#include "model/ErrorLists.h"
#include "model/ModelPrefs.h"
#include "model/ModelUtils.h"
#include "model/ovDV.h"
#include "model/ovSD.h"
#include "platform/Format.h"
#include "services/FileChecks.h"
#include "services/TextIds.h"
#include "services/ovUIL.h"

#include <vector>

using namespace modelutil;
using platform::Format;

namespace {

// Every tab validator dereferences this result unchecked; ValidateDefinition calls them only after
// confirming SDs is non-null.
TovSD* activeSD() {
    return SDs->getItems(SDs->getActiveSD());
}

} // namespace

// Routes a failed check into the configuration error list under the tab's caption text, with the
// check's Details and Value. rowId separates the repeated rows of the map and filter tabs; the
// filter-wide error passes 0.
void TovDV::AddTabErr(const TDVCheck& check, int tabId, int fieldId, const QString& fieldCaption,
                      int rowId) {
    AddCfgErr(UIT(tabId), fieldCaption, check.Details, check.Value, tabId, fieldId, rowId);
}

// The error list is cleared first, so each pass reports only current problems. The map's
// required-field flags are recomputed from the options before ValidateDataSourceMap, which skips
// entries that are not required. File checks run only for the kinds selected in files, while
// options, map and filter always run. The list box is refilled even when SDs is null. Returns true
// when any validator cut, reset or rewrote a setting.
bool TovDV::ValidateDefinition(const TValidateFiles& files) {
    bool modified = false;
    ClearCfgErrs();
    if (SDs != nullptr) {
        TovSD* sd = activeSD();
        sd->DSM->SetDSMRequiredFields(TDSMRequiredOptions::Of(*sd->SCO));
        if (files.DataSource) {
            ValidateDataSourceFile(modified);
        }
        if (files.Template) {
            ValidateTemplateFile(modified);
        }
        if (files.Output) {
            ValidateOutputFile(modified);
        }
        ValidateOptions(modified);
        ValidateDataSourceMap(modified);
        ValidateFilter(modified);
    }
    FillErrListBox(LB_CfgErr(), getCfgErrCount());
    return modified;
}

namespace {

// Cuts a text over its limit; true when it was cut.
template <typename Getter, typename Setter>
bool cutTo(TovSCF& scf, int maximum, Getter get, Setter set) {
    // Works on TovSCF through member-function pointers, and the limit is inclusive: with maximum
    // 5, a 5-character value is left alone and returns false, while a 7-character one is replaced
    // by StrLeft(value, 5) and returns true.
    const QString value = (scf.*get)();
    if (value.size() <= maximum) {
        return false;
    }
    (scf.*set)(modelutil::StrLeft(value, maximum));
    return true;
}

} // namespace

// Shared by the data source and template tabs. The path is cut first, so every later check sees
// the stored value. A failing Path check skips the extension and existence checks, but the
// password is cut in every case.
template <typename Get, typename Set>
void TovDV::ValidateInputWorkbook(TovSCF& scf, int captionId, Get getPath, Set setPath,
                                  Get getPassword, Set setPassword, bool& modified) {
    const QString caption = UIT(captionId);
    // An over-long path is cut and then checked like any other.
    if (cutTo(scf, TovSCF::MaxPathLength, getPath, setPath)) {
        modified = true;
    }
    if (const TDVCheck path = dvcheck::Path(caption, (scf.*getPath)())) {
        AddTabErr(path, TabSCF, captionId, caption);
    } else {
        if (const TDVCheck extension = dvcheck::ExcelFileExt(caption, (scf.*getPath)())) {
            // A wrong extension is repaired rather than reported: after the dialogue it becomes
            // the preferred output extension, and the existence check below then tests the renamed
            // file.
            dvcheck::ShowDialogue(extension);
            (scf.*setPath)(ChangeFileExt((scf.*getPath)(), ModelPrefs()->getOFExtn()));
            modified = true;
        }
        if (const TDVCheck exists = dvcheck::FileExists(caption, (scf.*getPath)())) {
            AddTabErr(exists, TabSCF, captionId, caption);
        }
    }
    if (cutTo(scf, TovSCF::MaxPasswordLength, getPassword, setPassword)) {
        modified = true;
    }
}

// Returns true when the entry was cut or failed the name check, so a caller can skip checks that
// depend on it. A cut name only counts as a change: it gets no error and no name check in this
// pass.
template <typename Get, typename Set>
bool TovDV::ValidateWorksheetEntry(TovSCF& scf, int captionId, Get get, Set set, bool& modified) {
    if (cutTo(scf, TovSCF::MaxWorksheetNameLength, get, set)) {
        modified = true;
        return true;
    }
    if (const TDVCheck check = dvcheck::WorksheetName(UIT(captionId), (scf.*get)())) {
        AddTabErr(check, TabSCF, captionId, UIT(captionId));
        return true;
    }
    return false;
}

void TovDV::ValidateDataSourceFile(bool& modified) {
    TovSCF& scf = *activeSD()->SCF;
    ValidateInputWorkbook(scf, 747, &TovSCF::getDSF_DrivePathFilenameExtnXL,
                          &TovSCF::setDSF_DrivePathFilenameExtnXL, &TovSCF::getDSF_OpenPasswordXL,
                          &TovSCF::setDSF_OpenPasswordXL, modified);
    ValidateWorksheetEntry(scf, 750, &TovSCF::getDSF_TaskWS, &TovSCF::setDSF_TaskWS, modified);
    if (const TDVCheck check =
            dvcheck::TaskHeaderRow({.FileCaption = UIT(txt::DataSourceFile_747),
                                    .FilePath = scf.getDSF_DrivePathFilenameExtnXL(),
                                    .Row = scf.getDSF_THR(),
                                    .RowCaption = UIT(txt::TaskHeaderRow_751)})) {
        AddTabErr(check, TabSCF, 751, UIT(txt::TaskHeaderRow_751));
        // A failing header row is both reported and reset, and the reset counts as a change.
        scf.resetDSF_THR();
        modified = true;
    }
}

void TovDV::ValidateTemplateFile(bool& modified) {
    TovSCF& scf = *activeSD()->SCF;
    ValidateInputWorkbook(scf, 752, &TovSCF::getTF_DrivePathFilenameExtnXL,
                          &TovSCF::setTF_DrivePathFilenameExtnXL, &TovSCF::getTF_OpenPasswordXL,
                          &TovSCF::setTF_OpenPasswordXL, modified);
    ValidateWorksheetEntry(scf, 755, &TovSCF::getTF_ProjectSummaryWS,
                           &TovSCF::setTF_ProjectSummaryWS, modified);
    // Lets the same-worksheet comparison be skipped when the chart data entry was already cut or
    // reported.
    const bool chartDataDone = ValidateWorksheetEntry(scf, 756, &TovSCF::getTF_ChartDataWS,
                                                      &TovSCF::setTF_ChartDataWS, modified);
    if (const TDVCheck check =
            chartDataDone
                ? TDVCheck{}
                : dvcheck::SameWorksheet({.Caption = UIT(txt::ChartDataWorksheet_756),
                                          .Entry = scf.getTF_ChartDataWS(),
                                          .OtherCaption = UIT(txt::ProjectSummaryWorksheet_755),
                                          .OtherEntry = scf.getTF_ProjectSummaryWS()})) {
        AddTabErr(check, TabSCF, 756, UIT(txt::ChartDataWorksheet_756));
    }
}

// Unlike the input workbooks, the output need not exist, and a wrong extension is fixed without a
// dialogue. An invalid path returns at once, skipping the extension repair, the clash tests and
// the read-only test.
void TovDV::ValidateOutputFile(bool& modified) {
    TovSCF& scf = *activeSD()->SCF;
    const QString caption = UIT(txt::OutputFile_757);
    if (cutTo(scf, TovSCF::MaxPathLength, &TovSCF::getOF_DrivePathFilenameExtnXL,
              &TovSCF::setOF_DrivePathFilenameExtnXL)) {
        modified = true;
    }
    if (const TDVCheck check = dvcheck::Path(caption, scf.getOF_DrivePathFilenameExtnXL())) {
        AddTabErr(check, TabSCF, 757, caption);
        return;
    }
    if (const TDVCheck check =
            dvcheck::ExcelFileExt(caption, scf.getOF_DrivePathFilenameExtnXL())) {
        scf.setOF_DrivePathFilenameExtnXL(
            ChangeFileExt(scf.getOF_DrivePathFilenameExtnXL(), ModelPrefs()->getOFExtn()));
        modified = true;
    }
    const QString path = scf.getOF_DrivePathFilenameExtnXL();
    // Writing the output over a workbook the run reads would destroy it.
    const std::pair<int, QString> others[] = {
        {747, scf.getDSF_DrivePathFilenameExtnXL()},
        {752, scf.getTF_DrivePathFilenameExtnXL()},
    };
    // Each clash is reported separately, so an output path equal to both input workbooks yields
    // two errors.
    for (const auto& [captionId, other] : others) {
        if (const TDVCheck check = dvcheck::SamePath({.Caption = caption,
                                                      .Entry = path,
                                                      .OtherCaption = UIT(captionId),
                                                      .OtherEntry = other})) {
            AddTabErr(check, TabSCF, 757, caption);
        }
    }
    // A missing output file raises nothing here; only one that exists and is read-only is
    // reported.
    if (::FileExistsChecked(caption, path) && ::FileIsReadOnly(caption, path)) {
        // Built by hand from Failed(), with the caption formatted into the message and the path as
        // the value.
        TDVCheck readOnly = TDVCheck::Failed();
        readOnly.Details = Format(UIT(txt::ExistsAndIsReadOnly), {caption});
        readOnly.Value = path;
        AddTabErr(readOnly, TabSCF, 757, caption);
    }
}

void TovDV::ValidateOptions(bool& modified) {
    TovSCO& sco = *activeSD()->SCO;
    const TDVCheck noData =
        dvcheck::NoDataOption(sco.getGenerateBL(), sco.getGenerateACT(), sco.getGenerateTGT());
    // Kept as a flag because NoQuantity below takes it along with the graph values, which may just
    // have been zeroed.
    const bool noDataOption = noData.Fails;
    if (noDataOption) {
        AddTabErr(noData, TabSCO, 759, UIT(txt::DataOptions_759));
        if (sco.getGraphMH() != 0) {
            sco.setGraphMH(0);
            modified = true;
        }
        if (sco.getGraphCost() != 0) {
            sco.setGraphCost(0);
            modified = true;
        }
    }
    if (const TDVCheck check =
            dvcheck::NoQuantity(noDataOption, sco.getGraphMH(), sco.getGraphCost())) {
        AddTabErr(check, TabSCO, 768, UIT(txt::QuantityOptions_768));
    }
    // A quantity that fails is reported and then reset to its default.
    if (const TDVCheck check =
            dvcheck::QuantityValue(UIT(txt::TaskManHoursQuantity), sco.getMHQty())) {
        AddTabErr(check, TabSCO, 770, UIT(txt::TaskManHours_770));
        sco.ResetMHQty();
        modified = true;
    }
    if (const TDVCheck check =
            dvcheck::QuantityValue(UIT(txt::TaskCostQuantity), sco.getCostQty())) {
        AddTabErr(check, TabSCO, 773, UIT(txt::TaskCost_773));
        sco.ResetCostQty();
        modified = true;
    }
    // No error is added here: with GenerateACT at 0, any non-zero quantity is reset silently.
    if (sco.getGenerateACT() == 0) {
        if (sco.getMHQty() != 0) {
            sco.ResetMHQty();
            modified = true;
        }
        if (sco.getCostQty() != 0) {
            sco.ResetCostQty();
            modified = true;
        }
    }
    if (const TDVCheck check = dvcheck::CutOffDate(sco.getCutOffDate())) {
        AddTabErr(check, TabSCO, 767, UIT(txt::CutOffDate_767));
        // A bad cut-off date is replaced by the model's current date.
        sco.setCutOffDate(ModelToday());
        modified = true;
    }
}

// Works in two passes over entries 1 to EntryCount. The first checks the column letters of each
// required entry and cuts its description to 255 characters; a 300-character one, for example,
// becomes StrLeft of 255. The second pass compares required entries whose letters passed, looking
// for duplicates.
void TovDV::ValidateDataSourceMap(bool& modified) {
    TovSD& sd = *activeSD();
    const QString fileCaption = UIT(txt::DataSourceFile_747);
    const QString filePath = sd.SCF->getDSF_DrivePathFilenameExtnXL();
    auto fieldCaption = [&](int d) {
        return Format(UIT(txt::TaskField_779), {sd.DSM->getItems(d)->getName()});
    };
    auto fieldCheck = [&](int d) {
        return dvcheck::TaskField({.FileCaption = fileCaption,
                                   .FilePath = filePath,
                                   .Letters = sd.DSM->getItems(d)->getTaskFldXL(),
                                   .FieldCaption = fieldCaption(d)});
    };
    for (int d = 1; d <= TovDSM::EntryCount; ++d) {
        TovDSMx& entry = *sd.DSM->getItems(d);
        if (!entry.getTaskFldRequired()) {
            continue;
        }
        if (const TDVCheck check = fieldCheck(d)) {
            AddTabErr(check, TabDSM, 777, fieldCaption(d), d);
        }
        const QString description = entry.getTaskFldDescXL();
        if (description.size() > 255) {
            entry.setTaskFldDescXL(modelutil::StrLeft(description, 255));
            modified = true;
        }
    }
    // Stops at EntryCount - 1 because the last entry has no later one to compare with. fieldCheck
    // runs again here, so entries with bad letters never act as the earlier side.
    for (int e = 1; e < TovDSM::EntryCount; ++e) {
        if (!sd.DSM->getItems(e)->getTaskFldRequired() || fieldCheck(e)) {
            continue;
        }
        for (int k = e + 1; k <= TovDSM::EntryCount; ++k) {
            if (const TDVCheck check =
                    dvcheck::SameEntry({.Caption = fieldCaption(k),
                                        .Entry = sd.DSM->getItems(k)->getTaskFldXL(),
                                        .OtherCaption = fieldCaption(e),
                                        .OtherEntry = sd.DSM->getItems(e)->getTaskFldXL()})) {
                // The error goes to the later entry, and break limits each earlier entry to one
                // report. If entries 2, 5 and 7 share a column, e = 2 reports 5 and stops, then e
                // = 5 reports 7; entries 5 and 7 are flagged and 2 is not.
                AddTabErr(check, TabDSM, 777, fieldCaption(k), k);
                break;
            }
        }
    }
}

// Does nothing while the filter is off. Otherwise each row is checked in order for field, operator
// and value, and its first failure marks it. Marked rows take no part in the pairwise passes,
// which look first for conflicting or exclusive rows within an And-group and then for duplicates
// anywhere.
void TovDV::ValidateFilter(bool& modified) {
    TovSD& sd = *activeSD();
    TovDSF& dsf = *sd.DSF;
    if (dsf.getEnabled() == 0) {
        return;
    }
    const int n = dsf.getCount();
    if (const TDVCheck check = dvcheck::FilterUndefined(dsf.getEnabled(), n)) {
        AddTabErr(check, TabDSF, 791, UIT(txt::DataSourceFilter_790), 0);
    }
    const QString fileCaption = UIT(txt::DataSourceFile_747);
    const QString filePath = sd.SCF->getDSF_DrivePathFilenameExtnXL();
    // Sized n + 1 so row numbers index it directly; slot 0 is unused, and with n at 0 every row
    // loop below is empty.
    std::vector<bool> marked(static_cast<size_t>(n) + 1, false);
    auto fieldCheck = [&](int i) {
        return dvcheck::TaskField({.FileCaption = fileCaption,
                                   .FilePath = filePath,
                                   .Letters = dsf.getItems(i)->getTaskFldXL(),
                                   .FieldCaption = Format(UIT(txt::IDTaskField), {i})});
    };
    for (int i = 1; i <= n; ++i) {
        TovDSFx& row = *dsf.getItems(i);
        // A bad field skips the description cut and the operator and value checks for this row.
        if (const TDVCheck check = fieldCheck(i)) {
            AddTabErr(check, TabDSF, 791, Format(UIT(txt::IDTaskField), {i}), i);
            marked[static_cast<size_t>(i)] = true;
            continue;
        }
        const QString description = row.getTaskFldDescXL();
        if (description.size() > 255) {
            row.setTaskFldDescXL(modelutil::StrLeft(description, 255));
            modified = true;
        }
        const QString operatorCaption = Format(UIT(txt::IDFilterOperator), {i});
        if (const TDVCheck check =
                dvcheck::FilterOperator(operatorCaption, row.getFilterOperator())) {
            AddTabErr(check, TabDSF, 793, operatorCaption, i);
            // The operator is reset and the row is marked, so the value check never sees the
            // invalid operator.
            row.ResetFilterOperator();
            modified = true;
            marked[static_cast<size_t>(i)] = true;
            continue;
        }
        const QString valueCaption = Format(UIT(txt::IDTaskFieldValue), {i});
        if (const TDVCheck check = dvcheck::FilterValue(row.getFilterOperator(), valueCaption,
                                                        row.getTaskFldValueXL())) {
            AddTabErr(check, TabDSF, 794, valueCaption, i);
            marked[static_cast<size_t>(i)] = true;
        }
    }

    // And binds tighter than Or: rows i < j belong to the same And-group when every row after i
    // up to j is joined by And.
    std::vector<int> group(static_cast<size_t>(n) + 1, 0);
    // Row 1 is group 0, and each later row adds 1 unless its AndFlag is 1. With AndFlags 1, 0, 1
    // on rows 2 to 4 the groups are 0, 0, 1, 1, so rows 1 and 2 form one group and rows 3 and 4
    // another.
    for (int i = 2; i <= n; ++i) {
        group[static_cast<size_t>(i)] =
            group[static_cast<size_t>(i) - 1] + (dsf.getItems(i)->getAndFlag() == 1 ? 0 : 1);
    }
    auto describe = [&](int i) {
        const TovDSFx& row = *dsf.getItems(i);
        return TFilterRowDesc{.Caption = Format(UIT(txt::IDFilterRow), {i}),
                              .TaskFld = row.getTaskFldXL(),
                              .OperatorName =
                                  TovDSF::getFilterOperatorName(row.getFilterOperator()),
                              .Value = row.getTaskFldValueXL()};
    };
    // Only pairs in the same group on the same task field are compared. Equal values go to
    // FilterRowsConflict and different ones to FilterRowsExclusive, with the later row first. The
    // later row is reported and marked, so it is neither compared again as an earlier row nor
    // checked for duplicates. There is no break, so one row can flag several later ones.
    for (int i = 1; i < n; ++i) {
        if (marked[static_cast<size_t>(i)] || fieldCheck(i)) {
            continue;
        }
        for (int j = i + 1; j <= n; ++j) {
            if (marked[static_cast<size_t>(j)] ||
                group[static_cast<size_t>(j)] != group[static_cast<size_t>(i)]) {
                continue;
            }
            const TFilterRowDesc earlier = describe(i);
            const TFilterRowDesc later = describe(j);
            if (!SameTextAZ(earlier.TaskFld, later.TaskFld)) {
                continue;
            }
            const TDVCheck check = SameTextAZ(earlier.Value, later.Value)
                                       ? dvcheck::FilterRowsConflict(later, earlier)
                                       : dvcheck::FilterRowsExclusive(later, earlier);
            if (check) {
                AddTabErr(check, TabDSF, 791, later.Caption, j);
                marked[static_cast<size_t>(j)] = true;
            }
        }
    }
    // Ignores groups, so two rows joined by Or are still compared for duplicates; rows flagged by
    // the conflict pass are left out.
    for (int i = 1; i < n; ++i) {
        if (marked[static_cast<size_t>(i)] || fieldCheck(i)) {
            continue;
        }
        for (int j = i + 1; j <= n; ++j) {
            if (marked[static_cast<size_t>(j)]) {
                continue;
            }
            const TFilterRowDesc later = describe(j);
            if (const TDVCheck check = dvcheck::FilterRowsDuplicate(later, describe(i))) {
                AddTabErr(check, TabDSF, 791, later.Caption, j);
                marked[static_cast<size_t>(j)] = true;
            }
        }
    }
}
