// The output stages of a run: the project summary data, the chart data, the Summary window's
// grid and the output workbook.
#include "ovProcess.h"

#include "engine/ChartData.h"
#include "engine/OutputWorkbook.h"
#include "engine/ProcessExcel.h"
#include "engine/StageProgress.h"
#include "engine/SummaryData.h"
#include "engine/ovRF.h"
#include "engine/ovRH.h"
#include "excel/ovXL.h"
#include "model/ovDF.h"
#include "model/ovSD.h"
#include "platform/Exception.h"
#include "platform/Format.h"
#include "services/TextIds.h"
#include "services/ovUIL.h"

#include <algorithm>

using engine::kPair;
using engine::xl;
using platform::Format;
using platform::RaiseLines;

namespace {

// Turns the possibly null report-header list into a reference, so the code below never checks for
// null. When the list was never created it raises the UnableToInitialiseReportHeaders error
// instead.
TovRHs& Headers(TovRHs* list) {
    if (list == nullptr) {
        throw platform::Exception(UIT(txt::UnableToInitialiseReportHeaders));
    }
    return *list;
}

// Does the same for the report-field list, raising UnableToInitialiseReportFields when the pointer
// is null.
TovRFs& Fields(TovRFs* list) {
    if (list == nullptr) {
        throw platform::Exception(UIT(txt::UnableToInitialiseReportFields));
    }
    return *list;
}

} // namespace

// Collects the summary texts from the settings data and hands them, with Options and Results, to
// engine::PopulateProjectSummary, which fills the Project Summary headers and fields. sd() and its
// SCO, DSF and PD objects are dereferenced unchecked, so they must be set.
void TovProcess::PopulateProjectSummary() {
    const TovSD& d = *sd();
    engine::SummaryTexts texts;
    // With no data file the path text is left empty rather than failing.
    texts.DataFilePath = DF != nullptr ? DF->getDPFE() : QString();
    texts.Description = d.getDescription();
    texts.DSFPath = DSFPath;
    texts.DataOptions = d.SCO->getDataOptionsText();
    texts.QuantityOptions = d.SCO->getQuantityOptionsText();
    texts.FilterDetails = d.DSF->getFilterText();
    texts.ProjectTitle = d.PD->getProjectTitle();
    texts.ProjectNumber = d.PD->getProjectNumber();
    texts.ProjectClient = d.PD->getProjectClient();
    engine::PopulateProjectSummary(Options, texts, Results, Headers(PS_RHs), Fields(PS_RFs),
                                   stages());
}

// Formats the same Project Summary fields that PopulateProjectSummary filled, so it is meant to
// run after it.
void TovProcess::FormatProjectSummary() {
    engine::FormatProjectSummary(Options, Results, Fields(PS_RFs), stages());
}

// The chart data needs only the project's title, number and client, unlike the project summary.
void TovProcess::PopulateChartData() {
    const TovSD& d = *sd();
    const engine::ChartDataTexts texts{d.PD->getProjectTitle(), d.PD->getProjectNumber(),
                                       d.PD->getProjectClient()};
    engine::PopulateChartData(Options, texts, Results, Headers(CD_RHs), Fields(CD_RFs), stages());
}

void TovProcess::DeleteTemporaryData() {
    engine::DeleteTemporaryData(Options, Results, stages());
}

// Fills the Summary window's grid from the Project Summary headers and fields inside one progress
// stage.
void TovProcess::PopulateSummaryForm() {
    stages().runStage([&] {
        stages().step(UIT(txt::PopulatingSummaryForm));
        TovRHs& headers = Headers(PS_RHs);
        TovRFs& fields = Fields(PS_RFs);
        // The grid is laid out only the first time, so a later run only repopulates the existing
        // layout.
        if (!SummaryGrid.isLaidOut()) {
            SummaryGrid.Layout(headers, fields);
        }
        SummaryGrid.Populate(headers, fields);
        stages().complete();
    });
}

void TovProcess::FormatSummaryForm() {
    stages().runStage([&] {
        stages().step(UIT(txt::FormattingSummaryForm));
        SummaryGrid.Format(Fields(PS_RFs));
        stages().complete();
    });
}

// Makes the named template worksheet the current one, or raises the missing-worksheet error, which
// names the template file and not the worksheet.
void TovProcess::RequireTemplateWorksheet(const QString& desc, const QString& name) {
    xl().setWorksheetDesc(desc);
    xl().setWorksheetName(name);
    if (!xl().WorksheetExists(name)) {
        RaiseMissingWorksheet(txt::WasNotFound, TFDesc, TFPath);
    }
    xl().setWorksheetDesc(desc);
    xl().setWorksheetName(name);
}

// Shows a progress step for the worksheet while it is initialised.
void TovProcess::InitTemplateWorksheet(const QString& desc) {
    stages().step(Format(UIT(txt::Initialising_454), {desc}));
    xl().InitWorksheet();
    stages().complete();
}

// Returns quietly when engine::ChartBlockResizable accepts the used rows from
// Options.ChartDataFirstRow on; otherwise it ends the run. The rows found count the used rows from
// the first row, e.g. first row 5 and last used row 12 give 8. A last used row of 3 gives max(0,
// -1) = 0.
void TovProcess::CheckChartDataBlock() {
    const int firstRow = Options.ChartDataFirstRow;
    const int usedLastRow = xl().getUsedRowCount();
    if (engine::ChartBlockResizable(firstRow, usedLastRow)) {
        return;
    }
    const int rowsFound = std::max(0, usedLastRow - firstRow + 1);
    const QStringList lines = {
        Format(UIT(txt::IsInvalid), {CDWSDesc}),
        QString(),
        Format(kPair, {CDWSDesc, CDWSName}),
        QString(),
        Format(kPair, {TFDesc, TFPath}),
        QString(),
        Format(UIT(txt::ChartDataBlockInNeeds), {CDWSDesc, firstRow, rowsFound}),
    };
    // The template is closed unsaved and the spreadsheet program quit before raising, so nothing
    // is left open after the error.
    xl().CloseWorkbook(false);
    xl().QuitExcel();
    RaiseLines(lines);
}

// Starts the spreadsheet program and opens the template. Every check runs before any cell is
// written, then the Project Summary worksheet is filled and formatted. The Chart Data worksheet is
// then cleared, filled and formatted.
void TovProcess::WriteOutputWorkbook() {
    stages().runStage([&] {
        // The limits are asked for every cell and column written.
        const TovXL::VersionHold holdVersion(xl());
        stages().step(UIT(txt::OpeningMSExcel));
        xl().StartExcel(false);
        stages().complete();

        stages().step(Format(UIT(txt::Opening), {TFDesc}));
        xl().setFileDesc(TFDesc);
        xl().setFilePath(TFPath);
        xl().OpenWorkbook(TFPath, TFPassword, QString(), true);
        // Both worksheets and the Chart Data block are checked before anything is written.
        RequireTemplateWorksheet(PSWSDesc, PSWSName);
        RequireTemplateWorksheet(CDWSDesc, CDWSName);
        // This initialises the Chart Data worksheet, the last one selected, which is the one
        // CheckChartDataBlock reads the used rows of.
        xl().InitWorksheet();
        CheckChartDataBlock();
        stages().complete();

        // The lists are fetched here, so a missing list raises before this worksheet is touched.
        TovRHs& psHeaders = Headers(PS_RHs);
        TovRFs& psFields = Fields(PS_RFs);
        RequireTemplateWorksheet(PSWSDesc, PSWSName);
        InitTemplateWorksheet(PSWSDesc);
        stages().step(Format(UIT(txt::InsertingData), {PSWSDesc}));
        engine::InsertProjectSummaryData(xl(), psHeaders, psFields);
        stages().complete();
        stages().step(Format(UIT(txt::Formatting), {PSWSDesc}));
        engine::FormatProjectSummaryWorksheet(xl(), psFields);
        stages().complete();

        TovRHs& cdHeaders = Headers(CD_RHs);
        TovRFs& cdFields = Fields(CD_RFs);
        RequireTemplateWorksheet(CDWSDesc, CDWSName);
        InitTemplateWorksheet(CDWSDesc);
        // The block starts at the configured first row and covers the run's project days up to
        // ReportDate.
        const engine::ChartBlock block{Options.ChartDataFirstRow, Results.ProjectDays, ReportDate};
        stages().step(Format(UIT(txt::Clearing), {CDWSDesc}));
        // The old block's last row comes from the used rows and the rows charts read, taken before
        // the clear changes them.
        const int blockLastRow =
            engine::ChartBlockLastRow(block.FirstRow, xl().getUsedRowCount(), xl().ChartRowSpans());
        engine::ClearChartData(xl(), cdHeaders, cdFields, block, blockLastRow);
        stages().complete();
        stages().step(Format(UIT(txt::InsertingData), {CDWSDesc}));
        engine::InsertChartData(xl(), cdHeaders, cdFields, Results, block);
        stages().complete();
        stages().step(Format(UIT(txt::Formatting), {CDWSDesc}));
        engine::FormatChartData(xl(), cdFields);
        stages().complete();

        // The workbook is saved with the Project Summary worksheet active.
        RequireTemplateWorksheet(PSWSDesc, PSWSName);
        xl().InitWorksheet();
    });
}

// Saves the filled template under the output name, then closes the workbook and quits the
// spreadsheet program, each as its own progress step.
void TovProcess::SaveOutputFile() {
    stages().runStage([&] {
        RequireWritableOutput();
        // The user is asked only when overwriting was not already confirmed; a refusal ends the
        // run with the file-exists message.
        if (!OverwriteConfirmed && !ConfirmOverwrite()) {
            RaiseLines(OutputFileExistsLines());
        }
        stages().step(Format(UIT(txt::Saving), {TFDesc, OFDesc}));
        // Saved once the new file is in place: a folder that could not be flushed after the
        // rename is a warning at the end of the run, not a failed run.
        OutputUnflushed = xl().SaveWorkbookAs(OFDesc, OFPath);
        OutputSaved = true;
        // From here the file description and path name the output file, so messages from the later
        // steps name it and not the template.
        xl().setFileDesc(OFDesc);
        xl().setFilePath(OFPath);
        stages().complete();

        stages().step(Format(UIT(txt::Closing), {OFDesc}));
        xl().CloseWorkbook(false);
        stages().complete();

        stages().step(UIT(txt::ClosingMSExcel));
        xl().QuitExcel();
        stages().complete();
    });
}
