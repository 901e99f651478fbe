// Long work of the engine calls the thread's wait hook, and what the hook raises ends that work
// at once and leaves the workbook usable: a Cancel is heard during a long scan or walk.
#include "WorkbookTestSupport.h"

#include "workbook/Application.h"
#include "workbook/WaitHook.h"
#include "workbook/detail/Package.h"

#include <QFile>
#include <chrono>
#include <gtest/gtest.h>

using namespace workbook;

namespace {

struct Stopped {};

// A hook run at every wait point (no slice) that raises at its `stopAt`-th call, counting them.
class StoppingHook {
public:
    explicit StoppingHook(int stopAt)
        : stopAt_(stopAt), hook_(
                               [this] {
                                   if (++calls_ == stopAt_) {
                                       throw Stopped();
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
            Stopped);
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
        EXPECT_THROW(book.saveAs(saved), Stopped);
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
        EXPECT_THROW(app.workbooks().open(many), Stopped);
    }
    EXPECT_EQ(app.workbooks().open(many).worksheets().count(), 9000);
}
