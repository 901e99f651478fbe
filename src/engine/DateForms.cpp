#include "DateForms.h"

#include <QDateTime>
#include <QTime>

#include <algorithm>

namespace engine {

namespace {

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
    u"H:mm", u"H:mm:ss", u"H:mm:ss.zzz", u"h:mm AP", u"h:mm:ss AP",
};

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
    int month = 0;
    int day = 0;
    int hour = -1;
    bool twelveHours = false;
    int minute = 0;
    int second = 0;
    int millis = 0;
    int period = -1; // 0 AM, 1 PM
};

} // namespace

// Matches one folded text against the patterns, trying each way a name may be read before the
// next pattern. Each pattern is bounded, the text is bounded (longestText): so is the reading.
class LocaleDateForms::Reader {
public:
    Reader(const LocaleDateForms& forms, QStringView text) : forms_(forms), t_(text) {}

    std::optional<TypedDate> read() {
        const qsizetype start = skip(0);
        const bool digitFirst = start < t_.size() && t_[start].isDigit();
        for (const DatePattern& p : forms_.dates_) {
            const DateField first = p.elements.front().field;
            if (IsNumberField(first) && !digitFirst) {
                continue;
            }
            if (element(p, p, 0, start, Fields())) {
                return result_;
            }
        }
        return std::nullopt;
    }

private:
    qsizetype skip(qsizetype at) const {
        while (at < t_.size() && SeparatesDateParts(t_[at])) {
            ++at;
        }
        return at;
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
        switch (e.field) {
        case DateField::MonthName:
            return forms_.names_.find(DateWord::Month, t_, at, [&](int month, qsizetype end) {
                Fields g = f;
                g.month = month;
                return next(end, g);
            });
        case DateField::Weekday:
            return forms_.names_.find(DateWord::Weekday, t_, at,
                                      [&](int, qsizetype end) { return next(end, f); });
        case DateField::DayPeriod:
            return forms_.names_.find(DateWord::DayPeriod, t_, at, [&](int period, qsizetype end) {
                Fields g = f;
                g.period = period;
                return next(end, g);
            });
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
            return e.optional && next(at, f);
        case DateField::Zone:
            return zone(at, [&](qsizetype end) { return next(end, f); });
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
            f.millis = value * (n == 1 ? 100 : n == 2 ? 10 : 1);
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
                                               [&](int, qsizetype end) { return end >= j; });
        return j > at && !period && next(j);
    }

    bool time(const DatePattern& date, qsizetype at, const Fields& f) {
        for (const DatePattern& p : forms_.times_) {
            if (element(date, p, 0, at, f)) {
                return true;
            }
        }
        return false;
    }

    bool finish(const DatePattern& date, const Fields& f) {
        TypedDate d;
        d.year = f.eraYear ? f.year - forms_.eraOffset_ : FullYear(f.year, f.yearDigits);
        d.month = f.month;
        d.day = f.day;
        d.swappable = date.swappable;
        if (d.year < 1900 || d.year > 9999 ||
            !(d.date(DayMonthOrder::Locale).isValid() ||
              d.date(DayMonthOrder::Swapped).isValid())) {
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
            d.time = QTime(hour, f.minute, f.second, f.millis).msecsSinceStartOfDay() / 86400000.0;
        }
        result_ = d;
        return true;
    }

    const LocaleDateForms& forms_;
    QStringView t_;
    TypedDate result_;
};

LocaleDateForms::LocaleDateForms(const QByteArray& localeName)
    : LocaleDateForms(QtLocaleNamed(localeName), ReadCLibraryDates(localeName)) {}

LocaleDateForms::LocaleDateForms(const QLocale& locale,
                                 const std::optional<CLibraryDates>& cLibrary)
    : locale_(locale) {
    shortFormat_ =
        locale.language() == QLocale::C ? kCShortFormat : locale.dateFormat(QLocale::ShortFormat);
    if (const std::optional<DatePattern> p = QtFormatPattern(shortFormat_); p && p->swappable) {
        const auto at = [&](DateField field) {
            return std::find_if(p->elements.begin(), p->elements.end(),
                                [&](const DateElement& e) { return e.field == field; });
        };
        dayFirst_ = at(DateField::Day) < at(DateField::Month);
    }
    eraOffset_ = cLibrary ? cLibrary->eraOffset : 0;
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
                names_.add(DateWord::Weekday, names.dayName(d, type), 0, rank);
                names_.add(DateWord::Weekday, names.standaloneDayName(d, type), 0, rank);
            }
        }
        names_.add(DateWord::DayPeriod, names.amText(), 0, rank);
        names_.add(DateWord::DayPeriod, names.pmText(), 1, rank);
    }
    names_.add(DateWord::Month, QStringLiteral("Sept"), 9, Rank::English);
    if (cLibrary) {
        for (int m = 1; m <= 12; ++m) {
            for (const QString& name : cLibrary->months[std::size_t(m - 1)]) {
                names_.add(DateWord::Month, name, m, Rank::Own);
            }
        }
        for (const QStringList& day : cLibrary->weekdays) {
            for (const QString& name : day) {
                names_.add(DateWord::Weekday, name, 0, Rank::Own);
            }
        }
        names_.add(DateWord::DayPeriod, cLibrary->am, 0, Rank::Own);
        names_.add(DateWord::DayPeriod, cLibrary->pm, 1, Rank::Own);
    }
    for (int m = 1; m <= 12; ++m) {
        names_.add(DateWord::Month, locale_.monthName(m, QLocale::NarrowFormat), m, Rank::Narrow);
        names_.add(DateWord::Month, locale_.standaloneMonthName(m, QLocale::NarrowFormat), m,
                   Rank::Narrow);
    }
    for (int d = 1; d <= 7; ++d) {
        names_.add(DateWord::Weekday, locale_.dayName(d, QLocale::NarrowFormat), 0, Rank::Narrow);
        names_.add(DateWord::Weekday, locale_.standaloneDayName(d, QLocale::NarrowFormat), 0,
                   Rank::Narrow);
    }
}

void LocaleDateForms::addPatterns(const std::optional<CLibraryDates>& cLibrary) {
    std::vector<std::optional<DatePattern>> c;
    if (cLibrary) {
        const StrftimeExpansions& x = cLibrary->formats;
        const std::optional<DatePattern> dateTime = StrftimePattern(u"%c", x);
        c = {StrftimePattern(u"%x", x), dateTime, dateTime ? WithoutTime(*dateTime) : std::nullopt};
    }
    const auto era = [](const std::optional<DatePattern>& p) {
        return p && p->has(DateField::EraYear);
    };
    for (const std::optional<DatePattern>& p : c) {
        if (era(p)) {
            addDate(p);
        }
    }
    if (locale_.language() == QLocale::C) {
        addDate(QtFormatPattern(kCShortFormat));
    }
    for (QLocale::FormatType type :
         {QLocale::ShortFormat, QLocale::LongFormat, QLocale::NarrowFormat}) {
        addDate(QtFormatPattern(locale_.dateFormat(type)));
    }
    for (const std::optional<DatePattern>& p : c) {
        if (!era(p)) {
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
}

void LocaleDateForms::addDate(std::optional<DatePattern> pattern) {
    if (!pattern || !pattern->has(DateField::Day) ||
        !(pattern->has(DateField::Month) || pattern->has(DateField::MonthName)) ||
        !(pattern->has(DateField::Year) || pattern->has(DateField::EraYear))) {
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

std::optional<TypedDate> LocaleDateForms::read(QStringView text) const {
    const QString folded = FoldedDateText(text);
    return Reader(*this, folded).read();
}

} // namespace engine
