/*
 * Tests in-place editing: typing straight into the current cell, the length limit and read-only
 * cells, the OnFilterChar handler, the keys of the F2 editor, and controls attached to cells. The
 * attached controls are a button and a drop-down list, placed in their cell and shown only while
 * that cell is current. Two small fixtures each build a form holding a grid and a control of the
 * form's own. editorPlacement and editorFitsDataArea are checked as plain functions of rectangles,
 * with no widget. The events recorded by ShownGrid show the order of changes and moves.
 */
#include "GridTestSupport.h"

#include "controls/GridEditors.h"
#include "support/FixedTextMeasurer.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QPushButton>
#include <QScrollBar>
#include <gtest/gtest.h>

namespace {

using gridtest::ShownGrid;
using Events = std::vector<std::string>;

// findChild returns null when the grid has no such child.
TF2Editor* editorOf(TovGrid& grid) {
    return grid.findChild<TF2Editor*>();
}

void typeText(TovGrid& grid, const QString& text) {
    for (const QChar ch : text) {
        // A key code of 0 with only text makes each press a typed character rather than a named
        // key. sendEvent delivers it to the grid straight away without needing focus.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(&grid, &press);
    }
}

TEST(GridEditing, DirectTypingReplacesTheTextAndEscapeRestoresIt) {
    ShownGrid g(3, 3);
    g.grid.setCells(1, 1, QStringLiteral("abc"));
    g.grid.setFocus();
    g.events.clear();
    typeText(g.grid, QStringLiteral("xy"));
    EXPECT_EQ(g.grid.getCells(1, 1), QStringLiteral("xy"));
    EXPECT_TRUE(g.grid.isTyping());
    g.key(Qt::Key_Escape);
    EXPECT_EQ(g.grid.getCells(1, 1), QStringLiteral("abc"));
    // Each typed character fires a Change with the text so far, and Escape fires one more that
    // restores the old text.
    EXPECT_EQ(g.events, (Events{"Change 1,1 x", "Change 1,1 xy", "Change 1,1 abc"}));
    // Backspace on a cell not being typed into empties it.
    g.grid.MoveToCell(2, 1);
    g.grid.setCells(2, 1, QStringLiteral("zz"));
    // Backspace on a cell not being typed into empties it.
    g.key(Qt::Key_Backspace);
    EXPECT_TRUE(g.grid.getCells(2, 1).isEmpty());
}

TEST(GridEditing, TypingStopsAtTheMaximumLengthAndAcceptsEveryPrintableCharacter) {
    ShownGrid g(3, 3);
    g.grid.setColMaxLength(1, 3);
    // With a limit of 3 the fourth character is dropped.
    typeText(g.grid, QStringLiteral("abcd"));
    EXPECT_EQ(g.grid.getCells(1, 1), QStringLiteral("abc"));
    g.grid.MoveToCell(2, 1);
    // A non-Latin-1 character is typed like any other.
    typeText(g.grid, QStringLiteral("5\u20AC"));
    EXPECT_EQ(g.grid.getCells(2, 1), QStringLiteral("5\u20AC"));
    // A read-only cell takes nothing.
    g.grid.setCellReadOnly(3, 1, true);
    g.grid.MoveToCell(3, 1);
    typeText(g.grid, QStringLiteral("q"));
    EXPECT_TRUE(g.grid.getCells(3, 1).isEmpty());
}

TEST(GridEditing, FilterCharKeepsDigitsOutOfTypingAndTheEditor) {
    ShownGrid g(3, 3);
    // The filter refuses digits and turns 'a' into 'A', so typing "1a2b" leaves "Ab". In the F2
    // editor, "x1a" becomes "xA", and Backspace leaves "x".
    QObject::connect(&g.grid, &TovGrid::OnFilterChar,
                     [](int, int, QChar& key, const QRect&, bool& allowed, const QString&) {
                         if (key.isDigit()) {
                             allowed = false;
                         } else if (key == QLatin1Char('a')) {
                             key = QLatin1Char('A');
                         }
                     });
    typeText(g.grid, QStringLiteral("1a2b"));
    EXPECT_EQ(g.grid.getCells(1, 1), QStringLiteral("Ab"));
    g.grid.MoveToCell(2, 1);
    g.grid.setFocus();
    g.key(Qt::Key_F2);
    TF2Editor* editor = editorOf(g.grid);
    ASSERT_TRUE(editor->isVisible());
    QTest::keyClicks(editor, QStringLiteral("x1a"));
    QTest::keyClick(editor, Qt::Key_Backspace);
    // The cell follows the editor's text while the editor is open.
    EXPECT_EQ(g.grid.getCells(2, 1), QStringLiteral("x"));
}

TEST(GridEditing, F2EditorHandsOverOnTabEnterEscapeAndF2) {
    ShownGrid g(3, 3);
    // With MoveDown off, Tab and Enter move along the row. That is why the checks read the current
    // column.
    g.grid.setMoveDown(false);
    g.grid.setCells(1, 1, QStringLiteral("old"));
    g.grid.activateWindow();
    (void)QTest::qWaitForWindowActive(&g.grid);
    g.grid.setFocus();
    g.key(Qt::Key_F2);
    TF2Editor* editor = editorOf(g.grid);
    ASSERT_TRUE(editor->isVisible());
    EXPECT_TRUE(g.grid.isF2EditorOpen());
    EXPECT_EQ(editor->text(), QStringLiteral("old"));
    g.events.clear();
    QTest::keyClicks(editor, QStringLiteral("!"));
    // Tab writes "old!" into the cell, closes the editor and moves to (2,1), in that order of
    // events.
    QTest::keyClick(editor, Qt::Key_Tab);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(g.events, (Events{"Change 1,1 old!", "ColRow 2,1", "Select 2,1"}));
    // Enter closes and moves on; Shift+Tab moves back.
    g.key(Qt::Key_F2);
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(g.grid.getCurrentCol(), 3);
    g.key(Qt::Key_F2);
    QTest::keyClick(editor, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(g.grid.getCurrentCol(), 2);
    // Escape puts the text back.
    g.grid.setCells(2, 1, QStringLiteral("keep"));
    g.key(Qt::Key_F2);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("new"));
    // The cell already shows the typed text before Escape puts back "keep" and leaves the current
    // cell where it is.
    EXPECT_EQ(g.grid.getCells(2, 1), QStringLiteral("new"));
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(g.grid.getCells(2, 1), QStringLiteral("keep"));
    EXPECT_EQ(g.grid.getCurrentCol(), 2);
    // F2 in the editor closes it without a move; F2 on a read-only cell opens nothing.
    g.key(Qt::Key_F2);
    QTest::keyClick(editor, Qt::Key_F2);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(g.grid.getCurrentCol(), 2);
    g.grid.setCellReadOnly(2, 1, true);
    g.key(Qt::Key_F2);
    EXPECT_FALSE(editor->isVisible());
}

// A form holding a grid whose first column browses with a 30 x 24 bit button of the form's own.
struct FormWithCellButton {
    // fixedButton chooses between setFixedSize and resize, so a button whose size the form fixed
    // can be tested as well. The button starts hidden, and the grid shows it for the current cell
    // of column 1.
    FormWithCellButton(int rows, int gridHeight, bool fixedButton) {
        form.resize(500, 300);
        grid->setGeometry(10, 10, 400, gridHeight);
        if (fixedButton) {
            button->setFixedSize(30, 24);
        } else {
            button->resize(30, 24);
        }
        button->hide();
        grid->setColCount(2);
        grid->setRowCount(rows);
        grid->setColEditor(1, ceBBtn);
        grid->setColEditorControl(1, button);
        form.show();
        (void)QTest::qWaitForWindowExposed(&form);
    }
    // form must stay declared before grid and button, because their initialisers make them its
    // children and run in declaration order before the constructor body.
    QWidget form;
    TovGrid* grid = new TovGrid(&form);
    QPushButton* button = new QPushButton(&form);
};

TEST(GridEditing, EditorIsNarrowerByTheCellsButton) {
    FormWithCellButton f(2, 200, false);
    QWidget& form = f.form;
    TovGrid* grid = f.grid;
    QPushButton* button = f.button;
    grid->MoveToCell(1, 1);
    EXPECT_TRUE(button->isVisible());
    const QRect cell = grid->geometry().cellRect(1, 1).toQRect();
    // The button sits at the cell's right edge, in the form's coordinates.
    EXPECT_EQ(button->geometry().right() + 1,
              grid->viewport()->mapTo(&form, QPoint(cell.right() + 1, 0)).x());
    QTest::keyClick(grid, Qt::Key_F2);
    TF2Editor* editor = grid->findChild<TF2Editor*>();
    // The editor is the cell's width less the 30-pixel button and a further 8.
    EXPECT_EQ(editor->width(), cell.width() - 8 - 30);
    // Moving away hides the button.
    grid->MoveToCell(2, 1);
    EXPECT_FALSE(button->isVisible());
}

TEST(GridEditing, AttachedControlsArePlacedByTheirKind) {
    // Right and bottom are the shared border lines, so the cell is 100 by 25.
    const TGridRect cell{100, 50, 200, 75}; // 100 x 25 with its shared border lines
    const QSize button(30, 24);
    const QSize box(80, 21);
    const struct {
        TCellEditor kind;
        QSize control;
        TVerAlign align;
        TGridRect place;
    } cases[] = {
        {ceBtn, button, vaCenter, {169, 54, 199, 75}},
        {ceBBtn, button, vaTop, {170, 54, 200, 75}}, // as high as the cell less 4
        {ceSBtn, button, vaBottom, {168, 52, 198, 73}},
        // Combo boxes inside the grid lines (101 .. 198, 51 .. 73), at most as high.
        {ceDD, box, vaCenter, {101, 52, 199, 73}},
        {ceDD, box, vaTop, {101, 51, 199, 72}},
        {ceDD, box, vaBottom, {101, 53, 199, 74}},
        {ceDDL, box, vaCenter, {101, 52, 199, 73}},
        {ceDDL, QSize(80, 30), vaTop, {101, 51, 199, 74}},
        {ceNormal, button, vaCenter, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(editorPlacement(c.kind, cell, c.control, c.align), c.place)
            << int{c.kind} << " " << int{c.align};
    }
    // Only what lies over the cell must be in the data area.
    const TGridRect data{20, 18, 300, 200};
    // A data area that ends at the cell's bottom line, 75, still holds the combo box placed at 52
    // to 73.
    EXPECT_TRUE(editorFitsDataArea({101, 52, 199, 73}, cell, data));
    EXPECT_TRUE(editorFitsDataArea({101, 52, 199, 73}, cell, {20, 18, 300, 75}));
    // A data area whose top (60) or right edge (190) cuts into the cell leaves the button outside
    // it. An empty placement never fits.
    EXPECT_FALSE(editorFitsDataArea({170, 54, 200, 75}, cell, {20, 60, 300, 200}));
    EXPECT_FALSE(editorFitsDataArea({170, 54, 200, 75}, cell, {20, 18, 190, 200}));
    EXPECT_FALSE(editorFitsDataArea({}, cell, data));
}

// A button whose size the form fixed still fits its row, and it goes with its cell when the cell
// scrolls out of view (a click on it would act on a row no longer shown).
TEST(GridEditing, CellButtonFitsItsRowAndHidesWhileItsCellIsOutOfView) {
    // 20 rows in a grid 150 high make it scroll, and the button's size is fixed by the form.
    FormWithCellButton f(20, 150, true);
    QWidget& form = f.form;
    TovGrid* grid = f.grid;
    QPushButton* button = f.button;
    grid->MoveToCell(1, 1);
    ASSERT_TRUE(button->isVisible());
    auto cellInForm = [&] {
        const QRect cell = grid->geometry().cellRect(1, 1).toQRect();
        return QRect(grid->viewport()->mapTo(&form, cell.topLeft()), cell.size());
    };
    // Even a fixed-size button is made as high as its row less 4, and its bottom meets the cell's
    // bottom.
    EXPECT_EQ(button->height(), cellInForm().height() - 4);
    EXPECT_EQ(button->geometry().bottom(), cellInForm().bottom()) << "not into the next row";
    EXPECT_EQ(button->width(), 30);

    // Rows are 24 high, so this scrolls five rows. Row 1 stays current but goes out of view, and
    // its button is hidden until the view scrolls back.
    grid->verticalScrollBar()->setValue(5 * 24);
    EXPECT_EQ(grid->getCurrentRow(), 1);
    EXPECT_FALSE(button->isVisible());
    grid->verticalScrollBar()->setValue(0);
    EXPECT_TRUE(button->isVisible());
    EXPECT_EQ(button->geometry().bottom(), cellInForm().bottom());
}

// A form holding a grid and a list of And and Or for its cells to show.
struct FormWithList {
    // show is kept apart so that tests can attach the list to a cell before the form appears.
    FormWithList(int cols, int rows) {
        grid->setGeometry(0, 0, 400, 200);
        box->addItems({QStringLiteral("And"), QStringLiteral("Or")});
        grid->setColCount(cols);
        grid->setRowCount(rows);
    }
    void show() {
        form.show();
        (void)QTest::qWaitForWindowExposed(&form);
    }
    QWidget form;
    TovGrid* grid = new TovGrid(&form);
    QComboBox* box = new QComboBox(&form);
};

TEST(GridEditing, DropDownListCellTakesItsFirstItemWithoutAnEvent) {
    FormWithList f(2, 2);
    TovGrid* grid = f.grid;
    QComboBox* box = f.box;
    box->resize(80, 21);
    int events = 0;
    QObject::connect(grid, &TovGrid::OnCellChange, [&] { ++events; });
    grid->setCellEditor(1, 2, ceDDL);
    grid->setCellEditorControl(1, 2, box);
    EXPECT_EQ(grid->getDefaultRowHeight(), 24);
    EXPECT_EQ(grid->getRowHeights(1), 24);
    f.show();
    // Entering the cell shows the list and gives the empty cell the first item, "And", with no
    // OnCellChange.
    grid->MoveToCell(1, 2);
    EXPECT_TRUE(box->isVisible());
    EXPECT_TRUE(grid->getCellEditorVisible(1, 2));
    EXPECT_EQ(grid->getCells(1, 2), QStringLiteral("And"));
    EXPECT_EQ(grid->getCellDDLItemIndex(1, 2), 0);
    EXPECT_EQ(events, 0);
    box->setCurrentIndex(1);
    // The item chosen in the list is written to the cell when the current cell moves away, and the
    // list is hidden.
    grid->MoveToCell(2, 2);
    EXPECT_FALSE(box->isVisible());
    EXPECT_EQ(grid->getCells(1, 2), QStringLiteral("Or"));
    EXPECT_EQ(grid->getCellDDLItemIndex(1, 2), 1);
    EXPECT_FALSE(grid->getCellEditorVisible(1, 2));
}

// While the current cell shows its drop-down list, the list stands for the cell: the grid's
// clipboard keys pressed there act on the grid, as they would on the grid itself.
TEST(GridEditing, TheClipboardKeysOfTheCurrentCellsListActOnTheGrid) {
    FormWithList f(3, 3);
    TovGrid* grid = f.grid;
    QComboBox* box = f.box;
    grid->setColEditor(1, ceDDL);
    grid->setColEditorControl(1, box);
    f.show();
    grid->setFocus();
    grid->MoveToCell(2, 2);
    // The list stands for a grid only while it is shown for the grid's current cell.
    EXPECT_EQ(TovGrid::ofCurrentCellList(box), nullptr);
    grid->MoveToCell(1, 2);
    ASSERT_TRUE(box->isVisible());
    EXPECT_EQ(TovGrid::ofCurrentCellList(box), grid);

    QGuiApplication::clipboard()->setText(QStringLiteral("Or\tx\r\nAnd\ty\r\n"));
    // Ctrl+V on the list pastes the 2 by 2 block from the current cell (1,2).
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(grid->getCells(1, 2), QStringLiteral("Or"));
    EXPECT_EQ(grid->getCells(2, 2), QStringLiteral("x"));
    EXPECT_EQ(grid->getCells(1, 3), QStringLiteral("And"));
    EXPECT_EQ(grid->getCells(2, 3), QStringLiteral("y"));
    QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
    // Ctrl+C on the list copies only the current cell.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Or\r\n"));
    grid->setCells(3, 2, QStringLiteral("z"));
    QGuiApplication::clipboard()->setText(QStringLiteral("And\t\tw"));
    // Shift+Insert pastes "And", empties (2,2) through the empty middle field, and replaces "z"
    // with "w".
    QTest::keyClick(box, Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(grid->getCells(1, 2), QStringLiteral("And"));
    EXPECT_EQ(grid->getCells(3, 2), QStringLiteral("w"));

    // A disabled grid takes no key from it.
    grid->setEnabled(false);
    QGuiApplication::clipboard()->setText(QStringLiteral("Or"));
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    // With the grid disabled, Ctrl+V on the list leaves the cell as "And".
    EXPECT_EQ(grid->getCells(1, 2), QStringLiteral("And"));
}

} // namespace
