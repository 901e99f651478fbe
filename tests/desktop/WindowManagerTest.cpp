#include "DesktopSupport.h"

#include "services_ui/WindowFrame.h"

#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

using namespace desktopsupport;

// The checks of this suite rest on these: a window manager frames a window, and the screen is the
// 1280 x 800 the windows are made to fit.
TEST(DesktopSession, AWindowManagerFramesAShownWindowOnA1280By800Screen) {
    if (!onRealDisplay()) {
        GTEST_SKIP() << "needs the private X server of scripts/xvfb-session";
    }
    EXPECT_EQ(QGuiApplication::primaryScreen()->geometry().size(), QSize(1280, 800));
    QWidget window;
    window.resize(300, 200);
    ASSERT_TRUE(showAndSettle(&window));
    EXPECT_GT(window.frameGeometry().height(), window.geometry().height());
    EXPECT_TRUE(workArea().contains(window.frameGeometry()));
}

// A window manager that states no frame extents for a window (not every one does): the frame the
// toolkit finds around the window serves, and the window still counts as framed.
TEST(DesktopSession, AWindowWithoutStatedFrameExtentsHasTheFrameTheToolkitFinds) {
    if (!onRealDisplay()) {
        GTEST_SKIP() << "needs the private X server of scripts/xvfb-session";
    }
    ForgetLearnedFrames();
    QWidget window;
    window.resize(300, 200);
    ASSERT_TRUE(showAndSettle(&window));
    const QMargins stated = FrameMarginsOf(&window);
    ASSERT_TRUE(IsFramed(&window));
    ASSERT_FALSE(stated.isNull());
    ASSERT_EQ(QProcess::execute(QStringLiteral("xprop"),
                                {QStringLiteral("-id"), QString::number(window.winId()),
                                 QStringLiteral("-remove"), QStringLiteral("_NET_FRAME_EXTENTS")}),
              0);
    // The toolkit learns of the removal from the X server and looks for the frame itself.
    const QWindow* handle = window.windowHandle();
    (void)QTest::qWaitFor([&] { return handle->frameMargins() == stated; }, 10000);
    ASSERT_EQ(handle->frameMargins(), stated) << "the toolkit finds another frame";
    EXPECT_TRUE(IsFramed(&window));
    EXPECT_EQ(FrameMarginsOf(&window), stated);
    EXPECT_EQ(OuterRectOf(&window), window.geometry().marginsAdded(stated));
}

} // namespace
