// The filter rows as the filter tab edits them: the row commands, the defaults a row with a task
// field gets, storing into and loading from the definition's filter, the row checks and the
// update of the task field descriptions.
#include "forms/tabs/FilterGridModel.h"
#include "FilterRows.h"

#include "model/XLLimits.h"
#include "model/ovDSF.h"
#include "model/ovDV.h"
#include "model/ovSD.h"

#include <QStringList>
#include <functional>
#include <gtest/gtest.h>

namespace formstest {
namespace {

using TRows = QStringList;

// A grid from rows written "And/Or|Task Field|Description|Operator|Value"; missing rows are
// empty. List cells get the index their text stands for.
TFilterGridModel Grid(const TRows& rows) {
    // Grid builds the model only through setCell. Rows and columns count from 1, and the pieces of
    // a row are taken as columns 1 to 5 in the order the comment above gives. Only the And/Or and
    // Operator cells look up a list index. Every other cell, and any empty text, gets -1. For
    // example, "|A||Equals|x" splits into "", "A", "", "Equals" and "x", and only "Equals" goes
    // through OperatorItemOf.
    TFilterGridModel m;
    for (int r = 1; r <= rows.size(); ++r) {
        const QStringList cells = rows[r - 1].split(QLatin1Char('|'));
        for (int c = 1; c <= cells.size(); ++c) {
            const QString& text = cells[c - 1];
            int item = -1;
            if (!text.isEmpty() && c == fcAndOr) {
                item = TFilterGridModel::AndOrItemOf(text);
            } else if (!text.isEmpty() && c == fcOperator) {
                item = TFilterGridModel::OperatorItemOf(text);
            }
            // setCell runs for every piece, the empty ones too, so each piece overwrites its cell
            // and a short row string leaves the later cells as the fresh model had them.
            m.setCell(c, r, text, item);
        }
    }
    return m;
}

// The rows as Grid writes them, trailing empty rows left out.
TRows Rows(const TFilterGridModel& m) {
    // Rows uses the shared FilterRows helper, so the expected rows compare in the same "a|b|c|d|e"
    // form that Grid reads.
    return FilterRows(m);
}

// An empty row as Rows writes it when a later row is not empty: five empty cells joined by four
// bars.
const QString kEmpty = QStringLiteral("||||");

// One case: the rows before, a command run on the grid built from them, and the rows expected
// after. A std::function lets a case call several methods in turn.
struct CommandCase {
    const char* name;
    TRows before;
    std::function<void(TFilterGridModel&)> command;
    TRows after;
};

TEST(FilterGridModel, RowCommandsMoveTextsAndKeepTheFirstRowWithoutAndOr) {
    // Five rows, which the cases treat as a full grid: inserting into it drops the last row, and
    // deleting from it leaves row 5 empty.
    const TRows full = {QStringLiteral("|A||Equals|1"), QStringLiteral("And|B||Equals|2"),
                        QStringLiteral("Or|C||Equals|3"), QStringLiteral("And|D||Equals|4"),
                        QStringLiteral("Or|E||Equals|5")};
    const CommandCase cases[] = {
        {"insert above row 1: the former row 1 joins with And",
         {QStringLiteral("|A||Equals|x"), QStringLiteral("Or|B||Contains|y")},
         [](TFilterGridModel& m) { m.Insert(1); },
         {kEmpty, QStringLiteral("And|A||Equals|x"), QStringLiteral("Or|B||Contains|y")}},
        {"insert into a full grid loses row 5",
         full,
         [](TFilterGridModel& m) { m.Insert(3); },
         {full[0], full[1], kEmpty, full[2], full[3]}},
        {"insert above a row without And/Or gives it And",
         {QStringLiteral("|A||Equals|x"), QStringLiteral("|B|||")},
         [](TFilterGridModel& m) { m.Insert(2); },
         {QStringLiteral("|A||Equals|x"), kEmpty, QStringLiteral("And|B|||")}},
        {"delete row 1: the next row moves up without its And/Or",
         {QStringLiteral("|A||Equals|x"), QStringLiteral("Or|B|b|Contains|y"),
          QStringLiteral("And|C||Is Blank|")},
         [](TFilterGridModel& m) { m.Delete(1); },
         {QStringLiteral("|B|b|Contains|y"), QStringLiteral("And|C||Is Blank|")}},
        {"delete row 3 of a full grid empties row 5",
         full,
         [](TFilterGridModel& m) { m.Delete(3); },
         {full[0], full[1], full[3], full[4]}},
        {"up on row 2: the new row 1 has no And/Or, the former row 1 joins with And",
         {QStringLiteral("|A||Equals|x"), QStringLiteral("Or|B||Contains|y")},
         [](TFilterGridModel& m) { m.MoveUp(2); },
         {QStringLiteral("|B||Contains|y"), QStringLiteral("And|A||Equals|x")}},
        {"up on row 2 with a row 1 without task field leaves its And/Or empty",
         {QStringLiteral("|||Equals|"), QStringLiteral("Or|B||Equals|y")},
         [](TFilterGridModel& m) { m.MoveUp(2); },
         {QStringLiteral("|B||Equals|y"), QStringLiteral("|||Equals|")}},
        {"up on row 4 swaps whole rows",
         full,
         [](TFilterGridModel& m) { m.MoveUp(4); },
         {full[0], full[1], full[3], full[2], full[4]}},
        {"up on row 1 does nothing", full, [](TFilterGridModel& m) { m.MoveUp(1); }, full},
        {"down on row 1 is up on row 2",
         {QStringLiteral("|A||Equals|x"), QStringLiteral("Or|B||Contains|y")},
         [](TFilterGridModel& m) { m.MoveDown(1); },
         {QStringLiteral("|B||Contains|y"), QStringLiteral("And|A||Equals|x")}},
        {"up on row 2 sets only the join: an operator left empty stays empty",
         {QStringLiteral("|A|a||x"), QStringLiteral("Or|B||Contains|y")},
         [](TFilterGridModel& m) { m.MoveUp(2); },
         {QStringLiteral("|B||Contains|y"), QStringLiteral("And|A|a||x")}},
        {"down on row 1 sets only the join: an operator left empty stays empty",
         {QStringLiteral("|A|||"), QStringLiteral("And|B||Equals|y")},
         [](TFilterGridModel& m) { m.MoveDown(1); },
         {QStringLiteral("|B||Equals|y"), QStringLiteral("And|A|||")}},
        {"down on row 2 swaps whole rows",
         full,
         [](TFilterGridModel& m) { m.MoveDown(2); },
         {full[0], full[2], full[1], full[3], full[4]}},
        {"down on row 5 does nothing", full, [](TFilterGridModel& m) { m.MoveDown(5); }, full},
        {"compact keeps complete rows with their And/Or",
         {QStringLiteral("|A||Equals|x"), QStringLiteral("And|B|||"),
          QStringLiteral("Or|C||Equals|z")},
         [](TFilterGridModel& m) { m.Compact(); },
         {QStringLiteral("|A||Equals|x"), QStringLiteral("Or|C||Equals|z")}},
        {"compact: a row that becomes row 1 loses its And/Or",
         {QStringLiteral("||desc||"), QStringLiteral("Or|B||Equals|y")},
         [](TFilterGridModel& m) { m.Compact(); },
         {QStringLiteral("|B||Equals|y")}},
        {"defaults on row 3: And and Equals",
         {kEmpty, kEmpty, QStringLiteral("|C|||v")},
         [](TFilterGridModel& m) { m.FillDefaults(3); },
         {kEmpty, kEmpty, QStringLiteral("And|C||Equals|v")}},
        {"defaults on row 1: only the operator",
         {QStringLiteral("|A|||")},
         [](TFilterGridModel& m) { m.FillDefaults(1); },
         {QStringLiteral("|A||Equals|")}},
        {"defaults keep choices and need a task field",
         {QStringLiteral("|A||Contains|x"), QStringLiteral("Or|B|||"), QStringLiteral("|||v|")},
         [](TFilterGridModel& m) {
             // Row 1 keeps its chosen Contains. Row 2 gets Equals for its empty operator but keeps
             // its Or. Row 3 has no task field, so its text "v" in the operator column stays
             // untouched.
             m.FillDefaults(1);
             m.FillDefaults(2);
             m.FillDefaults(3);
         },
         {QStringLiteral("|A||Contains|x"), QStringLiteral("Or|B||Equals|"),
          QStringLiteral("|||v|")}},
        {"no choice is emptied",
         {QStringLiteral("|A||Please Select...|"), QStringLiteral("Please Select...|B||Equals|")},
         [](TFilterGridModel& m) { m.ClearNoChoice(); },
         {QStringLiteral("|A|||"), QStringLiteral("|B||Equals|")}},
        {"clear", full, [](TFilterGridModel& m) { m.Clear(); }, {}},
    };
    // Each case starts from a grid freshly built from its own rows, so no command carries over
    // into the next case. The case name is printed on a mismatch.
    for (const CommandCase& c : cases) {
        TFilterGridModel m = Grid(c.before);
        c.command(m);
        EXPECT_EQ(Rows(m), c.after) << c.name;
    }
}

// The And/Or index 1 stands for And and -1 for no choice. The operator index is the fo constant
// plus one, as these expectations show.
TEST(FilterGridModel, MovedListCellsKeepTheirIndexes) {
    TFilterGridModel m = Grid({QStringLiteral("|A||Equals|x"), QStringLiteral("Or|B||Contains|y")});
    // After the move, B is row 1 with no join and the Contains index it brought along. A is row 2
    // and gets the And index 1 even though it started with no index.
    m.MoveUp(2);
    EXPECT_EQ(m.cell(fcOperator, 1).ItemIndex, foContains + 1);
    EXPECT_EQ(m.cell(fcAndOr, 1).ItemIndex, -1);
    EXPECT_EQ(m.cell(fcAndOr, 2).ItemIndex, 1);
    // Inserting above row 1 pushes B down to row 2. Its operator index stays, and since it is no
    // longer first it gets And with index 1.
    m.Insert(1);
    EXPECT_EQ(m.cell(fcOperator, 2).ItemIndex, foContains + 1);
    EXPECT_EQ(m.cell(fcAndOr, 2).ItemIndex, 1);
}

// The stored filter as text: "enabled; row; row..." with each row "and field desc op value".
QString Stored(const TovDSF& dsf) {
    // The enabled flag comes first, then each stored row from 1 to getCount. The join shows as its
    // AndFlag number: 1 for And, 0 for Or and for the first row. The value is wrapped in brackets
    // so spaces kept in it stay visible. An empty description leaves two spaces, as in "0 A
    // Equals [x]".
    QStringList rows{QString::number(dsf.getEnabled())};
    for (int j = 1; j <= dsf.getCount(); ++j) {
        const TovDSFx& r = *dsf.getItems(j);
        rows << QStringLiteral("%1 %2 %3 %4 [%5]")
                    .arg(QString::number(r.getAndFlag()), r.getTaskFldXL(), r.getTaskFldDescXL(),
                         TovDSFx::getFilterOperatorKeyword(r.getFilterOperator()),
                         r.getTaskFldValueXL());
    }
    return rows.join(QStringLiteral("; "));
}

TEST(FilterGridModel, StoresCompleteRowsFromTheCellTexts) {
    TFilterGridModel m =
        Grid({QStringLiteral("| a | Area |Equals| North "), QStringLiteral("Or|B|||x"),
              QStringLiteral("or|c||Contains|y"), QStringLiteral("Please Select...|D||Equals|z"),
              QStringLiteral("AND|E||is blank|")});
    // A pasted text that names no item of its list is no choice: the row is not stored, nor
    // does it take the defaults of an empty cell.
    TFilterGridModel pasted = Grid({QStringLiteral("|A||Equals|x"), QStringLiteral("Xor|B|||y"),
                                    QStringLiteral("Or|C||Containz|z")});
    // Row 2's unknown "Xor" is not replaced by And, while its empty operator cell does take
    // Equals. Row 3's "Containz" stays as typed.
    pasted.FillDefaults(2);
    pasted.FillDefaults(3);
    EXPECT_EQ(Rows(pasted),
              TRows({QStringLiteral("|A||Equals|x"), QStringLiteral("Xor|B||Equals|y"),
                     QStringLiteral("Or|C||Containz|z")}));
    EXPECT_FALSE(pasted.IsRowComplete(2));
    EXPECT_FALSE(pasted.IsRowComplete(3));
    TovDSF pastedDsf;
    // Store returns true because the filter differs from the empty one it replaced. Only row 1 is
    // complete, so it is the only row written.
    EXPECT_TRUE(pasted.Store(pastedDsf, true));
    EXPECT_EQ(Stored(pastedDsf), QStringLiteral("1; 0 A  Equals [x]"));

    // Indexes left behind by a paste do not count: the texts do.
    m.cell(fcOperator, 3).ItemIndex = 1;
    m.cell(fcAndOr, 3).ItemIndex = 1;
    m.cell(fcOperator, 5).ItemIndex = 0;
    TovDSF dsf;
    // Traced through the rows: " a " is stored as A with description Area and value " North "
    // untouched. Row 2 has no operator and row 4 has no join choice, so both are skipped. "or"
    // gives 0 and "AND" gives 1 despite their case, and "is blank" becomes IsBlank.
    EXPECT_TRUE(m.Store(dsf, true));
    EXPECT_EQ(Stored(dsf),
              QStringLiteral("1; 0 A Area Equals [ North ]; 0 C  Contains [y]; 1 E  IsBlank []"));
    // The incomplete rows stay in the grid.
    EXPECT_EQ(m.text(fcTaskFld, 2), QStringLiteral("B"));
    EXPECT_EQ(m.text(fcTaskFld, 4), QStringLiteral("D"));
}

TEST(FilterGridModel, StoringWhatWasLoadedChangesNothing) {
    TovDSF dsf;
    dsf.setEnabled(1);
    const struct {
        uint8_t andFlag;
        const char* field;
        uint8_t op;
        const char* value;
    } rows[] = {
        {1, "A", foDoesNotEqual, "x"}, {0, "B", foStartsWith, "Y "}, {1, "C", foIsNotBlank, ""}};
    for (const auto& r : rows) {
        TovDSFx& row = *dsf.getItems(dsf.Add());
        row.setAndFlag(r.andFlag);
        row.setTaskFldXL(QString::fromLatin1(r.field));
        row.setFilterOperator(r.op);
        row.setTaskFldValueXL(QString::fromLatin1(r.value));
    }
    dsf.getItems(1)->setAndFlag(0); // the first row's join is never shown
    TFilterGridModel m;
    // Load shows AndFlag 1 as And and 0 as Or, operators by their words, and no join text on row
    // 1.
    m.Load(dsf);
    EXPECT_EQ(Rows(m),
              TRows({QStringLiteral("|A||Does Not Equal|x"), QStringLiteral("Or|B||Starts With|Y "),
                     QStringLiteral("And|C||Is Not Blank|")}));
    // Or has list index 2, after And's 1.
    EXPECT_EQ(m.cell(fcAndOr, 2).ItemIndex, 2);
    EXPECT_EQ(m.cell(fcOperator, 2).ItemIndex, foStartsWith + 1);
    const QString before = Stored(dsf);
    // Storing the unchanged rows returns false and writes nothing, so the stored text stays as
    // before.
    EXPECT_FALSE(m.Store(dsf, true));
    EXPECT_EQ(Stored(dsf), before);
    // Switching the filter off alone counts as a change.
    EXPECT_TRUE(m.Store(dsf, false)); // switched off
    // A new value is a change once. Storing the same grid again reports nothing new.
    m.setCell(fcValue, 1, QStringLiteral("x2"));
    EXPECT_TRUE(m.Store(dsf, false));
    EXPECT_FALSE(m.Store(dsf, false));
}

TEST(FilterGridModel, AnEmptyGridStoresNoRows) {
    TovDSF dsf;
    dsf.Add();
    dsf.getItems(1)->setTaskFldXL(QStringLiteral("A"));
    // The empty grid removes the row that was there and reports the change, and it does so with
    // the filter switched off.
    EXPECT_TRUE(TFilterGridModel().Store(dsf, false));
    EXPECT_EQ(dsf.getCount(), 0);
}

struct ValidateCase {
    const char* name;
    TRows rows;
    // A case with no marked rows leaves hintPart empty, since only the last marked row's hint is
    // checked.
    std::vector<int> marked; // rows with a gutter picture
    const char* hintPart;    // a part of the last marked row's hint
};

TEST(FilterGridModel, ValidationMarksOnlyTheLaterRowOfAPair) {
    // The checks below show that an empty value is allowed with Equals, and that duplicates are
    // found regardless of case ("a", "equals", "X" match row 1). The same field and operator clash
    // only when joined by And. A row that fails its own checks is left out of the pair checks, so
    // row 3 is paired with row 1.
    const ValidateCase cases[] = {
        {"complete rows pass",
         {QStringLiteral("|A||Equals|x"), QStringLiteral("Or|B||Is Blank|")},
         {},
         ""},
        {"And/Or chosen as no choice",
         {QStringLiteral("|A||Equals|x"), QStringLiteral("Please Select...|B||Equals|y")},
         {2},
         "And/Or is undefined.\r\nThis row is invalid, and will not be processed."},
        {"operator missing", {QStringLiteral("|A|||x")}, {1}, "Filter Operator is undefined"},
        {"And/Or pasted that is neither And nor Or",
         {QStringLiteral("|A||Equals|x"), QStringLiteral("Xor|B||Equals|y")},
         {2},
         "And/Or is undefined"},
        {"operator pasted that is no operator",
         {QStringLiteral("|A||Containz|x")},
         {1},
         "Filter Operator is undefined"},
        {"cells without a task field",
         {QStringLiteral("||some text||")},
         {1},
         "ID [1] Task Field is undefined"},
        {"is blank with a value", {QStringLiteral("|A||Is Blank|v")}, {1}, "must be undefined"},
        {"contains without a value", {QStringLiteral("|A||Contains|")}, {1}, "cannot be undefined"},
        {"equals without a value", {QStringLiteral("|A||Equals|")}, {}, ""},
        {"a column beyond the workbook's last",
         {QStringLiteral("|XFE||Equals|x")},
         {1},
         "Task Field"},
        {"same field and operator joined by And",
         {QStringLiteral("|A||Equals|x"), QStringLiteral("And|A||Equals|y")},
         {2},
         "ID [2] Filter Row is mutually exclusive with the ID [1] Filter Row"},
        {"the same joined by Or",
         {QStringLiteral("|A||Equals|x"), QStringLiteral("Or|A||Equals|y")},
         {},
         ""},
        {"a duplicate joined by Or",
         {QStringLiteral("|A||Equals|x"), QStringLiteral("Or|B||Equals|y"),
          QStringLiteral("Or|a||equals|X")},
         {3},
         "ID [3] Filter Row is the same as the ID [1] Filter Row"},
        {"a duplicate joined by And",
         {QStringLiteral("|A||Equals|x"), QStringLiteral("Or|B||Equals|y"),
          QStringLiteral("And|A||Equals|x")},
         {3},
         "ID [1] Filter Row"},
        {"a bad row takes no part in the pairs",
         {QStringLiteral("|A||Equals|x"), QStringLiteral("And|A||Contains|"),
          QStringLiteral("And|A||Equals|y")},
         {2, 3},
         "mutually exclusive with the ID [1] Filter Row"},
    };
    TovDV dv;
    // The ".xlsx" extension keeps the newer workbook's column range. The next test shows ".xls"
    // ending at IV.
    const QString path = QStringLiteral("/data/tasks.xlsx");
    for (const ValidateCase& c : cases) {
        // The third argument says whether the filter is switched on. The next test shows an empty
        // grid is an error only when it is.
        const TFilterValidation v = Grid(c.rows).Validate(dv, path, true);
        std::vector<int> marked;
        // All RowCount rows are checked, so a mark on an empty row past the case's rows would also
        // fail the case.
        for (int r = 1; r <= TFilterGridModel::RowCount; ++r) {
            if (v.RowMarked(r)) {
                marked.push_back(r);
            }
        }
        EXPECT_EQ(marked, c.marked) << c.name;
        if (!marked.empty()) {
            // RowHints counts from 0 while rows count from 1.
            const QString hint = v.RowHints[static_cast<size_t>(marked.back() - 1)];
            EXPECT_TRUE(hint.contains(QString::fromLatin1(c.hintPart)))
                << c.name << ": " << hint.toStdString();
        }
        EXPECT_FALSE(v.TitleError) << c.name;
    }
}

TEST(FilterGridModel, AnEnabledEmptyFilterIsUndefinedAndAnOldWorkbookEndsAtIV) {
    TovDV dv;
    const TFilterValidation on = TFilterGridModel().Validate(dv, QStringLiteral("a.xlsx"), true);
    EXPECT_TRUE(on.TitleError);
    EXPECT_EQ(on.TitleHint, QStringLiteral("The Data Source Filter is enabled, but undefined."));
    EXPECT_FALSE(TFilterGridModel().Validate(dv, QStringLiteral("a.xlsx"), false).TitleError);

    // IW is the column after IV, the last column of an old ".xls" workbook. The same row is marked
    // there and passes with ".xlsx".
    const TFilterGridModel iw = Grid({QStringLiteral("|IW||Equals|x")});
    EXPECT_TRUE(iw.Validate(dv, QStringLiteral("old.xls"), true).RowMarked(1));
    EXPECT_FALSE(iw.Validate(dv, QStringLiteral("new.xlsx"), true).RowMarked(1));
}

TEST(FilterGridModel, DescriptionsComeFromTheTaskFieldList) {
    TovSD sd;
    sd.setFL_Count(2);
    sd.setFL_TaskFld(1, QStringLiteral("A"));
    sd.setFL_TaskFldDesc(1, QStringLiteral("Task\nName"));
    sd.setFL_TaskFld(2, QStringLiteral("B"));
    sd.setFL_TaskFldDesc(2, QStringLiteral("Area"));
    // Row 1's "a" matches field A regardless of case. Row 2's C is not in the list, and row 3's
    // "1A" is no column. Row 4 has a description but no task field.
    TFilterGridModel m = Grid({QStringLiteral("|a|old||"), QStringLiteral("|C|old||"),
                               QStringLiteral("|1A|old||"), QStringLiteral("||old||")});
    EXPECT_TRUE(m.HasTaskFields());
    TovXLLimitsDefault limits;
    // One row is updated, C is not found and "1A" is invalid. Undefined counts two: the fourth row
    // and the one empty row left in the grid. Every row not updated loses its old description, and
    // the newline in "Task\nName" becomes a space.
    const TDescriptionUpdate counts = m.UpdateDescriptions(sd, limits, QStringLiteral("a.xlsx"));
    EXPECT_EQ(counts.Updated, 1);
    EXPECT_EQ(counts.NotFound, 1);
    EXPECT_EQ(counts.Invalid, 1);
    EXPECT_EQ(counts.Undefined, 2);
    EXPECT_EQ(Rows(m), TRows({QStringLiteral("|a|Task Name||"), QStringLiteral("|C|||"),
                              QStringLiteral("|1A|||")}));
    // A description alone is not a task field.
    EXPECT_FALSE(Grid({QStringLiteral("||desc|Equals|x")}).HasTaskFields());
}

} // namespace
} // namespace formstest
