#pragma once

#include "DateTyping.h"

#include <QClipboard>
#include <QDateEdit>

// A date picker showing dd-MMM-yyyy in the C locale, with a calendar pop-up, that takes a date
// as the desktop's date pickers do: a click on a part selects it; digits (or a month's letters)
// typed replace it; Up and Down step it; Left, Right, Tab and the separators move between the
// parts; a whole date typed over the selected text or pasted is taken. An impossible date is
// refused with a beep and the date held is kept. dateChanged comes once for each date taken.
class TovDatePicker : public QDateEdit {
    Q_OBJECT

public:
    explicit TovDatePicker(QWidget* parent = nullptr);

    // Takes what is typed and not yet taken, or refuses it, as moving out of the field does; for
    // a window that reads the date while the field keeps the focus (a toolbar's command).
    void commitTyping();

Q_SIGNALS:
    // A key, a typed date or a pasted text was refused; the date held stays.
    void refused();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    TDateBounds Bounds() const;
    TDatePart CurrentPart() const;
    bool WholeSelected() const;
    // Takes a new date (dateChanged only when it differs) and sounds a refusal.
    void Apply(const TDateTyping::TStep& step);
    void Type(const QString& text);
    // What is typed and not yet taken is taken or refused; the field shows the date again.
    void Settle();
    // Shows what is typed, or the date with the current part selected.
    void ShowTyping();
    void ShowDate();
    void SelectPart(TDatePart part);
    // A whole date from the clipboard replaces the date; anything else is refused.
    void Paste(QClipboard::Mode mode);
    // The field's text after an edit of the text itself (the context menu's commands, input
    // methods): a whole date is taken, anything else refused.
    void SettleEditedText();

    TDateTyping Typing;
};
