#include "engine/DateText.h"
#include "excel/Automation.h"

#include <gtest/gtest.h>

#include <QLocale>

namespace {

using namespace engine;

// Plain decimals are read without the locale's number parser; every number text, plain or not,
// must still give the day of what the C locale reads, as a serial of the 1900 date system (its
// first day 1 January 1900, serial 1; its 29 February 1900 read as 1 March).
TEST(DateNumber, NumberTextsReadAsTheCLocaleReadsThem) {
    const char* texts[] = {
        "46027",
        "0",
        "-0",
        "007",
        "00.5",
        "46027.5",
        "46027.25",
        "-12",
        "-693593.75",
        "0.1",
        "2958465.999",
        "2958466",
        "-657434",
        "-657434.5",
        "1.0000000000000002",
        "46027.99999999999999",
        "123456789012345678901234567890",
        "0.000000000000000000000000001",
        "+46027",
        "46027.",
        ".5",
        "4.6027e4",
        "46,027",
        "-.5",
        "--5",
        "5-",
        "1.2.3",
        "46027 ",
        " 46027",
        "\xd9\xa1\xd9\xa2\xd9\xa3",
    };
    for (const char* text : texts) {
        const QString t = QString::fromUtf8(text);
        bool ok = false;
        const double number = QLocale::c().toDouble(t.trimmed(), &ok);
        const std::optional<double> value = ParseDateText(t);
        if (ok && number >= 1.0 && number < 2958466.0) {
            ASSERT_TRUE(value.has_value()) << text;
            EXPECT_EQ(*value, number < 61.0 ? number + 1.0 : number) << text;
        } else if (ok) {
            EXPECT_FALSE(value.has_value()) << text;
        }
    }
    EXPECT_FALSE(DateOfText(QStringLiteral("-5")).has_value());
    EXPECT_FALSE(DateOfText(QStringLiteral("-50")).has_value());
    EXPECT_EQ(DateOfText(QStringLiteral("150")), 150.0);
    EXPECT_EQ(DateOfText(QStringLiteral(" 46027 ")), 46027.0);
}

// A text holding a number in a date column is a serial of the workbook's date system whatever
// its length, the day a number cell of that serial shows.
TEST(DateNumber, ShortNumberTextsAreSerialsAsNumberCellsAre) {
    for (const bool date1904 : {false, true}) {
        for (const double serial : {0.0, 1.0, 2.0, 59.0, 60.0, 61.0, 99.0}) {
            const QString text = QString::number(serial);
            const double day = automation::DateOfSerial(serial, date1904);
            const std::optional<double> cell =
                DateOfNumberCell(QString::number(day, 'g', 17), date1904);
            EXPECT_EQ(DateOfText(text, {DayMonthOrder::Either, date1904}), cell)
                << text.toStdString() << (date1904 ? " in 1904" : " in 1900");
            EXPECT_EQ(cell.has_value(), serial > 0 || date1904) << serial;
        }
    }
}

} // namespace
