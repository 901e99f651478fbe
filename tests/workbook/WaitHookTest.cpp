// Long work of the engine calls the thread's wait hook, and what the hook raises ends that work
// at once and leaves the workbook usable: a Cancel is heard during a long scan or walk.
#include "WorkbookTestSupport.h"

#include "workbook/Application.h"
#include "workbook/WaitHook.h"
#include "workbook/detail/Package.h"
#include "workbook/detail/WorkbookModel.h"

#include <QFile>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <numeric>
#include <string>
#include <vector>

using namespace workbook;

namespace {

struct StoppedByHook {};

// A hook run at every wait point (no slice) that raises at its `stopAt`-th call, counting them.
class StoppingHook {
public:
    explicit StoppingHook(int stopAt)
        : stopAt_(stopAt), hook_(
                               [this] {
                                   if (++calls_ == stopAt_) {
                                       throw StoppedByHook();
                                   }
                               },
                               std::chrono::milliseconds(0)) {}
    int calls() const { return calls_; }

private:
    int stopAt_;
    int calls_ = 0;
    ScopedWaitHook hook_;
};

// Sheet1 of one cell, and Sheet2 of `rows` rows of formulas naming Sheet1.
void writeTwoSheets(const QString& path, int rows) {
    auto parts =
        wbtest::workbookParts(wbtest::worksheetXml(R"(<row r="1"><c r="A1"><v>7</v></c></row>)"));
    std::string data;
    for (int r = 1; r <= rows; ++r) {
        const std::string n = std::to_string(r);
        data += "<row r=\"" + n + "\"><c r=\"A" + n + "\"><f>Sheet1!A1+" + n + "</f><v>" + n +
                "</v></c></row>";
    }
    parts["xl/worksheets/sheet2.xml"] = wbtest::worksheetXml(data);
    std::string& workbookXml = parts.at("xl/workbook.xml");
    workbookXml.insert(workbookXml.find("</sheets>"),
                       R"(<sheet name="Sheet2" sheetId="2" r:id="rId9"/>)");
    std::string& rels = parts.at("xl/_rels/workbook.xml.rels");
    rels.insert(rels.find("</Relationships>"),
                R"(<Relationship Id="rId9" Type=")" + wbtest::kRelationshipsNamespace +
                    R"(/worksheet" Target="worksheets/sheet2.xml"/>)");
    wbtest::writeZip(path, parts);
}

using wbtest::occurrences;

std::string savedSheet(const Workbook& book, const QString& path) {
    book.saveAs(path);
    return wbtest::readParts(path).at("xl/worksheets/sheet1.xml");
}

// A long step of the engine on a workbook of its own: what is read before it (outside the hook),
// the step, the call of the hook that stops it (of the calls it makes), and what shows the
// workbook whole once it was stopped part of the way.
struct LongStep {
    const char* name;
    std::map<std::string, std::string> parts;
    std::function<void(const Workbook&)> before;
    std::function<void(const Workbook&)> step;
    std::function<void(const Workbook&)> whole;
    int (*stopAt)(int calls) = [](int calls) { return calls; };
};

constexpr int kStepRows = 20000;

Worksheet firstSheet(const Workbook& book) {
    return book.worksheets().item(1);
}

void writeColumnA(const Workbook& book, double value) {
    firstSheet(book)
        .range(QStringLiteral("A1"), QStringLiteral("A%1").arg(kStepRows))
        .setValues(std::vector<CellValue>(kStepRows, CellValue::number(value)));
}

// Rows of the number r in A and B; two rows swapped unless `ordered` (the sheet is then indexed
// row by row, not on threads).
std::string numberRows(bool ordered) {
    std::string data;
    for (int r = 1; r <= kStepRows; ++r) {
        const int number = ordered || r > 2 ? r : 3 - r;
        const std::string n = std::to_string(number);
        data += "<row r=\"" + n + "\"><c r=\"A" + n + "\"><v>" + n + "</v></c><c r=\"B" + n +
                "\"><v>" + n + "</v></c></row>";
    }
    return data;
}

LongStep indexing(const char* name, bool ordered) {
    return {name, wbtest::workbookParts(wbtest::worksheetXml(numberRows(ordered))),
            [](const Workbook& book) { book.model()->sheet(0).doc(); },
            [](const Workbook& book) { firstSheet(book).cells(1, 1).value2(); },
            [](const Workbook& book) {
                const Worksheet sheet = firstSheet(book);
                for (const int r : {1, 2, 4097, kStepRows}) {
                    EXPECT_EQ(sheet.cells(r, 2).value2().toNumber(), r);
                }
            },
            // Before the calls made while the other threads finish, which come as time passes.
            [](int) { return 2; }};
}

std::vector<LongStep> longSteps(const QTemporaryDir& dir) {
    std::string oddRows;
    for (int r = 1; r <= kStepRows; r += 2) {
        const std::string n = std::to_string(r);
        oddRows += "<row r=\"" + n + "\"><c r=\"A" + n + "\"><v>1</v></c></row>";
    }
    // One shared formula over column A, its master in A1.
    std::string group = R"(<row r="1"><c r="A1"><f t="shared" ref="A1:A20001" si="0">B1*2</f>)"
                        R"(<v>2</v></c></row>)";
    for (int r = 2; r <= kStepRows + 1; ++r) {
        const std::string n = std::to_string(r);
        group +=
            "<row r=\"" + n + "\"><c r=\"A" + n + R"("><f t="shared" si="0"/><v>0</v></c></row>)";
    }
    std::string strings = "<sst xmlns=\"" + wbtest::kMainNamespace + "\">";
    for (int i = 0; i < kStepRows; ++i) {
        strings += "<si><t>text " + std::to_string(i) + "</t></si>";
    }
    strings += "</sst>";
    const std::string stringCells =
        R"(<row r="1"><c r="A1" t="s"><v>0</v></c>)"
        R"(<c r="B1" t="s"><v>19999</v></c><c r="C1"><v>3</v></c></row>)";
    return {
        {"making rows", wbtest::workbookParts(wbtest::worksheetXml(oddRows)),
         [](const Workbook& book) { firstSheet(book).cells(1, 1).value2(); },
         [](const Workbook& book) { writeColumnA(book, 2); },
         [&dir](const Workbook& book) {
             // The rows written before the stop hold the new value, the others what they held.
             const Worksheet sheet = firstSheet(book);
             int r = 1;
             while (r <= kStepRows && sheet.cells(r, 1).value2() == CellValue::number(2)) {
                 ++r;
             }
             EXPECT_GT(r, 1);
             for (; r <= kStepRows; ++r) {
                 ASSERT_EQ(sheet.cells(r, 1).value2(),
                           r % 2 == 1 ? CellValue::number(1) : CellValue())
                     << r;
             }
             writeColumnA(book, 2);
             const std::string xml = savedSheet(book, dir.filePath(QStringLiteral("rows.xlsx")));
             std::vector<int> expected(kStepRows);
             std::iota(expected.begin(), expected.end(), 1);
             EXPECT_EQ(wbtest::rowNumbers(xml), expected);
             EXPECT_EQ(occurrences(xml, "<v>2</v>"), size_t(kStepRows));
         }},
        {"writing out a shared formula", wbtest::workbookParts(wbtest::worksheetXml(group)),
         [](const Workbook& book) { firstSheet(book).cells(1, 1).value2(); },
         [](const Workbook& book) { firstSheet(book).cells(1, 1).setValue(CellValue::number(5)); },
         [&dir](const Workbook& book) {
             // Each member is written out or still in the group, whose master stands.
             const std::string stopped =
                 savedSheet(book, dir.filePath(QStringLiteral("stopped.xlsx")));
             const size_t shared = occurrences(stopped, R"(<f t="shared" si="0"/>)");
             const size_t written = occurrences(stopped, "*2</f>") - 1;
             EXPECT_GT(shared, 0u);
             EXPECT_GT(written, 0u);
             EXPECT_EQ(shared + written, size_t(kStepRows));
             EXPECT_NE(stopped.find(R"(<f t="shared" ref="A1:A20001" si="0">B1*2</f>)"),
                       std::string::npos);
             firstSheet(book).cells(1, 1).setValue(CellValue::number(5));
             const std::string xml = savedSheet(book, dir.filePath(QStringLiteral("out.xlsx")));
             EXPECT_EQ(xml.find("shared"), std::string::npos);
             for (const int r : {2, 3, 10000, kStepRows + 1}) {
                 const std::string n = std::to_string(r);
                 EXPECT_NE(xml.find("<c r=\"A" + n + "\"><f>B" + n + "*2</f>"), std::string::npos)
                     << r;
             }
         }},
        {"building the shared strings",
         wbtest::workbookParts(wbtest::worksheetXml(stringCells), strings),
         [](const Workbook& book) {
             book.model()->package().xml("xl/sharedStrings.xml");
             firstSheet(book).cells(1, 3).value2();
         },
         [](const Workbook& book) { firstSheet(book).cells(1, 1).value2(); },
         [](const Workbook& book) {
             EXPECT_EQ(firstSheet(book).cells(1, 1).value2().toText(), QStringLiteral("text 0"));
             EXPECT_EQ(firstSheet(book).cells(1, 2).value2().toText(),
                       QStringLiteral("text 19999"));
         }},
        indexing("indexing a sheet on threads", true),
        indexing("indexing a sheet row by row", false),
    };
}

} // namespace

TEST(WaitHook, AHookThatRaisesStopsTheScanOfAPartAtOnce) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("long.xlsx"));
    writeTwoSheets(path, 80000); // several pieces of a mebibyte
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    detail::Package package(std::string(bytes.constData(), size_t(bytes.size())), path);
    const auto piecesOfScan = [&package] {
        int pieces = 0;
        package.scan("xl/worksheets/sheet2.xml", [&pieces](std::string_view) { ++pieces; });
        return pieces;
    };
    {
        const StoppingHook hook(2);
        int pieces = 0;
        EXPECT_THROW(
            package.scan("xl/worksheets/sheet2.xml", [&pieces](std::string_view) { ++pieces; }),
            StoppedByHook);
        EXPECT_EQ(hook.calls(), 2);
        EXPECT_EQ(pieces, 1);
    }
    EXPECT_GE(piecesOfScan(), 4);
}

TEST(WaitHook, ACancelDuringAScanOrAWalkOfTheSheetsLeavesTheWorkbookUsable) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("long.xlsx"));
    writeTwoSheets(path, 80000);
    Application app;
    const Workbook book = app.workbooks().open(path);
    const QString saved = dir.filePath(QStringLiteral("saved.xlsx"));
    book.worksheets().item(1).activate();
    {
        // Saving after Sheet1 was activated reads Sheet2's part through for its selection.
        const StoppingHook hook(3);
        EXPECT_THROW(book.saveAs(saved), StoppedByHook);
        EXPECT_EQ(hook.calls(), 3);
    }
    book.worksheets().item(1).cells(2, 1).setValue(CellValue::number(8));
    book.saveAs(saved);
    const Workbook again = app.workbooks().open(saved);
    EXPECT_EQ(again.worksheets().item(1).cells(2, 1).value().toNumber(), 8.0);
    EXPECT_EQ(again.worksheets().item(2).cells(80000, 1).value().toNumber(), 80000.0);

    // The walk of the sheets as a workbook of thousands of them opens: past the wait points of
    // reading its parts, which a workbook of one sheet has as well.
    const QString one = dir.filePath(QStringLiteral("one.xlsx"));
    auto parts = wbtest::workbookParts(wbtest::worksheetXml({}));
    wbtest::writeZip(one, parts);
    std::string sheets;
    for (int i = 2; i <= 9000; ++i) {
        sheets += "<sheet name=\"S" + std::to_string(i) + "\" sheetId=\"" + std::to_string(i) +
                  "\" r:id=\"rId1\"/>";
    }
    std::string& workbookXml = parts.at("xl/workbook.xml");
    workbookXml.insert(workbookXml.find("</sheets>"), sheets);
    const QString many = dir.filePath(QStringLiteral("many.xlsx"));
    wbtest::writeZip(many, parts);
    int reading = 0;
    {
        const StoppingHook hook(0);
        app.workbooks().open(one);
        reading = hook.calls();
    }
    {
        const StoppingHook hook(reading + 1);
        EXPECT_THROW(app.workbooks().open(many), StoppedByHook);
    }
    EXPECT_EQ(app.workbooks().open(many).worksheets().count(), 9000);
}

TEST(WaitHook, EachLongStepHearsTheHookAndLeavesTheWorkbookWhole) {
    QTemporaryDir dir;
    for (const LongStep& c : longSteps(dir)) {
        const QString path = dir.filePath(QStringLiteral("step.xlsx"));
        wbtest::writeZip(path, c.parts);
        Application app;
        int calls = 0;
        {
            const Workbook book = app.workbooks().open(path);
            c.before(book);
            const StoppingHook counting(0);
            c.step(book);
            calls = counting.calls();
            book.close();
        }
        EXPECT_GE(calls, 2) << c.name;
        const Workbook book = app.workbooks().open(path);
        c.before(book);
        {
            const StoppingHook stopping(c.stopAt(calls));
            EXPECT_THROW(c.step(book), StoppedByHook) << c.name;
        }
        c.whole(book);
    }
}

TEST(WaitHook, ARowChangeStoppedWhileItReadsChangesNothingAndOneStoppedLaterIsNeverSaved) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("long.xlsx"));
    writeTwoSheets(path, 80000);
    Application app;
    const auto insertStoppedAt = [&](int stopAt) {
        const Workbook book = app.workbooks().open(path);
        const StoppingHook hook(stopAt);
        if (stopAt > 0) {
            EXPECT_THROW(book.worksheets().item(1).insertRows(1, 2), StoppedByHook);
        } else {
            book.worksheets().item(1).insertRows(1, 2);
        }
        return std::make_pair(book, hook.calls());
    };
    const int calls = insertStoppedAt(0).second;
    ASSERT_GE(calls, 2);

    // The first call comes while the parts are read: the workbook is as it was.
    const Workbook unchanged = insertStoppedAt(1).first;
    const QString saved = dir.filePath(QStringLiteral("saved.xlsx"));
    unchanged.saveAs(saved);
    const auto parts = wbtest::readParts(saved);
    EXPECT_NE(parts.at("xl/worksheets/sheet1.xml").find(R"(<c r="A1"><v>7</v></c>)"),
              std::string::npos);
    EXPECT_NE(parts.at("xl/worksheets/sheet2.xml").find("<f>Sheet1!A1+80000</f>"),
              std::string::npos);

    // The last comes while the second sheet's formulas move: the workbook may be read, not saved.
    const Workbook stopped = insertStoppedAt(calls).first;
    EXPECT_EQ(stopped.worksheets().item(2).cells(80000, 1).value2().toNumber(), 80000.0);
    const QString refused = dir.filePath(QStringLiteral("refused.xlsx"));
    EXPECT_EQ(wbtest::errorOf([&] { stopped.saveAs(refused); }),
              QStringLiteral("The workbook long.xlsx cannot be saved: inserting rows 1 to 2 of "
                             "the worksheet Sheet1 was stopped part of the way, and its "
                             "references are partly moved."));
    EXPECT_FALSE(QFile::exists(refused));
}

TEST(WaitHook, AnEngineCallMadeWhileTheHookRunsIsRefused) {
    QString refusal;
    {
        const ScopedWaitHook hook(
            [&refusal] { refusal = wbtest::errorOf([] { const ScopedWaitHook inner([] {}); }); },
            std::chrono::milliseconds(0));
        waitPoint();
    }
    EXPECT_EQ(refusal, QStringLiteral("The spreadsheet engine is busy with another operation; "
                                      "try again once it has finished."));
    EXPECT_EQ(wbtest::errorOf([] { const ScopedWaitHook again([] {}); }),
              QStringLiteral("no error"));
}
