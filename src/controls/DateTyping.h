#pragma once

#include <QDate>
#include <QString>

#include <optional>
#include <utility>

// The parts of a date shown as dd-MMM-yyyy, in their order.
enum class TDatePart { Day, Month, Year };

// The earliest and latest date a picker may hold.
struct TDateBounds {
    QDate Minimum;
    QDate Maximum;
};

// What a date picker makes of the keys typed into it, as the desktop's date pickers do: digits
// (or a month's letters) typed into a part replace it and are taken once the part is complete or
// the user moves on; a whole date typed over the selected text is taken once it reads as one. An
// impossible date is refused and the date held is kept. It holds only what is being typed; the
// date itself stays with the picker.
class TDateTyping {
public:
    // What a key did: Taken is the date to hold from now on; Refused says that the key or what
    // was typed was refused (the date held stays).
    struct TStep {
        std::optional<QDate> Taken;
        bool Refused = false;
    };

    // A date in the shown form, "dd-MMM-yyyy" with the C locale's month names.
    static QString format(const QDate& date);
    // A whole date in the shown form (a one-digit day and any case of the month allowed, spaces
    // around ignored); none when the text is not one or names no real day.
    static std::optional<QDate> parse(const QString& text);
    // The part at a cursor position of the shown form, and a part's start and length in it.
    static TDatePart partAt(int position);
    static std::pair<int, int> spanOf(TDatePart part);
    // A whole date given at once (pasted, or the field's edited text): taken when it reads as a
    // date within the bounds, else refused.
    static TStep takeWhole(const QString& text, const TDateBounds& bounds);

    // A character typed while `part` of `shown` is current; `wholeSelected`: all of the text is
    // selected, so what is typed replaces the whole date.
    TStep type(QChar c, TDatePart part, const QDate& shown, const TDateBounds& bounds,
               bool wholeSelected);
    // Backspace: the last character typed goes.
    void erase();
    // The user moves on (another part, Enter, leaving the field): what was typed is taken or
    // refused.
    TStep settle(const QDate& shown, const TDateBounds& bounds);
    // Escape, or a date set from elsewhere: what was typed is dropped.
    void cancel();

    // Something typed is not yet taken.
    bool pending() const { return Whole || !Typed.isEmpty(); }
    // The whole text is being typed.
    bool whole() const { return Whole; }
    // The part typed into; after a completed part, the part that follows it.
    TDatePart part() const { return Part; }
    // What the field shows while typing, and the selected span in it (start, length; length 0
    // puts the cursor at start).
    QString text(const QDate& shown) const;
    std::pair<int, int> selection(const QDate& shown) const;

private:
    TStep typeWhole(QChar c, const TDateBounds& bounds);
    TStep typeDigit(QChar c, const QDate& shown, const TDateBounds& bounds);
    TStep typeLetter(QChar c, const QDate& shown, const TDateBounds& bounds);
    TStep typeSeparator(const QDate& shown, const TDateBounds& bounds);
    // The typed part is complete: no further digit could belong to it.
    bool complete() const;
    // Takes the typed characters into the part and moves on to the next part when asked.
    TStep take(const QDate& shown, const TDateBounds& bounds, bool advance);
    // The date with the part's typed value; none when it names no real day.
    std::optional<QDate> typedDate(const QDate& shown) const;
    QString partText(TDatePart part, const QDate& shown) const;

    TDatePart Part = TDatePart::Day;
    QString Typed; // the characters typed into the part, or the whole text
    bool Whole = false;
    // The part was reached by completing the one before: a separator typed now is skipped.
    bool Arrived = false;
};
