// Workbooks that cannot be read whole are refused with a message naming the part and the fault,
// never opened as empty or half read; damaged or hostile input does not crash, hang or exhaust
// memory.
#include "WorkbookTestSupport.h"
#include "support/DeflatedRepeat.h"
#include "support/TaskSheetMarkup.h"

#include "workbook/Application.h"
#include "workbook/CellRef.h"
#include "workbook/Error.h"
#include "workbook/detail/PartReader.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstring>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <zip.h>

using namespace workbook;
using testing::AllOf;
using testing::HasSubstr;
using Parts = std::map<std::string, std::string>;

namespace {

using wbtest::kMainNamespace;

Parts oneSheet(const std::string& sheetData, const std::string& sharedStrings = {}) {
    return wbtest::workbookParts(wbtest::worksheetXml(sheetData), sharedStrings);
}

Parts withSharedString() {
    return oneSheet(R"(<row r="1"><c r="A1" t="s"><v>0</v></c></row>)",
                    "<sst xmlns=\"" + kMainNamespace + "\"><si><t>text</t></si></sst>");
}

uint32_t readLittleEndian32(const QByteArray& bytes, qsizetype at) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    }
    return value;
}

void writeLittleEndian32(QByteArray& bytes, qsizetype at, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

// Writes the parts, then makes the zip headers of each part in `declared` declare another
// inflated size.
void writeDeclaringSizes(const QString& path, const Parts& parts,
                         const std::map<std::string, uint32_t>& declared) {
    wbtest::writeZip(path, parts);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    for (const auto& [part, size] : declared) {
        const QByteArray name = QByteArray::fromStdString(part);
        int patched = 0;
        // Local headers hold the size at 22, the name's length at 26 and the name at 30;
        // central headers at 24, 28 and 46.
        for (const auto& [signature, sizeAt, lengthAt, nameAt] :
             {std::tuple{QByteArray("PK\x03\x04", 4), 22, 26, 30},
              std::tuple{QByteArray("PK\x01\x02", 4), 24, 28, 46}}) {
            for (qsizetype at = bytes.indexOf(signature); at >= 0;
                 at = bytes.indexOf(signature, at + 4)) {
                const int nameLength = static_cast<unsigned char>(bytes[at + lengthAt]) |
                                       (static_cast<unsigned char>(bytes[at + lengthAt + 1]) << 8);
                if (bytes.mid(at + nameAt, nameLength) == name) {
                    ASSERT_GT(readLittleEndian32(bytes, at + sizeAt), 0u);
                    writeLittleEndian32(bytes, at + sizeAt, size);
                    ++patched;
                }
            }
        }
        ASSERT_EQ(patched, 2) << part;
    }
    file.seek(0);
    file.write(bytes);
}

// A workbook of less than a megabyte whose sheet inflates to `count` repeats of `unit` in
// its one row.
void writeBomb(const QString& path, const std::string& unit, uint64_t count) {
    Parts parts = oneSheet({});
    const std::string sheet = wbtest::worksheetXml("<row r=\"1\">\x01</row>");
    ASSERT_TRUE(testsupport::writeRepeatedPackage(
        QFile::encodeName(path).toStdString(), parts,
        {{"xl/worksheets/sheet1.xml", testsupport::repeatedAt(sheet, "\x01", unit, count)}}));
    ASSERT_LT(QFileInfo(path).size(), 1 << 20);
}

struct RefusedCase {
    const char* name;
    std::function<void(const QString&)> write;
    std::vector<const char*> described; // what the message names
};

std::function<void(const QString&)> writing(std::function<Parts()> parts) {
    return [parts](const QString& path) { wbtest::writeZip(path, parts()); };
}

// A sheet of `size` bytes of whitespace: deflate shrinks it about a thousand times.
std::string inflatingSheet(size_t size) {
    return wbtest::worksheetXml(std::string(size, ' '));
}

const RefusedCase kRefusedCases[] = {
    {"missing_worksheet",
     writing([] {
         Parts parts = oneSheet({});
         parts.erase("xl/worksheets/sheet1.xml");
         return parts;
     }),
     {"xl/worksheets/sheet1.xml", "missing"}},
    {"missing_shared_strings",
     writing([] {
         Parts parts = withSharedString();
         parts.erase("xl/sharedStrings.xml");
         return parts;
     }),
     {"xl/sharedStrings.xml", "missing"}},
    {"sheet_without_relationship",
     writing([] {
         Parts parts = oneSheet({});
         std::string& workbook = parts["xl/workbook.xml"];
         workbook.replace(workbook.find("rId1"), 4, "rId9");
         return parts;
     }),
     {"xl/workbook.xml", "Sheet1"}},
    {"no_sheets",
     writing([] {
         Parts parts = oneSheet({});
         parts["xl/workbook.xml"] =
             "<workbook xmlns=\"" + kMainNamespace + "\"><sheets/></workbook>";
         return parts;
     }),
     {"xl/workbook.xml", "no sheets"}},
    {"worksheet_part_holds_something_else",
     writing([] {
         Parts parts = oneSheet({});
         parts["xl/worksheets/sheet1.xml"] = "<chartsheet xmlns=\"" + kMainNamespace + "\"/>";
         return parts;
     }),
     {"xl/worksheets/sheet1.xml", "worksheet"}},
    {"shared_strings_part_holds_something_else",
     writing([] {
         Parts parts = withSharedString();
         parts["xl/sharedStrings.xml"] = "<table/>";
         return parts;
     }),
     {"xl/sharedStrings.xml", "shared strings"}},
    {"column_letters_beyond_the_sheet",
     writing([] { return oneSheet(R"(<row r="1"><c r="MWLQKWX1"><v>1</v></c></row>)"); }),
     {"xl/worksheets/sheet1.xml", "MWLQKWX1"}},
    {"row_digits_beyond_the_sheet",
     writing([] { return oneSheet(R"(<row r="1"><c r="A99999999999"><v>1</v></c></row>)"); }),
     {"xl/worksheets/sheet1.xml", "A99999999999"}},
    {"row_number_beyond_the_sheet",
     writing([] { return oneSheet(R"(<row r="1048577"><c><v>1</v></c></row>)"); }),
     {"xl/worksheets/sheet1.xml", "1048577"}},
    {"text_nested_a_million_deep",
     writing([] {
         std::string text;
         text.reserve(8'000'000);
         for (int i = 0; i < 1'000'000; ++i) {
             text += "<r>";
         }
         for (int i = 0; i < 1'000'000; ++i) {
             text += "</r>";
         }
         return oneSheet(R"(<row r="1"><c r="A1" t="inlineStr"><is>)" + text + "</is></c></row>");
     }),
     {"xl/worksheets/sheet1.xml", "256"}},
    {"directory_declares_four_gigabytes",
     [](const QString& path) {
         writeDeclaringSizes(path, oneSheet(R"(<row r="1"><c r="A1"><v>1</v></c></row>)"),
                             {{"xl/worksheets/sheet1.xml", 0xFFFFFFF0u}});
     },
     {"xl/worksheets/sheet1.xml", "inflates"}},
    {"parts_declaring_more_than_a_workbook_holds_together",
     [](const QString& path) {
         writeDeclaringSizes(
             path, withSharedString(),
             {{"xl/sharedStrings.xml", 0xBFFFFFF0u}, {"xl/worksheets/sheet1.xml", 0xBFFFFFF0u}});
     },
     {"xl/worksheets/sheet1.xml", "inflates", "parts before it"}},
    {"part_inflating_beyond_its_declared_size",
     [](const QString& path) {
         writeDeclaringSizes(path, wbtest::workbookParts(inflatingSheet(20u << 20)),
                             {{"xl/worksheets/sheet1.xml", 1u << 20}});
     },
     {"xl/worksheets/sheet1.xml", "damaged"}},
    {"sheet_in_utf32",
     writing([] {
         Parts parts = oneSheet({});
         std::string& sheet = parts["xl/worksheets/sheet1.xml"];
         std::string wide("\xFF\xFE\0\0", 4);
         for (const char c : sheet) {
             wide += std::string(1, c) + std::string(3, '\0');
         }
         sheet = wide;
         return parts;
     }),
     {"xl/worksheets/sheet1.xml", "encoding UTF-32"}},
    // Large enough to be parsed while it inflates, were it read as UTF-8.
    {"large_sheet_declared_in_shift_jis",
     writing([] {
         std::string rows;
         for (int r = 1; rows.size() < (3u << 20); ++r) {
             rows += "<row r=\"" + std::to_string(r) + "\"><c><v>1</v></c></row>";
         }
         return wbtest::workbookParts(R"(<?xml version="1.0" encoding="Shift_JIS"?>)" +
                                      wbtest::worksheetXml(rows));
     }),
     {"xl/worksheets/sheet1.xml", "encoding Shift_JIS"}},
    {"shared_strings_in_utf16_with_a_lone_surrogate",
     writing([] {
         Parts parts = withSharedString();
         std::string& strings = parts["xl/sharedStrings.xml"];
         strings.insert(strings.find("</t>"), "\xED\xA0\xB4"); // stands for the unit D834
         std::string utf16("\xFF\xFE", 2);
         for (size_t i = 0; i < strings.size(); ++i) {
             const bool surrogate = strings.compare(i, 3, "\xED\xA0\xB4") == 0;
             utf16 += surrogate ? std::string("\x34\xD8", 2) : std::string(1, strings[i]) + '\0';
             i += surrogate ? 2 : 0;
         }
         strings = utf16;
         return parts;
     }),
     {"xl/sharedStrings.xml", "not valid UTF-16"}},
    // An inflation bomb: a well-formed sheet of less than a megabyte whose tree would take
    // gigabytes, more than its file justifies long before it passes the part's limits.
    {"sheet_of_more_cells_than_a_workbook_holds",
     [](const QString& path) { writeBomb(path, "<c/>", 151'000'000); },
     {"xl/worksheets/sheet1.xml", "more memory"}},
};

// The description of the failure of opening the workbook and reading every cell.
QString failureOf(const QString& path) {
    try {
        Application app;
        const Workbook book = app.workbooks().open(path);
        for (int i = 1; i <= book.worksheets().count(); ++i) {
            const Worksheet sheet = book.worksheets().item(i);
            sheet.usedRange().value2Array();
            sheet.range(QStringLiteral("A1")).text();
        }
    } catch (const Error& error) {
        EXPECT_EQ(error.code(), kRejectedReference);
        return error.description();
    }
    return {};
}

} // namespace

TEST(HostileWorkbook, RefusedWithTheFaultyPartNamed) {
    QTemporaryDir dir;
    for (const RefusedCase& c : kRefusedCases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name) + QStringLiteral(".xlsx"));
        c.write(path);
        const QString failure = failureOf(path);
        ASSERT_FALSE(failure.isEmpty()) << c.name << " opened";
        for (const char* named : c.described) {
            EXPECT_TRUE(failure.contains(QString::fromLatin1(named)))
                << c.name << ": " << failure.toStdString();
        }
    }
}

// A part's tree nodes (elements, and texts between tags) and attributes are counted as it
// inflates, in whatever pieces it is read: the part is refused, named, as soon as one passes its
// limit.
TEST(HostileWorkbook, TreeNodesAndAttributesCountedAsThePartInflates) {
    const struct {
        const char* text;
        uint64_t nodes;
        uint64_t attributes;
        uint64_t texts;      // of the nodes
        uint64_t valueTexts; // of the texts, those an end tag follows
    } cases[] = {
        {R"(<c r="A1"><v>1</v></c>)", 3, 1, 1, 1},
        {R"(<a><b x="1" y="2"/>text</a>)", 3, 2, 1, 1},
        {"<a>\n  <b/>\n</a>", 4, 0, 2, 1},
        {R"(<?xml version="1.0"?><a/>)", 2, 1, 0, 0},
        {"<t><![CDATA[a</b]]></t><u>x</u>", 4, 0, 1, 2},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("parts.zip"));
    std::map<std::string, std::string> parts;
    for (size_t i = 0; i < std::size(cases); ++i) {
        parts["part" + std::to_string(i) + ".xml"] = cases[i].text;
    }
    wbtest::writeZip(path, parts);
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    ASSERT_NE(archive, nullptr);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const std::string name = "part" + std::to_string(i) + ".xml";
        const zip_int64_t index = zip_name_locate(archive, name.c_str(), 0);
        // Read a byte at a time and whole: what one read ends with counts with the next.
        for (const size_t piece : {size_t(1), size_t(4096)}) {
            const auto readWithin = [&](uint64_t nodes, uint64_t attributes) -> QString {
                detail::PartReader reader(archive, index, 1 << 20, 0, QString::fromStdString(name),
                                          QStringLiteral("parts.zip"), {nodes, attributes});
                std::string into(piece, '\0');
                try {
                    while (reader.read(into.data(), piece) > 0) {
                    }
                } catch (const Error& e) {
                    return e.description();
                }
                EXPECT_EQ(reader.counted().texts, cases[i].texts) << cases[i].text << piece;
                EXPECT_EQ(reader.counted().valueTexts, cases[i].valueTexts)
                    << cases[i].text << piece;
                return {};
            };
            const auto& c = cases[i];
            EXPECT_EQ(readWithin(c.nodes, c.attributes), QString()) << c.text;
            EXPECT_THAT(readWithin(c.nodes - 1, c.attributes).toStdString(),
                        AllOf(HasSubstr(name), HasSubstr("elements and texts")))
                << c.text;
            if (c.attributes > 0) {
                EXPECT_THAT(readWithin(c.nodes, c.attributes - 1).toStdString(),
                            AllOf(HasSubstr(name), HasSubstr("attributes")))
                    << c.text;
            }
        }
    }
    zip_discard(archive);
}

// The limits are on what a part takes in memory, not on how well it deflates: a sheet that
// inflates a thousand times and stays far below them opens.
TEST(HostileWorkbook, PartDeflatedAThousandTimesWithinTheLimitsOpens) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("white-space.xlsx"));
    wbtest::writeZip(
        path, wbtest::workbookParts(wbtest::worksheetXml(
                  std::string(20u << 20, ' ') + R"(<row r="1"><c r="A1"><v>7</v></c></row>)")));
    ASSERT_LT(QFileInfo(path).size(), 100 << 10);
    Application app;
    const Workbook book = app.workbooks().open(path);
    EXPECT_EQ(book.worksheets().item(1).range(QStringLiteral("A1")).value2(), CellValue::number(7));
}

namespace {

constexpr int kSheetRows = 1'048'576;
constexpr int kTaskColumns = 30;
// A computed amount as both programs write it: 17 significant digits, the longest a number of a
// task list takes.
const std::string kLongestNumber = "0.14285714285714285";

// A program's task sheet of a header row and `rows` rows of numbers from `firstRow` on.
std::string programSheet(const testsupport::TaskSheetMarkup& program, int firstRow, int rows) {
    std::string text = program.sheetStart + program.rowStart(1, kTaskColumns);
    for (int c = 1; c <= kTaskColumns; ++c) {
        text += program.textCell(columnLetters(c).toStdString() + "1", c - 1);
    }
    text += "</row>";
    for (int r = firstRow; r < firstRow + rows; ++r) {
        text += program.rowStart(r, kTaskColumns);
        for (int c = 1; c <= kTaskColumns; ++c) {
            text += program.numberCell(columnLetters(c).toStdString() + std::to_string(r),
                                       kLongestNumber);
        }
        text += "</row>";
    }
    return text + "</sheetData></worksheet>";
}

// What a part takes as the package counts it while it inflates.
struct Counted {
    uint64_t bytes = 0;
    uint64_t nodes = 0;
    uint64_t attributes = 0;
};

Counted countedInflating(const QString& path, const std::string& part) {
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    EXPECT_NE(archive, nullptr);
    if (archive == nullptr) {
        return {};
    }
    detail::PartReader reader(archive, zip_name_locate(archive, part.c_str(), 0),
                              uint64_t(QFileInfo(path).size()), 0, QString::fromStdString(part),
                              path);
    const detail::MarkupCounts markup = reader.readThrough();
    const Counted counted{reader.total(), markup.nodes, markup.attributes};
    zip_discard(archive);
    return counted;
}

} // namespace

// The largest task sheet LibreOffice or Excel writes (a header row of shared strings over every
// other row of the sheet, 30 columns of numbers) is within every limit: the rows are counted as
// the package counts them on a small sheet of the last rows (whose references are the longest),
// then taken for every row.
TEST(HostileWorkbook, LargestSheetsOfSpreadsheetProgramsWithinTheLimits) {
    QTemporaryDir dir;
    constexpr int kSampleRows = 100;
    const std::string sheetPart = "xl/worksheets/sheet1.xml";
    for (const testsupport::TaskSheetMarkup& program : testsupport::kTaskSheetMarkups) {
        SCOPED_TRACE(program.program);
        const QString headerOnly = dir.filePath(QStringLiteral("header.xlsx"));
        const QString sample = dir.filePath(QStringLiteral("sample.xlsx"));
        wbtest::writeZip(headerOnly,
                         wbtest::workbookParts(programSheet(program, 2, 0),
                                               testsupport::taskHeaderStrings(kTaskColumns)));
        const Parts parts =
            wbtest::workbookParts(programSheet(program, kSheetRows - kSampleRows + 1, kSampleRows),
                                  testsupport::taskHeaderStrings(kTaskColumns));
        wbtest::writeZip(sample, parts);

        const Counted header = countedInflating(headerOnly, sheetPart);
        const Counted rows = countedInflating(sample, sheetPart);
        const auto whole = [&](uint64_t Counted::*field) {
            const uint64_t perRow = (rows.*field - header.*field) / kSampleRows;
            EXPECT_EQ(rows.*field - header.*field, perRow * kSampleRows);
            return header.*field + perRow * uint64_t(kSheetRows - 1);
        };
        const Counted sheet{whole(&Counted::bytes), whole(&Counted::nodes),
                            whole(&Counted::attributes)};
        EXPECT_LE(sheet.nodes, detail::kMaxPartNodes);
        EXPECT_LE(sheet.attributes, detail::kMaxPartAttributes);
        EXPECT_LE(sheet.bytes, detail::kMaxPartSize);
        uint64_t otherParts = 0;
        for (const auto& [name, text] : parts) {
            otherParts += name == sheetPart ? 0 : text.size();
        }
        EXPECT_LE(sheet.bytes + otherParts, detail::kMaxInflatedTotal);

        // The sample is a sheet that opens, header and numbers.
        Application app;
        const Worksheet opened = app.workbooks().open(sample).worksheets().item(1);
        EXPECT_EQ(opened.range(QStringLiteral("AD1")).text(), QStringLiteral("Field 30"));
        EXPECT_EQ(opened.range(QStringLiteral("AD1048576")).value2(),
                  CellValue::number(std::stod(kLongestNumber)));
    }
}

// Style tables a styles part leaves out are added with their defaults when a cell style changes.
TEST(HostileWorkbook, StylesWithoutCellFormatsTakeNewStyles) {
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("bare-styles.xlsx"));
    const QString saved = dir.filePath(QStringLiteral("saved.xlsx"));
    wbtest::writeWorkbook(
        source, R"(<row r="1"><c r="A1"><v>1</v></c></row>)",
        "<styleSheet xmlns=\"" + kMainNamespace +
            R"("><fonts count="1"><font><sz val="11"/></font></fonts></styleSheet>)");
    Application app;
    {
        const Workbook book = app.workbooks().open(source);
        const Worksheet sheet = book.worksheets().item(1);
        sheet.range(QStringLiteral("A2"))
            .setValues({CellValue::text(QStringLiteral("09-Dec-2026"))});
        sheet.range(QStringLiteral("A1")).font().setColor(255);
        sheet.range(QStringLiteral("A3")).interior().setColor(0x00FF00);
        EXPECT_EQ(sheet.range(QStringLiteral("A2")).text(), QStringLiteral("09-Dec-2026"));
        book.saveAs(saved);
        book.close();
    }
    const std::string styles = wbtest::readParts(saved).at("xl/styles.xml");
    for (const char* table : {"<fills count=\"3\">", "<borders count=\"1\">",
                              "<cellStyleXfs count=\"1\">", "<cellXfs count=\"4\">"}) {
        EXPECT_NE(styles.find(table), std::string::npos) << table << "\n" << styles;
    }
    const Worksheet again = app.workbooks().open(saved).worksheets().item(1);
    EXPECT_EQ(again.range(QStringLiteral("A2")).text(), QStringLiteral("09-Dec-2026"));
    EXPECT_EQ(again.range(QStringLiteral("A1")).value2(), CellValue::number(1));
}
