#pragma once

#include <QRect>
#include <QWidget>
#include <QWindow>

namespace testsupport {

// What a window manager tells a window of its state and geometry, given to a shown window under
// the offscreen platform (which has no window manager): the platform window takes the state or
// geometry and reports it back, and the widget learns it as the window system's news (a
// spontaneous event), not as the program's request. Delivered with the next processed events, in
// the order given, as a busy window manager's late reports arrive together.
inline void ReportState(QWidget* window, Qt::WindowStates states) {
    window->windowHandle()->setWindowStates(states);
}

// (Taken only while the reported state is the normal one.)
inline void ReportClientGeometry(QWidget* window, const QRect& client) {
    window->windowHandle()->setGeometry(client);
}

} // namespace testsupport
