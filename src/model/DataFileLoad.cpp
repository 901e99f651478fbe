// Recognising and loading a data file: the header checks of the three layouts, the loaders,
// and the open of one path with its prompts.
#include "model/ovDF.h"

#include "model/DataFileMessages.h"
#include "model/DataFileSections.h"
#include "model/ErrorLists.h"
#include "model/ModelUtils.h"
#include "model/ovDV.h"
#include "model/ovSD.h"
#include "platform/Exception.h"
#include "platform/Format.h"
#include "services/INI_Utils.h"
#include "services/StdDlg.h"
#include "services/TextIds.h"
#include "services/ovAD.h"
#include "services/ovUIL.h"

using platform::Format;

namespace {

// What tells the three layouts apart and how their messages are worded.
struct TLayoutHeader {
    // Only the Tessel and Quill layouts use their root itself here; the old layout uses its root
    // with "\DAT" appended. The section's presence picks the layout, and it holds the application
    // key and the version.
    QString Section;
    QString ApplicationKey;
    QString ExpectedApplication;
    QString Product;
    // Only the first character is compared with the file's version; the whole text appears in the
    // message.
    QString SupportedVersions;
    // Keys for the application, version and count prompts, in that order, as plain C strings
    // converted with Latin1 where they are used.
    const char* ApplicationMsgKey;
    const char* VersionMsgKey;
    const char* CountMsgKey;
};

// Check 1: the application or product key names this layout's program.
bool ApplicationAccepted(const TIniDocument& ini, const TLayoutHeader& h, const QString& path) {
    // A missing key reads as an empty string, which never matches, so the user is asked rather
    // than refused outright.
    const QString found = ini.ReadString(h.Section, h.ApplicationKey, QString()).trimmed();
    if (modelutil::SameTextAZ(found, h.ExpectedApplication)) {
        return true;
    }
    // Only an explicit Yes passes; AskYesNo answers No when no dialog can be shown, so without one
    // a mismatch refuses the file.
    return datafile::AskYesNo(modelutil::Latin1(h.ApplicationMsgKey),
                              {Format(UIT(txt::FollowingDataFileMay), {h.Product}), QString(), path,
                               QString(), Format(UIT(txt::Expected), {h.ExpectedApplication}),
                               QString(), Format(UIT(txt::Found), {found}), QString(),
                               UIT(txt::DoYouWishToOpenDataFile)},
                              1211, 1212) == mrYes;
}

// Check 2: the version's first character is the layout's major version.
bool VersionSupported(const TLayoutHeader& h, const QString& path, const QString& version) {
    if (!version.isEmpty() && modelutil::SameTextAZ(version.left(1), h.SupportedVersions.left(1))) {
        return true;
    }
    // Unlike check 1, the user has no choice here: they are only told, and the file is refused.
    datafile::WarnClose(
        modelutil::Latin1(h.VersionMsgKey),
        {Format(UIT(txt::FollowingDataFileVersion), {h.Product}), QString(), path, QString(),
         Format(UIT(txt::SupportedDataFileVersions), {h.Product, h.SupportedVersions}), QString(),
         Format(UIT(txt::DataFileVersion_1400), {version}), QString(),
         UIT(txt::UnableToOpenDataFile)},
        1213);
    return false;
}

// Check 3 of the older layouts: always asked, they open read-only.
bool OlderLayoutAccepted(const QString& key, const QString& product, const QString& path,
                         const QString& version) {
    // Nothing guards this prompt: every Quill or old-layout file that reaches it asks, and only
    // Yes lets detection continue.
    return datafile::AskYesNo(key,
                              {Format(UIT(txt::FollowingDataFileWasCreated), {product}), QString(),
                               path, QString(), Format(UIT(txt::DataFileVersion_1318), {version}),
                               QString(), UIT(txt::ChangesCannotBeSavedToDataFile_1319), QString(),
                               UIT(txt::DoYouWishToOpenDataFileReadOnly_1320)},
                              1216, 1217) == mrYes;
}

// Check 4: more definitions than can be loaded. count is changed to the maximum after Yes.
bool CountAccepted(const char* key, const QString& path, int& count) {
    // A count at or below the limit passes without a prompt.
    if (count <= datafile::MaxDefinitions) {
        return true;
    }
    if (datafile::AskYesNo(modelutil::Latin1(key),
                           {UIT(txt::FollowingDataFileContainsToo), QString(), path, QString(),
                            Format(UIT(txt::KRVDefinitionsFound), {count}), QString(),
                            Format(UIT(txt::MaximumKRVDefinitions), {datafile::MaxDefinitions}),
                            QString(), UIT(txt::ExtraKRVDefinitions), QString(),
                            UIT(txt::DoYouWishToOpenDataFile_1325)},
                           1218, 1219) != mrYes) {
        return false;
    }
    // Lowering count makes the loader read only the first MaxDefinitions definitions; the callers
    // keep the raw count in SD_CountFound so the loss can be reported later.
    count = datafile::MaxDefinitions;
    return true;
}

// Checks 5 and 6 of the current and sibling layouts: the progress step count.
int ProgressCount(const TIniDocument& ini, const QString& root, int count) {
    int pb = 0;
    if (ini.ValueExists(root, modelutil::Latin1("PB_Count"))) {
        // A missing or negative stored value reads as 0 and is then computed instead.
        pb = std::max(0, ini.ReadInteger(root, modelutil::Latin1("PB_Count"), 0));
    }
    if (pb == 0) {
        // Thirteen steps per definition, plus one per filter row, with each definition's rows
        // capped at MaxFilterRows.
        pb = 13 * count;
        for (int n = 1; n <= count; ++n) {
            pb += datafile::CountFilterRows(ini, datafile::DefinitionSection(root, n),
                                            datafile::MaxFilterRows);
        }
    }
    // The value is kept between 13 and 18 steps per definition. For example, with count 2 a stored
    // 100 becomes 36 and a stored 10 becomes 26; with count 0 the result is 0.
    return std::clamp(pb, 13 * count, 18 * count);
}

} // namespace

bool TovDF::DetectDataFileFormat(const TIniDocument& ini, const QString& path) {
    // Every flag and count is reset first, so a refused file leaves nothing from the previously
    // examined one.
    IsTesselFormat = false;
    IsQuillFormat = false;
    IsOldFormat = false;
    SD_Count = 0;
    PB_Count = 0;
    SD_CountFound = 0;
    const QString& shownPath = path;

    // SD_CountFound takes the raw count before CountAccepted may lower it; SD_Count changes only
    // when the count is accepted.
    const auto readCount = [&](const QString& root, const char* key) {
        int count = 0;
        if (ini.ValueExists(root, modelutil::Latin1("SD_Count"))) {
            count = std::max(0, ini.ReadInteger(root, modelutil::Latin1("SD_Count"), 0));
        }
        SD_CountFound = count;
        if (!CountAccepted(key, shownPath, count)) {
            return false;
        }
        SD_Count = count;
        return true;
    };

    const QString tessel = datafile::TesselRoot();
    const QString quill = datafile::QuillRoot();
    // The layouts are tried in order (Tessel, Quill, old), so a file with several root sections is
    // taken as the first one found.
    if (ini.SectionExists(tessel)) {
        const TLayoutHeader h{tessel,
                              modelutil::Latin1("Application"),
                              modelutil::Latin1("Ovik KRV Tessel: Curvewright"),
                              tessel,
                              modelutil::Latin1("5.x.x.x"),
                              "UDF004",
                              "UDF005",
                              "UDF007"};
        if (!ApplicationAccepted(ini, h, shownPath)) {
            return false;
        }
        // FileVersion is stored even when a later check refuses the file.
        FileVersion = ini.ReadString(tessel, modelutil::Latin1("Version"), QString()).trimmed();
        if (!VersionSupported(h, shownPath, FileVersion)) {
            return false;
        }
        // Any difference from the program's own version asks, even when the first character passed
        // check 2; a No refuses the file.
        if (!modelutil::SameTextAZ(FileVersion, datafile::ProgramVersion()) &&
            datafile::AskYesNo(
                modelutil::Latin1("UDF006"),
                {Format(UIT(txt::FollowingDataFileWasCreatedByDifferentVersion), {tessel}),
                 QString(), shownPath, QString(), Format(UIT(txt::DataFileVersion), {FileVersion}),
                 QString(), UIT(txt::ChangesCannotBeSavedToDataFile_1315), QString(),
                 UIT(txt::DoYouWishToOpenDataFileReadOnly_1316)},
                1214, 1215) != mrYes) {
            return false;
        }
        if (!readCount(tessel, h.CountMsgKey)) {
            return false;
        }
        PB_Count = ProgressCount(ini, tessel, SD_Count);
        IsTesselFormat = true;
    } else if (ini.SectionExists(quill)) {
        const TLayoutHeader h{quill,
                              modelutil::Latin1("Application"),
                              modelutil::Latin1("Ovik KRV Quill: Curvewright"),
                              quill,
                              modelutil::Latin1("7.x.x.x"),
                              "UDF008",
                              "UDF009",
                              "UDF011"};
        if (!ApplicationAccepted(ini, h, shownPath)) {
            return false;
        }
        FileVersion = ini.ReadString(quill, modelutil::Latin1("Version"), QString()).trimmed();
        // Short-circuiting keeps later prompts from appearing once an earlier check has refused.
        if (!VersionSupported(h, shownPath, FileVersion) ||
            !OlderLayoutAccepted(modelutil::Latin1("UDF010"), quill, shownPath, FileVersion) ||
            !readCount(quill, h.CountMsgKey)) {
            return false;
        }
        PB_Count = ProgressCount(ini, quill, SD_Count);
        IsQuillFormat = true;
    } else if (ini.SectionExists(datafile::OldRoot() + modelutil::Latin1("\\DAT"))) {
        const QString product = datafile::OldRoot();
        const TLayoutHeader h{product + modelutil::Latin1("\\DAT"),
                              modelutil::Latin1("Product"),
                              product,
                              product,
                              modelutil::Latin1("2.x.x.x"),
                              "UDF012",
                              "UDF013",
                              "UDF015"};
        if (!ApplicationAccepted(ini, h, shownPath)) {
            return false;
        }
        FileVersion = ini.ReadString(h.Section, modelutil::Latin1("Version"), QString()).trimmed();
        if (!VersionSupported(h, shownPath, FileVersion) ||
            !OlderLayoutAccepted(modelutil::Latin1("UDF014"), product, shownPath, FileVersion)) {
            return false;
        }
        // Definitions are counted by probing 1, 2, … until the first missing one, so a gap ends
        // the count.
        int count = 0;
        while (datafile::OldDefinitionExists(ini, count + 1)) {
            ++count;
        }
        SD_CountFound = count;
        if (!CountAccepted(h.CountMsgKey, shownPath, count)) {
            return false;
        }
        SD_Count = count;
        // Progress is computed as in ProgressCount, but no stored PB_Count is read and no clamp is
        // applied.
        PB_Count = 13 * SD_Count;
        for (int n = 1; n <= SD_Count; ++n) {
            PB_Count += datafile::CountFilterRowsOld(ini, n, datafile::MaxFilterRows);
        }
        IsOldFormat = true;
    } else {
        // Reached when none of the three root sections exists.
        datafile::WarnClose(modelutil::Latin1("UDF016"),
                            {UIT(txt::UnableToOpenFollowingData), QString(), shownPath}, 1220);
        return false;
    }
    return true;
}

bool TovDF::LoadInto(const TIniDocument& ini, TovSDs& list, const QString& path) {
    // Cleared so that rows from a previous load are not reported again.
    UnreadRows.clear();
    const auto step = [this] { ProgressStep(); };
    try {
        // PB_Count, SD_Count and the format flags come from DetectDataFileFormat, which must have
        // succeeded on the same ini first.
        ProgressStart(PB_Count);
        for (int n = 1; n <= SD_Count; ++n) {
            // Each definition gets a new item appended to list, numbered in file order.
            TovSD& item = *list.getItems(list.Add());
            int unread = 0;
            if (IsOldFormat) {
                datafile::ReadDescriptionOld(ini, item, n);
                step();
                // The old layout has no PD section to read, so PD is reset instead.
                item.PD->Reset();
                step();
                datafile::ReadSCFOld(ini, *item.SCF, n);
                step();
                datafile::ReadSCOOld(ini, *item.SCO, n);
                step();
                // The DSM and DSF readers advance progress themselves through step; ReadDSFOld
                // returns how many filter rows past the limit were left unread.
                datafile::ReadDSMOld(ini, *item.DSM, n, step);
                unread = datafile::ReadDSFOld(ini, *item.DSF, n, step);
            } else {
                const QString sd = datafile::DefinitionSection(
                    IsQuillFormat ? datafile::QuillRoot() : datafile::TesselRoot(), n);
                datafile::ReadDescription(ini, item, sd);
                step();
                datafile::ReadPD(ini, *item.PD, sd);
                step();
                datafile::ReadSCF(ini, *item.SCF, sd);
                step();
                datafile::ReadSCO(ini, *item.SCO, sd);
                step();
                if (IsQuillFormat) {
                    datafile::ReadDSMQuill(ini, *item.DSM, sd, step);
                } else {
                    datafile::ReadDSM(ini, *item.DSM, sd, step);
                }
                // Quill files are read with the Tessel flag false.
                unread = datafile::ReadDSF(ini, *item.DSF, sd, IsTesselFormat, step);
            }
            if (unread > 0) {
                // Pairs of definition number and unread row count, reported later by TakeOver.
                UnreadRows.emplace_back(n, unread);
            }
        }
        ProgressEnd();
        // The result counts as partial when check 4 cut definitions or any rows went unread.
        IsPartial = SD_CountFound > SD_Count || !UnreadRows.empty();
        return true;
    } catch (const std::exception& e) {
        ProgressEnd();
        const char* key = IsOldFormat ? "UDF019" : (IsQuillFormat ? "UDF018" : "UDF017");
        QStringList lines = {UIT(txt::FollowingDataFileCould), QString(), path, QString()};
        lines << datafile::DetailsLines(platform::failureText(e));
        datafile::WarnClose(modelutil::Latin1(key), lines, 1210);
        return false;
    }
}

void TovDF::TakeOver(std::unique_ptr<TovSDs> list, bool sample) {
    // The global list keeps its identity: the definitions read are copied into it.
    if (SDs == nullptr) {
        // On the first load, ownership of the new list moves into SDs.
        SDs = list.release();
    } else {
        // Otherwise SDs is cleared and refilled by copying, so anything already holding SDs keeps
        // a valid list.
        SDs->Clear();
        for (int n = 1; n <= list->getCount(); ++n) {
            TovSDs::CopySettings(*list->getItems(n), *SDs->getItems(SDs->Add()));
        }
    }
    RepaintSDs();
    // Modified is set only when DV exists and validation reports a change; the sample flag counts
    // only for Tessel files.
    Modified = DV != nullptr && SDs->ValidateSDsAfterLoad(sample && IsTesselFormat);
    // What the file holds beyond the readable limits is listed with the repairs.
    if (DV != nullptr && (SD_CountFound > SD_Count || !UnreadRows.empty())) {
        for (const auto& [n, rows] : UnreadRows) {
            // For a limit L and 3 unread rows, entries are added for rows L+1, L+2 and L+3 of that
            // definition.
            for (int j = datafile::MaxFilterRows + 1; j <= datafile::MaxFilterRows + rows; ++j) {
                DV->AddDFVErr(n, Format(UIT(txt::IDFilterRow), {j}),
                              Format(UIT(txt::RowWasNotReadKRV), {datafile::MaxFilterRows}));
            }
        }
        if (SD_CountFound > SD_Count) {
            // The excess is attached to the last loaded definition, number SD_Count.
            DV->AddDFVErr(SD_Count, Format(UIT(txt::KRVDefinitionsFound), {SD_CountFound}),
                          UIT(txt::ExtraKRVDefinitions) + QLatin1Char(' ') +
                              Format(UIT(txt::MaximumKRVDefinitions), {datafile::MaxDefinitions}));
        }
        // The list box is refilled after the entries are added, so it shows all of them.
        FillErrListBox(LB_DFVErr(), DV->getDFVErrCount());
    }
}

bool TovDF::OpenDataFile(const QString& path, bool sample) {
    // Blanks at the ends belong to the name: "a.krvc " is another file than "a.krvc".
    const QString& shownPath = path;
    // Sets IsBackup from the path.
    CheckBackupExtension(path);
    if (IsBackup) {
        if (datafile::AskYesNo(modelutil::Latin1("UDF001"),
                               {UIT(txt::FollowingDataFileIsBackup), QString(), shownPath,
                                QString(), UIT(txt::ChangesCannotBeSavedToDataFile_1307), QString(),
                                UIT(txt::DoYouWishToOpenDataFileReadOnly_1308)},
                               1207, 1208) != mrYes) {
            // Every refusal restores the prior state, leaving the open definitions as they were.
            RestoreState();
            return false;
        }
    } else if (modelutil::FileExistsChecked(shownPath) && FileIsReadOnly(shownPath)) {
        if (datafile::AskYesNo(modelutil::Latin1("UDF002"),
                               {UIT(txt::FollowingDataFileIsRead), QString(), shownPath, QString(),
                                UIT(txt::ChangesCannotBeSavedToDataFile), QString(),
                                UIT(txt::DoYouWishToOpenDataFileReadOnly)},
                               1205, 1206) != mrYes) {
            RestoreState();
            return false;
        }
    }
    try {
        if (AD != nullptr) {
            AD->MessageLog.clear();
        }
        // What the file is, looked at before it is read: a file written after the look reads as
        // changed to the next save, which then asks rather than replace it silently.
        std::optional<TKnownFile> known = KnownAt(shownPath);
        // Reading the file may throw; this is caught below with its own message key.
        const TIniDocument ini(shownPath);
        if (!DetectDataFileFormat(ini, shownPath)) {
            // Detection may have refused after a prompt; the open definitions are untouched and
            // only repainted.
            ProgressEnd();
            RepaintSDs();
            RestoreState();
            return false;
        }
        // The definitions are read into a list of their own and replace the open ones only
        // when the whole file was read.
        auto list = std::make_unique<TovSDs>();
        if (!LoadInto(ini, *list, shownPath)) {
            RestoreState();
            return false;
        }
        // Known is replaced only after a full load, so a failed open keeps the previous file's
        // identity.
        Known = std::move(known);
        TakeOver(std::move(list), sample);
        return true;
    } catch (const std::exception& e) {
        ProgressEnd();
        QStringList lines = {UIT(txt::FollowingDataFileCould), QString(), shownPath, QString()};
        lines << datafile::DetailsLines(platform::failureText(e));
        datafile::WarnClose(modelutil::Latin1("UDF003"), lines, 1210);
        RestoreState();
        return false;
    }
}
