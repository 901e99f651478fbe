#include "DateForms.h"

#include <QDateTime>
#include <QTime>

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// The first year of the calendar read.
constexpr int kCalendarFirstYear = 1900;

// No time of day in the forms every locale reads is longer.
constexpr qsizetype kLongestTime = 24;

// The short date of the C locale names its month; it writes numbers month first.
const QString kCShortFormat = QStringLiteral("M/d/yy");

// The dates and times every locale reads, in Qt's format letters.
const char16_t* const kCommonDates[] = {
    u"yyyy-MM-dd",       u"yyyy/MM/dd",          u"yyyy.MM.dd",
    u"yyyy年M月d日dddd", u"yyyy년 M월 d일 dddd", u"dddd, d MMMM yyyy",
    u"dddd, d-MMM-yyyy", u"dddd, MMMM d, yyyy",  u"yyyy. MMMM d., dddd",
};
const char16_t* const kCommonTimes[] = {
    u"h:mm AP",
    u"h:mm:ss AP",
};
// "z": the fraction of the seconds in one to nine digits.
const char16_t* const kIsoTimes[] = {u"H:mm", u"H:mm:ss", u"H:mm:ss.z"};

// A year of two digits in the window that ends in 2029, as the short date reads it.
int FullYear(int value, int digits) {
    return digits == 2 ? (value < 30 ? 2000 : 1900) + value : value;
}

// The Qt locale of a locale name the environment gives: its language and territory, the code
// set and modifier left out; C for none.
QLocale QtLocaleNamed(const QByteArray& name) {
    QByteArray base = name;
    for (const char end : {'.', '@'}) {
        if (const qsizetype at = base.indexOf(end); at >= 0) {
            base.truncate(at);
        }
    }
    if (base.isEmpty() || base == "C" || base == "POSIX") {
        return QLocale::c();
    }
    return QLocale(QString::fromLatin1(base));
}

// Qt writes "B" (the period of the day its data names) as a letter; CLDR means AM or PM.
QString WithDayPeriod(const QString& format) {
    QString out = format;
    return out.replace(u'B', QStringLiteral("AP"));
}

// The values of the fields read so far along one pattern.
struct Fields {
    int year = 0;
    int yearDigits = 0;
    bool eraYear = false;
    int eraName = -1;
    int month = 0;
    int day = 0;
    int hour = -1;
    bool twelveHours = false;
    int minute = 0;
    int second = 0;
    int millis = 0;
    int period = -1; // 0 AM, 1 PM
    std::uint64_t marksLeftOut = 0;
    std::array<std::int16_t, 4> names{-1, -1, -1, -1};
    std::size_t nameCount = 0;

    void named(int name) {
        if (nameCount < names.size()) {
            names[nameCount++] = std::int16_t(name);
        }
    }
};

// The digits in which a form writes the year of a reading that read `digits`: those the format
// writes, but for the other length of the two it lets a text write. A year of four digits tells
// the year whole wherever two are written; two stand for four where a form of the locale writes
// the day and the month with numbers, the year last. Kept apart from the digits the patterns
// read, so that a reading beyond these is seen.
int YearDigitsWritten(const DatePattern& p, const DateElement& year, int digits) {
    const bool writesTwo = year.written == (1u << 2);
    if (digits == 4 && writesTwo) {
        return 4;
    }
    if (digits == 2 && !writesTwo && p.order != DayMonthOrder::Either) {
        return 2;
    }
    return writesTwo ? 2 : 4;
}

// The milliseconds of a fraction of a second of `digits` digits whose first nine are `value`.
int Milliseconds(int value, qsizetype digits) {
    int ms = value;
    for (qsizetype d = std::min<qsizetype>(digits, 9); d > 3; --d) {
        ms /= 10;
    }
    for (qsizetype d = digits; d < 3; ++d) {
        ms *= 10;
    }
    return ms;
}

} // namespace

// Matches one folded text against the patterns, each to its first reading. Each pattern is
// bounded, the text is bounded (longestText): so is the reading.
class LocaleDateForms::Reader {
public:
    Reader(const LocaleDateForms& forms, QStringView text) : forms_(forms), t_(text) {}

    FormReadings read() {
        FormReadings out;
        const qsizetype start = skip(0);
        const bool digitFirst = start < t_.size() && t_[start].isDigit();
        for (std::size_t k = 0; k < forms_.dates_.size(); ++k) {
            const DatePattern& p = forms_.dates_[k];
            const DateField first = p.elements.front().field;
            if (IsNumberField(first) && !digitFirst) {
                continue;
            }
            if (element(p, p, 0, start, Fields())) {
                result_.form = std::uint16_t(k);
                out.readings.push_back(result_);
            }
        }
        return out;
    }

private:
    qsizetype skip(qsizetype at) const {
        while (at < t_.size() && SeparatesDateParts(t_[at])) {
            ++at;
        }
        return at;
    }

    // Whether a name read up to `end` ends its word: what follows is no letter, or the name
    // closed with a mark, or the pattern writes a word right after it ("วันอาทิตย์ที่", "令和元年").
    bool wholeWord(qsizetype end, const DatePattern& p, std::size_t i) const {
        if (end <= 0 || end >= t_.size()) {
            return true;
        }
        const auto wordPart = [](QChar c) { return c.isLetter() || c.isMark(); };
        return !wordPart(t_[end]) || !wordPart(t_[end - 1]) ||
               (i + 1 < p.elements.size() && p.elements[i + 1].field == DateField::Word);
    }

    // Whether `p` from its element `i` reads the text from `at` to its end (after `date` when
    // `p` is a time of day).
    bool element(const DatePattern& date, const DatePattern& p, std::size_t i, qsizetype at,
                 Fields f) {
        at = skip(at);
        if (i == p.elements.size()) {
            if (at == t_.size()) {
                return finish(date, f);
            }
            if (&p != &date || date.timed) {
                return false;
            }
            // A time of day after the date, a comma before it perhaps.
            if (t_[at] == u',') {
                at = skip(at + 1);
            }
            return time(date, at, f);
        }
        const DateElement& e = p.elements[i];
        const auto next = [&](qsizetype end, const Fields& g) {
            return element(date, p, i + 1, end, g);
        };
        const auto name = [&](DateWord kind, auto&& take) {
            return forms_.names_.find(kind, t_, at, [&](int value, qsizetype end, int index) {
                if (!wholeWord(end, p, i)) {
                    return false;
                }
                Fields g = f;
                g.named(index);
                take(g, value);
                return next(end, g);
            });
        };
        switch (e.field) {
        case DateField::MonthName:
            return name(DateWord::Month, [](Fields& g, int month) { g.month = month; });
        case DateField::Weekday:
            return name(DateWord::Weekday, [](Fields&, int) {});
        case DateField::DayPeriod:
            return name(DateWord::DayPeriod, [](Fields& g, int period) { g.period = period; });
        case DateField::EraName:
            return name(DateWord::Era, [](Fields& g, int era) { g.eraName = era; });
        case DateField::Word: {
            qsizetype j = at;
            for (qsizetype k = 0; k < e.text.size(); ++k, ++j) {
                j = k > 0 ? skip(j) : j;
                if (j >= t_.size() || t_[j] != e.text[k]) {
                    return false;
                }
            }
            return next(j, f);
        }
        case DateField::Mark:
            if (at < t_.size() && t_[at] == e.text[0]) {
                return next(at + 1, f);
            }
            if (e.optional && &p == &date && i < 64) {
                f.marksLeftOut |= std::uint64_t(1) << i;
            }
            return e.optional && next(at, f);
        case DateField::Zone:
            return zone(at, [&](qsizetype end) { return next(end, f); });
        case DateField::Offset:
            return offset(at, [&](qsizetype end) { return next(end, f); });
        case DateField::Time:
            return time(date, at, f);
        default:
            return number(e, at, f, next);
        }
    }

    template <class Next> bool number(const DateElement& e, qsizetype at, Fields f, Next&& next) {
        qsizetype n = 0;
        int value = 0;
        for (; at + n < t_.size() && t_[at + n].isDigit(); ++n) {
            if (n < 9) {
                value = value * 10 + t_[at + n].digitValue();
            }
        }
        if (n == 0 || n > 15 || (e.digits & (1u << n)) == 0) {
            return false;
        }
        switch (e.field) {
        case DateField::Day:
            f.day = value;
            break;
        case DateField::Month:
            f.month = value;
            break;
        case DateField::Year:
            // Where the years of an era run over the whole calendar, a year nearer its years than
            // the calendar's first is taken as one of them, and two digits name neither's.
            if (forms_.eraYearsFrom_ > 0 &&
                (n == 2 || value >= (kCalendarFirstYear + forms_.eraYearsFrom_) / 2)) {
                return false;
            }
            [[fallthrough]];
        case DateField::EraYear:
            f.year = value;
            f.yearDigits = int(n);
            f.eraYear = e.field == DateField::EraYear;
            break;
        case DateField::Hour24:
        case DateField::Hour12:
            f.hour = value;
            f.twelveHours = e.field == DateField::Hour12;
            break;
        case DateField::Minute:
            f.minute = value;
            break;
        case DateField::Second:
            f.second = value;
            break;
        case DateField::Millis:
            f.millis = Milliseconds(value, n);
            break;
        default:
            return false;
        }
        return next(at + n, f);
    }

    // A time zone as the locale writes it: a name ("UTC", "CET"), an offset ("+0100"), or both
    // ("GMT+01:00").
    template <class Next> bool zone(qsizetype at, Next&& next) const {
        qsizetype j = at;
        while (j < t_.size() && t_[j].isLetter()) {
            ++j;
        }
        const auto digits = [&] {
            while (j < t_.size() && t_[j].isDigit()) {
                ++j;
            }
        };
        if (j + 1 < t_.size() && QStringView(u"+-\u2212").contains(t_[j]) && t_[j + 1].isDigit()) {
            ++j;
            digits();
            if (j + 1 < t_.size() && t_[j] == u':' && t_[j + 1].isDigit()) {
                ++j;
                digits();
            }
        }
        // "PM" after a time is its period of the day, not a zone.
        const bool period = forms_.names_.find(DateWord::DayPeriod, t_, at,
                                               [&](int, qsizetype end, int) { return end >= j; });
        return j > at && !period && next(j);
    }

    // ISO 8601's zone: "Z", or a sign and the hours in two digits, the minutes in two more
    // after a colon or not.
    template <class Next> bool offset(qsizetype at, Next&& next) const {
        if (at < t_.size() && t_[at] == u'z') {
            return next(at + 1);
        }
        if (at >= t_.size() || !QStringView(u"+-\u2212").contains(t_[at])) {
            return false;
        }
        const auto twoDigits = [&](qsizetype j) {
            return j + 1 < t_.size() && t_[j].isDigit() && t_[j + 1].isDigit() &&
                   (j + 2 >= t_.size() || !t_[j + 2].isDigit());
        };
        const auto fourDigits = [&](qsizetype j) {
            qsizetype n = 0;
            while (j + n < t_.size() && t_[j + n].isDigit()) {
                ++n;
            }
            return n == 4;
        };
        const qsizetype j = at + 1;
        if (fourDigits(j)) {
            return next(j + 4);
        }
        if (!twoDigits(j)) {
            return false;
        }
        if (j + 2 < t_.size() && t_[j + 2] == u':' && twoDigits(j + 3)) {
            return next(j + 5);
        }
        return next(j + 2);
    }

    bool time(const DatePattern& date, qsizetype at, const Fields& f) {
        for (const DatePattern& p : forms_.times_) {
            if (element(date, p, 0, at, f)) {
                return true;
            }
        }
        return false;
    }

    // The year of a date of the eras: the era named, or the one the form writes when it names
    // none, whose days hold the date.
    std::optional<QDate> eraDate(const DatePattern& date, const Fields& f) const {
        const int eraYear = f.eraYear ? f.year : 1; // "令和元年" writes no number for year 1
        if (!f.eraYear && !date.has(DateField::EraName)) {
            return std::nullopt;
        }
        for (std::size_t e = 0; e < forms_.eras_.size(); ++e) {
            const CLibraryEra& era = forms_.eras_[e];
            if (f.eraName >= 0 && forms_.eraNames_[e] != f.eraName) {
                continue;
            }
            const QDate day(eraYear + era.offset, f.month, f.day);
            if (day.isValid() && day >= era.first && day <= era.last) {
                return day;
            }
        }
        return std::nullopt;
    }

    bool finish(const DatePattern& date, const Fields& f) {
        FormReading r;
        if (f.eraYear || f.eraName >= 0) {
            const std::optional<QDate> day = eraDate(date, f);
            if (!day) {
                return false;
            }
            r.date = *day;
        } else {
            r.date = QDate(FullYear(f.year, f.yearDigits), f.month, f.day);
        }
        if (!r.date.isValid() || r.date.year() < 1900 || r.date.year() > 9999) {
            return false;
        }
        if (f.hour >= 0) {
            int hour = f.hour;
            if (f.twelveHours && f.period >= 0) {
                if (hour < 1 || hour > 12) {
                    return false;
                }
                hour = hour % 12 + 12 * f.period;
            }
            if (hour > 23 || f.minute > 59 || f.second > 59) {
                return false;
            }
            r.time = QTime(hour, f.minute, f.second, f.millis).msecsSinceStartOfDay() / 86400000.0;
        }
        r.yearDigits = std::uint8_t(f.yearDigits);
        r.marksLeftOut = f.marksLeftOut;
        r.names = f.names;
        result_ = r;
        return true;
    }

    const LocaleDateForms& forms_;
    QStringView t_;
    FormReading result_;
};

std::optional<FormReading> FormReadings::in(DayMonthOrder order,
                                            const LocaleDateForms& forms) const {
    std::optional<FormReading> found;
    for (const FormReading& r : readings) {
        if (!ReadsIn(forms.form(r.form).order, order)) {
            continue;
        }
        if (found && found->date != r.date) {
            return std::nullopt;
        }
        if (!found) {
            found = r;
        }
    }
    return found;
}

LocaleDateForms::LocaleDateForms(const QByteArray& localeName)
    : LocaleDateForms(QtLocaleNamed(localeName), ReadCLibraryDates(localeName)) {}

LocaleDateForms::LocaleDateForms(const QLocale& locale,
                                 const std::optional<CLibraryDates>& cLibrary)
    : locale_(locale) {
    shortFormat_ =
        locale.language() == QLocale::C ? kCShortFormat : locale.dateFormat(QLocale::ShortFormat);
    if (cLibrary) {
        eras_ = cLibrary->eras;
        for (const CLibraryEra& era : eras_) {
            // An era over the whole calendar: its years are no others.
            if (era.first == QDate(1900, 1, 1) && era.last == QDate(9999, 12, 31)) {
                eraYearsFrom_ = kCalendarFirstYear - era.offset;
            }
        }
    }
    addNames(cLibrary);
    addPatterns(cLibrary);

    qsizetype longest = cLibrary ? cLibrary->longestText : 0;
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    for (int month = 1; month <= 12; ++month) {
        // A week of each month: every name of a day with every name of a month.
        for (int day = 22; day <= 28; ++day) {
            const QDateTime at(QDate(2000, month, day), QTime(22, 30));
            for (const QLocale& writer : {locale, english, QLocale::c()}) {
                for (QLocale::FormatType type : {QLocale::ShortFormat, QLocale::LongFormat}) {
                    longest = std::max(longest, writer.toString(at, type).size());
                }
            }
        }
    }
    longestText_ = 2 * (longest + 1 + kLongestTime);
}

void LocaleDateForms::addNames(const std::optional<CLibraryDates>& cLibrary) {
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    using Rank = DateNames::Rank;
    for (const auto& [names, rank] :
         {std::pair(locale_, Rank::Own), std::pair(english, Rank::English)}) {
        for (int m = 1; m <= 12; ++m) {
            for (QLocale::FormatType type : {QLocale::LongFormat, QLocale::ShortFormat}) {
                names_.add(DateWord::Month, names.monthName(m, type), m, rank);
                names_.add(DateWord::Month, names.standaloneMonthName(m, type), m, rank);
            }
        }
        for (int d = 1; d <= 7; ++d) {
            for (QLocale::FormatType type : {QLocale::LongFormat, QLocale::ShortFormat}) {
                names_.add(DateWord::Weekday, names.dayName(d, type), d, rank);
                names_.add(DateWord::Weekday, names.standaloneDayName(d, type), d, rank);
            }
        }
        names_.add(DateWord::DayPeriod, names.amText(), 0, rank);
        names_.add(DateWord::DayPeriod, names.pmText(), 1, rank);
    }
    names_.add(DateWord::Month, QStringLiteral("Sept"), 9, Rank::English);
    if (!cLibrary) {
        return;
    }
    for (int m = 1; m <= 12; ++m) {
        for (const QString& name : cLibrary->months[std::size_t(m - 1)]) {
            names_.add(DateWord::Month, name, m, Rank::Own);
        }
    }
    for (std::size_t d = 0; d < cLibrary->weekdays.size(); ++d) {
        for (const QString& name : cLibrary->weekdays[d]) {
            // The C library's week starts on Sunday, Qt's on Monday.
            names_.add(DateWord::Weekday, name, d == 0 ? 7 : int(d), Rank::Own);
        }
    }
    names_.add(DateWord::DayPeriod, cLibrary->am, 0, Rank::Own);
    names_.add(DateWord::DayPeriod, cLibrary->pm, 1, Rank::Own);
    QStringList eraNames;
    for (const CLibraryEra& era : eras_) {
        if (!eraNames.contains(era.name)) {
            eraNames << era.name;
            names_.add(DateWord::Era, era.name, int(eraNames.size() - 1), Rank::Own);
        }
        eraNames_.push_back(int(eraNames.indexOf(era.name)));
    }
}

void LocaleDateForms::addPatterns(const std::optional<CLibraryDates>& cLibrary) {
    if (locale_.language() == QLocale::C) {
        addDate(QtFormatPattern(kCShortFormat));
    }
    for (QLocale::FormatType type :
         {QLocale::ShortFormat, QLocale::LongFormat, QLocale::NarrowFormat}) {
        addDate(QtFormatPattern(locale_.dateFormat(type)));
    }
    if (cLibrary) {
        const StrftimeExpansions& x = cLibrary->formats;
        // %x and %c, their era forms, and what the date command writes.
        for (const char16_t* format : {u"%x", u"%c", u"%Ex", u"%Ec"}) {
            for (const DatePattern& p : StrftimePatterns(format, x)) {
                addDate(p);
                addDate(WithoutTime(p));
            }
        }
        for (const DatePattern& p : StrftimePatterns(x.dateCommandFormat, x)) {
            addDate(p);
        }
    }
    for (const char16_t* format : kCommonDates) {
        addDate(QtFormatPattern(format));
    }
    if (std::optional<DatePattern> iso = QtFormatPattern(u"yyyy-MM-dd't'")) {
        addDate(FollowedByTime(*iso));
    }

    for (QLocale::FormatType type :
         {QLocale::ShortFormat, QLocale::LongFormat, QLocale::NarrowFormat}) {
        const QString format = locale_.timeFormat(type);
        addTime(QtFormatPattern(format));
        addTime(QtFormatPattern(WithDayPeriod(format)));
    }
    if (cLibrary) {
        addTime(StrftimePattern(u"%X", cLibrary->formats));
        addTime(StrftimePattern(u"%r", cLibrary->formats));
    }
    for (const char16_t* format : kCommonTimes) {
        addTime(QtFormatPattern(format));
    }
    // ISO 8601's times: seconds with a fraction of any length, "Z" or an offset after them.
    for (const char16_t* format : kIsoTimes) {
        if (std::optional<DatePattern> p = QtFormatPattern(format)) {
            addTime(p);
            p->elements.push_back({DateField::Offset, 0, 0, false, {}});
            addTime(p);
        }
    }
}

void LocaleDateForms::addDate(std::optional<DatePattern> pattern) {
    if (!pattern || !pattern->has(DateField::Day) ||
        !(pattern->has(DateField::Month) || pattern->has(DateField::MonthName)) ||
        !(pattern->has(DateField::Year) || pattern->has(DateField::EraYear) ||
          pattern->has(DateField::EraName))) {
        return;
    }
    const std::optional<DatePattern> withoutWeekday = WithoutWeekday(*pattern);
    for (const std::optional<DatePattern>& p : {pattern, withoutWeekday}) {
        if (p && std::none_of(dates_.begin(), dates_.end(),
                              [&](const DatePattern& d) { return d.key() == p->key(); })) {
            dates_.push_back(*p);
        }
    }
}

void LocaleDateForms::addTime(std::optional<DatePattern> pattern) {
    if (!pattern || !(pattern->has(DateField::Hour24) || pattern->has(DateField::Hour12))) {
        return;
    }
    if (std::none_of(times_.begin(), times_.end(),
                     [&](const DatePattern& d) { return d.key() == pattern->key(); })) {
        times_.push_back(*pattern);
    }
}

QString LocaleDateForms::example() const {
    return locale_.toString(QDate(2026, 3, 22), shortFormat_);
}

FormReadings LocaleDateForms::read(QStringView text) const {
    const QString folded = FoldedDateText(text);
    return Reader(*this, folded).read();
}

QString LocaleDateForms::write(const FormReading& reading) const {
    const DatePattern& p = dates_[reading.form];
    const QDate& date = reading.date;
    const int ms = std::clamp(int(std::lround(reading.time * 86400000.0)), 0, 86399999);
    const QTime time = QTime::fromMSecsSinceStartOfDay(ms);
    const auto padded = [](int value, int digits) {
        return QString::number(value).rightJustified(digits, u'0');
    };
    std::size_t name = 0;
    const auto nextName = [&] {
        const int index = name < reading.names.size() ? reading.names[name++] : -1;
        return index >= 0 ? names_.stem(index) : QString();
    };
    QString out;
    for (std::size_t i = 0; i < p.elements.size(); ++i) {
        const DateElement& e = p.elements[i];
        // Each element apart from the last, as the reading lets spaces stand between any two:
        // names and numbers the form writes apart stay apart.
        if (!out.isEmpty() && !out.endsWith(u' ')) {
            out += u' ';
        }
        switch (e.field) {
        case DateField::Day:
            out += QString::number(date.day());
            break;
        case DateField::Month:
            out += QString::number(date.month());
            break;
        case DateField::Year:
            out += YearDigitsWritten(p, e, reading.yearDigits) == 2 ? padded(date.year() % 100, 2)
                                                                    : QString::number(date.year());
            break;
        case DateField::EraYear:
            for (const CLibraryEra& era : eras_) {
                if (date >= era.first && date <= era.last) {
                    out += QString::number(date.year() - era.offset);
                    break;
                }
            }
            break;
        case DateField::EraName:
        case DateField::MonthName:
        case DateField::Weekday:
        case DateField::DayPeriod:
            out += nextName();
            break;
        case DateField::Hour24:
            out += QString::number(time.hour());
            break;
        case DateField::Hour12:
            out += QString::number(time.hour() % 12 == 0 ? 12 : time.hour() % 12);
            break;
        case DateField::Minute:
            out += padded(time.minute(), 2);
            break;
        case DateField::Second:
            out += padded(time.second(), 2);
            break;
        case DateField::Millis:
            out += padded(time.msec(), 3);
            break;
        case DateField::Zone:
            out += QStringLiteral("utc");
            break;
        case DateField::Offset:
            out += u'z';
            break;
        case DateField::Time:
            out += time.toString(QStringLiteral("H:mm:ss.zzz"));
            break;
        case DateField::Word:
            out += e.text;
            break;
        case DateField::Mark:
            if (!e.optional || i >= 64 || (reading.marksLeftOut & (std::uint64_t(1) << i)) == 0) {
                out += e.text;
            }
            break;
        }
    }
    return out.trimmed();
}

} // namespace engine
