/*
 * Tests of TIniDocument, an in-memory INI document. Each test builds one from bytes or from a file
 * path, reads and writes values through its section and key calls, and checks the bytes that
 * ToBytes or UpdateFile produce. Section and key names match regardless of case, and the first of
 * any duplicates wins. Output uses CRLF and keeps sections and keys in the order they were first
 * written. A document opened on a path changes the file only through UpdateFile, and a path that
 * cannot be read or written raises platform::Exception.
 */
#include "platform/Exception.h"
#include "services/INI_Utils.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <string>

namespace {

// Gives empty bytes when the file cannot be opened, so a missing file compares as empty.
QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A failed ASSERT_TRUE here returns only from this helper, so the calling test goes on.
void WriteAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Builds a document from bytes alone, with no file behind it.
TIniDocument Parse(const char* text) {
    TIniDocument d;
    d.LoadFromBytes(QByteArray(text));
    return d;
}

} // namespace

TEST(IniDocument, ReadsNamesIgnoringCaseBlanksCommentsAndAnyLineEnd) {
    // Every line-end style, CRLF, LF and lone CR, must split lines alike. The text mixes a
    // comment, a padded section header, a blank line, a commented key, a line without '=' and an
    // empty value.
    for (const char* eol : {"\r\n", "\n", "\r"}) {
        const QByteArray text = QByteArray("; comment") + eol + "  [Ovik KRV Tessel\\SD_1]  " +
                                eol + eol + "  Description  =  Demo  " + eol + ";Key=x" + eol +
                                "no equals sign" + eol + "Empty=" + eol;
        TIniDocument d;
        d.LoadFromBytes(text);
        EXPECT_TRUE(d.SectionExists(QStringLiteral("OVIK krv TESSEL\\sd_1")));
        EXPECT_EQ(d.ReadString(QStringLiteral("ovik krv tessel\\SD_1"),
                               QStringLiteral("DESCRIPTION"), QStringLiteral("x")),
                  QStringLiteral("Demo"));
        // ";Key=x" is a comment, so Key must not exist, while "Empty=" exists with an empty value.
        EXPECT_FALSE(d.ValueExists(QStringLiteral("Ovik KRV Tessel\\SD_1"), QStringLiteral("Key")));
        EXPECT_TRUE(
            d.ValueExists(QStringLiteral("Ovik KRV Tessel\\SD_1"), QStringLiteral("Empty")));
        // The line without an equals sign adds nothing, which leaves exactly one section.
        EXPECT_EQ(d.SectionNames().size(), 1);
    }
}

TEST(IniDocument, FirstOfDuplicateSectionsAndKeysWins) {
    // "[a]" matches "[A]" regardless of case, so its keys are dropped: k stays 1, "new" never
    // appears, and SectionNames keeps the first spelling.
    const TIniDocument d = Parse("[A]\nk=1\nk=2\n[B]\nx=1\n[a]\nk=3\nnew=4\n");
    EXPECT_EQ(d.ReadString(QStringLiteral("A"), QStringLiteral("k"), {}), QStringLiteral("1"));
    EXPECT_FALSE(d.ValueExists(QStringLiteral("A"), QStringLiteral("new")));
    EXPECT_EQ(d.SectionNames(), QStringList({QStringLiteral("A"), QStringLiteral("B")}));
}

TEST(IniDocument, ReadsIntegersAndBooleansTheOldWay) {
    struct Case {
        const char* value;
        int integer;  // default 7
        bool boolean; // default true
    };
    // Each case gives what ReadInteger returns with default 7 and what ReadBool returns with
    // default true. "2147483648" is past the 32-bit range and gives the default, while "$FFFFFFFF"
    // wraps to -1. Trailing letters, a decimal point or a bare "0x" also give the default. Among
    // these cases only "0" reads as false.
    const Case cases[] = {
        {"16", 16, true},
        {"0x10", 16, true},
        {"0X1f", 31, true},
        {"$10", 16, true},
        {"-5", -5, true},
        {"+5", 5, true},
        {"0", 0, false},
        {"2", 2, true},
        {"12abc", 7, true},
        {"abc", 7, true},
        {"", 7, true},
        {"0x", 7, true},
        {"2147483647", 2147483647, true},
        {"2147483648", 7, true},
        {"-2147483648", -2147483647 - 1, true},
        {"$FFFFFFFF", -1, true},
        {"1.5", 7, true},
    };
    for (const Case& c : cases) {
        TIniDocument d;
        d.WriteString(QStringLiteral("S"), QStringLiteral("K"), QString::fromLatin1(c.value));
        EXPECT_EQ(d.ReadInteger(QStringLiteral("S"), QStringLiteral("K"), 7), c.integer) << c.value;
        EXPECT_EQ(d.ReadBool(QStringLiteral("S"), QStringLiteral("K"), true), c.boolean) << c.value;
    }
    TIniDocument d;
    EXPECT_FALSE(d.ReadBool(QStringLiteral("S"), QStringLiteral("missing"), false));
    EXPECT_EQ(d.ReadInteger(QStringLiteral("S"), QStringLiteral("missing"), -3), -3);
}

// The write to "B"/"K1" replaces k1's value but keeps its first spelling and place. "b" merges
// into "B", so k2 lands before section A, and each section ends with a blank line.
TEST(IniDocument, WritesSectionsAndKeysInFirstWrittenOrderWithCrLf) {
    TIniDocument d;
    d.WriteString(QStringLiteral("B"), QStringLiteral("k1"), QStringLiteral("v"));
    d.WriteInteger(QStringLiteral("A"), QStringLiteral("n"), -12);
    d.WriteBool(QStringLiteral("b"), QStringLiteral("k2"), true);
    d.WriteString(QStringLiteral("B"), QStringLiteral("K1"), QStringLiteral("w"));
    EXPECT_EQ(d.ToBytes(), QByteArray("[B]\r\nk1=w\r\nk2=1\r\n\r\n[A]\r\nn=-12\r\n\r\n"));
}

// Each run of CR and LF characters becomes one space, so "\r\n" and "\r\r" each leave a single
// space and no new line can start inside the value.
TEST(IniDocument, ValueWithLineBreaksCannotInjectALine) {
    TIniDocument d;
    d.WriteString(QStringLiteral("S"), QStringLiteral("Value"),
                  QStringLiteral("first\r\n[Injected]\nEvil=1\r\rlast"));
    const QByteArray bytes = d.ToBytes();
    EXPECT_EQ(bytes, QByteArray("[S]\r\nValue=first [Injected] Evil=1 last\r\n\r\n"));
    TIniDocument back;
    back.LoadFromBytes(bytes);
    EXPECT_FALSE(back.SectionExists(QStringLiteral("Injected")));
}

// A value reads back as written: one that reading would trim (a sheet named "Task_Table1 ") is
// written in quotes, and so is one whose own quotes reading would take away; every other value
// is written as it is, and a line without such quotes reads trimmed, as files of earlier versions
// always did.
TEST(IniDocument, EveryValueReadsBackAsWrittenAndUnquotedLinesReadAsBefore) {
    // Going by the read cases below, reading strips surrounding quotes only when the text inside
    // starts or ends with a blank. So "\" x\"" needs an extra pair of quotes, while "\"Tasks\"" is
    // written as it is.
    const struct {
        const char* value;
        const char* line; // as written
    } written[] = {
        {"Task_Table1", "k=Task_Table1"},
        {"Task_Table1 ", "k=\"Task_Table1 \""},
        {" Tasks", "k=\" Tasks\""},
        {"\tpw\x01", "k=\"\tpw\x01\""},
        {"   ", "k=\"   \""},
        {"", "k="},
        {"\"", "k=\""},
        {"\"\"", "k=\"\""},
        {"\"Tasks\"", "k=\"Tasks\""},
        {"\" x\"", "k=\"\" x\"\""},
        {"\"\" x \"\"", "k=\"\"\" x \"\"\""},
        {"a \" b", "k=a \" b"},
    };
    for (const auto& c : written) {
        SCOPED_TRACE(c.value);
        TIniDocument d;
        d.WriteString(QStringLiteral("S"), QStringLiteral("k"), QString::fromLatin1(c.value));
        const QByteArray bytes = d.ToBytes();
        EXPECT_EQ(bytes, QByteArray("[S]\r\n") + c.line + "\r\n\r\n");
        TIniDocument back;
        back.LoadFromBytes(bytes);
        EXPECT_EQ(back.ReadString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("-")),
                  QString::fromLatin1(c.value));
    }
    // Lines as files of earlier versions hold them: unquoted text is trimmed, and quotes around
    // text without edge blanks, or a lone quote, are kept.
    const struct {
        const char* line;
        const char* read;
    } read[] = {
        {"k = Task_Table1 ", "Task_Table1"},
        {"k=\"Task_Table1\"", "\"Task_Table1\""},
        {"k=\"Task_Table1\" ", "\"Task_Table1\""},
        {"k=\"\"", "\"\""},
        {"k=\"", "\""},
        {"k=\" Task_Table1 \"", " Task_Table1 "},
    };
    for (const auto& c : read) {
        SCOPED_TRACE(c.line);
        const TIniDocument d = Parse((std::string("[S]\n") + c.line + "\n").c_str());
        EXPECT_EQ(d.ReadString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("-")),
                  QString::fromLatin1(c.read));
    }
}

// Building the document on a path loads the file; the reads and the in-memory WriteString must
// leave its bytes unchanged.
TEST(IniDocumentFile, ReadingAndChangingWithoutUpdateLeaveTheFileUntouched) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.krvc"));
    const QByteArray original("[S]\nFlag=2\nText=x\nHex=0x10\n");
    WriteAll(path, original);
    TIniDocument d(path);
    EXPECT_TRUE(d.SectionExists(QStringLiteral("s")));
    EXPECT_TRUE(d.ValueExists(QStringLiteral("S"), QStringLiteral("text")));
    EXPECT_TRUE(d.ReadBool(QStringLiteral("S"), QStringLiteral("Flag"), false));
    EXPECT_EQ(d.ReadInteger(QStringLiteral("S"), QStringLiteral("Hex"), 0), 16);
    d.WriteString(QStringLiteral("S"), QStringLiteral("Text"), QStringLiteral("changed"));
    EXPECT_EQ(ReadAll(path), original);
}

TEST(IniDocumentFile, UpdateRewritesTheFileEvenUnchanged) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.krvc"));
    WriteAll(path, QByteArray("  [S]\n k = v \n"));
    // UpdateFile rewrites the file even though nothing changed, trimming blanks and turning line
    // ends into CRLF.
    TIniDocument(path).UpdateFile();
    EXPECT_EQ(ReadAll(path), QByteArray("[S]\r\nk=v\r\n\r\n"));

    const QString fresh = dir.filePath(QStringLiteral("new.krvc"));
    TIniDocument d(fresh);
    EXPECT_FALSE(d.SectionExists(QStringLiteral("S")));
    d.WriteString(QStringLiteral("S"), QStringLiteral("k"), QString::fromUtf8("\xCE\xA9"));
    d.UpdateFile();
    // The fresh file starts with a UTF-8 byte order mark and holds the character in UTF-8, while
    // the rewritten ASCII file above got no mark.
    EXPECT_EQ(ReadAll(fresh), QByteArray("\xEF\xBB\xBF[S]\r\nk=\xCE\xA9\r\n\r\n"));
}

TEST(IniDocumentFile, UnwritableOrUnreadablePathsRaise) {
    QTemporaryDir dir;
    const QString blocker = dir.filePath(QStringLiteral("file"));
    WriteAll(blocker, "x");
    // The parent "folder" is a file: the document opens empty but cannot be written.
    TIniDocument d(blocker + QStringLiteral("/a.krvc"));
    d.WriteString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("v"));
    // The failure shows only at UpdateFile, not when the document is built or written to.
    EXPECT_THROW(d.UpdateFile(), platform::Exception);
    // A folder cannot be read as a file.
    EXPECT_THROW(TIniDocument{dir.path()}, platform::Exception);
}
