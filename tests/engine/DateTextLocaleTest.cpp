// Date texts typed in the user's locale, which the platform takes from LANG, LC_TIME or LC_ALL as
// the program starts: each locale is read by a child program started under it.
#include <QDate>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace enginetest {
namespace {

// What the date text reader gives for each text under the locale categories `categories`
// ("LANG=de_DE.UTF-8", the others unset): one line each, after the line of `option`
// (DateTextProbe.cpp).
QStringList ReadWith(const QStringList& categories, const QStringList& texts,
                     const QString& option = QString()) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* category : {"LC_ALL", "LC_TIME", "LC_NUMERIC", "LC_MESSAGES", "LANG"}) {
        environment.remove(QLatin1String(category));
    }
    for (const QString& category : categories) {
        environment.insert(category.section(u'=', 0, 0), category.section(u'=', 1));
    }
    QProcess probe;
    probe.setProcessEnvironment(environment);
    probe.start(QStringLiteral(KRV_DATE_TEXT_PROBE),
                option.isEmpty() ? texts : QStringList{option} + texts);
    EXPECT_TRUE(probe.waitForFinished(120000)) << "the date text reader did not end";
    EXPECT_EQ(probe.exitCode(), 0) << probe.readAllStandardError().toStdString();
    return QString::fromUtf8(probe.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

// What the date text reader gives for each text under the locale `lang`: one line each. With
// `list`, the texts are read as the typed dates of one task list.
QStringList ReadUnder(const QString& lang, const QStringList& texts, bool list = false) {
    return ReadWith({QStringLiteral("LANG=") + lang}, texts,
                    list ? QStringLiteral("--list") : QString());
}

QString DayValue(const QDate& date, double time = 0) {
    return QString::number(double(QDate(1899, 12, 30).daysTo(date)) + time, 'g', 17);
}

// The locale of dates is the one the C library takes for them: LC_ALL, else LC_TIME, else LANG;
// the language of messages (LC_MESSAGES) has no say. The form a message names is that locale's.
TEST(DateTextLocale, TheLocaleOfDatesIsLcAllElseLcTimeElseLang) {
    const QString march22 = DayValue(QDate(2026, 3, 22));
    const QString none = QStringLiteral("none");
    const QStringList texts = {QStringLiteral("22.03.2026"), QStringLiteral("3/22/2026")};
    const struct {
        QStringList categories;
        QStringList read; // the form, then each text
    } cases[] = {
        {{QStringLiteral("LANG=de_DE.UTF-8"), QStringLiteral("LC_MESSAGES=C")},
         {QStringLiteral("de_DE dd.MM.yy 22.03.26"), march22, none}},
        {{QStringLiteral("LANG=C"), QStringLiteral("LC_TIME=de_DE.UTF-8")},
         {QStringLiteral("de_DE dd.MM.yy 22.03.26"), march22, none}},
        {{QStringLiteral("LANG=de_DE.UTF-8"), QStringLiteral("LC_TIME=C")},
         {QStringLiteral("C M/d/yy 3/22/26"), none, march22}},
        {{QStringLiteral("LC_ALL=en_US.UTF-8"), QStringLiteral("LC_TIME=de_DE.UTF-8"),
          QStringLiteral("LANG=de_DE.UTF-8")},
         {QStringLiteral("en_US M/d/yy 3/22/26"), none, march22}},
        {{QStringLiteral("LC_ALL="), QStringLiteral("LC_TIME=de_DE.UTF-8")},
         {QStringLiteral("de_DE dd.MM.yy 22.03.26"), march22, none}},
        {{}, {QStringLiteral("C M/d/yy 3/22/26"), none, march22}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReadWith(c.categories, texts, QStringLiteral("--form")), c.read)
            << c.categories.join(u' ').toStdString();
    }
}

// The locale's short date with one- or two-digit days and months and two- or four-digit years, in
// the locale's order of day and month; the other forms are read alike in every locale.
TEST(DateTextLocale, ShortDatesAreReadAsTheUsersLocaleWritesThem) {
    struct Case {
        const char* text;
        QDate us; // under en_US; invalid: no date
        QDate gb; // under en_GB
        double time = 0;
    };
    const Case cases[] = {
        {"3/22/2026", QDate(2026, 3, 22), {}},
        {"22/3/2026", {}, QDate(2026, 3, 22)},
        {"6/30/2027", QDate(2027, 6, 30), {}},
        {"03/04/2026", QDate(2026, 3, 4), QDate(2026, 4, 3)},
        {"3/4/2026", QDate(2026, 3, 4), QDate(2026, 4, 3)},
        {"3/4/26", QDate(2026, 3, 4), QDate(2026, 4, 3)},
        {"03/22/26", QDate(2026, 3, 22), {}},
        {"22/03/2026", {}, QDate(2026, 3, 22)},
        {"12/31/29", QDate(2029, 12, 31), {}},
        {"1/2/30", QDate(1930, 1, 2), QDate(1930, 2, 1)},
        {"3/22/2026 18:00", QDate(2026, 3, 22), {}, 0.75},
        {" 22/3/2026 ", {}, QDate(2026, 3, 22)},
        {"31/12/1899", {}, {}},
        {"1899-12-31", {}, {}},
        {"1/1/1900", QDate(1900, 1, 1), QDate(1900, 1, 1)},
        {"22-Mar-2026", QDate(2026, 3, 22), QDate(2026, 3, 22)},
        {"2026-03-22", QDate(2026, 3, 22), QDate(2026, 3, 22)},
        {"46103", QDate(2026, 3, 22), QDate(2026, 3, 22)},
        {"13/13/2026", {}, {}},
        {"2/30/2026", {}, {}},
        {"3/22/202", {}, {}},
        {"3/22/20266", {}, {}},
        {"123/4/2026", {}, {}},
        {"3/22", {}, {}},
        {"3-22-2026", {}, {}},
        {"3/22/2026/1", {}, {}},
    };
    QStringList texts;
    for (const Case& c : cases) {
        texts << QString::fromLatin1(c.text);
    }
    for (const bool us : {true, false}) {
        const QString lang = us ? QStringLiteral("en_US.UTF-8") : QStringLiteral("en_GB.UTF-8");
        const QStringList read = ReadUnder(lang, texts);
        ASSERT_EQ(read.size(), texts.size()) << lang.toStdString();
        for (qsizetype i = 0; i < texts.size(); ++i) {
            const QDate expected = us ? cases[i].us : cases[i].gb;
            const QString want =
                expected.isValid()
                    ? QString::number(QDate(1899, 12, 30).daysTo(expected) + cases[i].time, 'g', 17)
                    : QStringLiteral("none");
            EXPECT_EQ(read[i], want) << lang.toStdString() << " '" << cases[i].text << "'";
        }
    }
}

// The typed dates of one task list are read in the orders of day and month the locale's forms
// write: a text only the other order reads is no date, never a reason to read the others so;
// every other form is read as it is. (A list of a locale whose forms write both orders: above,
// DateReadings.TheLocalesOwnOrdersDecideAList.)
TEST(DateTextLocale, TheShortDatesOfATaskListAreReadInTheLocalesOrder) {
    const auto day = [](int year, int month, int dayOfMonth, double time = 0) {
        return QString::number(
            double(QDate(1899, 12, 30).daysTo(QDate(year, month, dayOfMonth))) + time, 'g', 17);
    };
    const QString none = QStringLiteral("none");
    const struct {
        const char* what;
        const char* lang;
        std::vector<const char*> texts;
        QStringList read;
    } cases[] = {
        {"day first under en_US",
         "en_US.UTF-8",
         {"22/03/2026", "01/03/2026", "1/3/26", "31/12/2026"},
         {none, day(2026, 1, 3), day(2026, 1, 3), none}},
        {"month first under en_GB",
         "en_GB.UTF-8",
         {"3/22/2026", "01/03/2026", "12/31/26"},
         {none, day(2026, 3, 1), none}},
        {"the locale's way beside texts read either way",
         "en_US.UTF-8",
         {"01/03/2026", "3/22/2026"},
         {day(2026, 1, 3), day(2026, 3, 22)}},
        {"only texts read either way: the locale's",
         "en_GB.UTF-8",
         {"01/03/2026", "05/05/2026"},
         {day(2026, 3, 1), day(2026, 5, 5)}},
        {"other forms as they are, a time kept",
         "en_US.UTF-8",
         {"22/03/2026 18:00", "2026-03-01", "01-Mar-2026", "46082", "01/03/2026 18:00"},
         {none, day(2026, 3, 1), day(2026, 3, 1), day(2026, 3, 1), day(2026, 1, 3, 0.75)}},
        {"both kinds under en_US",
         "en_US.UTF-8",
         {"01/03/2026", "22/03/2026", "3/22/2026"},
         {day(2026, 1, 3), none, day(2026, 3, 22)}},
        {"both kinds under en_GB",
         "en_GB.UTF-8",
         {"01/03/2026", "22/03/2026", "3/22/2026"},
         {day(2026, 3, 1), day(2026, 3, 22), none}},
        // A locale that writes the year first has one order: a text impossible in it is no date.
        {"year first under ja_JP",
         "ja_JP.UTF-8",
         {"2026/04/03", "2026/13/04", "2026/12/31", "2026/4/3 18:00"},
         {day(2026, 4, 3), none, day(2026, 12, 31), day(2026, 4, 3, 0.75)}},
        {"year first under zh_CN",
         "zh_CN.UTF-8",
         {"2026/4/3", "2026/13/4", "2026/03/22"},
         {day(2026, 4, 3), none, day(2026, 3, 22)}},
        {"year first under ko_KR",
         "ko_KR.UTF-8",
         {"26. 4. 3.", "26. 13. 4.", "2026. 3. 22."},
         {day(2026, 4, 3), none, day(2026, 3, 22)}},
        // No locale set: month first, as the C library and Qt write.
        {"no locale, month first",
         "C.UTF-8",
         {"01/03/2026", "3/22/2026"},
         {day(2026, 1, 3), day(2026, 3, 22)}},
        {"no locale, day first",
         "C.UTF-8",
         {"01/03/2026", "22/03/2026", "31/12/26"},
         {day(2026, 1, 3), none, none}},
        {"no locale, C", "C", {"01/03/2026", "22/03/2026"}, {day(2026, 1, 3), none}},
        {"no locale, POSIX",
         "POSIX",
         {"3/22/2026", "22 March 2026"},
         {day(2026, 3, 22), day(2026, 3, 22)}},
    };
    for (const auto& c : cases) {
        QStringList texts;
        for (const char* text : c.texts) {
            texts << QString::fromLatin1(text);
        }
        EXPECT_EQ(ReadUnder(QString::fromLatin1(c.lang), texts, true), c.read) << c.what;
    }
}

// The dates as the users of each locale type them: its short, medium and long dates, with or
// without the weekday, the month named in its language or in English, with or without the comma
// or the day's dot. A day and month without a year, and a number in a decimal form the locale
// does not write, are no dates.
TEST(DateTextLocale, CommonFormsAreReadInTheirLocales) {
    const QDate march22(2026, 3, 22);
    const struct {
        const char* lang;
        const char* text;
        QDate date; // invalid: no date
        double time = 0;
    } cases[] = {
        {"en_US.UTF-8", "March 22, 2026", march22},
        {"en_US.UTF-8", "Mar 22, 2026", march22},
        {"en_US.UTF-8", "Mar. 22 2026 6:30 PM", march22, 18.5 / 24},
        {"en_US.UTF-8", "3/22/2026\u00a06:30\u202fPM", march22, 18.5 / 24},
        {"en_US.UTF-8", "\u00a022\u00a0Mar\u00a02026\u00a0", march22},
        {"en_US.UTF-8", "Sunday, March 22, 2026", march22},
        {"en_US.UTF-8", "22 March 2026", march22},
        {"en_US.UTF-8", "22-Mar-2026", march22},
        {"en_US.UTF-8", "2026/03/22", march22},
        {"en_US.UTF-8", "March 2026", {}},
        {"en_US.UTF-8", "March 22", {}},
        {"en_US.UTF-8", "22 Marchx 2026", {}},
        {"en_US.UTF-8", "Sunday", {}},
        {"en_US.UTF-8", "1/2/2026 to be confirmed after the permit", {}},
        {"fr_FR.UTF-8", "22 mars 2026", march22},
        {"fr_FR.UTF-8", "dimanche 22 mars 2026", march22},
        {"fr_FR.UTF-8", "22 janv. 2026", QDate(2026, 1, 22)},
        {"fr_FR.UTF-8", "22/03/2026 18:00", march22, 0.75},
        {"de_DE.UTF-8", "22. März 2026", march22},
        {"de_DE.UTF-8", "22 März 2026", march22},
        {"de_DE.UTF-8", "Sonntag, 22. März 2026", march22},
        {"de_DE.UTF-8", "22.03.26", march22},
        {"de_DE.UTF-8", "22.3.2026", march22},
        {"de_DE.UTF-8", "11.02", {}},
        {"de_DE.UTF-8", "06.02.", {}},
        {"de_DE.UTF-8", "46103.5", {}},
        {"de_DE.UTF-8", "46103,5", march22, 0.5},
        {"es_ES.UTF-8", "domingo, 22 de marzo de 2026", march22},
        {"ru_RU.UTF-8", "22 марта 2026 г.", march22},
        {"ja_JP.UTF-8", "2026年3月22日", march22},
        {"ja_JP.UTF-8", "2026年3月22日日曜日", march22},
        {"ja_JP.UTF-8", "3月22日", {}},
        {"zh_CN.UTF-8", "2026年3月22日星期日", march22},
        {"ko_KR.UTF-8", "2026년 3월 22일 일요일", march22},
        {"C.UTF-8", "Sunday, 22 March 2026", march22},
    };
    std::map<QString, std::vector<std::size_t>> byLocale;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        byLocale[QString::fromLatin1(cases[i].lang)].push_back(i);
    }
    for (const auto& [lang, indexes] : byLocale) {
        QStringList texts;
        for (std::size_t i : indexes) {
            texts << QString::fromUtf8(cases[i].text);
        }
        const QStringList read = ReadUnder(lang, texts);
        ASSERT_EQ(read.size(), texts.size()) << lang.toStdString();
        for (std::size_t k = 0; k < indexes.size(); ++k) {
            const auto& c = cases[indexes[k]];
            const QString want =
                c.date.isValid()
                    ? QString::number(double(QDate(1899, 12, 30).daysTo(c.date)) + c.time, 'g', 17)
                    : QStringLiteral("none");
            EXPECT_EQ(read[qsizetype(k)], want) << c.lang << " '" << c.text << "'";
        }
    }
}

} // namespace
} // namespace enginetest
