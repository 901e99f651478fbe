/*
 * Keeps the user's preferences: a set of on/off flags indexed by Option below BoolCount, and a few
 * numbers, choices and paths, each with its own setter. Every setter clamps or normalises its
 * value and calls changed only when the value differs. Load reads every option from
 * HKEY_CURRENT_USER under RegKey through those setters, so stored values are checked the same way
 * as typed ones, and records in Unread the options it could not read; Save then writes all the
 * others in one batch. Validate drops an 'other' template or folder path that fails the path
 * checks. The get methods turn the drop-down indexes into a template file, an output folder or an
 * extension.
 */
#include "ovUP.h"

#include "DataFileTypes.h"
#include "PathChecks.h"
#include "REG_Utils.h"
#include "ShellUtils.h"
#include "StdDlg.h"
#include "StrUtils.h"
#include "ovAD.h"
#include "ovUIL.h"
#include "platform/Exception.h"
#include "platform/Format.h"
#include "services/TextIds.h"

#include <QCoreApplication>

#include <algorithm>

// Global instance. SetDefaults falls back to TovAD::DefaultProgramFolder while AD is null.
TovUP* UP = nullptr;

// Registry value names indexed by Option. The order must match the enum, since name() and Load and
// Save look names up by option number.
const char* const TovUP::kOptionNames[OptionCount] = {"AutoAlignBrowseFld",
                                                      "AutoAlignBrowseVal",
                                                      "AutoAlignBrowseWS",
                                                      "AutoSizeCfgErr",
                                                      "AutoSizeDFVErr",
                                                      "AutoSizeBrowseFile",
                                                      "AutoSizeBrowseFld",
                                                      "AutoSizeBrowseVal",
                                                      "AutoSizeBrowseWS",
                                                      "AutoSizeDSM",
                                                      "AutoSizeDSF",
                                                      "AutoSizeSummary",
                                                      "BackupDF",
                                                      "ImportTaskFldDesc",
                                                      "IncBackup",
                                                      "PromptOnCreateOFFolder",
                                                      "PromptOnOverwriteOF",
                                                      "PromptOnProcess",
                                                      "PurgeMRU",
                                                      "ShowHints",
                                                      "ShowToolBarCaptions",
                                                      "DefaultTFDDLItemIndex",
                                                      "DefaultTFOther",
                                                      "DefaultOFFolderDDLItemIndex",
                                                      "DefaultOFFolderOther",
                                                      "DefaultXLExtn",
                                                      "HintHidePause",
                                                      "HintPause",
                                                      "ImportTaskFldValueCount"};

namespace {

// Holds the function that reports Excel's default extension. It is a function-local static, so it
// exists on first use whatever the order of static initialisation.
std::function<QString()>& excelDefaultExtension() {
    static std::function<QString()> source;
    return source;
}

QString name(TovUP::Option option) {
    return QString::fromLatin1(TovUP::kOptionNames[option]);
}

// Lists every option once, in the order Load reads them. The order decides which value is read,
// and which failure is reported, first.
const TovUP::Option kLoadOrder[] = {TovUP::AutoAlignBrowseFld,
                                    TovUP::AutoAlignBrowseVal,
                                    TovUP::AutoAlignBrowseWS,
                                    TovUP::AutoSizeCfgErr,
                                    TovUP::AutoSizeDFVErr,
                                    TovUP::AutoSizeBrowseFile,
                                    TovUP::AutoSizeBrowseFld,
                                    TovUP::AutoSizeBrowseVal,
                                    TovUP::AutoSizeBrowseWS,
                                    TovUP::AutoSizeDSM,
                                    TovUP::AutoSizeDSF,
                                    TovUP::AutoSizeSummary,
                                    TovUP::BackupDF,
                                    TovUP::DefaultTFDDLItemIndex,
                                    TovUP::DefaultTFOther,
                                    TovUP::DefaultOFFolderDDLItemIndex,
                                    TovUP::DefaultOFFolderOther,
                                    TovUP::DefaultXLExtn,
                                    TovUP::HintHidePause,
                                    TovUP::HintPause,
                                    TovUP::ImportTaskFldDesc,
                                    TovUP::ImportTaskFldValueCount,
                                    TovUP::IncBackup,
                                    TovUP::PromptOnCreateOFFolder,
                                    TovUP::PromptOnOverwriteOF,
                                    TovUP::PromptOnProcess,
                                    TovUP::PurgeMRU,
                                    TovUP::ShowToolBarCaptions,
                                    TovUP::ShowHints};

// Lists every option once, in the order Save writes them.
const TovUP::Option kSaveOrder[] = {TovUP::AutoAlignBrowseFld,
                                    TovUP::AutoAlignBrowseVal,
                                    TovUP::AutoAlignBrowseWS,
                                    TovUP::AutoSizeCfgErr,
                                    TovUP::AutoSizeDFVErr,
                                    TovUP::AutoSizeBrowseFile,
                                    TovUP::AutoSizeBrowseFld,
                                    TovUP::AutoSizeBrowseVal,
                                    TovUP::AutoSizeBrowseWS,
                                    TovUP::AutoSizeDSM,
                                    TovUP::AutoSizeDSF,
                                    TovUP::AutoSizeSummary,
                                    TovUP::BackupDF,
                                    TovUP::DefaultTFDDLItemIndex,
                                    TovUP::DefaultTFOther,
                                    TovUP::DefaultOFFolderDDLItemIndex,
                                    TovUP::DefaultOFFolderOther,
                                    TovUP::DefaultXLExtn,
                                    TovUP::HintHidePause,
                                    TovUP::HintPause,
                                    TovUP::IncBackup,
                                    TovUP::ImportTaskFldDesc,
                                    TovUP::ImportTaskFldValueCount,
                                    TovUP::ShowToolBarCaptions,
                                    TovUP::ShowHints,
                                    TovUP::PromptOnCreateOFFolder,
                                    TovUP::PromptOnOverwriteOF,
                                    TovUP::PromptOnProcess,
                                    TovUP::PurgeMRU};

// Default for a flag: on, except IncBackup and PurgeMRU, which start off.
bool defaultOf(TovUP::Option option) {
    return option != TovUP::IncBackup && option != TovUP::PurgeMRU;
}

} // namespace

// Until a function is set, or after an empty one is set, ExcelDefaultExtension returns "xlsx".
void TovUP::setExcelDefaultExtension(std::function<QString()> source) {
    excelDefaultExtension() = std::move(source);
}

QString TovUP::ExcelDefaultExtension() {
    const auto& source = excelDefaultExtension();
    return source ? source() : QStringLiteral("xlsx");
}

TovUP::TovUP() {
    SetDefaults();
}

// Restores every default and forgets which options failed to read, so a following Save writes all
// of them.
void TovUP::SetDefaults() {
    for (int i = 0; i < BoolCount; ++i) {
        Bools[i] = defaultOf(static_cast<Option>(i));
    }
    TFDDLItemIndex = 1;
    TFOther.clear();
    OFFolderDDLItemIndex = 2;
    OFFolderOther.clear();
    XLExtn = 0;
    HintHidePauseMs = 2500;
    HintPauseMs = 500;
    TaskFldValueCount = 3;
    RegKey = QStringLiteral("Software\\Tarrow Studio\\Ovik KRV Tessel\\UP");
    // Templates are looked for under the program folder; before AD exists, the default program
    // folder is used.
    const QString folder = AD != nullptr ? AD->getExePath() : TovAD::DefaultProgramFolder();
    TemplateXLS = folder + QStringLiteral("Templates/Ovik_KRV_Tessel_Template.xls");
    TemplateXLSX = folder + QStringLiteral("Templates/Ovik_KRV_Tessel_Template.xlsx");
    Unread.clear();
}

// Ignores an option that is not a flag, since options from BoolCount up have their own setters. A
// change is signalled only when the value differs.
void TovUP::setBool(Option option, bool value) {
    if (option >= 0 && option < BoolCount && Bools[option] != value) {
        Bools[option] = value;
        changed(option);
    }
}

// A value IsOutOfRange reports for 0..4 becomes 1, e.g. 7 gives 1. getTemplateDPFE reads 0 as no
// template, 2 and 3 as the shipped templates, 4 as TFOther and 1 as the template matching Excel's
// default extension.
void TovUP::setDefaultTFDDLItemIndex(int value) {
    const int v = IsOutOfRange(value, 0, 4) ? 1 : value;
    if (TFDDLItemIndex != v) {
        TFDDLItemIndex = v;
        changed(DefaultTFDDLItemIndex);
    }
}

// Stored trimmed, so "  " and "" are the same value and no change is signalled between them.
void TovUP::setDefaultTFOther(const QString& value) {
    const QString v = value.trimmed();
    if (TFOther != v) {
        TFOther = v;
        changed(DefaultTFOther);
    }
}

// A value outside 0..3 becomes 2, which getDefaultOFFolder reads as the Documents folder.
void TovUP::setDefaultOFFolderDDLItemIndex(int value) {
    const int v = IsOutOfRange(value, 0, 3) ? 2 : value;
    if (OFFolderDDLItemIndex != v) {
        OFFolderDDLItemIndex = v;
        changed(DefaultOFFolderDDLItemIndex);
    }
}

// Trimmed and ended with '/', e.g. " D:/Out " becomes "D:/Out/". An empty value stays empty, so a
// cleared folder does not become "/".
void TovUP::setDefaultOFFolderOther(const QString& value) {
    QString v = value.trimmed();
    if (!v.isEmpty() && !v.endsWith(QLatin1Char('/'))) {
        v += QLatin1Char('/');
    }
    if (OFFolderOther != v) {
        OFFolderOther = v;
        changed(DefaultOFFolderOther);
    }
}

// First repairs a stored XLExtn that is itself out of range to 0 (Auto). Then it returns true and
// leaves XLExtn as it is when value is refused (not 0 to 2), and returns false otherwise.
bool TovUP::setDefaultXLExtn(int value) {
    if (IsInvalidXLExtn(XLExtn)) {
        XLExtn = 0;
        changed(DefaultXLExtn);
    }
    if (IsInvalidXLExtn(value)) {
        return true;
    }
    if (XLExtn != value) {
        XLExtn = value;
        changed(DefaultXLExtn);
    }
    return false;
}

// Clamped to 1000..5000 ms, e.g. 8000 gives 5000.
void TovUP::setHintHidePause(int value) {
    const int v = std::clamp(value, 1000, 5000);
    if (HintHidePauseMs != v) {
        HintHidePauseMs = v;
        changed(HintHidePause);
    }
}

// Clamped to 0..2000 ms, e.g. -5 gives 0.
void TovUP::setHintPause(int value) {
    const int v = std::clamp(value, 0, 2000);
    if (HintPauseMs != v) {
        HintPauseMs = v;
        changed(HintPause);
    }
}

// Clamped to 0..5, e.g. 9 gives 5.
void TovUP::setImportTaskFldValueCount(int value) {
    const int v = std::clamp(value, 0, 5);
    if (TaskFldValueCount != v) {
        TaskFldValueCount = v;
        changed(ImportTaskFldValueCount);
    }
}

bool TovUP::IsInvalidXLExtn(int value) {
    return value > 2 || value < 0;
}

// Maps 1 to "xls", 2 to "xlsx" and anything else to "Auto"; TextToXLExtn reads these back.
QString TovUP::XLExtnToText(int value) {
    if (value == 1) {
        return QStringLiteral("xls");
    }
    if (value == 2) {
        return QStringLiteral("xlsx");
    }
    return QStringLiteral("Auto");
}

// Trimmed and case-insensitive, so " XLS " gives 1. Any other text, "Auto" included, gives 0.
int TovUP::TextToXLExtn(const QString& text) {
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("xlsx"), Qt::CaseInsensitive) == 0) {
        return 2;
    }
    if (t.compare(QLatin1String("xls"), Qt::CaseInsensitive) == 0) {
        return 1;
    }
    return 0;
}

// Reads each option on its own, passing the current value as the default so that a missing value
// keeps it. Each value goes through its setter, so out-of-range registry data is clamped or
// refused just as typed data would be. A read that throws marks the option Unread and the load
// goes on; all errors are shown together at the end.
void TovUP::Load() {
    TRegBatch batch;
    TRegErrors errors;
    for (const Option option : kLoadOrder) {
        const QString value = name(option);
        try {
            if (option < BoolCount) {
                setBool(option, RegReadBool(HKEY_CURRENT_USER, RegKey, value, Bools[option]));
            } else {
                switch (option) {
                case DefaultTFDDLItemIndex:
                    setDefaultTFDDLItemIndex(
                        RegReadInteger(HKEY_CURRENT_USER, RegKey, value, TFDDLItemIndex));
                    break;
                case DefaultTFOther:
                    setDefaultTFOther(RegReadString(HKEY_CURRENT_USER, RegKey, value, TFOther));
                    break;
                case DefaultOFFolderDDLItemIndex:
                    setDefaultOFFolderDDLItemIndex(
                        RegReadInteger(HKEY_CURRENT_USER, RegKey, value, OFFolderDDLItemIndex));
                    break;
                case DefaultOFFolderOther:
                    setDefaultOFFolderOther(
                        RegReadString(HKEY_CURRENT_USER, RegKey, value, OFFolderOther));
                    break;
                // Stored as text. An unknown text, or a missing value read as "Auto", maps to 0.
                case DefaultXLExtn:
                    setDefaultXLExtn(TextToXLExtn(
                        RegReadString(HKEY_CURRENT_USER, RegKey, value, QStringLiteral("Auto"))));
                    break;
                case HintHidePause:
                    setHintHidePause(
                        RegReadInteger(HKEY_CURRENT_USER, RegKey, value, HintHidePauseMs));
                    break;
                case HintPause:
                    setHintPause(RegReadInteger(HKEY_CURRENT_USER, RegKey, value, HintPauseMs));
                    break;
                case ImportTaskFldValueCount:
                    setImportTaskFldValueCount(
                        RegReadInteger(HKEY_CURRENT_USER, RegKey, value, TaskFldValueCount));
                    break;
                default:
                    break;
                }
            }
            // A successful read clears a mark left by an earlier failed Load.
            Unread.remove(option);
        } catch (const platform::Exception& e) {
            Unread.insert(option);
            errors.add(e);
        }
    }
    errors.show(false);
}

// Re-applies the index setters to repair out-of-range indexes. It then clears an 'other' template
// path that is longer than 260 characters or that CheckPath flags. It also clears an 'other'
// folder longer than 248 characters or flagged by CheckFolderPath. The index itself stays on
// 'other', so the getter then returns an empty path.
void TovUP::Validate() {
    setDefaultTFDDLItemIndex(TFDDLItemIndex);
    if (TFDDLItemIndex == 4) {
        const QString path = getTemplateDPFE();
        if (path.size() > 260 || PathChecks().CheckPath(UIT(txt::DefaultTemplateFile_817), path)) {
            setDefaultTFOther(QString());
        }
    }
    setDefaultOFFolderDDLItemIndex(OFFolderDDLItemIndex);
    if (OFFolderDDLItemIndex == 3) {
        const QString folder = getDefaultOFFolder();
        if (folder.size() > 248 ||
            PathChecks().CheckFolderPath(UIT(txt::DefaultOutputFileFolder_819), folder)) {
            setDefaultOFFolderOther(QString());
        }
    }
}

// Writes every readable option into one batch that is committed at the end. An exception from any
// write skips the commit and is shown as a registry write error.
void TovUP::Save() {
    try {
        TRegBatch batch;
        for (const Option option : kSaveOrder) {
            if (Unread.contains(option)) {
                continue; // what the registry holds could not be read: it is not overwritten
            }
            const QString value = name(option);
            if (option < BoolCount) {
                RegWriteBool(HKEY_CURRENT_USER, RegKey, value, Bools[option]);
                continue;
            }
            switch (option) {
            case DefaultTFDDLItemIndex:
                RegWriteInteger(HKEY_CURRENT_USER, RegKey, value, TFDDLItemIndex);
                break;
            case DefaultTFOther:
                RegWriteString(HKEY_CURRENT_USER, RegKey, value, TFOther.trimmed());
                break;
            case DefaultOFFolderDDLItemIndex:
                RegWriteInteger(HKEY_CURRENT_USER, RegKey, value, OFFolderDDLItemIndex);
                break;
            case DefaultOFFolderOther:
                RegWriteString(HKEY_CURRENT_USER, RegKey, value, OFFolderOther.trimmed());
                break;
            case DefaultXLExtn:
                RegWriteString(HKEY_CURRENT_USER, RegKey, value, XLExtnToText(XLExtn));
                break;
            case HintHidePause:
                RegWriteInteger(HKEY_CURRENT_USER, RegKey, value, HintHidePauseMs);
                break;
            case HintPause:
                RegWriteInteger(HKEY_CURRENT_USER, RegKey, value, HintPauseMs);
                break;
            case ImportTaskFldValueCount:
                RegWriteInteger(HKEY_CURRENT_USER, RegKey, value, TaskFldValueCount);
                break;
            default:
                break;
            }
        }
        batch.commit();
    } catch (const platform::Exception& e) {
        ShowRegistryWriteError(e);
    }
}

// Turns the listed auto-size flags back on through setBool, so each actual change is signalled;
// AutoSizeDSM and AutoSizeDSF keep their values.
void TovUP::ResetAutoSize() {
    for (const Option option :
         {AutoSizeBrowseFile, AutoSizeBrowseFld, AutoSizeBrowseVal, AutoSizeBrowseWS,
          AutoSizeCfgErr, AutoSizeDFVErr, AutoSizeSummary}) {
        setBool(option, true);
    }
}

void TovUP::ResetAutoAlign() {
    setAutoAlignBrowseFld(true);
    setAutoAlignBrowseVal(true);
    setAutoAlignBrowseWS(true);
}

// Not const: an index other than 0, 2, 3 or 4 is repaired to 1. Index 1 picks the .xls template
// only when Excel's default extension is "xls" (any case), and the .xlsx template otherwise.
QString TovUP::getTemplateDPFE() {
    switch (TFDDLItemIndex) {
    case 0:
        return {};
    case 2:
        return TemplateXLS;
    case 3:
        return TemplateXLSX;
    case 4:
        return TFOther.trimmed();
    default:
        setDefaultTFDDLItemIndex(1);
        return ExcelDefaultExtension().trimmed().compare(QLatin1String("xls"),
                                                         Qt::CaseInsensitive) == 0
                   ? TemplateXLS
                   : TemplateXLSX;
    }
}

// 0 gives no folder, 1 the desktop and 3 the 'other' folder. Anything else is repaired to 2 and
// gives the Documents folder.
QString TovUP::getDefaultOFFolder() {
    switch (OFFolderDDLItemIndex) {
    case 0:
        return {};
    case 1:
        return DesktopFolder();
    case 3:
        return OFFolderOther.trimmed();
    default:
        setDefaultOFFolderDDLItemIndex(2);
        return DocumentsFolder();
    }
}

// 1 and 2 give fixed extensions. Auto follows Excel's default, e.g. ".xlsx" while no source is
// set.
QString TovUP::getOFExtn() const {
    switch (XLExtn) {
    case 1:
        return QStringLiteral(".xls");
    case 2:
        return QStringLiteral(".xlsx");
    default:
        return QLatin1Char('.') + ExcelDefaultExtension().trimmed();
    }
}

// Registers the data file types for this program's path, which is empty when no application object
// exists. On a registry error it shows a warning, if a dialog is available, that administrator
// rights may be needed, and returns false.
bool TovUP::RegisterFileTypes() {
    try {
        const QString program = QCoreApplication::instance() != nullptr
                                    ? QCoreApplication::applicationFilePath()
                                    : QString();
        RegisterDataFileTypes(program);
        return true;
    } catch (const platform::Exception& e) {
        if (IStdDlg* dlg = StdDlg()) {
            dlg->MsgLines.clear();
            dlg->MsgLines << UIT(txt::UnableToAccessWindowsRegistry) << QString()
                          << UIT(txt::AdministratorRightsMayBeRequired) << QString();
            if (!e.message().isEmpty()) {
                dlg->MsgLines << platform::Format(UIT(txt::Details_1423), {e.message()});
            }
            TStdDlgButton close;
            close.ImageIndex = glyphClose;
            close.ModalResult = mrClose;
            close.Caption = UIT(txt::Close_357);
            close.Hint = UIT(txt::CloseDialogue_1261);
            dlg->SetupStdDlgButtons1(sdkWarning, QStringLiteral("UP001"), close);
            dlg->ShowModal();
        }
        return false;
    }
}
