// Date texts typed in the user's locale, which the platform takes from LANG, LC_TIME or LC_ALL as
// the program starts: each locale is read by a child program started under it.
#include <QDate>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace enginetest {
namespace {

// What the date text reader gives for each text under the locale `lang`: one line each.
QStringList ReadUnder(const QString& lang, const QStringList& texts) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("LC_ALL"));
    environment.remove(QStringLiteral("LC_TIME"));
    environment.remove(QStringLiteral("LC_NUMERIC"));
    environment.insert(QStringLiteral("LANG"), lang);
    QProcess probe;
    probe.setProcessEnvironment(environment);
    probe.start(QStringLiteral(KRV_DATE_TEXT_PROBE), texts);
    EXPECT_TRUE(probe.waitForFinished(120000)) << "the date text reader did not end";
    EXPECT_EQ(probe.exitCode(), 0) << probe.readAllStandardError().toStdString();
    return QString::fromUtf8(probe.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

// The locale's short date with one- or two-digit days and months and two- or four-digit years,
// the day and the month the other way round where the locale's order gives no date; the texts
// read before stay read as they were.
TEST(DateTextLocale, ShortDatesAreReadAsTheUsersLocaleWritesThem) {
    struct Case {
        const char* text;
        QDate us; // under en_US; invalid: no date
        QDate gb; // under en_GB
        double time = 0;
    };
    const Case cases[] = {
        {"3/22/2026", QDate(2026, 3, 22), QDate(2026, 3, 22)},
        {"22/3/2026", QDate(2026, 3, 22), QDate(2026, 3, 22)},
        {"6/30/2027", QDate(2027, 6, 30), QDate(2027, 6, 30)},
        {"03/04/2026", QDate(2026, 3, 4), QDate(2026, 4, 3)},
        {"3/4/2026", QDate(2026, 3, 4), QDate(2026, 4, 3)},
        {"3/4/26", QDate(2026, 3, 4), QDate(2026, 4, 3)},
        {"03/22/26", QDate(2026, 3, 22), QDate(2026, 3, 22)},
        {"22/03/2026", QDate(2026, 3, 22), QDate(2026, 3, 22)},
        {"12/31/29", QDate(2029, 12, 31), QDate(2029, 12, 31)},
        {"1/2/30", QDate(1930, 1, 2), QDate(1930, 2, 1)},
        {"3/22/2026 18:00", QDate(2026, 3, 22), QDate(2026, 3, 22), 0.75},
        {" 22/3/2026 ", QDate(2026, 3, 22), QDate(2026, 3, 22)},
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

} // namespace
} // namespace enginetest
