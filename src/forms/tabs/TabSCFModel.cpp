/*
 * Holds the page logic behind editing the workbooks of a definition: a data source, a template and
 * an output file, each held as box texts for path, password, worksheets and task header row. Load
 * copies the definition into the boxes, and Store writes them back and tells whether anything
 * changed. RepairExtensions and the Repaired helpers change edited paths' extensions, and Validate
 * runs the TovDV checks once per gutter picture, keeping each failure's hint. States, ChangeEffect
 * and ResetCaches decide which buttons are enabled and which TovSD lists must be rebuilt after an
 * edit. The browse helpers prepare the file dialog and complete the name it returns.
 */
#include "forms/tabs/TabSCFModel.h"

#include "model/ModelPrefs.h"
#include "model/ModelUtils.h"
#include "model/ovDV.h"
#include "model/ovSCF.h"
#include "model/ovSD.h"
#include "platform/Format.h"
#include "services/StrUtils.h"
#include "services/TextIds.h"
#include "services/ovUIL.h"

#include <QFileInfo>

namespace {

const QLatin1Char kLineBreak('\n');

QString preferredExtension() {
    // Read from the preferences on each call, so a changed preference takes effect at once.
    return ModelPrefs()->getOFExtn();
}

QString withExtension(const QString& path, const QString& extension) {
    return modelutil::ChangeFileExt(path, extension);
}

bool extensionMismatch(TovDV& dv, const QString& output, const QString& templatePath) {
    // True when the check fails, meaning the output's extension does not match the template's.
    return dv.CheckFileExtMatch({.Caption = UIT(txt::OutputFile_757),
                                 .Entry = output,
                                 .OtherCaption = UIT(txt::TemplateFile_752),
                                 .OtherEntry = templatePath});
}

// A hint and, when there is one, the value it is about on its own line.
QString hintWith(int textId, const QString& value) {
    return value.isEmpty() ? UIT(textId) : UIT(textId) + kLineBreak + value;
}

} // namespace

const TSCFWorkbookRole& WorkbookRole(TSCFWorkbook workbook) {
    // Indexed by TSCFWorkbook, so the rows must stay in the enum's order.
    static const TSCFWorkbookRole kRoles[SCFWorkbookCount] = {
        {sbDSF_Path, sbDSF_Password, txt::DataSourceFile_747, 748, 1328, spDSF_Path},
        {sbTF_Path, sbTF_Password, txt::TemplateFile_752, 753, 1329, spTF_Path},
        {sbOF_Path, sbOF_Path, txt::OutputFile_757, 758, 1331, spOF_Path},
    };
    return kRoles[workbook];
}

const TSCFWorksheetRole& WorksheetRole(TSCFWorksheet worksheet) {
    // Indexed by TSCFWorksheet, so the rows must stay in the enum's order.
    static const TSCFWorksheetRole kRoles[SCFWorksheetCount] = {
        {sbDSF_TaskWS, swDataSource, txt::TaskWorksheet_750, 1},
        {sbTF_ProjectSummaryWS, swTemplate, txt::ProjectSummaryWorksheet_755, 2},
        {sbTF_ChartDataWS, swTemplate, txt::ChartDataWorksheet_756, 2},
    };
    return kRoles[worksheet];
}

namespace scfmodel {

TSCFBoxes Load(const TovSCF& scf) {
    TSCFBoxes boxes;
    boxes[sbDSF_Path] = scf.getDSF_DrivePathFilenameExtnXL();
    boxes[sbDSF_Password] = scf.getDSF_OpenPasswordXL();
    boxes[sbDSF_TaskWS] = scf.getDSF_TaskWS();
    // The number becomes text here, and Store parses it back.
    boxes[sbDSF_THR] = QString::number(scf.getDSF_THR());
    boxes[sbTF_Path] = scf.getTF_DrivePathFilenameExtnXL();
    boxes[sbTF_Password] = scf.getTF_OpenPasswordXL();
    boxes[sbTF_ProjectSummaryWS] = scf.getTF_ProjectSummaryWS();
    boxes[sbTF_ChartDataWS] = scf.getTF_ChartDataWS();
    boxes[sbOF_Path] = scf.getOF_DrivePathFilenameExtnXL();
    return boxes;
}

bool Store(const TSCFBoxes& boxes, TovSCF& scf) {
    const TSCFBoxes before = Load(scf);
    scf.setDSF_DrivePathFilenameExtnXL(boxes[sbDSF_Path].trimmed());
    scf.setDSF_OpenPasswordXL(boxes[sbDSF_Password]);
    // A worksheet name is kept as typed: a sheet may be named with a blank at its start or end.
    scf.setDSF_TaskWS(boxes[sbDSF_TaskWS]);
    // Text that is not a number is stored as 0.
    scf.setDSF_THR(StrToIntOrZero(boxes[sbDSF_THR]));
    scf.setTF_DrivePathFilenameExtnXL(boxes[sbTF_Path].trimmed());
    scf.setTF_OpenPasswordXL(boxes[sbTF_Password]);
    scf.setTF_ProjectSummaryWS(boxes[sbTF_ProjectSummaryWS]);
    scf.setTF_ChartDataWS(boxes[sbTF_ChartDataWS]);
    scf.setOF_DrivePathFilenameExtnXL(boxes[sbOF_Path].trimmed());
    // Comparing reloaded boxes ignores what the setters normalise: a path box " a.xlsx " stored
    // over "a.xlsx" trims to the same text and reports no change.
    return !(Load(scf) == before);
}

QString RepairedInputPath(TovDV& dv, int caption, const QString& path) {
    const QString trimmed = path.trimmed();
    // The check returns true when the extension is not accepted; only then is it replaced by the
    // preferred one.
    if (dv.CheckExcelFileExt(UIT(caption), trimmed)) {
        return withExtension(trimmed, preferredExtension());
    }
    // Returned as typed, not trimmed, so a path that passes counts as unchanged.
    return path;
}

QString RepairedOutputPath(TovDV& dv, const QString& output, const QString& templatePath) {
    const QString o = output.trimmed();
    const QString t = templatePath.trimmed();
    // A mismatch with the template wins over the general extension check, so the output takes the
    // template's extension.
    if (extensionMismatch(dv, o, t)) {
        return withExtension(o, ExtractFileExtension(t, true));
    }
    if (dv.CheckExcelFileExt(UIT(txt::OutputFile_757), o)) {
        return withExtension(o, preferredExtension());
    }
    return output;
}

std::array<bool, SCFBoxCount> RepairExtensions(TSCFBoxes& boxes, const TSCFEdited& edited,
                                               TovDV& dv) {
    std::array<bool, SCFBoxCount> changed{};
    const auto repair = [&](TSCFBox box, const QString& repaired) {
        // A box is flagged only when its text really differs, so the caller rewrites just those
        // boxes.
        if (repaired != boxes[box]) {
            boxes[box] = repaired;
            changed[box] = true;
        }
    };
    if (edited[sbDSF_Path]) {
        repair(sbDSF_Path, RepairedInputPath(dv, txt::DataSourceFile_747, boxes[sbDSF_Path]));
    }
    if (edited[sbTF_Path]) {
        repair(sbTF_Path, RepairedInputPath(dv, txt::TemplateFile_752, boxes[sbTF_Path]));
    }
    // The output follows an edited template as well as its own edit.
    if (edited[sbOF_Path] || edited[sbTF_Path]) {
        repair(sbOF_Path, RepairedOutputPath(dv, boxes[sbOF_Path], boxes[sbTF_Path]));
    }
    return changed;
}

TSCFStatuses Validate(const TSCFBoxes& boxes, TovDV& dv) {
    const QString d = boxes[sbDSF_Path].trimmed();
    const QString t = boxes[sbTF_Path].trimmed();
    const QString o = boxes[sbOF_Path].trimmed();
    // Worksheet names are not trimmed, matching what Store keeps.
    const QString ps = boxes[sbTF_ProjectSummaryWS];
    const QString cd = boxes[sbTF_ChartDataWS];
    const auto samePath = [&dv](int caption, const QString& entry, int otherCaption,
                                const QString& other) {
        return dv.CheckSamePath({.Caption = UIT(caption),
                                 .Entry = entry,
                                 .OtherCaption = UIT(otherCaption),
                                 .OtherEntry = other});
    };
    const auto inputFile = [&dv](int caption, const QString& path) {
        return dv.CheckPath(UIT(caption), path) || dv.CheckExcelFileExt(UIT(caption), path);
    };
    const auto worksheet = [&dv](int caption, const QString& name) {
        return dv.CheckWorksheetName(UIT(caption), name);
    };

    TSCFStatuses statuses;
    const auto row = [&](TSCFPicture picture, auto&& checks) {
        // Cleared before each row so the hint read afterwards belongs to this row's checks only.
        dv.ClearMsgFields();
        const bool error = checks();
        // The checks are joined with ||, so the first check that fails supplies the hint.
        statuses[picture] = {error, error ? dv.getHintText() : QString()};
    };
    row(spDSF_Path, [&] { return inputFile(txt::DataSourceFile_747, d); });
    row(spDSF_TaskWS, [&] { return worksheet(txt::TaskWorksheet_750, boxes[sbDSF_TaskWS]); });
    row(spDSF_THR, [&] {
        return dv.CheckTaskHeaderRow({.FileCaption = UIT(txt::DataSourceFile_747),
                                      .FilePath = d,
                                      .Row = StrToIntOrZero(boxes[sbDSF_THR]),
                                      .RowCaption = UIT(txt::TaskHeaderRow_751)});
    });
    row(spTF_Path, [&] {
        // The template must also differ from the data source file.
        return inputFile(txt::TemplateFile_752, t) ||
               samePath(txt::TemplateFile_752, t, txt::DataSourceFile_747, d);
    });
    row(spTF_ProjectSummaryWS, [&] { return worksheet(txt::ProjectSummaryWorksheet_755, ps); });
    row(spTF_ChartDataWS, [&] {
        return worksheet(txt::ChartDataWorksheet_756, cd) ||
               dv.CheckSameWorksheet({.Caption = UIT(txt::ChartDataWorksheet_756),
                                      .Entry = cd,
                                      .OtherCaption = UIT(txt::ProjectSummaryWorksheet_755),
                                      .OtherEntry = ps});
    });
    row(spOF_Path, [&] {
        // Checked in order: the path, the extension, a mismatch with the template, then sameness
        // with the data source and with the template.
        return dv.CheckPath(UIT(txt::OutputFile_757), o) ||
               dv.CheckExcelFileExt(UIT(txt::OutputFile_757), o) || extensionMismatch(dv, o, t) ||
               samePath(txt::OutputFile_757, o, txt::DataSourceFile_747, d) ||
               samePath(txt::OutputFile_757, o, txt::TemplateFile_752, t);
    });
    return statuses;
}

TSCFStates States(const TSCFBoxes& boxes, const QString& templateDefault,
                  const QString& outputFolder) {
    TSCFStates states;
    static constexpr int kPathHints[SCFWorkbookCount] = {924, 936, 950};
    for (int w = 0; w < SCFWorkbookCount; ++w) {
        const QString path = boxes[WorkbookRole(static_cast<TSCFWorkbook>(w)).PathBox];
        // Open is enabled by any non-blank path; whether the file exists is not checked here.
        states.OpenEnabled[w] = !path.trimmed().isEmpty();
        // The hint shows the untrimmed path on a second line, or the bare text when the box is
        // empty.
        states.PathHint[w] = hintWith(kPathHints[w], path);
    }
    states.TemplateDefaultHint = hintWith(937, templateDefault);
    states.OutputDefaultHint = hintWith(951, outputFolder);
    return states;
}

TSCFChangeEffect ChangeEffect(TSCFBox box) {
    TSCFChangeEffect effect;
    switch (box) {
    case sbDSF_Path:
        // A new data source invalidates its worksheet list and the task fields read from it.
        effect.ResetDataSourceWorksheets = true;
        effect.ResetTaskFields = true;
        break;
    case sbDSF_TaskWS:
    // A different worksheet or header row changes which task fields and values are read.
    case sbDSF_THR:
        effect.ResetTaskFields = true;
        break;
    case sbTF_Path:
        effect.ResetTemplateWorksheets = true;
        break;
    case sbDSF_Password:
    case sbTF_Password:
        // A password changes nothing the page shows.
        effect.Refresh = false;
        break;
    default:
        break;
    }
    return effect;
}

void ResetCaches(TovSD& sd, const TSCFChangeEffect& effect) {
    if (effect.ResetDataSourceWorksheets) {
        sd.ResetWSL(1);
    }
    if (effect.ResetTemplateWorksheets) {
        sd.ResetWSL(2);
    }
    if (effect.ResetTaskFields) {
        // The field list and value list are reset together because the values depend on the
        // fields.
        sd.ResetFL();
        sd.ResetVL();
    }
}

TSCFChangeEffect WorkbookCaches(TSCFWorkbook workbook) {
    // A workbook's caches are the ones a change of its path would reset; the output workbook has
    // none.
    switch (workbook) {
    case swDataSource:
        return ChangeEffect(sbDSF_Path);
    case swTemplate:
        return ChangeEffect(sbTF_Path);
    default:
        return {};
    }
}

TSCFFolders CurrentSCFFolders(const QString& program, const QString& defaultOutput) {
    const bool outputExists =
        !defaultOutput.trimmed().isEmpty() && QFileInfo(defaultOutput).isDir();
    return {.Current = DialogFallbackFolder(),
            .Program = program,
            .DefaultOutput = outputExists ? defaultOutput : QString()};
}

TFileDialogSetup BrowseSetup(TSCFWorkbook workbook, const QString& boxText,
                             const TSCFFolders& folders, bool startFolderExists, bool fileExists) {
    const TSCFWorkbookRole& role = WorkbookRole(workbook);
    const QString path = boxText.trimmed();
    TFileDialogSetup setup;
    // The title is padded with one space on each side.
    setup.Title = QLatin1Char(' ') + UIT(role.DialogTitle) + QLatin1Char(' ');
    const QString xls = QStringLiteral("xls");
    const QString xlsx = QStringLiteral("xlsx");
    setup.FileTypes = {{platform::Format(UIT(txt::MSExcelFiles), {xls, xlsx}),
                        platform::Format(UIT(txt::Text1333), {xls, xlsx})}};
    setup.OkButtonLabel = UIT(txt::Select_1337);
    // An output file may be new, so only the two input workbooks must exist.
    setup.FileMustExist = workbook != swOutput;
    // The box text is prefilled only for an existing file, so the dialog is not given a name that
    // is not there.
    setup.FileName = fileExists ? path : QString();
    if (startFolderExists) {
        // The folder of the typed path wins whenever that folder exists.
        setup.DefaultFolder = ExtractFilePath(path).trimmed();
    } else if (workbook == swOutput) {
        setup.DefaultFolder =
            folders.DefaultOutput.isEmpty() ? folders.Current : folders.DefaultOutput;
    } else if (SameFile(folders.Current, folders.Program)) {
        setup.DefaultFolder =
            folders.Program +
            (workbook == swDataSource ? QStringLiteral("Samples/") : QStringLiteral("Templates/"));
    } else {
        setup.DefaultFolder = folders.Current;
    }
    return setup;
}

QString ChosenWithExtension(TSCFWorkbook workbook, const QString& chosen,
                            const QString& templateBox, TovDV& dv) {
    // A name the user gave an extension to is left alone.
    if (!ExtractFileExtension(chosen, false).isEmpty()) {
        return chosen;
    }
    // Same order as RepairedOutputPath: the output takes the template's extension first, then the
    // preferred one.
    if (workbook == swOutput && extensionMismatch(dv, chosen, templateBox.trimmed())) {
        return withExtension(chosen, ExtractFileExtension(templateBox.trimmed(), true));
    }
    if (dv.CheckExcelFileExt(UIT(WorkbookRole(workbook).FieldCaption), chosen)) {
        return withExtension(chosen, preferredExtension());
    }
    return chosen;
}

bool SameFile(const QString& a, const QString& b) {
    // Both paths are trimmed and made absolute and clean, then compared as plain strings.
    return modelutil::CleanAbsolutePath(a.trimmed()) == modelutil::CleanAbsolutePath(b.trimmed());
}

QString OutputFollowingTemplate(TovDV& dv, const QString& output, const QString& templatePath) {
    const QString t = templatePath.trimmed();
    // Unlike RepairedOutputPath, only a mismatch with the template is repaired; any other
    // extension stays.
    if (extensionMismatch(dv, output.trimmed(), t)) {
        return withExtension(output.trimmed(), ExtractFileExtension(t, true));
    }
    return output;
}

QString DefaultOutput(const QString& boxText, const QString& folder) {
    const QString text = boxText.trimmed();
    // Keeps only the box's file name in the given folder: box " C:/a/out.xlsx " with folder
    // "D:/res/" gives "D:/res/out.xlsx"; an empty box gives the folder itself.
    return text.isEmpty() ? folder : folder + ExtractFileName(text).trimmed();
}

TSCFBox NeighbourBox(TSCFBox box, bool backwards) {
    const int next = box + (backwards ? -1 : 1);
    // Clamped at the ends: moving backwards from the first box, or forwards from the last, stays
    // on the same box.
    return next < 0 || next >= SCFBoxCount ? box : static_cast<TSCFBox>(next);
}

TSCFBox BoxOfField(int fieldId) {
    switch (fieldId) {
    case 747:
        return sbDSF_Path;
    case 749:
        return sbDSF_Password;
    case 750:
        return sbDSF_TaskWS;
    case 751:
        return sbDSF_THR;
    case 752:
        return sbTF_Path;
    case 754:
        return sbTF_Password;
    case 755:
        return sbTF_ProjectSummaryWS;
    case 756:
        return sbTF_ChartDataWS;
    case 757:
        return sbOF_Path;
    default:
        // SCFBoxCount is not a valid box, so callers must check for it before using the result as
        // an index.
        return SCFBoxCount;
    }
}

} // namespace scfmodel
