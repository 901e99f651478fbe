#include "ovDatePicker.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSignalBlocker>

#include <algorithm>

namespace {

constexpr Qt::KeyboardModifiers kCommandModifiers =
    Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

QDateTimeEdit::Section sectionOf(TDatePart part) {
    switch (part) {
    case TDatePart::Day:
        return QDateTimeEdit::DaySection;
    case TDatePart::Month:
        return QDateTimeEdit::MonthSection;
    case TDatePart::Year:
        break;
    }
    return QDateTimeEdit::YearSection;
}

// Text typed as characters (not a command key); Shift and the keypad may be held.
bool isTyping(const QKeyEvent* event) {
    const QString text = event->text();
    return !(event->modifiers() & kCommandModifiers) && !text.isEmpty() &&
           std::all_of(text.begin(), text.end(), [](QChar c) { return c.isPrint(); });
}

// A modifier pressed alone (Shift before a capital letter, Ctrl before Ctrl+V) is no move on.
bool isModifierKey(int key) {
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
        return true;
    default:
        return false;
    }
}

} // namespace

TovDatePicker::TovDatePicker(QWidget* parent) : QDateEdit(parent) {
    setLocale(QLocale::c());
    setDisplayFormat(QStringLiteral("dd-MMM-yyyy"));
    setCalendarPopup(true);
    // Typed keys never reach the field's own editing: the picker shows what is typed itself and
    // sets the date once it is taken. The text changes otherwise only through the field's context
    // menu, which must insert a pasted date as it stands (the spin box's validator would mix it
    // with the date shown), and is read when the menu closes.
    setKeyboardTracking(false);
    lineEdit()->setValidator(nullptr);
    lineEdit()->installEventFilter(this);
    // A date set from elsewhere replaces whatever is being typed.
    connect(this, &QDateTimeEdit::dateChanged, this, [this] {
        if (Typing.pending()) {
            Typing.cancel();
        }
    });
}

TDateBounds TovDatePicker::Bounds() const {
    return {minimumDate(), maximumDate()};
}

TDatePart TovDatePicker::CurrentPart() const {
    switch (currentSection()) {
    case MonthSection:
        return TDatePart::Month;
    case YearSection:
        return TDatePart::Year;
    default:
        return TDatePart::Day;
    }
}

bool TovDatePicker::WholeSelected() const {
    const QLineEdit* edit = lineEdit();
    return edit->hasSelectedText() && edit->selectedText().size() == edit->text().size();
}

void TovDatePicker::Apply(const TDateTyping::TStep& step) {
    if (step.Taken && *step.Taken != date()) {
        setDate(*step.Taken);
    }
    if (step.Refused) {
        QApplication::beep();
        Q_EMIT refused();
    }
}

void TovDatePicker::Type(const QString& text) {
    for (const QChar c : text) {
        const TDatePart part = Typing.pending() ? Typing.part() : CurrentPart();
        Apply(Typing.type(c, part, date(), Bounds(), WholeSelected()));
        ShowTyping();
    }
}

void TovDatePicker::Settle() {
    if (!Typing.pending()) {
        return;
    }
    const bool whole = Typing.whole();
    const TDateTyping::TStep step = Typing.settle(date(), Bounds());
    Apply(step);
    ShowDate();
    if (whole && step.Refused) {
        lineEdit()->selectAll(); // ready for the whole date to be typed again
    } else {
        SelectPart(Typing.part());
    }
}

void TovDatePicker::ShowTyping() {
    if (!Typing.pending()) {
        ShowDate();
        SelectPart(Typing.part());
        return;
    }
    // The spin box must not read the half-typed text as a date of its own.
    const QSignalBlocker blocker(lineEdit());
    lineEdit()->setText(Typing.text(date()));
    const auto [start, length] = Typing.selection(date());
    if (length > 0) {
        lineEdit()->setSelection(start + length, -length);
    } else {
        lineEdit()->setCursorPosition(start);
    }
}

void TovDatePicker::ShowDate() {
    const QSignalBlocker blocker(lineEdit());
    lineEdit()->setText(TDateTyping::format(date()));
}

void TovDatePicker::SelectPart(TDatePart part) {
    setSelectedSection(sectionOf(part));
}

void TovDatePicker::Paste(QClipboard::Mode mode) {
    const bool whole = WholeSelected();
    const TDatePart part = CurrentPart();
    Typing.cancel();
    Apply(TDateTyping::takeWhole(QGuiApplication::clipboard()->text(mode), Bounds()));
    ShowDate();
    if (whole) {
        lineEdit()->selectAll();
    } else {
        SelectPart(part);
    }
}

void TovDatePicker::SettleEditedText() {
    const QString shown = lineEdit()->text();
    if (Typing.pending() || shown == TDateTyping::format(date())) {
        return;
    }
    const TDatePart part = CurrentPart();
    Apply(TDateTyping::takeWhole(shown, Bounds()));
    ShowDate();
    SelectPart(part);
}

bool TovDatePicker::event(QEvent* event) {
    // A shortcut (Alt+P to process, Ctrl+S to save) acts on the date typed so far.
    if (event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->modifiers() & kCommandModifiers) && !isModifierKey(key->key())) {
            Settle();
        }
    }
    return QDateEdit::event(event);
}

bool TovDatePicker::eventFilter(QObject* watched, QEvent* event) {
    if (watched != lineEdit() || !isEnabled() || isReadOnly()) {
        return QDateEdit::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        // A click selects the part under the mouse; no text selection of the field's own.
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            Settle();
            SelectPart(
                TDateTyping::partAt(lineEdit()->cursorPositionAt(mouse->position().toPoint())));
        }
        return mouse->button() != Qt::RightButton;
    }
    case QEvent::MouseMove:
        return (static_cast<QMouseEvent*>(event)->buttons() & Qt::LeftButton) != 0;
    case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::MiddleButton) {
            if (QGuiApplication::clipboard()->supportsSelection()) {
                Paste(QClipboard::Selection);
            }
            return true;
        }
        return mouse->button() == Qt::LeftButton;
    }
    default:
        break;
    }
    return QDateEdit::eventFilter(watched, event);
}

void TovDatePicker::keyPressEvent(QKeyEvent* event) {
    if (isReadOnly() || isModifierKey(event->key())) {
        QDateEdit::keyPressEvent(event);
        return;
    }
    if (isTyping(event)) {
        Type(event->text());
        event->accept();
        return;
    }
    if (event->matches(QKeySequence::Paste)) {
        Paste(QClipboard::Clipboard);
        event->accept();
        return;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        Settle();
        lineEdit()->selectAll();
        event->accept();
        return;
    }
    const bool plain = !(event->modifiers() & (kCommandModifiers | Qt::ShiftModifier));
    switch (event->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        // Only what is being typed is erased: a date has no empty part.
        if (Typing.pending()) {
            Typing.erase();
            ShowTyping();
        }
        event->accept();
        return;
    case Qt::Key_Escape:
        if (Typing.pending()) {
            Typing.cancel();
            ShowTyping();
            event->accept();
            return;
        }
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter takes what was typed; the date itself is not changed by it.
        Settle();
        if (!WholeSelected()) {
            SelectPart(CurrentPart());
        }
        Q_EMIT editingFinished();
        event->ignore();
        return;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
        if (plain) {
            Settle();
            const TDatePart part = CurrentPart();
            switch (event->key()) {
            case Qt::Key_Left:
                SelectPart(part == TDatePart::Year ? TDatePart::Month : TDatePart::Day);
                break;
            case Qt::Key_Right:
                SelectPart(part == TDatePart::Day ? TDatePart::Month : TDatePart::Year);
                break;
            case Qt::Key_Home:
                SelectPart(TDatePart::Day);
                break;
            default:
                SelectPart(TDatePart::Year);
                break;
            }
            event->accept();
            return;
        }
        break;
    default:
        break;
    }
    Settle();
    QDateEdit::keyPressEvent(event);
    SettleEditedText();
}

void TovDatePicker::commitTyping() {
    Settle();
}

void TovDatePicker::focusOutEvent(QFocusEvent* event) {
    // Only a move to another control takes what is typed. The window losing the activation keeps
    // it for the user's return, and a closing window (which loses the activation last) must not
    // hand a date to a window half destroyed.
    if (event->reason() != Qt::ActiveWindowFocusReason) {
        Settle();
    }
    // A text edited in the field itself (the context menu's Paste, which may lose the window its
    // activation to the menu after the text is pasted) is taken or refused whole, before the spin
    // box reads it, which would mix it with the date shown.
    SettleEditedText();
    QDateEdit::focusOutEvent(event);
    if (Typing.pending()) {
        ShowTyping(); // the spin box shows its own date on leaving
    }
}

bool TovDatePicker::focusNextPrevChild(bool next) {
    Settle();
    return QDateEdit::focusNextPrevChild(next);
}

void TovDatePicker::mousePressEvent(QMouseEvent* event) {
    Settle();
    QDateEdit::mousePressEvent(event);
}

void TovDatePicker::wheelEvent(QWheelEvent* event) {
    Settle();
    QDateEdit::wheelEvent(event);
}

void TovDatePicker::contextMenuEvent(QContextMenuEvent* event) {
    Settle();
    // The menu's Paste replaces the whole date, and Copy copies it.
    lineEdit()->selectAll();
    QDateEdit::contextMenuEvent(event);
    SettleEditedText();
}

void TovDatePicker::inputMethodEvent(QInputMethodEvent* event) {
    if (!isReadOnly() && event->preeditString().isEmpty() && !event->commitString().isEmpty()) {
        Type(event->commitString());
        event->accept();
        return;
    }
    QDateEdit::inputMethodEvent(event);
}
