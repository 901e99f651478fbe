/*
 * Tests the task filter: each comparison operator on one displayed text, the grouping of filter
 * rows joined by and/or, and FilterTasks over a small table, including its counts, its no-match
 * error and cancelling. PlainMatches is a reference for the operators; the exhaustive test checks
 * FilterCondition against it over thousands of text and value pairs. FilterTable, FilterOptions
 * and Matches build the inputs and read the match flags back for the FilterTasks tests.
 */
#include "engine/TaskFilter.h"
#include "RecordingProgress.h"
#include "platform/Exception.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace {

using namespace engine;
using enginetest::RecordingProgress;

// Only a..z are folded to upper case, so é and É stay unequal. Order is by code unit, not by
// number: for operator 2, "1,000" is below "900" because '1' precedes '9'. "Z" is not below "a",
// since "a" becomes "A" and 'A' precedes 'Z'. Operators 14 and 255 match nothing.
TEST(TaskFilter, OperatorsCompareDisplayedTextsOrdinallyIgnoringCaseOfAToZ) {
    struct Case {
        int op;
        const char* cell;
        const char* value;
        bool matches;
    };
    const Case cases[] = {
        {0, "abc", "ABC", true},
        {0, "\u00e9", "\u00c9", false},
        {0, "", "", true},
        {0, "x", "", false},
        {0, "abc ", "abc", false},
        {1, "abc", "ABD", true},
        {1, "abc", "ABC", false},
        {2, "10", "9", true},
        {2, "1,000", "900", true},
        {2, "b", "B", false},
        {2, "a", "b", true},
        {3, "b", "B", true},
        {3, "c", "b", false},
        {4, "9", "10", true},
        {4, "b", "b", false},
        {5, "b", "B", true},
        {5, "a", "b", false},
        {2, "Z", "a", false},
        {6, "", "ignored", true},
        {6, " ", "", false},
        {7, "x", "", true},
        {7, "", "x", false},
        {8, "Design", "DES", true},
        {8, "De", "Des", false},
        {8, "anything", "", true},
        {8, "", "", true},
        {9, "Design", "des", false},
        {9, "Build", "des", true},
        {10, "Phase 2", "E 2", true},
        {10, "2", "e 2", false},
        {10, "anything", "", true},
        {11, "Phase 2", "2", false},
        {11, "Phase 3", "2", true},
        {12, "Main Works", "N W", true},
        {12, "Main", "", false},
        {12, "", "", false},
        {12, "Main", "mains", false},
        {13, "Main", "", true},
        {13, "Main", "AI", false},
        {13, "Main", "x", true},
        {14, "abc", "abc", false},
        {255, "", "", false},
    };
    for (const Case& c : cases) {
        // The operator is passed as a byte, so 255 is the highest code the constructor can be
        // given.
        EXPECT_EQ(FilterCondition(static_cast<std::uint8_t>(c.op), QString::fromUtf8(c.value))
                      .matches(QString::fromUtf8(c.cell)),
                  c.matches)
            << "operator " << c.op << " cell '" << c.cell << "' value '" << c.value << "'";
    }
}

// The comparisons as a plain reading gives them: both texts copied in upper case of a..z, then
// compared and searched whole.
bool PlainMatches(int op, const QString& cellText, const QString& value) {
    const auto upper = [](const QString& text) {
        // The copy works on UTF-16 code units; subtracting 32 maps 'a'..'z' onto 'A'..'Z' and
        // leaves every other unit as it is, accented letters included.
        std::u16string out(reinterpret_cast<const char16_t*>(text.utf16()),
                           static_cast<std::size_t>(text.size()));
        for (char16_t& c : out) {
            c = c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c;
        }
        return out;
    };
    const std::u16string v = upper(cellText);
    const std::u16string f = upper(value);
    // An empty value is a prefix and a suffix of any text, so operator 8 with an empty value
    // matches everything and operator 9 matches nothing. contains needs a non-empty value, so
    // operator 12 with an empty value never matches and operator 13 always does.
    const bool starts = v.size() >= f.size() && v.compare(0, f.size(), f) == 0;
    const bool ends = v.size() >= f.size() && v.compare(v.size() - f.size(), f.size(), f) == 0;
    const bool contains = !f.empty() && v.find(f) != std::u16string::npos;
    switch (op) {
    case 0:
        return v == f;
    case 1:
        return v != f;
    case 2:
        // std::u16string compares code unit by code unit, and a shorter text that is a prefix of a
        // longer one sorts first.
        return v < f;
    case 3:
        return v <= f;
    case 4:
        return v > f;
    case 5:
        return v >= f;
    case 6:
        return v.empty();
    case 7:
        return !v.empty();
    case 8:
        return starts;
    case 9:
        return !starts;
    case 10:
        return ends;
    case 11:
        return !ends;
    case 12:
        return contains;
    case 13:
        return !contains;
    // Codes above 13 fall here, which the exhaustive test relies on for operator 14.
    default:
        return false;
    }
}

TEST(TaskFilter, EveryOperatorAnswersAsThePlainComparison) {
    // Every text of up to five characters and every value of up to three, of letters whose case
    // counts (a, A, b) or does not (an accented letter), and searches whose value repeats its own
    // start, where a search that falls back too far or not far enough goes wrong.
    const QString letters = QStringLiteral("aAb\u00e9");
    std::vector<QString> texts = {QString()};
    // The list grows breadth-first: each text shorter than five gets one more letter appended for
    // each of the four letters. The loop ends at the first five-letter text, leaving
    // 1+4+16+64+256+1024 = 1365 texts.
    for (std::size_t i = 0; texts[i].size() < 5; ++i) {
        for (QChar c : letters) {
            texts.push_back(texts[i] + c);
        }
    }
    // Because shorter texts come first, the first 85 entries are exactly the values of up to three
    // letters.
    std::vector<QString> values(texts.begin(), texts.begin() + 1 + 4 + 16 + 64);
    const struct {
        const char* text;
        const char* value;
    } searches[] = {
        {"aabaaab", "aaab"},      {"abababc", "ababc"},        {"ababab", "abac"},
        {"xxaxaxaxay", "AXAXAY"}, {"mississippi", "ISSIP"},    {"mississippi", "issis"},
        {"aaaaaaaaab", "aaab"},   {"aaaaaaaaaa", "aaab"},      {"abcabcabd", "cabd"},
        {"Main Works", "n w"},    {"\u00e9T\u00c9", "\u00c9"}, {"abc", "abcd"},
    };
    // Each search text and value is added to both whole lists, so every search value is tried
    // against every text, not only against its partner.
    for (const auto& s : searches) {
        texts.push_back(QString::fromUtf8(s.text));
        values.push_back(QString::fromUtf8(s.value));
    }
    // Operator 14 is included so the answer for an unknown code is compared too.
    for (int op = 0; op <= 14; ++op) {
        for (const QString& value : values) {
            const FilterCondition condition(static_cast<std::uint8_t>(op), value);
            for (const QString& text : texts) {
                ASSERT_EQ(condition.matches(text), PlainMatches(op, text, value))
                    << "operator " << op << " cell '" << text.toStdString() << "' value '"
                    << value.toStdString() << "'";
            }
        }
    }
}

TEST(TaskFilter, AndBindsTighterThanOr) {
    struct Case {
        // A row joined by and binds to the row before it. So joins {-, or, and} with results
        // {true, false, false} read as r1 or (r2 and r3), which is true.
        std::vector<bool> andJoins; // join of each row to the one before (first ignored)
        std::vector<bool> results;
        bool matches;
    };
    const Case cases[] = {
        {{true}, {true}, true},
        {{false}, {false}, false},
        {{true, false, true}, {true, false, false}, true}, // r1 or (r2 and r3)
        {{true, false, true}, {false, true, false}, false},
        {{true, false, true, false}, {false, true, false, true}, true},
        {{true, true, false, false, true}, {true, false, true, false, false}, true},
        {{true, true, false, false, true}, {true, false, false, true, false}, false},
        {{true, true, false, false, true}, {false, true, false, true, true}, true},
        {{true, true, true}, {true, true, false}, false},
        {{false, false, false}, {false, false, true}, true},
        {{}, {}, true},                                                            // no rows
        {{true, true, true, true, true, true}, std::vector<bool>(6, false), true}, // over five
    };
    for (const Case& c : cases) {
        std::vector<FilterRow> rows;
        for (bool andJoin : c.andJoins) {
            // Only the join matters here; the results are given directly.
            rows.push_back(FilterRow{0, 0, QString(), andJoin});
        }
        EXPECT_EQ(FilterRowsMatch(rows, c.results), c.matches) << "rows " << rows.size();
    }
}

// Five tasks with the third one blank. Each filter column holds one displayed text per task.
TaskTable FilterTable() {
    TaskTable table;
    table.Rows.resize(5);
    table.Rows[2].Blank = true;
    // Column 0: discipline; column 1: area.
    table.FilterValues = {
        TextVector({"Civil", "civil", "", "Mechanical", "Electrical"}),
        TextVector({"North", "South", "", "North", "north"}),
    };
    return table;
}

RunOptions FilterOptions() {
    RunOptions options;
    options.FilterEnabled = true;
    options.DSFDesc = QStringLiteral("Data Source File");
    options.DSFPath = QStringLiteral("/data/project.xlsx");
    options.TaskWSDesc = QStringLiteral("Task Worksheet");
    options.TaskWSName = QStringLiteral("Tasks");
    options.FilterText = QStringLiteral("Enabled: Discipline Equals Piping");
    return options;
}

std::vector<bool> Matches(const RunResults& results) {
    std::vector<bool> out;
    for (const TaskState& t : results.Tasks) {
        out.push_back(t.Match);
    }
    return out;
}

// Traced: task 1 (Civil, North) matches the and-group. Task 2 fails on area, and "civil" does not
// start with "ELEC". Task 3 is blank and keeps its match. Task 4 matches nothing. Task 5 starts
// with "Elec". That gives three matches, the blank one included, and two filtered out.
TEST(TaskFilter, FiltersNonBlankTasksAndCountsThem) {
    const TaskTable table = FilterTable();
    RecordingProgress sink;
    StageProgress progress(sink);
    RunResults results;
    // (Discipline = CIVIL and Area = north) or Discipline starts with "Elec"
    const std::vector<FilterRow> rows = {{0, 0, QStringLiteral("CIVIL"), true},
                                         {1, 0, QStringLiteral("north"), true},
                                         {0, 8, QStringLiteral("Elec"), false}};
    FilterTasks(FilterOptions(), table, rows, results, progress, true);
    EXPECT_EQ(Matches(results), (std::vector<bool>{true, false, true, false, true}));
    EXPECT_EQ(results.TasksFilteredOut, 2);
    EXPECT_EQ(results.TasksAfterFilter, 3);
    EXPECT_EQ(results.BlankTasks, 1);
    EXPECT_EQ(sink.lines, QStringList{QStringLiteral("Filtering Task: 5 of 5... Complete.")});
}

// A disabled filter marks every task as matching but leaves TasksAfterFilter at 0. It pumps once
// and writes no progress line.
TEST(TaskFilter, DisabledFilterMatchesEverythingWithoutAProgressLine) {
    RunOptions options = FilterOptions();
    options.FilterEnabled = false;
    RecordingProgress sink;
    StageProgress progress(sink);
    RunResults results;
    FilterTasks(options, FilterTable(), {{0, 0, QStringLiteral("nothing"), true}}, results,
                progress, true);
    EXPECT_EQ(Matches(results), std::vector<bool>(5, true));
    EXPECT_EQ(results.TasksFilteredOut, 0);
    EXPECT_EQ(results.TasksAfterFilter, 0);
    EXPECT_TRUE(sink.lines.isEmpty());
    EXPECT_EQ(sink.pumps, 1);
}

// Nothing equals "Piping". With no blank row left to keep its match, all five tasks are filtered
// out and the error is raised.
TEST(TaskFilter, NoMatchingTaskRaisesWithTheFilterDetails) {
    TaskTable table = FilterTable();
    table.Rows[2].Blank = false; // a blank row would keep its match and prevent the error
    RecordingProgress sink;
    StageProgress progress(sink);
    RunResults results;
    const std::vector<FilterRow> rows = {{0, 0, QStringLiteral("Piping"), true}};
    try {
        FilterTasks(FilterOptions(), table, rows, results, progress, true);
        FAIL() << "no error";
    } catch (const platform::EAbort&) {
        FAIL() << "abort";
    } catch (const platform::Exception& e) {
        EXPECT_EQ(e.message(),
                  QStringLiteral("Unable to extract any valid Tasks from the Data Source File that "
                                 "match the Filter Criteria.\r\n\r\n"
                                 "Data Source File: /data/project.xlsx\r\n\r\n"
                                 "Task Worksheet: Tasks\r\n\r\n"
                                 "Filter Details: Enabled: Discipline Equals Piping\r\n\r\n"
                                 "Please check the Data Source File, and/or Data Source Filter."));
    }
    EXPECT_EQ(results.TasksFilteredOut, 5);

    // Not asked to raise, or a blank row present: no error.
    EXPECT_NO_THROW(FilterTasks(FilterOptions(), table, rows, results, progress, false));
    // Here the blank third row keeps its match, so no error is raised.
    EXPECT_NO_THROW(FilterTasks(FilterOptions(), FilterTable(), rows, results, progress, true));
    EXPECT_EQ(Matches(results), (std::vector<bool>{false, false, true, false, false}));
}

// A window that takes long to show the first task's line, as a large task's texts would.
class SlowFirstLine : public RecordingProgress {
public:
    // The first line sleeps past one CancelSlice, so the filter's next check for cancelling is
    // already due.
    void UpdateSteps(const QString& text, int items) override {
        if (!slept) {
            slept = true;
            std::this_thread::sleep_for(StageProgress::CancelSlice + std::chrono::milliseconds(10));
        }
        RecordingProgress::UpdateSteps(text, items);
    }
    bool slept = false;
};

// The first pump is the stage's own check. The second comes after the first task, because the slow
// first line used up the slice. So the cancel lands there, and the last line stays at "1 of
// 300..." without "Complete."
TEST(TaskFilter, CancelIsHeardAtTheFirstTaskAfterASliceOfTime) {
    TaskTable table;
    table.Rows.resize(300);
    table.FilterValues = {std::vector<QString>(300, QStringLiteral("Civil works"))};
    SlowFirstLine sink;
    sink.cancelAtPump = 2; // the stage's own check is the first
    StageProgress progress(sink);
    RunResults results;
    EXPECT_THROW(FilterTasks(FilterOptions(), table, {{0, 12, QStringLiteral("works"), true}},
                             results, progress, true),
                 platform::EAbort);
    EXPECT_EQ(sink.pumps, 2);
    EXPECT_EQ(sink.lines.last(), QStringLiteral("Filtering Task: 1 of 300..."));
}

} // namespace
