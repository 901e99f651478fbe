/*
 * Tests for the configuration-error and data-file-validation error windows, run against a fixed
 * text measurer and a 1000 by 800 work area. Each test gets fresh global UP, WMs and DV objects.
 * Errors go into the validator, and FillErrListBox copies them into the list box. RefreshList then
 * builds the rows, status texts and title from that list. The tests cover double-click navigation,
 * clamping the height to the work area, auto size while maximised, centring on position reset,
 * what a close stores in UP and window-manager slot 6, and an empty list closing itself.
 */
#include "forms/browse/F_CfgErr.h"
#include "forms/browse/F_DFVErr.h"
#include "model/ErrorLists.h"
#include "model/ovDV.h"
#include "services/ovUP.h"
#include "services/ovWM.h"
#include "support/FakeBrowseWindows.h"
#include "support/FixedTextMeasurer.h"
#include "support/FixedWorkArea.h"
#include "support/WindowManagerReports.h"

#include <QApplication>
#include <QListWidget>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// The services an error window reads, and a validator holding the errors it lists.
class ErrorWindows : public testing::Test {
protected:
    // Creates the globals in the order UP, WMs, DV. The destructor deletes them in reverse and
    // nulls each pointer, so a later test never sees a freed object.
    ErrorWindows() {
        UP = new TovUP();
        WMs = new TovWMs();
        // Eight slots are added, enough for the index 6 that the configuration error window reads
        // and writes below.
        for (int slot = 1; slot <= 8; ++slot) {
            WMs->Add();
        }
        DV = new TovDV();
    }
    ~ErrorWindows() override {
        delete DV;
        DV = nullptr;
        delete WMs;
        WMs = nullptr;
        delete UP;
        UP = nullptr;
    }

    // Error i gets field "Task Field i" and code "Zi", and passes i as both of its last two
    // numbers. Every test builds its window first and only then calls this, so the list box it
    // fills is the one the window shows.
    static void addCfgErrs(int count) {
        for (int i = 1; i <= count; ++i) {
            DV->AddCfgErr(Q("Data Source Map"), Q("Task Field %1").arg(i), Q("Required."),
                          Q("Z%1").arg(i), 4, i, i);
        }
        FillErrListBox(LB_CfgErr(), DV->getCfgErrCount());
    }

    // Members are built before the constructor body and destroyed after the destructor body, so
    // the fixed measurer and work area cover the whole test.
    testsupport::ScopedTextMeasurer measurer{std::make_unique<testsupport::FixedTextMeasurer>()};
    testsupport::ScopedWorkArea area{QRect(0, 0, 1000, 800)};
};

TEST_F(ErrorWindows, ValidatorFillsTheListAndRowsReadTheValidator) {
    TUF_CfgErr window;
    addCfgErrs(3);
    EXPECT_EQ(window.LB_CfgErr->count(), 3);
    // Filling the list selects its first row.
    EXPECT_EQ(window.LB_CfgErr->currentRow(), 0);
    window.RefreshList();
    EXPECT_EQ(window.statusTextsForTest(),
              QStringList({Q(" Total Configuration Errors "), Q(" 3 ")}));
    EXPECT_EQ(window.windowTitleForTest(), Q(" Ovik KRV Tessel: Configuration Errors "));
    // Row 1 is the second error, so column 0 shows 2. Every cell is padded with one space on each
    // side.
    EXPECT_EQ(window.cellTextForTest(1, 0), Q(" 2 "));
    EXPECT_EQ(window.cellTextForTest(1, 1), Q(" Data Source Map "));
    EXPECT_EQ(window.cellTextForTest(1, 2), Q(" Task Field 2 "));
    EXPECT_EQ(window.cellTextForTest(1, 3), Q(" Required. "));
    EXPECT_EQ(window.cellTextForTest(1, 4), Q(" Z2 "));
    EXPECT_EQ(window.sectionWidthsForTest().size(), 5u);
}

TEST_F(ErrorWindows, DoubleClickGoesToTheFieldAndTheListStaysOpen) {
    testsupport::FakeCfgErrTarget mainWindow;
    TUF_CfgErr window;
    addCfgErrs(4);
    window.RefreshList();
    window.show();
    window.LB_CfgErr->setCurrentRow(2);
    // Row 2 is the third error, added with i = 3, and the fake target records 3. The list keeps
    // its rows and stays open.
    window.ListDoubleClick();
    EXPECT_EQ(mainWindow.goneTo, std::vector<int>({3}));
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.LB_CfgErr->count(), 4);
    window.CancelClick();
    EXPECT_EQ(window.result(), 11);
    EXPECT_FALSE(window.isVisible());
    // Cancelling both hides the window and clears its list.
    EXPECT_EQ(window.LB_CfgErr->count(), 0) << "closing empties the list";
}

TEST_F(ErrorWindows, FiftyErrorsStopAtTheWorkAreaHeight) {
    TUF_CfgErr window;
    addCfgErrs(50);
    window.RefreshList();
    window.show();
    const QRect outer = window.outerRect();
    // Fifty rows are taller than the 800 pixel work area, so the outer height stops at 800 with
    // its top at 0.
    EXPECT_EQ(outer.height(), 800);
    EXPECT_EQ(outer.top(), 0);
    EXPECT_EQ(window.getAutoHeight(), 800);
    window.CancelClick();
}

TEST_F(ErrorWindows, MaximisingDisablesAutoSize) {
    TUF_CfgErr window;
    addCfgErrs(2);
    window.show();
    window.showMaximized();
    EXPECT_FALSE(window.autoSizeButtonForTest()->isEnabled());
    // Minimised, and back maximised: a window manager may report the normal state on the way (a
    // busy one late, together with the rest), which is no un-maximise.
    window.showMinimized();
    // A normal state reported between the minimise and the re-maximise must not re-enable Auto
    // Size.
    testsupport::ReportState(&window, Qt::WindowNoState);
    testsupport::ReportState(&window, Qt::WindowMinimized);
    QCoreApplication::processEvents();
    EXPECT_FALSE(window.autoSizeButtonForTest()->isEnabled());
    testsupport::ReportState(&window, Qt::WindowMaximized);
    QCoreApplication::processEvents();
    ASSERT_TRUE(window.isMaximized());
    EXPECT_FALSE(window.autoSizeButtonForTest()->isEnabled());
    window.showNormal();
    EXPECT_TRUE(window.autoSizeButtonForTest()->isEnabled());
    window.CancelClick();
}

TEST_F(ErrorWindows, PositionResetCentresAndUndoesALeftoverMaximise) {
    TUF_CfgErr window;
    addCfgErrs(3);
    WMs->getItems(6).setFormPositionReset(true);
    ASSERT_EQ(WMs->getItems(6).getWindowSize(), 0);
    window.setWindowState(Qt::WindowMaximized);
    window.RefreshList();
    window.show();
    EXPECT_FALSE(window.isMaximized());
    EXPECT_TRUE(window.autoSizeButtonForTest()->isEnabled());
    const QRect outer = window.outerRect();
    // Centred in the work area: for an outer width of 600, x is (1000 - 600) / 2 = 200.
    EXPECT_EQ(outer.x(), (1000 - outer.width()) / 2);
    EXPECT_EQ(outer.y(), (800 - outer.height()) / 2);
    // The reset flag is consumed by the show.
    EXPECT_FALSE(WMs->getItems(6).getFormPositionReset());
    window.CancelClick();
}

TEST_F(ErrorWindows, ClosingKeepsAutoSizeAndTheGeometry) {
    TUF_CfgErr window;
    addCfgErrs(2);
    window.show();
    window.autoSizeButtonForTest()->setChecked(false);
    window.CancelClick();
    // Unchecking Auto Size is written to UP when the window closes.
    EXPECT_FALSE(UP->getAutoSizeCfgErr());
    // The slot keeps the outer rectangle, frame included.
    EXPECT_EQ(WMs->getItems(6).getWidth(), window.outerRect().width());
    EXPECT_EQ(WMs->getItems(6).getLeft(), window.outerRect().x());
}

TEST_F(ErrorWindows, DataFileErrorsListDefinitionsAndIgnoreDoubleClicks) {
    testsupport::FakeCfgErrTarget mainWindow;
    TUF_DFVErr window;
    // A data-file error has a definition and a message, so this window has four columns rather
    // than five.
    DV->AddDFVErr(0, Q("Header Row"), Q("Reset to 1."));
    FillErrListBox(LB_DFVErr(), DV->getDFVErrCount());
    window.RefreshList();
    EXPECT_EQ(window.sectionWidthsForTest().size(), 4u);
    EXPECT_EQ(window.cellTextForTest(0, 2), Q(" Header Row "));
    EXPECT_EQ(window.cellTextForTest(0, 3), Q(" Reset to 1. "));
    EXPECT_EQ(window.statusTextsForTest(),
              QStringList({Q(" Total Data File Validation Errors "), Q(" 1 ")}));
    window.show();
    // Double-clicking this list neither closes the window nor sends the main window anywhere.
    window.ListDoubleClick();
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(mainWindow.goneTo.empty());
    window.CancelClick();
}

TEST_F(ErrorWindows, EmptyListClosesOnceShown) {
    TUF_DFVErr window;
    window.show();
    EXPECT_TRUE(window.isVisible());
    // Shown with no errors, the window closes itself once events are processed.
    QApplication::processEvents();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.result(), 2);
}

} // namespace
