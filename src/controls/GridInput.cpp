// Selection, moves and keyboard of the grid widget; the move rules are TovGridNavigation's.
#include "ovGrid.h"

#include "GridEditors.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QKeyEvent>

// ---- Selection ----

bool TovGrid::canSelect(int col, int row) const {
    // Coordinates are 1-based. Because the && checks run in order, Cells.cell is only read for
    // in-range coordinates, so column or row 0 and anything past the counts is never selectable,
    // whatever CanSelect says.
    return col >= 1 && row >= 1 && col <= Cells.colCount() && row <= Cells.rowCount() &&
           Cells.cell(col, row).CanSelect;
}

QRect TovGrid::cellOrArea(int col, int row) const {
    // Off-grid coordinates give a one-cell rect rather than reaching mergedArea, so (0,3) becomes
    // the 1x1 rect at (0,3).
    if (col < 1 || row < 1 || col > Cells.colCount() || row > Cells.rowCount()) {
        return QRect(QPoint(col, row), QPoint(col, row));
    }
    return Cells.mergedArea(col, row);
}

// A new navigation is built on each call from the current counts, MoveWrap and canSelect. The
// lambda captures this, so the object must not outlive the grid.
TovGridNavigation TovGrid::navigation() const {
    return TovGridNavigation(Cells.colCount(), Cells.rowCount(), MoveWrap,
                             [this](int col, int row) { return canSelect(col, row); });
}

// True for a 1x1 selection, or for a selection that is exactly one merged area starting at its
// top-left cell. A two-column range of unmerged cells is not single. Keyboard moves, paging,
// Delete, F2 and the clipboard keys all need a single selection.
bool TovGrid::isSingleSelection() const {
    if (Selection.left() < 1 || Selection.top() < 1) {
        return false;
    }
    if (Selection.width() == 1 && Selection.height() == 1) {
        return true;
    }
    const TGridCell& first = Cells.cell(Selection.left(), Selection.top());
    return first.MergeState == cmsTopLeft &&
           Cells.mergedArea(Selection.left(), Selection.top()) == Selection;
}

void TovGrid::setSelection(const QRect& rect, bool force) {
    // clipMerges runs before the equality check, so it runs on every call, including calls that
    // change nothing.
    Cells.clipMerges();
    if (!force && rect == Selection) {
        return;
    }
    endTyping();
    Selection = rect;
    repaintData();
    // Only the pointer gutter depends on the selection, since it draws its arrow at the current
    // row.
    if (Geometry.Settings.GutterKind == gkPointer) {
        repaintGutter();
    }
}

// Callers set CurrentCol and CurrentRow to the new cell first and pass in the old one. The order
// is: end typing, scroll, repaint the indicators, select the new cell or area, put away the old
// cell's editor, then emit.
void TovGrid::leaveCell(int oldCol, int oldRow) {
    endTyping();
    TypingBuffer.clear();
    SavedText.clear();
    // While BulkChange is set, paint returns at once, so scrolling does not draw. The old value is
    // restored rather than false, so a caller's own bulk change stays in effect.
    const bool held = BulkChange;
    BulkChange = true;
    scrollCellIntoView(CurrentCol, CurrentRow);
    BulkChange = held;
    if (ShowColIndicator && oldCol != CurrentCol) {
        repaintHeader();
    }
    if (ShowRowIndicator && oldRow != CurrentRow) {
        repaintGutter();
    }
    setSelection(cellOrArea(CurrentCol, CurrentRow), false);
    repaintAll();
    const bool moved = oldCol != CurrentCol || oldRow != CurrentRow;
    // The old position is range-checked before Cells.cell reads it, since it may lie outside the
    // grid, for example at column 0.
    if (moved && oldCol >= 1 && oldRow >= 1 && oldCol <= Cells.colCount() &&
        oldRow <= Cells.rowCount()) {
        TGridCell& old = Cells.cell(oldCol, oldRow);
        if (QWidget* control = editorControl(oldCol, oldRow)) {
            // For drop-downs, the combo's text and index are copied into the cell before the
            // control is hidden, so the chosen value outlasts the hide. Clearing EditorVisible
            // lets paintCell draw the cell's text again.
            switch (old.Editor) {
            case ceBtn:
            case ceBBtn:
                control->hide();
                break;
            case ceDD:
            case ceDDL:
                if (auto* box = qobject_cast<QComboBox*>(control)) {
                    old.Text = box->currentText();
                    old.DDLItemIndex = box->currentIndex();
                }
                control->hide();
                old.EditorVisible = false;
                break;
            case ceSBtn:
                if (auto* button = qobject_cast<QAbstractButton*>(control)) {
                    old.SBtnDown = button->isChecked();
                }
                control->hide();
                break;
            case ceNormal:
                break;
            }
        }
    }
    // The change signal fires only on a real move, whereas MoveToCell always emits OnSelectCell.
    if (moved) {
        Q_EMIT OnColRowChanged(CurrentCol, CurrentRow);
    }
}

// ---- Moves ----

void TovGrid::MoveToCell(int col, int row) {
    // Rejected or unselectable targets change nothing and emit nothing.
    if (badCell(col, row, 1, "ovGrid.MoveToCell") || !canSelect(col, row)) {
        return;
    }
    const int oldCol = CurrentCol, oldRow = CurrentRow;
    CurrentCol = col;
    CurrentRow = row;
    leaveCell(oldCol, oldRow);
    // Moving to the cell that is already current hides nothing in leaveCell, because moved is
    // false, but its editor is still shown here.
    ShowCellEditor(CurrentCol, CurrentRow);
    Q_EMIT OnSelectCell(col, row);
}

void TovGrid::MovePrevCell() {
    const QPoint target = navigation().moveTarget(
        MoveDown ? TGridMove::PrevRow : TGridMove::PrevCol, QPoint(CurrentCol, CurrentRow));
    MoveToCell(target.x(), target.y());
}

void TovGrid::MoveNextCell() {
    const QPoint target = navigation().moveTarget(
        MoveDown ? TGridMove::NextRow : TGridMove::NextCol, QPoint(CurrentCol, CurrentRow));
    MoveToCell(target.x(), target.y());
}

// Unlike MoveToCell, there is no badCell check, and nothing moves while the selection spans
// several cells. After Shift+Right, for example, arrow keys have no effect.
void TovGrid::keyboardMoveTo(QPoint target) {
    if (!canSelect(target.x(), target.y()) || !isSingleSelection()) {
        return;
    }
    const int oldCol = CurrentCol, oldRow = CurrentRow;
    CurrentCol = target.x();
    CurrentRow = target.y();
    leaveCell(oldCol, oldRow);
    ShowCellEditor(CurrentCol, CurrentRow);
    Q_EMIT OnSelectCell(target.x(), target.y());
}

void TovGrid::moveBy(TGridMove move) {
    keyboardMoveTo(navigation().moveTarget(move, QPoint(CurrentCol, CurrentRow)));
}

void TovGrid::pageMove(bool down) {
    if (!isSingleSelection()) {
        return;
    }
    // The page lookup is given Geometry and may scroll it, so VerPos is compared before and after
    // to decide whether the scroll bars and view need updating.
    const int before = Geometry.VerPos;
    const TovGridNavigation nav = navigation();
    const int row = down ? nav.pageDownRow(Geometry, CurrentCol, CurrentRow)
                         : nav.pageUpRow(Geometry, CurrentCol, CurrentRow);
    if (Geometry.VerPos != before) {
        updateScrollBars();
        repaintAll();
    }
    keyboardMoveTo(QPoint(CurrentCol, row));
}

// Shift+Left or Shift+Right grows or shrinks a one-row range. A new extension anchors at the
// current cell. Example: current (3,2), two Shift+Right presses put MovingEnd at (5,2) and select
// columns 3 to 5; one Shift+Left then selects 3 to 4.
void TovGrid::extendSelection(bool left) {
    if (!AllowSelectCells) {
        return;
    }
    if (!Extending) {
        Anchor = MovingEnd = QPoint(CurrentCol, CurrentRow);
    }
    const int next = MovingEnd.x() + (left ? -1 : 1);
    const bool possible = left ? MovingEnd.x() > 1 : MovingEnd.x() < Cells.colCount();
    if (possible && canSelect(next, MovingEnd.y())) {
        MovingEnd.setX(next);
        Extending = true;
        setSelection(QRect(QPoint(std::min(Anchor.x(), MovingEnd.x()), MovingEnd.y()),
                           QPoint(std::max(Anchor.x(), MovingEnd.x()), MovingEnd.y())),
                     false);
        scrollCellIntoView(MovingEnd.x(), MovingEnd.y());
    }
    // When a right press leaves both the anchor and the end in column 1, extension ends, so the
    // next press anchors again at the current cell.
    if (!left && Anchor.x() == 1 && MovingEnd.x() == 1) {
        Extending = false;
    }
}

// ---- Keyboard ----

namespace {

// The clipboard keys of the grid's key table. The grid takes them before any window-wide
// shortcut on the same keys (the main window's Cut, Copy and Paste).
bool isClipboardKey(int key, Qt::KeyboardModifiers mods) {
    // Ctrl is checked before Shift, so Ctrl+Shift+C also counts. Any combination with Alt or Meta
    // does not.
    if (mods.testFlag(Qt::AltModifier) || mods.testFlag(Qt::MetaModifier)) {
        return false;
    }
    if (mods.testFlag(Qt::ControlModifier)) {
        return key == Qt::Key_C || key == Qt::Key_Insert || key == Qt::Key_X || key == Qt::Key_V;
    }
    return mods.testFlag(Qt::ShiftModifier) && (key == Qt::Key_Insert || key == Qt::Key_Delete);
}

} // namespace

// Shift alone is allowed, so capitals count. Control-character text, such as that of Tab, does
// not.
bool TovGrid::isTypedCharacter(const QKeyEvent& event) {
    const Qt::KeyboardModifiers mods = event.modifiers();
    if (mods.testFlag(Qt::ControlModifier) || mods.testFlag(Qt::AltModifier) ||
        mods.testFlag(Qt::MetaModifier)) {
        return false;
    }
    const QString text = event.text();
    return !text.isEmpty() && !text.at(0).isNull() && text.at(0).category() != QChar::Other_Control;
}

// Accepting ShortcutOverride makes Qt send the key to keyPressEvent instead of firing a shortcut.
// The guard matches keyPressEvent's own guard.
bool TovGrid::event(QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride && GridEnabled && Cells.colCount() >= 1 &&
        Cells.rowCount() >= 1) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (isClipboardKey(key->key(), key->modifiers())) {
            event->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

bool TovGrid::eventFilter(QObject* watched, QEvent* event) {
    // The clipboard keys pressed in the current cell's drop-down list are the grid's, taken
    // before any window-wide shortcut as the grid's own are.
    const QEvent::Type type = event->type();
    // On KeyPress the grid runs the action itself and swallows the event, so the list never sees
    // the key.
    if ((type == QEvent::ShortcutOverride || type == QEvent::KeyPress) && GridEnabled &&
        watched->isWidgetType() && showsCurrentCellList(static_cast<QWidget*>(watched))) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (isClipboardKey(key->key(), key->modifiers())) {
            if (type == QEvent::KeyPress) {
                runClipboardKey(key->key(), key->modifiers());
            }
            event->accept();
            return true;
        }
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

// Copy needs only a single selection, while paste and cut also need a writable current cell.
// Shift+Insert pastes and Shift+Delete cuts.
void TovGrid::runClipboardKey(int key, Qt::KeyboardModifiers mods) {
    if (!isSingleSelection()) {
        return;
    }
    const bool writable =
        CurrentCol >= 0 && CurrentRow >= 0 && !Cells.cell(CurrentCol, CurrentRow).ReadOnly;
    if (mods.testFlag(Qt::ControlModifier)) {
        if (key == Qt::Key_C || key == Qt::Key_Insert) {
            CopySelection();
        } else if (writable && key == Qt::Key_V) {
            PasteSelection();
        } else if (writable && key == Qt::Key_X) {
            CutSelection();
        }
    } else if (writable && key == Qt::Key_Insert) {
        PasteSelection();
    } else if (writable && key == Qt::Key_Delete) {
        CutSelection();
    }
}

// Keys are handled in three passes: Ctrl, then Shift, then plain. A key not taken falls through to
// the next pass. Example: Ctrl+Left is not taken in the Ctrl pass, skips the Shift pass, and moves
// left in the plain pass.
void TovGrid::keyPressEvent(QKeyEvent* event) {
    if (!GridEnabled || Cells.colCount() < 1 || Cells.rowCount() < 1) {
        // Ignoring the key lets it go to the parent widget.
        event->ignore();
        return;
    }
    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool ctrl = mods.testFlag(Qt::ControlModifier);
    const bool shift = mods.testFlag(Qt::ShiftModifier);
    const int key = event->key();
    const bool single = isSingleSelection();
    const bool writable =
        CurrentCol >= 0 && CurrentRow >= 0 && !Cells.cell(CurrentCol, CurrentRow).ReadOnly;
    // Enter moves only when the grid moves on Return; otherwise it is left to the window (a
    // dialogue's default button).
    const bool enterMoves = MoveOnReturn && single;
    bool handled = false;
    if (ctrl) {
        handled = true;
        switch (key) {
        case Qt::Key_End:
            if (single) {
                if (const auto target = navigation().ctrlEndTarget()) {
                    keyboardMoveTo(*target);
                }
            }
            break;
        case Qt::Key_Home:
            if (single) {
                if (const auto target =
                        navigation().ctrlHomeTarget(QPoint(CurrentCol, CurrentRow))) {
                    keyboardMoveTo(*target);
                }
            }
            break;
        case Qt::Key_Insert:
        case Qt::Key_C:
        case Qt::Key_V:
        case Qt::Key_X:
            runClipboardKey(key, mods);
            break;
        case Qt::Key_Delete:
            if (single && writable) {
                ClearSelection();
            }
            break;
        // Ctrl+Space is taken and does nothing.
        case Qt::Key_Space:
            break;
        default:
            handled = false;
        }
    }
    if (!handled && shift) {
        handled = true;
        switch (key) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (enterMoves) {
                moveBy(MoveDown ? TGridMove::PrevRow : TGridMove::PrevCol);
            } else {
                handled = false;
            }
            break;
        case Qt::Key_Left:
        case Qt::Key_Right:
            extendSelection(key == Qt::Key_Left);
            break;
        case Qt::Key_Insert:
        case Qt::Key_Delete:
            runClipboardKey(key, mods);
            break;
        // These Shift keys are taken and do nothing, so there is no vertical extension.
        case Qt::Key_Space:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_End:
        case Qt::Key_Home:
        case Qt::Key_Up:
        case Qt::Key_Down:
            break;
        default:
            handled = false;
        }
    }
    if (!handled) {
        handled = true;
        switch (key) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Plain navigation keys end any extension, so the next Shift+arrow anchors again.
            Extending = false;
            if (enterMoves) {
                moveBy(MoveDown ? TGridMove::NextRow : TGridMove::NextCol);
            } else {
                handled = false;
            }
            break;
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            Extending = false;
            pageMove(key == Qt::Key_PageDown);
            break;
        case Qt::Key_End:
        case Qt::Key_Insert:
            Extending = false;
            break;
        case Qt::Key_Home:
            Extending = false;
            if (single) {
                if (const auto target = navigation().homeTarget(QPoint(CurrentCol, CurrentRow))) {
                    keyboardMoveTo(*target);
                }
            }
            break;
        case Qt::Key_Left:
        case Qt::Key_Up:
        case Qt::Key_Right:
        case Qt::Key_Down: {
            Extending = false;
            const TGridMove move = key == Qt::Key_Left    ? TGridMove::PrevCol
                                   : key == Qt::Key_Up    ? TGridMove::PrevRow
                                   : key == Qt::Key_Right ? TGridMove::NextCol
                                                          : TGridMove::NextRow;
            moveBy(move);
            break;
        }
        case Qt::Key_Delete:
            Extending = false;
            if (single && writable) {
                ClearSelection();
            }
            break;
        case Qt::Key_F2:
            Extending = false;
            if (single && writable) {
                // The cell is scrolled into view before the editor opens over it.
                scrollCellIntoView(CurrentCol, CurrentRow);
                openF2Editor();
            }
            break;
        default:
            handled = false;
        }
    }
    if (handled) {
        event->accept();
        return;
    }
    // Editing keys of direct typing; any other key is left to the window (Escape to a
    // dialogue's Cancel button, Enter to its default button, Alt to the mnemonics).
    const bool command = ctrl || mods.testFlag(Qt::AltModifier) || mods.testFlag(Qt::MetaModifier);
    bool typed = false;
    if (writable && !command) {
        if (key == Qt::Key_Backspace) {
            typeBackspace();
            typed = true;
        } else if (key == Qt::Key_Escape) {
            // Escape is taken only while the caret shows.
            if (CaretShown) {
                typeEscape();
                typed = true;
            }
        } else if (isTypedCharacter(*event)) {
            typeText(event->text());
            typed = true;
        }
    }
    // Untaken keys stay unaccepted and go on to the parent.
    event->setAccepted(typed);
}
