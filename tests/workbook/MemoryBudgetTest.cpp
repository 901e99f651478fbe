// What a workbook will take in memory is projected from its parts before any tree is built,
// summed over them and bounded by what its file holds and what the machine has: a workbook
// beyond that is refused at once, the file named. Running out of memory says so, naming the file
// and the part.
#include "WorkbookTestSupport.h"
#include "support/DeflatedRepeat.h"
#include "support/TaskSheetMarkup.h"

#include "workbook/Application.h"
#include "workbook/CellRef.h"
#include "workbook/Error.h"
#include "workbook/detail/MemoryBudget.h"
#include "workbook/detail/Package.h"
#include "workbook/detail/PartReader.h"
#include "workbook/detail/TreeMemory.h"
#include "workbook/detail/WorkbookModel.h"

#include <QFile>
#include <QFileInfo>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pugixml.hpp>

using namespace workbook;
using namespace workbook::detail;
using testing::AllOf;
using testing::HasSubstr;
using Parts = std::map<std::string, std::string>;

namespace {

constexpr uint64_t kMiB = uint64_t(1) << 20;
const std::string kMain = wbtest::kMainNamespace;
const std::string kSheetPart = "xl/worksheets/sheet1.xml";
const std::string kMark = "\x01";

std::string packageBytes(const Parts& parts,
                         const std::map<std::string, testsupport::RepeatedText>& repeated = {}) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("package.xlsx"));
    EXPECT_TRUE(
        testsupport::writeRepeatedPackage(QFile::encodeName(path).toStdString(), parts, repeated));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll().toStdString();
}

// The counts of a part as the package takes them while it inflates.
MarkupCounts countsOf(const std::string& text) {
    const std::string bytes = packageBytes({{"part.xml", text}});
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &error);
    zip_error_fini(&error);
    PartReader reader(archive, 0, bytes.size(), 0, QStringLiteral("part.xml"),
                      QStringLiteral("package.xlsx"));
    const MarkupCounts counts = reader.readThrough();
    zip_discard(archive);
    return counts;
}

std::string repeat(const std::string& unit, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += unit;
    }
    return text;
}

} // namespace

TEST(MemoryBudget, AllowanceIsTheSmallerOfFileAndMachineAboveAFloor) {
    constexpr uint64_t kGiB = uint64_t(1) << 30;
    const struct {
        const char* name;
        uint64_t fileSize;
        std::optional<uint64_t> available;
        uint64_t bytes;
        bool byMachine;
    } cases[] = {
        {"small_file_takes_the_floor", 10'000, 64 * kGiB, kMemoryFloor, false},
        {"large_file_takes_what_its_size_justifies", 10'000'000, 64 * kGiB,
         10'000'000 * kMemoryPerFileByte, false},
        {"machine_keeps_an_eighth_for_the_run", 116'000'000, 16 * kGiB, 14 * kGiB, true},
        {"machine_keeps_half_a_gibibyte_at_least", 116'000'000, 2 * kGiB, 3 * kGiB / 2, true},
        {"unknown_machine_leaves_the_file's_bound", 116'000'000, std::nullopt,
         116'000'000 * kMemoryPerFileByte, false},
        {"a_machine_short_of_memory_still_opens_what_the_floor_allows", 116'000'000, kGiB / 2,
         kMemoryFloor, false},
    };
    for (const auto& c : cases) {
        const MemoryAllowance allowance = memoryAllowance(c.fileSize, c.available);
        EXPECT_EQ(allowance.bytes, c.bytes) << c.name;
        EXPECT_EQ(allowance.byMachine, c.byMachine) << c.name;
    }
    // What this machine has is read, and no less than the floor allowed.
    EXPECT_TRUE(availableMemory().has_value());
    EXPECT_GE(memoryAllowance(1, availableMemory()).bytes, kMemoryFloor);
}

TEST(MemoryBudget, MemAvailableReadFromTheSystemsMemoryTable) {
    const struct {
        const char* meminfo;
        std::optional<uint64_t> available;
    } cases[] = {
        {"MemTotal:       24576000 kB\nMemFree:         1000 kB\nMemAvailable:   20000000 kB\n",
         20'000'000ull * 1024},
        {"MemAvailable: 7 kB", 7 * 1024},
        {"MemTotal:       24576000 kB\nMemFree:         1000 kB\n", std::nullopt},
        {"XMemAvailable: 5 kB\n", std::nullopt},
        {"MemAvailable: many\n", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(memAvailableOf(c.meminfo), c.available) << c.meminfo;
    }
}

// A text held as its element's value takes no node of its own: the projection counts the nodes
// a tree holds, not every text between tags, and never less than the tree's pages and its text
// take.
TEST(MemoryBudget, ProjectionOfATreeIsWhatItsPagesAndTextTake) {
#ifdef KRV_TREE_MEMORY_SANITIZED
    GTEST_SKIP() << "sanitized builds give the trees the general allocator";
#endif
    useTreeMemory();
    const auto calcRow = [](int r) {
        const testsupport::TaskSheetMarkup& calc = testsupport::kCalcMarkup;
        std::string row = calc.rowStart(r, 30);
        for (int c = 1; c <= 30; ++c) {
            row += calc.numberCell(columnLetters(c).toStdString() + std::to_string(r),
                                   "0.14285714285714285");
        }
        return row + "</row>";
    };
    std::string calcRows;
    for (int r = 2; r < 1000; ++r) {
        calcRows += calcRow(r);
    }
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"numbers_as_a_spreadsheet_program_writes_them", wbtest::worksheetXml(calcRows)},
        {"empty_cells", wbtest::worksheetXml("<row r=\"1\">" + repeat("<c/>", 100'000) + "</row>")},
        {"cells_of_attributes",
         wbtest::worksheetXml(repeat("<row><c s=\"1\" t=\"n\"/></row>", 50'000))},
        {"shared_strings", "<sst xmlns=\"" + kMain + "\">" +
                               repeat("<si><t>Excavation, Area 4</t></si>", 30'000) + "</sst>"},
        {"laid_out_with_white_space",
         "<sst>\n" + repeat("  <si>\n    <t xml:space=\"preserve\"> a </t>\n  </si>\n", 30'000) +
             "</sst>"},
    };
    for (const auto& c : cases) {
        std::string text = c.text;
        const size_t before = treeMemoryStats().pagesInUse;
        pugi::xml_document doc;
        ASSERT_TRUE(
            doc.load_buffer_inplace(text.data(), text.size(), kParseOptions, pugi::encoding_utf8));
        const double taken = double(treeMemoryStats().pagesInUse - before + text.size());
        const double projected =
            double(projectedMemory(text.size(), countsOf(c.text), PartUse::Tree));
        EXPECT_GE(projected, taken) << c.name;
        EXPECT_LE(projected, taken * 1.15) << c.name;
        EXPECT_LE(projected, double(projectedMemoryBound(text.size(), PartUse::Tree))) << c.name;
    }
}

namespace {

// A workbook of the one sheet and the parts given, with `unit` written `count` times where
// kMark stands in the part `repeatedPart`.
void writeWorkbook(const QString& path, const Parts& parts, const std::string& repeatedPart = {},
                   const std::string& unit = {}, uint64_t count = 0) {
    std::map<std::string, testsupport::RepeatedText> repeated;
    if (!repeatedPart.empty()) {
        repeated[repeatedPart] =
            testsupport::repeatedAt(parts.at(repeatedPart), kMark, unit, count);
    }
    ASSERT_TRUE(
        testsupport::writeRepeatedPackage(QFile::encodeName(path).toStdString(), parts, repeated));
}

Parts withSheetRows(const std::string& rows) {
    return wbtest::workbookParts(wbtest::worksheetXml(rows));
}

Parts withSharedStrings(const std::string& items) {
    return wbtest::workbookParts(
        wbtest::worksheetXml(R"(<row r="1"><c r="A1" t="s"><v>0</v></c></row>)"),
        "<sst xmlns=\"" + kMain + "\"><si><t>a</t></si>" + items + "</sst>");
}

Parts withStyles(const std::string& formats) {
    return wbtest::workbookParts(
        wbtest::worksheetXml(R"(<row r="1"><c r="A1" s="1"><v>1</v></c></row>)"), {},
        "<styleSheet xmlns=\"" + kMain + "\"><cellXfs count=\"2\"><xf/><xf numFmtId=\"2\"/>" +
            formats + "</cellXfs></styleSheet>");
}

// The parts with a sheet "Padding" added that holds `rows`.
Parts withSheetAdded(Parts parts, const std::string& rows) {
    std::string& workbook = parts.at("xl/workbook.xml");
    workbook.insert(workbook.find("</sheets>"),
                    R"(<sheet name="Padding" sheetId="90" r:id="rIdPadding"/>)");
    std::string& rels = parts.at("xl/_rels/workbook.xml.rels");
    rels.insert(rels.find("</Relationships>"),
                "<Relationship Id=\"rIdPadding\" Type=\"" + wbtest::kRelationshipsNamespace +
                    "/worksheet\" Target=\"worksheets/padding.xml\"/>");
    parts["xl/worksheets/padding.xml"] = wbtest::worksheetXml(rows);
    return parts;
}

// The description of the failure of opening the workbook and reading a cell of each sheet.
QString failureOf(const QString& path) {
    return wbtest::errorOf([&path] {
        Application app;
        const Workbook book = app.workbooks().open(path);
        for (int i = 1; i <= book.worksheets().count(); ++i) {
            book.worksheets().item(i).range(QStringLiteral("A1")).value2();
        }
    });
}

} // namespace

// Files of a few kilobytes whose parts would take hundreds of megabytes, each kind of content
// in each part a run reads: refused, the file and the part named, before the memory is taken.
TEST(MemoryBudget, WorkbooksBeyondWhatTheirFileJustifiesRefusedNamingTheFile) {
    const struct {
        const char* name;
        Parts parts;
        std::string part; // where kMark stands
        std::string unit;
        uint64_t count;
    } cases[] = {
        {"empty_cells_in_the_task_sheet", withSheetRows("<row r=\"1\">" + kMark + "</row>"),
         kSheetPart, "<c/>", 5'000'000},
        {"cells_of_attributes", withSheetRows(kMark), kSheetPart,
         R"(<row><c r="A1" s="0" t="n" cm="1"/></row>)", 1'000'000},
        {"long_shared_strings", withSharedStrings(kMark), "xl/sharedStrings.xml",
         "<si><t>" + std::string(kMiB, 'x') + "</t></si>", 100},
        {"unknown_elements_in_the_shared_strings", withSharedStrings(kMark), "xl/sharedStrings.xml",
         R"(<a b=""/>)", 2'500'000},
        {"empty_cell_formats_in_the_styles", withStyles(kMark), "xl/styles.xml", "<xf/>",
         2'500'000},
        {"a_template_sheet_the_run_never_edits",
         withSheetAdded(wbtest::readParts(wbtest::fixture("template.xlsx")),
                        "<row r=\"1\">" + kMark + "</row>"),
         "xl/worksheets/padding.xml", "<c/>", 5'000'000},
        // A slot for each column up to the last cell of each row: 128 KiB a row.
        {"cells_in_the_last_column_of_each_row", withSheetRows(kMark), kSheetPart,
         R"(<row><c r="XFD1"/></row>)", 3'000},
        {"cells_there_after_the_first_column", withSheetRows(kMark), kSheetPart,
         R"(<row><c r="XFD1"/><c r="A1"/></row>)", 3'000},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name) + QStringLiteral(".xlsx"));
        writeWorkbook(path, c.parts, c.part, c.unit, c.count);
        ASSERT_LT(QFileInfo(path).size(), 512 << 10) << c.name;
        EXPECT_THAT(failureOf(path).toStdString(),
                    AllOf(HasSubstr(QFileInfo(path).fileName().toStdString()), HasSubstr(c.part),
                          HasSubstr("more memory than a file of its size can justify")))
            << c.name;
    }
}

// Parts that each fit what the workbook may take are refused when together they pass it; parts
// whose size alone could pass it are counted before the workbook is refused.
TEST(MemoryBudget, WhatAllPartsTakeTogetherIsChecked) {
    const std::string cells = "<row r=\"1\">" + repeat("<c/>", 10'000) + "</row>";
    Parts parts = wbtest::workbookParts(
        wbtest::worksheetXml(cells),
        "<sst xmlns=\"" + kMain + "\">" + repeat("<si><t>Excavation, Area 4</t></si>", 3'000) +
            "</sst>",
        "<styleSheet xmlns=\"" + kMain + "\"><cellXfs>" + repeat("<xf numFmtId=\"2\"/>", 4'000) +
            "</cellXfs></styleSheet>");
    // What the parts take once parsed and used, from their own counts.
    uint64_t total = 0;
    uint64_t largest = 0;
    uint64_t bounds = 0;
    for (const auto& [part, text] : parts) {
        const PartUse use = part == "xl/sharedStrings.xml" || part == "xl/styles.xml"
                                ? PartUse::Tables
                                : PartUse::Tree;
        const uint64_t takes = projectedMemory(text.size(), countsOf(text), use);
        total += takes;
        largest = std::max(largest, takes);
        bounds += projectedMemoryBound(text.size(), use);
    }
    ASSERT_LT(largest * 3 / 2, total);
    ASSERT_GT(bounds, total * 5 / 4) << "the parts' sizes alone could pass the allowance";
    const std::string bytes = packageBytes(parts);
    const auto failure = [&bytes](uint64_t allowance) {
        return wbtest::errorOf([&] {
            WorkbookModel model(std::make_unique<Package>(bytes, QStringLiteral("book.xlsx"),
                                                          MemoryAllowance{allowance, false}),
                                QStringLiteral("/book.xlsx"));
            model.sheet(0).value(1, 1);
            model.sharedStrings();
        });
    };
    EXPECT_EQ(failure(total * 5 / 4), QStringLiteral("no error")); // room for the sheet's index
    EXPECT_THAT(failure(largest * 3 / 2).toStdString(),
                AllOf(HasSubstr("book.xlsx"), HasSubstr("memory")));
}

// A large part read through for its limits when it is parsed is projected from its counts from
// then on: what a sheet's index takes after it does not refuse a workbook whose parts fit.
TEST(MemoryBudget, APartCountedWhenItIsParsedIsProjectedFromItsCounts) {
    const Parts parts = withSheetAdded(
        withSharedStrings(std::string(kCountedAheadSize + 1, ' ')),
        repeat(R"(<row><c r="XFD1"><v>8</v></c></row>)", 4)); // 128 KiB of index a row
    uint64_t bounds = 0; // what the parts may take as far as their sizes tell
    for (const auto& [part, text] : parts) {
        bounds += projectedMemoryBound(text.size(), part == "xl/sharedStrings.xml" ? PartUse::Tables
                                                                                   : PartUse::Tree);
    }
    // Room for the first sheet's index of a cell, not for the other's.
    WorkbookModel model(std::make_unique<Package>(packageBytes(parts), QStringLiteral("book.xlsx"),
                                                  MemoryAllowance{bounds + 1024, false}),
                        QStringLiteral("/book.xlsx"));
    EXPECT_EQ(model.sheet(0).value(1, 1), CellValue::text(QStringLiteral("a")));
    EXPECT_EQ(model.sheet(1).value(4, kMaxColumns), CellValue::number(8));
    EXPECT_LT(model.package().projectedMemory(), bounds / 10);
}

// A part the engine never reads takes nothing, however much it would take: the workbook opens
// and is saved with the part copied as it was.
TEST(MemoryBudget, PartsTheEngineNeverReadsCostNothing) {
    Parts parts = withSheetRows(R"(<row r="1"><c r="A1"><v>7</v></c></row>)");
    parts["docProps/custom.xml"] = "<Properties>" + kMark + "</Properties>";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("properties.xlsx"));
    const QString saved = dir.filePath(QStringLiteral("saved.xlsx"));
    writeWorkbook(path, parts, "docProps/custom.xml", "<c/>", 50'000'000);
    {
        Application app;
        const Workbook book = app.workbooks().open(path);
        EXPECT_EQ(book.worksheets().item(1).range(QStringLiteral("A1")).value2(),
                  CellValue::number(7));
        book.saveAs(saved);
    }
    const auto sizeAndCrc = [](const QString& file) {
        int error = 0;
        zip_t* archive = zip_open(QFile::encodeName(file).constData(), ZIP_RDONLY, &error);
        zip_stat_t stat;
        zip_stat_init(&stat);
        zip_stat(archive, "docProps/custom.xml", 0, &stat);
        zip_discard(archive);
        return std::pair{stat.size, stat.crc};
    };
    EXPECT_EQ(sizeAndCrc(saved), sizeAndCrc(path));
}

namespace {

// pugixml's allocator failing from the next call on, as long as it lives.
class FailingTreeAllocation {
public:
    FailingTreeAllocation()
        : allocate_(pugi::get_memory_allocation_function()),
          deallocate_(pugi::get_memory_deallocation_function()) {
        pugi::set_memory_management_functions([](size_t) -> void* { return nullptr; }, deallocate_);
    }
    ~FailingTreeAllocation() { pugi::set_memory_management_functions(allocate_, deallocate_); }
    FailingTreeAllocation(const FailingTreeAllocation&) = delete;
    FailingTreeAllocation& operator=(const FailingTreeAllocation&) = delete;

private:
    pugi::allocation_function allocate_;
    pugi::deallocation_function deallocate_;
};

} // namespace

// Memory that runs out while a part is parsed is reported so, with the part and the file: not as
// a fault of the part's XML, nor as a bare allocation failure.
TEST(MemoryBudget, RunningOutOfMemoryWhileAPartIsParsedSaysSo) {
    std::string rows;
    for (int r = 1; rows.size() < (3u << 20); ++r) { // parsed while it is inflated
        rows += "<row r=\"" + std::to_string(r) + "\"><c r=\"A" + std::to_string(r) +
                "\"><v>1</v></c></row>";
    }
    for (const std::string& sheetRows :
         {std::string(R"(<row r="1"><c r="A1"><v>1</v></c></row>)"), rows}) {
        Package package(packageBytes(withSheetRows(sheetRows)), QStringLiteral("book.xlsx"));
        const QString failure = wbtest::errorOf([&package] {
            const FailingTreeAllocation failing;
            package.xml(kSheetPart);
        });
        EXPECT_THAT(failure.toStdString(), AllOf(HasSubstr("not enough memory"),
                                                 HasSubstr(kSheetPart), HasSubstr("book.xlsx")))
            << sheetRows.size();
        EXPECT_NO_THROW(package.xml(kSheetPart)) << "read once memory is there";
    }
}
