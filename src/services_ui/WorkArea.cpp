/*
 * Reports the screen work area and style-based frame metrics, with the work-area source
 * replaceable through setWorkArea. workArea() creates the screen-backed source lazily on first
 * call; frameMetrics() starts from built-in defaults and takes values from the application style
 * when a QApplication exists.
 */
#include "WorkArea.h"

#include <QApplication>
#include <QScreen>
#include <QStyle>

namespace {

class ScreenWorkArea : public WorkArea {
public:
    QRect rect() const override {
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
            if (const QScreen* screen = QGuiApplication::primaryScreen()) {
                return screen->availableGeometry();
            }
        }
        // Without a GUI application or a primary screen, a fixed 1024×768 rectangle at the origin
        // stands in.
        return QRect(0, 0, 1024, 768);
    }
};

std::unique_ptr<WorkArea>& currentWorkArea() {
    static std::unique_ptr<WorkArea> area;
    return area;
}

} // namespace

const WorkArea& workArea() {
    auto& area = currentWorkArea();
    if (!area) {
        area = std::make_unique<ScreenWorkArea>();
    }
    return *area;
}

// Returns the source it replaces; passing null makes the next workArea() call build the
// screen-backed one again.
std::unique_ptr<WorkArea> setWorkArea(std::unique_ptr<WorkArea> area) {
    auto previous = std::move(currentWorkArea());
    currentWorkArea() = std::move(area);
    return previous;
}

// Centres by halving each length separately, never before areaStart: area 0..1000, length 300
// gives 500 - 150 = 350; length 1200 gives 500 - 600 = -100, raised to 0.
int CentredStart(int areaStart, int areaLength, int length) {
    return std::max(areaStart, areaStart + areaLength / 2 - length / 2);
}

FrameMetrics frameMetrics() {
    FrameMetrics m{3, 23, 17, 13, 2};
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr) {
        const QStyle* style = QApplication::style();
        // The caption height and the edge are only ever raised: the caption by the style's value,
        // the edge to at least 1.
        m.caption = std::max(m.caption, style->pixelMetric(QStyle::PM_TitleBarHeight));
        m.vScroll = style->pixelMetric(QStyle::PM_ScrollBarExtent);
        m.menuCheck = style->pixelMetric(QStyle::PM_IndicatorWidth);
        m.edge = std::max(1, style->pixelMetric(QStyle::PM_DefaultFrameWidth));
    }
    return m;
}
