// The S Curve Files tab: its rules as tables over the boxes' texts, and the page itself hosted
// by a recording tab host over the program's real definitions, validator, data file and
// workbook import, with scripted file dialogues and browse windows.
#include "forms/StatusImage.h"
#include "forms/tabs/TabSCFModel.h"
#include "forms/tabs/Tab_SCF.h"
#include "model/ModelPrefs.h"
#include "model/ovDF.h"
#include "model/ovDV.h"
#include "model/ovSD.h"
#include "program/GlobalObjects.h"
#include "services/StdDlg.h"
#include "services/TextIds.h"
#include "services/ovAD.h"
#include "services/ovUIL.h"
#include "support/FakeBrowseWindows.h"
#include "support/FakeDataFile.h"
#include "support/FakeProgress.h"
#include "support/FakeShell.h"
#include "support/FakeStdDlg.h"
#include "support/FakeTabHost.h"
#include "support/TempRegistry.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

// Failures print the boxes' texts.
void PrintTo(const TSCFBoxes& boxes, std::ostream* os) {
    *os << QStringList(boxes.Text.begin(), boxes.Text.end()).join(QLatin1Char('|')).toStdString();
}

namespace {

// The program's global objects over a private registry in which the spreadsheet application
// is installed (or not).
class Globals {
public:
    // The private machine hive is written before the global objects are built. Without the
    // application it holds only the file header, so no application class key exists in it.
    explicit Globals(bool excelInstalled, IFileDialogs* dialogs) {
        registry.writeMachineHive(excelInstalled
                                      ? QByteArray("Windows Registry Editor Version 5.00\r\n\r\n"
                                                   "[HKEY_CLASSES_ROOT\\Excel.Application\\CurVer]"
                                                   "\r\n@=\"Excel.Application.15\"\r\n")
                                      : QByteArray("Windows Registry Editor Version 5.00\r\n"));
        // The scripted dialogues are handed to the global objects. This is why DF's SaveAs and
        // Open in the tests take their paths from fileDialogs.answers.
        TGlobalObjectsSetup setup;
        setup.FileDialogs = dialogs;
        setup.LoadSettings = false;
        using enum TGlobalObject;
        // Only the listed objects are created. The tests reach them through DF, DV, SDs and AD.
        objects = std::make_unique<TGlobalObjects>(
            std::initializer_list<TGlobalObject>{goAD, goXL, goOCP, goDV, goUP, goSDs, goDF,
                                                 goProcess, goRHs, goRFs},
            setup);
        DF->setRecentFiles(&recent);
        // New starts a fresh data file, and sd() and scf() in the fixture rely on it having an
        // active definition.
        DF->New();
    }

    // Members are destroyed in reverse order, so objects goes first. The registry and the
    // recent-files list therefore outlive the global objects that were built over them.
    testsupport::TempRegistry registry;
    testsupport::FakeRecentFiles recent;
    std::unique_ptr<TGlobalObjects> objects;
};

// Boxes that pass every check.
TSCFBoxes ValidBoxes() {
    // Both passwords stay empty. The header row 1 is the lowest accepted value, since 0 fails in
    // the status table. Each table case changes one box of this set, so any failure comes from
    // that box alone.
    TSCFBoxes b;
    b[sbDSF_Path] = Q("/p/tasks.xlsx");
    b[sbDSF_TaskWS] = Q("Task_Table1");
    b[sbDSF_THR] = Q("1");
    b[sbTF_Path] = Q("/p/template.xlsx");
    b[sbTF_ProjectSummaryWS] = Q("Project Summary");
    b[sbTF_ChartDataWS] = Q("Chart Data");
    b[sbOF_Path] = Q("/p/out.xlsx");
    return b;
}

// Hosts a real tab page over the global objects. Any message, dialogue, browse window or modified
// mark it causes lands in one of the fakes below, where the tests count it.
class TabSCFTest : public testing::Test {
protected:
    // Starts with the spreadsheet application installed; TabSCFWithoutExcelTest overrides this to
    // start without it.
    void SetUp() override { Start(true); }
    // The globals must exist before the page, because Load reads the active definition. The page
    // is shown and made the active window so that focus changes and simulated keys reach its
    // boxes. dlg.shown is cleared last, so each test counts only the messages it causes itself.
    void Start(bool excelInstalled) {
        globals = std::make_unique<Globals>(excelInstalled, &fileDialogs);
        page = std::make_unique<TTab_SCF>(host, nullptr);
        page->setFileDialogs(&fileDialogs);
        page->resize(720, 420);
        page->show();
        QApplication::setActiveWindow(page.get());
        page->Enable(true);
        page->Load();
        page->Refresh();
        dlg.shown.clear();
    }
    // The page is destroyed before the globals, so the tab goes away while the definitions it
    // shows still exist.
    void TearDown() override {
        page.reset();
        globals.reset();
    }

    // Returns the data file's active definition; scf() is that definition's file settings.
    TovSD& sd() const { return *SDs->getItems(SDs->getActiveSD()); }
    TovSCF& scf() const { return *sd().SCF; }
    QLineEdit* box(TSCFBox b) const { return page->box(b); }
    // Stores values as if they had been read from a data file, then shows them.
    void Show(const TSCFBoxes& boxes) {
        // Goes through the model's Store rather than the boxes, so the page sees the values as
        // loaded, not as edited. The mark count is reset afterwards so tests count only the marks
        // that follow.
        scfmodel::Store(boxes, scf());
        page->Load();
        page->Refresh();
        host.modifiedMarks = 0;
    }
    // The user replaces a box's text by typing and leaves it for the next box.
    void Type(TSCFBox b, const QString& text) {
        box(b)->setFocus();
        box(b)->selectAll();
        QTest::keyClick(box(b), Qt::Key_Delete);
        QTest::keyClicks(box(b), text);
        QTest::keyClick(box(b), Qt::Key_Tab);
    }
    // Creates an empty file in the temporary folder and returns its path; the QFile closes the
    // file when it goes out of scope.
    QString File(const QString& name) const {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return path;
    }
    // Asks the validator itself for its hint, so the tests compare against whatever DV says for
    // that caption and path rather than a copied string.
    static QString HintOfExtension(int caption, const QString& path) {
        DV->CheckExcelFileExt(UIT(caption), path);
        return DV->getHintText();
    }

    // The temporary folder is declared first, so it is removed last, after the page and the
    // globals that may hold paths into it.
    QTemporaryDir dir;
    // fileDialogs takes queued answers and records each dialogue setup in opens. dlg records the
    // standard messages shown; keys() lists their ids.
    testsupport::FakeFileDialogs fileDialogs;
    testsupport::FakeStdDlg dlg;
    testsupport::FakeProgress progress;
    testsupport::FakeBrowseWS browseWS;
    // Counts modified marks and workbook imports, tracks the import nesting depth and records
    // balloon texts.
    testsupport::FakeTabHost host;
    std::unique_ptr<Globals> globals;
    std::unique_ptr<TTab_SCF> page;
};

TEST_F(TabSCFTest, ExtensionRepairsTouchOnlyWhatTheUserEdited) {
    struct Case {
        const char* name;
        TSCFBoxes boxes;
        std::vector<TSCFBox> edited;
        TSCFBox box;
        const char* expected;
    };
    TSCFBoxes wrongSource = ValidBoxes();
    wrongSource[sbDSF_Path] = Q(" /p/tasks.txt ");
    TSCFBoxes noExtension = ValidBoxes();
    noExtension[sbTF_Path] = Q("/p/template");
    TSCFBoxes xlsOutput = ValidBoxes();
    xlsOutput[sbOF_Path] = Q("/p/out.xls");
    TSCFBoxes csvOutput = ValidBoxes();
    csvOutput[sbTF_Path] = Q("/p/template.doc");
    csvOutput[sbOF_Path] = Q("/p/out.csv");
    const Case cases[] = {
        {"stored wrong extension stays", wrongSource, {}, sbDSF_Path, " /p/tasks.txt "},
        {"edited wrong extension", wrongSource, {sbDSF_Path}, sbDSF_Path, "/p/tasks.xlsx"},
        {"edited missing extension", noExtension, {sbTF_Path}, sbTF_Path, "/p/template.xlsx"},
        {"output follows an edited template", xlsOutput, {sbTF_Path}, sbOF_Path, "/p/out.xlsx"},
        {"edited output takes the template's", xlsOutput, {sbOF_Path}, sbOF_Path, "/p/out.xlsx"},
        {"unedited output stays", xlsOutput, {sbDSF_Path}, sbOF_Path, "/p/out.xls"},
        {"no workbook template: preferred", csvOutput, {sbOF_Path}, sbOF_Path, "/p/out.xlsx"},
    };
    // The last case depends on the preferred output extension being .xlsx.
    ASSERT_EQ(ModelPrefs()->getOFExtn(), Q(".xlsx"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TSCFBoxes boxes = c.boxes;
        // Value-initialised, so only the boxes a case lists count as edited.
        TSCFEdited edited{};
        for (const TSCFBox b : c.edited) {
            edited[b] = true;
        }
        // Besides repairing the texts in place, RepairExtensions returns per-box flags. The check
        // below requires a flag to be set exactly when the text differs from the case's input.
        const auto changed = scfmodel::RepairExtensions(boxes, edited, *DV);
        EXPECT_EQ(boxes[c.box], Q(c.expected));
        EXPECT_EQ(changed[c.box], boxes[c.box] != c.boxes[c.box]);
    }
}

// Single changes that look like failures but are not: "/p/./tasks.xlsx" resolves to the data
// source and fails, "/p/Tasks.xlsx" differs in case and so is another file, and
// "/q/../p/template.xlsx" resolves onto the template. The header row 1048576 fails, while the
// balloon test shows 1048575 as the top of the range.
TEST_F(TabSCFTest, EachStatusPictureReportsItsFirstFailingCheck) {
    struct Case {
        const char* name;
        TSCFBox box;
        const char* text;
        TSCFPicture failing; // SCFPictureCount: none fails
    };
    const Case cases[] = {
        {"all valid", sbDSF_Path, "/p/tasks.xlsx", SCFPictureCount},
        {"relative data source", sbDSF_Path, "tasks.xlsx", spDSF_Path},
        {"data source of another kind", sbDSF_Path, "/p/tasks.csv", spDSF_Path},
        {"no task worksheet", sbDSF_TaskWS, "  ", spDSF_TaskWS},
        {"refused worksheet character", sbDSF_TaskWS, "Tasks?", spDSF_TaskWS},
        {"header row zero", sbDSF_THR, "0", spDSF_THR},
        {"header row not a number", sbDSF_THR, "1x", spDSF_THR},
        {"header row beyond an xlsx sheet", sbDSF_THR, "1048576", spDSF_THR},
        {"template is the data source", sbTF_Path, "/p/./tasks.xlsx", spTF_Path},
        {"template names another file", sbTF_Path, "/p/Tasks.xlsx", SCFPictureCount},
        {"chart data same as summary", sbTF_ChartDataWS, "project SUMMARY", spTF_ChartDataWS},
        {"output kind differs from template", sbOF_Path, "/p/out.xls", spOF_Path},
        {"output over the data source", sbOF_Path, "/p//tasks.xlsx", spOF_Path},
        {"output over the template", sbOF_Path, "/q/../p/template.xlsx", spOF_Path},
        {"output differs in case only", sbOF_Path, "/p/TEMPLATE.xlsx", SCFPictureCount},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TSCFBoxes boxes = ValidBoxes();
        boxes[c.box] = Q(c.text);
        const TSCFStatuses statuses = scfmodel::Validate(boxes, *DV);
        // Every picture is checked, not just the expected one. A change that also made a second
        // picture fail would therefore fail the case.
        for (int p = 0; p < SCFPictureCount; ++p) {
            EXPECT_EQ(statuses[p].Error, p == c.failing) << p;
            EXPECT_EQ(statuses[p].Message.isEmpty(), p != c.failing) << p;
        }
    }
}

// Trace of the cases. When the box's folder exists, the dialogue starts in "/box/". Otherwise a
// current folder equal to the program folder ("/opt/krv" matches "/opt/krv/") leads to Samples/
// for the data source and Templates/ for the template. "/opt/KRV" differs in case and stays as it
// is. Only the output uses the default output folder; otherwise it falls back to the current
// folder.
TEST_F(TabSCFTest, FileDialogueStartsInTheBoxFolderOrTheWorkbookKindsOwnFallback) {
    struct Case {
        TSCFWorkbook workbook;
        const char* current;
        const char* defaultOutput;
        bool folderExists;
        const char* expected;
    };
    const QString program = Q("/opt/krv/");
    const Case cases[] = {
        {swDataSource, "/home/u", "", true, "/box/"},
        {swDataSource, "/opt/krv", "", false, "/opt/krv/Samples/"},
        {swTemplate, "/opt/krv/", "", false, "/opt/krv/Templates/"},
        {swTemplate, "/opt/KRV", "", false, "/opt/KRV"}, // another folder on this file system
        {swDataSource, "/home/u", "/out/", false, "/home/u"},
        {swOutput, "/opt/krv", "/out/", false, "/out/"},
        {swOutput, "/home/u", "", false, "/home/u"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        const TSCFFolders folders{Q(c.current), program, Q(c.defaultOutput)};
        const TFileDialogSetup setup =
            scfmodel::BrowseSetup(c.workbook, Q(" /box/book.xlsx "), folders, c.folderExists, true);
        EXPECT_EQ(setup.DefaultFolder, Q(c.expected));
        // The box text is trimmed before it becomes the preselected file name.
        EXPECT_EQ(setup.FileName, Q("/box/book.xlsx"));
        // Only the output may name a file that does not exist yet.
        EXPECT_EQ(setup.FileMustExist, c.workbook != swOutput);
    }
}

TEST_F(TabSCFTest, OpenButtonsFollowTheirPathBoxesAndADisabledPageIsEmptyAndOk) {
    struct Case {
        const char* source;
        const char* templ;
        const char* output;
        bool sourceOpen, templateOpen, outputOpen;
    };
    const Case cases[] = {
        {"", "", "", false, false, false},
        {"   ", "/t.xlsx", "", false, true, false},
        {"/d.xlsx", "  ", "/o.xlsx", true, false, true},
        {"d", "t", "o", true, true, true},
    };
    // An open button is enabled exactly when its box holds something other than blanks.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        box(sbDSF_Path)->setText(Q(c.source));
        box(sbTF_Path)->setText(Q(c.templ));
        box(sbOF_Path)->setText(Q(c.output));
        EXPECT_EQ(page->openButton(swDataSource)->isEnabled(), c.sourceOpen);
        EXPECT_EQ(page->openButton(swTemplate)->isEnabled(), c.templateOpen);
        EXPECT_EQ(page->openButton(swOutput)->isEnabled(), c.outputOpen);
    }
    // The output box's tooltip is the prompt text, plus a line with the path when there is one.
    // Tag 1 goes with a failing check and 2 with a passing one, as the other tests show.
    EXPECT_EQ(box(sbOF_Path)->toolTip(), UIT(txt::EnterPathAndFilenameOfOutputFile) + Q("\no"));
    box(sbOF_Path)->clear();
    EXPECT_EQ(box(sbOF_Path)->toolTip(), UIT(txt::EnterPathAndFilenameOfOutputFile));
    EXPECT_EQ(page->statusImage(spOF_Path)->getTag(), 1);

    // Disabling the page empties and disables every box and shows every picture as passing.
    page->Enable(false);
    for (int b = 0; b < SCFBoxCount; ++b) {
        EXPECT_TRUE(box(static_cast<TSCFBox>(b))->text().isEmpty()) << b;
        EXPECT_FALSE(box(static_cast<TSCFBox>(b))->isEnabled()) << b;
    }
    for (int p = 0; p < SCFPictureCount; ++p) {
        EXPECT_EQ(page->statusImage(static_cast<TSCFPicture>(p))->getTag(), 2) << p;
    }
    EXPECT_FALSE(page->browseButton(swTemplate)->isEnabled());
    // The stored template is taken before Store, so the check can tell whether the disabled page
    // wrote its empty boxes back.
    const QString stored = scf().getTF_DrivePathFilenameExtnXL();
    page->Store();
    EXPECT_EQ(scf().getTF_DrivePathFilenameExtnXL(), stored) << "a disabled page stores nothing";
}

// A stored wrong extension is shown and reported but left alone. Only text typed by the user is
// repaired, and only when the user leaves the box.
TEST_F(TabSCFTest, LoadingShowsAStoredWrongExtensionUntilTheUserEditsThePath) {
    TSCFBoxes stored = ValidBoxes();
    stored[sbDSF_Path] = Q("/data/tasks.txt");
    stored[sbOF_Path] = Q("/data/out.xls"); // differs from the template's xlsx
    Show(stored);
    EXPECT_EQ(box(sbDSF_Path)->text(), Q("/data/tasks.txt"));
    EXPECT_EQ(box(sbOF_Path)->text(), Q("/data/out.xls"));
    EXPECT_EQ(page->statusImage(spDSF_Path)->getTag(), 1);
    EXPECT_EQ(page->statusImage(spDSF_Path)->toolTip(), HintOfExtension(747, Q("/data/x.txt")));
    EXPECT_EQ(page->statusImage(spOF_Path)->getTag(), 1);

    // Entering and leaving the box without typing counts as no edit, so Store keeps the .txt path
    // and nothing is marked modified.
    box(sbDSF_Path)->setFocus();
    QTest::keyClick(box(sbDSF_Path), Qt::Key_Tab);
    page->Store();
    EXPECT_EQ(scf().getDSF_DrivePathFilenameExtnXL(), Q("/data/tasks.txt"));
    EXPECT_EQ(host.modifiedMarks, 0) << "nothing the user did changes the data file";

    Type(sbDSF_Path, Q("/data/plan.txt"));
    EXPECT_EQ(box(sbDSF_Path)->text(), Q("/data/plan.xlsx")) << "repaired on leaving the box";
    // Tab order runs from the data source path to its password.
    EXPECT_EQ(QApplication::focusWidget(), box(sbDSF_Password));
    EXPECT_EQ(page->statusImage(spDSF_Path)->getTag(), 2);
    EXPECT_GT(host.modifiedMarks, 0);
    page->Store();
    EXPECT_EQ(scf().getDSF_DrivePathFilenameExtnXL(), Q("/data/plan.xlsx"));
    // The output keeps .xls because only the data source path was edited.
    EXPECT_EQ(scf().getOF_DrivePathFilenameExtnXL(), Q("/data/out.xls"));

    // An edited template takes the output along when it is left, and so does Store.
    Type(sbTF_Path, Q("/data/template.xls"));
    // The edited template is now .xls, so the output's .xls already agrees with it and is left as
    // it is.
    EXPECT_EQ(box(sbOF_Path)->text(), Q("/data/out.xls"));
    // setText counts as an edit too. Store then repairs "/data/other" to .xlsx and carries the
    // output along, both in the model and in the box.
    box(sbTF_Path)->setText(Q("/data/other"));
    page->Store();
    EXPECT_EQ(scf().getTF_DrivePathFilenameExtnXL(), Q("/data/other.xlsx"));
    EXPECT_EQ(scf().getOF_DrivePathFilenameExtnXL(), Q("/data/out.xlsx"));
    EXPECT_EQ(box(sbOF_Path)->text(), Q("/data/out.xlsx"));
}

// Worksheet names and passwords are kept as typed, blanks at their ends included: spreadsheet
// programs take "Tasks 2026 " for a sheet of its own.
TEST_F(TabSCFTest, EditedValuesSurviveStoreSaveReopenAndLoad) {
    // Leading and trailing blanks, a tab and quotes are included, to show that Store, the data
    // file and Load keep every character.
    const TSCFBoxes edited = [] {
        TSCFBoxes b;
        b[sbDSF_Path] = Q("/data/source file.xlsx");
        b[sbDSF_Password] = Q(" s3cr*t");
        b[sbDSF_TaskWS] = Q("Tasks 2026 ");
        b[sbDSF_THR] = Q("12");
        b[sbTF_Path] = Q("/data/templates/t.xls");
        b[sbTF_Password] = Q("pw\t");
        b[sbTF_ProjectSummaryWS] = Q(" Summary");
        b[sbTF_ChartDataWS] = Q("\"Curves\"");
        b[sbOF_Path] = Q("/data/out/result.xls");
        return b;
    }();
    // Texts are set directly, so Store receives them without any repair on leaving a box.
    for (int i = 0; i < SCFBoxCount; ++i) {
        box(static_cast<TSCFBox>(i))->setText(edited.Text[i]);
    }
    page->Store();
    EXPECT_EQ(scfmodel::Load(scf()), edited);
    EXPECT_GT(host.modifiedMarks, 0);

    const QString path = dir.filePath(Q("files.krvc"));
    // Each queued answer is taken by one dialogue: the first by SaveAs, the second by Open.
    fileDialogs.answers = {path};
    ASSERT_TRUE(DF->SaveAs());
    // Clearing the page means the final equality can only pass on what Open read back.
    page->Clear();
    DF->Close();
    fileDialogs.answers = {path};
    // On failure, prints the ids of the messages Open showed.
    ASSERT_TRUE(DF->Open()) << dlg.keys().join(QLatin1Char(' ')).toStdString();
    ASSERT_EQ(SDs->getCount(), 1);
    SDs->setActiveSD(1); // as the main window shows the opened file's first definition
    page->Load();
    EXPECT_EQ(page->Boxes(), edited);
}

// Each box is checked for its length limit, and each box except the passwords is checked for a
// refused character. The limits are 260 for paths, 255 for passwords, 31 for worksheet names and 7
// for the header row. '7' fills the boxes because every box, the numeric one included, accepts it.
TEST_F(TabSCFTest, OverLongEntriesAndRefusedCharactersShowTheBalloon) {
    struct Case {
        TSCFBox box;
        int maxLength;
        QChar refused; // null: the box takes every character
        QString balloon;
    };
    const QString refusedText = UIT(txt::FollowingCharactersCannotBeUsed) + Q("\r\n");
    const Case cases[] = {
        {sbDSF_Path, 260, u'*', refusedText + Q("* ? \" < > |")},
        {sbDSF_Password, 255, {}, {}},
        {sbDSF_TaskWS, 31, u'[', refusedText + Q("\\ / : * ? [ ]")},
        {sbDSF_THR, 7, u'a', UIT(txt::PleaseEnterNumericValue) + Q("\r\nValid Range: 1..1048575")},
        {sbTF_Path, 260, u'|', refusedText + Q("* ? \" < > |")},
        {sbTF_Password, 255, {}, {}},
        {sbTF_ProjectSummaryWS, 31, u':', refusedText + Q("\\ / : * ? [ ]")},
        {sbTF_ChartDataWS, 31, u'/', refusedText + Q("\\ / : * ? [ ]")},
        {sbOF_Path, 260, u'?', refusedText + Q("* ? \" < > |")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        QLineEdit* edit = box(c.box);
        edit->clear();
        edit->setFocus();
        host.balloon.shown.clear();
        // A refused key leaves the empty box empty and raises exactly one balloon naming the
        // characters that box refuses.
        if (!c.refused.isNull()) {
            QTest::keyClick(edit, c.refused.toLatin1());
            EXPECT_TRUE(edit->text().isEmpty());
            ASSERT_EQ(host.balloon.shown.size(), 1u);
            EXPECT_EQ(host.balloon.shown[0].text, c.balloon);
        }
        edit->setText(QString(c.maxLength, QLatin1Char('7')));
        QTest::keyClick(edit, Qt::Key_End);
        // One key past the limit is dropped. The balloon is still expected even though seven 7s
        // exceed the header row's range, since the length is checked here.
        QTest::keyClick(edit, '7');
        EXPECT_EQ(edit->text().size(), c.maxLength);
        ASSERT_FALSE(host.balloon.shown.empty());
        EXPECT_EQ(host.balloon.shown.back().text,
                  Q("The maximum length for this Field is %1 characters.").arg(c.maxLength));
    }
}

// The real template under the program folder supplies the sheet list. The first answer, mrRetry,
// stands for the window's Refresh and makes the page read the workbook a second time; the second
// answer picks "Chart Data".
TEST_F(TabSCFTest, WorksheetIsChosenFromTheTemplatesListReadOnceAndReadAgainOnRefresh) {
    const QString templ = AD->getExePath() + Q("Templates/Ovik_KRV_Tessel_Template.xlsx");
    ASSERT_TRUE(QFile::exists(templ)) << templ.toStdString();
    box(sbTF_Path)->setText(templ);
    // List 1 is marked loaded so the test can show that browsing the template leaves the data
    // source's list alone.
    sd().setWSL_Loaded(1, true);
    browseWS.answers = {{mrRetry, {}}, {mrOk, Q("Chart Data")}};
    QTest::mouseClick(page->worksheetBrowseButton(swsProjectSummary), Qt::LeftButton);
    EXPECT_TRUE(dlg.shown.empty()) << dlg.keys().join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(host.imports, 2) << "read, then read again after the window's Refresh";
    // Depth 0 shows that each import that began also ended.
    EXPECT_EQ(host.importDepth, 0);
    ASSERT_EQ(browseWS.calls.size(), 2u);
    EXPECT_EQ(browseWS.calls[0].caption, Q("Template File"));
    EXPECT_EQ(browseWS.calls[0].subject, Q("Project Summary Worksheet"));
    // The template's worksheet list is list 2, the one checked with getWSL_Loaded(2) below.
    EXPECT_EQ(browseWS.calls[0].index, 2);
    EXPECT_EQ(browseWS.calls[0].preselection, Q("Project Summary"));
    EXPECT_TRUE(sd().getWSL_Loaded(2));
    EXPECT_GE(sd().getWSL_Count(2), 2);
    EXPECT_EQ(box(sbTF_ProjectSummaryWS)->text(), Q("Chart Data"));
    EXPECT_EQ(QApplication::focusWidget(), box(sbTF_ProjectSummaryWS));
    // Choosing "Chart Data" for the summary makes the chart-data check fail, because both names
    // are now the same.
    EXPECT_EQ(page->statusImage(spTF_ChartDataWS)->getTag(), 1) << "now the same as the summary";
    EXPECT_TRUE(sd().getWSL_Loaded(1)) << "the data source's list is kept";

    // The list is already loaded, so it is offered without a new import. Cancelling leaves the box
    // as it was.
    browseWS.answers = {{mrCancel, {}}};
    QTest::mouseClick(page->worksheetBrowseButton(swsChartData), Qt::LeftButton);
    EXPECT_EQ(host.imports, 2) << "the list already read is offered again";
    ASSERT_EQ(browseWS.calls.size(), 3u);
    EXPECT_EQ(browseWS.calls[2].subject, Q("Chart Data Worksheet"));
    EXPECT_EQ(box(sbTF_ChartDataWS)->text(), Q("Chart Data"));

    // Even a trailing blank, which trimming would remove, counts as a change of the template path
    // and unloads list 2.
    box(sbTF_Path)->setText(templ + Q(" "));
    EXPECT_FALSE(sd().getWSL_Loaded(2)) << "a changed template path drops its list";
}

// With no workbook at the path, one message is shown and neither an import nor the browse window
// follows.
TEST_F(TabSCFTest, WorksheetBrowseStopsAtAMissingWorkbook) {
    box(sbDSF_Path)->setText(dir.filePath(Q("absent.xlsx")));
    QTest::mouseClick(page->worksheetBrowseButton(swsTask), Qt::LeftButton);
    EXPECT_EQ(dlg.keys().size(), 1);
    EXPECT_TRUE(browseWS.calls.empty());
    EXPECT_EQ(host.imports, 0);
}

class TabSCFWithoutExcelTest : public TabSCFTest {
protected:
    void SetUp() override { Start(false); }
};

// The workbook exists, so only the missing application stops the browse, and the XL001 message is
// its only report.
TEST_F(TabSCFWithoutExcelTest, WorksheetBrowseShowsTheMissingApplicationAndNothingElse) {
    box(sbDSF_Path)->setText(File(Q("tasks.xlsx")));
    QTest::mouseClick(page->worksheetBrowseButton(swsTask), Qt::LeftButton);
    EXPECT_EQ(dlg.keys(), QStringList({Q("XL001")}));
    EXPECT_TRUE(browseWS.calls.empty());
    EXPECT_EQ(host.imports, 0);
}

// Relies on a file system where "tasks.xlsx" and "TASKS.xlsx" are two files. Both loaded-list
// flags are set first, so the test can see which answers drop them.
TEST_F(TabSCFTest, BrowsingTheDataSourceComparesPathsAsTheFileSystemDoes) {
    const QString tasks = File(Q("tasks.xlsx"));
    const QString upper = File(Q("TASKS.xlsx"));
    TSCFBoxes stored = ValidBoxes();
    stored[sbDSF_Path] = tasks;
    Show(stored);
    sd().setWSL_Loaded(1, true);
    sd().setFL_Loaded(true);

    // The "/./" form resolves to the stored file, so the answer is treated as no change: box,
    // lists and modified marks stay as they were.
    fileDialogs.answers = {dir.path() + Q("/./tasks.xlsx")};
    QTest::mouseClick(page->browseButton(swDataSource), Qt::LeftButton);
    ASSERT_EQ(fileDialogs.opens.size(), 1u);
    const TFileDialogSetup& setup = fileDialogs.opens[0];
    EXPECT_EQ(setup.Title, Q(" Select MS Excel Data Source File... "));
    EXPECT_EQ(setup.FileName, tasks);
    // The stored file's folder exists, so the dialogue starts there, with a trailing separator.
    EXPECT_EQ(setup.DefaultFolder, dir.path() + Q("/"));
    EXPECT_TRUE(setup.FileMustExist);
    EXPECT_EQ(setup.OkButtonLabel, Q("&Select"));
    ASSERT_EQ(setup.FileTypes.size(), 1u);
    EXPECT_EQ(setup.FileTypes[0].Name, Q("MS Excel Files (*.xls; *.xlsx)"));
    EXPECT_EQ(setup.FileTypes[0].Mask, Q("*.xls;*.xlsx"));
    EXPECT_EQ(box(sbDSF_Path)->text(), tasks) << "the same file: nothing changes";
    EXPECT_TRUE(sd().getWSL_Loaded(1));
    EXPECT_TRUE(sd().getFL_Loaded());
    EXPECT_EQ(host.modifiedMarks, 0);
    EXPECT_EQ(QApplication::focusWidget(), box(sbDSF_Path));

    // A name that differs only in case is another file here: it replaces the path, drops both
    // lists and marks the file modified.
    fileDialogs.answers = {upper};
    QTest::mouseClick(page->browseButton(swDataSource), Qt::LeftButton);
    EXPECT_EQ(box(sbDSF_Path)->text(), upper) << "another name in case is another file";
    EXPECT_FALSE(sd().getWSL_Loaded(1));
    EXPECT_FALSE(sd().getFL_Loaded());
    EXPECT_GT(host.modifiedMarks, 0);

    const int marks = host.modifiedMarks;
    // The validator refuses a .txt file with one message, and neither the box nor the mark count
    // moves.
    fileDialogs.answers = {File(Q("notes.txt"))};
    QTest::mouseClick(page->browseButton(swDataSource), Qt::LeftButton);
    EXPECT_EQ(dlg.keys().size(), 1) << "a file that is no workbook is refused";
    EXPECT_EQ(box(sbDSF_Path)->text(), upper);
    EXPECT_EQ(host.modifiedMarks, marks);
}

TEST_F(TabSCFTest, OutputBrowseWithoutDocumentsStartsInTheHomeFolderNeverTheProgramsOwn) {
    // Documents is removed so the preferred output folder names a missing folder. Each of the four
    // stored outputs must then make the dialogue fall back to the home folder.
    ASSERT_TRUE(QDir().mkpath(QDir::homePath()));
    const QString documents = QDir::home().filePath(Q("Documents"));
    QDir(documents).removeRecursively();
    ASSERT_EQ(ModelPrefs()->getDefaultOFFolder(), documents + Q("/"))
        << "the preferred output folder is the missing Documents folder";
    const QString program = QDir(AD->getExePath()).absolutePath() + Q("/");
    // The default output in the missing folder, none, a bare name and one in a folder gone.
    const QStringList outputs = {documents + Q("/Ovik_KRV_Tessel_Output.xlsx"), QString(),
                                 Q("Ovik_KRV_Tessel_Output.xlsx"), Q("/absent/out.xlsx")};
    for (const QString& output : outputs) {
        SCOPED_TRACE(output.toStdString());
        TSCFBoxes stored = ValidBoxes();
        stored[sbTF_Path] = AD->getExePath() + Q("Templates/Ovik_KRV_Tessel_Template.xlsx");
        stored[sbOF_Path] = output;
        Show(stored);
        // Both lists are cleared so opens[0] is this case's dialogue and no answer is left over
        // from an earlier case.
        fileDialogs.opens.clear();
        fileDialogs.answers.clear();
        QTest::mouseClick(page->browseButton(swOutput), Qt::LeftButton);
        ASSERT_EQ(fileDialogs.opens.size(), 1u);
        const QString start = fileDialogs.opens[0].DefaultFolder;
        EXPECT_TRUE(QFileInfo(start).isDir()) << start.toStdString();
        // A trailing separator is added before the comparison so that only a folder inside the
        // program folder matches.
        EXPECT_FALSE((QDir(start).absolutePath() + Q("/")).startsWith(program))
            << start.toStdString();
        EXPECT_EQ(QDir(start).absolutePath(), QDir::home().absolutePath());
    }
}

TEST_F(TabSCFTest, ChosenTemplateAndOutputAgreeOnTheirExtension) {
    TSCFBoxes stored = ValidBoxes();
    // The template is in a missing folder, so the output browse can only take its extension from
    // the template's text.
    stored[sbTF_Path] = Q("/absent/template.xls");
    stored[sbOF_Path] = Q("/absent/out.xls");
    Show(stored);

    // The answer has no extension and gets the template's .xls when the dialogue returns.
    fileDialogs.answers = {dir.filePath(Q("result"))};
    QTest::mouseClick(page->browseButton(swOutput), Qt::LeftButton);
    ASSERT_EQ(fileDialogs.opens.size(), 1u);
    EXPECT_FALSE(fileDialogs.opens[0].FileMustExist) << "the output may be a new file";
    EXPECT_TRUE(fileDialogs.opens[0].FileName.isEmpty()) << "the stored output does not exist";
    EXPECT_EQ(box(sbOF_Path)->text(), dir.filePath(Q("result.xls")));

    const QString templ = File(Q("a.xlsx"));
    fileDialogs.answers = {templ};
    // Choosing an .xlsx template carries the output along to .xlsx, which clears the mismatch on
    // the output's picture.
    QTest::mouseClick(page->browseButton(swTemplate), Qt::LeftButton);
    EXPECT_EQ(box(sbTF_Path)->text(), templ);
    EXPECT_EQ(box(sbOF_Path)->text(), dir.filePath(Q("result.xlsx")));
    EXPECT_EQ(page->statusImage(spOF_Path)->getTag(), 2);
}

TEST_F(TabSCFTest, DefaultButtonsTakeThePreferredTemplateAndOutputFolder) {
    // With an empty box, the default is the preferred folder alone. With a path, the folder is
    // replaced and the file name kept: "/elsewhere/run 1.xlsx" becomes folder + "run 1.xlsx".
    const QString folder = ModelPrefs()->getDefaultOFFolder();
    box(sbOF_Path)->clear();
    QTest::mouseClick(page->defaultButton(swOutput), Qt::LeftButton);
    EXPECT_EQ(box(sbOF_Path)->text(), folder);
    box(sbOF_Path)->setText(Q("/elsewhere/run 1.xlsx"));
    QTest::mouseClick(page->defaultButton(swOutput), Qt::LeftButton);
    EXPECT_EQ(box(sbOF_Path)->text(), folder + Q("run 1.xlsx"));

    box(sbTF_Path)->clear();
    QTest::mouseClick(page->defaultButton(swTemplate), Qt::LeftButton);
    EXPECT_EQ(box(sbTF_Path)->text(), ModelPrefs()->getTemplateDPFE());
}

TEST_F(TabSCFTest, OpenButtonOpensAnExistingWorkbookAndDropsItsLists) {
    // The fake shell records each path it is asked to open, in place of opening it.
    testsupport::ScopedFakeShell shell;
    const QStringList& opened = shell.Opened;
    const QString tasks = File(Q("tasks.xlsx"));
    // The leading blank does not stop the open. Only the data source's list (1) is dropped; the
    // template's list (2) stays.
    box(sbDSF_Path)->setText(Q(" ") + tasks);
    sd().setWSL_Loaded(1, true);
    sd().setWSL_Loaded(2, true);
    QTest::mouseClick(page->openButton(swDataSource), Qt::LeftButton);
    EXPECT_FALSE(sd().getWSL_Loaded(1));
    EXPECT_TRUE(sd().getWSL_Loaded(2));

    // A missing output is reported with one message, and the shell is not called, so opened still
    // holds only the data source.
    box(sbOF_Path)->setText(dir.filePath(Q("absent.xlsx")));
    QTest::mouseClick(page->openButton(swOutput), Qt::LeftButton);
    EXPECT_EQ(dlg.keys().size(), 1) << "a missing workbook is reported";
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened[0].endsWith(Q("tasks.xlsx")));
}

// Return and Enter move forward in box order and Shift+Return moves back. Both ends keep the focus
// rather than wrapping.
TEST_F(TabSCFTest, EnterWalksTheBoxesAndTheErrorListFindsItsField) {
    box(sbDSF_Path)->setFocus();
    QTest::keyClick(box(sbDSF_Path), Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), box(sbDSF_Path)) << "the first box keeps the focus";
    for (int b = 1; b < SCFBoxCount; ++b) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), box(static_cast<TSCFBox>(b)));
    }
    QTest::keyClick(box(sbOF_Path), Qt::Key_Enter);
    EXPECT_EQ(QApplication::focusWidget(), box(sbOF_Path)) << "the last box keeps the focus";
    QTest::keyClick(box(sbOF_Path), Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), box(sbTF_ChartDataWS));

    // 751 names the header-row field here, which gets the focus with its whole text selected. 768
    // belongs to another tab, so the focus stays.
    page->GoToField(751, 0);
    EXPECT_EQ(QApplication::focusWidget(), box(sbDSF_THR));
    EXPECT_EQ(box(sbDSF_THR)->selectedText(), box(sbDSF_THR)->text());
    page->GoToField(768, 0);
    EXPECT_EQ(QApplication::focusWidget(), box(sbDSF_THR)) << "another tab's field";
}

// The box starts empty, so clearing it and pressing Tab add no marks: the 6 marks are one per
// letter of "secret". The header row and path edits add one each, giving 8.
TEST_F(TabSCFTest, PasswordEditsMarkTheFileModifiedAndKeepTheLists) {
    sd().setWSL_Loaded(1, true);
    Type(sbDSF_Password, Q("secret"));
    EXPECT_EQ(box(sbDSF_Password)->text(), Q("secret"));
    EXPECT_EQ(host.modifiedMarks, 6) << "one mark per typed character";
    // Leaving the box clears its undo history.
    EXPECT_FALSE(box(sbDSF_Password)->isUndoAvailable()) << "leaving a box ends its undo";
    EXPECT_TRUE(sd().getWSL_Loaded(1));
    box(sbDSF_THR)->setText(Q("3"));
    EXPECT_TRUE(sd().getWSL_Loaded(1));
    // Only a path edit drops the data source's worksheet list; password and header-row edits keep
    // it.
    box(sbDSF_Path)->setText(Q("/x.xlsx"));
    EXPECT_FALSE(sd().getWSL_Loaded(1));
    EXPECT_EQ(host.modifiedMarks, 8);
}

} // namespace
