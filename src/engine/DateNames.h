#pragma once

#include <QHash>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <vector>

namespace engine {

// A text as the reading of dates compares it: letter case folded as the locale's own rules fold
// it (Turkish dotted and dotless i alike, Greek capitals without their accents), typographic
// apostrophes as plain ones, full-width digits, letters and marks as their plain forms
// ("２０２６／"), the invisible marks of writing direction left out.
QString FoldedDateText(QStringView text);

// Whether a character of a folded text only separates the parts of a date.
inline bool SeparatesDateParts(QChar c) {
    return c.isSpace();
}

// The kinds of words a date names.
enum class DateWord : std::uint8_t { Month, Weekday, DayPeriod, Era };

// The month names, weekday names, day periods ("AM", "오후", "μ.μ.") and era names of one locale,
// folded, found at a place in a folded text. A name reads with or without its final abbreviation
// mark ("janv." and "janv", "Mar" and "Mar."), white space inside it optional ("tháng 3", "a.
// m."). A name two values share is neither's, unless one of them ranks before the other: the
// locale's own names before English ones. No form writes the one-letter names of Qt's narrow
// format: none is read.
class DateNames {
public:
    enum Rank : std::uint8_t { Own, English };

    void add(DateWord kind, const QString& name, int value, Rank rank);

    // Calls `found(value, end, name)` for each name of `kind` written at `at` in `folded` (white
    // space before it already passed), longest first, until it returns true; returns whether it
    // did. `name` tells the name for stem().
    template <class Found>
    bool find(DateWord kind, QStringView folded, qsizetype at, Found&& found) const {
        if (at >= folded.size()) {
            return false;
        }
        const auto bucket = first_.constFind(key(kind, folded[at].unicode()));
        if (bucket == first_.constEnd()) {
            return false;
        }
        for (const int index : *bucket) {
            const Entry& e = entries_[std::size_t(index)];
            if (e.value < 0) {
                continue;
            }
            const qsizetype end = matchEnd(e.stem, folded, at);
            if (end >= 0 && found(e.value, end, index)) {
                return true;
            }
        }
        return false;
    }

    // A name as found, folded, without its abbreviation mark.
    const QString& stem(int name) const { return entries_[std::size_t(name)].stem; }
    // The first name of `kind` the locale has for `value`, for writing it; empty for none.
    QString nameOf(DateWord kind, int value) const;

private:
    struct Entry {
        QString stem;
        DateWord kind;
        int value; // -1: a name two values of one rank share
        Rank rank;
    };
    static std::uint32_t key(DateWord kind, char16_t c) { return (std::uint32_t(kind) << 16) | c; }
    static qsizetype matchEnd(const QString& stem, QStringView folded, qsizetype at);

    std::vector<Entry> entries_;
    QHash<std::uint32_t, std::vector<int>> first_; // entries by kind and first character
};

} // namespace engine
