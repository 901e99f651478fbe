/*
 * Helpers for desktop tests on an X display with a window manager. frameOf reads the frame through
 * the native window handle. showAndSettle and waitUntilFramed poll that frame until the window
 * manager has framed and placed the window. HeldWindowManager stops the matching window manager
 * process in its constructor and resumes it in letGo or its destructor.
 */
#include "DesktopSupport.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <signal.h>

namespace desktopsupport {

bool onRealDisplay() {
    return QGuiApplication::platformName() == QLatin1String("xcb") &&
           qEnvironmentVariableIsSet("KRV_SESSION_DIR");
}

QRect workArea() {
    return QGuiApplication::primaryScreen()->availableGeometry();
}

bool xdotool(const QStringList& arguments) {
    return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
}

void settle(int milliseconds) {
    QTest::qWait(milliseconds);
}

QRect frameOf(const QWidget* window) {
    const QWindow* handle = window->windowHandle();
    // The native handle's frame follows what the window system reports. The widget's own frame
    // geometry is used only before a handle exists.
    return handle != nullptr ? handle->frameGeometry() : window->frameGeometry();
}

bool waitUntilFramed(const QWidget* window) {
    // The frame is known once the window manager has reparented the window: its frame then
    // differs from the client area.
    return QTest::qWaitFor([window] { return frameOf(window) != window->geometry(); }, 10000);
}

bool showAndSettle(QWidget* window) {
    window->show();
    if (!QTest::qWaitForWindowExposed(window, 10000)) {
        return false;
    }
    // Framed, then the geometry stops moving.
    const bool framed = waitUntilFramed(window);
    QRect last = frameOf(window);
    // Polls at most 20 times at 50 ms each, about one second. It stops at the first reading equal
    // to the previous one. The result only reflects framing, not whether the frame stopped moving.
    for (int i = 0; i < 20; ++i) {
        settle(50);
        const QRect now = frameOf(window);
        if (now == last) {
            break;
        }
        last = now;
    }
    return framed;
}

HeldWindowManager::HeldWindowManager() {
    // The session's window manager is the one started on this display.
    const QByteArray display = "DISPLAY=" + qgetenv("DISPLAY");
    // Takes the first process whose name is openbox and whose environment holds exactly this
    // DISPLAY entry. If kill fails, pid_ stays 0 and held() reports false.
    QDirIterator proc(QStringLiteral("/proc"), QDir::Dirs | QDir::NoDotAndDotDot);
    while (proc.hasNext()) {
        const QString folder = proc.next();
        QFile comm(folder + QStringLiteral("/comm"));
        QFile environ(folder + QStringLiteral("/environ"));
        if (!comm.open(QIODevice::ReadOnly) || comm.readAll().trimmed() != "openbox" ||
            !environ.open(QIODevice::ReadOnly) ||
            !environ.readAll().split('\0').contains(display)) {
            continue;
        }
        const long pid = proc.fileName().toLong();
        if (::kill(pid_t(pid), SIGSTOP) == 0) {
            pid_ = pid;
        }
        return;
    }
}

HeldWindowManager::~HeldWindowManager() {
    letGo();
}

void HeldWindowManager::letGo() {
    // Zeroing pid_ makes a second call, such as the destructor's after an explicit letGo, do
    // nothing.
    if (pid_ > 0) {
        ::kill(pid_t(pid_), SIGCONT);
        pid_ = 0;
    }
}

QString saveScreenshot(QWidget* window, const QString& name) {
    const QString folder = QStringLiteral(KRV_SCREENSHOTS_DIR);
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".png");
    const QRect frame = frameOf(window);
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    // Grabbing from the root window (0) at the frame's screen rectangle includes the window
    // manager's decoration, and anything lying over it.
    screen->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height()).save(path);
    return path;
}

} // namespace desktopsupport
