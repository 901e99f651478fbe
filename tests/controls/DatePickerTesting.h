#pragma once

// Reaching the parts of a date picker's field as a user's mouse does, for the picker's tests and
// those of the windows that hold one.
#include "controls/DateTyping.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QTest>

#include <optional>
#include <variant>
#include <vector>

namespace datepickertest {

inline QLineEdit* fieldOf(const QDateEdit* picker) {
    return picker->findChild<QLineEdit*>();
}

// A point over the middle of a part of the shown date, in the field's coordinates.
inline QPoint pointOf(const QDateEdit* picker, TDatePart part) {
    QLineEdit* field = fieldOf(picker);
    const auto [start, length] = TDateTyping::spanOf(part);
    const int inside = start + length / 2;
    const int y = field->height() / 2;
    int first = -1;
    int last = -1;
    for (int x = 0; x < field->width(); ++x) {
        if (field->cursorPositionAt(QPoint(x, y)) == inside) {
            first = first < 0 ? x : first;
            last = x;
        }
    }
    return QPoint((first + last) / 2, y);
}

inline void clickPart(QDateEdit* picker, TDatePart part) {
    QTest::mouseClick(fieldOf(picker), Qt::LeftButton, Qt::NoModifier, pointOf(picker, part));
}

// A key or the characters of a text, typed into the picker in turn.
using Step = std::variant<const char*, Qt::Key>;

inline void play(QDateEdit* picker, const std::vector<Step>& steps) {
    for (const Step& step : steps) {
        if (const auto* text = std::get_if<const char*>(&step)) {
            QTest::keyClicks(picker, QString::fromUtf8(*text));
        } else {
            QTest::keyClick(picker, std::get<Qt::Key>(step));
        }
    }
}

// A click on the part, or on the day and then Ctrl+A for the whole text (none).
inline void select(QDateEdit* picker, std::optional<TDatePart> part) {
    clickPart(picker, part.value_or(TDatePart::Day));
    if (!part) {
        QTest::keyClick(picker, Qt::Key_A, Qt::ControlModifier);
    }
}

} // namespace datepickertest
