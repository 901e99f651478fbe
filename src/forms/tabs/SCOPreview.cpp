/*
 * Draws a small, made-up sample chart that shows how an S-curve or histogram output will look for
 * a preview code, and the legend swatches beside it. DrawSCOPreview turns the code into a
 * TSCOPreviewPicture, paints the frame and axes, and then adds curves or bars plus the cut off
 * line for the data sets the picture shows. The curve shapes come from fixed spans and totals
 * passed through a smoothstep function, so the picture never depends on real data. TSCOPreview and
 * TSCOLegendPicture are widgets that hold only their kind, code or active flag and repaint when
 * one of these changes.
 */
#include "forms/tabs/SCOPreview.h"

#include "engine/DataSetColors.h"
#include "platform_ui/QtColor.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>

namespace {

// Where the cut off date falls on the time axis, as a share of it.
constexpr double kCutOffShare = 0.6;
// Eight bars per data set; the Actual bars stop at the last period that ends on or before the cut
// off share.
constexpr int kHistogramPeriods = 8;

// Share of a curve's total reached at share t of its span (an S shape).
double sShape(double t) {
    t = std::clamp(t, 0.0, 1.0);
    // Smoothstep: 0 at t = 0, 1 at t = 1, flat at both ends; sShape(0.5) = 0.5 and sShape(0.25) =
    // 0.0625 × 2.5 = 0.15625.
    return t * t * (3.0 - 2.0 * t);
}

// How each data set runs over the time axis: its span (start and finish as shares of the axis)
// and its total as a share of the axis height. The plan grows beyond the baseline; actual data
// follows the plan up to the cut off date.
struct TSeriesShape {
    double Start;
    double Finish;
    double Total;
};
// Indexed by data set, and that index is also cast to TSCOLegendEntry, so this order must match
// the legend entries (Baseline, Actual, Target).
constexpr std::array<TSeriesShape, 3> kShapes = {{
    {0.0, 0.8, 0.78},  // Baseline
    {0.05, 1.0, 0.92}, // Actual (drawn up to the cut off date)
    {0.05, 1.0, 1.0},  // Target
}};

double seriesValue(const TSeriesShape& shape, double x) {
    // x is mapped onto the set's own span before shaping: the Baseline at x = 0.4 gives (0.4 − 0)
    // / 0.8 = 0.5, so 0.78 × 0.5 = 0.39 of the height; outside the span the clamp holds it at 0 or
    // at Total.
    return shape.Total * sShape((x - shape.Start) / (shape.Finish - shape.Start));
}

// Share of a data set's total spent in period p of the histogram.
double periodValue(const TSeriesShape& shape, int p) {
    const double from = static_cast<double>(p) / kHistogramPeriods;
    const double to = static_cast<double>(p + 1) / kHistogramPeriods;
    // The rise of the cumulative curve across the period: p = 0 covers shares 0 to 0.125.
    return seriesValue(shape, to) - seriesValue(shape, from);
}

struct TPlot {
    QRect area;
    int x(double share) const { return area.left() + static_cast<int>(share * area.width()); }
    // Shares grow upwards from the bottom edge, because screen y grows downwards.
    int y(double share) const { return area.bottom() - static_cast<int>(share * area.height()); }
};

void drawAxes(QPainter& painter, const TPlot& plot, const QColor& color) {
    painter.setPen(QPen(color, 1));
    painter.drawLine(plot.area.bottomLeft(), plot.area.topLeft());
    painter.drawLine(plot.area.bottomLeft(), plot.area.bottomRight());
}

void drawCutOff(QPainter& painter, const TPlot& plot, bool dimmed) {
    painter.setPen(QPen(SCOSeriesColor(leCutOffDate, dimmed), 1, Qt::DashLine));
    const int x = plot.x(kCutOffShare);
    painter.drawLine(x, plot.area.top(), x, plot.area.bottom());
}

void drawCurves(QPainter& painter, const TPlot& plot, const TSCOPreviewPicture& picture) {
    const std::array<bool, 3> shown = {picture.Baseline, picture.Actual, picture.Target};
    // About one segment for every two pixels, with at least 8; a 200 pixel wide plot gives 100
    // segments.
    const int steps = std::max(8, plot.area.width() / 2);
    for (int set = 0; set < 3; ++set) {
        if (!shown[static_cast<size_t>(set)]) {
            continue;
        }
        const TSeriesShape& shape = kShapes[static_cast<size_t>(set)];
        // Actual stops at the cut off date, while the others run across the whole axis.
        const double end = set == leActual ? kCutOffShare : 1.0;
        QPainterPath path;
        for (int i = 0; i <= steps; ++i) {
            const double x = end * i / steps;
            const QPointF point(plot.x(x), plot.y(seriesValue(shape, x)));
            if (i == 0) {
                path.moveTo(point);
            } else {
                path.lineTo(point);
            }
        }
        painter.setPen(QPen(SCOSeriesColor(static_cast<TSCOLegendEntry>(set), picture.Dimmed), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
    }
}

void drawBars(QPainter& painter, const TPlot& plot, const TSCOPreviewPicture& picture) {
    // Shown sets are packed to the left of each period so no gap is left for a hidden set.
    std::array<int, 3> order{};
    int shownCount = 0;
    const std::array<bool, 3> shown = {picture.Baseline, picture.Actual, picture.Target};
    for (int set = 0; set < 3; ++set) {
        if (shown[static_cast<size_t>(set)]) {
            order[static_cast<size_t>(shownCount++)] = set;
        }
    }
    // The tallest period fills most of the height.
    double highest = 0.0;
    // The scale comes from every set, shown or not, so the bar heights stay the same when a data
    // set is switched on or off.
    for (const TSeriesShape& shape : kShapes) {
        for (int p = 0; p < kHistogramPeriods; ++p) {
            highest = std::max(highest, periodValue(shape, p));
        }
    }
    const double periodWidth = static_cast<double>(plot.area.width()) / kHistogramPeriods;
    // Bars share 80% of a period, with 10% left free on each side; the max guards against dividing
    // by zero when nothing is shown.
    const double barWidth = periodWidth * 0.8 / std::max(1, shownCount);
    painter.setPen(Qt::NoPen);
    for (int p = 0; p < kHistogramPeriods; ++p) {
        for (int k = 0; k < shownCount; ++k) {
            const int set = order[static_cast<size_t>(k)];
            // (p + 1) / 8 > 0.6 skips p = 4 (0.625) and later, so Actual shows periods 0 to 3.
            if (set == leActual && static_cast<double>(p + 1) / kHistogramPeriods > kCutOffShare) {
                continue;
            }
            const double height = 0.9 * periodValue(kShapes[static_cast<size_t>(set)], p) / highest;
            const double left =
                plot.area.left() + p * periodWidth + periodWidth * 0.1 + k * barWidth;
            const int top = plot.y(height);
            painter.setBrush(SCOSeriesColor(static_cast<TSCOLegendEntry>(set), picture.Dimmed));
            painter.drawRect(
                QRectF(left, top, std::max(1.0, barWidth - 1.0), plot.area.bottom() - top));
        }
    }
}

} // namespace

QColor SCOSeriesColor(TSCOLegendEntry entry, bool dimmed) {
    QColor color = ToQColor(
        entry == leCutOffDate ? clFuchsia : DataSetColors::InOrder[static_cast<size_t>(entry)]);
    if (dimmed) {
        // Washed out towards light grey: the data set is chosen but no quantity graphed.
        const QColor grey = ToQColor(clSilver);
        // A quarter of the set's own colour and three quarters of the grey, per channel.
        color = QColor((color.red() + 3 * grey.red()) / 4, (color.green() + 3 * grey.green()) / 4,
                       (color.blue() + 3 * grey.blue()) / 4);
    }
    return color;
}

QColor SCOInactiveLegendColor() {
    return ToQColor(clBtnShadow);
}

void DrawSCOPreview(QPainter& painter, const QRect& area, TSCOPreviewKind kind, int code) {
    const TSCOPreviewPicture picture = scotab::PreviewPictureOf(code);
    const bool disabled = picture.kind == TSCOPreviewPicture::Kind::Disabled;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(area, ToQColor(disabled ? clBtnFace : clWindow));
    painter.setPen(ToQColor(clBtnShadow));
    painter.setBrush(Qt::NoBrush);
    // Shrunk by one pixel so the one pixel outline stays inside the area.
    painter.drawRect(area.adjusted(0, 0, -1, -1));
    const TPlot plot{area.adjusted(8, 8, -8, -8)};
    drawAxes(painter, plot, ToQColor(disabled ? clGrayText : clWindowText));
    if (picture.kind == TSCOPreviewPicture::Kind::Curves) {
        // Antialiasing is on only for the smooth curves; bars, axes and the cut off line stay
        // crisp.
        painter.setRenderHint(QPainter::Antialiasing, kind == TSCOPreviewKind::SCurve);
        if (kind == TSCOPreviewKind::SCurve) {
            drawCurves(painter, plot, picture);
        } else {
            drawBars(painter, plot, picture);
        }
        painter.setRenderHint(QPainter::Antialiasing, false);
        if (picture.Actual) {
            // Drawn after the data so the dashed line lies on top, and only when Actual is shown,
            // because the date only limits the actual data.
            drawCutOff(painter, plot, picture.Dimmed);
        }
    }
    painter.restore();
}

TSCOPreview::TSCOPreview(TSCOPreviewKind kind, QWidget* parent) : QWidget(parent), Kind(kind) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Height is fixed at the hint's 104 pixels, and only the width stretches.
    setMinimumSize(minimumSizeHint());
}

void TSCOPreview::setCode(int code) {
    // Repaints only on a real change.
    if (code != Code) {
        Code = code;
        update();
    }
}

QSize TSCOPreview::sizeHint() const {
    return {240, 104};
}

QSize TSCOPreview::minimumSizeHint() const {
    return {160, 104};
}

void TSCOPreview::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    DrawSCOPreview(painter, rect(), Kind, Code);
}

TSCOLegendPicture::TSCOLegendPicture(TSCOPreviewKind kind, TSCOLegendEntry entry, QWidget* parent)
    : QWidget(parent), Kind(kind), Entry(entry) {}

void TSCOLegendPicture::setActive(bool active) {
    if (active != Active) {
        Active = active;
        update();
    }
}

void TSCOLegendPicture::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QColor color = Active ? SCOSeriesColor(Entry, false) : SCOInactiveLegendColor();
    // Each swatch imitates how its entry is drawn in the preview: a dashed line for the cut off
    // date, a 2 pixel line for curves and a filled block for bars.
    if (Entry == leCutOffDate) {
        painter.setPen(QPen(color, 1, Qt::DashLine));
        painter.drawLine(0, height() / 2, width(), height() / 2);
    } else if (Kind == TSCOPreviewKind::SCurve) {
        painter.setPen(QPen(color, 2));
        painter.drawLine(0, height() / 2, width(), height() / 2);
    } else {
        painter.fillRect(rect(), color);
    }
}
