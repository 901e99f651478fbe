// What a workbook takes in memory is charged as it is taken, to the parts that are read and
// what is built from them, and bounded by what its file holds and what the machine has: a
// workbook beyond that is refused, the file and the part named; a part counted before it is
// parsed is refused before its tree is built. Running out of memory says so, naming the file and
// the part.
#include "WorkbookTestSupport.h"
#include "support/ByteSizes.h"
#include "support/DeflatedRepeat.h"
#include "support/TaskSheetMarkup.h"

#include "platform/MemoryAllowance.h"
#include "workbook/Application.h"
#include "workbook/CellRef.h"
#include "workbook/Error.h"
#include "workbook/Range.h"
#include "workbook/detail/Package.h"
#include "workbook/detail/PartReader.h"
#include "workbook/detail/StructureMemory.h"
#include "workbook/detail/TreeMemory.h"
#include "workbook/detail/WorkbookModel.h"

#include <QFile>
#include <QFileInfo>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pugixml.hpp>
#include <zlib.h>

using namespace workbook;
using namespace workbook::detail;
using testing::AllOf;
using testing::HasSubstr;
using Parts = std::map<std::string, std::string>;

namespace {

using testsupport::kMiB;
using wbtest::kMainNamespace;
using wbtest::repeat;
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

} // namespace

// A text held as its element's value takes no node of its own: the projection counts the nodes
// a tree holds, not every text between tags, and never less than the tree's pages and its text
// take.
TEST(WorkbookMemory, ProjectionOfATreeIsWhatItsPagesAndTextTake) {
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
        {"shared_strings", "<sst xmlns=\"" + kMainNamespace + "\">" +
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
            double(projectedMemory(text.size(), countsOf(c.text), PartRole::Tree));
        EXPECT_GE(projected, taken) << c.name;
        EXPECT_LE(projected, taken * 1.15) << c.name;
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
        "<sst xmlns=\"" + kMainNamespace + "\"><si><t>a</t></si>" + items + "</sst>");
}

Parts withStyles(const std::string& formats) {
    return wbtest::workbookParts(
        wbtest::worksheetXml(R"(<row r="1"><c r="A1" s="1"><v>1</v></c></row>)"), {},
        "<styleSheet xmlns=\"" + kMainNamespace +
            "\"><cellXfs count=\"2\"><xf/><xf numFmtId=\"2\"/>" + formats +
            "</cellXfs></styleSheet>");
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

// The size and checksum of a part of a package as its directory gives them.
std::pair<uint64_t, uint32_t> sizeAndCrc(const QString& file, const char* part) {
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(file).constData(), ZIP_RDONLY, &error);
    zip_stat_t stat;
    zip_stat_init(&stat);
    zip_stat(archive, part, 0, &stat);
    zip_discard(archive);
    return {stat.size, stat.crc};
}

// The description of the failure of opening the workbook and reading a cell of each sheet.
QString failureReadingA1Of(const QString& path) {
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
TEST(WorkbookMemory, WorkbooksBeyondWhatTheirFileJustifiesRefusedNamingTheFile) {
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
         5'000'000},
        {"a_template_sheet_the_run_never_edits",
         withSheetAdded(wbtest::readParts(wbtest::fixture("template.xlsx")),
                        "<row r=\"1\">" + kMark + "</row>"),
         "xl/worksheets/padding.xml", "<c/>", 5'000'000},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name) + QStringLiteral(".xlsx"));
        writeWorkbook(path, c.parts, c.part, c.unit, c.count);
        ASSERT_LT(QFileInfo(path).size(), 512 << 10) << c.name;
        EXPECT_THAT(failureReadingA1Of(path).toStdString(),
                    AllOf(HasSubstr(QFileInfo(path).fileName().toStdString()), HasSubstr(c.part),
                          HasSubstr("more memory than a file of its size can justify")))
            << c.name;
    }
}

// What the parts that are read take is summed: parts that each fit what the workbook may take
// are refused when together they pass it, and a part that is not read takes nothing.
TEST(WorkbookMemory, WhatThePartsThatAreReadTakeTogetherIsChecked) {
    // 20,000 cells in rows of a sheet's width at most.
    const std::string cells = repeat("<row>" + repeat("<c/>", 4'000) + "</row>", 5);
    const Parts parts =
        wbtest::workbookParts(wbtest::worksheetXml(cells),
                              "<sst xmlns=\"" + kMainNamespace + "\">" +
                                  repeat("<si><t>Excavation, Area 4</t></si>", 20'000) + "</sst>");
    const std::string bytes = packageBytes(parts);
    // What each takes once read, in a workbook that may take as much as it likes.
    const auto takes = [&bytes](const std::function<void(WorkbookModel&)>& read) {
        WorkbookModel model(
            std::make_unique<Package>(bytes, QStringLiteral("book.xlsx"), UINT64_MAX),
            QStringLiteral("/book.xlsx"));
        const uint64_t before = model.package().ledger().used();
        read(model);
        return model.package().ledger().used() - before;
    };
    const auto readSheet = [](WorkbookModel& model) { model.sheet(0).value(1, 1); };
    const auto readStrings = [](WorkbookModel& model) { model.sharedStrings(); };
    const uint64_t sheet = takes(readSheet);
    const uint64_t strings = takes(readStrings);
    const uint64_t opened = takes([](WorkbookModel&) {});
    ASSERT_GT(sheet, uint64_t(500'000));
    ASSERT_GT(strings, uint64_t(500'000));
    const auto failure = [&bytes](uint64_t limit, bool both) {
        return wbtest::errorOf([&] {
            WorkbookModel model(
                std::make_unique<Package>(bytes, QStringLiteral("book.xlsx"), limit),
                QStringLiteral("/book.xlsx"));
            model.sheet(0).value(1, 1);
            if (both) {
                model.sharedStrings();
            }
        });
    };
    const uint64_t room = opened + std::max(sheet, strings) + (std::min(sheet, strings) / 2);
    EXPECT_EQ(failure(room, false), QStringLiteral("no error"));
    EXPECT_THAT(failure(room, true).toStdString(),
                AllOf(HasSubstr("book.xlsx"), HasSubstr("xl/sharedStrings.xml"),
                      HasSubstr("more memory than a file of its size can justify")));
}

// A row's index takes a slot for each cell the row holds, whatever column its cells stand in and
// whatever else the row holds: rows of one cell in the last column, or of another element there,
// take what rows of one cell in the first do. A row written again and again under one number
// takes its slots once.
TEST(WorkbookMemory, TheIndexTakesASlotForEachCellHeld) {
    constexpr int kRows = 40'000;
    const auto indexTakes = [](const std::string& row) {
        WorkbookModel model(
            std::make_unique<Package>(packageBytes(withSheetRows(repeat(row, kRows))),
                                      QStringLiteral("book.xlsx")),
            QStringLiteral("/book.xlsx"));
        model.sheet(0).value(kRows, kMaxColumns);
        return model.package()
            .ledger()
            .use(QStringLiteral("the index of the cells of the part ") +
                 QString::fromStdString(kSheetPart))
            .held();
    };
    const uint64_t first = indexTakes(R"(<row><c r="A1"><v>1</v></c></row>)");
    EXPECT_LT(first, uint64_t(kRows) * 80);
    EXPECT_EQ(indexTakes(R"(<row><c r="XFD1"><v>1</v></c></row>)"), first);
    EXPECT_LE(indexTakes(R"(<row><x r="XFD1"/></row>)"), first);
    EXPECT_LE(indexTakes(R"(<row><c r="XFD1"/><c r="A1"/></row>)"), first * 2);
    EXPECT_LT(indexTakes("<row r=\"1\">" + repeat("<c><v>1</v></c>", 10) + "</row>"), 64 * 1024);
}

// Values the program writes into a sheet are not the file's: they take what the operation may
// take, however small the file. What they copy of the file (a shared formula written out) stays
// within what the file justifies.
TEST(WorkbookMemory, ValuesWrittenTakeWhatTheOperationAllowsNotWhatTheFileJustifies) {
    static constexpr uint64_t kFileBound = 4 * kMiB;
    const auto write = [](uint64_t operationLimit, const std::string& rows, const QString& block,
                          const CellValue& value) {
        const platform::MemoryAllowance::Scope operation(
            std::make_shared<platform::MemoryAllowance>(operationLimit));
        return wbtest::errorOf([&] {
            auto model = std::make_shared<WorkbookModel>(
                std::make_unique<Package>(packageBytes(withSheetRows(rows)),
                                          QStringLiteral("small.xlsx"), kFileBound),
                QStringLiteral("/small.xlsx"));
            const std::optional<CellPos> first = parseCellRef(block.section(u':', 0, 0));
            const std::optional<CellPos> last = parseCellRef(block.section(u':', 1, 1));
            Range(model, 0, first->row, first->column, last->row, last->column).setValue(value);
        });
    };
    const std::string one = R"(<row r="1"><c r="A1"><v>1</v></c></row>)";
    const CellValue text = CellValue::text(QStringLiteral("Excavation, Area 4"));
    // About 20 MiB of cells, five times what the file may take.
    EXPECT_EQ(write(256 * kMiB, one, QStringLiteral("A1:J10000"), text),
              QStringLiteral("no error"));
    EXPECT_THAT(write(16 * kMiB, one, QStringLiteral("A1:J10000"), text).toStdString(),
                AllOf(HasSubstr("small.xlsx"), HasSubstr("more memory than this computer has"),
                      HasSubstr("what is written into the part xl/worksheets/sheet1.xml")));
    // A formula of 20,000 characters shared by 2,000 cells, written out into each when one of
    // them is written: 40 MB copied from the file.
    std::string shared = R"(<row r="1"><c r="A1"><f t="shared" ref="A1:A2000" si="0">)" +
                         repeat("B1+", 6'666) + "1</f><v>1</v></c></row>";
    for (int r = 2; r <= 2000; ++r) {
        shared += "<row r=\"" + std::to_string(r) + "\"><c r=\"A" + std::to_string(r) +
                  R"("><f t="shared" si="0"/><v>1</v></c></row>)";
    }
    EXPECT_THAT(
        write(256 * kMiB, shared, QStringLiteral("A2:A2"), CellValue::number(2)).toStdString(),
        AllOf(HasSubstr("small.xlsx"), HasSubstr("more memory than a file of its size can justify"),
              HasSubstr("for the part xl/worksheets/sheet1.xml")));
}

// A part the engine never reads takes nothing, however much it would take: the workbook opens
// and is saved with the part copied as it was.
TEST(WorkbookMemory, PartsTheEngineNeverReadsCostNothing) {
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
    EXPECT_EQ(sizeAndCrc(saved, "docProps/custom.xml"), sizeAndCrc(path, "docProps/custom.xml"));
}

// A worksheet that is never read takes nothing: a template whose extra sheet would take far
// more than its file justifies is used as long as that sheet is left as it is.
TEST(WorkbookMemory, ASheetThatIsNotReadTakesNothing) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("template.xlsx"));
    const QString saved = dir.filePath(QStringLiteral("saved.xlsx"));
    writeWorkbook(path,
                  withSheetAdded(withSheetRows(R"(<row r="1"><c r="A1"><v>7</v></c></row>)"),
                                 "<row r=\"1\">" + kMark + "</row>"),
                  "xl/worksheets/padding.xml", "<c/>", 5'000'000);
    ASSERT_LT(QFileInfo(path).size(), 128 << 10);
    Application app;
    const Workbook book = app.workbooks().open(path);
    const Range a1 = book.worksheets().item(1).range(QStringLiteral("A1"));
    EXPECT_EQ(a1.value2(), CellValue::number(7));
    a1.setValue(CellValue::number(8));
    book.saveAs(saved);
    EXPECT_EQ(sizeAndCrc(saved, "xl/worksheets/padding.xml"),
              sizeAndCrc(path, "xl/worksheets/padding.xml"));
}

// A sheet selected beside the one activated is unselected only when the workbook is saved: a
// workbook that is only read (a data source) never builds the other sheets' trees for it.
TEST(WorkbookMemory, ActivatingASheetReadsNoOtherSelectedSheet) {
    Parts parts = withSheetAdded(withSheetRows(R"(<row r="1"><c r="A1"><v>7</v></c></row>)"),
                                 R"(<row r="1"><c r="A1"><v>8</v></c></row>)");
    std::string& padding = parts.at("xl/worksheets/padding.xml");
    padding.insert(padding.find("<sheetData>"),
                   R"(<sheetViews><sheetView tabSelected="1" workbookViewId="0"/></sheetViews>)");
    WorkbookModel model(std::make_unique<Package>(packageBytes(parts), QStringLiteral("book.xlsx")),
                        QStringLiteral("/book.xlsx"));
    model.activate(0);
    EXPECT_EQ(model.sheet(0).value(1, 1), CellValue::number(7));
    EXPECT_FALSE(model.package().isParsed("xl/worksheets/padding.xml"));
    QTemporaryDir dir;
    model.saveAs(dir.filePath(QStringLiteral("saved.xlsx")), FileFormat::Xlsx);
    EXPECT_EQ(wbtest::readParts(dir.filePath(QStringLiteral("saved.xlsx")))
                  .at("xl/worksheets/padding.xml")
                  .find("tabSelected"),
              std::string::npos);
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
TEST(WorkbookMemory, RunningOutOfMemoryWhileAPartIsParsedSaysSo) {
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

// Memory the inflater could not have is told from damage: a healthy part whose inflating ran out
// of memory is not blamed.
TEST(WorkbookMemory, AnInflaterOutOfMemoryIsNoDamage) {
    const struct {
        int zipCode;
        int systemCode;
        bool outOfMemory;
    } cases[] = {
        {ZIP_ER_MEMORY, 0, true},
        {ZIP_ER_ZLIB, Z_MEM_ERROR, true},
        {ZIP_ER_ZLIB, Z_DATA_ERROR, false},
        {ZIP_ER_CRC, 0, false},
        {ZIP_ER_OK, 0, false},
    };
    for (const auto& c : cases) {
        zip_error_t error;
        zip_error_init(&error);
        zip_error_set(&error, c.zipCode, c.systemCode);
        EXPECT_EQ(isOutOfMemory(&error), c.outOfMemory) << c.zipCode << " " << c.systemCode;
        zip_error_fini(&error);
    }
}

// What each sheet takes beside the workbook part's tree (its entry, its model, its name in the
// map of names) is charged with the tree: a workbook part listing 100,000 sheets on one part is
// refused, the part named, where its tree alone fits what the file may take.
TEST(WorkbookMemory, WhatEachSheetTakesIsChargedWithTheWorkbookPart) {
    std::string sheets;
    for (int n = 1; n <= 100'000; ++n) {
        sheets += "<sheet name=\"Extra " + std::to_string(n) + "\" sheetId=\"" +
                  std::to_string(n + 1) + "\" r:id=\"rId1\"/>";
    }
    Parts parts = withSheetRows({});
    std::string& workbook = parts["xl/workbook.xml"];
    workbook.insert(workbook.find("</sheets>"), sheets);
    const std::string bytes = packageBytes(parts);
    const QString failure = wbtest::errorOf([&bytes] {
        WorkbookModel(std::make_unique<Package>(bytes, QStringLiteral("sheets.xlsx"), 48 * kMiB),
                      QStringLiteral("/sheets.xlsx"));
    });
    EXPECT_THAT(failure.toStdString(),
                AllOf(HasSubstr("sheets.xlsx"), HasSubstr("the part xl/workbook.xml"),
                      HasSubstr("more memory than a file of its size can justify")));
}

// A closed workbook holds nothing of what it took (its trees, its tables, the finder of its
// sheets' names), however long its handle lives.
TEST(WorkbookMemory, AClosedWorkbookHoldsNoCharge) {
    const auto operation = std::make_shared<platform::MemoryAllowance>(UINT64_MAX);
    const platform::MemoryAllowance::Scope scope(operation);
    Application app;
    const Workbook book = app.workbooks().open(wbtest::fixture("template.xlsx"));
    // Rows inserted look for the sheet's name in the formulas of every other sheet.
    book.worksheets().item(QStringLiteral("Chart Data")).insertRows(9, 10);
    EXPECT_GT(operation->used(), 0u);
    book.close();
    EXPECT_EQ(operation->used(), 0u);
}

// What a caller fills a block of rows with (rows inserted after the block's first, their cells
// written, the chart points of them) is charged to the caller's use, not within what the
// workbook's file justifies, and about as each row was projected to take beforehand.
TEST(WorkbookMemory, ABlockFilledForACallerIsChargedToItAsProjected) {
    const auto operation = std::make_shared<platform::MemoryAllowance>(UINT64_MAX);
    const platform::MemoryAllowance::Scope scope(operation);
    const auto project = platform::MemoryLedger::create(operation, QStringLiteral("project"), 0);
    platform::MemoryUse& days =
        project->use(QStringLiteral("the days"), platform::MemoryBound::Machine);
    QFile file(wbtest::fixture("template.xlsx"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file may take 16 MiB: the block takes four times as much.
    auto model = std::make_shared<WorkbookModel>(
        std::make_unique<Package>(file.readAll().toStdString(), QStringLiteral("template.xlsx"),
                                  16 * kMiB),
        QStringLiteral("/template.xlsx"));
    const platform::MemoryLedger& book = model->package().ledger();
    const Worksheet sheet(model, *model->findSheet(QStringLiteral("Chart Data")));
    const uint64_t perRow = sheet.filledRowMemory(8, 37);
    const uint64_t fileBefore = book.usedOfFile();
    constexpr int kRows = 5000;
    const QString failure = wbtest::errorOf([&] {
        const platform::MemoryUse::RequestScope written(&days);
        sheet.insertRows(9, 8 + kRows - 2);
        std::vector<CellValue> values(static_cast<size_t>(kRows));
        for (int c = 1; c <= 37; ++c) {
            for (int i = 0; i < kRows; ++i) {
                values[size_t(i)] = CellValue::number(i * 0.25 + c);
            }
            const QString letters = columnLetters(c);
            sheet.range(letters + QStringLiteral("8"), letters + QString::number(8 + kRows - 1))
                .setValues(values);
        }
        QTemporaryDir dir;
        model->saveAs(dir.filePath(QStringLiteral("filled.xlsx")), FileFormat::Xlsx);
    });
    EXPECT_EQ(failure, QStringLiteral("no error"));
    EXPECT_LT(book.usedOfFile(), fileBefore + kMiB);
    EXPECT_GT(days.held(), kRows * perRow * 4 / 5);
    EXPECT_LT(days.held(), kRows * perRow * 5 / 4);
}
