/*
 * Tests the field checks of the validator DV through the ModelTest fixture. Each Check method
 * returns true when its input fails, and records on DV a message key, the illegal characters and
 * the message, hint, details and value texts, which the getters read back until the next check
 * replaces them. The dvcheck functions give the same result as a TDVCheck value and leave DV's
 * record alone. The Dlg forms show a failure through the fixture's dlg recorder. A substitute
 * platform::FileAccess makes file examinations fail so that their own reports can be seen.
 */
#include "ModelFixture.h"
#include "platform/FileAccess.h"

#include <cerrno>

using modeltest::ModelTest;

namespace {

// The field name each message embeds, as in "The Data Source File contains the following illegal
// characters".
const QString kCaption = QStringLiteral("Data Source File");

} // namespace

TEST_F(ModelTest, PathChecksGiveTheirKeys) {
    struct Case {
        QString path;
        bool fails;
        QString key;
    };
    // Each case gives the path, whether CheckPath reports it and the key it must leave, which is
    // empty for a passing path. An empty path gives UDV005, but "   " is not empty and gets UDV007
    // as a relative path. A tab counts as an illegal character, a drive-letter path is relative
    // here, and "con.xls" passes.
    const Case cases[] = {
        {QStringLiteral("/home/me/plan.xlsx"), false, QString()},
        {QStringLiteral("/plan"), false, QString()},
        {QString(), true, QStringLiteral("UDV005")},
        {QStringLiteral("/data/a|b.xls"), true, QStringLiteral("UDV006")},
        {QStringLiteral("/data/a\tb.xls"), true, QStringLiteral("UDV006")},
        {QStringLiteral("   "), true, QStringLiteral("UDV007")},
        {QStringLiteral("plan.xlsx"), true, QStringLiteral("UDV007")},
        {QStringLiteral("C:\\Data\\plan.xlsx"), true, QStringLiteral("UDV007")},
        {QStringLiteral("/data/.xlsx"), true, QStringLiteral("UDV011")},
        {QStringLiteral("/data/a:b.xlsx"), true, QStringLiteral("UDV012")},
        {QStringLiteral("/data/con.xls"), false, QString()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DV->CheckPath(kCaption, c.path), c.fails) << c.path.toStdString();
        // A passing check leaves an empty key, so it compares equal to QString().
        EXPECT_EQ(DV->getMsgKey(), c.key) << c.path.toStdString();
    }
}

TEST_F(ModelTest, IllegalCharactersAreListedOnceAndTheBarIsReplacedInTheHint) {
    // The bar appears twice but is listed once: the list is joined with ", " in the order the
    // characters first appear.
    EXPECT_TRUE(DV->CheckPath(kCaption, QStringLiteral("/d/a|b?c|d.xls")));
    EXPECT_EQ(DV->getIllegalChars(), QStringLiteral("|, ?"));
    // The hint shows each '|' as U+01C0, while the dialogue text on the next check keeps the '|'
    // as typed.
    EXPECT_EQ(DV->getHintText(), QStringLiteral("The Data Source File contains the following "
                                                "illegal characters: \u01C0, ?"));
    EXPECT_TRUE(DV->getDlgText().startsWith(
        QStringLiteral("The Data Source File contains the following illegal characters: |, ?")));
    EXPECT_EQ(DV->getValueText(), QStringLiteral("/d/a|b?c|d.xls"));

    // Worksheet names have their own key, UDV018, and there the brackets are the illegal
    // characters.
    EXPECT_TRUE(
        DV->CheckWorksheetName(QStringLiteral("Task Worksheet"), QStringLiteral("Plan[1]")));
    EXPECT_EQ(DV->getMsgKey(), QStringLiteral("UDV018"));
    EXPECT_EQ(DV->getIllegalChars(), QStringLiteral("[, ]"));
    // An empty worksheet name gives UDV017, and its value text is "Undefined" rather than an empty
    // string.
    EXPECT_TRUE(DV->CheckWorksheetName(QStringLiteral("Task Worksheet"), QString()));
    EXPECT_EQ(DV->getMsgKey(), QStringLiteral("UDV017"));
    EXPECT_EQ(DV->getValueText(), QStringLiteral("Undefined"));
    EXPECT_FALSE(DV->CheckWorksheetName(QStringLiteral("Task Worksheet"), QStringLiteral("Tasks")));
}

// A check's result is its own: running another check does not change it, and the returning form
// leaves the validator's last check alone.
TEST_F(ModelTest, CheckResultsAreIndependentOfTheLastCheck) {
    // A TDVCheck converts to true when the check fails; Key, Value and Illegal hold what the
    // validator's getters would show, and IllegalChars() joins Illegal like getIllegalChars.
    const TDVCheck illegal = dvcheck::Path(kCaption, QStringLiteral("/d/a|b.xls"));
    const TDVCheck undefined = dvcheck::WorksheetName(QStringLiteral("Task Worksheet"), QString());
    ASSERT_TRUE(illegal);
    EXPECT_EQ(illegal.Key, QStringLiteral("UDV006"));
    EXPECT_EQ(illegal.IllegalChars(), QStringLiteral("|"));
    EXPECT_EQ(illegal.Value, QStringLiteral("/d/a|b.xls"));
    EXPECT_EQ(undefined.Key, QStringLiteral("UDV017"));
    EXPECT_TRUE(undefined.Illegal.isEmpty());
    EXPECT_FALSE(dvcheck::Path(kCaption, QStringLiteral("/d/plan.xlsx")));

    EXPECT_TRUE(DV->CheckPath(kCaption, QStringLiteral("/d/a?b.xls")));
    // Running the returning form after CheckPath must not replace the UDV006 and "?" that
    // CheckPath left on DV.
    EXPECT_FALSE(dvcheck::Path(kCaption, QStringLiteral("/d/plan.xlsx")));
    EXPECT_EQ(DV->getMsgKey(), QStringLiteral("UDV006"));
    EXPECT_EQ(DV->getIllegalChars(), QStringLiteral("?"));
    // getLastCheck is the same record the text getters read, so its Details equal getDetailsText.
    EXPECT_EQ(DV->getLastCheck().Details, DV->getDetailsText());
    // A passing check clears what the failing one before it left.
    EXPECT_FALSE(DV->CheckPath(kCaption, QStringLiteral("/d/plan.xlsx")));
    EXPECT_TRUE(DV->getMsgKey().isEmpty());
    EXPECT_TRUE(DV->getIllegalChars().isEmpty());
}

TEST_F(ModelTest, ExtensionChecks) {
    struct Case {
        QString path;
        QString excelKey; // CheckExcelFileExt
        QString dataKey;  // CheckDataFileExt
    };
    // The Excel check accepts .xls and .xlsx in any case, gives UDV014 for no extension and UDV015
    // for any other. The data-file check passes only the .krvc forms that have an empty key here,
    // in any case, and gives UDV002 for no extension. An empty path passes the Excel check but not
    // the data-file check.
    const Case cases[] = {
        {QStringLiteral("/d/a.XLSX"), QString(), QStringLiteral("UDV003")},
        {QStringLiteral("/d/a.xls"), QString(), QStringLiteral("UDV003")},
        {QStringLiteral("/d/a"), QStringLiteral("UDV014"), QStringLiteral("UDV002")},
        {QStringLiteral("/d/a.csv"), QStringLiteral("UDV015"), QStringLiteral("UDV003")},
        {QStringLiteral("/d/a.krvc"), QStringLiteral("UDV015"), QString()},
        {QStringLiteral("/d/a.~krvp7"), QStringLiteral("UDV015"), QString()},
        {QStringLiteral("/d/a.~KRVC"), QStringLiteral("UDV015"), QString()},
        {QStringLiteral("/d/a.krvx"), QStringLiteral("UDV015"), QStringLiteral("UDV003")},
        {QStringLiteral("/d/a.~krvc0"), QStringLiteral("UDV015"), QStringLiteral("UDV003")},
        {QString(), QString(), QStringLiteral("UDV002")},
    };
    for (const Case& c : cases) {
        // The return is true exactly when a key is expected, so one table column drives both
        // assertions.
        EXPECT_EQ(DV->CheckExcelFileExt(kCaption, c.path), !c.excelKey.isEmpty())
            << c.path.toStdString();
        EXPECT_EQ(DV->getMsgKey(), c.excelKey) << c.path.toStdString();
        EXPECT_EQ(DV->CheckDataFileExt(QStringLiteral("Data File"), c.path), !c.dataKey.isEmpty())
            << c.path.toStdString();
        EXPECT_EQ(DV->getMsgKey(), c.dataKey) << c.path.toStdString();
    }
    DV->CheckExcelFileExt(kCaption, QStringLiteral("/d/a.csv"));
    // The message names the extension it changed to, and the value text is the found extension
    // upper-cased without its dot: "csv" gives "CSV".
    EXPECT_EQ(DV->getMsgText(),
              QStringLiteral("The Data Source File Extension is invalid. Changed to: .xlsx"));
    EXPECT_EQ(DV->getValueText(), QStringLiteral("CSV"));
    // The empty extension's repair is listed with its details too.
    DV->CheckExcelFileExt(kCaption, QStringLiteral("/d/a"));
    EXPECT_EQ(DV->getMsgText(),
              QStringLiteral("The Data Source File Extension is undefined. Changed to: .xlsx"));
    // The file check on a path without an extension gives UDV016, a key apart from the extension
    // check's UDV014 for the same path.
    EXPECT_TRUE(DV->CheckExcelFile(kCaption, QStringLiteral("/d/a")));
    EXPECT_EQ(DV->getMsgKey(), QStringLiteral("UDV016"));
}

TEST_F(ModelTest, TaskHeaderRowAndTaskFieldLimitsFollowFileAndVersion) {
    struct Case {
        uint8_t version;
        QString path;
        int row;
        QString rowKey;
        QString letters;
        QString fieldKey;
    };
    // Limits follow the extension and the version set on xl. Under version 7 a .xls file takes
    // rows up to 65535 and columns up to IV, and a .xlsx file rows up to 1048575 and columns up to
    // XFD in any case. Each other version or extension here has its own row key (UDV019 to UDV024)
    // and field key (UDV026 to UDV031). Empty letters give UDV025.
    const Case cases[] = {
        {7, QStringLiteral("/d/t.xls"), 65535, QString(), QStringLiteral("IV"), QString()},
        {7, QStringLiteral("/d/t.xls"), 65536, QStringLiteral("UDV021"), QStringLiteral("IW"),
         QStringLiteral("UDV028")},
        {7, QStringLiteral("/d/t.xlsx"), 1048575, QString(), QStringLiteral("xfd"), QString()},
        {7, QStringLiteral("/d/t.xlsx"), 1048576, QStringLiteral("UDV019"), QStringLiteral("XFE"),
         QStringLiteral("UDV026")},
        {4, QStringLiteral("/d/t.xlsx"), 0, QStringLiteral("UDV020"), QStringLiteral("A1"),
         QStringLiteral("UDV027")},
        {0, QStringLiteral("/d/t.csv"), -3, QStringLiteral("UDV022"), QStringLiteral("ABCD"),
         QStringLiteral("UDV029")},
        {6, QStringLiteral("/d/t"), 1048576, QStringLiteral("UDV023"), QStringLiteral("XFE"),
         QStringLiteral("UDV030")},
        {2, QStringLiteral("/d/t.csv"), 65536, QStringLiteral("UDV024"), QStringLiteral("IW"),
         QStringLiteral("UDV031")},
        {7, QStringLiteral("/d/t.xlsx"), 1, QString(), QString(), QStringLiteral("UDV025")},
    };
    for (const Case& c : cases) {
        // The version must be set before both checks, since the limits are read from xl at check
        // time.
        xl.setVersion(c.version);
        const std::string where = c.path.toStdString() + " v" + std::to_string(c.version);
        // Designated initializers name the argument struct's fields, so each case states file, row
        // and captions in one call.
        EXPECT_EQ(DV->CheckTaskHeaderRow({.FileCaption = kCaption,
                                          .FilePath = c.path,
                                          .Row = c.row,
                                          .RowCaption = QStringLiteral("Task Header Row")}),
                  !c.rowKey.isEmpty())
            << where;
        EXPECT_EQ(DV->getMsgKey(), c.rowKey) << where;
        EXPECT_EQ(DV->CheckTaskField({.FileCaption = kCaption,
                                      .FilePath = c.path,
                                      .Letters = c.letters,
                                      .FieldCaption = QStringLiteral("Cost Task Field")}),
                  !c.fieldKey.isEmpty())
            << where;
        EXPECT_EQ(DV->getMsgKey(), c.fieldKey) << where;
    }
    // Resets the version, because the last table case may have left another one.
    xl.setVersion(7);
    DV->CheckTaskHeaderRow({.FileCaption = kCaption,
                            .FilePath = QStringLiteral("/d/t.xls"),
                            .Row = 70000,
                            .RowCaption = QStringLiteral("Task Header Row")});
    // For 70000 in a .xls file the message gives the range 1..65535 and the reset value 1. The
    // hint breaks the line with \r\n and leaves out the reset.
    EXPECT_EQ(DV->getMsgText(), QStringLiteral("The Task Header Row is invalid. Valid Range: "
                                               "1..65535. Reset to Default: 1"));
    EXPECT_EQ(DV->getHintText(),
              QStringLiteral("The Task Header Row is invalid.\r\nValid Range: 1..65535"));
    DV->CheckTaskField({.FileCaption = kCaption,
                        .FilePath = QStringLiteral("/d/t.xlsx"),
                        .Letters = QStringLiteral("zzzz"),
                        .FieldCaption = QStringLiteral("Cost Task Field")});
    // The details give the .xlsx column range A..XFD, and the value text upper-cases the letters:
    // "zzzz" gives "ZZZZ".
    EXPECT_EQ(DV->getDetailsText(),
              QStringLiteral("The Cost Task Field is invalid. Valid Range: A..XFD"));
    EXPECT_EQ(DV->getValueText(), QStringLiteral("ZZZZ"));
}

// The template's two worksheets may not be one sheet: names that may find the same sheet, in any
// case of any script and in any normalization, are the same entry.
TEST_F(ModelTest, WorksheetEntriesAreTheSameInAnyCase) {
    const struct {
        const char* entry;
        const char* other;
        bool same;
    } cases[] = {
        {"Chart Data", "CHART DATA", true}, {"Données Graphe", "DONNÉES GRAPHE", true},
        {"Σίσυφος", "ΣΊΣΥΦΟΣ", true},       {"Задачи", "задачи", true},
        {"Straße", "STRASSE", false},       {"Chart Data", "Project Summary", false},
        {"Donne\u0301es", "DONNÉES", true}, {"\u212Aosten", "kosten", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(
            DV->CheckSameWorksheet({.Caption = QStringLiteral("Chart Data Worksheet"),
                                    .Entry = QString::fromUtf8(c.entry),
                                    .OtherCaption = QStringLiteral("Project Summary Worksheet"),
                                    .OtherEntry = QString::fromUtf8(c.other)}),
            c.same)
            << c.entry << " / " << c.other;
    }
}

TEST_F(ModelTest, EntryComparisonsAndDefaults) {
    // Two empty entries count as the same entry and give UDV035, whose hint names both captions.
    EXPECT_TRUE(DV->CheckSameEntry({.Caption = QStringLiteral("A"),
                                    .Entry = QString(),
                                    .OtherCaption = QStringLiteral("B"),
                                    .OtherEntry = QString()}));
    EXPECT_EQ(DV->getMsgKey(), QStringLiteral("UDV035"));
    EXPECT_EQ(DV->getHintText(), QStringLiteral("The A is the same as the B."));

    const QString of = QStringLiteral("Output File");
    const QString tf = QStringLiteral("Template File");
    // .xls against .XLSX is a mismatch (UDV034), and the message gives the other entry's extension
    // as written, ".XLSX". A .doc template gives no report, and .XLS against .xls passes, so case
    // alone is no mismatch.
    EXPECT_TRUE(DV->CheckFileExtMatch({.Caption = of,
                                       .Entry = QStringLiteral("/o/r.xls"),
                                       .OtherCaption = tf,
                                       .OtherEntry = QStringLiteral("/t/t.XLSX")}));
    EXPECT_EQ(DV->getMsgKey(), QStringLiteral("UDV034"));
    EXPECT_EQ(DV->getMsgText(), QStringLiteral("The Template File Extension does not match the "
                                               "Output File Extension. Changed to: .XLSX"));
    EXPECT_FALSE(DV->CheckFileExtMatch({.Caption = of,
                                        .Entry = QStringLiteral("/o/r.xls"),
                                        .OtherCaption = tf,
                                        .OtherEntry = QStringLiteral("/t/t.doc")}));
    EXPECT_EQ(DV->getMsgKey(), QString());
    EXPECT_FALSE(DV->CheckFileExtMatch({.Caption = of,
                                        .Entry = QStringLiteral("/o/r.XLS"),
                                        .OtherCaption = tf,
                                        .OtherEntry = QStringLiteral("/t/t.xls")}));

    // An entry without a folder gets UDV033 against the default folder. An entry with its own
    // folder passes, and an empty entry with an empty default gives UDV032.
    EXPECT_TRUE(DV->CheckDefaultFolder(
        {.Caption = of, .Entry = QStringLiteral("r.xlsx"), .Default = QStringLiteral("/o/")}));
    EXPECT_EQ(DV->getMsgKey(), QStringLiteral("UDV033"));
    EXPECT_FALSE(DV->CheckDefaultFolder(
        {.Caption = of, .Entry = QStringLiteral("/x/r.xlsx"), .Default = QStringLiteral("/o/")}));
    EXPECT_TRUE(DV->CheckDefaultFile({.Caption = tf, .Entry = QString(), .Default = QString()}));
    EXPECT_EQ(DV->getMsgKey(), QStringLiteral("UDV032"));

    // A folder path must be absolute, and a bar in it gets the same U+01C0 hint as in a file path.
    EXPECT_FALSE(DV->CheckFolderPath(QStringLiteral("Folder"), QStringLiteral("/srv/out/")));
    EXPECT_TRUE(DV->CheckFolderPath(QStringLiteral("Folder"), QStringLiteral("out/")));
    EXPECT_TRUE(DV->CheckFolderPath(QStringLiteral("Folder"), QStringLiteral("/srv/a|b/")));
    EXPECT_TRUE(DV->getHintText().contains(QChar(0x01C0)));
    EXPECT_TRUE(DV->CheckIllegalFilenameChars(QStringLiteral("/a*b/c.xls")));
    // /opt/x.xlsx passes, and getChangedPath returns the path unchanged.
    EXPECT_FALSE(DV->CheckProgramFilesFolder(tf, QStringLiteral("/opt/x.xlsx")));
    EXPECT_EQ(DV->getChangedPath(), QStringLiteral("/opt/x.xlsx"));
}

TEST_F(ModelTest, DialogueTwinsShowTheCheckOnlyWhenItFails) {
    // makeFile creates the file in the test's folder and returns its path, so both existence
    // checks below pass.
    const QString existing = makeFile(QStringLiteral("here.krvc"));
    EXPECT_FALSE(DV->CheckDataFileExistsDlg(QStringLiteral("Data File"), existing));
    EXPECT_FALSE(DV->CheckPathDlg(kCaption, existing));
    // A passing Dlg check shows no dialogue at all.
    EXPECT_TRUE(dlg.shown.empty());

    // Three failing checks each show one dialogue, recorded in call order with their keys.
    EXPECT_TRUE(DV->CheckFileExistsDlg(kCaption, existing + QStringLiteral("x")));
    EXPECT_TRUE(DV->CheckPathDlg(kCaption, QStringLiteral("relative.xlsx")));
    EXPECT_TRUE(DV->CheckTaskFieldDlg({.FileCaption = kCaption,
                                       .FilePath = QStringLiteral("/d/t.xls"),
                                       .Letters = QStringLiteral("IW"),
                                       .FieldCaption = QStringLiteral("Cost Task Field")}));
    EXPECT_EQ(dlg.keys(), (QStringList{QStringLiteral("UDV004"), QStringLiteral("UDV007"),
                                       QStringLiteral("UDV028")}));
    // The first dialogue is a warning with a single Close button, and its one line begins with the
    // not-found sentence and a blank line.
    const auto& shown = dlg.shown[0];
    EXPECT_EQ(shown.kind, sdkWarning);
    ASSERT_EQ(shown.buttons.size(), 1u);
    EXPECT_EQ(shown.buttons[0].ModalResult, mrClose);
    EXPECT_EQ(shown.buttons[0].Caption, QStringLiteral("&Close"));
    ASSERT_EQ(shown.lines.size(), 1);
    EXPECT_TRUE(shown.lines[0].startsWith(
        QStringLiteral("The following Data Source File cannot be found.\r\n\r\n")));
}

// A file the program may not examine is reported as such (U004, U006 with the system's reason)
// before the check's own message, not taken for a missing or writable file in silence.
class UnreadableFolder : public platform::FileAccess {
public:
    // Paths under /locked/ fail with EACCES and all others exist; isReadOnly fails for every path.
    platform::FileAnswer fileExists(const QString& path) override {
        return path.startsWith(QStringLiteral("/locked/")) ? platform::FileAnswer::failure(EACCES)
                                                           : platform::FileAnswer::yes();
    }
    platform::FileAnswer isReadOnly(const QString&) override {
        return platform::FileAnswer::failure(EACCES);
    }
};

TEST_F(ModelTest, FileChecksReportWhatTheyCannotExamine) {
    // The substitute stays installed until the nullptr below restores the platform's own file
    // access.
    platform::setFileAccess(std::make_unique<UnreadableFolder>());
    EXPECT_TRUE(DV->CheckFileExistsDlg(kCaption, QStringLiteral("/locked/plan.xlsx")));
    // The U004 report comes before the check's UDV004, and its text names the path it could not
    // examine.
    EXPECT_EQ(dlg.keys(), (QStringList{QStringLiteral("U004"), QStringLiteral("UDV004")}));
    EXPECT_TRUE(dlg.shown[0].lines.join(QString()).contains(QStringLiteral("/locked/plan.xlsx")));

    dlg.shown.clear();
    // A definition is added and made active, with an output path whose read-only examination fails
    // with EACCES. Validating only the output then has to report U006.
    TovSD* sd = addSD(QStringLiteral("Locked"));
    SDs->setActiveSD(1);
    sd->SCF->setOF_DrivePathFilenameExtnXL(QStringLiteral("/srv/out/Result.xlsx"));
    (void)DV->ValidateDefinition({.DataSource = false, .Template = false, .Output = true});
    EXPECT_TRUE(dlg.keys().contains(QStringLiteral("U006")))
        << dlg.keys().join(QStringLiteral(",")).toStdString();
    platform::setFileAccess(nullptr);
}
