/*
 * Turns one KRV Definition into an output workbook. Run clears earlier messages, opens a memory
 * scope, then loads the definition's settings, refuses an Output File that is an input or is not
 * writable, asks before overwriting, shows the progress window, prepares Excel, calculates, and
 * writes and saves the output. Calculate drives the engine stages in a fixed order over the shared
 * Options, Tasks and Results, and the member wrappers pass those with stages() to the matching
 * engine functions. Any exception inside Run is caught there and sent to ReportRunEnd, which
 * closes the progress window, frees the run data and shows the dialogue.
 */
#include "ovProcess.h"

#include "engine/DailySeries.h"
#include "engine/DateText.h"
#include "engine/PercentCurves.h"
#include "engine/ProcessProgress.h"
#include "engine/ProcessWindows.h"
#include "engine/ProjectSpan.h"
#include "engine/QuantityChecks.h"
#include "engine/StageProgress.h"
#include "engine/TaskTotals.h"
#include "engine/TaskValidation.h"
#include "excel/ovXL.h"
#include "model/ovDF.h"
#include "model/ovSD.h"
#include "platform/Exception.h"
#include "platform/Format.h"
#include "services/Progress.h"
#include "services/StdDlg.h"
#include "services/TextIds.h"
#include "services/ovAD.h"
#include "services/ovUIL.h"

#include "platform/AvailableMemory.h"
#include "platform/MemoryAllowance.h"
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <exception>

using engine::DataSet;
using platform::Format;
using platform::RaiseLines;

TovProcess* Process = nullptr;

namespace {

// Resolves a relative path against the current directory, then drops "." and ".." parts and
// doubled separators, so "out/../a.xlsx" and "a.xlsx" compare equal.
QString CleanAbsolute(const QString& path) {
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// Whether two paths name the same file: equal once made absolute and clean, or, when both
// exist, the same file after links are followed.
bool SameFile(const QString& a, const QString& b) {
    // A blank path never matches, so an unset input path cannot be taken for the Output File.
    if (a.trimmed().isEmpty() || b.trimmed().isEmpty()) {
        return false;
    }
    if (CleanAbsolute(a) == CleanAbsolute(b)) {
        return true;
    }
    const QFileInfo fa(a);
    const QFileInfo fb(b);
    // canonicalFilePath gives an empty string when it cannot resolve a path, and the emptiness
    // test keeps two such failures from counting as one file.
    if (fa.exists() && fb.exists()) {
        const QString ca = fa.canonicalFilePath();
        return !ca.isEmpty() && ca == fb.canonicalFilePath();
    }
    return false;
}

} // namespace

// Stages keeps a reference to *ProgressOfStages, so ProgressOfStages must stay declared before
// Stages in the class, because members are built in declaration order.
TovProcess::TovProcess()
    : ProgressOfStages(std::make_unique<TovProcessProgress>()),
      Stages(std::make_unique<engine::StageProgress>(*ProgressOfStages)) {}

TovProcess::~TovProcess() = default;

// The %.Nd in each format pads the step number to N digits. For example, 49 steps fall to the last
// branch and step 7 prints as " [07] ", while 5 steps print " [5] ".
void TovProcess::SetLineFormats(int stepCount) {
    if (stepCount < 10) {
        StepLineFormat = QStringLiteral(" [%.1d] %s ");
        SubLineFormat = QStringLiteral(" [-] %s ");
    } else if (stepCount >= 100 && stepCount <= 999) {
        StepLineFormat = QStringLiteral(" [%.3d] %s ");
        SubLineFormat = QStringLiteral(" [---] %s ");
    } else {
        StepLineFormat = QStringLiteral(" [%.2d] %s ");
        SubLineFormat = QStringLiteral(" [--] %s ");
    }
}

void TovProcess::setClock(std::function<QDate()> today) {
    Today = std::move(today);
}

void TovProcess::setAvailableMemory(std::function<std::optional<uint64_t>()> available) {
    AvailableMemory = std::move(available);
}

// Uses the injected AvailableMemory when one is set, otherwise the platform's figure.
std::shared_ptr<platform::MemoryAllowance> TovProcess::OperationMemory() const {
    return platform::MemoryAllowance::forMachine(AvailableMemory ? AvailableMemory()
                                                                 : platform::availableMemory());
}

void TovProcess::setOnCutOffDateMoved(std::function<void()> handler) {
    OnCutOffDateMoved = std::move(handler);
}

// Gives the definition at SDIndex, as LoadRunSettings last set it.
TovSD* TovProcess::sd() const {
    if (SDs == nullptr) {
        throw platform::Exception(UIT(txt::UnableToInitialiseKRVDefinitions));
    }
    return SDs->getItems(SDIndex);
}

engine::StageProgress& TovProcess::stages() {
    return *Stages;
}

bool TovProcess::Run(int index) {
    if (AD != nullptr) {
        AD->MessageLog.clear();
        const QString description =
            SDs != nullptr ? SDs->getItems(index)->getDescription() : QString();
        AD->MessageLog << UIT(txt::ErrorHasOccurredWhileProcessing) << QString() << description
                       << QString();
    }
    if (XL != nullptr) {
        // Lines of an earlier operation must not head this run's messages.
        XL->Errors.clear();
    }
    // Resets the per-run output state, so that the cancel path and WarnOutputUnflushed see only
    // this run's save.
    OutputUnflushed.clear();
    OutputSaved = false;
    // The run's workbooks and arrays share what the machine has available as the run begins.
    const platform::MemoryAllowance::Scope memory(OperationMemory());
    // Each input workbook is opened twice, checked and then used: an .xls one is converted once.
    const automation::KeptConversions conversions;
    try {
        // Must come first, because every later check reads the paths it copies. It also resets
        // Results, so the ledger below can only be created after it.
        LoadRunSettings(index);
        Results.Memory = platform::MemoryLedger::create(
            platform::MemoryAllowance::current(),
            QStringLiteral("The tasks of the workbook %1").arg(QFileInfo(DSFPath).fileName()),
            uint64_t(std::max<qint64>(QFileInfo(DSFPath).size(), 0)));
        CheckOutputIsNotInput();
        RequireWritableOutput();
        OverwriteConfirmed = true;
        if (!ConfirmOverwrite()) {
            RaiseLines(OutputFileExistsLines());
        }
        // The count must be known before the window is shown, and counting also picks the step
        // line formats.
        const int steps = CountProgressSteps();
        ShowProgressWindow(steps);
        PrepareExcel();
        Calculate();
        DeleteTemporaryData();
        {
            // What the run writes into the template (the rows of its days, the chart points of
            // them) is its project's, not the template's.
            const platform::MemoryUse::RequestScope written(Results.DaysMemory);
            WriteOutputWorkbook();
            SaveOutputFile();
        }
    } catch (const platform::EAbort&) {
        // A cancel that came before the save reports UP001 and gives false.
        if (!OutputSaved) {
            ReportRunEnd(QStringLiteral("UP001"), QString());
            return false;
        }
        // Heard once the Output File was in place, a Cancel stopped no more than the closing of
        // the workbook and of Excel: the run saved, and says so.
        if (!QuitExcelAfterSave()) {
            return false;
        }
    } catch (const platform::Exception& e) {
        ReportRunEnd(QStringLiteral("UP002"), e.message());
        return false;
    } catch (const std::exception& e) {
        ReportRunEnd(QStringLiteral("UP002"), platform::failureText(e));
        return false;
    } catch (...) {
        ReportRunEnd(QStringLiteral("UP002"), QString());
        return false;
    }
    // Closes the window and frees the data before the unflushed warning, so that dialogue stands
    // alone.
    CloseProgressWindow();
    FreeRunData();
    WarnOutputUnflushed();
    return true;
}

// Only platform::Exception is caught here. Because this runs inside Run's cancel handler, any
// other exception leaves Run uncaught by its sibling handlers.
bool TovProcess::QuitExcelAfterSave() {
    try {
        if (XL != nullptr) {
            XL->QuitExcel();
        }
        return true;
    } catch (const platform::Exception& e) {
        ReportRunEnd(QStringLiteral("UP002"), e.message());
    }
    return false;
}

void TovProcess::LoadRunSettings(int index) {
    SDIndex = index;
    const TovSD* d = sd();
    const TovSCO& sco = *d->SCO;
    const TovSCF& scf = *d->SCF;

    // The report date is the day count from 30 December 1899. For example, 1 January 1900 gives 2
    // and 31 December 1899 gives 1.
    const QDate today = Today ? Today() : QDate::currentDate();
    ReportDate = static_cast<int>(QDate(1899, 12, 30).daysTo(today));
    CutOffDate = engine::WholeDay(sco.getCutOffDate());
    OverwriteConfirmed = false;

    GenerateBL = sco.getGenerateBL() != 0;
    GenerateACT = sco.getGenerateACT() != 0;
    GenerateTGT = sco.getGenerateTGT() != 0;
    GraphMH = sco.getGraphMH() != 0;
    GraphCost = sco.getGraphCost() != 0;
    // Only the value 1 turns a quantity's Expended To Date reading on.
    MHExpendedToDate = sco.getMHQty() == 1;
    CostExpendedToDate = sco.getCostQty() == 1;

    DSFDesc = UIT(txt::DataSourceFile_747);
    // Paths are trimmed, so stray spaces cannot defeat SameFile or the file checks; passwords are
    // kept as typed.
    DSFPath = scf.getDSF_DrivePathFilenameExtnXL().trimmed();
    DSFPassword = scf.getDSF_OpenPasswordXL();
    TaskWSDesc = UIT(txt::TaskWorksheet_750);
    TaskWSName = scf.getDSF_TaskWS();
    TaskHeaderRow = scf.getDSF_THR();
    TFDesc = UIT(txt::TemplateFile_752);
    TFPath = scf.getTF_DrivePathFilenameExtnXL().trimmed();
    TFPassword = scf.getTF_OpenPasswordXL();
    PSWSDesc = UIT(txt::ProjectSummaryWorksheet_755);
    PSWSName = scf.getTF_ProjectSummaryWS();
    CDWSDesc = UIT(txt::ChartDataWorksheet_756);
    CDWSName = scf.getTF_ChartDataWS();
    OFDesc = UIT(txt::OutputFile_757);
    OFPath = scf.getOF_DrivePathFilenameExtnXL().trimmed();
    OFFolderDesc = UIT(txt::OutputFileFolder);
    OFFolder = scf.getOF_DrivePath();

    // Built afresh each run, so no option from an earlier definition survives.
    Options = engine::RunOptions();
    Options.ReportDate = ReportDate;
    Options.CutOffDate = CutOffDate;
    Options.Generate = {GenerateBL, GenerateACT, GenerateTGT};
    Options.GraphMH = GraphMH;
    Options.GraphCost = GraphCost;
    Options.MHExpendedToDate = MHExpendedToDate;
    Options.CostExpendedToDate = CostExpendedToDate;
    Options.FilterEnabled = d->DSF->getEnabled() != 0;
    Options.FilterText = d->DSF->getFilterText();
    Options.DSFDesc = DSFDesc;
    Options.DSFPath = DSFPath;
    Options.TaskWSDesc = TaskWSDesc;
    Options.TaskWSName = TaskWSName;
    Options.CDWSDesc = CDWSDesc;
    Options.ChartDataFirstRow = TovSCF::getChartDataFirstRow();
    // Takes the smaller row limit, so the chart rows fit both the template and the Output File.
    Options.ChartDataMaxRows =
        std::min(engine::WorkbookRowLimit(TFPath), engine::WorkbookRowLimit(OFPath));

    // Every count and statistic starts from 0; the arrays are already empty.
    Results = engine::RunResults();
    Tasks = engine::TaskTable();
    FilterRows.clear();
}

QStringList TovProcess::OutputFolderMissingLines() const {
    return {Format(UIT(txt::FollowingDoesNotExist), {OFFolderDesc}), QString(), OFFolder, QString(),
            Format(UIT(txt::MustBeCreatedInOrder), {OFFolderDesc, OFDesc})};
}

QStringList TovProcess::OutputFileReadOnlyLines() const {
    return {Format(UIT(txt::FollowingExistsAndIsRead), {OFDesc}), QString(), OFPath, QString(),
            Format(UIT(txt::UnableToOverwriteExisting), {OFDesc})};
}

QStringList TovProcess::OutputFileOpenLines() const {
    return {Format(UIT(txt::FollowingAlreadyExistsAndIsOpen), {OFDesc}), QString(), OFPath,
            QString(), Format(UIT(txt::PleaseCloseAndTryAgain), {OFDesc})};
}

QStringList TovProcess::OutputFileExistsLines() const {
    return {Format(UIT(txt::FollowingAlreadyExists), {OFDesc}), QString(), OFPath};
}

// Checks the Data Source File and then the Template File, and raises on the first match, so at
// most one message is shown.
void TovProcess::CheckOutputIsNotInput() {
    const QString pair = QStringLiteral("%s: %s");
    for (const auto& [desc, path] : {std::pair{DSFDesc, DSFPath}, std::pair{TFDesc, TFPath}}) {
        if (SameFile(OFPath, path)) {
            RaiseLines({Format(UIT(txt::IsSame), {OFDesc, desc}), QString(),
                        Format(pair, {OFDesc, OFPath}), QString(), Format(pair, {desc, path}),
                        QString(), Format(UIT(txt::PleaseSelectValid_1462), {OFDesc})});
        }
    }
}

// Starts from 33 fixed steps and adds steps per data set and quantity. For example, Baseline and
// Actual with man hours only and no filter give 33 + 3 + 5 + 3 + (3 + 2) = 49.
int TovProcess::CountProgressSteps() {
    int n = 33;
    stages().runStage([&] {
        if (sd()->DSF->getEnabled() != 0) {
            n += 2;
        }
        if (GenerateBL) {
            n += (GenerateACT || GenerateTGT) ? 3 : 2;
            if (GraphMH) {
                n += GenerateTGT ? 7 : 5;
            }
            if (GraphCost) {
                n += GenerateTGT ? 7 : 5;
            }
        }
        if (GenerateACT) {
            n += 3;
            const int perQuantity = 3 + (GenerateBL ? 2 : 0) + (GenerateTGT ? 2 : 0);
            n += (GraphMH ? perQuantity : 0) + (GraphCost ? perQuantity : 0);
        }
        if (GenerateTGT) {
            n += 2;
            const int perQuantity = 5 + (GenerateBL ? 2 : 0);
            n += (GraphMH ? perQuantity : 0) + (GraphCost ? perQuantity : 0);
        }
    });
    SetLineFormats(n);
    return n;
}

void TovProcess::ShowProgressWindow(int steps) {
    engine::ShowProcessProgress(UIT(txt::ProcessingKRVDefinition), steps);
}

void TovProcess::CloseProgressWindow() {
    engine::HideProcessProgress();
}

// The failure lines are built before FreeRunData, and the data is freed before the dialogue waits
// on the user.
void TovProcess::ReportRunEnd(const QString& key, const QString& details) {
    CloseProgressWindow();
    const QStringList lines = engine::FailureLines(details);
    FreeRunData();
    engine::ShowCloseMessage(sdkWarning, key, lines, txt::CloseDialogue_1243);
}

// Shown only after a successful run whose save reported a folder it could not flush.
void TovProcess::WarnOutputUnflushed() {
    if (OutputUnflushed.isEmpty()) {
        return;
    }
    engine::ShowCloseMessage(sdkWarning, QStringLiteral("UP026"),
                             {Format(UIT(txt::FollowingWasSavedButPower), {OFDesc}), QString(),
                              OFPath, QString(), Format(UIT(txt::Details_1423), {OutputUnflushed})},
                             txt::CloseDialogue_1243);
}

// shrink_to_fit hands the capacity back, not just the elements. Default charges replace the ones
// held for the task table and its texts.
void TovProcess::FreeRunData() {
    Results.freeArrays();
    Tasks.Rows.clear();
    Tasks.Rows.shrink_to_fit();
    Tasks.FilterValues.clear();
    Tasks.FilterValues.shrink_to_fit();
    TaskTableCharge = platform::MemoryCharge();
    TaskTextsCharge = platform::MemoryCharge();
    FilterRows.clear();
    if (XL != nullptr) {
        XL->Values.clear();
    }
}

// Every generated set is validated before CheckValidTasks, which reads all their valid-task
// counts. ValidateCutOffDate runs before the span and series stages, so they see any moved cut off
// date.
void TovProcess::Calculate() {
    stages().runStage([&] {
        ExtractTasks();
        FilterTasks(true);
        for (DataSet set : engine::kDataSets) {
            if (Options.generates(set)) {
                ValidateTasks(set);
            }
        }
        CheckValidTasks(UIT(txt::Tasks_832));
        ValidateCutOffDate();
        CalcProjectSpan();
        for (DataSet set : engine::kDataSets) {
            if (Options.generates(set)) {
                CalcDailySeries(set);
            }
        }
        CalcPercentSCurves();
        CalcPercentHistograms();
        for (DataSet set : engine::kDataSets) {
            if (Options.generates(set)) {
                CalcTaskTotals(set);
            }
        }
        CalcGrowthSlippage();
        engine::RequireCalculablePercentages(Options, Tasks, Results, stages());
        PopulateProjectSummary();
        FormatProjectSummary();
        PopulateChartData();
        PopulateSummaryForm();
        FormatSummaryForm();
    });
}

// The filter rows are numbered from 1 in the definition, while Field is 0-based. An AndFlag of
// exactly 1 joins a row with AND.
void TovProcess::FilterTasks(bool raiseWhenNoMatch) {
    FilterRows.clear();
    const TovDSF& dsf = *sd()->DSF;
    for (int j = 1; j <= dsf.getCount(); ++j) {
        const TovDSFx* row = dsf.getItems(j);
        engine::FilterRow filterRow;
        filterRow.Field = j - 1;
        filterRow.Operator = row->getFilterOperator();
        filterRow.Value = row->getTaskFldValueXL();
        filterRow.AndJoin = row->getAndFlag() == 1;
        FilterRows.push_back(filterRow);
    }
    engine::FilterTasks(Options, Tasks, FilterRows, Results, stages(), raiseWhenNoMatch);
}

void TovProcess::ValidateTasks(DataSet set) {
    engine::ValidateTasks(set, Options, Tasks, Results, stages());
}

// Shows the warning only when the engine returned lines, under the key the engine chose.
void TovProcess::CheckValidTasks(const QString& what) {
    const engine::ValidTasksWarning warning =
        engine::CheckValidTasks(what, Options, Results, stages());
    if (!warning.Lines.isEmpty()) {
        engine::ShowCloseMessage(sdkWarning, warning.Key, warning.Lines, txt::CloseDialogue_1245);
    }
}

void TovProcess::ValidateCutOffDate() {
    // Runs only when the engine moves the cut off date. It writes the new date into the
    // definition, marks the data file modified, notifies the main window and informs the user.
    engine::ValidateCutOffDate(Options, Results, stages(), [this](const engine::CutOffMove& m) {
        sd()->SCO->setCutOffDate(static_cast<double>(m.NewDate));
        if (DF != nullptr) {
            DF->setModified(true);
        }
        if (OnCutOffDateMoved) {
            OnCutOffDateMoved();
        }
        engine::ShowCloseMessage(sdkInformation, m.Key, m.Lines, txt::CloseDialogue_1246);
    });
    // Copies the checked date back into the member and Options, so later stages use it.
    CutOffDate = Results.CutOffDate;
    Options.CutOffDate = CutOffDate;
}

void TovProcess::CalcProjectSpan() {
    engine::CalcProjectSpan(Options, Results, stages());
}

void TovProcess::CalcDailySeries(DataSet set) {
    engine::CalcDailySeries(set, Options, Results, stages());
}

void TovProcess::CalcPercentSCurves() {
    engine::CalcPercentSCurves(Options, Results, stages());
}

void TovProcess::CalcPercentHistograms() {
    engine::CalcPercentHistograms(Options, Results, stages());
}

void TovProcess::CalcTaskTotals(DataSet set) {
    engine::CalcTaskTotals(set, Options, Results, stages());
}

void TovProcess::CalcGrowthSlippage() {
    engine::CalcGrowthSlippage(Options, Tasks, Results, stages());
}
