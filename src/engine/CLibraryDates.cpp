#include "CLibraryDates.h"

#include <QStringDecoder>

#include <clocale>
#include <ctime>
#include <langinfo.h>
#include <locale.h>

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

    // One era over the whole calendar, its year the same distance from the year throughout,
    // reads; the eras of Japanese emperors do not (no %x writes them).
    if (!info(ERA).isEmpty()) {
        std::optional<int> offset;
        bool steady = true;
        QString name;
        for (const int year : {1900, 2000, 9999}) {
            const std::tm t = DayOf(year, 6, 15, 0);
            const std::optional<int> eraYear = Number(Written("%Ey", t, loc, decode));
            const QString eraName = Written("%EC", t, loc, decode);
            if (!eraYear || (offset && *offset != *eraYear - year) ||
                (!name.isEmpty() && name != eraName)) {
                steady = false;
                break;
            }
            offset = *eraYear - year;
            name = eraName;
        }
        if (steady && offset) {
            c.eraOffset = *offset;
            f.eraYears = true;
            f.eraName = name;
            const std::tm t = DayOf(2000, 6, 15, 0);
            QString eraYear = Written("%EY", t, loc, decode);
            const QString number = QString::number(2000 + *offset);
            if (!name.isEmpty() && eraYear.contains(name) && eraYear.contains(number)) {
                eraYear.replace(name, QStringLiteral("%EC"));
                eraYear.replace(number, QStringLiteral("%Ey"));
                f.eraYearFormat = eraYear;
            }
        }
    }

    for (int m = 1; m <= 12; ++m) {
        for (int d = 0; d < 7; ++d) {
            const std::tm t = DayOf(2000, m, 22 + d, d);
            for (const char* format : {"%c", "%x %X", "%A %d %B %Y %r %Z", "%Ec"}) {
                c.longestText = std::max(c.longestText, Written(format, t, loc, decode).size());
            }
        }
    }
    return c;
}

} // namespace engine
