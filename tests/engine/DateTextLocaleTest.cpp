// Date texts typed in the user's locale, which the platform takes from LANG, LC_TIME or LC_ALL as
// the program starts: each locale is read by a child program started under it.
#include <QDate>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <vector>

namespace enginetest {
namespace {

// What the date text reader gives for each text under the locale `lang`: one line each. With
// `list`, the texts are read as the typed dates of one task list (DateTextProbe.cpp).
QStringList ReadUnder(const QString& lang, const QStringList& texts, bool list = false) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("LC_ALL"));
    environment.remove(QStringLiteral("LC_TIME"));
    environment.remove(QStringLiteral("LC_NUMERIC"));
    environment.insert(QStringLiteral("LANG"), lang);
    QProcess probe;
    probe.setProcessEnvironment(environment);
    probe.start(QStringLiteral(KRV_DATE_TEXT_PROBE),
                list ? QStringList{QStringLiteral("--list")} + texts : texts);
    EXPECT_TRUE(probe.waitForFinished(120000)) << "the date text reader did not end";
    EXPECT_EQ(probe.exitCode(), 0) << probe.readAllStandardError().toStdString();
    return QString::fromUtf8(probe.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

// The locale's short date with one- or two-digit days and months and two- or four-digit years, in
// the locale's order of day and month (the other order is a whole list's, below); the other forms
// are read alike in every locale.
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

// The typed dates of one task list are read in one order of day and month: the locale's, unless
// some are dates only the other way round and none only the locale's way; every other form is
// read as it is. A list holding both kinds has no order: the first text of each kind is named.
TEST(DateTextLocale, TheShortDatesOfATaskListAreReadInOneOrder) {
    const auto day = [](int year, int month, int dayOfMonth, double time = 0) {
        return QString::number(
            double(QDate(1899, 12, 30).daysTo(QDate(year, month, dayOfMonth))) + time, 'g', 17);
    };
    const QString none = QStringLiteral("none");
    const struct {
        const char* what;
        const char* lang;
        std::vector<const char*> texts;
        QStringList read; // one line, "mixed ...", when the list has no order
    } cases[] = {
        {"day first under en_US",
         "en_US.UTF-8",
         {"22/03/2026", "01/03/2026", "1/3/26", "31/12/2026"},
         {day(2026, 3, 22), day(2026, 3, 1), day(2026, 3, 1), day(2026, 12, 31)}},
        {"month first under en_GB",
         "en_GB.UTF-8",
         {"3/22/2026", "01/03/2026", "12/31/26"},
         {day(2026, 3, 22), day(2026, 1, 3), day(2026, 12, 31)}},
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
         {"22/03/2026 18:00", "2026-03-01", "01-Mar-2026", "46082", "01/03/2026"},
         {day(2026, 3, 22, 0.75), day(2026, 3, 1), day(2026, 3, 1), day(2026, 3, 1),
          day(2026, 3, 1)}},
        {"no date either way decides nothing",
         "en_US.UTF-8",
         {"13/13/2026", "22/03/2026"},
         {none, day(2026, 3, 22)}},
        {"both kinds under en_US",
         "en_US.UTF-8",
         {"01/03/2026", "22/03/2026", "3/22/2026"},
         {QStringLiteral("mixed 2 1")}},
        {"both kinds under en_GB",
         "en_GB.UTF-8",
         {"01/03/2026", "22/03/2026", "3/22/2026"},
         {QStringLiteral("mixed 1 2")}},
    };
    for (const auto& c : cases) {
        QStringList texts;
        for (const char* text : c.texts) {
            texts << QString::fromLatin1(text);
        }
        EXPECT_EQ(ReadUnder(QString::fromLatin1(c.lang), texts, true), c.read) << c.what;
    }
}

} // namespace
} // namespace enginetest
