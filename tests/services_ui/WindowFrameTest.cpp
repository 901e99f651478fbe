/*
 * Tests the helpers that place a widget by its outer rectangle (frame included) and that fit a
 * fixed-size window into the work area, then the TMaximisedState tracker that classifies each
 * window state change. Frame() gives the margins those helpers assume under the offscreen
 * platform. So the expected inner geometry is always the outer rectangle less those margins. The
 * fit test swaps in a fixed 1280x800 work area through ScopedWorkArea. The state test drives a
 * shown widget with program requests and simulated window manager reports, pumping events after
 * each so changeEvent records one TChange per delivered state change.
 */
#include "services_ui/WindowFrame.h"
#include "services_ui/WorkArea.h"
#include "support/FixedWorkArea.h"
#include "support/WindowManagerReports.h"

#include <QCoreApplication>
#include <QWidget>
#include <gtest/gtest.h>

#include <vector>

namespace {

// Without a window manager (the offscreen platform) a window's frame is the assumed one.
QMargins Frame() {
    const FrameMetrics m = frameMetrics();
    // Sides and bottom are the dialog frame width d, and the top adds the caption c, so an outer
    // 400x300 leaves an inner (400-2d)x(300-c-2d).
    return {m.dlgFrame, m.caption + m.dlgFrame, m.dlgFrame, m.dlgFrame};
}

TEST(WindowFrame, AWindowIsPlacedByItsOuterRectangle) {
    QWidget window;
    const QRect outer(100, 50, 400, 300);
    PlaceOuter(&window, outer);
    EXPECT_EQ(OuterRectOf(&window), outer);
    EXPECT_EQ(window.geometry(), outer.marginsRemoved(Frame()));
    SetOuterMinimumSize(&window, QSize(200, 150));
    // The minimum given as an outer size is stored on the widget itself, so it reads back shrunk
    // by the frame on every side.
    EXPECT_EQ(window.minimumSize(), QSize(200, 150).shrunkBy(Frame()));
}

TEST(WindowFrame, AFixedWindowTakesItsSizeInsideTheWorkArea) {
    const QRect area(0, 0, 1280, 800);
    // Total frame thickness per axis, added to a content size to give the outer size the fit must
    // produce.
    const QSize frame(Frame().left() + Frame().right(), Frame().top() + Frame().bottom());
    testsupport::ScopedWorkArea scoped(area);
    const auto fitted = [](const QRect& before, const QSize& content, bool centre) {
        QWidget window;
        PlaceOuter(&window, before);
        FitFixedWindowToWorkArea(&window, content, centre);
        EXPECT_EQ(window.minimumSize(), window.maximumSize()) << "a fixed size";
        return OuterRectOf(&window);
    };
    // Centres are compared with a tolerance of 2 summed over both axes, not exactly, so (640,400)
    // and (641,401) still count as near.
    const auto near = [](const QPoint& a, const QPoint& b) {
        return (a - b).manhattanLength() <= 2;
    };

    const QRect centred = fitted(QRect(0, 0, 10, 10), QSize(600, 400), true);
    EXPECT_EQ(centred.size(), QSize(600, 400) + frame);
    EXPECT_TRUE(near(centred.center(), area.center()));

    const QRect before(100, 100, 200, 100);
    // Not centred: the 100x50 content is laid out around the old rectangle's centre, (199,149).
    const QRect kept = fitted(before, QSize(100, 50), false);
    EXPECT_EQ(kept.size(), QSize(100, 50) + frame);
    EXPECT_TRUE(near(kept.center(), before.center()));

    // Starting at (1200,760), the outer rectangle for 300x200 content would overrun the 1280x800
    // area, so it is pushed back until its right and bottom edges are 1279 and 799.
    const QRect inside = fitted(QRect(1200, 760, 100, 50), QSize(300, 200), false);
    EXPECT_EQ(inside.right(), area.right());
    EXPECT_EQ(inside.bottom(), area.bottom());

    // 2000x900 content exceeds 1280x800 on both axes, so the outer rectangle is cut to exactly the
    // area, and centring has nothing left to move.
    EXPECT_EQ(fitted(QRect(0, 0, 10, 10), QSize(2000, 900), true), area) << "cut to the work area";
}

// A window that follows its changes of state and keeps what each meant.
class StateFollower : public QWidget {
public:
    // The tracker under test; it is asked about every state change event this widget receives.
    TMaximisedState State;
    // Verdicts in arrival order, one per delivered WindowStateChange event.
    std::vector<TMaximisedState::TChange> Changes;

protected:
    void changeEvent(QEvent* event) override {
        QWidget::changeEvent(event);
        if (event->type() == QEvent::WindowStateChange) {
            Changes.push_back(State.Changed(this, event));
        }
    }
};

TEST(MaximisedState, OnlyALeaveOfTheMaximisedStateForTheNormalOneIsAnUnMaximise) {
    using Change = TMaximisedState::TChange;
    constexpr Qt::WindowStates kNormal = Qt::WindowNoState;
    constexpr Qt::WindowStates kMaximised = Qt::WindowMaximized;
    constexpr Qt::WindowStates kMinimised = Qt::WindowMinimized;
    const Qt::WindowStates kMinimisedMaximised = Qt::WindowMinimized | Qt::WindowMaximized;
    // Each step: the program asks for a state, or the window manager reports one.
    struct Step {
        bool reported;
        Qt::WindowStates states;
    };
    const struct {
        const char* name;
        std::vector<Step> steps;
        // Expected verdicts per event, not per step, so a step that produces no state change event
        // adds no entry.
        std::vector<Change> changes;
        // What IsMaximised and IsNormal must answer after the last step.
        bool maximised;
        bool normal;
    } cases[] = {
        {"un-maximised by the user through the window manager",
         {{false, kMaximised}, {true, kNormal}},
         {Change::Maximised, Change::Restored},
         false,
         true},
        {"minimised from maximised through the normal state, brought back maximised",
         {{false, kMaximised},
          {false, kMinimisedMaximised},
          {true, kNormal},
          {true, kMinimised},
          {true, kMinimisedMaximised},
          {true, kMaximised}},
         {Change::Maximised, Change::None, Change::None, Change::None, Change::None},
         true,
         false},
        {"minimised from maximised through the normal state, still minimised",
         {{false, kMaximised}, {false, kMinimisedMaximised}, {true, kNormal}, {true, kMinimised}},
         {Change::Maximised, Change::None, Change::None, Change::None},
         true,
         false},
        {"un-maximised by the program from minimised",
         {{false, kMaximised}, {false, kMinimisedMaximised}, {false, kNormal}},
         {Change::Maximised, Change::None, Change::Restored},
         false,
         true},
        {"minimised from normal and brought back",
         {{false, kMinimised}, {true, kNormal}},
         {Change::None, Change::None},
         false,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StateFollower window;
        window.show();
        // Delivers the events pending from show() before the first step.
        QCoreApplication::processEvents();
        for (const Step& step : c.steps) {
            if (step.reported) {
                testsupport::ReportState(&window, step.states);
            } else {
                window.setWindowState(step.states);
            }
            // Delivers this step's state change before the next step, so the verdicts arrive in
            // step order.
            QCoreApplication::processEvents();
        }
        EXPECT_EQ(window.Changes, c.changes);
        EXPECT_EQ(window.State.IsMaximised(&window), c.maximised);
        EXPECT_EQ(window.State.IsNormal(&window), c.normal);
    }
}

} // namespace
