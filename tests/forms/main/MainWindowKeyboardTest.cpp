// The main window from the keyboard, offscreen: the clipboard keys and the edit commands on the
// map and filter grids and the edit boxes, Alt never typing, the definition list in the tab
// order, the focus kept over activations, Save of a new data file and the recent files'
// number accelerators, and Ctrl+Tab from every control on the pages.
#include "MainTestFakes.h"

#include "MainWindowFixture.h"
#include "controls/ovGrid.h"
#include "forms/main/F_Main.h"
#include "forms/main/F_Main_Status.h"
#include "forms/tabs/FilterGridModel.h"
#include "forms/tabs/FilterRows.h"
#include "forms/tabs/Tab_DSF.h"
#include "forms/tabs/Tab_DSM.h"
#include "model/ovDF.h"
#include "model/ovSD.h"
#include "services/ovMRU.h"
#include "support/FakeStdDlg.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace formstest {
namespace {

// Returns the application clipboard's text as is, so the expectations below must match exactly,
// including the "\r\n" that a grid copy puts after the copied row.
QString Clipboard() {
    return QGuiApplication::clipboard()->text();
}

// Each check seeds the clipboard first, so it can tell a copy, which replaces the text, from a
// paste or an ignored key, which leaves it in place.
void SetClipboard(const QString& text) {
    QGuiApplication::clipboard()->setText(text);
}

// The fixture makes the main window the active window after the base set-up.
// QApplication::focusWidget() reports focus only inside the active window, and Press sends its key
// to that widget.
class MainWindowKeyboard : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        // After a fatal failure in the base set-up the window may not exist, so nothing is done
        // with it.
        if (HasFatalFailure()) {
            return;
        }
        QApplication::setActiveWindow(window.get());
    }

    // Triggers the Open Sample action and requires three definitions. The failure message joins
    // the keys of the dialogues shown, which tells why the sample did not load. A failed ASSERT
    // returns only from this helper.
    void OpenSample() {
        window->action(QStringLiteral("MI_File_OpenSDF"))->trigger();
        ASSERT_EQ(SDs->getCount(), 3) << dlg.keys().join(QLatin1Char(' ')).toStdString();
    }
    // The tab widget of the map page is cast to TTab_DSM and any other page to TTab_DSF, without a
    // check. Only tabDSM and tabDSF are meaningful arguments.
    TovGrid* Grid(int page) const {
        QWidget* tab = window->pages()->widget(page);
        return page == tabDSM ? static_cast<TTab_DSM*>(tab)->grid()
                              : static_cast<TTab_DSF*>(tab)->grid();
    }
    // Finds the project title box by object name and returns null if no child has it.
    QLineEdit* TitleBox() const {
        return window->findChild<QLineEdit*>(QStringLiteral("TB_PD_ProjectTitle"));
    }
    static QWidget* Focus() { return QApplication::focusWidget(); }
    // The key goes to whatever widget holds focus at that moment, as on a real keyboard, so a test
    // sees where focus has moved.
    static void Press(QKeyCombination key) {
        QTest::keyClick(Focus(), key.key(), key.keyboardModifiers());
    }
    // Reads the modified panel of the status bar rather than DF, so the check covers what the user
    // sees.
    bool Modified() const { return window->statusPanels()->getModified(); }
    // Clears the data file's flag and refreshes the status panel, so the next Modified() reflects
    // only the action that follows.
    void Unmodify() {
        DF->setModified(false);
        window->controller().UpdateDataFileStatus();
    }
    // Builds names such as "MI_Edit_Cut" from the prefix and returns the enabled ones in Cut,
    // Copy, Paste, Undo order, the order the Texts lists use.
    QStringList EnabledEditCommands(const char* prefix) const {
        QStringList names;
        for (const char* command : {"Cut", "Copy", "Paste", "Undo"}) {
            const QString name = QString::fromLatin1(prefix) + QString::fromLatin1(command);
            if (window->action(name)->isEnabled()) {
                names << QString::fromLatin1(command);
            }
        }
        return names;
    }
};

TEST_F(MainWindowKeyboard, GridKeysOnTheMapAndFilterGridsChangeCellsClipboardAndTheFile) {
    OpenSample();
    // One row per key. The definition is 1-based and becomes list row definition-1, and the cell
    // is (column, row). For "map cut" the cell goes from "AB" to "", the clipboard from "old" to
    // "AB\r\n", and the file is marked modified. Alt+Q leaves "AB" and "old" untouched and the
    // file unmodified.
    const struct {
        const char* name;
        int definition;
        int page;
        QPoint cell;
        QKeyCombination key;
        const char* clipboardBefore;
        const char* cellAfter;
        const char* clipboardAfter;
        bool modified;
    } cases[] = {
        {"map copy", 1, tabDSM, {1, 2}, Qt::CTRL | Qt::Key_C, "old", "AB", "AB\r\n", false},
        {"map copy (Insert)",
         1,
         tabDSM,
         {1, 2},
         Qt::CTRL | Qt::Key_Insert,
         "old",
         "AB",
         "AB\r\n",
         false},
        {"map cut", 1, tabDSM, {1, 2}, Qt::CTRL | Qt::Key_X, "old", "", "AB\r\n", true},
        {"map cut (Delete)",
         1,
         tabDSM,
         {1, 2},
         Qt::SHIFT | Qt::Key_Delete,
         "old",
         "",
         "AB\r\n",
         true},
        {"map paste", 1, tabDSM, {1, 2}, Qt::CTRL | Qt::Key_V, "K", "K", "K", true},
        {"map paste (Insert)", 1, tabDSM, {1, 2}, Qt::SHIFT | Qt::Key_Insert, "K", "K", "K", true},
        {"map Alt+Q is no character",
         1,
         tabDSM,
         {1, 2},
         Qt::ALT | Qt::Key_Q,
         "old",
         "AB",
         "old",
         false},
        {"map Q types", 1, tabDSM, {1, 2}, QKeyCombination(Qt::Key_Q), "old", "Q", "old", true},
        {"filter value copy",
         2,
         tabDSF,
         {fcValue, 1},
         Qt::CTRL | Qt::Key_C,
         "old",
         "AB",
         "AB\r\n",
         false},
        {"filter value paste",
         2,
         tabDSF,
         {fcValue, 1},
         Qt::CTRL | Qt::Key_V,
         "Mech",
         "Mech",
         "Mech",
         true},
        {"filter value Alt+M is no character",
         2,
         tabDSF,
         {fcValue, 1},
         Qt::ALT | Qt::Key_M,
         "old",
         "AB",
         "old",
         false},
    };
    for (const auto& c : cases) {
        // The definition is chosen before the page, so the grid then shows that definition's data.
        window->definitionList()->setCurrentRow(c.definition - 1);
        window->pages()->setCurrentIndex(c.page);
        TovGrid* grid = Grid(c.page);
        grid->MoveToCell(c.cell.x(), c.cell.y());
        // Every case writes "AB" into its cell, so a case does not depend on what earlier cases
        // left there.
        grid->setCells(c.cell.x(), c.cell.y(), QStringLiteral("AB"));
        grid->setFocus();
        // The key must reach the grid, so a case stops here if focus went elsewhere.
        ASSERT_EQ(Focus(), grid) << c.name;
        SetClipboard(QString::fromLatin1(c.clipboardBefore));
        // Cleared after the cell is set, so only the key decides the modified flag checked below.
        Unmodify();
        Press(c.key);
        EXPECT_EQ(grid->getCells(c.cell.x(), c.cell.y()), QString::fromLatin1(c.cellAfter))
            << c.name;
        EXPECT_EQ(Clipboard(), QString::fromLatin1(c.clipboardAfter)) << c.name;
        EXPECT_EQ(Modified(), c.modified) << c.name;
        // After each key, focus must still be on the grid.
        EXPECT_EQ(Focus(), grid) << c.name;
    }
}

TEST_F(MainWindowKeyboard, EditCommandsActOnTheFocusedControlAndAreDisabledWhereItTakesNone) {
    OpenSample();
    window->pages()->setCurrentIndex(tabDSM);
    TovGrid* grid = Grid(tabDSM);
    grid->MoveToCell(1, 3);
    grid->setCells(1, 3, QStringLiteral("C"));
    grid->setFocus();
    SetClipboard(QStringLiteral("old"));
    // A writable cell with text on the clipboard enables Cut, Copy and Paste but not Undo, on the
    // menu and the tool bar alike.
    EXPECT_EQ(EnabledEditCommands("MI_Edit_"), Texts({"Cut", "Copy", "Paste"}));
    EXPECT_EQ(EnabledEditCommands("TBtn_Edit_"), Texts({"Cut", "Copy", "Paste"}));
    window->action(QStringLiteral("MI_Edit_Copy"))->trigger();
    // A single-cell copy is one row, "C", ended by "\r\n".
    EXPECT_EQ(Clipboard(), QStringLiteral("C\r\n"));
    SetClipboard(QStringLiteral("D"));
    Unmodify();
    window->action(QStringLiteral("TBtn_Edit_Paste"))->trigger();
    EXPECT_EQ(grid->getCells(1, 3), QStringLiteral("D"));
    EXPECT_TRUE(Modified());
    Unmodify();
    // Cut empties the cell and copies its "D" with the row ending.
    window->action(QStringLiteral("TBtn_Edit_Cut"))->trigger();
    EXPECT_TRUE(grid->getCells(1, 3).isEmpty());
    EXPECT_EQ(Clipboard(), QStringLiteral("D\r\n"));
    EXPECT_TRUE(Modified());

    // A push button takes no edit commands, so every one is disabled on both bars.
    window->processButton()->setFocus();
    EXPECT_TRUE(EnabledEditCommands("MI_Edit_").isEmpty());
    EXPECT_TRUE(EnabledEditCommands("TBtn_Edit_").isEmpty());

    // An edit box: a selection made with the keys, cut with the menu, taken back with Undo.
    window->pages()->setCurrentIndex(tabPD);
    QLineEdit* title = TitleBox();
    title->setFocus();
    title->setText(QStringLiteral("Pump Station"));
    // End only moves the cursor, so with nothing selected only Paste stays enabled. The clipboard
    // still holds "D\r\n".
    Press(Qt::Key_End);
    EXPECT_EQ(EnabledEditCommands("MI_Edit_"), Texts({"Paste"}));
    // Shift+Home selects back to the start, which is the whole title.
    Press(Qt::SHIFT | Qt::Key_Home);
    EXPECT_EQ(EnabledEditCommands("MI_Edit_"), Texts({"Cut", "Copy", "Paste"}));
    window->action(QStringLiteral("MI_Edit_Cut"))->trigger();
    EXPECT_TRUE(title->text().isEmpty());
    EXPECT_EQ(Clipboard(), QStringLiteral("Pump Station"));
    // After the cut, Undo becomes available and Paste stays, because the clipboard now holds the
    // title.
    EXPECT_EQ(EnabledEditCommands("MI_Edit_"), Texts({"Paste", "Undo"}));
    window->action(QStringLiteral("MI_Edit_Undo"))->trigger();
    EXPECT_EQ(title->text(), QStringLiteral("Pump Station"));
}

// Whole filter rows copied from a spreadsheet paste from an And/Or cell, whose list is open while
// the cell is current: with Ctrl+V, Edit > Paste and the tool bar's Paste, each as from any
// other cell.
TEST_F(MainWindowKeyboard, FilterRowsPasteFromTheAndOrColumn) {
    OpenSample();
    window->pages()->setCurrentIndex(tabDSF);
    auto* tab = static_cast<TTab_DSF*>(window->pages()->widget(tabDSF));
    // The filter grid is enabled through the tab's Enable button, as a user would do it.
    tab->button(TTab_DSF::TButton::Enable)->click();
    TovGrid* grid = Grid(tabDSF);
    ASSERT_TRUE(grid->getEnabled());
    grid->setFocus();
    // Four fields pasted from the column after And/Or fill the rest of row 1 and leave its join
    // blank. This gives the expected first row "|A|Task|Equals|x".
    grid->MoveToCell(fcTaskFld, 1);
    SetClipboard(QStringLiteral("A\tTask\tEquals\tx\r\n"));
    Press(Qt::CTRL | Qt::Key_V);

    // Row 2's And/Or made current with the mouse.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier,
                      grid->geometry().cellRect(fcAndOr, 2).toQRect().center());
    QComboBox* andOr = tab->andOrList();
    ASSERT_TRUE(andOr->isVisible());
    ASSERT_EQ(Focus(), andOr);
    // Five fields starting at the And/Or column make a whole row.
    SetClipboard(QStringLiteral("Or\tB\tName\tContains\tpump\r\n"));
    EXPECT_EQ(EnabledEditCommands("MI_Edit_"), Texts({"Cut", "Copy", "Paste"}));
    EXPECT_EQ(EnabledEditCommands("TBtn_Edit_"), Texts({"Cut", "Copy", "Paste"}));
    Unmodify();
    Press(Qt::CTRL | Qt::Key_V);
    EXPECT_EQ(FilterRows(tab->gridState()), Texts({"|A|Task|Equals|x", "Or|B|Name|Contains|pump"}));
    EXPECT_EQ(andOr->currentText(), QStringLiteral("Or")) << "the open list shows the pasted join";
    EXPECT_TRUE(Modified());
    // After the paste, row 2 shows no gutter image.
    EXPECT_FALSE(grid->getGutterImageVisible(2));

    // Moving to another And/Or cell keeps focus on the same list, which now stands for row 3.
    grid->MoveToCell(fcAndOr, 3);
    ASSERT_EQ(Focus(), andOr);
    // Empty fields paste as empty cells, which gives "And|C||Is Blank|".
    SetClipboard(QStringLiteral("And\tC\t\tIs Blank\t\r\n"));
    window->action(QStringLiteral("MI_Edit_Paste"))->trigger();
    grid->MoveToCell(fcAndOr, 4);
    SetClipboard(QStringLiteral("Or\tD\t\tEquals\ty\r\n"));
    window->action(QStringLiteral("TBtn_Edit_Paste"))->trigger();
    // Leaving the list's cell keeps what was pasted into it.
    grid->MoveToCell(fcValue, 4);
    EXPECT_EQ(FilterRows(tab->gridState()), Texts({"|A|Task|Equals|x", "Or|B|Name|Contains|pump",
                                                   "And|C||Is Blank|", "Or|D||Equals|y"}));
}

TEST_F(MainWindowKeyboard, TheDefinitionListIsChosenRenamedAndLeftWithTheKeys) {
    OpenSample();
    window->pages()->setCurrentIndex(tabPD);
    QLineEdit* title = TitleBox();
    title->setFocus();
    title->selectAll();
    // The title of definition 1 is changed only on screen. The Down step below must store it.
    QTest::keyClicks(title, QStringLiteral("Typed Title"));

    // From the Process button Tab reaches the list, the list's next stop is the first list button.
    window->processButton()->setFocus();
    // Tab from the Process button must land on the definition list.
    Press(QKeyCombination(Qt::Key_Tab));
    QListWidget* list = window->definitionList();
    ASSERT_EQ(Focus(), list);
    // Down selects the second row, which is definition 2 (1-based).
    Press(QKeyCombination(Qt::Key_Down));
    EXPECT_EQ(SDs->getActiveSD(), 2);
    EXPECT_EQ(SDs->getItems(1)->PD->getProjectTitle(), QStringLiteral("Typed Title"))
        << "the tab on screen is stored before another definition is shown";
    EXPECT_EQ(title->text(), SDs->getItems(2)->PD->getProjectTitle());

    // Queues the answer that the fake Add, Rename and Copy window will give to the F2 rename.
    arc.descriptions = {QStringLiteral("Renamed By Key")};
    Press(QKeyCombination(Qt::Key_F2));
    // The list shows the description padded with one space on each side.
    EXPECT_EQ(list->item(1)->text(), QStringLiteral(" Renamed By Key "));
    EXPECT_EQ(SDs->getItems(2)->getDescription(), QStringLiteral("Renamed By Key"));

    // Going back to definition 1 must show the typed title again, so it was stored and reloaded.
    Press(QKeyCombination(Qt::Key_Up));
    EXPECT_EQ(SDs->getActiveSD(), 1);
    EXPECT_EQ(title->text(), QStringLiteral("Typed Title"));
    // The tab order runs Process button, list, Add button, and Shift+Backtab retraces it.
    Press(QKeyCombination(Qt::Key_Tab));
    EXPECT_EQ(Focus(), window->listButton(lbAdd));
    Press(Qt::SHIFT | Qt::Key_Backtab);
    EXPECT_EQ(Focus(), list);
    Press(Qt::SHIFT | Qt::Key_Backtab);
    EXPECT_EQ(Focus(), window->processButton());
}

TEST_F(MainWindowKeyboard, CtrlTabAndCtrlShiftTabStepThePagesFromEveryControlOnThem) {
    OpenSample();
    QTabWidget* pages = window->pages();
    const int count = pages->count();
    // What Ctrl+Shift+Tab arrives as: Backtab on a real keyboard, Tab from some input methods.
    const QKeyCombination backwards[] = {Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab,
                                         Qt::CTRL | Qt::SHIFT | Qt::Key_Tab};
    // Counts every control tried. Its parity also picks which backwards key a control gets, so
    // both forms are used.
    int controls = 0;
    for (int page = 0; page < count; ++page) {
        pages->setCurrentIndex(page);
        QList<QWidget*> focusable;
        // findChildren is recursive, so controls nested in group boxes and frames on the page are
        // included.
        for (QWidget* w : pages->widget(page)->findChildren<QWidget*>()) {
            // A spin box's or a combo box's own line edit is reached through its box.
            const bool inner = qobject_cast<QAbstractSpinBox*>(w->parentWidget()) != nullptr ||
                               qobject_cast<QComboBox*>(w->parentWidget()) != nullptr;
            // Only visible, enabled widgets whose focus policy includes Tab focus are reachable
            // from the keyboard, so only these are tried.
            if (!inner && w->isVisible() && w->isEnabled() &&
                (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus) {
                focusable << w;
            }
        }
        for (QWidget* w : focusable) {
            for (int back = 0; back < 2; ++back) {
                // The page is set again for every try, because the previous key changed it.
                pages->setCurrentIndex(page);
                // setFocus may pass focus on to another widget, so the widget that actually has
                // focus is the one reported and checked.
                w->setFocus(Qt::OtherFocusReason);
                QWidget* focus = Focus();
                ASSERT_NE(focus, nullptr);
                const std::string where = focus->metaObject()->className() + std::string(" ") +
                                          focus->objectName().toStdString() + " on page " +
                                          std::to_string(page);
                ASSERT_TRUE(pages->isAncestorOf(focus)) << where;
                if (back == 0) {
                    Press(Qt::CTRL | Qt::Key_Tab);
                    // Wraps at the end. From the last page, (count-1+1)%count is 0, the first
                    // page.
                    EXPECT_EQ(pages->currentIndex(), (page + 1) % count) << "Ctrl+Tab in " << where;
                } else {
                    Press(backwards[controls % 2]);
                    // Adding count keeps the remainder non-negative. With count 6, page 0 gives
                    // (0+6-1)%6 = 5, the last page.
                    EXPECT_EQ(pages->currentIndex(), (page + count - 1) % count)
                        << "Ctrl+Shift+Tab in " << where;
                }
            }
            ++controls;
        }
    }
    // Guards against a scan that found no controls, which would pass without testing anything.
    EXPECT_GT(controls, 20) << "the pages' controls were found";
}

TEST_F(MainWindowKeyboard, OnlyTheFirstActivationGivesTheTabsTheFocus) {
    // After the window first appears, focus is on the tab widget or inside it.
    EXPECT_TRUE(window->pages()->isAncestorOf(Focus()) || Focus() == window->pages());
    QLineEdit* title = TitleBox();
    title->setFocus();
    QWidget other;
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    // Another window is activated and then this one again. Focus must return to the title box and
    // not go back to the tabs.
    QApplication::setActiveWindow(&other);
    QApplication::setActiveWindow(window.get());
    EXPECT_EQ(Focus(), title);
    // Typing after reactivation must reach the title box.
    QTest::keyClicks(Focus(), QStringLiteral("Go on"));
    EXPECT_EQ(title->text(), QStringLiteral("Go on"));
}

TEST_F(MainWindowKeyboard, CtrlSSavesANewFileThroughSaveAsAndOneInTheFileMenuOpensItAgain) {
    // A new data file still offers Save, which must lead to Save As.
    EXPECT_TRUE(window->action(QStringLiteral("MI_File_Save"))->isEnabled());
    EXPECT_TRUE(window->action(QStringLiteral("TBtn_File_Save"))->isEnabled());
    EXPECT_FALSE(window->statusPanels()->getDataFileText().contains(QStringLiteral("Read-Only")));
    // The file name holds an '&' so the recent files item below must show it literally.
    const QString path = dir.filePath(QStringLiteral("plan & costs.krvc"));
    // The fake file dialogue will answer the Save As with this path.
    globals->fileDialogs.answers = {path};
    QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
    // Exactly one save dialogue was asked for.
    ASSERT_EQ(globals->fileDialogs.saves.size(), 1u);
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(DF->getDPFE(), path);

    // The data file's recent files list is a fake here: the path goes to the real one.
    MRUs->AddToTop(path);
    MRUs->RefreshMenu();
    // Ctrl+N makes a new file, so reopening from the recent item can be observed.
    QTest::keyClick(window.get(), Qt::Key_N, Qt::ControlModifier);
    ASSERT_TRUE(DF->getIsNew());
    // The first menu of the menu bar is taken as the File menu.
    QMenu* file = window->menuBar()->actions().constFirst()->menu();
    QAction* recent = nullptr;
    // The last visible item whose text starts with "&1 " is kept.
    for (QAction* item : file->actions()) {
        if (item->isVisible() && item->text().startsWith(QStringLiteral("&1 "))) {
            recent = item;
        }
    }
    ASSERT_NE(recent, nullptr);
    // The path's '&' is doubled so it is shown and not taken as an accelerator, and "&1" makes 1
    // the item's key.
    EXPECT_EQ(recent->text(), QStringLiteral("&1 ") +
                                  QString(path).replace(QLatin1Char('&'), QStringLiteral("&&")));
    // The menu has to be open for the key 1 to reach it.
    file->popup(window->mapToGlobal(QPoint(0, 0)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(file));
    QTest::keyClick(file, Qt::Key_1);
    EXPECT_EQ(DF->getDPFE(), path);
    EXPECT_FALSE(DF->getIsNew());
}

} // namespace
} // namespace formstest
