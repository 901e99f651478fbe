/*
 * Tests the user-preferences object TovUP: how its setters clamp and trim, its defaults and
 * resets, how template and output-folder choices become paths, and how Validate clears refused
 * paths. Several cases run against a TempRegistry whose user hive is a registry-export text file.
 * That lets a Save be checked by searching the text and a Load be fed hand-written values,
 * including unreadable ones. Failures are caught by the fake message box and the fake standard
 * dialogue.
 */
#include "platform/FailingSync.h"
#include "services/DataFileTypes.h"
#include "services/PathChecks.h"
#include "services/REG_Utils.h"
#include "services/TextIds.h"
#include "services/ovUIL.h"
#include "services/ovUP.h"
#include "support/FakeMessageBox.h"
#include "support/FakeStdDlg.h"
#include "support/TempRegistry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>

namespace {

using testsupport::TempRegistry;

// Goes before each hand-written user hive, with a blank line ahead of the key section.
const QByteArray kHeader = "Windows Registry Editor Version 5.00\n\n";
// The preferences key below HKEY_CURRENT_USER, used by the direct registry calls in the last test;
// it matches the section header of the hand-written hives.
const QString kKey = QStringLiteral("Software\\Tarrow Studio\\Ovik KRV Tessel\\UP");

// Path checks that refuse every path holding "bad".
class RefusingChecks : public IPathChecks {
public:
    // The object installs itself as the global path checker and removes itself on destruction, so
    // it only affects the test that holds it on the stack.
    RefusingChecks() { setPathChecks(this); }
    ~RefusingChecks() override { setPathChecks(nullptr); }
    bool CheckPath(const QString&, const QString& p) override { return bad(p); }
    bool CheckFolderPath(const QString&, const QString& p) override { return bad(p); }
    bool CheckDrive(const QString&, const QString& p) override { return bad(p); }
    bool CheckIllegalFilenameChars(const QString& p) override { return bad(p); }
    bool CheckFilename(const QString&, const QString& p) override { return bad(p); }
    bool CheckDataFileExt(const QString&, const QString& p) override { return bad(p); }

private:
    static bool bad(const QString& p) { return p.contains(QStringLiteral("bad")); }
};

// Values past either end of a range become that bound, so a hide pause of 9000 becomes 5000 and 10
// becomes 1000. Out-of-range list indices fall back to a fixed index instead: 7 gives 1 and 4
// gives 2.
TEST(Preferences, SettersClampAndNormalise) {
    TovUP up;
    const struct {
        void (TovUP::*set)(int);
        int (TovUP::*get)() const;
        int in, out;
    } cases[] = {
        {&TovUP::setHintHidePause, &TovUP::getHintHidePause, 9000, 5000},
        {&TovUP::setHintHidePause, &TovUP::getHintHidePause, 10, 1000},
        {&TovUP::setHintPause, &TovUP::getHintPause, -5, 0},
        {&TovUP::setHintPause, &TovUP::getHintPause, 2500, 2000},
        {&TovUP::setImportTaskFldValueCount, &TovUP::getImportTaskFldValueCount, -2, 0},
        {&TovUP::setImportTaskFldValueCount, &TovUP::getImportTaskFldValueCount, 6, 5},
        {&TovUP::setDefaultTFDDLItemIndex, &TovUP::getDefaultTFDDLItemIndex, 7, 1},
        {&TovUP::setDefaultTFDDLItemIndex, &TovUP::getDefaultTFDDLItemIndex, 4, 4},
        {&TovUP::setDefaultOFFolderDDLItemIndex, &TovUP::getDefaultOFFolderDDLItemIndex, 4, 2},
        {&TovUP::setDefaultOFFolderDDLItemIndex, &TovUP::getDefaultOFFolderDDLItemIndex, 0, 0},
    };
    // Member-function pointers let one loop drive every setter and getter pair; the input is
    // streamed so that a failing row can be told apart.
    for (const auto& c : cases) {
        (up.*c.set)(c.in);
        EXPECT_EQ((up.*c.get)(), c.out) << c.in;
    }
    // Folder paths are trimmed and get a trailing slash, but an all-blank one becomes empty
    // instead of a lone slash; a file path is only trimmed.
    up.setDefaultOFFolderOther(QStringLiteral("  /home/u/out "));
    EXPECT_EQ(up.getDefaultOFFolderOther(), QStringLiteral("/home/u/out/"));
    up.setDefaultOFFolderOther(QStringLiteral("   "));
    EXPECT_EQ(up.getDefaultOFFolderOther(), QString());
    up.setDefaultTFOther(QStringLiteral(" /t/x.xlsx "));
    EXPECT_EQ(up.getDefaultTFOther(), QStringLiteral("/t/x.xlsx"));

    // Extension text is trimmed and matched regardless of case: xls is 1, xlsx is 2, and anything
    // else, such as xlsm, is 0, whose text is Auto.
    EXPECT_EQ(TovUP::TextToXLExtn(QStringLiteral("XLSX ")), 2);
    EXPECT_EQ(TovUP::TextToXLExtn(QStringLiteral("xls")), 1);
    EXPECT_EQ(TovUP::TextToXLExtn(QStringLiteral("xlsm")), 0);
    EXPECT_EQ(TovUP::XLExtnToText(0), QStringLiteral("Auto"));
    EXPECT_EQ(TovUP::XLExtnToText(2), QStringLiteral("xlsx"));
    // The call returns false for the valid code 1 and true for 3, which is stored as 1.
    EXPECT_FALSE(up.setDefaultXLExtn(1));
    EXPECT_TRUE(up.setDefaultXLExtn(3));
    EXPECT_EQ(up.getDefaultXLExtn(), 1);
}

TEST(Preferences, DefaultsAndResets) {
    TovUP up;
    EXPECT_TRUE(up.getBackupDF() && up.getShowHints() && up.getPromptOnProcess());
    EXPECT_FALSE(up.getIncBackup() || up.getPurgeMRU());
    EXPECT_EQ(up.getHintHidePause(), 2500);
    EXPECT_EQ(up.getHintPause(), 500);
    EXPECT_EQ(up.getImportTaskFldValueCount(), 3);
    EXPECT_TRUE(
        up.getTemplateXLSX().endsWith(QStringLiteral("Templates/Ovik_KRV_Tessel_Template.xlsx")));
    up.setAutoSizeBrowseFile(false);
    up.setAutoSizeDSM(false);
    up.setAutoAlignBrowseWS(false);
    // Both resets switch the browse-grid flags back on.
    up.ResetAutoSize();
    up.ResetAutoAlign();
    EXPECT_TRUE(up.getAutoSizeBrowseFile());
    EXPECT_FALSE(up.getAutoSizeDSM()); // not among the reset grids
    EXPECT_TRUE(up.getAutoAlignBrowseWS());
}

TEST(Preferences, TemplateAndOutputFolderChoices) {
    TovUP up;
    EXPECT_EQ(up.getTemplateDPFE(), up.getTemplateXLSX());
    // The static callback reports Excel's default extension; XLS selects the .xls template and
    // becomes the output extension with a dot, keeping its case. It is cleared afterwards so other
    // tests do not see it.
    TovUP::setExcelDefaultExtension([] { return QStringLiteral("XLS"); });
    EXPECT_EQ(up.getTemplateDPFE(), up.getTemplateXLS());
    EXPECT_EQ(up.getOFExtn(), QStringLiteral(".XLS"));
    TovUP::setExcelDefaultExtension(nullptr);
    EXPECT_EQ(up.getOFExtn(), QStringLiteral(".xlsx"));
    // An explicit extension code of 1 gives .xls; template index 0 means no template and index 2
    // means the .xls one.
    up.setDefaultXLExtn(1);
    EXPECT_EQ(up.getOFExtn(), QStringLiteral(".xls"));
    up.setDefaultTFDDLItemIndex(0);
    EXPECT_EQ(up.getTemplateDPFE(), QString());
    up.setDefaultTFDDLItemIndex(2);
    EXPECT_EQ(up.getTemplateDPFE(), up.getTemplateXLS());

    // Folder index 0 gives no folder; index 3 uses the other folder, normalised with a slash.
    up.setDefaultOFFolderDDLItemIndex(0);
    EXPECT_EQ(up.getDefaultOFFolder(), QString());
    up.setDefaultOFFolderDDLItemIndex(3);
    up.setDefaultOFFolderOther(QStringLiteral("/data/out"));
    EXPECT_EQ(up.getDefaultOFFolder(), QStringLiteral("/data/out/"));
}

// A template path of over 300 characters and a folder containing bad are both cleared, and the
// template choice then resolves to no path.
TEST(Preferences, ValidateClearsBadOrOverlongUserPaths) {
    RefusingChecks checks;
    TovUP up;
    up.setDefaultTFDDLItemIndex(4);
    up.setDefaultTFOther(QStringLiteral("/") + QString(300, QLatin1Char('t')) +
                         QStringLiteral(".xlsx"));
    up.setDefaultOFFolderDDLItemIndex(3);
    up.setDefaultOFFolderOther(QStringLiteral("/bad/folder"));
    up.Validate();
    EXPECT_EQ(up.getDefaultTFOther(), QString());
    EXPECT_EQ(up.getTemplateDPFE(), QString());
    EXPECT_EQ(up.getDefaultOFFolderOther(), QString());

    // Accepted paths survive a second Validate unchanged.
    up.setDefaultTFOther(QStringLiteral("/good/t.xlsx"));
    up.setDefaultOFFolderOther(QStringLiteral("/good/out"));
    up.Validate();
    EXPECT_EQ(up.getDefaultTFOther(), QStringLiteral("/good/t.xlsx"));
    EXPECT_EQ(up.getDefaultOFFolderOther(), QStringLiteral("/good/out/"));
}

// Booleans are saved as dwords and the extension as its text; a fresh object loads the same
// values, and a clean load shows no box.
TEST(Preferences, RoundTripThroughTheUserHive) {
    TempRegistry reg;
    TovUP up;
    up.setShowHints(false);
    up.setHintPause(800);
    up.setDefaultXLExtn(2);
    up.setDefaultOFFolderOther(QStringLiteral("/data/out"));
    up.Save();
    const QByteArray text = reg.readUserHive();
    EXPECT_TRUE(text.contains("\"ShowHints\"=dword:00000000"));
    EXPECT_TRUE(text.contains("\"DefaultXLExtn\"=\"xlsx\""));
    EXPECT_TRUE(text.contains("\"DefaultOFFolderOther\"=\"/data/out/\""));

    TovUP back;
    back.Load();
    EXPECT_FALSE(back.getShowHints());
    EXPECT_EQ(back.getHintPause(), 800);
    EXPECT_EQ(back.getDefaultXLExtn(), 2);
    EXPECT_EQ(back.getDefaultOFFolderOther(), QStringLiteral("/data/out/"));
    EXPECT_TRUE(testsupport::messageBoxes().shown.empty());
}

// The hive holds 9000, and -2 as a signed 32-bit dword; Load clamps them to 5000 and 0, reads the
// unknown xlsm as 0, and reads index 7 as 1.
TEST(Preferences, StoredValuesAreNormalisedOnLoadAndSavedBack) {
    TempRegistry reg;
    reg.writeUserHive(kHeader +
                      "[HKEY_CURRENT_USER\\Software\\Tarrow Studio\\Ovik KRV Tessel\\UP]\n"
                      "\"HintHidePause\"=dword:00002328\n"
                      "\"ImportTaskFldValueCount\"=dword:fffffffe\n"
                      "\"DefaultXLExtn\"=\"xlsm\"\n"
                      "\"DefaultTFDDLItemIndex\"=dword:00000007\n");
    TovUP up;
    up.Load();
    EXPECT_EQ(up.getHintHidePause(), 5000);
    EXPECT_EQ(up.getImportTaskFldValueCount(), 0);
    EXPECT_EQ(up.getDefaultXLExtn(), 0);
    EXPECT_EQ(up.getDefaultTFDDLItemIndex(), 1);
    // Save writes the normalised values back: 0 as Auto, and 5000 as 00001388.
    up.Save();
    EXPECT_TRUE(reg.readUserHive().contains("\"DefaultXLExtn\"=\"Auto\""));
    EXPECT_TRUE(reg.readUserHive().contains("\"HintHidePause\"=dword:00001388"));
}

// A string stands where a dword belongs, and raw bytes stand for HintPause; both keep their
// defaults, the well-formed values after them still load, and one box names both.
TEST(Preferences, ACorruptValueKeepsItsDefaultAndTheOthersLoadAndSurvive) {
    TempRegistry reg;
    reg.writeUserHive(kHeader +
                      "[HKEY_CURRENT_USER\\Software\\Tarrow Studio\\Ovik KRV Tessel\\UP]\n"
                      "\"AutoAlignBrowseFld\"=\"yes\"\n"
                      "\"BackupDF\"=dword:00000000\n"
                      "\"HintPause\"=hex:01,02\n"
                      "\"ShowHints\"=dword:00000000\n");
    TovUP up;
    up.Load();
    EXPECT_TRUE(up.getAutoAlignBrowseFld()); // unreadable: its default
    EXPECT_EQ(up.getHintPause(), 500);
    EXPECT_FALSE(up.getBackupDF());  // read after the failure
    EXPECT_FALSE(up.getShowHints()); // the last value, read as well
    EXPECT_TRUE(up.isUnread(TovUP::AutoAlignBrowseFld));
    ASSERT_EQ(testsupport::messageBoxes().shown.size(), 1U);
    const QString box = testsupport::messageBoxes().shown[0].text;
    EXPECT_TRUE(box.startsWith(QLatin1Char(' ') + UIT(txt::UnableToReadFromWindows) +
                               QStringLiteral(" \r\n\r\n ") +
                               UIT(txt::AdministratorRightsMayBeRequired_1510)));
    EXPECT_TRUE(box.contains(QStringLiteral("'AutoAlignBrowseFld'")));
    EXPECT_TRUE(box.contains(QStringLiteral("'HintPause'")));

    // Start-up saves: what could not be read stays as the user had it.
    up.Save();
    // The unreadable values remain byte for byte, and PromptOnProcess, which is absent from the
    // hive, is written with its default.
    const QByteArray text = reg.readUserHive();
    EXPECT_TRUE(text.contains("\"AutoAlignBrowseFld\"=\"yes\""));
    EXPECT_TRUE(text.contains("\"HintPause\"=hex:01,02"));
    EXPECT_TRUE(text.contains("\"BackupDF\"=dword:00000000"));
    EXPECT_TRUE(text.contains("\"PromptOnProcess\"=dword:00000001"));

    // A change by the user is written.
    up.setHintPause(700);
    up.Save();
    EXPECT_TRUE(reg.readUserHive().contains("\"HintPause\"=dword:000002bc"));
}

// A file that is not registry text fails the load with one box; saving with nothing changed leaves
// the file alone.
TEST(Preferences, AHiveThatIsNotAHiveIsReportedAndLeftAlone) {
    TempRegistry reg;
    reg.writeUserHive("random bytes");
    TovUP up;
    up.Load();
    up.Save();
    EXPECT_EQ(reg.readUserHive(), QByteArray("random bytes"));
    ASSERT_EQ(testsupport::messageBoxes().shown.size(), 1U); // the load's box; nothing to save
    EXPECT_TRUE(
        testsupport::messageBoxes().shown[0].text.contains(UIT(txt::UnableToReadFromWindows)));

    // A real change makes Save try to write; that fails with the write-error box and leaves the
    // file as it was.
    up.setShowHints(false);
    up.Save();
    ASSERT_EQ(testsupport::messageBoxes().shown.size(), 2U);
    EXPECT_TRUE(
        testsupport::messageBoxes().shown[1].text.contains(UIT(txt::UnableToWriteToWindows)));
    EXPECT_EQ(reg.readUserHive(), QByteArray("random bytes"));
}

// A settings save that fails because the disk of the settings folder is full says so first, above
// the system's texts, which follow as before with the details.
TEST(Preferences, AFullSettingsFolderIsSaidFirst) {
    TempRegistry reg;
    TovUP up;
    up.setShowHints(false);
    {
        // While in scope, syncing files fails with ENOSPC; a single failure shows that Save synced
        // once.
        const testsupport::FailingSync full(testsupport::FailingSync::What::Files, ENOSPC);
        up.Save();
        EXPECT_EQ(full.failures(), 1);
    }
    ASSERT_EQ(testsupport::messageBoxes().shown.size(), 1U);
    // The parts split at CRLF are: the full-disk sentence naming the folder, a blank, the
    // write-error text, and further on the details ending in the system's ENOSPC text.
    const QStringList lines =
        testsupport::messageBoxes().shown[0].text.split(QStringLiteral("\r\n"));
    EXPECT_EQ(lines.value(0),
              QStringLiteral(" The settings folder %1 is full: no space is left on the "
                             "device that holds it. ")
                  .arg(reg.folder()));
    EXPECT_EQ(lines.value(2),
              QLatin1Char(' ') + UIT(txt::UnableToWriteToWindows) + QLatin1Char(' '));
    EXPECT_TRUE(
        lines.value(6).startsWith(QStringLiteral(" Details: Unable to write the registry file ")));
    EXPECT_TRUE(lines.value(6).contains(QString::fromLocal8Bit(std::strerror(ENOSPC))))
        << lines.value(6).toStdString();
}

TEST(Preferences, RegistersTheDataFileTypesWithTheDesktop) {
    QTemporaryDir home;
    // Pointing the data folder at a temporary folder keeps the MIME package and the desktop entry
    // out of the real home.
    testsupport::ScopedEnv data("XDG_DATA_HOME", home.path());
    TovUP up;
    EXPECT_TRUE(up.RegisterFileTypes());
    const QByteArray mime = TempRegistry::read(MimePackageFile());
    EXPECT_TRUE(MimePackageFile().startsWith(home.path()));
    EXPECT_TRUE(mime.contains("<glob pattern=\"*.krvc\"/>"));
    EXPECT_TRUE(mime.contains("<comment>Ovik KRV Tessel Backup Data File</comment>"));
    for (const char* ext : {"*.~krvc\"", "*.~krvc1\"", "*.~krvc9\""}) {
        EXPECT_TRUE(mime.contains(ext)) << ext;
    }
    const QByteArray desktop = TempRegistry::read(DesktopEntryFile());
    EXPECT_TRUE(desktop.contains("MimeType=application/x-ovik-krv-tessel;"
                                 "application/x-ovik-krv-tessel-backup;"));
    EXPECT_TRUE(desktop.contains(" %f\n"));
    // A quoted path escapes the dollar sign with a backslash, which is itself escaped inside the
    // quoted argument.
    EXPECT_EQ(DesktopExecArgument(QStringLiteral("/opt/My $App/run")),
              QStringLiteral("\"/opt/My \\\\$App/run\""));
}

TEST(Preferences, AFailedRegistrationShowsItsDialogue) {
    QTemporaryDir home;
    // A file where the data folder should be: nothing can be written below it.
    QFile blocker(home.filePath(QStringLiteral("data")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // With a regular file as the data folder nothing can be written, so registration fails and
    // shows dialogue UP001.
    testsupport::ScopedEnv data("XDG_DATA_HOME", blocker.fileName());
    testsupport::FakeStdDlg dlg;
    TovUP up;
    EXPECT_FALSE(up.RegisterFileTypes());
    EXPECT_EQ(dlg.keys(), QStringList{QStringLiteral("UP001")});
    EXPECT_EQ(dlg.shown[0].lines.mid(0, 4),
              (QStringList{UIT(txt::UnableToAccessWindowsRegistry), QString(),
                           UIT(txt::AdministratorRightsMayBeRequired), QString()}));
}

TEST(RegistryAccess, TheInstalledMachineHiveRegistersTheEngineAs2013) {
    TempRegistry reg;
    // The engine entry lives in the machine hive copied from resources; an empty value name reads
    // the key's default value.
    QFile::copy(
        QDir::cleanPath(QStringLiteral(KRV_TEST_DATA_DIR "/../../../resources/machine.reg")),
        reg.machineHive());
    EXPECT_TRUE(
        RegValueExists(HKEY_CLASSES_ROOT, QStringLiteral("Excel.Application\\CurVer"), QString()));
    EXPECT_EQ(RegReadString(HKEY_CLASSES_ROOT, QStringLiteral("Excel.Application\\CurVer"),
                            QString(), QString()),
              QStringLiteral("Excel.Application.15"));
    // The user hive starts without ShowHints; a written true reads back as true, not as the false
    // fallback.
    EXPECT_FALSE(RegValueExists(HKEY_CURRENT_USER, kKey, QStringLiteral("ShowHints")));
    EXPECT_TRUE(RegWriteBool(HKEY_CURRENT_USER, kKey, QStringLiteral("ShowHints"), true));
    EXPECT_TRUE(RegReadBool(HKEY_CURRENT_USER, kKey, QStringLiteral("ShowHints"), false));
}

} // namespace
