/*
 * Calls the keyboard helpers of the main window directly, without a main window. The helpers cover
 * which key moves between filter-list cells, how Ctrl+Tab steps a tab widget past disabled pages,
 * how a recent-file caption becomes a numbered accelerator, and which edit commands the focused
 * control allows. Each test walks a table of inputs and expected results and names the failing row
 * in its message. The last test also runs a paste through a grid's cell list, checking that the
 * list passes the command to its grid.
 */
#include "forms/main/MainWindowKeys.h"
#include "controls/ovGrid.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <gtest/gtest.h>
#include <utility>

namespace {

TEST(MainWindowKeys, DialogKeysInTheFilterListsMoveBetweenCells) {
    using M = TFilterListKeyMove;
    // moveOnReturn decides only whether Return and Enter move. Tab and Backtab move regardless,
    // Shift turns any move backwards, and Escape or a letter never moves.
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        bool moveOnReturn;
        M move;
    } cases[] = {
        {Qt::Key_Tab, Qt::NoModifier, false, M::NextCell},
        {Qt::Key_Tab, Qt::ShiftModifier, false, M::PrevCell},
        {Qt::Key_Backtab, Qt::ShiftModifier, false, M::PrevCell},
        {Qt::Key_Return, Qt::NoModifier, true, M::NextCell},
        {Qt::Key_Enter, Qt::ShiftModifier, true, M::PrevCell},
        {Qt::Key_Return, Qt::NoModifier, false, M::None},
        {Qt::Key_Escape, Qt::NoModifier, true, M::None},
        {Qt::Key_A, Qt::NoModifier, true, M::None},
    };
    for (const auto& c : cases) {
        // Key codes are printed in hex, where Qt's special keys such as 0x01000001 are easier to
        // read.
        EXPECT_EQ(FilterListKeyMove(c.key, c.modifiers, c.moveOnReturn), c.move)
            << std::hex << c.key << " shift " << c.modifiers.testFlag(Qt::ShiftModifier)
            << " moveOnReturn " << c.moveOnReturn;
    }
}

TEST(MainWindowKeys, CtrlTabStepsThePagesRoundTheEndsAndPastDisabledOnes) {
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        // A step of 1 is forward, -1 is backwards and 0 means the key does not change pages.
        // Ctrl+Backtab without Shift still goes back, while Ctrl+Alt+Tab and Ctrl+PageDown do
        // nothing.
        int step;
    } keys[] = {
        {Qt::Key_Tab, Qt::ControlModifier, 1},
        {Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier, -1},
        {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, -1},
        {Qt::Key_Backtab, Qt::ControlModifier, -1},
        {Qt::Key_Tab, Qt::NoModifier, 0},
        {Qt::Key_Backtab, Qt::ShiftModifier, 0},
        {Qt::Key_Tab, Qt::ControlModifier | Qt::AltModifier, 0},
        {Qt::Key_PageDown, Qt::ControlModifier, 0},
    };
    for (const auto& c : keys) {
        EXPECT_EQ(PageStepOfKey(c.key, c.modifiers), c.step)
            << std::hex << c.key << " modifiers " << c.modifiers.toInt();
    }

    QTabWidget pages;
    for (int i = 0; i < 4; ++i) {
        pages.addTab(new QWidget(&pages), QString::number(i));
    }
    // Four pages with page 2 disabled. The table shows 1 forward skipping to 3, 3 forward wrapping
    // to 0, 0 back wrapping to 3, and 3 back skipping 2 to land on 1.
    pages.setTabEnabled(2, false);
    const struct {
        int from;
        int step;
        int to;
    } steps[] = {{0, 1, 1}, {1, 1, 3}, {3, 1, 0}, {0, -1, 3}, {3, -1, 1}};
    for (const auto& c : steps) {
        pages.setCurrentIndex(c.from);
        EXPECT_TRUE(StepPages(pages, c.step));
        EXPECT_EQ(pages.currentIndex(), c.to) << c.from << " step " << c.step;
    }
    // With pages 1 to 3 disabled only page 0 is left, so the step reports false and page 0 stays
    // current.
    for (int i : {1, 3}) {
        pages.setTabEnabled(i, false);
    }
    pages.setCurrentIndex(0);
    EXPECT_FALSE(StepPages(pages, 1)) << "no other page to show";
    EXPECT_EQ(pages.currentIndex(), 0);
}

TEST(MainWindowKeys, RecentFilesAreNumberedAcceleratorsAndShowTheirPathAsItIs) {
    // An empty caption stays empty. The leading number gains an '&' to become the accelerator, and
    // each '&' in the path is doubled, so "R&D" shows as "R&&D".
    const struct {
        const char* caption;
        const char* shown;
    } cases[] = {
        {"", ""},
        {"1 /home/plans/site.krvc", "&1 /home/plans/site.krvc"},
        {"9 /home/R&D/a&b.krvc", "&9 /home/R&&D/a&&b.krvc"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RecentFileMenuCaption(QString::fromUtf8(c.caption)), QString::fromUtf8(c.shown))
            << c.caption;
    }
}

TEST(MainWindowKeys, EditCommandsFollowWhatTheFocusedControlCanTake) {
    QLineEdit selected(QStringLiteral("text"));
    // These controls are never shown. Each line edit is set up in one state: with a selection,
    // without one, read-only, password or just typed into.
    selected.selectAll();
    QLineEdit unselected(QStringLiteral("text"));
    QLineEdit readOnly(QStringLiteral("text"));
    readOnly.setReadOnly(true);
    readOnly.selectAll();
    QLineEdit password(QStringLiteral("secret"));
    password.setEchoMode(QLineEdit::Password);
    password.selectAll();
    QLineEdit typed;
    typed.insert(QStringLiteral("x"));
    QComboBox editableCombo;
    editableCombo.setEditable(true);
    editableCombo.setEditText(QStringLiteral("combo"));
    editableCombo.lineEdit()->selectAll();
    QComboBox listCombo;
    TovGrid grid;
    grid.setColCount(2);
    grid.setRowCount(1);
    // The two grids mark different columns read-only. The writable and read-only expectations
    // below both rely on (1,1) being the current cell.
    grid.setCellReadOnly(2, 1, true);
    TovGrid readOnlyCell;
    readOnlyCell.setColCount(2);
    readOnlyCell.setRowCount(1);
    readOnlyCell.setCellReadOnly(1, 1, true);
    QPushButton button;
    // A grid whose current cell shows its drop-down list.
    QWidget form;
    auto* listed = new TovGrid(&form);
    listed->setGeometry(0, 0, 300, 120);
    listed->setColCount(2);
    listed->setRowCount(2);
    auto* cellList = new QComboBox(&form);
    cellList->addItems({QStringLiteral("And"), QStringLiteral("Or")});
    listed->setCellEditor(1, 2, ceDDL);
    listed->setCellEditorControl(1, 2, cellList);
    form.show();
    listed->MoveToCell(1, 2);
    ASSERT_TRUE(cellList->isVisible());

    using C = TEditCommand;
    const struct {
        const char* name;
        QWidget* focus;
        bool clipboardHasText;
        const char* commands;
    } cases[] = {
        {"edit with a selection", &selected, true, "Cut Copy Paste"},
        {"edit with a selection, empty clipboard", &selected, false, "Cut Copy"},
        {"edit without a selection", &unselected, true, "Paste"},
        {"read-only edit", &readOnly, true, "Copy"},
        {"password edit", &password, true, "Paste"},
        {"edit after typing", &typed, false, "Undo"},
        {"editable combo box", &editableCombo, true, "Cut Copy Paste"},
        {"drop-down list", &listCombo, true, ""},
        {"the list of a grid's current cell", cellList, true, "Cut Copy Paste"},
        {"grid on a writable cell", &grid, true, "Cut Copy Paste"},
        {"grid, empty clipboard", &grid, false, "Cut Copy"},
        {"grid on a read-only cell", &readOnlyCell, true, "Copy"},
        {"button", &button, true, ""},
        {"no focus", nullptr, true, ""},
    };
    // Listed in the order the expected strings use, so the joined names compare directly, for
    // example "Cut Copy Paste".
    const std::pair<C, const char*> commands[] = {
        {C::Cut, "Cut"}, {C::Copy, "Copy"}, {C::Paste, "Paste"}, {C::Undo, "Undo"}};
    for (const auto& c : cases) {
        QStringList enabled;
        for (const auto& [command, name] : commands) {
            if (CanRunEditCommand(c.focus, command, c.clipboardHasText)) {
                enabled << QString::fromLatin1(name);
            }
        }
        EXPECT_EQ(enabled.join(QLatin1Char(' ')), QString::fromLatin1(c.commands)) << c.name;
    }
    // The list's commands run on its grid: a whole row pasted from the list's cell.
    QGuiApplication::clipboard()->setText(QStringLiteral("Or\tB"));
    EXPECT_TRUE(RunEditCommand(cellList, C::Paste, true));
    EXPECT_EQ(listed->getCells(1, 2), QStringLiteral("Or"));
    EXPECT_EQ(listed->getCells(2, 2), QStringLiteral("B"));
    // Once the current cell has moved off (1,2), the list stands for no cell and Paste through it
    // is refused.
    listed->MoveToCell(2, 2);
    EXPECT_FALSE(CanRunEditCommand(cellList, C::Paste, true)) << "a list no cell shows";
}

} // namespace
