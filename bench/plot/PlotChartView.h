#pragma once

#include <QChartView>
#include <QPointF>
#include <QString>

#include <optional>

// The plot's chart view: zooms with the mouse wheel around the cursor and with a rubber band
// (a right click zooms out again, as the chart view does), and finds the point of the line
// series nearest to a position on screen for the cursor readout.
class PlotChartView : public QChartView {
    Q_OBJECT
public:
    struct Readout {
        QString series;
        QPointF point; // time in seconds, value
    };

    explicit PlotChartView(QChart* chart, QWidget* parent = nullptr);

    // The point nearest on screen to `viewPos` (viewport coordinates) inside the plot area,
    // over every visible line series; nothing outside the plot area or without points.
    std::optional<Readout> nearestPoint(QPointF viewPos) const;

Q_SIGNALS:
    // The cursor moved over the plot: the nearest point, or nothing.
    void hovered(const std::optional<PlotChartView::Readout>& readout);

protected:
    void wheelEvent(QWheelEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
};
