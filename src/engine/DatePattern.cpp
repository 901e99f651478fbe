/*
 * Turns date and time formats, Qt's format letters and the C library's strftime conversions, into
 * DatePattern element lists that the reading of dates walks in order. Both paths push into a
 * PatternBuilder. Fields go in as they appear, and literal text is folded and cut into words and
 * single marks. finish() then runs Finished, which decides which marks may be left out, widens the
 * digit counts of years, and sets the day/month order and the timed flag. WithoutWeekday and
 * WithoutTime mark the elements to drop and run Finished again on the rest, so every derived
 * pattern has these rules recomputed.
 */
#include "DatePattern.h"

#include "engine/DateNames.h"

#include <algorithm>

namespace engine {

namespace {

// Digit masks set bit n for a count of n digits, as DateElement::digits reads them: 0x3E below is
// bits 1 to 5, and 0x3FE is bits 1 to 9.
constexpr std::uint16_t kOneOrTwoDigits = (1u << 1) | (1u << 2);
constexpr std::uint16_t kTwoDigits = 1u << 2;
constexpr std::uint16_t kFourDigits = 1u << 4;
constexpr std::uint16_t kThreeDigits = 1u << 3;
constexpr std::uint16_t kOneToFiveDigits = 0x3E;
constexpr std::uint16_t kOneToNineDigits = 0x3FE;

// How deep the C library's conversions may name one another (%c naming %x naming ...).
constexpr int kDeepestExpansion = 4;

// Words and marks are the text a form writes around its fields; every other DateField is read as a
// value.
bool IsLiteral(DateField field) {
    return field == DateField::Word || field == DateField::Mark;
}

// Fields that belong to the calendar date; WithoutTime needs one of these, and Finished looks for
// the first of them.
bool IsDateField(DateField field) {
    switch (field) {
    case DateField::Day:
    case DateField::Month:
    case DateField::Year:
    case DateField::EraYear:
    case DateField::EraName:
    case DateField::MonthName:
    case DateField::Weekday:
        return true;
    default:
        return false;
    }
}

bool IsYear(DateField field) {
    return field == DateField::Year || field == DateField::EraYear;
}

// Gathers a pattern's elements; literal text is folded and cut into words and single marks.
class PatternBuilder {
public:
    // Stores the count both as `digits` and as `written`, so `written` keeps the format's own
    // counts after Finished widens `digits`.
    void field(DateField field, std::uint16_t digits = 0) {
        elements_.push_back({field, digits, digits, false, {}});
    }

    // White space only ends a word and adds no element. Letters, digits and combining marks build
    // a word, and any other character becomes its own Mark. For example, "г. " gives the word "г"
    // followed by the mark ".".
    void literal(QStringView text) {
        QString word;
        const auto endWord = [&] {
            if (!word.isEmpty()) {
                elements_.push_back({DateField::Word, 0, 0, false, word});
                word.clear();
            }
        };
        for (const QChar c : FoldedDateText(text)) {
            if (SeparatesDateParts(c)) {
                endWord();
            } else if (c.isLetterOrNumber() || c.isMark()) {
                word += c;
            } else {
                endWord();
                elements_.push_back({DateField::Mark, 0, 0, false, QString(c)});
            }
        }
        endWord();
    }

    // Rvalue-qualified because it moves the elements out; the builder is spent afterwards.
    std::optional<DatePattern> finish() && {
        DatePattern pattern;
        pattern.elements = std::move(elements_);
        return Finished(std::move(pattern));
    }

    static std::optional<DatePattern> Finished(DatePattern pattern) {
        std::vector<DateElement>& e = pattern.elements;
        // A form of literal text only, or an empty one, reads no date, so it gives no pattern.
        if (std::all_of(e.begin(), e.end(),
                        [](const DateElement& x) { return IsLiteral(x.field); })) {
            return std::nullopt;
        }
        // A mark between two numbers tells them apart and must be written, unless they are the
        // day and the year of a date that names its month; any other may be left out ("Mar 22
        // 2026" for "Mar 22, 2026").
        const bool named = pattern.has(DateField::MonthName);
        const auto dayAndYear = [](DateField a, DateField b) {
            const auto year = [](DateField f) {
                return f == DateField::Year || f == DateField::EraYear;
            };
            return (a == DateField::Day && year(b)) || (year(a) && b == DateField::Day);
        };
        for (std::size_t i = 0; i < e.size(); ++i) {
            if (e[i].field != DateField::Mark) {
                continue;
            }
            // The run of adjacent marks is skipped in both directions, so each mark in a run like
            // ". " is judged by the nearest non-mark elements. A Word stops the run, which makes a
            // mark beside a word optional.
            std::size_t before = i;
            while (before > 0 && e[before - 1].field == DateField::Mark) {
                --before;
            }
            std::size_t after = i + 1;
            while (after < e.size() && e[after].field == DateField::Mark) {
                ++after;
            }
            // The right operand runs only when the left is false, that is, when both neighbours
            // exist and are numbers, so the indexing there stays in range. For "dd.MM.yyyy" both
            // dots are required. In "MMM d, yyyy" the comma sits between Day and Year of a
            // named-month form, so it is optional.
            e[i].optional =
                !(before > 0 && after < e.size() && IsNumberField(e[before - 1].field) &&
                  IsNumberField(e[after].field)) ||
                (named && dayAndYear(e[before - 1].field, e[after].field));
        }
        // The weekday is skipped, so "Sun 2026-03-22" still counts as year first.
        const auto firstDateField = std::find_if(e.begin(), e.end(), [](const DateElement& x) {
            return IsDateField(x.field) && x.field != DateField::Weekday;
        });
        const bool yearFirst = firstDateField != e.end() && IsYear(firstDateField->field);
        // A year of four digits tells the year whole: a form that writes two reads it too. A
        // date of the locale written with numbers only, its year last, reads a year of two
        // digits where it writes four ("22.03.26" for "dd.MM.yyyy"); one written with its year
        // first reads the year as written, so that "31.12.25" is never the year 1931.
        for (DateElement& x : e) {
            // "yy" becomes two or four digits. Other Year fields get two digits added only in
            // numeric, year-last forms: "dd.MM.yyyy" ends with both bits set, while "yyyy-MM-dd"
            // keeps four only. EraYear is never widened.
            if (x.field == DateField::Year && x.digits == kTwoDigits) {
                x.digits = kTwoDigits | kFourDigits;
            } else if (x.field == DateField::Year && !named && !yearFirst) {
                x.digits |= kTwoDigits;
            }
        }
        // The order is set only for numeric, year-last forms that have both a day and a month;
        // otherwise it stays Either. The iterators compare positions, so "d.M.yyyy" gives
        // DayFirst.
        if (!named && !yearFirst && pattern.has(DateField::Day) && pattern.has(DateField::Month)) {
            const auto at = [&](DateField field) {
                return std::find_if(e.begin(), e.end(),
                                    [&](const DateElement& x) { return x.field == field; });
            };
            pattern.order = at(DateField::Day) < at(DateField::Month) ? DayMonthOrder::DayFirst
                                                                      : DayMonthOrder::MonthFirst;
        }
        // A form with any hour, or with the Time element FollowedByTime appends, writes its own
        // time.
        pattern.timed = pattern.has(DateField::Hour24) || pattern.has(DateField::Hour12) ||
                        pattern.has(DateField::Time);
        return pattern;
    }

    // Which of the eras' ways of writing their years %EY writes, and whether it wrote one.
    qsizetype eraYearFormat = 0;
    bool eraYearFormatUsed = false;

private:
    std::vector<DateElement> elements_;
};

// Appends the elements of one strftime format to `b`, flushing the gathered literal text before
// each conversion. It returns false if nesting passes kDeepestExpansion, if the format ends after
// '%', if a conversion is unknown, or if an expansion fails. Callers then discard the builder, so
// any partial elements never reach a pattern.
bool CompileStrftime(QStringView format, const StrftimeExpansions& x, PatternBuilder& b,
                     int depth) {
    if (depth > kDeepestExpansion) {
        return false;
    }
    // Expansions recurse into the same builder, so their elements land inline. An empty expansion
    // fails, which makes %r fail in a locale with no AM/PM format and drops the whole pattern.
    const auto expand = [&](const QString& other) {
        return !other.isEmpty() && CompileStrftime(other, x, b, depth + 1);
    };
    QString text;
    for (qsizetype i = 0; i < format.size(); ++i) {
        if (format[i] != u'%') {
            text += format[i];
            continue;
        }
        b.literal(text);
        text.clear();
        ++i;
        // Padding flags and field widths are skipped; the digit masks already allow either padded
        // or unpadded numbers.
        while (i < format.size() && QStringView(u"-_0^#").contains(format[i])) {
            ++i;
        }
        while (i < format.size() && format[i].isDigit()) {
            ++i;
        }
        bool era = false;
        // O is accepted and ignored; only E switches to the era forms.
        if (i < format.size() && (format[i] == u'E' || format[i] == u'O')) {
            era = format[i] == u'E';
            ++i;
        }
        if (i >= format.size()) {
            return false;
        }
        bool done = true;
        switch (format[i].unicode()) {
        case u'd':
        case u'e':
            b.field(DateField::Day, kOneOrTwoDigits);
            break;
        case u'm':
            b.field(DateField::Month, kOneOrTwoDigits);
            break;
        case u'y':
            if (era && x.eras) {
                b.field(DateField::EraYear, kOneToFiveDigits);
            } else {
                b.field(DateField::Year, kTwoDigits);
            }
            break;
        case u'Y':
            // With eras, %EY expands to the era year format chosen by `eraYearFormat`, and records
            // that it did so that StrftimePatterns tries the next one.
            if (era && x.eras && !x.eraYearFormats.isEmpty()) {
                b.eraYearFormatUsed = true;
                done = expand(x.eraYearFormats[std::min<qsizetype>(b.eraYearFormat,
                                                                   x.eraYearFormats.size() - 1)]);
            } else {
                b.field(DateField::Year, kFourDigits);
            }
            break;
        // Plain %C (the century) makes the format fail. The field is pushed before the check, but
        // the builder is then dropped.
        case u'C':
            done = era && x.eras;
            b.field(DateField::EraName);
            break;
        case u'b':
        case u'h':
        case u'B':
            b.field(DateField::MonthName);
            break;
        case u'a':
        case u'A':
            b.field(DateField::Weekday);
            break;
        case u'H':
        case u'k':
            b.field(DateField::Hour24, kOneOrTwoDigits);
            break;
        case u'I':
        case u'l':
            b.field(DateField::Hour12, kOneOrTwoDigits);
            break;
        case u'M':
            b.field(DateField::Minute, kOneOrTwoDigits);
            break;
        case u'S':
            b.field(DateField::Second, kOneOrTwoDigits);
            break;
        case u'p':
        case u'P':
            b.field(DateField::DayPeriod);
            break;
        case u'Z':
        case u'z':
            b.field(DateField::Zone);
            break;
        case u'T':
            done = expand(QStringLiteral("%H:%M:%S"));
            break;
        case u'R':
            done = expand(QStringLiteral("%H:%M"));
            break;
        case u'D':
            done = expand(QStringLiteral("%m/%d/%y"));
            break;
        case u'F':
            done = expand(QStringLiteral("%Y-%m-%d"));
            break;

        case u'r':
            done = expand(x.amPmTimeFormat);
            break;
        case u'x':
            done = expand(era && !x.eraDateFormat.isEmpty() ? x.eraDateFormat : x.dateFormat);
            break;
        case u'X':
            done = expand(era && !x.eraTimeFormat.isEmpty() ? x.eraTimeFormat : x.timeFormat);
            break;
        case u'c':
            done = expand(era && !x.eraDateTimeFormat.isEmpty() ? x.eraDateTimeFormat
                                                                : x.dateTimeFormat);
            break;
        // These write only white space, which separates parts anyway, so nothing is added.
        case u'n':
        case u't':
            break;
        // "%%" becomes a Mark element for '%'.
        case u'%':
            b.literal(u"%");
            break;
        // Conversions not listed here, such as the day of the year or week numbers, fail the whole
        // format.
        default:
            done = false;
        }
        if (!done) {
            return false;
        }
    }
    b.literal(text);
    return true;
}

// Removes the elements of `pattern` at the places `drop` marks, then finishes it again.
std::optional<DatePattern> Dropped(const DatePattern& pattern, const std::vector<bool>& drop) {
    // `drop` must have one entry per element. `written` survives unchanged, while the optional
    // marks, order and timed flag are recomputed for the elements that remain.
    DatePattern kept;
    for (std::size_t i = 0; i < pattern.elements.size(); ++i) {
        if (!drop[i]) {
            kept.elements.push_back(pattern.elements[i]);
        }
    }
    return PatternBuilder::Finished(std::move(kept));
}

} // namespace

// Finished uses this to find the marks that must stay between two numbers.
bool IsNumberField(DateField field) {
    switch (field) {
    case DateField::Day:
    case DateField::Month:
    case DateField::Year:
    case DateField::EraYear:
    case DateField::Hour24:
    case DateField::Hour12:
    case DateField::Minute:
    case DateField::Second:
    case DateField::Millis:
        return true;
    default:
        return false;
    }
}

// Day periods, zones, offsets and the appended Time count as time, so WithoutTime drops them with
// the hours.
bool IsTimeField(DateField field) {
    switch (field) {
    case DateField::Hour24:
    case DateField::Hour12:
    case DateField::Minute:
    case DateField::Second:
    case DateField::Millis:
    case DateField::DayPeriod:
    case DateField::Zone:
    case DateField::Offset:
    case DateField::Time:
        return true;
    default:
        return false;
    }
}

bool DatePattern::has(DateField field) const {
    return std::any_of(elements.begin(), elements.end(),
                       [field](const DateElement& e) { return e.field == field; });
}

// Each element gives its field as a letter, its digit mask as a letter plus its decimal value, '?'
// or '!' for optional, and its text, ended by U+0001. `order` and `timed` are not included; for
// patterns built here they follow from the elements.
QString DatePattern::key() const {
    QString key;
    for (const DateElement& e : elements) {
        key += QChar(char16_t(u'A' + char16_t(e.field)));
        key += QChar(char16_t(u'a' + e.digits % 26)) + QString::number(e.digits);
        key += e.optional ? u'?' : u'!';
        key += e.text;
        key += u'\u0001';
    }
    return key;
}

// A first pass looks for an unquoted 'a' or 'A'; every quote toggles the state, so "''" leaves it
// unchanged.
std::optional<DatePattern> QtFormatPattern(QStringView format) {
    // Qt writes the hour from 1 to 12 where the format names AM or PM.
    bool twelve = false;
    bool quoted = false;
    for (const QChar c : format) {
        quoted = c == u'\'' ? !quoted : quoted;
        twelve = twelve || (!quoted && (c == u'a' || c == u'A'));
    }
    PatternBuilder b;
    QString text;
    const auto field = [&](DateField f, std::uint16_t digits = 0) {
        b.literal(text);
        text.clear();
        b.field(f, digits);
    };
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format[i];
        // "''" is one literal apostrophe. An unclosed quote takes the rest of the format as
        // literal text.
        if (c == u'\'') {
            const qsizetype close = format.indexOf(u'\'', i + 1);
            if (close == i + 1) {
                text += u'\'';
                i += 2;
                continue;
            }
            const qsizetype end = close < 0 ? format.size() : close;
            text += format.mid(i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        qsizetype repeat = 1;
        // Counts the run of the same letter; each case takes as much of the run as its longest
        // form, and the rest is read again as a new run.
        while (i + repeat < format.size() && format[i + repeat] == c) {
            ++repeat;
        }
        qsizetype used = 1;
        switch (c.unicode()) {
        // "d" and "dd" give the day, and "ddd" and "dddd" the weekday. A run of five gives a
        // weekday followed by a day.
        case u'd':
            used = std::min<qsizetype>(repeat, 4);
            field(used <= 2 ? DateField::Day : DateField::Weekday, kOneOrTwoDigits);
            break;
        case u'M':
            used = std::min<qsizetype>(repeat, 4);
            field(used <= 2 ? DateField::Month : DateField::MonthName, kOneOrTwoDigits);
            break;
        case u'y':
            // A lone 'y' is literal text. "yyy" gives a two-digit year followed by a literal 'y'.
            used = repeat >= 4 ? 4 : repeat >= 2 ? 2 : 1;
            if (used == 1) {
                text += c;
            } else {
                field(DateField::Year, used == 4 ? kFourDigits : kTwoDigits);
            }
            break;
        case u'h':
        case u'H':
            used = std::min<qsizetype>(repeat, 2);
            // 'h' reads 1 to 12 only when the format names AM or PM; 'H' always reads 0 to 23.
            field(c == u'h' && twelve ? DateField::Hour12 : DateField::Hour24, kOneOrTwoDigits);
            break;
        case u'm':
            used = std::min<qsizetype>(repeat, 2);
            field(DateField::Minute, kOneOrTwoDigits);
            break;
        case u's':
            used = std::min<qsizetype>(repeat, 2);
            field(DateField::Second, kOneOrTwoDigits);
            break;
        case u'z':
            // "zzz" writes three digits; the fraction of the seconds the forms every locale
            // reads take is written "z": any length up to nine digits.
            used = repeat >= 3 ? 3 : 1;
            field(DateField::Millis, used == 3 ? kThreeDigits : kOneToNineDigits);
            break;
        case u'a':
        case u'A':
            // "ap" or "AP" consumes two characters. A lone 'a' consumes one, and both give a
            // DayPeriod.
            used =
                i + 1 < format.size() && (format[i + 1] == u'p' || format[i + 1] == u'P') ? 2 : 1;
            field(DateField::DayPeriod);
            break;
        // Any run of 't' is a single zone field.
        case u't':
            used = repeat;
            field(DateField::Zone);
            break;
        // Punctuation and letters with no meaning here are kept as literal text, folded later by
        // literal().
        default:
            used = repeat;
            text += format.mid(i, repeat);
        }
        i += used;
    }
    b.literal(text);
    return std::move(b).finish();
}

// Each pass compiles the whole format with the next era year format and stops when compiling
// fails, when %EY was not used, or after the last format. With two era year formats this gives two
// patterns. A pass whose finish() gives nothing is skipped.
std::vector<DatePattern> StrftimePatterns(QStringView format, const StrftimeExpansions& expand) {
    std::vector<DatePattern> patterns;
    for (qsizetype variant = 0;; ++variant) {
        PatternBuilder b;
        b.eraYearFormat = variant;
        if (!CompileStrftime(format, expand, b, 0)) {
            break;
        }
        const bool more = b.eraYearFormatUsed && variant + 1 < expand.eraYearFormats.size();
        if (std::optional<DatePattern> p = std::move(b).finish()) {
            patterns.push_back(std::move(*p));
        }
        if (!more) {
            break;
        }
    }
    return patterns;
}

// One pass with the first era year format, for formats that are not expected to write %EY.
std::optional<DatePattern> StrftimePattern(QStringView format, const StrftimeExpansions& expand) {
    PatternBuilder b;
    if (!CompileStrftime(format, expand, b, 0)) {
        return std::nullopt;
    }
    return std::move(b).finish();
}

// Only the first weekday is removed. When it sits between fields, only the weekday goes; Finished
// then makes the marks around it optional unless they stand between two numbers.
std::optional<DatePattern> WithoutWeekday(const DatePattern& pattern) {
    const std::vector<DateElement>& e = pattern.elements;
    const auto weekday = std::find_if(
        e.begin(), e.end(), [](const DateElement& x) { return x.field == DateField::Weekday; });
    if (weekday == e.end()) {
        return std::nullopt;
    }
    const std::size_t w = std::size_t(weekday - e.begin());
    std::vector<bool> drop(e.size(), false);
    drop[w] = true;
    const auto fieldBefore =
        std::any_of(e.begin(), weekday, [](const DateElement& x) { return !IsLiteral(x.field); });
    const auto fieldAfter =
        std::any_of(weekday + 1, e.end(), [](const DateElement& x) { return !IsLiteral(x.field); });
    if (!fieldBefore) {
        // A weekday that opens the date takes the words and marks up to the next field with it
        // ("søndag den ").
        for (std::size_t i = 0; i < e.size() && (i <= w || IsLiteral(e[i].field)); ++i) {
            drop[i] = true;
        }
    } else if (!fieldAfter) {
        // One that closes it takes what follows it; the marks before it may be left out as any
        // mark but one between two numbers.
        std::fill(drop.begin() + std::ptrdiff_t(w), drop.end(), true);
    }
    return Dropped(pattern, drop);
}

// A literal between a time field and the end, or between two time fields, goes with the time; so
// does a literal with no field on either side.
std::optional<DatePattern> WithoutTime(const DatePattern& pattern) {
    const std::vector<DateElement>& e = pattern.elements;
    const bool date =
        std::any_of(e.begin(), e.end(), [](const DateElement& x) { return IsDateField(x.field); });
    const bool time =
        std::any_of(e.begin(), e.end(), [](const DateElement& x) { return IsTimeField(x.field); });
    if (!date || !time) {
        return std::nullopt;
    }
    std::vector<bool> drop(e.size(), false);
    for (std::size_t i = 0; i < e.size(); ++i) {
        if (IsTimeField(e[i].field)) {
            drop[i] = true;
            continue;
        }
        if (!IsLiteral(e[i].field)) {
            continue;
        }
        // A literal goes with the time when the fields on both sides are the time's or there
        // are none; one between the date and the time stays with the date ("日" in "d日 H時",
        // ")" in "(%a) %r").
        std::size_t before = i;
        while (before > 0 && IsLiteral(e[before - 1].field)) {
            --before;
        }
        std::size_t after = i + 1;
        while (after < e.size() && IsLiteral(e[after].field)) {
            ++after;
        }
        // In "d日 H時", "日" follows Day and stays, while "時" follows Hour24 and ends the form, so it
        // is dropped.
        const bool timeBefore = before == 0 || IsTimeField(e[before - 1].field);
        const bool timeAfter = after == e.size() || IsTimeField(e[after].field);
        drop[i] = timeBefore && timeAfter;
    }
    return Dropped(pattern, drop);
}

// Appends Time without running Finished: no mark is added, so the order and optional marks stay as
// they were, and timed is set by hand.
DatePattern FollowedByTime(DatePattern pattern) {
    pattern.elements.push_back({DateField::Time, 0, 0, false, {}});
    pattern.timed = true;
    return pattern;
}

} // namespace engine
