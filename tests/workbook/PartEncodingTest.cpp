// Parts written in UTF-16 (either byte order, with a byte-order mark or told by their first
// character) or declared in a Western single-byte encoding are read, searched and saved as the
// same parts in UTF-8; parts in an encoding the program does not read are refused naming the
// part, the file and the encoding.
#include "WorkbookTestSupport.h"

#include "platform/Exception.h"
#include "platform/MemoryAllowance.h"
#include "workbook/Application.h"
#include "workbook/Error.h"
#include "workbook/detail/Package.h"
#include "workbook/detail/PartEncoding.h"

#include <pugixml.hpp>

#include <gtest/gtest.h>

using namespace workbook;
using workbook::detail::convertToUtf8;
using workbook::detail::Utf8Pieces;

namespace {

constexpr bool kBigEndian = true;
constexpr bool kLittleEndian = false;
constexpr bool kMarked = true;

// The UTF-16 bytes of the units, in the byte order given, after a byte-order mark when asked.
std::string utf16(const std::u16string& units, bool bigEndian, bool byteOrderMark = false) {
    std::string out;
    const auto put = [&out, bigEndian](char16_t unit) {
        const char high = char(unit >> 8);
        const char low = char(unit & 0xFF);
        out += bigEndian ? high : low;
        out += bigEndian ? low : high;
    };
    if (byteOrderMark) {
        put(u'\xFEFF');
    }
    for (const char16_t unit : units) {
        put(unit);
    }
    return out;
}

std::string utf16(const std::string& utf8, bool bigEndian, bool byteOrderMark = false) {
    return utf16(QString::fromUtf8(utf8).toStdU16String(), bigEndian, byteOrderMark);
}

const std::string kDeclared16 = R"(<?xml version="1.0" encoding="UTF-16" standalone="yes"?>)";
const std::string kDeclared8 = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)";

// Rows 2, 3 and on after the first, each holding its number in A, until the sheet is large enough
// to be parsed while it is inflated, were it UTF-8; row 40000 is among them.
void addNumberRows(std::string& rows) {
    for (int r = 2; r <= 40000 || rows.size() <= workbook::detail::kStreamedParseSize; ++r) {
        rows += "<row r=\"" + std::to_string(r) + "\"><c r=\"A" + std::to_string(r) + "\"><v>" +
                std::to_string(r) + "</v></c></row>";
    }
}

// The text convertToUtf8 makes of the bytes, or the description of its refusal.
std::string converted(std::string text) {
    platform::MemoryCharge charge;
    try {
        convertToUtf8(text, QStringLiteral("xl/part.xml"), QStringLiteral("Book.xlsx"), charge);
    } catch (const Error& e) {
        return "refused: " + e.description().toStdString();
    }
    return text;
}

} // namespace

TEST(PartEncoding, TextsAreReadInUtf8OrRefusedNamingTheEncoding) {
    const struct {
        const char* what;
        std::string bytes;
        std::string expected; // the UTF-8 text, or what the refusal names after "refused: "
    } cases[] = {
        {"UTF-8", "<a>\xC3\xA9</a>", "<a>\xC3\xA9</a>"},
        {"UTF-8 with its mark and declaration", "\xEF\xBB\xBF" + kDeclared8 + "<a/>",
         "\xEF\xBB\xBF" + kDeclared8 + "<a/>"},
        // The mark decides over the declaration, which is made to name UTF-8.
        {"UTF-8 with its mark, declared windows-1252",
         "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"windows-1252\"?><a>\xE2\x82\xAC</a>",
         "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>\xE2\x82\xAC</a>"},
        {"UTF-8 with its mark, declared l1",
         "\xEF\xBB\xBF<?xml version='1.0' encoding='l1'?><a>\xC3\xA9</a>",
         "\xEF\xBB\xBF<?xml version='1.0' encoding='UTF-8'?><a>\xC3\xA9</a>"},
        {"UTF-8 with its mark, declared Shift_JIS",
         "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><a/>",
         "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?><a/>"},
        {"UTF-16LE with its mark and declaration",
         utf16(kDeclared16 + "<a>\xC3\xA9\xF0\x9D\x84\x9E</a>", kLittleEndian, kMarked),
         kDeclared8 + "<a>\xC3\xA9\xF0\x9D\x84\x9E</a>"},
        {"UTF-16BE with its mark, no declaration",
         utf16("<a>\xE2\x82\xAC</a>", kBigEndian, kMarked), "<a>\xE2\x82\xAC</a>"},
        {"UTF-16LE told by its first character",
         utf16("<?xml version='1.0' encoding='utf-16'?><a/>", kLittleEndian),
         "<?xml version='1.0' encoding='UTF-8'?><a/>"},
        {"UTF-16BE told by its first character", utf16(kDeclared16 + "<a/>", kBigEndian),
         kDeclared8 + "<a/>"},
        {"ASCII declared UTF-16, read as it always was", kDeclared16 + "<a/>",
         kDeclared16 + "<a/>"},
        {"a high surrogate without its pair", utf16(u"<a>\xD834</a>", kLittleEndian),
         "refused: The part xl/part.xml of Book.xlsx is damaged: its text is not valid UTF-16."},
        {"a low surrogate alone", utf16(u"<a>\xDD1E</a>", kBigEndian), "not valid UTF-16"},
        {"half a character at the end", utf16("<a/>", kLittleEndian) + "<", "not valid UTF-16"},
        {"UTF-32LE with its mark", std::string("\xFF\xFE\0\0<\0\0\0a\0\0\0/\0\0\0>\0\0\0", 20),
         "refused: The part xl/part.xml of Book.xlsx is written in the encoding UTF-32, which the "
         "program does not read: it reads UTF-8, UTF-16 and Windows-1252, declared by any name "
         "the WHATWG Encoding Standard gives them (Windows-1252 also as ISO-8859-1, Latin1, "
         "US-ASCII or ASCII)."},
        {"UTF-32BE told by its first character", std::string("\0\0\0<\0\0\0a\0\0\0>", 12),
         "UTF-32"},
        // The labels of ISO-8859-1 and ASCII are read as Windows-1252: 0x80 is the euro sign.
        {"declared ISO-8859-1",
         R"(<?xml version="1.0" encoding="ISO-8859-1"?><a>)"
         "\xE9\x80\x93</a>",
         R"(<?xml version="1.0" encoding="UTF-8"?><a>)"
         "\xC3\xA9\xE2\x82\xAC\xE2\x80\x9C</a>"},
        {"declared latin1",
         R"(<?xml version="1.0" encoding="latin1"?><a>)"
         "\x80</a>",
         R"(<?xml version="1.0" encoding="UTF-8"?><a>)"
         "\xE2\x82\xAC</a>"},
        {"declared US-ASCII",
         R"(<?xml version="1.0" encoding="us-ascii"?><a>)"
         "\x80\x81</a>",
         R"(<?xml version="1.0" encoding="UTF-8"?><a>)"
         "\xE2\x82\xAC\xC2\x81</a>"},
        {"declared windows-1252 in single quotes",
         "<?xml version='1.0' encoding = 'windows-1252' ?><a>\x80\xE9\x81</a>",
         "<?xml version='1.0' encoding = 'UTF-8' ?><a>\xE2\x82\xAC\xC3\xA9\xC2\x81</a>"},
        {"declared Shift_JIS", R"(<?xml version="1.0" encoding="Shift_JIS"?><a/>)",
         "encoding Shift_JIS,"},
    };
    for (const auto& c : cases) {
        const std::string text = converted(c.bytes);
        if (c.expected.rfind("refused: ", 0) == 0 || text.rfind("refused: ", 0) != 0) {
            EXPECT_EQ(text, c.expected) << c.what;
        } else {
            EXPECT_NE(text.find(c.expected), std::string::npos) << c.what << ": " << text;
        }
    }
}

// Every label of Windows-1252 reads 0x80 as the euro sign, in any case of a..z and with the white
// space around it trimmed; a label of another encoding, or one near a label, is refused naming
// what is read.
TEST(PartEncoding, EveryLabelOfWindows1252IsReadAsIt) {
    const auto declaring = [](const std::string& label) {
        return "<?xml version=\"1.0\" encoding=\"" + label + "\"?><a>\x80\xE9</a>";
    };
    const std::string read =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>\xE2\x82\xAC\xC3\xA9</a>";
    for (const std::string label : {"ansi_x3.4-1968",
                                    "ascii",
                                    "cp1252",
                                    "cp819",
                                    "csisolatin1",
                                    "ibm819",
                                    "iso-8859-1",
                                    "iso-ir-100",
                                    "iso8859-1",
                                    "iso88591",
                                    "iso_8859-1",
                                    "iso_8859-1:1987",
                                    "l1",
                                    "latin1",
                                    "us-ascii",
                                    "windows-1252",
                                    "x-cp1252",
                                    "ANSI_X3.4-1968",
                                    "L1",
                                    "Iso_8859-1:1987",
                                    "CP819",
                                    "X-CP1252",
                                    " latin1\t",
                                    "\r\nl1 "}) {
        EXPECT_EQ(converted(declaring(label)), read) << label;
    }
    // The WHATWG labels of UTF-8 read as UTF-8.
    for (const std::string label : {"unicode-1-1-utf-8", "UTF8", " utf-8 ", "x-unicode20utf8"}) {
        EXPECT_EQ(converted("<?xml version=\"1.0\" encoding=\"" + label + "\"?><a>\xC3\xA9</a>"),
                  "<?xml version=\"1.0\" encoding=\"" + label + "\"?><a>\xC3\xA9</a>")
            << label;
    }
    // Near labels, and the long s (which folds to s beyond ASCII), are no labels.
    for (const std::string label : {"latin 1", "iso-8859-15", "l2", "windows-1250",
                                    "a\xC5\xBF"
                                    "cii"}) {
        EXPECT_EQ(converted(declaring(label)),
                  "refused: The part xl/part.xml of Book.xlsx is written in the encoding " + label +
                      ", which the program does not read: it reads UTF-8, UTF-16 and "
                      "Windows-1252, declared by any name the WHATWG Encoding Standard gives "
                      "them (Windows-1252 also as ISO-8859-1, Latin1, US-ASCII or ASCII).")
            << label;
    }
}

// The conversion's new text is charged before it is made, and the old one given back after; a
// text the part's use may not hold twice is refused as the use refuses it, left as it was.
TEST(PartEncoding, TheConvertedCopyIsCharged) {
    const std::string text =
        utf16(kDeclared16 + "<a>" + std::string(1000, 'x') + "</a>", kLittleEndian, kMarked);
    const std::string expected = kDeclared8 + "<a>" + std::string(1000, 'x') + "</a>";
    for (const bool roomForBoth : {true, false}) {
        const uint64_t limit = roomForBoth ? 2 * text.size() : text.size() + 100;
        auto ledger =
            platform::MemoryLedger::create(std::make_shared<platform::MemoryAllowance>(UINT64_MAX),
                                           QStringLiteral("Book.xlsx"), 0, limit);
        platform::MemoryUse& use = ledger->use(QStringLiteral("the part"));
        std::string part = text;
        const uint64_t before = part.capacity();
        platform::MemoryCharge charge(&use, before);
        try {
            convertToUtf8(part, QStringLiteral("xl/part.xml"), QStringLiteral("Book.xlsx"), charge);
            EXPECT_TRUE(roomForBoth);
            EXPECT_EQ(part, expected);
            EXPECT_GE(charge.bytes(), part.size());
            EXPECT_LT(charge.bytes(), before);
        } catch (const platform::Exception& e) {
            EXPECT_FALSE(roomForBoth) << e.message().toStdString();
            EXPECT_EQ(part, text);
            EXPECT_EQ(charge.bytes(), before);
        }
        EXPECT_EQ(ledger->used(), charge.bytes()) << roomForBoth;
    }
}

// A search of the text meets it in UTF-8 however the pieces cut its characters, and a fault
// wherever it lies.
TEST(PartEncoding, PiecesCutAnywhereGiveTheTextInUtf8) {
    const std::string text = "<a>\xC3\xA9\xF0\x9D\x84\x9E<b/>" + std::string(1500, 'x') + "</a>";
    const struct {
        const char* what;
        std::string bytes;
        bool valid;
    } cases[] = {
        {"UTF-8", text, true},
        {"UTF-16LE with its mark", utf16(text, kLittleEndian, kMarked), true},
        {"UTF-16BE", utf16(text, kBigEndian), true},
        {"a lone surrogate after the first pieces",
         utf16(u"<a>" + std::u16string(1500, u'x') + u"\xD834</a>", kLittleEndian), false},
        {"half a character at the end", utf16(text, kBigEndian) + "<", false},
    };
    for (const auto& c : cases) {
        for (const size_t pieceSize : {size_t(1), size_t(3), size_t(1024), size_t(5000)}) {
            std::string seen;
            bool refused = false;
            try {
                Utf8Pieces pieces(QStringLiteral("xl/part.xml"), QStringLiteral("Book.xlsx"),
                                  [&seen](std::string_view piece) { seen.append(piece); });
                for (size_t at = 0; at < c.bytes.size(); at += pieceSize) {
                    pieces(std::string_view(c.bytes).substr(at, pieceSize));
                }
                pieces.finish();
            } catch (const Error& e) {
                refused = true;
                EXPECT_TRUE(e.description().contains(QStringLiteral("xl/part.xml")));
            }
            EXPECT_EQ(refused, !c.valid) << c.what << ", pieces of " << pieceSize;
            if (c.valid) {
                EXPECT_EQ(seen, text) << c.what << ", pieces of " << pieceSize;
            }
        }
    }
}

namespace {

// The workbook's parts, each written in UTF-16 as `encode` writes it; its sheet holds a number,
// a shared string and an inline string outside ASCII, and enough rows to be parsed while it is
// inflated were it UTF-8.
std::map<std::string, std::string>
utf16Workbook(const std::function<std::string(const std::string&)>& encode) {
    std::string rows = R"(<row r="1"><c r="A1"><v>42</v></c><c r="B1" t="s"><v>0</v></c>)"
                       R"(<c r="C1" t="inlineStr"><is><t>)"
                       "\xE2\x82\xAC 5"
                       R"(</t></is></c></row>)";
    addNumberRows(rows);
    auto parts =
        wbtest::workbookParts(wbtest::worksheetXml(rows), "<sst xmlns=\"" + wbtest::kMainNamespace +
                                                              "\"><si><t>Gr\xC3\xB6\xC3\x9F"
                                                              "e \xF0\x9D\x84\x9E</t></si></sst>");
    for (auto& [name, bytes] : parts) {
        bytes = encode(bytes);
    }
    return parts;
}

} // namespace

TEST(PartEncoding, AWorkbookWrittenInUtf16OpensAndSavesInUtf8) {
    const struct {
        const char* what;
        std::function<std::string(const std::string&)> encode;
    } cases[] = {
        {"UTF-16LE with its mark and declaration",
         [](const std::string& xml) { return utf16(kDeclared16 + xml, kLittleEndian, kMarked); }},
        {"UTF-16BE with its mark",
         [](const std::string& xml) { return utf16(xml, kBigEndian, kMarked); }},
        {"UTF-16LE told by its declaration",
         [](const std::string& xml) { return utf16(kDeclared16 + xml, kLittleEndian); }},
        {"UTF-16BE told by its declaration",
         [](const std::string& xml) { return utf16(kDeclared16 + xml, kBigEndian); }},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("utf16.xlsx"));
    const QString saved = dir.filePath(QStringLiteral("saved.xlsx"));
    for (const auto& c : cases) {
        wbtest::writeZip(path, utf16Workbook(c.encode));
        {
            Application app;
            const Workbook book = app.workbooks().open(path);
            const Worksheet sheet = book.worksheets().item(QStringLiteral("Sheet1"));
            EXPECT_EQ(sheet.range(QStringLiteral("A1")).value2(), CellValue::number(42)) << c.what;
            EXPECT_EQ(sheet.range(QStringLiteral("B1")).text(),
                      QStringLiteral("Gr\u00F6\u00DFe \U0001D11E"))
                << c.what;
            EXPECT_EQ(sheet.range(QStringLiteral("C1")).text(), QStringLiteral("\u20AC 5"))
                << c.what;
            EXPECT_EQ(sheet.range(QStringLiteral("A40000")).value2(), CellValue::number(40000))
                << c.what;
            sheet.range(QStringLiteral("A2"))
                .setValue(CellValue::text(QStringLiteral("\u00E9t\u00E9")));
            book.saveAs(saved);
            book.close();
        }
        // The edited sheet is written in UTF-8 and says so; it reads back.
        const std::string sheetPart = wbtest::readParts(saved).at("xl/worksheets/sheet1.xml");
        EXPECT_EQ(sheetPart.find("UTF-16"), std::string::npos) << c.what;
        pugi::xml_document doc;
        EXPECT_TRUE(doc.load_buffer(sheetPart.data(), sheetPart.size(), pugi::parse_default,
                                    pugi::encoding_utf8))
            << c.what;
        Application app;
        const Worksheet sheet =
            app.workbooks().open(saved).worksheets().item(QStringLiteral("Sheet1"));
        EXPECT_EQ(sheet.range(QStringLiteral("A2")).text(), QStringLiteral("\u00E9t\u00E9"))
            << c.what;
        EXPECT_EQ(sheet.range(QStringLiteral("B1")).text(),
                  QStringLiteral("Gr\u00F6\u00DFe \U0001D11E"))
            << c.what;
    }
}

// A sheet its declaration says is in a Western single-byte encoding, large enough to be parsed
// while it inflates were it UTF-8, reads its texts as they were written, in Windows-1252 whatever
// the label.
TEST(PartEncoding, ASheetDeclaredInASingleByteEncodingReadsItsTexts) {
    std::string rows = R"(<row r="1"><c r="A1" t="inlineStr"><is><t>)"
                       "Gr\xF6\xDF"
                       "e \x80"
                       R"(</t></is></c></row>)";
    addNumberRows(rows);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("single-byte.xlsx"));
    for (const char* encoding : {"ISO-8859-1", "latin1", "US-ASCII", "windows-1252"}) {
        wbtest::writeZip(path,
                         wbtest::workbookParts(std::string("<?xml version=\"1.0\" encoding=\"") +
                                               encoding + "\"?>" + wbtest::worksheetXml(rows)));
        Application app;
        const Worksheet sheet =
            app.workbooks().open(path).worksheets().item(QStringLiteral("Sheet1"));
        EXPECT_EQ(sheet.range(QStringLiteral("A1")).text(),
                  QStringLiteral("Gr\u00F6\u00DFe \u20AC"))
            << encoding;
        EXPECT_EQ(sheet.range(QStringLiteral("A40000")).value2(), CellValue::number(40000))
            << encoding;
    }
}

// A sheet and shared strings in UTF-8 with its byte-order mark but declared in Windows-1252 read
// as UTF-8, the sheet large enough to be parsed while it inflates; once saved, the sheet written
// again declares UTF-8 and reads back so.
TEST(PartEncoding, TheUtf8ByteOrderMarkDecidesOverADeclaredSingleByteEncoding) {
    const std::string declared = "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"windows-1252\"?>";
    std::string rows = R"(<row r="1"><c r="A1" t="inlineStr"><is><t>)"
                       "\xE2\x82\xAC 5"
                       R"(</t></is></c><c r="B1" t="s"><v>0</v></c></row>)";
    addNumberRows(rows);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("marked.xlsx"));
    const QString saved = dir.filePath(QStringLiteral("saved.xlsx"));
    wbtest::writeZip(path,
                     wbtest::workbookParts(declared + wbtest::worksheetXml(rows),
                                           declared + "<sst xmlns=\"" + wbtest::kMainNamespace +
                                               "\"><si><t>\xE2\x82\xAC</t></si></sst>"));
    {
        Application app;
        const Workbook book = app.workbooks().open(path);
        const Worksheet sheet = book.worksheets().item(QStringLiteral("Sheet1"));
        EXPECT_EQ(sheet.range(QStringLiteral("A1")).text(), QStringLiteral("\u20AC 5"));
        EXPECT_EQ(sheet.range(QStringLiteral("B1")).text(), QStringLiteral("\u20AC"));
        EXPECT_EQ(sheet.range(QStringLiteral("A40000")).value2(), CellValue::number(40000));
        sheet.range(QStringLiteral("A2")).setValue(CellValue::text(QStringLiteral("\u20AC 6")));
        book.saveAs(saved);
        book.close();
    }
    const std::string sheetPart = wbtest::readParts(saved).at("xl/worksheets/sheet1.xml");
    EXPECT_EQ(sheetPart.find("windows-1252"), std::string::npos);
    EXPECT_NE(sheetPart.find("encoding=\"UTF-8\""), std::string::npos);
    Application app;
    const Worksheet sheet = app.workbooks().open(saved).worksheets().item(QStringLiteral("Sheet1"));
    EXPECT_EQ(sheet.range(QStringLiteral("A1")).text(), QStringLiteral("\u20AC 5"));
    EXPECT_EQ(sheet.range(QStringLiteral("A2")).text(), QStringLiteral("\u20AC 6"));
}

// A sheet that was never parsed is searched for the formulas that may read a changed cell: in
// UTF-16 its formula is found as in UTF-8, and loses its stored result when what it reads changes.
TEST(PartEncoding, AFormulaOfAUtf16SheetLosesItsStaleResult) {
    auto parts =
        wbtest::workbookParts(wbtest::worksheetXml(R"(<row r="1"><c r="A1"><v>1</v></c></row>)"));
    const std::string rel = wbtest::kRelationshipsNamespace + "/";
    const auto insertBefore = [&parts](const std::string& part, const std::string& end,
                                       const std::string& text) {
        std::string& xml = parts[part];
        xml.insert(xml.rfind(end), text);
    };
    insertBefore("[Content_Types].xml", "</Types>",
                 R"(<Override PartName="/xl/worksheets/sheet2.xml" ContentType="application/)"
                 R"(vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>)");
    insertBefore("xl/_rels/workbook.xml.rels", "</Relationships>",
                 R"(<Relationship Id="rId7" Type=")" + rel +
                     R"(worksheet" Target="worksheets/sheet2.xml"/>)");
    insertBefore("xl/workbook.xml", "</sheets>", R"(<sheet name="Calc" sheetId="2" r:id="rId7"/>)");
    parts["xl/worksheets/sheet2.xml"] = utf16(
        kDeclared16 + wbtest::worksheetXml(R"(<row r="1"><c r="A1"><f>Sheet1!A1*2</f><v>2</v></c>)"
                                           R"(<c r="B1"><f>1+1</f><v>2</v></c></row>)"),
        kLittleEndian, kMarked);
    QTemporaryDir dir;
    wbtest::writeZip(dir.filePath(QStringLiteral("book.xlsx")), parts);
    {
        Application app;
        const Workbook book = app.workbooks().open(dir.filePath(QStringLiteral("book.xlsx")));
        book.worksheets()
            .item(QStringLiteral("Sheet1"))
            .range(QStringLiteral("A1"))
            .setValue(CellValue::number(5));
        book.saveAs(dir.filePath(QStringLiteral("saved.xlsx")));
        book.close();
    }
    const std::string calc = wbtest::readParts(dir.filePath(QStringLiteral("saved.xlsx")))
                                 .at("xl/worksheets/sheet2.xml");
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_buffer(calc.data(), calc.size()));
    const pugi::xml_node row = doc.document_element().child("sheetData").child("row");
    EXPECT_FALSE(row.find_child_by_attribute("c", "r", "A1").child("v"));
    EXPECT_TRUE(row.find_child_by_attribute("c", "r", "B1").child("v"));
}
