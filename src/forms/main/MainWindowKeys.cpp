/*
 * Turns key presses and the focused control into the main window's page steps, filter-list cell
 * moves and edit commands, and builds recent file menu captions. FilterListKeyMove and
 * PageStepOfKey only classify a key; StepPagesByKey takes key presses aimed at the tab widget or
 * anything inside it, turns Ctrl+Tab keys into a step and lets StepPages find the nearest enabled
 * page. CanRunEditCommand looks for a line edit first and a grid second under the focused widget.
 * RunEditCommand repeats that check first and acts only when it passes, so the command runs just
 * when its menu item would be enabled.
 */
#include "forms/main/MainWindowKeys.h"

#include "controls/ovGrid.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTabWidget>

#include <algorithm>

TFilterListKeyMove FilterListKeyMove(int key, Qt::KeyboardModifiers modifiers, bool moveOnReturn) {
    const bool shift = modifiers.testFlag(Qt::ShiftModifier);
    switch (key) {
    case Qt::Key_Tab:
        return shift ? TFilterListKeyMove::PrevCell : TFilterListKeyMove::NextCell;
    // Shift+Tab usually arrives as Key_Backtab, so it moves back even without a Shift flag.
    case Qt::Key_Backtab:
        return TFilterListKeyMove::PrevCell;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // With no move on Return, Enter gives None and keeps its default handling in the list.
        if (!moveOnReturn) {
            return TFilterListKeyMove::None;
        }
        return shift ? TFilterListKeyMove::PrevCell : TFilterListKeyMove::NextCell;
    default:
        return TFilterListKeyMove::None;
    }
}

int PageStepOfKey(int key, Qt::KeyboardModifiers modifiers) {
    // Ctrl is required and Alt or Meta rules the key out; Shift only chooses the direction.
    if (!modifiers.testFlag(Qt::ControlModifier) || modifiers.testFlag(Qt::AltModifier) ||
        modifiers.testFlag(Qt::MetaModifier)) {
        return 0;
    }
    if (key == Qt::Key_Backtab) {
        return -1;
    }
    if (key == Qt::Key_Tab) {
        return modifiers.testFlag(Qt::ShiftModifier) ? -1 : 1;
    }
    return 0;
}

bool StepPages(QTabWidget& pages, int step) {
    const int count = pages.count();
    if (step == 0 || count < 2) {
        return false;
    }
    // currentIndex is -1 when no page is current; counting then starts from page 0.
    const int current = std::max(0, pages.currentIndex());
    for (int distance = 1; distance < count; ++distance) {
        // The double modulo keeps the index in range for negative steps: count 4, current 0, step
        // -1, distance 1 gives ((0 - 1) % 4 + 4) % 4 = 3. distance stops below count, so the
        // current page itself is never chosen.
        const int page = ((current + step * distance) % count + count) % count;
        if (pages.isTabEnabled(page)) {
            pages.setCurrentIndex(page);
            return true;
        }
    }
    return false;
}

bool StepPagesByKey(QTabWidget& pages, QObject* receiver, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !receiver->isWidgetType()) {
        return false;
    }
    auto* widget = static_cast<QWidget*>(receiver);
    // Keys aimed at controls outside the pages are left alone.
    if (widget != &pages && !pages.isAncestorOf(widget)) {
        return false;
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    const int step = PageStepOfKey(key->key(), key->modifiers());
    if (step == 0) {
        return false;
    }
    // The key is consumed even when no other page is enabled, as StepPages's result is not
    // checked.
    StepPages(pages, step);
    return true;
}

namespace {

// The line edit of the focused control: itself, or an editable combo box's own edit.
QLineEdit* EditOf(QWidget* focus) {
    if (auto* edit = qobject_cast<QLineEdit*>(focus)) {
        return edit;
    }
    if (auto* combo = qobject_cast<QComboBox*>(focus)) {
        return combo->lineEdit();
    }
    return nullptr;
}

bool CanRunOnEdit(const QLineEdit& edit, TEditCommand command, bool clipboardHasText) {
    // A password is never handed to the clipboard.
    const bool selection = edit.hasSelectedText() && edit.echoMode() == QLineEdit::Normal;
    const bool writable = edit.isEnabled() && !edit.isReadOnly();
    switch (command) {
    case TEditCommand::Cut:
        return selection && writable;
    case TEditCommand::Copy:
        return selection;
    case TEditCommand::Paste:
        return writable && clipboardHasText;
    case TEditCommand::Undo:
        return writable && edit.isUndoAvailable();
    }
    // Reached only by a value outside the four named commands.
    return false;
}

// The grid of the focused control: itself, or the grid whose current cell it is the list of.
TovGrid* GridOf(QWidget* focus) {
    if (auto* grid = qobject_cast<TovGrid*>(focus)) {
        return grid;
    }
    return TovGrid::ofCurrentCellList(focus);
}

bool CanRunOnGrid(const TovGrid& grid, TEditCommand command, bool clipboardHasText) {
    switch (command) {
    case TEditCommand::Cut:
        return grid.CanChangeSelection();
    case TEditCommand::Copy:
        return grid.CanCopySelection();
    case TEditCommand::Paste:
        return grid.CanChangeSelection() && clipboardHasText;
    // Grids offer no undo, so Undo stays disabled while a grid has the focus.
    case TEditCommand::Undo:
        return false;
    }
    return false;
}

} // namespace

bool CanRunEditCommand(QWidget* focus, TEditCommand command, bool clipboardHasText) {
    // A line edit is tried before a grid, so the grid's in-place editor gets the line edit's
    // commands.
    if (QLineEdit* edit = EditOf(focus)) {
        return CanRunOnEdit(*edit, command, clipboardHasText);
    }
    if (const TovGrid* grid = GridOf(focus)) {
        return CanRunOnGrid(*grid, command, clipboardHasText);
    }
    return false;
}

bool RunEditCommand(QWidget* focus, TEditCommand command, bool clipboardHasText) {
    if (!CanRunEditCommand(focus, command, clipboardHasText)) {
        return false;
    }
    if (QLineEdit* edit = EditOf(focus)) {
        switch (command) {
        case TEditCommand::Cut:
            edit->cut();
            break;
        case TEditCommand::Copy:
            edit->copy();
            break;
        case TEditCommand::Paste:
            edit->paste();
            break;
        case TEditCommand::Undo:
            edit->undo();
            break;
        }
        return true;
    }
    // grid is not null here: the check above passed and the focus has no line edit.
    TovGrid* grid = GridOf(focus);
    switch (command) {
    case TEditCommand::Cut:
        grid->CutSelection();
        break;
    case TEditCommand::Copy:
        grid->CopySelection();
        break;
    case TEditCommand::Paste:
        grid->PasteSelection();
        break;
    case TEditCommand::Undo:
        break;
    }
    return true;
}

QString RecentFileMenuCaption(const QString& caption) {
    if (caption.isEmpty()) {
        return caption;
    }
    QString shown = caption;
    // Each "&" is doubled so the menu shows it as itself: "1 a&b" becomes "&1 a&&b".
    shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return QLatin1Char('&') + shown;
}
