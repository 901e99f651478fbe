// The forms of dates each locale writes read back as the dates they were written from: Qt's for
// every locale it knows, the C library's for a few built with localedef.
#include "engine/DateForms.h"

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
        const std::optional<engine::TypedDate> read = forms.read(text);
        if (read && read->date(engine::DayMonthOrder::Locale) == date &&
            std::abs(read->time - time) < 1e-9) {
            return;
        }
        if (lines_.size() < 40) {
            lines_ << QStringLiteral("%1 %2: \"%3\" read as %4 %5")
                          .arg(forms.locale().name(), what, text,
                               read
                                   ? read->date(engine::DayMonthOrder::Locale).toString(Qt::ISODate)
                                   : QStringLiteral("no date"))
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
    };
    for (const auto& c : cases) {
        const engine::LocaleDateForms forms(QLocale(QLatin1String(c.locale)), std::nullopt);
        const QString text = QString::fromUtf8(c.text);
        const std::optional<engine::TypedDate> read = forms.read(text);
        if (!c.date.isValid()) {
            EXPECT_FALSE(read) << c.locale << " \"" << c.text << "\"";
            continue;
        }
        ASSERT_TRUE(read) << c.locale << " \"" << c.text << "\"";
        EXPECT_EQ(read->date(engine::DayMonthOrder::Locale), c.date) << c.locale << " " << c.text;
        EXPECT_DOUBLE_EQ(read->time, c.time.msecsSinceStartOfDay() / 86400000.0)
            << c.locale << " " << c.text;
    }
}

// Locales of the C library built with localedef into a folder of the test's own, named to the
// C library by LOCPATH while it lives.
class BuiltLocales {
public:
    explicit BuiltLocales(const QStringList& names) {
        const QString localedef = QStandardPaths::findExecutable(QStringLiteral("localedef"));
        if (localedef.isEmpty() || !folder_.isValid()) {
            return;
        }
        std::vector<std::unique_ptr<QProcess>> builds;
        for (const QString& name : names) {
            auto build = std::make_unique<QProcess>();
            build->start(localedef,
                         {QStringLiteral("-i"), name, QStringLiteral("-f"), QStringLiteral("UTF-8"),
                          folder_.filePath(name + QStringLiteral(".UTF-8"))});
            builds.push_back(std::move(build));
        }
        for (std::size_t i = 0; i < builds.size(); ++i) {
            // localedef warns of some locales' data, and still builds them.
            if (builds[i]->waitForFinished(120000) &&
                QDir(folder_.filePath(names[qsizetype(i)] + QStringLiteral(".UTF-8"))).exists()) {
                built_ << names[qsizetype(i)] + QStringLiteral(".UTF-8");
            }
        }
        hadPath_ = qEnvironmentVariableIsSet("LOCPATH");
        savedPath_ = qgetenv("LOCPATH");
        qputenv("LOCPATH", folder_.path().toLocal8Bit());
    }
    ~BuiltLocales() {
        if (hadPath_) {
            qputenv("LOCPATH", savedPath_);
        } else {
            qunsetenv("LOCPATH");
        }
    }
    BuiltLocales(const BuiltLocales&) = delete;
    BuiltLocales& operator=(const BuiltLocales&) = delete;

    const QStringList& built() const { return built_; }
    QString folder() const { return folder_.path(); }

private:
    QTemporaryDir folder_;
    QStringList built_;
    bool hadPath_ = false;
    QByteArray savedPath_;
};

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
    char buffer[512];
    const std::size_t n = strftime_l(buffer, sizeof buffer, format, &t, l);
    return QString::fromUtf8(buffer, qsizetype(n));
}

// Each locale's %c without its time, as the locale writes it.
const std::pair<const char*, const char*> kCLibraryLocales[] = {
    {"da_DK", "%a %d %b %Y"},  {"he_IL", "%Y %b %d %a"}, {"ru_RU", "%a %d %b %Y"},
    {"th_TH", "%a %e %b %Ey"}, {"tr_TR", "%a %d %b %Y"}, {"el_GR", "%a %d %b %Y"},
    {"ko_KR", "%x (%a)"},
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

// What the C library writes under a few locales built for the test: %x, %c, the forms built from
// its month and weekday names, full and abbreviated, and those followed by its times, in upper
// and lower case: each reads back under the locale, the Buddhist years of Thai as the years they
// are.
TEST_F(CLibraryDates, WhatTheCLibraryWritesReadsBackInItsLocale) {
    const QDate dates[] = {QDate(2026, 1, 22),  QDate(2026, 2, 22), QDate(2026, 3, 22),
                           QDate(2026, 4, 22),  QDate(2026, 9, 22), QDate(2026, 10, 22),
                           QDate(2026, 11, 22), QDate(2026, 12, 31)};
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
        QList<QByteArray> dateForms = {"%x", named, full};
        QList<QByteArray> timedForms = {"%c", "%x %X", named + " %X", full + " %X"};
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
        {"th_TH", "22/3/26", QDate(2026, 3, 22)},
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
        const std::optional<engine::TypedDate> read = forms.read(QString::fromUtf8(c.text));
        ASSERT_TRUE(read) << c.locale << " \"" << c.text << "\"";
        EXPECT_EQ(read->date(engine::DayMonthOrder::Locale), c.date) << c.locale << " " << c.text;
        EXPECT_DOUBLE_EQ(read->time, c.time.msecsSinceStartOfDay() / 86400000.0)
            << c.locale << " " << c.text;
    }
}

} // namespace
} // namespace enginetest
