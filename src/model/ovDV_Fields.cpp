// The field and file-name checks of the validator and their dialogue twins.
#include "model/ModelPrefs.h"
#include "model/ModelUtils.h"
#include "model/XLLimits.h"
#include "model/ovDV.h"
#include "platform/Format.h"
#include "services/FileChecks.h"
#include "services/ProgramTexts.h"
#include "services/StdDlg.h"
#include "services/TextIds.h"
#include "services/ovUIL.h"
#include "workbook/SheetName.h"

using namespace modelutil;
using platform::Format;

namespace {

// Two CRLF pairs, so each part of a dialogue text is set off by a blank line.
const QString kPara = QStringLiteral("\r\n\r\n");

// Illegal characters ("/" separates on POSIX, so it is legal in paths and folders; control
// characters are refused in every path set).
const QString kPathChars = QStringLiteral("\"*<>?|");
// Unlike kPathChars, this set also refuses ":" and "\\", because Filename applies it to the file
// name alone rather than to the whole path.
const QString kFilenameChars = QStringLiteral("\"*:<>?\\|");
// This is kPathChars plus ":". FolderPath and IllegalFilenameChars use it on the path without its
// drive.
const QString kFolderChars = QStringLiteral("\"*:<>?|");
// WorksheetName tests this set character by character without collectIllegal, so control
// characters in a sheet name are not refused.
const QString kWorksheetChars = QStringLiteral("*/:?[\\]");

// The hint shows "|" as U+01C0 so that it is not taken for the hint's own separator.
QString hintSafe(QString text) {
    // The text arrives by value, so only this copy changes. Details keeps the real "|" while the
    // Hint gets the look-alike.
    return text.replace(QLatin1Char('|'), QChar(0x01C0));
}

bool isExcelExtension(const QString& extension) {
    // Only the two workbook extensions pass; case is ignored through UpperAZ. An empty extension
    // or any other one, such as "XLSM", fails.
    const QString upper = UpperAZ(extension);
    return upper == QStringLiteral("XLS") || upper == QStringLiteral("XLSX");
}

} // namespace

bool TovDV::IsDataFileExtension(const QString& extension) {
    // The entry is upper-cased once, so "krvp" and "KRVP" both match the plain table.
    const QString e = UpperAZ(extension);
    static const QString plain[] = {QStringLiteral("KRVC"), QStringLiteral("KRV"),
                                    QStringLiteral("KRVP"), QStringLiteral("~KRVC"),
                                    QStringLiteral("~KRV"), QStringLiteral("~KRVP")};
    for (const QString& p : plain) {
        if (e == p) {
            return true;
        }
    }
    // Only the two tilde bases take one digit from 1 to 9. "~krvp3" becomes "~KRVP3": it is one
    // longer than "~KRVP", starts with it and ends in '3', so it passes. "~KRVP10" is too long,
    // "~KRVP0" fails the digit test, and "~KRV1" has no base.
    for (const QString& base : {QStringLiteral("~KRVC"), QStringLiteral("~KRVP")}) {
        if (e.size() == base.size() + 1 && e.startsWith(base) && e.back() >= QLatin1Char('1') &&
            e.back() <= QLatin1Char('9')) {
            return true;
        }
    }
    return false;
}

bool dvcheck::ShowDialogue(const TDVCheck& check) {
    // Without a dialogue service nothing is shown, but true is still returned, so a caller's
    // failure result never depends on the dialogue.
    IStdDlg* dlg = StdDlg();
    if (dlg != nullptr) {
        // Lines from an earlier dialogue are cleared so that only this check's text appears.
        dlg->MsgLines.clear();
        dlg->MsgLines << check.Dlg;
        TStdDlgButton close;
        close.ImageIndex = glyphClose;
        close.ModalResult = mrClose;
        close.Caption = UIT(txt::Close_357);
        close.Hint = UIT(txt::CloseDialogue_1262);
        // The check's key is passed as the dialogue's key, with a warning kind and the single
        // Close button.
        dlg->SetupStdDlgButtons1(sdkWarning, check.Key, close);
        dlg->ShowModal();
    }
    return true;
}

namespace {

// A failed check of an entry that is missing.
TDVCheck undefined(const QString& key, const QString& textFormat, const QString& caption) {
    // A missing entry gets the same text for the Hint and Details. The dialogue adds a request for
    // a valid entry, and Value shows the "Undefined" text because there is no entry to show.
    TDVCheck r = TDVCheck::Failed();
    r.Key = key;
    r.Hint = r.Details = Format(textFormat, {caption});
    r.Dlg = r.Hint + kPara + Format(UIT(txt::PleaseEnterValid), {caption});
    r.Value = UIT(txt::Undefined_1424);
    return r;
}

// Each character of text found in the set (control characters always) added to list.
bool collectIllegal(QStringList& list, const QString& text, const QString& set) {
    // Characters above 0xFF are skipped completely, so neither the control test nor the set test
    // applies to them.
    for (const QChar c : text) {
        if (c.unicode() > 0xFF) {
            continue;
        }
        if (c.unicode() < 0x20) {
            // A control character is listed by its code, so a tab becomes "#9". Duplicates are
            // dropped by exact text.
            const QString shown = QLatin1Char('#') + QString::number(c.unicode());
            if (!list.contains(shown)) {
                list << shown;
            }
        } else if (set.contains(c)) {
            dvcheck::AddIllegal(list, QString(c));
        }
    }
    // The result reflects the whole list, so callers pass the fresh, empty Illegal of a new check.
    return !list.isEmpty();
}

// A failed check of an entry holding the illegal characters r lists.
TDVCheck illegal(TDVCheck r, const QString& key, const QString& textFormat, const QString& caption,
                 const QString& entry) {
    // The list is built once. Details gets it as it is, and the Hint gets it through hintSafe.
    // Value is the whole entry, not just the bad characters.
    const QString list = r.IllegalChars();
    r.Fails = true;
    r.Key = key;
    r.Details = Format(textFormat, {caption, list});
    r.Hint = Format(textFormat, {caption, hintSafe(list)});
    r.Dlg = r.Details + kPara + Format(UIT(txt::PleaseEnterValid), {caption});
    r.Value = entry;
    return r;
}

} // namespace

TDVCheck dvcheck::DataFileExists(const QString& caption, const QString& path) {
    // The check starts out failed so the failing branch only fills in the texts; a passing check
    // returns a default, non-failing one.
    TDVCheck r = TDVCheck::Failed();
    if (::FileExistsChecked(caption, path)) {
        return {};
    }
    r.Key = QStringLiteral("UDV001");
    r.Hint = r.Details = Format(UIT(txt::CannotBeFound), {caption});
    // Only the dialogue repeats the full path, set between paragraph breaks.
    r.Dlg = UIT(txt::FollowingDataFile) + kPara + path + kPara +
            UIT(txt::ItMayHaveBeenDeletedMovedRenamed_1406);
    r.Value = path;
    return r;
}

TDVCheck dvcheck::DataFileExt(const QString& caption, const QString& path) {
    TDVCheck r = TDVCheck::Failed();
    // The extension is taken in the same form that IsDataFileExtension compares.
    const QString extension = ExtractFileExtension(path, false);
    QString first;
    // A missing extension (UDV002) and an unknown one (UDV003) differ only in key and first
    // sentence. The rest of the dialogue is shared.
    if (extension.isEmpty()) {
        r.Key = QStringLiteral("UDV002");
        first = Format(UIT(txt::ExtensionIsUndefined), {caption});
    } else if (!TovDV::IsDataFileExtension(extension)) {
        r.Key = QStringLiteral("UDV003");
        first = Format(UIT(txt::FollowingFileIsNotValid), {kProgramName, caption});
    } else {
        return {};
    }
    r.Hint = r.Details = first;
    r.Dlg = first + kPara + path + kPara + Format(UIT(txt::FileCannotBeOpened), {kProgramName}) +
            kPara + Format(UIT(txt::PleaseSelectValid), {kProgramName, caption});
    r.Value = path;
    return r;
}

TDVCheck dvcheck::FileExists(const QString& caption, const QString& path) {
    TDVCheck r = TDVCheck::Failed();
    // This matches DataFileExists but uses key UDV004 and wording that is not specific to data
    // files.
    if (::FileExistsChecked(caption, path)) {
        return {};
    }
    r.Key = QStringLiteral("UDV004");
    r.Dlg = Format(UIT(txt::FollowingCannotBeFound), {caption}) + kPara + path + kPara +
            Format(UIT(txt::PleaseEnterValid), {caption});
    r.Hint = r.Details = Format(UIT(txt::CannotBeFound), {caption});
    r.Value = path;
    return r;
}

TDVCheck dvcheck::Path(const QString& caption, const QString& path) {
    TDVCheck r = TDVCheck::Failed();
    // The first failure wins, in this order: empty (UDV005), illegal path characters (UDV006),
    // then Drive, then Filename. So "docs/a?.xls" is reported for its "?" before its missing root.
    if (path.isEmpty()) {
        return undefined(QStringLiteral("UDV005"), UIT(txt::IsUndefined), caption);
    }
    if (collectIllegal(r.Illegal, path, kPathChars)) {
        return illegal(r, QStringLiteral("UDV006"), UIT(txt::ContainsFollowingIllegalCharacters),
                       caption, path);
    }
    if (TDVCheck drive = Drive(caption, path)) {
        return drive;
    }
    return Filename(caption, path);
}

TDVCheck dvcheck::Drive(const QString& caption, const QString& path) {
    // A POSIX path has no drive: a full path is an absolute one.
    if (TrimControl(path).startsWith(QLatin1Char('/'))) {
        return {};
    }
    return undefined(QStringLiteral("UDV007"), UIT(txt::DriveIsUndefined), caption);
}

TDVCheck dvcheck::Filename(const QString& caption, const QString& path) {
    TDVCheck r = TDVCheck::Failed();
    // Only the name without its extension is tested, but a failure's Value still shows the whole
    // path.
    const QString name = ExtractFileNameWithoutExt(path);
    if (name.isEmpty()) {
        return undefined(QStringLiteral("UDV011"), UIT(txt::FilenameIsUndefined), caption);
    }
    if (collectIllegal(r.Illegal, name, kFilenameChars)) {
        return illegal(r, QStringLiteral("UDV012"),
                       UIT(txt::FilenameContainsFollowingIllegalCharacters), caption, path);
    }
    return {};
}

TDVCheck dvcheck::ExcelFileExt(const QString& caption, const QString& path) {
    TDVCheck r = TDVCheck::Failed();
    // An empty path or one without a file name passes here; those cases are left to the other
    // checks.
    if (path.isEmpty() || ExtractFileName(path).isEmpty()) {
        return {};
    }
    const QString extension = ExtractFileExtension(path, false);
    const QString newExtension = ModelPrefs()->getOFExtn();
    if (extension.isEmpty()) {
        r.Key = QStringLiteral("UDV014");
        r.Hint = Format(UIT(txt::ExtensionIsUndefined), {caption});
        // Both failures announce the change to the preferred output extension. The check itself
        // changes nothing, so applying the new extension is up to the caller.
        r.Dlg = r.Hint + kPara + Format(UIT(txt::Changed), {newExtension});
        // The post-load repair lists r.Msg, so it carries the details as well.
        r.Msg = r.Details = Format(UIT(txt::ExtensionIsUndefinedChanged), {caption, newExtension});
        r.Value = UIT(txt::Undefined_1424);
        return r;
    }
    if (!isExcelExtension(extension)) {
        r.Key = QStringLiteral("UDV015");
        r.Msg = r.Details = Format(UIT(txt::ExtensionIsInvalidChanged), {caption, newExtension});
        r.Hint = Format(UIT(txt::ExtensionIsInvalid), {caption});
        r.Dlg = r.Hint + kPara + Format(UIT(txt::Changed), {newExtension});
        // The wrong extension is shown upper-cased, for example "CSV".
        r.Value = UpperAZ(extension);
        return r;
    }
    return {};
}

TDVCheck dvcheck::ExcelFile(const QString& caption, const QString& path) {
    TDVCheck r = TDVCheck::Failed();
    // An empty extension fails here too, unlike ExcelFileExt.
    if (isExcelExtension(ExtractFileExtension(path, false))) {
        return {};
    }
    r.Key = QStringLiteral("UDV016");
    r.Hint = r.Details = Format(UIT(txt::SelectedIsNotValidMS), {caption});
    r.Dlg = r.Hint + kPara + path + kPara +
            Format(UIT(txt::ValidMSExcelFiles), {QStringLiteral(".xls"), QStringLiteral(".xlsx")});
    r.Value = path;
    return r;
}

TDVCheck dvcheck::WorksheetName(const QString& caption, const QString& name) {
    TDVCheck r = TDVCheck::Failed();
    // A name is kept as typed, blanks at its ends included; one of blanks alone names nothing.
    if (TrimControl(name).isEmpty()) {
        return undefined(QStringLiteral("UDV017"), UIT(txt::IsUndefined), caption);
    }
    for (const QChar c : name) {
        if (kWorksheetChars.contains(c)) {
            AddIllegal(r.Illegal, QString(c));
        }
    }
    if (!r.Illegal.isEmpty()) {
        return illegal(r, QStringLiteral("UDV018"), UIT(txt::ContainsFollowingIllegalCharacters),
                       caption, name);
    }
    return {};
}

namespace {

// The key suffix (index into the row or field keys) and the limits for a data source path.
struct GridLimits {
    // The same index is added to 19 for the header-row keys and to 26 for the field keys.
    int keyIndex; // 0..5 for UDV019..UDV024 and UDV026..UDV031
    int maxRows;
    int maxColumns;
};

GridLimits gridLimitsFor(const QString& path) {
    IXLLimits* xl = XLLimits();
    // This sets the shared limits object's file path, so every later XLLimits call works against
    // this file.
    xl->setFilePath(path);
    const int maxRows = xl->MaxRows();
    const int maxColumns = xl->MaxColumns();
    const QString extension = UpperAZ(ExtractFileExtension(path, false));
    // Only the large grid's row count marks a big grid. An XLSX with a smaller limit gets index 1,
    // an XLS always gets 2, and other extensions get 3 or 4 (chosen by getVersion) on a big grid,
    // or 5 otherwise.
    const bool bigGrid = maxRows == 1048576;
    int keyIndex;
    if (extension == QStringLiteral("XLSX")) {
        keyIndex = bigGrid ? 0 : 1;
    } else if (extension == QStringLiteral("XLS")) {
        keyIndex = 2;
    } else if (bigGrid) {
        keyIndex = xl->getVersion() == 0 ? 3 : 4;
    } else {
        keyIndex = 5;
    }
    return {keyIndex, maxRows, maxColumns};
}

} // namespace

TDVCheck dvcheck::TaskHeaderRow(const TTaskHeaderRowCheck& c) {
    TDVCheck r = TDVCheck::Failed();
    const GridLimits limits = gridLimitsFor(c.FilePath);
    // Valid rows run from 1 to one below the grid's row count. With 1048576 rows, 0 and 1048576
    // both fail and 1048575 passes.
    const int hi = limits.maxRows - 1;
    if (c.Row >= 1 && c.Row <= hi) {
        return {};
    }
    // The key number is zero-padded to three digits, so a ".xls" path (index 2) gives "UDV021".
    r.Key = QStringLiteral("UDV%1").arg(19 + limits.keyIndex, 3, 10, QLatin1Char('0'));
    const QString invalid = Format(UIT(txt::IsInvalid), {c.RowCaption});
    const QString range = Format(UIT(txt::ValidRange), {1, hi});
    r.Hint = invalid + kCRLF + range;
    r.Dlg = invalid + kPara + range + kPara + Format(UIT(txt::PleaseEnterValid), {c.RowCaption});
    // The listed message also says the row was reset to 1. Resetting it is left to the caller.
    r.Msg = r.Details = Format(UIT(txt::IsInvalidValidRangeReset), {c.RowCaption, 1, hi, 1});
    r.Value = QString::number(c.Row);
    return r;
}

TDVCheck dvcheck::TaskField(const TTaskFieldCheck& c) {
    TDVCheck r = TDVCheck::Failed();
    const QString letters = UpperAZ(c.Letters);
    // An empty column entry fails as UDV025 before the file's limits are looked up.
    if (letters.isEmpty()) {
        return undefined(QStringLiteral("UDV025"), UIT(txt::IsUndefined), c.FieldCaption);
    }
    const GridLimits limits = gridLimitsFor(c.FilePath);
    // Any letters that LettersToColumn does not turn into a column from 1 up fail. The last valid
    // letters shown are "XFD" for a 16384-column grid and "IV" otherwise.
    if (XLLimits()->LettersToColumn(letters, limits.maxColumns) >= 1) {
        return {};
    }
    r.Key = QStringLiteral("UDV%1").arg(26 + limits.keyIndex, 3, 10, QLatin1Char('0'));
    const QString last = limits.maxColumns == 16384 ? QStringLiteral("XFD") : QStringLiteral("IV");
    const QString invalid = Format(UIT(txt::IsInvalid), {c.FieldCaption});
    const QString range = Format(UIT(txt::ValidRange_891), {QStringLiteral("A"), last});
    r.Hint = invalid + kCRLF + range;
    r.Dlg = invalid + kPara + range + kPara + Format(UIT(txt::PleaseEnterValid), {c.FieldCaption});
    // No Msg is set here, so this failure is not written as a post-load repair line.
    r.Details = Format(UIT(txt::IsInvalidValidRange), {c.FieldCaption, QStringLiteral("A"), last});
    r.Value = letters;
    return r;
}

TDVCheck dvcheck::DefaultFile(const TEntryDefaultCheck& c) {
    TDVCheck r = TDVCheck::Failed();
    // Only a truly empty entry fails. An entry of blanks counts as given.
    if (!c.Entry.isEmpty()) {
        return {};
    }
    r.Key = QStringLiteral("UDV032");
    r.Msg = r.Details = Format(UIT(txt::IsUndefinedChangedToDefault), {c.Caption, c.Caption});
    r.Hint = Format(UIT(txt::IsUndefined), {c.Caption});
    r.Dlg = r.Hint + kPara + Format(UIT(txt::ChangedToDefault), {c.Caption}) + kPara + c.Default;
    r.Value = UIT(txt::Undefined_1424);
    return r;
}

TDVCheck dvcheck::DefaultFolder(const TEntryDefaultCheck& c) {
    TDVCheck r = TDVCheck::Failed();
    // This fails only when there is a file name but no folder, as with "report.xlsx". An entry
    // with no file name passes.
    if (TrimControl(ExtractFileName(c.Entry)).isEmpty() ||
        !TrimControl(ExtractFilePath(c.Entry)).isEmpty()) {
        return {};
    }
    r.Key = QStringLiteral("UDV033");
    r.Msg = r.Details = Format(UIT(txt::FolderIsUndefinedChanged), {c.Caption, c.Caption});
    r.Hint = Format(UIT(txt::FolderIsUndefined), {c.Caption});
    r.Dlg =
        r.Hint + kPara + Format(UIT(txt::ChangedToDefaultFolder), {c.Caption}) + kPara + c.Default;
    r.Value = c.Entry;
    return r;
}

TDVCheck dvcheck::FileExtMatch(const TEntryPairCheck& c) {
    // This passes when the entry is empty, when either file name is blank, when the other entry's
    // own extension already fails ExcelFileExt (that failure is reported by its own check), or
    // when both extensions match with a..z case ignored.
    if (c.Entry.isEmpty() || TrimControl(ExtractFileName(c.Entry)).isEmpty() ||
        TrimControl(ExtractFileName(c.OtherEntry)).isEmpty() ||
        ExcelFileExt(c.OtherCaption, c.OtherEntry) ||
        SameTextAZ(ExtractFileExtension(c.Entry, false),
                   ExtractFileExtension(c.OtherEntry, false))) {
        return {};
    }
    TDVCheck r = TDVCheck::Failed();
    // This form of the extension is the one the messages present as the new extension. The Hint
    // and the dialogue name the two captions in opposite orders.
    const QString extension = ExtractFileExtension(c.OtherEntry, true);
    r.Key = QStringLiteral("UDV034");
    r.Msg = r.Details = Format(UIT(txt::ExtensionDoesNotMatchExtensionChanged),
                               {c.OtherCaption, c.Caption, extension});
    r.Hint = Format(UIT(txt::ExtensionDoesNotMatchExtension), {c.Caption, c.OtherCaption});
    r.Dlg = Format(UIT(txt::ExtensionDoesNotMatchExtension), {c.OtherCaption, c.Caption}) + kPara +
            Format(UIT(txt::Changed), {extension});
    r.Value = c.Entry;
    return r;
}

namespace {

// The failed check of an entry that is the other one.
TDVCheck sameEntryFailure(const TEntryPairCheck& c) {
    TDVCheck r = TDVCheck::Failed();
    r.Key = QStringLiteral("UDV035");
    r.Hint = r.Details = Format(UIT(txt::IsSame), {c.Caption, c.OtherCaption});
    r.Dlg = r.Hint + kPara + Format(UIT(txt::PleaseSelectDifferent), {c.Caption});
    r.Value = c.Entry;
    return r;
}

} // namespace

TDVCheck dvcheck::SameEntry(const TEntryPairCheck& c) {
    // The entries are compared whole, with only a..z case ignored.
    return SameTextAZ(c.Entry, c.OtherEntry) ? sameEntryFailure(c) : TDVCheck{};
}

TDVCheck dvcheck::SameWorksheet(const TEntryPairCheck& c) {
    // Two names fail when workbook::sameSheetName finds them naming the same sheet.
    return workbook::sameSheetName(c.Entry, c.OtherEntry) ? sameEntryFailure(c) : TDVCheck{};
}

TDVCheck dvcheck::SamePath(const TEntryPairCheck& c) {
    // An empty side always passes, so two blank entries are never reported as the same.
    if (c.Entry.isEmpty() || c.OtherEntry.isEmpty() ||
        CleanAbsolutePath(c.Entry) != CleanAbsolutePath(c.OtherEntry)) {
        return {};
    }
    return sameEntryFailure(c);
}

TDVCheck dvcheck::FolderPath(const QString& caption, const QString& path) {
    TDVCheck r = TDVCheck::Failed();
    // Failures here set only Hint, not Key, Details or Dlg. The exception is a Drive failure,
    // which comes back whole.
    if (path.isEmpty()) {
        r.Hint = Format(UIT(txt::IsUndefined), {caption});
        return r;
    }
    if (TDVCheck drive = Drive(caption, path)) {
        return drive;
    }
    // A path that is only a root has no folder part to check.
    if (ExtractPathWithoutDrive(path).isEmpty()) {
        r.Hint = Format(UIT(txt::PathIsUndefined), {caption});
        return r;
    }
    // The path is trimmed with TrimControl before the search, so control characters at its ends
    // are not reported.
    if (collectIllegal(r.Illegal, TrimControl(path), kFolderChars)) {
        r.Hint = Format(UIT(txt::ContainsFollowingIllegalCharacters),
                        {caption, hintSafe(r.IllegalChars())});
        return r;
    }
    return {};
}

TDVCheck dvcheck::IllegalFilenameChars(const QString& path) {
    TDVCheck r;
    // This fills only Fails and Illegal, so callers must build any message text themselves.
    r.Fails = collectIllegal(r.Illegal, ExtractPathWithoutDrive(path), kFolderChars);
    return r;
}

TDVCheck dvcheck::ProgramFilesFolder(const QString& caption, const QString& path) {
    // A passing check keeps the path as it is.
    TDVCheck r;
    r.ChangedPath = path;
    const QString native = ProgramFilesFolderNative();
    const QString x86 = ProgramFilesFolderX86();
    // Without the two folders (this platform has none) there is nothing to move between.
    if (path.isEmpty() || native.isEmpty() || x86.isEmpty()) {
        return r;
    }
    auto tryMove = [&](const QString& from, const QString& to) {
        // A move is tried only when the path starts with the from folder (a..z case ignored) and
        // the file there is missing. The swapped path must then exist. For example, a missing
        // N+"/App/a.xls" becomes X+"/App/a.xls" when that file exists.
        if (!SameTextAZ(path.left(from.size()), from) || ::FileExistsChecked(caption, path)) {
            return false;
        }
        const QString candidate = to + path.mid(from.size());
        if (!::FileExistsChecked(caption, candidate)) {
            return false;
        }
        r.Fails = true;
        r.Msg = Format(UIT(txt::FolderHasBeenChanged), {caption, from, to});
        r.ChangedPath = candidate;
        return true;
    };
    // The native-to-x86 move is tried first. The reverse is tried only when the first move did not
    // happen.
    if (!tryMove(native, x86)) {
        tryMove(x86, native);
    }
    return r;
}
