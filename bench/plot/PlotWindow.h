#pragma once

// A live plot of the numbers in received text, opened from each pane of the bench. The pane
// feeds it what it receives (addText); the window cuts it into lines, reads the numbers of each
// line (PlotLineParser) and plots one series per column or label against the time the line
// arrived, keeping the newest points of each series.
//
// Drawing is coalesced: new points mark the plot stale and a timer redraws it at most 30 times a
// second, so a flood of lines costs a parse per line and never a redraw per line.
//
// Pause freezes the view for a look (zoom, readout, PNG export) while the lines that arrive are
// still read and kept within the points per series, so nothing received during the pause is
// missing afterwards; leaving the pause shows the newest points at once. Export CSV writes
// everything held, also what arrived during a pause.
//
// Auto-scale fits both axes to the points on every redraw; zooming with the wheel or a rubber
// band turns it off so the view stays where the user put it, and checking it again follows the
// data once more.

#include "bench/plot/PlotChartView.h"
#include "bench/plot/PlotLineAssembler.h"
#include "bench/plot/PlotModel.h"
#include "bench/plot/PlotTexts.h"

#include <QByteArray>
#include <QList>
#include <QRectF>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <optional>

class Prompts;
class QChart;
class QLabel;
class QLineSeries;
class QPushButton;
class QScatterSeries;
class QSpinBox;
class QValueAxis;

class PlotWindow : public QWidget {
    Q_OBJECT
public:
    using Clock = std::chrono::steady_clock;
    static constexpr int RedrawIntervalMs = 34; // at most 30 redraws a second

    explicit PlotWindow(Prompts& prompts, QWidget* parent = nullptr);

    // Received text as it arrived, cut anywhere: complete lines are plotted now, the unfinished
    // end waits for the rest of its line.
    void addText(const QByteArray& received);
    // The same with the time the text arrived (for data stamped when it was received).
    void addText(const QByteArray& received, Clock::time_point arrival);

    // Captions in English (true) or Chinese.
    void setEnglish(bool english);
    void setCapacity(int pointsPerSeries);
    void setPaused(bool paused);
    bool isPaused() const;
    void setAutoScale(bool on);
    bool autoScale() const;
    // Empties the plot; the time axis starts again with the next point. A line half received
    // stays and is plotted when its end arrives.
    void clear();

    // Ask for a file name and write what the plot holds as CSV, or the plot as it is shown as a
    // PNG image; false when cancelled or the file could not be written (the user is told).
    bool exportCsv();
    bool exportPng();

    // Draws what arrived since the last redraw now instead of at the next tick.
    void redrawNow();

    const PlotModel& model() const { return m_model; }
    QChart* chart() const { return m_chart; }
    PlotChartView* chartView() const { return m_view; }
    QPushButton* pauseButton() const { return m_pause; }
    QPushButton* autoScaleButton() const { return m_autoScale; }
    QPushButton* clearButton() const { return m_clear; }
    QSpinBox* capacityBox() const { return m_capacity; }
    QLabel* readoutLabel() const { return m_readout; }
    QLabel* notesLabel() const { return m_notes; }

private:
    void buildControls();
    void scheduleRedraw();
    void redraw();
    QLineSeries* lineSeries(std::size_t index, const QString& name);
    void fitAxes();
    void retranslate();
    void showReadout(const std::optional<PlotChartView::Readout>& readout);
    void showNotes();
    QString askFileName(const QString& filter, const QString& suffix);
    bool reportFailure(const QString& path);

    Prompts& m_prompts;
    const PlotTexts* m_texts;
    PlotModel m_model;
    PlotLineAssembler m_lines;
    Clock::time_point m_start = Clock::now();
    QTimer m_redrawTimer;
    bool m_stale = false;
    bool m_settingRange = false;         // the window itself moves the axes: no user zoom
    std::optional<QRectF> m_shownBounds; // of the points drawn last, for auto-scale while paused

    QChart* m_chart = nullptr;
    PlotChartView* m_view = nullptr;
    QValueAxis* m_timeAxis = nullptr;
    QValueAxis* m_valueAxis = nullptr;
    QList<QLineSeries*> m_series;       // by the model's series order
    QScatterSeries* m_marker = nullptr; // the point the readout names
    QPushButton* m_pause = nullptr;
    QPushButton* m_autoScale = nullptr;
    QPushButton* m_clear = nullptr;
    QPushButton* m_exportCsv = nullptr;
    QPushButton* m_exportPng = nullptr;
    QLabel* m_capacityLabel = nullptr;
    QSpinBox* m_capacity = nullptr;
    QLabel* m_readout = nullptr;
    QLabel* m_notes = nullptr;
};
