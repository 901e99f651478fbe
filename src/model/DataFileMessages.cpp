/*
 * Builds the standard dialogs for data file prompts and warnings. The button helpers pair a glyph
 * and modal result with caption and hint text ids. AskYesNo, AskYesNoCancel and WarnClose each
 * fetch the shared dialog, set its lines and buttons and show it modally; with no dialog they
 * answer No or Cancel, or do nothing. The Warn functions compose a heading, the path and optional
 * details through DetailsLines, each with its own message key. TellNotSaved wraps WarnNotSaved so
 * that no exception leaves it.
 */
#include "model/DataFileMessages.h"

#include "platform/Exception.h"
#include "platform/Format.h"
#include "platform/save/FileWrite.h"
#include "services/StdDlg.h"
#include "services/TextIds.h"
#include "services/ovUIL.h"

namespace datafile {

namespace {

TStdDlgButton Button(int glyph, int result, int caption, int hint) {
    // The caption and hint arrive as text ids and are resolved through UIT.
    TStdDlgButton b;
    b.ImageIndex = glyph;
    b.ModalResult = result;
    b.Caption = UIT(caption);
    b.Hint = UIT(hint);
    return b;
}

TStdDlgButton Yes(int hint) {
    return Button(glyphYes, mrYes, 362, hint);
}
TStdDlgButton No(int hint) {
    return Button(glyphNo, mrNo, 359, hint);
}
TStdDlgButton Cancel(int hint) {
    return Button(glyphCancel, mrCancel, 356, hint);
}
TStdDlgButton Close(int hint) {
    return Button(glyphClose, mrClose, 357, hint);
}

} // namespace

int AskYesNo(const QString& key, const QStringList& lines, int yesHint, int noHint) {
    IStdDlg* dlg = StdDlg();
    if (dlg == nullptr) {
        // With no dialog the answer is No, so callers that act only on Yes refuse.
        return mrNo;
    }
    dlg->MsgLines = lines;
    // The buttons are listed No first, then Yes.
    dlg->SetupStdDlgButtons2(sdkQuestion, key, No(noHint), Yes(yesHint));
    return dlg->ShowModal();
}

int AskYesNoCancel(const QString& key, const QStringList& lines, int yesHint, int noHint,
                   int cancelHint) {
    IStdDlg* dlg = StdDlg();
    if (dlg == nullptr) {
        // With no dialog the answer is Cancel, the choice that changes nothing.
        return mrCancel;
    }
    dlg->MsgLines = lines;
    dlg->SetupStdDlgButtons3(sdkQuestion, key, Cancel(cancelHint), No(noHint), Yes(yesHint));
    return dlg->ShowModal();
}

void WarnClose(const QString& key, const QStringList& lines, int closeHint) {
    IStdDlg* dlg = StdDlg();
    if (dlg == nullptr) {
        return;
    }
    dlg->MsgLines = lines;
    dlg->SetupStdDlgButtons1(sdkWarning, key, Close(closeHint));
    dlg->ShowModal();
}

QStringList DetailsLines(const QString& message) {
    // An empty message adds no lines, so the warning ends after the blank line following the path.
    if (message.isEmpty()) {
        return {};
    }
    // The trailing blank line separates the details from any lines added after them.
    return {platform::Format(UIT(txt::Details_1423), {message}), QString()};
}

void WarnNotSaved(const QString& path, const QString& details) {
    QStringList lines = {UIT(txt::DataFileCould), QString(), path, QString()};
    lines << DetailsLines(details);
    WarnClose(QStringLiteral("UDF020"), lines, 1221);
}

// Tells that the data file was not saved, the failure e as the details; with memory too short even
// for that, at least that it was not saved.
void TellNotSaved(const QString& path, const std::exception* e, const QString& folder) noexcept {
    try {
        // Without an exception the details are empty; with a folder, withNoSpaceCause adds that
        // folder's context to the failure text.
        datafile::WarnNotSaved(path, e == nullptr       ? QString()
                                     : folder.isEmpty() ? platform::failureText(*e)
                                                        : platform::withNoSpaceCause(
                                                              platform::failureText(*e), folder));
    } catch (...) {
        // If composing the details throws, the warning is retried without them; a second failure
        // is swallowed to keep the noexcept promise.
        try {
            datafile::WarnNotSaved(path, QString());
        } catch (...) {
        }
    }
}

void WarnSavedNotFlushed(const QString& path, const QString& details) {
    QStringList lines = {
        platform::Format(UIT(txt::FollowingWasSavedButPower), {UIT(txt::DataFile_722)}), QString(),
        path, QString()};
    lines << DetailsLines(details);
    WarnClose(QStringLiteral("UDF027"), lines, 1221);
}

void WarnSavedCopiesNotKept(const QString& path, const QString& details) {
    QStringList lines = {QStringLiteral("The data file was saved, but not every backup copy of it "
                                        "was kept:"),
                         QString(), path, QString()};
    lines << DetailsLines(details);
    WarnClose(QStringLiteral("UDF030"), lines, 1221);
}

void WarnSavedRightsNotKept(const QString& path, const QString& details) {
    QStringList lines = {QStringLiteral("The data file was saved, but not every file the save "
                                        "made kept the permissions it was given:"),
                         QString(), path, QString()};
    lines << DetailsLines(details);
    WarnClose(QStringLiteral("UDF032"), lines, 1221);
}

void WarnSavedOtherNamesKept(const QString& path, int others) {
    WarnClose(QStringLiteral("UDF033"),
              {QStringLiteral("The data file was saved as a new file under its name:"), QString(),
               path, QString(),
               QStringLiteral("The file it replaced has %1 other name(s) (hard links), which keep "
                              "the version before this save.")
                   .arg(others)},
              1221);
}

void WarnSavesNotKeptApart(const QString& folder, const QString& why) {
    QStringList lines = {QStringLiteral("Saves in the following folder are not kept apart from "
                                        "other programs' saves of the same files:"),
                         QString(), folder, QString()};
    lines << DetailsLines(why);
    WarnClose(QStringLiteral("UDF029"), lines, 1221);
}

void WarnSampleNotCopied(const QString& copy, const QString& details) {
    QStringList lines = {UIT(txt::UnableToCreateFollowingCopy), QString(), copy, QString()};
    // The line about the installed sample follows the details, or the path when there are no
    // details.
    lines << DetailsLines(details) << UIT(txt::InstalledSampleDataFile) << QString();
    WarnClose(QStringLiteral("UDF028"), lines, 1230);
}

} // namespace datafile
