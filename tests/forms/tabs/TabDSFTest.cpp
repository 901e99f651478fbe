// The Data Source Filter tab hosted offscreen by a recording host over a copy of the sample data
// file: typing, pasting and choosing from the in-cell lists, the row commands and their
// questions, browsing a task field and its values from the sample workbook, the update of the
// task field descriptions, and a filter built on the page that runs as the same filter written
// into the data file by hand.
#include "FilterRows.h"
#include "forms/tabs/Tab_DSF.h"

#include "controls/ovGrid.h"
#include "engine/ovProcess.h"
#include "forms/FormMetrics.h"
#include "forms/StatusImage.h"
#include "model/ovDF.h"
#include "model/ovSD.h"
#include "program/GlobalObjects.h"
#include "services/ovUP.h"
#include "support/FakeBrowseWindows.h"
#include "support/FakeDataFile.h"
#include "support/FakeProgress.h"
#include "support/FakeStdDlg.h"
#include "support/FakeTabHost.h"
#include "support/ProgramGlobals.h"
#include "support/TempRegistry.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <vector>

namespace formstest {
namespace {

using testsupport::FakeStdDlg;
using TButton = TTab_DSF::TButton;

const QString kSampleDataFile = QStringLiteral(KRV_SHARE_DIR "/Samples/Sample.krvc");

// The rows of the page's grid written "And/Or|Task Field|Description|Operator|Value", trailing
// empty rows left out. The list cell the grid shows "Please Select..." in counts as empty.
QStringList PageRows(TFilterGridModel m) {
    // The model is taken by value, so clearing the no-choice entries changes only this copy and
    // never the tab's own grid state.
    m.ClearNoChoice();
    return formstest::FilterRows(m);
}

// Each test gets fresh program globals, a copy of the sample file opened with definition 1 active,
// and the tab shown and loaded as the main window would show it. The tests read dlg for the
// dialogs shown and feed it answers, and read host for balloons, imports and modification marks.
class TabDSFTest : public testing::Test {
protected:
    void SetUp() override {
        // GTEST_SKIP returns from SetUp and the test body is not run; TearDown still runs on the
        // members, which are still in their default state.
        if (!QFile::exists(kSampleDataFile)) {
            GTEST_SKIP() << "the generated sample project is missing";
        }
        // The globals are created before any DF or SDs call and released in TearDown only after
        // the tab, the reverse of this order.
        globals = std::make_unique<testsupport::ProgramGlobals>();
        dataFile = dir.filePath(QStringLiteral("filter.krvc"));
        // The tests open, save and run a copy in the temporary folder; the shown code only ever
        // reads the sample file itself.
        ASSERT_TRUE(QFile::copy(kSampleDataFile, dataFile));
        // If the open fails, the message lists the keys of the dialogs that dlg recorded.
        ASSERT_TRUE(DF->OpenDataFile(dataFile, false))
            << dlg.keys().join(QLatin1Char(' ')).toStdString();
        // sd() and RunActive both follow the active definition, so this selects what every test
        // works on.
        SDs->setActiveSD(1);
        // The fixed size keeps the grid geometry the same for the tests that measure cells and
        // lists.
        tab = std::make_unique<TTab_DSF>(host, nullptr);
        tab->resize(700, 400);
        tab->show();
        // Waiting for exposure gives the widgets real geometry and visibility before the isVisible
        // and rectangle checks.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(tab.get()));
        ShowDefinition();
    }
    void TearDown() override {
        // The tab goes first because it reads the globals released on the next line.
        tab.reset();
        globals.reset();
    }

    // What the main window does when the definition becomes current.
    void ShowDefinition() {
        // The tests replay this Clear, Enable, Load, Refresh order whenever the data file is
        // reopened or the definition is rewritten.
        tab->Clear();
        tab->Enable(true);
        tab->Load();
        tab->Refresh();
    }
    // SDs items are addressed by the active index, which SetUp sets to 1.
    TovSD& sd() const { return *SDs->getItems(SDs->getActiveSD()); }
    TovGrid& grid() const { return *tab->grid(); }
    // This is a real mouse click, so a disabled button does not react, which is what the MoveUp
    // and MoveDown state checks rely on.
    void Click(TButton which) { QTest::mouseClick(tab->button(which), Qt::LeftButton); }
    // The grid gets focus first so the key clicks reach it. Return commits the cell, and the tests
    // expect the balloons and derived cells to appear only after that.
    void TypeInto(int col, int row, const QString& text) {
        grid().setFocus();
        grid().MoveToCell(col, row);
        QTest::keyClicks(&grid(), text);
        QTest::keyClick(&grid(), Qt::Key_Return);
    }
    // Sets the grid as loading a filter would, without a change event.
    void Show(const QStringList& rows) {
        // This writes straight into the definition's filter and reloads the tab from it, so the
        // grid shows the rows as if they had been loaded from a file.
        TovDSF& dsf = *sd().DSF;
        while (dsf.getCount() > 0) {
            // Deleting the last 1-based item each time empties the list without shifting the
            // remaining items.
            dsf.Delete(dsf.getCount());
        }
        // The filter is switched on so the tab shows it as enabled; TurningTheFilterOff then
        // switches it off with one click.
        dsf.setEnabled(1);
        for (const QString& line : rows) {
            // cells[0] to cells[4] are read without a check, so every row string needs at least
            // four bars, for example "And|B||Equals|y".
            const QStringList cells = line.split(QLatin1Char('|'));
            TovDSFx& row = *dsf.getItems(dsf.Add());
            // Only the exact text "Or" gives AndFlag 0. An empty first cell, like any other text,
            // gives 1, so "|A||Equals|x" stores AndFlag 1.
            row.setAndFlag(cells[0] == QStringLiteral("Or") ? 0 : 1);
            row.setTaskFldXL(cells[1]);
            row.setTaskFldDescXL(cells[2]);
            // The operator is looked up by the display name the row strings use, such as "Equals"
            // or "Contains".
            row.setFilterOperator(TovDSF::getFilterOperatorOfName(cells[3]));
            row.setTaskFldValueXL(cells[4]);
        }
        ShowDefinition();
        // Zeroing the count after loading lets each test count only the marks its own actions
        // cause.
        host.modifiedMarks = 0;
    }
    // Runs the active definition into the test's folder; the filter's counts and the totals.
    QString RunActive() {
        // Each run writes its own numbered workbook (out_1.xlsx, out_2.xlsx, ...), so a later run
        // never finds an earlier run's output in the way.
        sd().SCF->setOF_DrivePathFilenameExtnXL(
            dir.filePath(QStringLiteral("out_%1.xlsx").arg(++runs)));
        // When a run fails, the lines of the last dialog shown give the reason.
        EXPECT_TRUE(Process->Run(SDs->getActiveSD()))
            << (dlg.shown.empty() ? std::string()
                                  : dlg.shown.back().lines.join(QLatin1Char('\n')).toStdString());
        const engine::RunResults& r = Process->getResults();
        // The result string holds the filtered-out count and the count after the filter, then for
        // each data set its valid tasks and its man-hour and cost totals to four decimals; one
        // data set gives five numbers. Equal strings therefore mean runs with equal counts and
        // totals.
        QStringList out{QString::number(r.TasksFilteredOut), QString::number(r.TasksAfterFilter)};
        for (const engine::DataSetResult& s : r.Sets) {
            out << QString::number(s.ValidTasks) << QString::number(s.ManHoursTotal, 'f', 4)
                << QString::number(s.CostTotal, 'f', 4);
        }
        return out.join(QLatin1Char(' '));
    }

    // Declared first, so it is destroyed last, after the globals and the tab that may still refer
    // to its files.
    QTemporaryDir dir;
    std::unique_ptr<testsupport::ProgramGlobals> globals;
    FakeStdDlg dlg;
    testsupport::FakeProgress progress;
    testsupport::FakeTabHost host;
    std::unique_ptr<TTab_DSF> tab;
    QString dataFile;
    // Numbers RunActive's output workbooks.
    int runs = 0;
};

TEST_F(TabDSFTest, AFilterBuiltOnThePageRunsAsTheSameFilterWrittenByHand) {
    // The run with the sample's filter switched off, kept to show at the end that the filter
    // changes the result.
    const QString unfiltered = RunActive();
    // The sample definition's filter starts switched off, so its grid starts disabled.
    EXPECT_FALSE(grid().getEnabled());
    Click(TButton::Enable);
    ASSERT_TRUE(grid().getEnabled());
    // Tag 1 goes with the "enabled, but undefined" tooltip; once two complete rows exist the tag
    // becomes 2.
    EXPECT_EQ(tab->titleImage()->getTag(), 1) << "enabled and empty: undefined";
    EXPECT_EQ(tab->titleImage()->toolTip(),
              QStringLiteral("The Data Source Filter is enabled, but undefined."));
    // Switching the filter on counts as exactly one modification.
    EXPECT_EQ(host.modifiedMarks, 1);

    // Typing a task field fills in the operator (the first row has no And/Or); a digit is
    // refused with the range of the workbook's columns.
    TypeInto(fcTaskFld, 1, QStringLiteral("c1"));
    // The typed "1" is refused and "C" stays. The range A..XFD is what this copy's .xlsx data
    // source gives; an .xls data source gives A..IV in TaskFieldKeysAre...
    ASSERT_FALSE(host.balloon.shown.empty());
    EXPECT_EQ(host.balloon.shown.back().text,
              QStringLiteral("Please enter a valid Task Field.\nValid Range: A..XFD"));
    TypeInto(fcValue, 1, QStringLiteral("North"));
    // Row 1 gets Equals but no join, since the first row joins nothing.
    EXPECT_EQ(PageRows(tab->gridState()), QStringList({QStringLiteral("|C||Equals|North")}));

    // Row 2: the task field typed (And and Equals come with it), the operator pasted as text
    // from the cell before it (the operator cell keeps the list index of Equals), Or chosen from
    // the row's list with the keyboard.
    TypeInto(fcTaskFld, 2, QStringLiteral("b"));
    // value(1) is the second row; past the end, QStringList::value returns an empty string, so a
    // missing row fails the comparison instead of crashing.
    EXPECT_EQ(PageRows(tab->gridState()).value(1), QStringLiteral("And|B||Equals|"));
    // The tab-separated text fills the cells from the current one rightwards in order:
    // description, operator, value.
    QApplication::clipboard()->setText(QStringLiteral("Concrete\tContains\tPour"));
    grid().MoveToCell(fcTaskFldDesc, 2);
    grid().PasteSelection();
    grid().MoveToCell(fcAndOr, 2);
    // The And/Or list appears over the cell when an And/Or cell of row 2 or later becomes current;
    // row 1 has none.
    QComboBox* andOr = tab->andOrList();
    ASSERT_TRUE(andOr->isVisible());
    EXPECT_EQ(andOr->currentText(), QStringLiteral("And"));
    // Down moves from And to Or, and the choice reaches the cell at once, with no Return.
    QTest::keyClick(andOr, Qt::Key_Down);
    EXPECT_EQ(PageRows(tab->gridState()),
              QStringList({QStringLiteral("|C||Equals|North"),
                           QStringLiteral("Or|B|Concrete|Contains|Pour")}));
    // With both rows complete the title tag is 2 and row 2 has no gutter mark.
    EXPECT_EQ(tab->titleImage()->getTag(), 2);
    EXPECT_FALSE(grid().getGutterImageVisible(2));

    // Store moves the grid into the definition, so the save below writes the rows built on the
    // page.
    tab->Store();
    DF->setModified(true);
    // Saved under a new name when the copy's format asks for it.
    globals->fileDialogs.answers = {dir.filePath(QStringLiteral("saved.krvc"))};
    ASSERT_TRUE(DF->Save()) << dlg.keys().join(QLatin1Char(' ')).toStdString();
    const QString saved = DF->getDPFE();
    // Reopening and showing the definition again proves the rows come back from the file, with row
    // 1's empty join and row 2's Or.
    ASSERT_TRUE(DF->OpenDataFile(saved, false));
    SDs->setActiveSD(1);
    ShowDefinition();
    EXPECT_EQ(PageRows(tab->gridState()),
              QStringList({QStringLiteral("|C||Equals|North"),
                           QStringLiteral("Or|B|Concrete|Contains|Pour")}));
    // The run of the filter built on the page, compared below with the run of the hand-written
    // filter.
    const QString built = RunActive();

    // The same filter written into a copy of the sample data file.
    QFile sample(kSampleDataFile);
    ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(sample.readAll());
    // This is the sample's empty, switched-off filter section with its CRLF line ends. The assert
    // stops the test if the sample's layout changes, rather than letting it compare two unfiltered
    // runs.
    const QString section =
        QStringLiteral("[Ovik KRV Tessel\\SD_1\\DSF]\r\nDSFxCount=0\r\nEnabled=0\r\n");
    ASSERT_TRUE(text.contains(section));
    // The replacement writes the two rows as the page stored them: row 1 has AndFlag 1 and no
    // description, and row 2 has AndFlag 0 for Or.
    text.replace(section,
                 QStringLiteral("[Ovik KRV Tessel\\SD_1\\DSF]\r\nDSFxCount=2\r\nEnabled=1\r\n\r\n"
                                "[Ovik KRV Tessel\\SD_1\\DSF\\DSFx_1]\r\nAndFlag=1\r\n"
                                "TaskFldXL=C\r\nFilterOperator=Equals\r\n"
                                "TaskFldValueXL=North\r\n\r\n"
                                "[Ovik KRV Tessel\\SD_1\\DSF\\DSFx_2]\r\nAndFlag=0\r\n"
                                "TaskFldXL=B\r\nTaskFldDescXL=Concrete\r\n"
                                "FilterOperator=Contains\r\n"
                                "TaskFldValueXL=Pour\r\n"));
    const QString byHand = dir.filePath(QStringLiteral("by_hand.krvc"));
    QFile out(byHand);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // The text is written back as UTF-8, the encoding it was read in.
    out.write(text.toUtf8());
    out.close();
    // The tab is not reloaded for this file, because only the runs are compared.
    ASSERT_TRUE(DF->OpenDataFile(byHand, false));
    SDs->setActiveSD(1);
    // The hand-written filter gives the same counts and totals as the page-built one.
    EXPECT_EQ(RunActive(), built);
    // The filter really changes the result, so the equality above is not between two unfiltered
    // runs.
    EXPECT_NE(built, unfiltered);
}

TEST_F(TabDSFTest, ChoosingNoChoiceLeavesTheRowIncompleteAndMarked) {
    Show({QStringLiteral("|A||Equals|x"), QStringLiteral("And|B||Equals|y")});
    grid().MoveToCell(fcAndOr, 2);
    QComboBox* andOr = tab->andOrList();
    ASSERT_TRUE(andOr->isVisible());
    // Up from And reaches index 0, the "Please Select..." entry, which leaves the join cell empty.
    QTest::keyClick(andOr, Qt::Key_Up);
    EXPECT_EQ(andOr->currentIndex(), 0);
    EXPECT_EQ(tab->gridState().cell(fcAndOr, 2).Text, QString());
    // Choosing no join is a real change and gives one mark.
    EXPECT_EQ(host.modifiedMarks, 1);
    EXPECT_TRUE(grid().getGutterImageVisible(2));
    EXPECT_TRUE(grid().getGutterImageHint(2).contains(
        QStringLiteral("This row is invalid, and will not be processed.")));
    // The row stays in the grid and out of the definition.
    tab->Store();
    // Only row 1 is stored. Row 2 lacks its join, so it stays in the grid but out of the
    // definition.
    EXPECT_EQ(sd().DSF->getCount(), 1);
    EXPECT_EQ(PageRows(tab->gridState()).value(1), QStringLiteral("|B||Equals|y"));
}

// Up and Down give the row that leaves row 1 its And/Or and nothing else: an operator the user
// left empty stays empty, so the row stays out of the definition and out of the run.
TEST_F(TabDSFTest, MovingRowsSetsOnlyTheJoinOfTheRowLeavingRowOne) {
    Show({QStringLiteral("|A||Equals|x"), QStringLiteral("Or|B||Contains|y")});
    grid().MoveToCell(fcOperator, 1);
    QTest::keyClick(tab->operatorList(), Qt::Key_Home); // "Please Select...": no operator
    // Row 1 now has no operator, so it is incomplete from here on.
    ASSERT_EQ(tab->gridState().text(fcOperator, 1), QString());
    // Down from row 1 and then Up from row 2 swap the same two rows twice. B loses its Or when it
    // first reaches row 1, so when it leaves row 1 again it joins with And, not Or.
    for (const TButton command : {TButton::MoveDown, TButton::MoveUp}) {
        grid().MoveToCell(fcTaskFld, command == TButton::MoveDown ? 1 : 2);
        Click(command);
        const QStringList moved = {QStringLiteral("|B||Contains|y"), QStringLiteral("And|A|||x")};
        const QStringList back = {QStringLiteral("|A|||x"), QStringLiteral("And|B||Contains|y")};
        EXPECT_EQ(PageRows(tab->gridState()), command == TButton::MoveDown ? moved : back);
    }
    // The final order is B, then A, which still has no operator.
    Click(TButton::MoveDown);
    tab->Store();
    // Only B is stored, because A's operator is empty.
    ASSERT_EQ(sd().DSF->getCount(), 1);
    EXPECT_EQ(sd().DSF->getItems(1)->getTaskFldXL(), QStringLiteral("B"));
    EXPECT_EQ(sd().DSF->getItems(1)->getAndFlag(), 0) << "the first stored row joins nothing";
}

TEST_F(TabDSFTest, ValueHeaderColourFollowsTheOperatorOfTheRow) {
    // Row 1 is Is Blank with a value, row 2 is Contains without a value, and row 3 is Equals
    // without a value.
    Show({QStringLiteral("|A||Is Blank|v"), QStringLiteral("And|B||Contains|"),
          QStringLiteral("Or|C||Equals|")});
    // The table gives, for each current row, the expected colour of the Value column's header and
    // whether the row's gutter is marked. Is Blank with a value gives grey and marked, Contains
    // without a value gives maroon and marked, and Equals without a value gives the plain colour
    // and no mark.
    const struct {
        int row;
        TColor colour;
        bool marked;
    } rows[] = {{1, clGrayText, true}, {2, clMaroon, true}, {3, clWindowText, false}};
    for (const auto& r : rows) {
        grid().MoveToCell(fcTaskFld, r.row);
        EXPECT_EQ(grid().cells().column(fcValue).Header.Font.Color, r.colour) << r.row;
        EXPECT_EQ(grid().getGutterImageVisible(r.row), r.marked) << r.row;
    }
}

TEST_F(TabDSFTest, InsertAndClearAskFirstAndMarkOnlyRealChanges) {
    const QStringList full = {QStringLiteral("|A||Equals|1"), QStringLiteral("And|B||Equals|2"),
                              QStringLiteral("Or|C||Equals|3"), QStringLiteral("And|D||Equals|4"),
                              QStringLiteral("Or|E||Equals|5")};
    Show(full);
    grid().MoveToCell(fcTaskFld, 1);
    // mrNo declines question MF015, and the grid and the mark count stay as they were.
    dlg.answers = {mrNo};
    Click(TButton::Insert);
    EXPECT_EQ(dlg.keys(), QStringList({QStringLiteral("MF015")}));
    EXPECT_EQ(PageRows(tab->gridState()), full);
    EXPECT_EQ(host.modifiedMarks, 0);

    dlg.answers = {mrYes};
    Click(TButton::Insert);
    // The new empty row takes row 1, and the former first row gets And as it leaves row 1. Only
    // four of the five rows remain: Or|E no longer appears.
    EXPECT_EQ(PageRows(tab->gridState()),
              QStringList({QStringLiteral("||||"), QStringLiteral("And|A||Equals|1"), full[1],
                           full[2], full[3]}));
    EXPECT_EQ(host.modifiedMarks, 1);

    dlg.shown.clear();
    // Deleting the current empty row 1 asks nothing, and the new first row loses its join again.
    Click(TButton::Delete);
    EXPECT_TRUE(dlg.shown.empty()) << "delete never asks";
    EXPECT_EQ(PageRows(tab->gridState()).value(0), QStringLiteral("|A||Equals|1"));

    dlg.answers = {mrNo};
    Click(TButton::Clear);
    EXPECT_EQ(dlg.keys(), QStringList({QStringLiteral("MF016")}));
    // Declining the clear leaves the four rows left by the insert and the delete.
    EXPECT_EQ(PageRows(tab->gridState()).size(), 4);
    dlg.answers = {mrYes};
    Click(TButton::Clear);
    EXPECT_TRUE(tab->gridState().IsEmpty());
    // With the grid already empty, Clear neither asks nor marks.
    const int marks = host.modifiedMarks;
    dlg.shown.clear();
    Click(TButton::Clear);
    EXPECT_TRUE(dlg.shown.empty()) << "an empty grid is cleared without a question";
    EXPECT_EQ(host.modifiedMarks, marks) << "and nothing changed";
}

TEST_F(TabDSFTest, UpDownAndRefreshFollowTheCurrentRow) {
    Show({QStringLiteral("|A||Equals|x"), QStringLiteral("Or|B||Contains|y")});
    grid().MoveToCell(fcTaskFld, 2);
    // MoveUp is available on row 2 and, as checked below, not on row 1.
    EXPECT_TRUE(tab->button(TButton::MoveUp)->isEnabled());
    Click(TButton::MoveUp);
    EXPECT_EQ(PageRows(tab->gridState()),
              QStringList({QStringLiteral("|B||Contains|y"), QStringLiteral("And|A||Equals|x")}));
    // The current row moves with the moved row, so the next MoveDown acts on the same row.
    EXPECT_EQ(grid().getCurrentRow(), 1);
    EXPECT_FALSE(tab->button(TButton::MoveUp)->isEnabled());
    Click(TButton::MoveDown);
    EXPECT_EQ(PageRows(tab->gridState()),
              QStringList({QStringLiteral("|A||Equals|x"), QStringLiteral("And|B||Contains|y")}));
    EXPECT_EQ(grid().getCurrentRow(), 2);
    grid().MoveToCell(fcTaskFld, 5);
    // MoveDown is unavailable on row 5.
    EXPECT_FALSE(tab->button(TButton::MoveDown)->isEnabled());

    // Refresh: a half-filled row 2 goes, the former row 3 keeps its And/Or.
    TypeInto(fcTaskFldDesc, 3, QStringLiteral("only a description"));
    TypeInto(fcTaskFld, 4, QStringLiteral("d"));
    grid().MoveToCell(fcAndOr, 4);
    QTest::keyClick(tab->andOrList(), Qt::Key_Down); // Or
    Click(TButton::Refresh);
    // After Refresh the description-only row is gone and D's row follows B directly, still with
    // its chosen Or.
    EXPECT_EQ(PageRows(tab->gridState()),
              QStringList({QStringLiteral("|A||Equals|x"), QStringLiteral("And|B||Contains|y"),
                           QStringLiteral("Or|D||Equals|")}));
}

TEST_F(TabDSFTest, TurningTheFilterOffKeepsIncompleteRows) {
    Show({QStringLiteral("|A||Equals|x")});
    // A row with only a description is incomplete, so its gutter is marked.
    TypeInto(fcTaskFldDesc, 3, QStringLiteral("note"));
    EXPECT_TRUE(grid().getGutterImageVisible(3));
    // Switching off disables the grid and hides the marks, and the title tag is 2 while the filter
    // is off.
    Click(TButton::Enable);
    EXPECT_FALSE(grid().getEnabled());
    EXPECT_FALSE(grid().getGutterImageVisible(3));
    EXPECT_EQ(tab->titleImage()->getTag(), 2);
    tab->PrepareProcess(); // a run with the filter off leaves the rows alone too
    Click(TButton::Enable);
    // Switched back on, the grid is as it was, with the empty row 2 and the description-only row 3
    // still there.
    EXPECT_EQ(PageRows(tab->gridState()),
              QStringList({QStringLiteral("|A||Equals|x"), QStringLiteral("||||"),
                           QStringLiteral("||note||")}));
    EXPECT_TRUE(grid().getGutterImageVisible(3));
    // Store keeps only the complete row, together with the enabled state.
    tab->Store();
    EXPECT_EQ(sd().DSF->getCount(), 1);
    EXPECT_EQ(sd().DSF->getEnabled(), 1);

    // A run of an enabled filter shows only the rows it uses.
    tab->PrepareProcess();
    EXPECT_EQ(PageRows(tab->gridState()), QStringList({QStringLiteral("|A||Equals|x")}));

    // Without a definition the tab is empty and disabled, its picture ok.
    TypeInto(fcTaskFld, 2, QStringLiteral("q"));
    // Enable(false) empties the grid, disables it, and leaves the switch both disabled and
    // unchecked.
    tab->Enable(false);
    EXPECT_TRUE(tab->gridState().IsEmpty());
    EXPECT_FALSE(grid().getEnabled());
    EXPECT_FALSE(tab->button(TButton::Enable)->isEnabled());
    EXPECT_FALSE(tab->button(TButton::Enable)->isChecked());
    EXPECT_EQ(tab->titleImage()->getTag(), 2);
}

TEST_F(TabDSFTest, BrowsingAFieldAndItsValuesImportsOnceFromTheWorkbook) {
    Show({QStringLiteral("|D||Does Not Equal|Civil")});
    testsupport::FakeBrowseFld fields;
    testsupport::FakeBrowseVal values;
    // The field window is answered twice, in order, and the first answer carries no field; the
    // assertion below shows Refresh is what shows the window the second time.
    fields.answers = {{4, {}}, {1, QStringLiteral("C")}};
    // The description contains a line break, and the grid keeps it as a space, as the expected row
    // "Area of work" shows.
    fields.desc = QStringLiteral("Area\nof work");
    fields.importDesc = true;
    grid().MoveToCell(fcTaskFld, 3);
    tab->button(TButton::TaskFldBrowse)->click();
    ASSERT_EQ(fields.calls.size(), 2u) << "Refresh shows the window again";
    EXPECT_EQ(fields.calls[0].caption, QStringLiteral("Select Data Source Filter Task Field"));
    EXPECT_EQ(fields.calls[0].subject, QStringLiteral("ID [3] Task Field"));
    // Browsing loaded the field list through one import, and the host's import nesting is back to
    // zero afterwards.
    EXPECT_TRUE(sd().getFL_Loaded());
    EXPECT_EQ(host.imports, 1);
    EXPECT_EQ(host.importDepth, 0);
    // Row 3 gets C and the imported description, plus And and Equals because it follows row 1.
    EXPECT_EQ(PageRows(tab->gridState()).value(2), QStringLiteral("And|C|Area of work|Equals|"));
    EXPECT_EQ(host.modifiedMarks, 1);

    // The values window gets "North" the first time and the second answer on the reopen below.
    values.answers = {{1, QStringLiteral("North")}, {2, {}}};
    grid().MoveToCell(fcValue, 3);
    tab->button(TButton::TaskFldValueBrowse)->click();
    EXPECT_EQ(host.imports, 2);
    ASSERT_EQ(values.calls.size(), 1u);
    // The window is given the index of a value list, which is then tied to field C and marked
    // loaded.
    const int list = values.calls[0].index;
    EXPECT_EQ(sd().getVL_TaskFld(list), QStringLiteral("C"));
    EXPECT_TRUE(sd().getVL_Loaded(list));
    EXPECT_EQ(PageRows(tab->gridState()).value(2),
              QStringLiteral("And|C|Area of work|Equals|North"));
    EXPECT_EQ(host.modifiedMarks, 2);

    // The loaded list is used again; Cancel changes nothing.
    tab->button(TButton::TaskFldValueBrowse)->click();
    EXPECT_EQ(host.imports, 2);
    ASSERT_EQ(values.calls.size(), 2u);
    EXPECT_EQ(values.calls[1].index, list);
    // The cell's current value is offered upper-cased as the preselection: North gives NORTH.
    EXPECT_EQ(values.calls[1].preselection, QStringLiteral("NORTH"));
    EXPECT_EQ(host.modifiedMarks, 2);

    // A failed import (the task worksheet is missing) leaves the grid as it was and the window
    // no longer busy.
    TypeInto(fcTaskFld, 4, QStringLiteral("a"));
    // Pointing the task worksheet at a missing sheet makes the next import fail.
    sd().SCF->setDSF_TaskWS(QStringLiteral("No Such Sheet"));
    // A snapshot of the grid and mark count to compare with after the failed import.
    const TFilterGridModel before = tab->gridState();
    const int marks = host.modifiedMarks;
    grid().MoveToCell(fcValue, 4);
    tab->button(TButton::TaskFldValueBrowse)->click();
    // The import was attempted (count 3) but the values window never opened, and the nesting is
    // back to zero.
    EXPECT_EQ(host.imports, 3);
    EXPECT_EQ(host.importDepth, 0);
    EXPECT_EQ(values.calls.size(), 2u);
    EXPECT_EQ(PageRows(tab->gridState()), PageRows(before));
    EXPECT_EQ(host.modifiedMarks, marks);

    // A row without a task field stops at the field check.
    dlg.shown.clear();
    // Row 5 has no task field, so the button shows one dialog naming the row's field and opens no
    // window.
    grid().MoveToCell(fcValue, 5);
    tab->button(TButton::TaskFldValueBrowse)->click();
    EXPECT_EQ(values.calls.size(), 2u);
    ASSERT_EQ(dlg.shown.size(), 1u);
    EXPECT_TRUE(
        dlg.shown[0].lines.join(QLatin1Char(' ')).contains(QStringLiteral("ID [5] Task Field")));
}

TEST_F(TabDSFTest, TaskFieldKeysAreLettersUpToThreeInTheWorkbooksRange) {
    Show({});
    // Four letters give three, upper-cased, and one balloon giving the limit.
    TypeInto(fcTaskFld, 1, QStringLiteral("abcd"));
    EXPECT_EQ(tab->gridState().text(fcTaskFld, 1), QStringLiteral("ABC"));
    ASSERT_EQ(host.balloon.shown.size(), 1u);
    EXPECT_EQ(host.balloon.shown[0].text,
              QStringLiteral("The maximum length for this Field is 3 characters."));
    // With an .xls data source the valid range narrows to A..IV; "-" is refused and the cell stays
    // empty.
    sd().SCF->setDSF_DrivePathFilenameExtnXL(dir.filePath(QStringLiteral("old.xls")));
    TypeInto(fcTaskFld, 2, QStringLiteral("-"));
    ASSERT_EQ(host.balloon.shown.size(), 2u);
    EXPECT_EQ(host.balloon.shown[1].text,
              QStringLiteral("Please enter a valid Task Field.\nValid Range: A..IV"));
    EXPECT_EQ(tab->gridState().text(fcTaskFld, 2), QString());
}

TEST_F(TabDSFTest, ArrowKeysLeaveAListAndErrorsLeadToTheirCell) {
    Show({QStringLiteral("|A||Equals|x"), QStringLiteral("And|B||Equals|y")});
    grid().MoveToCell(fcOperator, 2);
    // Right from an operator list moves to the Value column of the same row.
    QTest::keyClick(tab->operatorList(), Qt::Key_Right);
    EXPECT_EQ(grid().getCurrentCol(), fcValue);
    grid().MoveToCell(fcAndOr, 2);
    QTest::keyClick(tab->andOrList(), Qt::Key_Left);
    // Left from row 2's And/Or list goes back to (5, 1) on the row above.
    EXPECT_EQ(QPoint(grid().getCurrentCol(), grid().getCurrentRow()), QPoint(5, 1));
    grid().MoveToCell(fcOperator, 1);
    // Tab from row 1's operator list lands on that same cell, (5, 1).
    QTest::keyClick(tab->operatorList(), Qt::Key_Tab);
    EXPECT_EQ(QPoint(grid().getCurrentCol(), grid().getCurrentRow()), QPoint(5, 1));
    // Moving out of the lists with keys changes nothing.
    EXPECT_EQ(host.modifiedMarks, 0);

    // GoToField takes a field ID and a row ID. Each pair must land on the cell in the table; row
    // ID 0 lands on row 1.
    const struct {
        int fieldId, rowId;
        QPoint cell;
    } jumps[] = {{791, 2, {fcTaskFld, 2}},
                 {793, 1, {fcOperator, 1}},
                 {794, 2, {fcValue, 2}},
                 {791, 0, {fcTaskFld, 1}}};
    for (const auto& j : jumps) {
        tab->GoToField(j.fieldId, j.rowId);
        EXPECT_EQ(QPoint(grid().getCurrentCol(), grid().getCurrentRow()), j.cell) << j.fieldId;
    }
}

// The And/Or and Operator lists lie inside their cell's grid lines, as wide as the space between
// them and centred in the row, and show their longest item whole, whether the columns are sized
// automatically or not.
TEST_F(TabDSFTest, InCellListsLieInsideTheirCellsAndShowTheirLongestItemWhole) {
    // Both sizing modes are checked, with the grid reloaded by Show after each preference change.
    for (const bool autoSize : {false, true}) {
        UP->setAutoSizeDSF(autoSize);
        Show({QStringLiteral("|A||Equals|x")});
        const struct {
            int col;
            int firstRow;
            QComboBox* list;
        } lists[] = {{fcAndOr, 2, tab->andOrList()}, {fcOperator, 1, tab->operatorList()}};
        for (const auto& l : lists) {
            // The loop checks every row from the first that has the list to the model's last row.
            for (int row = l.firstRow; row <= TFilterGridModel::RowCount; ++row) {
                SCOPED_TRACE(testing::Message() << "column " << l.col << " row " << row
                                                << (autoSize ? " sized automatically" : ""));
                grid().MoveToCell(l.col, row);
                ASSERT_TRUE(l.list->isVisible());
                const QRect cell = grid().geometry().cellRect(l.col, row).toQRect();
                // The cell rectangle is mapped into the list's parent and shrunk by one pixel on
                // each side, leaving the space inside the grid lines.
                const QRect inside(
                    grid().viewport()->mapTo(l.list->parentWidget(), cell.topLeft()) + QPoint(1, 1),
                    cell.size() - QSize(2, 2));
                const QRect box = l.list->geometry();
                EXPECT_TRUE(inside.contains(box));
                EXPECT_EQ(box.left(), inside.left());
                EXPECT_EQ(box.right(), inside.right());
                EXPECT_GE(box.top(), inside.top());
                EXPECT_LE(box.bottom(), inside.bottom()) << "not over the row's bottom line";
                // The list is centred vertically: the top and bottom gaps differ by at most one
                // pixel, which allows for an odd leftover pixel.
                EXPECT_LE(std::abs((box.top() - inside.top()) - (inside.bottom() - box.bottom())),
                          1);

                QStyleOptionComboBox option;
                option.initFrom(l.list);
                // The edit field's width, less 2 pixels, has to fit the widest item's text.
                const QRect field = l.list->style()->subControlRect(
                    QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, l.list);
                for (int i = 0; i < l.list->count(); ++i) {
                    EXPECT_GE(field.width() - 2,
                              l.list->fontMetrics().horizontalAdvance(l.list->itemText(i)))
                        << l.list->itemText(i).toStdString();
                }
                EXPECT_GE(box.width(), l.list->sizeHint().width());
            }
        }
    }
}

TEST_F(TabDSFTest, AutoSizeIsAPreferenceSavedAtOnce) {
    UP->setAutoSizeDSF(false);
    // The description is longer than the column, so auto-sizing must widen it.
    Show({QStringLiteral("|A|A much longer description than the column shows|Equals|x")});
    ASSERT_FALSE(tab->button(TButton::AutoSize)->isChecked());
    const int before = grid().getColWidths(fcTaskFldDesc);
    Click(TButton::AutoSize);
    EXPECT_TRUE(UP->getAutoSizeDSF());
    EXPECT_GT(grid().getColWidths(fcTaskFldDesc), before);
    Click(TButton::AutoSize);
    EXPECT_FALSE(UP->getAutoSizeDSF());
    // The preference is changed outside the tab; Load shows it on the button and marks nothing.
    UP->setAutoSizeDSF(true);
    tab->Load();
    EXPECT_TRUE(tab->button(TButton::AutoSize)->isChecked());
    EXPECT_EQ(host.modifiedMarks, 0);
}

TEST_F(TabDSFTest, UpdatingDescriptionsAsksAndMarksOnlyAChange) {
    Show({QStringLiteral("|C|old|Equals|North"), QStringLiteral("Or|Q||Equals|x")});
    // A one-entry field list maps C to "Area" and is marked loaded for the update to use.
    sd().setFL_Count(1);
    sd().setFL_TaskFld(1, QStringLiteral("C"));
    sd().setFL_TaskFldDesc(1, QStringLiteral("Area"));
    sd().setFL_Loaded(true);
    dlg.answers = {mrNo};
    // Declining MF021 changes nothing.
    Click(TButton::UpdateTaskFldDesc);
    EXPECT_EQ(dlg.keys(), QStringList({QStringLiteral("MF021")}));
    EXPECT_EQ(host.modifiedMarks, 0);

    dlg.shown.clear();
    // Yes answers MF021, and Close answers the MF022 summary.
    dlg.answers = {mrYes, mrClose};
    Click(TButton::UpdateTaskFldDesc);
    EXPECT_EQ(dlg.keys(), QStringList({QStringLiteral("MF021"), QStringLiteral("MF022")}));
    // The summary counts one description updated (C, from "old" to "Area") and one field not found
    // (Q).
    EXPECT_EQ(dlg.shown[1].lines,
              QStringList({QStringLiteral("Task Field Descriptions Updated: 1"), QString(),
                           QStringLiteral("Task Fields Not Found: 1"), QString(),
                           QStringLiteral("Undefined Task Fields: 3")}));
    EXPECT_EQ(PageRows(tab->gridState()), QStringList({QStringLiteral("|C|Area|Equals|North"),
                                                       QStringLiteral("Or|Q||Equals|x")}));
    EXPECT_EQ(host.modifiedMarks, 1);
    dlg.answers = {mrYes, mrClose};
    // A second update finds the same text, so there is no new mark.
    Click(TButton::UpdateTaskFldDesc);
    EXPECT_EQ(host.modifiedMarks, 1) << "the same descriptions again";

    // With no rows, the button shows only MF020.
    Show({});
    dlg.shown.clear();
    Click(TButton::UpdateTaskFldDesc);
    EXPECT_EQ(dlg.keys(), QStringList({QStringLiteral("MF020")}));
}

// The button panel at the narrowest the page gets: the buttons keep their widths, 8 pixels apart
// and from the page's edges, on two rows.
TEST_F(TabDSFTest, ButtonsKeepTheirWidthsEightPixelsApartAtTheNarrowestPage) {
    // The minimum size hint is the narrowest layout the page allows.
    tab->resize(tab->minimumSizeHint());
    tab->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(tab.get()));
    std::map<int, std::vector<QRect>> rows; // by top, left to right
    for (QAbstractButton* b : tab->findChildren<QAbstractButton*>()) {
        // Only visible buttons at least 60 scaled pixels wide count, so smaller controls are left
        // out.
        if (b->isVisible() && b->width() >= formmetrics::ScaledWidth(60)) {
            // Buttons are grouped by top edge in tab coordinates: one map entry per button row,
            // ordered top to bottom because std::map sorts its keys.
            rows[b->mapTo(tab.get(), QPoint(0, 0)).y()].push_back(
                QRect(b->mapTo(tab.get(), QPoint(0, 0)), b->size()));
        }
    }
    ASSERT_EQ(rows.size(), 2u);
    // The expected unscaled widths, left to right: seven on the first row and two on the second.
    const std::vector<std::vector<int>> widths{{100, 100, 100, 60, 60, 80, 80}, {80, 190}};
    int row = 0;
    for (auto& [top, buttons] : rows) {
        SCOPED_TRACE(row);
        std::sort(buttons.begin(), buttons.end(),
                  [](const QRect& a, const QRect& b) { return a.x() < b.x(); });
        ASSERT_EQ(buttons.size(), widths[size_t(row)].size());
        for (size_t i = 0; i < buttons.size(); ++i) {
            EXPECT_EQ(buttons[i].width(), formmetrics::ScaledWidth(widths[size_t(row)][i])) << i;
            // The gap after a row's first button may be wider than 8; every later gap is exactly
            // 8.
            if (i == 1) {
                EXPECT_GE(buttons[i].x() - buttons[i - 1].right() - 1, 8) << "beside the switch";
            } else if (i > 1) {
                EXPECT_EQ(buttons[i].x() - buttons[i - 1].right() - 1, 8) << i;
            }
        }
        EXPECT_EQ(buttons.front().x(), 8);
        EXPECT_EQ(tab->width() - 1 - buttons.back().right(), 8);
        ++row;
    }
}

} // namespace
} // namespace formstest
