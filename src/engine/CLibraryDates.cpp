#include "CLibraryDates.h"

#include <QStringDecoder>

#include <clocale>
#include <ctime>
#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

namespace engine {

namespace {

struct LocaleFree {
    void operator()(locale_t l) const { freelocale(l); }
};
using LocaleHandle = std::unique_ptr<std::remove_pointer_t<locale_t>, LocaleFree>;

// Turns the locale's texts into Unicode, as its code set (of its LC_CTYPE) writes them.
class Decoder {
public:
    explicit Decoder(const char* codeset) : name_(codeset) {
        if (name_ != "UTF-8" && name_ != "ANSI_X3.4-1968" && name_ != "ISO-8859-1") {
            decoder_ = QStringDecoder(codeset);
        }
    }
    bool valid() const {
        return name_ == "UTF-8" || name_ == "ANSI_X3.4-1968" || name_ == "ISO-8859-1" ||
               decoder_.isValid();
    }
    QString operator()(const char* text) {
        const QByteArray bytes(text);
        if (name_ == "UTF-8") {
            return QString::fromUtf8(bytes);
        }
        if (name_ == "ANSI_X3.4-1968" || name_ == "ISO-8859-1") {
            return QString::fromLatin1(bytes);
        }
        return decoder_.decode(bytes);
    }

private:
    QByteArray name_;
    QStringDecoder decoder_;
};

std::tm DayOf(int year, int month, int day, int weekday) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_wday = weekday;
    t.tm_hour = 22;
    t.tm_min = 30;
    return t;
}

QString Written(const char* format, const std::tm& t, locale_t l, Decoder& decode) {
    char buffer[512];
    const std::size_t n = strftime_l(buffer, sizeof buffer, format, &t, l);
    buffer[n] = '\0';
    return decode(buffer);
}

// The number a text of digits holds, nothing for any other text.
std::optional<int> Number(const QString& text) {
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

// A day of an era's entry ("2019/05/01", "-543/01/01"); nothing for the open ends "+*", "-*".
std::optional<QDate> EraDay(const QString& text) {
    const QStringList parts = text.split(u'/');
    if (parts.size() != 3) {
        return std::nullopt;
    }
    bool okYear = false;
    bool okMonth = false;
    bool okDay = false;
    int year = parts[0].toInt(&okYear);
    const int month = parts[1].toInt(&okMonth);
    const int day = parts[2].toInt(&okDay);
    if (!okYear || !okMonth || !okDay) {
        return std::nullopt;
    }
    // The C library counts the years before 1 as QDate does: -1 is 1 BC.
    year = year == 0 ? 1 : year;
    const QDate date(year, month, day);
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

// The eras of the locale's ERA ("+:2:2020/01/01:+*:令和:%EC%Ey年", one entry after another), as
// far as they lie in the calendar, and the ways they write their years, each once. The year of
// each is taken from what strftime writes for its first day, so the C library's own counting
// decides.
void ReadEras(locale_t loc, Decoder& decode, CLibraryDates& c) {
    const int count = static_cast<int>(
        reinterpret_cast<std::intptr_t>(nl_langinfo_l(_NL_TIME_ERA_NUM_ENTRIES, loc)));
    const QDate calendarFirst(1900, 1, 1);
    const QDate calendarLast(9999, 12, 31);
    const char* entry = nl_langinfo_l(ERA, loc);
    for (int i = 0; i < count && entry != nullptr && *entry != '\0';
         ++i, entry += std::strlen(entry) + 1) {
        const QStringList fields = decode(entry).split(u':');
        if (fields.size() < 6 || fields[0] != QLatin1String("+")) {
            continue; // an era counted backwards (years before Christ) lies before the calendar
        }
        const std::optional<QDate> start = EraDay(fields[2]);
        const std::optional<QDate> end =
            fields[3] == QLatin1String("+*") ? calendarLast : EraDay(fields[3]);
        if (!start || !end) {
            continue;
        }
        CLibraryEra era;
        era.name = fields[4];
        era.first = std::max(*start, calendarFirst);
        era.last = std::min(*end, calendarLast);
        if (era.name.isEmpty() || era.first > era.last) {
            continue;
        }
        std::tm t = DayOf(era.first.year(), era.first.month(), era.first.day(), 0);
        const std::optional<int> eraYear = Number(Written("%Ey", t, loc, decode));
        if (!eraYear) {
            continue;
        }
        era.offset = era.first.year() - *eraYear;
        c.eras.push_back(era);
        // The format joins the rest of the entry, which may hold a colon of its own.
        QString format = fields.mid(5).join(u':');
        if (format.isEmpty()) {
            format = QStringLiteral("%EC%Ey");
        }
        if (!c.formats.eraYearFormats.contains(format)) {
            c.formats.eraYearFormats << format;
        }
    }
    c.formats.eras = !c.eras.empty();
}

} // namespace

std::optional<CLibraryDates> ReadCLibraryDates(const QByteArray& localeName) {
    LocaleHandle l(
        newlocale(LC_TIME_MASK | LC_CTYPE_MASK, localeName.constData(), locale_t(nullptr)));
    if (!l && !localeName.contains('.')) {
        l.reset(newlocale(LC_TIME_MASK | LC_CTYPE_MASK, (localeName + ".UTF-8").constData(),
                          locale_t(nullptr)));
    }
    if (!l) {
        return std::nullopt;
    }
    locale_t loc = l.get();
    Decoder decode(nl_langinfo_l(CODESET, loc));
    if (!decode.valid()) {
        return std::nullopt;
    }
    const auto info = [&](nl_item item) { return decode(nl_langinfo_l(item, loc)); };
    CLibraryDates c;
    StrftimeExpansions& f = c.formats;
    f.dateFormat = info(D_FMT);
    f.timeFormat = info(T_FMT);
    f.dateTimeFormat = info(D_T_FMT);
    c.am = info(AM_STR);
    c.pm = info(PM_STR);
    // Without AM and PM the 12-hour clock of %r tells no morning from evening: not read.
    if (!c.am.isEmpty() && !c.pm.isEmpty()) {
        f.amPmTimeFormat = info(T_FMT_AMPM);
        if (f.amPmTimeFormat.isEmpty()) {
            f.amPmTimeFormat = QStringLiteral("%I:%M:%S %p");
        }
    }
    f.eraDateFormat = info(ERA_D_FMT);
    f.eraTimeFormat = info(ERA_T_FMT);
    f.eraDateTimeFormat = info(ERA_D_T_FMT);
    for (int m = 0; m < 12; ++m) {
        c.months[std::size_t(m)] = {info(nl_item(MON_1 + m)), info(nl_item(ABMON_1 + m)),
                                    info(nl_item(ALTMON_1 + m)), info(nl_item(_NL_ABALTMON_1 + m))};
    }
    for (int d = 0; d < 7; ++d) {
        c.weekdays[std::size_t(d)] = {info(nl_item(DAY_1 + d)), info(nl_item(ABDAY_1 + d))};
    }

    f.dateCommandFormat = info(_DATE_FMT);
    ReadEras(loc, decode, c);
    const QByteArray dateCommandBytes(nl_langinfo_l(_DATE_FMT, loc));
    const char* dateCommand = dateCommandBytes.constData();

    for (int m = 1; m <= 12; ++m) {
        for (int d = 0; d < 7; ++d) {
            const std::tm t = DayOf(2000, m, 22 + d, d);
            for (const char* format : {"%c", "%x %X", "%A %d %B %Y %r %Z", "%Ec", dateCommand}) {
                c.longestText = std::max(c.longestText, Written(format, t, loc, decode).size());
            }
        }
    }
    return c;
}

} // namespace engine
