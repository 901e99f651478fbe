/*
 * Table-driven tests of the small text, path, number and shell-folder helpers: one-based cutting
 * and searching, strict integer reading, splitting of slash paths, lenient reading of typed
 * amounts, and the Program Files variants.
 */
#include "services/NumberUtils.h"
#include "services/PathUtils.h"
#include "services/ShellUtils.h"
#include "services/StrUtils.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace {

TEST(TextFunctions, CutAndFindByOneBasedPositions) {
    const QString six = QStringLiteral("abcdef");
    EXPECT_EQ(StrLeft(six, 2), QStringLiteral("ab"));
    EXPECT_EQ(StrLeft(six, 9), six);
    // A negative count gives an empty string, and a count past the end gives the whole string.
    EXPECT_EQ(StrLeft(six, -1), QString());
    EXPECT_EQ(StrRight(six, 2), QStringLiteral("ef"));
    EXPECT_EQ(StrRight(six, 9), six);
    // The start is one-based and a length of 0 means to the end, so start 3 gives cdef, while
    // start 7 is past the end and gives empty.
    EXPECT_EQ(StrMid(six, 3, 0), QStringLiteral("cdef"));
    EXPECT_EQ(StrMid(six, 3, 2), QStringLiteral("cd"));
    EXPECT_EQ(StrMid(six, 3, 99), QStringLiteral("cdef"));
    EXPECT_EQ(StrMid(six, 7, 0), QString());
    EXPECT_EQ(PosFrom(1, QStringLiteral("a.b.c"), QStringLiteral(".")), 2);
    // Starting at 3, the next dot is at 4, returned as 2 relative to the start; from 5 none is
    // left.
    EXPECT_EQ(PosFrom(3, QStringLiteral("a.b.c"), QStringLiteral(".")), 2); // counted from p
    EXPECT_EQ(PosFrom(5, QStringLiteral("a.b.c"), QStringLiteral(".")), 0);
    EXPECT_EQ(PosFrom(1, QStringLiteral("abc"), QString()), 0);
    EXPECT_EQ(PosFrom(9, QStringLiteral("abc"), QStringLiteral("a")), 0);
    // Every LF becomes a space, while the CR of a CRLF stays.
    EXPECT_EQ(LineFeedsToSpaces(QStringLiteral("a\r\nb\nc")), QStringLiteral("a\r b c"));
    // The bounds are inclusive.
    EXPECT_TRUE(IsOutOfRange(6, 0, 5));
    EXPECT_TRUE(IsOutOfRange(-1, 0, 5));
    EXPECT_FALSE(IsOutOfRange(5, 0, 5));
}

// Only trimmed whole decimals in int range with an optional sign count; fractions, hex, trailing
// letters, overflow and blank text give 0.
TEST(TextFunctions, StrToIntOrZeroReadsOnlyWholeDecimalIntegers) {
    const struct {
        const char* text;
        int value;
    } cases[] = {{" 42 ", 42}, {"-7", -7},  {"   ", 0},         {"", 0},  {"12a", 0},
                 {"1.5", 0},   {"0x1F", 0}, {"99999999999", 0}, {"+3", 3}};
    for (const auto& c : cases) {
        EXPECT_EQ(StrToIntOrZero(QString::fromUtf8(c.text)), c.value) << c.text;
    }
}

// Only a slash separates folders, so a backslash path is all name; the last dot in the name splits
// off the extension, and trailing spaces are ignored.
TEST(PathFunctions, SplitPosixPaths) {
    const struct {
        const char* path;
        const char* folder;
        const char* name;
        const char* extNoDot;
        const char* extDot;
    } cases[] = {
        {"/home/u/Plan.xlsx", "/home/u/", "Plan", "xlsx", ".xlsx"},
        {"/home/u/Plan", "/home/u/", "Plan", "", ""},
        {"/home/u.v/Plan", "/home/u.v/", "Plan", "", ""},
        {"/a/b.c/d.tar.krvc ", "/a/b.c/", "d.tar", "krvc", ".krvc"},
        {"/Plan.krvc", "/", "Plan", "krvc", ".krvc"},
        {"Plan.krvc", "", "Plan", "krvc", ".krvc"},
        {"C:\\Data\\Plan.krvc", "", "C:\\Data\\Plan", "krvc", ".krvc"},
    };
    for (const auto& c : cases) {
        const QString path = QString::fromUtf8(c.path);
        EXPECT_EQ(ExtractPathWithoutDrive(path), QString::fromUtf8(c.folder)) << c.path;
        EXPECT_EQ(ExtractFileNameWithoutExt(path), QString::fromUtf8(c.name)) << c.path;
        EXPECT_EQ(ExtractFileExtension(path, false), QString::fromUtf8(c.extNoDot)) << c.path;
        EXPECT_EQ(ExtractFileExtension(path, true), QString::fromUtf8(c.extDot)) << c.path;
    }
    // An extension is cut to 260 characters.
    EXPECT_EQ(
        ExtractFileExtension(QStringLiteral("a.") + QString(300, QLatin1Char('x')), false).size(),
        260);
}

// Parentheses or a trailing minus negate, surrounding text and currency are skipped, and reading
// stops at a misplaced separator, so 1.2.3 gives 1.2.
TEST(NumberParser, ReadsAmountsAsUsersTypeThem) {
    const TNumberSeparators us{QStringLiteral(","), QStringLiteral("."), QStringLiteral("$")};
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"$ 1,234.50", 1234.5},
        {"(1,234)", -1234},
        {"1,234-", -1234},
        {"- 5", -5},
        {"1.2.3", 1.2},
        {".5", 0.5},
        {"abc", 0},
        {"Total: 17 h", 17},
        {"(5", 5},
        {"1.234,5", 1.234},
        {"", 0},
        {"   ", 0},
        {"12%", 12},
        {"+5", 5},
        {"5 +", 5},
        {"USD 1,000,000", 1000000},
        {"1,234.5 $", 1234.5},
        {"5.", 5},
        {"-", 0},
        {".", 0},
        {"-.25", -0.25},
        // Two numbers joined by a sign are not one number.
        {"1+2", 0},
        {"1 + 2", 0},
        {"10-20", 0},
        {"10 - 20", 0},
        {"2020-01-15", 0},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(ParseNumberLenient(QString::fromUtf8(c.text), us), c.value) << c.text;
    }
}

// The roles of dot and comma swap; with no grouping or currency set, the dot is still the decimal
// point.
TEST(NumberParser, FollowsTheLocalesSeparators) {
    const TNumberSeparators de{QStringLiteral("."), QStringLiteral(","), QStringLiteral("\u20ac")};
    EXPECT_DOUBLE_EQ(ParseNumberLenient(QStringLiteral("1.234,56 \u20ac"), de), 1234.56);
    EXPECT_DOUBLE_EQ(ParseNumberLenient(QStringLiteral("-1.000"), de), -1000);
    EXPECT_DOUBLE_EQ(ParseNumberLenient(QStringLiteral("(0,5)"), de), -0.5);
    const TNumberSeparators none{QString(), QStringLiteral("."), QString()};
    EXPECT_DOUBLE_EQ(ParseNumberLenient(QStringLiteral("3.5"), none), 3.5);
}

// The (x86) ending is removed in any case, or added in lower case, and an existing one is kept.
TEST(ShellFolders, ProgramFilesVariantsSwapTheX86Ending) {
    EXPECT_EQ(NativeProgramFilesOf(QStringLiteral("/pf (X86)/")), QStringLiteral("/pf/"));
    EXPECT_EQ(NativeProgramFilesOf(QStringLiteral("/pf/")), QStringLiteral("/pf/"));
    EXPECT_EQ(X86ProgramFilesOf(QStringLiteral("/pf/")), QStringLiteral("/pf (x86)/"));
    EXPECT_EQ(X86ProgramFilesOf(QStringLiteral("/pf (x86)/")), QStringLiteral("/pf (x86)/"));
    // The folder lookups return empty here, and any desktop folder found ends in a slash.
    EXPECT_EQ(ProgramFilesFolder(), QString());
    EXPECT_EQ(ProgramFilesFolderNative(), QString());
    EXPECT_EQ(ProgramFilesFolderX86(), QString());
    const QString desktop = DesktopFolder();
    EXPECT_TRUE(desktop.isEmpty() || desktop.endsWith(QLatin1Char('/')));
}

} // namespace
