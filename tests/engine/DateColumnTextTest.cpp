#include "RunFixture.h"

namespace enginetest {
namespace {

// The date columns keep the texts of their cells; the texts of numbers are made once and shared
// between the rows that hold the same number. Numbers that meet in one place of the shared
// texts (days 64 apart in a short table, 0 and -0, a day and its half) must each keep their own.
class DateColumnText : public RunFixture {
protected:
    // Reads the tasks of `sheet`, the Task Worksheet, whose cells run to `lastRow` and column G.
    void ExtractFrom(fake::Sheet sheet, int lastRow) {
        sheet.lastColumn = 7;
        sheet.lastRow = lastRow;
        fake::program().sheets = {sheet, fake::Sheet(QStringLiteral("Project Summary")),
                                  fake::Sheet(QStringLiteral("Chart Data"))};
        process.LoadRunSettings(1);
        XL->StartExcel(false);
        process.ExtractTasks();
    }
};

TEST_F(DateColumnText, EveryCellKeepsTheTextOfItsOwnValue) {
    Configure(true, true, false, false, false); // both dates of Baseline and of the current data
    const std::vector<automation::Value> values = {
        46027.0,
        46027.0 + 64,
        46027.0 + 128,
        46027.0,
        46027.5,
        46027.25,
        0.0,
        -0.0,
        -5.0,
        -69.0,
        1e15,
        1e15 + 64,
        999999999999999.0,
        2.0 / 3.0,
        1e-300,
        QStringLiteral("01-Mar-2021"),
        QStringLiteral("  "),
        true,
        automation::CellError{QStringLiteral("#N/A")},
        automation::Value(),
    };
    fake::Sheet sheet(QStringLiteral("Tasks"));
    sheet.cells[{1, 1}] = QStringLiteral("Task");
    const int rows = 3 * static_cast<int>(values.size());
    for (int k = 0; k < rows; ++k) {
        // Each column walks the values at its own pace, so that every column meets the texts
        // the others left behind.
        for (int column = 2; column <= 7; ++column) {
            const std::size_t i = static_cast<std::size_t>(k * (column - 1)) % values.size();
            if (values[i].index() != 0) {
                sheet.cells[{k + 2, column}] = values[i];
            }
        }
    }
    ExtractFrom(sheet, rows + 1);

    const engine::TaskTable& table = process.getTasks();
    ASSERT_EQ(table.taskCount(), rows);
    const auto cell = [&](int k, int column) {
        const auto it = sheet.cells.find({k + 2, column});
        return automation::valueToText(it == sheet.cells.end() ? automation::Value() : it->second);
    };
    for (int k = 0; k < rows; ++k) {
        const engine::TaskRow& row = table.Rows[static_cast<std::size_t>(k)];
        EXPECT_EQ(row.BLStartText, cell(k, 2)) << k;
        EXPECT_EQ(row.BLFinishText, cell(k, 3)) << k;
        EXPECT_EQ(row.StartText, cell(k, 6)) << k;
        EXPECT_EQ(row.FinishText, cell(k, 7)) << k;
    }
}

// A date cell's text is judged as it is read, a few thousand rows at a time: a text no date can
// be is not kept (a hundred thousand of 2,000 characters took gigabytes), one that is a date once
// its white space is cut keeps the date.
TEST_F(DateColumnText, TextsNoDateCanBeAreDroppedAsTheyAreRead) {
    Configure(true, true, false, false, false);
    const QString words = QString(2000, u'x');
    const QString padded =
        QString(1000, u' ') + QStringLiteral("01-Mar-2021") + QString(1000, u' ');
    fake::Sheet sheet(QStringLiteral("Tasks"));
    sheet.cells[{1, 1}] = QStringLiteral("Task");
    constexpr int kRows = 10'001; // read in blocks of 4,096, 4,096 and 1,809 rows
    for (int r = 2; r <= kRows + 1; ++r) {
        sheet.cells[{r, 2}] = words;
        sheet.cells[{r, 3}] = padded;
        sheet.cells[{r, 6}] = 46027.0;
        sheet.cells[{r, 7}] = QStringLiteral("01-Mar-2021");
    }
    ExtractFrom(sheet, kRows + 1);

    // The four dates and the percent complete, three blocks each.
    EXPECT_EQ(fake::program().calls.count(QStringLiteral("Range.Value2")), 5 * 3);
    const engine::TaskTable& table = process.getTasks();
    ASSERT_EQ(table.taskCount(), kRows);
    for (const engine::TaskRow& row : table.Rows) {
        ASSERT_TRUE(row.BLStartText.isEmpty());
        ASSERT_EQ(row.BLFinishText, QStringLiteral("01-Mar-2021"));
        ASSERT_EQ(row.StartText, QStringLiteral("46027"));
        ASSERT_EQ(row.FinishText, QStringLiteral("01-Mar-2021"));
        ASSERT_FALSE(row.Blank);
    }
}

} // namespace
} // namespace enginetest
