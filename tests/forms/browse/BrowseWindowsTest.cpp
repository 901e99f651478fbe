/*
 * Drives the worksheet, task field, value and data file browse windows against a fixture that
 * installs fresh preference and geometry services, a measurer with fixed text widths and a fixed
 * 1000 x 800 work area. Each test fills the data object, calls Setup with the anchor under a
 * field, then shows the window and presses its buttons. It checks rows, preselection, placement,
 * result codes and the preferences written back. The codes seen are 1 for a choice, 2 for Cancel
 * or an empty list, and 4 for Refresh, which also clears the matching loaded flag.
 */
#include "forms/browse/BrowseList.h"
#include "forms/browse/F_BrowseFile.h"
#include "forms/browse/F_BrowseFld.h"
#include "forms/browse/F_BrowseVal.h"
#include "forms/browse/F_BrowseWS.h"
#include "model/ovDF.h"
#include "model/ovSD.h"
#include "services/ovUP.h"
#include "services/ovWM.h"
#include "support/FixedTextMeasurer.h"
#include "support/FixedWorkArea.h"

#include <QApplication>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QFile>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QToolButton>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// The services a list window reads: preferences, geometry slots, fixed text metrics and a
// 1000 x 800 work area.
class BrowseWindows : public testing::Test {
protected:
    // UP and WMs are global pointers the windows read. Each test gets new ones with eight geometry
    // slots, and the destructor deletes and nulls them so no test sees another's settings.
    BrowseWindows() {
        UP = new TovUP();
        WMs = new TovWMs();
        for (int slot = 1; slot <= 8; ++slot) {
            WMs->Add();
        }
    }
    ~BrowseWindows() override {
        delete WMs;
        WMs = nullptr;
        delete UP;
        UP = nullptr;
    }

    // Lets the window settle after its showing, as a user's drag would find it.
    static void settle() {
        // The events are processed once more after the time is up: a machine that paused the
        // test meanwhile must not leave the window's own settling timer undelivered.
        QDeadlineTimer deadline(TProgramGeometry::kSettleMs + 50);
        // last is taken before the processEvents call, so one more pass runs after the deadline
        // has passed.
        for (bool last = false; !last;) {
            last = deadline.hasExpired();
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        }
    }

    // Worksheet entries are indexed from 1; the count is set before the names, and the list is
    // marked loaded only once it is filled.
    static void fillWorksheets(TovSD& sd, int list, const QStringList& names) {
        sd.setWSL_Count(list, static_cast<int>(names.size()));
        for (int i = 1; i <= names.size(); ++i) {
            sd.setWSL_WS(list, i, names.at(i - 1));
        }
        sd.setWSL_Loaded(list, true);
    }

    // Text comes out at 6 pixels a character, which the column width checks below rely on.
    testsupport::ScopedTextMeasurer measurer{std::make_unique<testsupport::FixedTextMeasurer>()};
    testsupport::ScopedWorkArea area{QRect(0, 0, 1000, 800)};
    TovSD sd;
    // Same field and button as in the geometry test, giving AlignTop 221 and AlignRight 488.
    const TBrowseAnchor anchor{QRect(300, 200, 150, 21), QRect(460, 198, 24, 24)};
};

TEST_F(BrowseWindows, WorksheetWindowListsNamesCaptionsAndPreselection) {
    fillWorksheets(sd, 1, {Q("Tasks"), Q("Sheet1 "), Q("Summary")});
    TUF_BrowseWS window;
    window.setWS(Q("sheet1"));
    window.Setup(sd, Q("Data Source File"), Q("Task Worksheet"), 1, anchor);
    EXPECT_EQ(window.windowTitleForTest(), Q(" Select Data Source File Task Worksheet "));
    EXPECT_EQ(window.statusTextsForTest(), QStringList({Q(" Total Worksheets "), Q(" 3 ")}));
    // Rows are numbered from 1, and every cell is framed in blanks, so the name "Sheet1 " reads "
    // Sheet1  ".
    EXPECT_EQ(window.cellTextForTest(1, 0), Q(" 2 "));
    EXPECT_EQ(window.cellTextForTest(1, 1), Q(" Sheet1  "));
    // "sheet1" does not select "Sheet1 " (names are not trimmed): the first is selected.
    EXPECT_EQ(window.selectedRow(), 0);

    // With the trailing blank, in any case, the name matches row 1 under the worksheet comparison.
    window.setWS(Q("SHEET1 "));
    window.Setup(sd, Q("Data Source File"), Q("Task Worksheet"), 1, anchor);
    EXPECT_EQ(window.selectedRow(), 1);
    EXPECT_EQ(window.getAnchor().AlignTop, 221);
    EXPECT_EQ(window.getAnchor().AlignRight, 488);

    // Column widths: the header's text or the widest cell, each + 12 (6 pixels a character).
    const std::vector<int> widths = window.sectionWidthsForTest();
    ASSERT_EQ(widths.size(), 2u);
    // Column 0 is 6 * 4 + 12 = 36; column 1's header text is longer than any name, so it alone
    // sets that width.
    EXPECT_EQ(widths[0], 6 * 4 + 12);
    EXPECT_EQ(widths[1], 6 * static_cast<int>(Q(" Data Source File Worksheet ").size()) + 12);
}

TEST_F(BrowseWindows, WorksheetSelectCancelAndRefresh) {
    fillWorksheets(sd, 2, {Q("Project Summary"), Q("Chart Data")});
    TUF_BrowseWS window;
    window.Setup(sd, Q("Template File"), Q("Chart Data Worksheet"), 2, anchor);
    window.show();
    window.selectRow(1);
    // A choice hides the window and empties its rows, so the same window can be set up again
    // below.
    window.SelectClick();
    EXPECT_EQ(window.result(), 1);
    EXPECT_EQ(window.getWS(), Q("Chart Data"));
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.rowCount(), 0) << "closing empties the list";

    window.Setup(sd, Q("Template File"), Q("Chart Data Worksheet"), 2, anchor);
    window.show();
    window.CancelClick();
    EXPECT_EQ(window.result(), 2);
    EXPECT_TRUE(window.getWS().isEmpty());

    window.Setup(sd, Q("Template File"), Q("Chart Data Worksheet"), 2, anchor);
    window.show();
    window.RefreshClick();
    EXPECT_EQ(window.result(), 4);
    EXPECT_FALSE(sd.getWSL_Loaded(2));
    // List 0 was never loaded, and list 2 keeps its two names: Refresh clears only the flag, not
    // the entries.
    EXPECT_TRUE(sd.getWSL_Loaded(0) == false && sd.getWSL_Count(2) == 2)
        << "only the loaded flag of the list shown is cleared";
}

TEST_F(BrowseWindows, EmptyListEndsAfterTheWindowIsUp) {
    TUF_BrowseWS window;
    window.Setup(sd, Q("Data Source File"), Q("Task Worksheet"), 1, anchor);
    window.show();
    // With no names, the window first appears and then ends itself from the event loop with the
    // Cancel result.
    EXPECT_TRUE(window.isVisible()) << "not ended inside the showing";
    QApplication::processEvents();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.result(), 2);
}

TEST_F(BrowseWindows, AutoAlignHangsTheWindowBelowTheField) {
    fillWorksheets(sd, 1, {Q("Tasks")});
    UP->setAutoSizeBrowseWS(true);
    UP->setAutoAlignBrowseWS(true);
    TUF_BrowseWS window;
    window.Setup(sd, Q("Data Source File"), Q("Task Worksheet"), 1, anchor);
    window.show();
    // outerRect includes the frame, so its top lands on the field's bottom and its right edge on
    // AlignRight.
    const QRect outer = window.outerRect();
    EXPECT_EQ(outer.top(), 221);
    EXPECT_EQ(outer.x() + outer.width(), 488);
    EXPECT_EQ(outer.width(), window.getAutoWidth());
    EXPECT_EQ(outer.height(), window.getAutoHeight());
    window.CancelClick();
}

TEST_F(BrowseWindows, PressingTheTogglesAlignsThenSizes) {
    fillWorksheets(sd, 1, {Q("Tasks"), Q("Data")});
    UP->setAutoSizeBrowseWS(false);
    UP->setAutoAlignBrowseWS(false);
    TUF_BrowseWS window;
    window.Setup(sd, Q("Data Source File"), Q("Task Worksheet"), 1, anchor);
    window.show();
    const QSize ownSize = window.outerRect().size();

    // Each toggle is checked and its handler is then called, the two steps a user's click gives.
    window.autoAlignButtonForTest()->setChecked(true);
    window.AutoAlignClick();
    QRect outer = window.outerRect();
    EXPECT_EQ(outer.size(), ownSize) << "without Auto Size the size stays";
    EXPECT_EQ(outer.top(), 221);
    EXPECT_EQ(outer.x() + outer.width(), 488);

    window.autoSizeButtonForTest()->setChecked(true);
    window.AutoSizeClick();
    outer = window.outerRect();
    EXPECT_EQ(outer.size(), QSize(window.getAutoWidth(), window.getAutoHeight()));
    EXPECT_NE(outer.size(), ownSize);
    EXPECT_EQ(outer.top(), 221);
    EXPECT_EQ(outer.x() + outer.width(), 488);
    window.CancelClick();
    // Both toggles are stored as checked even though the window was closed with Cancel.
    EXPECT_TRUE(UP->getAutoSizeBrowseWS());
    EXPECT_TRUE(UP->getAutoAlignBrowseWS());
}

TEST_F(BrowseWindows, UserDragsReleaseTheToggles) {
    fillWorksheets(sd, 1, {Q("Tasks"), Q("Data")});
    TUF_BrowseWS window;
    window.Setup(sd, Q("Data Source File"), Q("Task Worksheet"), 1, anchor);
    window.show();
    // With fresh preferences, both toggles start checked.
    ASSERT_TRUE(window.autoSizeButtonForTest()->isChecked());
    ASSERT_TRUE(window.autoAlignButtonForTest()->isChecked());
    // A resize right after showing counts as the window manager's; nothing is released until
    // settle has let the settling time pass.
    window.resize(window.size() + QSize(10, 10));
    EXPECT_TRUE(window.autoSizeButtonForTest()->isChecked())
        << "the window manager's changes right after the showing are not the user's";
    settle();

    // Moving the window releases Auto Align only while the window keeps its auto size.
    window.move(window.pos() + QPoint(30, 20));
    // After settling, a move releases Auto Align, while Auto Size stays checked because the size
    // still matches the auto size.
    EXPECT_FALSE(window.autoAlignButtonForTest()->isChecked());
    EXPECT_TRUE(window.autoSizeButtonForTest()->isChecked());

    window.resize(window.size() + QSize(40, 40));
    EXPECT_FALSE(window.autoSizeButtonForTest()->isChecked());
    // Auto Size is written to the preferences and to storage at once, as the freshly loaded TovUP
    // shows; Auto Align stays true until the window closes.
    EXPECT_FALSE(UP->getAutoSizeBrowseWS()) << "saved as False at once";
    EXPECT_TRUE(UP->getAutoAlignBrowseWS()) << "Auto Align is kept at closing";
    TovUP stored;
    stored.Load();
    EXPECT_FALSE(stored.getAutoSizeBrowseWS());

    // The rest of the drag saves nothing more: a value written meanwhile stays.
    stored.setAutoSizeBrowseWS(true);
    stored.Save();
    window.resize(window.size() + QSize(5, 5));
    window.resize(window.size() + QSize(5, 5));
    stored.Load();
    EXPECT_TRUE(stored.getAutoSizeBrowseWS());

    window.CancelClick();
    EXPECT_FALSE(UP->getAutoAlignBrowseWS());
}

TEST_F(BrowseWindows, TaskFieldWindowColumnsPreselectionAndResult) {
    // A value count of 0 gives three columns; a count of 2 gives five, one more column per value.
    UP->setImportTaskFldValueCount(0);
    sd.setFL_Count(2);
    sd.setFL_TaskFld(1, Q("A"));
    sd.setFL_TaskFldDesc(1, Q("Task ID"));
    sd.setFL_TaskFld(2, Q("AB"));
    sd.setFL_TaskFldDesc(2, Q("Cost"));
    TUF_BrowseFld window;
    // The preselected field reads back trimmed and in upper case, so " ab" becomes "AB" and
    // selects row 1.
    window.setTaskFld(Q(" ab"));
    EXPECT_EQ(window.getTaskFld(), Q("AB"));
    window.Setup(sd, Q("Select Data Source Filter Task Field"), anchor, Q("Task Field"));
    EXPECT_EQ(window.sectionWidthsForTest().size(), 3u);
    EXPECT_EQ(window.selectedRow(), 1);

    UP->setImportTaskFldValueCount(2);
    sd.setFL_TaskFldValue(2, 1, Q("12.5"));
    window.Setup(sd, Q("Select Data Source Filter Task Field"), anchor, Q("Task Field"));
    ASSERT_EQ(window.sectionWidthsForTest().size(), 5u);
    EXPECT_EQ(window.cellTextForTest(1, 2), Q(" Cost "));
    EXPECT_EQ(window.cellTextForTest(1, 3), Q(" 12.5 "));

    window.show();
    ASSERT_TRUE(window.checkBoxForTest()->isChecked()) << "the preference's default";
    // Clicking the checkbox writes ImportTaskFldDesc to the preferences before the window closes.
    window.checkBoxForTest()->click();
    EXPECT_FALSE(UP->getImportTaskFldDesc()) << "stored at once";
    // A double-click chooses like Select, returning the field, its description and the checkbox
    // state.
    window.ListDoubleClick();
    EXPECT_EQ(window.result(), 1);
    EXPECT_EQ(window.getTaskFld(), Q("AB"));
    EXPECT_EQ(window.getTaskFldDesc(), Q("Cost"));
    EXPECT_FALSE(window.getImportTaskFldDesc());

    window.Setup(sd, Q("Select Data Source Filter Task Field"), anchor, Q("Task Field"));
    window.show();
    window.RefreshClick();
    EXPECT_EQ(window.result(), 4);
    EXPECT_FALSE(sd.getFL_Loaded());
}

TEST_F(BrowseWindows, ValueWindowFillsTwentyThousandValues) {
    const int count = 20000;
    sd.setVL_Count(1);
    sd.setVL_TaskFldValCount(1, count);
    // Value j sits in row j - 1, and its task count is j % 7 + 1.
    for (int j = 1; j <= count; ++j) {
        sd.setVL_TaskFldValue(1, j, Q("Value %1").arg(j));
        sd.setVL_TaskFldValTaskCount(1, j, j % 7 + 1);
    }
    sd.setVL_TaskFldValue(1, 500, Q("A much longer value than the rest"));
    sd.setVL_TaskCount(54321);
    sd.setVL_Loaded(1, true);
    TUF_BrowseVal window;
    window.setTaskFldValue(Q(" value 19999 "));
    window.Setup(sd, 1, anchor);
    EXPECT_EQ(window.rowCount(), count);
    // " value 19999 " matches "Value 19999" once trimmed and compared without case, which puts it
    // in row 19998.
    EXPECT_EQ(window.selectedRow(), 19998);
    EXPECT_EQ(window.statusTextsForTest(),
              QStringList({Q(" Total Task Field Values "), Q(" 20000 "), Q(" Total Tasks "),
                           Q(" 54321 ")}));
    EXPECT_EQ(window.cellTextForTest(19998, 2), Q(" %1 ").arg(19999 % 7 + 1));
    // The widest value decides the column (its text framed in blanks, + 12).
    EXPECT_EQ(window.sectionWidthsForTest()[1], 6 * 35 + 12);

    window.show();
    window.SelectClick();
    // The value returned carries no framing blanks.
    EXPECT_EQ(window.getTaskFldValue(), Q("Value 19999"));

    window.Setup(sd, 1, anchor);
    window.show();
    window.RefreshClick();
    EXPECT_EQ(window.result(), 4);
    EXPECT_FALSE(sd.getVL_Loaded(1));
}

// Entries the opener flagged (no data file extension) and files that do not exist are greyed and
// cannot be chosen; a file deleted while the window is open is greyed at the next activation.
TEST_F(BrowseWindows, FileWindowGreysInvalidAndMissingEntries) {
    QTemporaryDir dir;
    const auto file = [&](const char* name) { return dir.filePath(QString::fromLatin1(name)); };
    for (const char* name : {"a.krvc", "b.txt", "c.krvc"}) {
        QFile made(file(name));
        ASSERT_TRUE(made.open(QIODevice::WriteOnly));
    }
    TovDF df;
    df.setFL_Count(4);
    const char* names[] = {"a.krvc", "b.txt", "c.krvc", "gone.krvc"};
    for (int i = 1; i <= 4; ++i) {
        df.setDFL_DPFE(i, file(names[i - 1]));
        // Only entry 2, b.txt, is flagged invalid; gone.krvc is never created, so it is the
        // missing one.
        df.setDFL_Valid(i, i != 2);
    }
    TUF_BrowseFile window;
    window.setDPFE(file("c.krvc"));
    window.Setup(df);
    // Rows count from 0, so c.krvc, entry 3, is row 2.
    EXPECT_EQ(window.selectedRow(), 2);
    EXPECT_TRUE(window.selectEnabledForTest());

    window.show();
    // Rows 1 and 3 are the flagged b.txt and the missing gone.krvc.
    for (const int invalid : {1, 3}) {
        window.selectRow(invalid);
        EXPECT_FALSE(window.selectEnabledForTest()) << names[invalid];
        window.ListDoubleClick();
        EXPECT_TRUE(window.isVisible()) << "a double-click on an invalid entry does nothing";
    }
    EXPECT_EQ(window.rowCount(), 4) << "the entries stay listed";

    window.selectRow(0);
    EXPECT_TRUE(window.selectEnabledForTest());
    ASSERT_TRUE(QFile::remove(file("a.krvc")));
    // Hiding and showing again reactivates the window, and the processed events let it look at the
    // files anew.
    window.hide();
    window.show();
    QApplication::processEvents();
    EXPECT_FALSE(window.selectEnabledForTest()) << "deleted while the window was open";

    window.selectRow(2);
    window.ListDoubleClick();
    EXPECT_EQ(window.result(), 1);
    EXPECT_EQ(window.getDPFE(), file("c.krvc"));
}

// An invalid entry is greyed and, when selected, still readable: its text stands out from the
// background it is painted on.
TEST(BrowseRows, UnselectableRowsAreReadableSelectedOrNot) {
    // Relative luminance of an sRGB colour: each channel is linearised, then the channels are
    // weighted 0.2126, 0.7152 and 0.0722. Contrast is (lighter + 0.05) / (darker + 0.05), with 4.5
    // as the floor for readable text.
    auto luminance = [](const QColor& c) {
        auto channel = [](double v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) +
               0.0722 * channel(c.blueF());
    };
    auto contrast = [&](const QColor& a, const QColor& b) {
        const double la = luminance(a), lb = luminance(b);
        return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
    };
    const QColor base(Qt::white);
    for (const bool selected : {false, true}) {
        const TRowColors colors = UnselectableRowColors(selected, base);
        EXPECT_GE(contrast(colors.Foreground, colors.Background), 4.5) << selected;
        EXPECT_NE(colors.Foreground, QColor(Qt::black)) << "greyed";
    }
    // Unselected, the greyed row keeps the base background; selected, its background differs so
    // the selection shows.
    EXPECT_EQ(UnselectableRowColors(false, base).Background, base);
    EXPECT_NE(UnselectableRowColors(true, base).Background, base) << "the selection shows";
}

// A column border dragged to the left stops at the header text + 12.
TEST_F(BrowseWindows, ColumnsKeepRoomForTheirHeaderText) {
    fillWorksheets(sd, 1, {Q("Tasks"), Q("Data")});
    TUF_BrowseWS window;
    window.Setup(sd, Q("Data Source File"), Q("Task Worksheet"), 1, anchor);
    window.show();
    QHeaderView* header = window.findChild<QHeaderView*>();
    ASSERT_NE(header, nullptr);
    ASSERT_EQ(header->count(), 2);
    for (int section = 0; section < header->count(); ++section) {
        const QString text = header->model()->headerData(section, Qt::Horizontal).toString();
        // The floor is measured with the same measurer and header font the window uses, not taken
        // as a fixed number.
        const int least = textMeasurer().textWidth(header->font(), text) + 12;
        // A width of 0 is raised to the floor, while a width 30 above the floor is taken as asked.
        header->resizeSection(section, 0);
        EXPECT_EQ(header->sectionSize(section), least) << section;
        header->resizeSection(section, least + 30);
        EXPECT_EQ(header->sectionSize(section), least + 30) << section;
    }
    window.CancelClick();
}

TEST(BrowseAnchor, FieldsAndGridRowsOnTheScreen) {
    QWidget parent;
    parent.setGeometry(100, 50, 400, 300);
    QWidget field(&parent);
    field.setGeometry(10, 20, 150, 21);
    QWidget button(&parent);
    button.setGeometry(170, 18, 24, 24);
    parent.show();
    // The anchors come back in screen coordinates, so the expectations add the parent's global
    // origin.
    const QPoint origin = parent.mapToGlobal(QPoint(0, 0));
    const TBrowseAnchor edit = BrowseAnchorOf(&field, &button);
    EXPECT_EQ(edit.Field, QRect(origin + QPoint(10, 20), QSize(150, 21)));
    EXPECT_EQ(edit.Button, QRect(origin + QPoint(170, 18), QSize(24, 24)));
    // A row rectangle offsets the field's place: (10, 20) + (0, 40) = (10, 60), with the row's 150
    // x 18 as the size.
    const TBrowseAnchor row = BrowseAnchorOf(&field, QRect(0, 40, 150, 18), &button);
    EXPECT_EQ(row.Field, QRect(origin + QPoint(10, 60), QSize(150, 18)));
}

// Constructing a window makes it the one its accessor returns; once the block ends, the worksheet
// and file accessors are checked to return null again.
TEST_F(BrowseWindows, WindowsInstallThemselvesAsTheInterfaces) {
    {
        TUF_BrowseWS ws;
        TUF_BrowseFld fld;
        TUF_BrowseVal val;
        TUF_BrowseFile file;
        EXPECT_EQ(BrowseWS(), &ws);
        EXPECT_EQ(BrowseFld(), &fld);
        EXPECT_EQ(BrowseVal(), &val);
        EXPECT_EQ(BrowseFile(), &file);
    }
    EXPECT_EQ(BrowseWS(), nullptr);
    EXPECT_EQ(BrowseFile(), nullptr);
}

} // namespace
