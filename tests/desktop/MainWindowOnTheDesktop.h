#pragma once

#include "DesktopSupport.h"

#include "forms/main/F_Main.h"
#include "model/ovDF.h"
#include "support/FakeStdDlg.h"
#include "support/ProgramGlobals.h"

#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

namespace desktopsupport {

// The program's main window, shown on the private X server and activated by its window manager;
// the test skips elsewhere. Its standard dialogues are scripted (FakeStdDlg).
class MainWindowOnTheDesktop : public testing::Test {
protected:
    void SetUp() override {
        if (!onRealDisplay()) {
            GTEST_SKIP() << "needs the private X server of scripts/xvfb-session";
        }
        globals = std::make_unique<testsupport::ProgramGlobals>();
        window = std::make_unique<TUF_Main>();
        DF->setView(window.get());
        ASSERT_TRUE(showAndSettle(window.get()));
        ASSERT_TRUE(Activate(window.get()));
    }
    void TearDown() override {
        window.reset();
        globals.reset();
    }

    // Asks the window manager to activate the window and waits until it is.
    static bool Activate(QWidget* w) {
        w->activateWindow();
        const bool active = QTest::qWaitFor([w] { return w->isActiveWindow(); }, 10000);
        settle(100);
        return active;
    }

    std::unique_ptr<testsupport::ProgramGlobals> globals;
    testsupport::FakeStdDlg dlg;
    std::unique_ptr<TUF_Main> window;
};

} // namespace desktopsupport
