// The forms of dates each locale writes read back as the dates they were written from: Qt's for
// every locale it knows, the C library's for a few built with localedef.
#include "engine/DateForms.h"
#include "BuiltLocales.h"
#include "engine/DateText.h"

#include <QDateTime>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <langinfo.h>
#include <locale.h>

#include <memory>
#include <optional>
#include <vector>

namespace enginetest {
namespace {

// Gathers the texts that did not read back as their dates, to show a few of them.
class Misreadings {
public:
    // Whether `text` reads as `date` and the time of day `time` (as a fraction of the day).
    void check(const engine::LocaleDateForms& forms, const QString& text, const QDate& date,
               const QString& what, double time = 0) {
        ++checked_;
        const std::optional<engine::FormReading> read =
            forms.read(text).in(engine::DayMonthOrder::Either, forms);
        if (read && read->date == date && std::abs(read->time - time) < 1e-9) {
            return;
        }
        if (lines_.size() < 40) {
            lines_ << QStringLiteral("%1 %2: \"%3\" read as %4 %5")
                          .arg(forms.locale().name(), what, text,
                               read ? read->date.toString(Qt::ISODate) : QStringLiteral("no date"))
                          .arg(read ? read->time : 0);
        }
        ++failed_;
    }
    int checked() const { return checked_; }
    int failed() const { return failed_; }
    std::string report() const { return lines_.join(u'\n').toStdString(); }

private:
    int checked_ = 0;
    int failed_ = 0;
    QStringList lines_;
};

// A format without its weekday, as a user leaves it out: the weekday and what stands between it
// and the next field when it opens the format ("dddd 'den' "), else the marks before it and the
// words after it (", dddd 'гараг'").
QString WithoutWeekday(const QString& format) {
    static const QRegularExpression opening(QStringLiteral("^dddd(?:'[^']*'|[^dMy'])*"));
    static const QRegularExpression closing(
        QStringLiteral("[\\s,\\x{060C}]*dddd(?:'[^']*'|[^dMy'])*$"));
    QString out = format;
    return format.startsWith(QLatin1String("dddd")) ? out.remove(opening) : out.remove(closing);
}

// Qt's short, long and narrow dates of every locale it knows, with and without the weekday, with
// abbreviated names, followed by its times, in upper and lower case: each reads back in its
// locale. A form that writes the year in two digits is written with dates of the century those
// digits read into.
TEST(DateForms, EveryDateQtWritesReadsBackInItsLocale) {
    const QDate dates[] = {QDate(2026, 1, 5),   QDate(2026, 3, 22), QDate(2026, 9, 1),
                           QDate(2026, 12, 31), QDate(1930, 6, 15), QDate(2029, 11, 8)};
    const QDate farDates[] = {QDate(1900, 1, 1), QDate(9999, 12, 31)};
    const QTime times[] = {QTime(9, 5), QTime(22, 30, 15)};
    Misreadings misread;
    QSet<QString> seen;
    for (const QLocale& locale : QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript,
                                                          QLocale::AnyTerritory)) {
        if (seen.contains(locale.name())) {
            continue;
        }
        seen.insert(locale.name());
        const engine::LocaleDateForms forms(locale, std::nullopt);
        for (QLocale::FormatType type :
             {QLocale::ShortFormat, QLocale::LongFormat, QLocale::NarrowFormat}) {
            const QString format = locale.dateFormat(type);
            QStringList formats = {format, WithoutWeekday(format)};
            if (format.contains(QLatin1String("MMMM")) || format.contains(QLatin1String("dddd"))) {
                formats << QString(format)
                               .replace(QLatin1String("MMMM"), QLatin1String("MMM"))
                               .replace(QLatin1String("dddd"), QLatin1String("ddd"));
            }
            formats.removeDuplicates();
            const bool fourDigits = format.contains(QLatin1String("yyyy"));
            for (const QString& f : formats) {
                for (const QDate& date : dates) {
                    misread.check(forms, locale.toString(date, f), date, f);
                }
                for (const QDate& date : farDates) {
                    if (fourDigits) {
                        misread.check(forms, locale.toString(date, f), date, f);
                    }
                }
                const QString text = locale.toString(dates[1], f);
                misread.check(forms, locale.toUpper(text), dates[1], f + QLatin1String(" upper"));
                misread.check(forms, locale.toLower(text), dates[1], f + QLatin1String(" lower"));
                // The names a month has standing alone ("март" beside "марта").
                for (QLocale::FormatType names : {QLocale::LongFormat, QLocale::ShortFormat}) {
                    const QString name = locale.monthName(3, names);
                    const bool written = names == QLocale::LongFormat
                                             ? f.contains(QLatin1String("MMMM"))
                                             : !f.contains(QLatin1String("MMMM")) &&
                                                   f.contains(QLatin1String("MMM"));
                    if (written && text.contains(name)) {
                        misread.check(
                            forms,
                            QString(text).replace(name, locale.standaloneMonthName(3, names)),
                            dates[1], f + QLatin1String(" standalone"));
                    }
                }
            }
            for (const QTime& time : times) {
                const QString f = locale.dateTimeFormat(type);
                const QString text = locale.toString(QDateTime(dates[1], time), f);
                // A form without seconds writes none.
                const double written = f.contains(u's')
                                           ? time.msecsSinceStartOfDay() / 86400000.0
                                           : time.hour() / 24.0 + time.minute() / 1440.0;
                misread.check(forms, text, dates[1], f, written);
            }
        }
    }
    EXPECT_GT(seen.size(), 500);
    EXPECT_EQ(misread.failed(), 0)
        << misread.failed() << " of " << misread.checked() << " texts misread:\n"
        << misread.report();
}

// Texts of the forms Qt writes, read as the date and time they are, or as none: capitals as
// Turkish and Greek write them, a word that names both a weekday and a month read as its place
// asks, the times of day each locale writes after its dates.
TEST(DateForms, TextsOfTheLocalesFormsReadAsTheirDatesAndTimes) {
    const struct {
        const char* locale;
        const char* text;
        QDate date; // invalid: no date
        QTime time = QTime(0, 0);
    } cases[] = {
        {"tr_TR", "22 NİSAN 2026", QDate(2026, 4, 22)},
        {"tr_TR", "22 EKİM 2026", QDate(2026, 10, 22)},
        {"tr_TR", "22 KASIM 2026", QDate(2026, 11, 22)},
        {"tr_TR", "22 kasım 2026 pazar", QDate(2026, 11, 22)},
        {"el_GR", "22 ΜΑΡΤΙΟΥ 2026", QDate(2026, 3, 22)},
        {"el_GR", "ΚΥΡΙΑΚΗ, 22 ΜΑΡΤΙΟΥ 2026", QDate(2026, 3, 22)},
        {"el_GR", "Κυριακή 22 Μαΐου 2026", QDate(2026, 5, 22)},
        {"el_GR", "22/3/26 10:30 μ.μ.", QDate(2026, 3, 22), QTime(22, 30)},
        {"es_ES", "mar 22 dic 2026", QDate(2026, 12, 22)},
        {"es_ES", "martes, 22 de diciembre de 2026", QDate(2026, 12, 22)},
        {"es_ES", "22 mar 2026", QDate(2026, 3, 22)},
        {"es_ES", "mar 22 2026", QDate(2026, 3, 22)},
        {"it_IT", "mar 22 dic 2026", QDate(2026, 12, 22)},
        {"it_IT", "22 mar 2026", QDate(2026, 3, 22)},
        {"fr_FR", "mar. 22 déc. 2026", QDate(2026, 12, 22)},
        {"fr_FR", "22 mars 2026", QDate(2026, 3, 22)},
        {"hi_IN", "22 सित॰ 2026", QDate(2026, 9, 22)},
        {"hi_IN", "22 सित 2026", QDate(2026, 9, 22)},
        {"ar_EG", "الأحد، ٢٢ مارس ٢٠٢٦", QDate(2026, 3, 22)},
        {"he_IL", "יום ראשון, 22 במרץ 2026", QDate(2026, 3, 22)},
        {"da_DK", "søndag den 22. marts 2026", QDate(2026, 3, 22)},
        {"da_DK", "22. marts 2026", QDate(2026, 3, 22)},
        {"da_DK", "søndag 22. marts 2026", {}},
        {"pt_BR", "terça-feira, 22 de setembro de 2026", QDate(2026, 9, 22)},
        {"ca_ES", "22 d’abril de 2026", QDate(2026, 4, 22)},
        {"ca_ES", "22 d'abril de 2026", QDate(2026, 4, 22)},
        {"vi_VN", "22 tháng 3, 2026", QDate(2026, 3, 22)},
        {"ko_KR", "26. 3. 22. 오후 10:30", QDate(2026, 3, 22), QTime(22, 30)},
        {"zh_TW", "2026/3/22 下午10:30", QDate(2026, 3, 22), QTime(22, 30)},
        {"zh_TW", "2026/3/22 B22:30", QDate(2026, 3, 22), QTime(22, 30)},
        {"fi_FI", "22.3.2026 22.30", QDate(2026, 3, 22), QTime(22, 30)},
        {"fi_FI", "22.3.2026 22:30", QDate(2026, 3, 22), QTime(22, 30)},
        {"en_CA", "2026-03-22 10:30 p.m.", QDate(2026, 3, 22), QTime(22, 30)},
        {"fr_CA", "2026-03-22 22 h 30", QDate(2026, 3, 22), QTime(22, 30)},
        {"en_US", "3/22/2026 10:30 PM UTC", {}},
        {"en_US", "3/22/2026 10:30:15 PM CET", QDate(2026, 3, 22), QTime(22, 30, 15)},
        {"en_US", "3/22/2026 10:30 PMX", {}},
        {"en_US", "3/22/2026 22:30 PM", {}},
        {"en_US", "22 Marchx 2026", {}},
        {"en_US", "Sunday 22 2026", {}},
        // A name is read whole: "mar" of "mars" is neither mardi nor the rest a month.
        {"fr_FR", "mars 4 2026", QDate(2026, 3, 4)},
        {"fr_FR", "mars 4, 2026", QDate(2026, 3, 4)},
        {"fr_FR", "mardi 4 2026", {}},
        {"sq_AL", "shk 12, 1932", QDate(1932, 2, 12)},
        // No form writes the one-letter names of the narrow format.
        {"en_US", "M 4, 2026", {}},
        {"fr_FR", "s 4 2026", {}},
    };
    for (const auto& c : cases) {
        const engine::LocaleDateForms forms(QLocale(QLatin1String(c.locale)), std::nullopt);
        const QString text = QString::fromUtf8(c.text);
        const std::optional<engine::FormReading> read =
            forms.read(text).in(engine::DayMonthOrder::Either, forms);
        if (!c.date.isValid()) {
            EXPECT_FALSE(read) << c.locale << " \"" << c.text << "\"";
            continue;
        }
        ASSERT_TRUE(read) << c.locale << " \"" << c.text << "\"";
        EXPECT_EQ(read->date, c.date) << c.locale << " " << c.text;
        EXPECT_DOUBLE_EQ(read->time, c.time.msecsSinceStartOfDay() / 86400000.0)
            << c.locale << " " << c.text;
    }
}

struct LocaleFree {
    void operator()(locale_t l) const { freelocale(l); }
};

// What strftime writes under the locale `l`.
QString Strftime(const char* format, const QDate& date, const QTime& time, locale_t l) {
    std::tm t{};
    t.tm_year = date.year() - 1900;
    t.tm_mon = date.month() - 1;
    t.tm_mday = date.day();
    t.tm_wday = date.dayOfWeek() % 7;
    t.tm_yday = date.dayOfYear() - 1;
    t.tm_hour = time.hour();
    t.tm_min = time.minute();
    t.tm_sec = time.second();
    t.tm_zone = "UTC";
    char buffer[512];
    const std::size_t n = strftime_l(buffer, sizeof buffer, format, &t, l);
    return QString::fromUtf8(buffer, qsizetype(n));
}

// Each locale's %c without its time, as the locale writes it.
const std::pair<const char*, const char*> kCLibraryLocales[] = {
    {"da_DK", "%a %d %b %Y"},  {"he_IL", "%Y %b %d %a"},  {"ru_RU", "%a %d %b %Y"},
    {"th_TH", "%a %e %b %Ey"}, {"tr_TR", "%a %d %b %Y"},  {"el_GR", "%a %d %b %Y"},
    {"ko_KR", "%x (%a)"},      {"ja_JP", "%Y年%m月%d日"},
};

// The locales of kCLibraryLocales, built once for the tests that read what they write.
class CLibraryDates : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        QStringList names;
        for (const auto& [name, format] : kCLibraryLocales) {
            names << QLatin1String(name);
        }
        locales_ = new BuiltLocales(names);
    }
    static void TearDownTestSuite() {
        delete locales_;
        locales_ = nullptr;
    }
    void SetUp() override {
        if (locales_->built().isEmpty()) {
            GTEST_SKIP() << "localedef is not there, or builds no locale";
        }
    }

    static BuiltLocales* locales_;
};
BuiltLocales* CLibraryDates::locales_ = nullptr;

// What the C library writes under a few locales built for the test: %x, %c, their era forms %Ex
// and %Ec, what the date command writes (date_fmt), the forms built from its month and weekday
// names, full and abbreviated, and those followed by its times, in upper and lower case: each
// reads back under the locale, the Buddhist years of Thai and the Japanese eras' years (the
// first days of eras among the dates) as the years they are.
TEST_F(CLibraryDates, WhatTheCLibraryWritesReadsBackInItsLocale) {
    const QDate dates[] = {QDate(2026, 1, 22),  QDate(2026, 2, 22),  QDate(2026, 3, 22),
                           QDate(2026, 4, 22),  QDate(2026, 9, 22),  QDate(2026, 10, 22),
                           QDate(2026, 11, 22), QDate(2026, 12, 31), QDate(2019, 4, 30),
                           QDate(2019, 5, 1),   QDate(2020, 1, 1),   QDate(1989, 1, 7),
                           QDate(1989, 1, 8)};
    const QTime times[] = {QTime(9, 5, 7), QTime(22, 30)};
    Misreadings misread;
    for (const auto& [localeName, dateOfC] : kCLibraryLocales) {
        const QString name = QLatin1String(localeName) + QLatin1String(".UTF-8");
        if (!locales_->built().contains(name)) {
            ADD_FAILURE() << "localedef built no " << name.toStdString();
            continue;
        }
        std::unique_ptr<std::remove_pointer_t<locale_t>, LocaleFree> l(
            newlocale(LC_ALL_MASK, name.toLatin1().constData(), locale_t(nullptr)));
        ASSERT_TRUE(l) << name.toStdString();
        const bool amPm = *nl_langinfo_l(AM_STR, l.get()) != '\0';
        const engine::LocaleDateForms forms(name.toLatin1());
        const QLocale qt{QLatin1String(localeName)};
        // The date of %c with abbreviated and full names, and %x; then each with a time.
        const QByteArray named = QByteArray(dateOfC);
        const QByteArray full = QByteArray(named).replace("%a", "%A").replace("%b", "%B");
        QList<QByteArray> dateForms = {"%x", "%Ex", named, full};
        QList<QByteArray> timedForms = {
            "%c", "%Ec", "%x %X", named + " %X", full + " %X", nl_langinfo_l(_DATE_FMT, l.get())};
        if (amPm) {
            timedForms << "%x %r" << full + " %r";
        }
        for (const QDate& date : dates) {
            for (const QByteArray& format : dateForms) {
                const QString text = Strftime(format.constData(), date, QTime(), l.get());
                const QString what = name + QLatin1Char(' ') + QLatin1String(format);
                misread.check(forms, text, date, what);
                misread.check(forms, qt.toUpper(text), date, what + QLatin1String(" upper"));
                misread.check(forms, qt.toLower(text), date, what + QLatin1String(" lower"));
            }
            for (const QByteArray& format : timedForms) {
                for (const QTime& time : times) {
                    misread.check(forms, Strftime(format.constData(), date, time, l.get()), date,
                                  name + QLatin1Char(' ') + QLatin1String(format),
                                  time.msecsSinceStartOfDay() / 86400000.0);
                }
            }
        }
    }
    EXPECT_EQ(misread.failed(), 0)
        << misread.failed() << " of " << misread.checked() << " texts misread:\n"
        << misread.report();
}

// Texts as the C library writes them and as users type them from its forms: its own numbers and
// abbreviations, and the years of the Thai era, which two forms of the locale read apart: the
// era's form first, so a year from 2443 on is a Buddhist one.
TEST_F(CLibraryDates, TextsOfItsFormsReadAsTheirDates) {
    const struct {
        const char* locale;
        const char* text;
        QDate date;
        QTime time = QTime(0, 0);
    } cases[] = {
        {"da_DK", "22-03-2026", QDate(2026, 3, 22)},
        {"da_DK", "søn 22 mar 2026 22:30:00 UTC", QDate(2026, 3, 22), QTime(22, 30)},
        {"he_IL", "22/03/2026", QDate(2026, 3, 22)},
        {"he_IL", "22/03/26", QDate(2026, 3, 22)},
        {"he_IL", "22:30:00 2026 מרץ 22 א'", QDate(2026, 3, 22), QTime(22, 30)},
        {"ru_RU", "22 фев 2026", QDate(2026, 2, 22)},
        {"ru_RU", "22 февр. 2026", QDate(2026, 2, 22)},
        {"ru_RU", "22 сен 2026", QDate(2026, 9, 22)},
        {"ru_RU", "22 ноя 2026", QDate(2026, 11, 22)},
        {"th_TH", "22/03/2569", QDate(2026, 3, 22)},
        {"th_TH", "22/3/2026", QDate(2026, 3, 22)},
        {"th_TH", "อา. 22 มี.ค. 2569, 22:30:00", QDate(2026, 3, 22), QTime(22, 30)},
        {"th_TH", "22 มีนาคม 2569", QDate(2026, 3, 22)},
        {"tr_TR", "22-03-2026", QDate(2026, 3, 22)},
        {"tr_TR", "PAZ 22 NİS 2026", QDate(2026, 4, 22)},
        {"tr_TR", "22 mar 2026 10:30:00 ÖS", QDate(2026, 3, 22), QTime(22, 30)},
        {"el_GR", "ΚΥΡ 22 ΜΑΡ 2026 10:30:00 ΜΜ UTC", QDate(2026, 3, 22), QTime(22, 30)},
        {"ko_KR", "2026년 03월 22일 (일) 오후 10시 30분 00초", QDate(2026, 3, 22), QTime(22, 30)},
    };
    for (const auto& c : cases) {
        const QByteArray name = QByteArray(c.locale) + ".UTF-8";
        if (!locales_->built().contains(QLatin1String(name))) {
            ADD_FAILURE() << "localedef built no " << name.constData();
            continue;
        }
        const engine::LocaleDateForms forms(name);
        const std::optional<engine::FormReading> read =
            forms.read(QString::fromUtf8(c.text)).in(engine::DayMonthOrder::Either, forms);
        ASSERT_TRUE(read) << c.locale << " \"" << c.text << "\"";
        EXPECT_EQ(read->date, c.date) << c.locale << " " << c.text;
        EXPECT_DOUBLE_EQ(read->time, c.time.msecsSinceStartOfDay() / 86400000.0)
            << c.locale << " " << c.text;
    }
}

} // namespace
} // namespace enginetest

namespace enginetest {
namespace {

const char* const kTableLocales[] = {"en_GB", "en_US", "en_IN", "fr_FR", "de_DE", "es_PR",
                                     "es_PA", "th_TH", "tr_TR", "ja_JP", "sq_AL"};

// The texts found read as dates their users never meant, the forms other tools export, and the
// era forms of the C library: each read as the date a form of the locale writes so, else refused.
// Where two forms of the locale read a text apart (es_PR: Qt writes MM/dd/yy, the C library
// dd/MM/yy), the order of the list chooses; in either order it is refused.
TEST(DateReadings, ATextReadsOnlyAsTheDateAFormOfItsLocaleWritesSo) {
    QStringList names;
    for (const char* name : kTableLocales) {
        names << QLatin1String(name);
    }
    const BuiltLocales locales(names);
    if (locales.built().size() != names.size()) {
        GTEST_SKIP() << "localedef is not there, or does not build every locale";
    }
    using Order = engine::DayMonthOrder;
    const struct {
        const char* locale;
        const char* text;
        QDate date; // invalid: no date
        Order order = Order::Either;
        QTime time = QTime(0, 0);
    } cases[] = {
        // A year of two digits only where a form writes the year, day and month before it.
        {"en_GB", "31.12.25", {}},
        {"en_US", "31.12.25", {}},
        {"fr_FR", "31.12.25", {}},
        {"C", "31.12.25", {}},
        {"de_DE", "31.12.25", QDate(2025, 12, 31)},
        {"en_GB", "05.06.26", {}},
        {"de_DE", "05.06.26", QDate(2026, 6, 5)},
        {"en_GB", "15.1.27", {}},
        {"de_DE", "15.1.27", QDate(2027, 1, 15)},
        {"en_GB", "22-03-26", {}},
        {"en_IN", "22-03-26", {}},
        {"de_DE", "22/03/26", {}},
        {"en_US", "03-04-26", {}},
        {"en_GB", "22/03/26", QDate(2026, 3, 22)},
        {"en_US", "03/04/26", QDate(2026, 3, 4)},
        {"C", "1931.12.25", QDate(1931, 12, 25)},
        // Names read whole.
        {"fr_FR", "mars 4 2026", QDate(2026, 3, 4)},
        {"fr_FR", "mars 4, 2026", QDate(2026, 3, 4)},
        {"sq_AL", "shk 12, 1932", QDate(1932, 2, 12)},
        // Two forms of the locale, two orders.
        {"es_PR", "03/04/26", {}},
        {"es_PR", "03/04/26", QDate(2026, 4, 3), Order::DayFirst},
        {"es_PR", "03/04/26", QDate(2026, 3, 4), Order::MonthFirst},
        {"es_PA", "03/04/26", {}},
        {"es_PR", "13/04/26", QDate(2026, 4, 13)},
        {"es_PR", "13/04/26", {}, Order::MonthFirst},
        // Only the locale's orders.
        {"tr_TR", "05.03.2026", QDate(2026, 3, 5)},
        {"tr_TR", "04-15-2026", {}},
        {"tr_TR", "04-15-2026", {}, Order::MonthFirst},
        // Buddhist years: the day must be one of the era's calendar, two digits name no year.
        {"th_TH", "22/03/69", {}},
        {"th_TH", "22/3/26", {}},
        {"th_TH", "29/02/2568", {}},
        {"th_TH", "29/02/2567", QDate(2024, 2, 29)},
        {"th_TH", "13/12/2442", {}},
        {"th_TH", "22/03/2569", QDate(2026, 3, 22)},
        {"th_TH", "วันอาทิตย์ที่ 13 ธันวาคม พ.ศ. 2569, 00.00.00 น.", QDate(2026, 12, 13)},
        {"th_TH", "13 ธ.ค. 2569", QDate(2026, 12, 13)},
        // The Japanese eras.
        {"ja_JP", "令和08年12月13日", QDate(2026, 12, 13)},
        {"ja_JP", "令和08年12月13日 22時30分00秒", QDate(2026, 12, 13), Order::Either,
         QTime(22, 30)},
        {"ja_JP", "令和元年05月01日", QDate(2019, 5, 1)},
        {"ja_JP", "平成31年04月30日", QDate(2019, 4, 30)},
        {"ja_JP", "平成元年01月08日", QDate(1989, 1, 8)},
        {"ja_JP", "令和01年04月30日", {}},
        {"ja_JP", "平成32年01月01日", {}},
        {"ja_JP", "令和8年", {}},
        // What other tools export.
        {"C", "2026-03-22 10:30:00.123456", QDate(2026, 3, 22), Order::Either,
         QTime(10, 30, 0, 123)},
        {"C", "2026-03-22T10:30:00+01:00", QDate(2026, 3, 22), Order::Either, QTime(10, 30)},
        {"C", "2026-03-22T10:30:00Z", QDate(2026, 3, 22), Order::Either, QTime(10, 30)},
        {"C", "2026-03-22T10:30Z", QDate(2026, 3, 22), Order::Either, QTime(10, 30)},
        {"C", "2026-03-22T10:30:00.123456789-0530", QDate(2026, 3, 22), Order::Either,
         QTime(10, 30, 0, 123)},
        {"de_DE", "2026-03-22 10:30:00.5+01", QDate(2026, 3, 22), Order::Either,
         QTime(10, 30, 0, 500)},
        {"C", "2026-03-22T10:30:00.1234567890", {}},
        {"th_TH", "13/12/2170", QDate(2170, 12, 13)},
        {"th_TH", "13/12/2171", {}},
        {"C", "Sun Mar 22 22:30:15 UTC 2026", QDate(2026, 3, 22), Order::Either, QTime(22, 30, 15)},
        {"en_US", "Sun Mar 22 10:30:15 PM UTC 2026", QDate(2026, 3, 22), Order::Either,
         QTime(22, 30, 15)},
        {"en_GB", "Sun 22 Mar 22:30:15 UTC 2026", QDate(2026, 3, 22), Order::Either,
         QTime(22, 30, 15)},
        {"de_DE", "So 22. Mär 22:30:15 CET 2026", QDate(2026, 3, 22), Order::Either,
         QTime(22, 30, 15)},
        {"C", "２０２６／０３／２２", QDate(2026, 3, 22)},
        {"C", "２０２６－０３－２２", QDate(2026, 3, 22)},
        {"ja_JP", "２０２６年３月２２日", QDate(2026, 3, 22)},
    };
    for (const auto& c : cases) {
        const QByteArray name =
            qstrcmp(c.locale, "C") == 0 ? QByteArray("C") : QByteArray(c.locale) + ".UTF-8";
        const engine::LocaleDateForms forms(name);
        const std::optional<engine::FormReading> read =
            forms.read(QString::fromUtf8(c.text)).in(c.order, forms);
        const std::string what =
            std::string(c.locale) + " \"" + c.text + "\" order " + std::to_string(int(c.order));
        if (!c.date.isValid()) {
            EXPECT_FALSE(read) << what << " read as "
                               << read->date.toString(Qt::ISODate).toStdString();
            continue;
        }
        ASSERT_TRUE(read) << what;
        EXPECT_EQ(read->date, c.date) << what;
        EXPECT_DOUBLE_EQ(read->time, c.time.msecsSinceStartOfDay() / 86400000.0) << what;
    }
}

// A text as the inverse property compares it: folded, without spaces, the leading zeros of its
// numbers left out.
QString Compared(QStringView text) {
    const QString folded = engine::FoldedDateText(text);
    QString out;
    for (qsizetype i = 0; i < folded.size(); ++i) {
        const QChar c = folded[i];
        if (c.isSpace()) {
            continue;
        }
        const bool startsNumber = out.isEmpty() || !out.back().isDigit();
        if (c == u'0' && startsNumber && i + 1 < folded.size() && folded[i + 1].isDigit()) {
            continue;
        }
        out += c;
    }
    return out;
}

// The numbers of the generated texts: every count of digits a day, a month or a year is written
// in (one to five), and every value at which a reading changes: 0 and 1, 12 and 13 for months,
// 28 to 32 for days, the two-digit window's ends (29, 30), four-digit years at the calendar's
// ends (1899, 1900, 2100) and leap years; single digits with and without their zero.
QStringList GeneratedNumbers() {
    QStringList numbers;
    for (int v : {0, 1, 2, 9, 10, 11, 12, 13}) {
        numbers << QString::number(v);
    }
    for (const char* padded : {"00", "01", "09"}) {
        numbers << QLatin1String(padded);
    }
    for (int v : {28, 29, 30, 31, 32, 99, 123, 1899, 1900, 2000, 2024, 2025, 2029, 2100, 20266}) {
        numbers << QString::number(v);
    }
    return numbers;
}

// The reader is the inverse of the writers: every reading of every generated text "a.b.c",
// "a/b/c" and "a-b-c", written again from the date it read by the form that read it, gives the
// text back but for letter case, spaces and leading zeros (and the marks the form lets a text
// leave out), and reads again as the same date.
TEST(DateReadings, EveryTextReadIsWhatTheFormThatReadItWrites) {
    const QStringList names = {QStringLiteral("en_US"), QStringLiteral("en_GB"),
                               QStringLiteral("de_DE"), QStringLiteral("fr_FR"),
                               QStringLiteral("ja_JP"), QStringLiteral("ko_KR"),
                               QStringLiteral("sv_SE")};
    const BuiltLocales locales(names);
    if (locales.built().size() != names.size()) {
        GTEST_SKIP() << "localedef is not there, or does not build every locale";
    }
    QList<QByteArray> localeNames = {"C"};
    for (const QString& name : locales.built()) {
        localeNames << name.toLatin1();
    }
    const QStringList numbers = GeneratedNumbers();
    int read = 0;
    int failed = 0;
    QStringList lines;
    for (const QByteArray& name : localeNames) {
        const engine::LocaleDateForms forms(name);
        int readHere = 0;
        for (const QChar mark : {u'.', u'/', u'-'}) {
            for (const QString& a : numbers) {
                for (const QString& b : numbers) {
                    const QString ab = a + mark + b + mark;
                    for (const QString& c : numbers) {
                        const QString text = ab + c;
                        for (const engine::FormReading& r : forms.read(text).readings) {
                            ++readHere;
                            const QString written = forms.write(r);
                            bool same = false;
                            for (const engine::FormReading& again : forms.read(written).readings) {
                                same = same || (again.form == r.form && again.date == r.date);
                            }
                            if (Compared(written) == Compared(text) && same) {
                                continue;
                            }
                            if (++failed <= 40) {
                                lines << QStringLiteral("%1: \"%2\" read as %3 by form %4, "
                                                        "which writes \"%5\"")
                                             .arg(QLatin1String(name), text,
                                                  r.date.toString(Qt::ISODate))
                                             .arg(r.form)
                                             .arg(written);
                            }
                        }
                    }
                }
            }
        }
        EXPECT_GT(readHere, 0) << name.constData();
        read += readHere;
    }
    EXPECT_EQ(failed, 0) << failed << " of " << read << " readings:\n"
                         << lines.join(u'\n').toStdString();
}

} // namespace
} // namespace enginetest

namespace enginetest {
namespace {

// The typed dates of one list under the locale of dates `locale`, built for the test: the order
// decided for the list, "mixed" when it holds texts read only day first beside texts read only
// month first, then each text's date (ISO) in that order, or "none", or both readings where two
// forms read it apart.
QStringList ReadAsList(const char* locale, const std::vector<const char*>& texts) {
    const QByteArray saved = qgetenv("LC_ALL");
    qputenv("LC_ALL", QByteArray(locale) + ".UTF-8");
    engine::DayMonthOrderChoice choice;
    engine::DateTextCache cache;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        choice.add(cache.datesOf(QString::fromUtf8(texts[i]), false), i);
    }
    const auto iso = [](double day) {
        return QDate(1899, 12, 30).addDays(engine::WholeDay(day)).toString(Qt::ISODate);
    };
    QStringList out;
    if (choice.mixed()) {
        out << QStringLiteral("mixed %1 %2")
                   .arg(*choice.firstDayFirstOnly())
                   .arg(*choice.firstMonthFirstOnly());
    } else {
        const char* const orders[] = {"either", "day first", "month first"};
        out << QLatin1String(orders[int(choice.order())]);
        for (const char* text : texts) {
            const engine::TextDates dates = cache.datesOf(QString::fromUtf8(text), false);
            const std::optional<double> date = dates.in(choice.order());
            out << (date ? iso(*date)
                    : dates.twoReadings()
                        ? iso(*dates.dayFirst) + QStringLiteral(" or ") + iso(*dates.monthFirst)
                        : QStringLiteral("none"));
        }
    }
    qputenv("LC_ALL", saved);
    return out;
}

// The locale's own orders decide a list: a text only another order reads is no date, never a
// reason to read the others so. Only where the locale's forms write both orders does the list
// choose, by a text one order alone reads; without one, a text the two read apart is no date,
// both its readings named.
TEST(DateReadings, TheLocalesOwnOrdersDecideAList) {
    const BuiltLocales locales({QStringLiteral("tr_TR"), QStringLiteral("es_PR"),
                                QStringLiteral("de_DE"), QStringLiteral("en_US")});
    if (locales.built().size() != 4) {
        GTEST_SKIP() << "localedef is not there, or does not build every locale";
    }
    const struct {
        const char* locale;
        std::vector<const char*> texts;
        std::vector<const char*> read; // the order, then each text's date
    } cases[] = {
        {"tr_TR",
         {"05.03.2026", "05.03.2026", "05.03.2026", "05.03.2026", "05.03.2026", "05.03.2026",
          "04-15-2026"},
         {"day first", "2026-03-05", "2026-03-05", "2026-03-05", "2026-03-05", "2026-03-05",
          "2026-03-05", "none"}},
        {"de_DE", {"3/22/2026", "22.03.26"}, {"day first", "none", "2026-03-22"}},
        {"en_US", {"22/03/2026", "01/03/2026"}, {"month first", "none", "2026-01-03"}},
        {"es_PR", {"03/04/26"}, {"either", "2026-04-03 or 2026-03-04"}},
        {"es_PR", {"03/04/26", "13/04/26"}, {"day first", "2026-04-03", "2026-04-13"}},
        {"es_PR", {"03/04/26", "04/13/26"}, {"month first", "2026-03-04", "2026-04-13"}},
        {"es_PR", {"03/04/26", "2026-03-22"}, {"either", "2026-04-03 or 2026-03-04", "2026-03-22"}},
        {"es_PR", {"03/04/26", "13/04/26", "04/13/26"}, {"mixed 1 2"}},
    };
    for (const auto& c : cases) {
        QStringList want;
        for (const char* line : c.read) {
            want << QLatin1String(line);
        }
        EXPECT_EQ(ReadAsList(c.locale, c.texts), want) << c.locale << " " << c.texts.front();
    }
}

} // namespace
} // namespace enginetest
