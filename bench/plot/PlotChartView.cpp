/*
 * Implements the plot view's wheel zoom around the cursor and the nearest-point search behind the
 * cursor readout. Every mouse move emits hovered with nearestPoint's answer, and leaving the
 * widget emits an empty one, so the readout clears.
 */
#include "bench/plot/PlotChartView.h"

#include <QLineSeries>
#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Scale for one wheel notch of 120 units; two notches zoom by 1.25 squared, 1.5625.
constexpr double ZoomPerWheelStep = 1.25;

} // namespace

PlotChartView::PlotChartView(QChart* chart, QWidget* parent) : QChartView(chart, parent) {
    setRubberBand(QChartView::RectangleRubberBand);
    setRenderHint(QPainter::Antialiasing);
    // Without tracking, move events arrive only while a button is held, and the readout would not
    // follow a free cursor.
    setMouseTracking(true);
}

std::optional<PlotChartView::Readout> PlotChartView::nearestPoint(QPointF viewPos) const {
    // Viewport to scene to chart coordinates, the space of plotArea and mapToPosition.
    const QPointF at = chart()->mapFromScene(mapToScene(viewPos.toPoint()));
    if (!chart()->plotArea().contains(at)) return std::nullopt;
    std::optional<Readout> nearest;
    double best = std::numeric_limits<double>::infinity(); // squared distance in pixels
    for (QAbstractSeries* abstract : chart()->series()) {
        const auto* series = qobject_cast<QLineSeries*>(abstract);
        if (!series || !series->isVisible() || series->count() == 0) continue;
        const QList<QPointF> points = series->points();
        // Points run in time order: start at the cursor's time and walk outwards only while a
        // point can still be nearer than the best so far.
        const double time = chart()->mapToValue(at, abstract).x();
        // Needs points sorted by time; start is the first point at or after the cursor's time.
        const auto start = std::lower_bound(points.begin(), points.end(), time,
                                            [](QPointF p, double t) { return p.x() < t; }) -
                           points.begin();
        auto visit = [&](qsizetype i) {
            const QPointF onScreen = chart()->mapToPosition(points[i], abstract);
            const double dx = onScreen.x() - at.x();
            // Returning false ends the walk in this direction, since the horizontal gap alone
            // already rules the point out.
            if (dx * dx >= best) return false;
            const double dy = onScreen.y() - at.y();
            if (dx * dx + dy * dy < best) {
                best = dx * dx + dy * dy;
                nearest = Readout{series->name(), points[i]};
            }
            return true;
        };
        // Walks right, then left from start - 1; visit does the work, so the loop bodies stay
        // empty.
        for (qsizetype i = start; i < points.size() && visit(i); ++i) {
        }
        for (qsizetype i = start - 1; i >= 0 && visit(i); --i) {
        }
    }
    return nearest;
}

void PlotChartView::wheelEvent(QWheelEvent* event) {
    // A negative delta gives a factor below 1 and a larger rectangle: one notch back, factor 0.8,
    // shows 1.25 times the area.
    const double steps = event->angleDelta().y() / 120.0;
    // A purely horizontal wheel is left to the base view.
    if (steps == 0) {
        QChartView::wheelEvent(event);
        return;
    }
    // Zooms around the cursor: the value under it stays under it.
    const QRectF area = chart()->plotArea();
    QPointF at = chart()->mapFromScene(mapToScene(event->position().toPoint()));
    // Over the axes or margins, the zoom centres on the plot area.
    if (!area.contains(at)) at = area.center();
    const double factor = std::pow(ZoomPerWheelStep, steps);
    // The cursor keeps its fraction of the area: left 0, width 400, cursor at 100, factor 1.25
    // gives left 20, width 320, and (100 - 20) / 320 = 0.25, as 100 / 400 was.
    chart()->zoomIn(QRectF(at.x() - (at.x() - area.left()) / factor,
                           at.y() - (at.y() - area.top()) / factor, area.width() / factor,
                           area.height() / factor));
    event->accept();
}

void PlotChartView::mouseMoveEvent(QMouseEvent* event) {
    QChartView::mouseMoveEvent(event);
    Q_EMIT hovered(nearestPoint(event->position()));
}

void PlotChartView::leaveEvent(QEvent* event) {
    QChartView::leaveEvent(event);
    Q_EMIT hovered(std::nullopt);
}
