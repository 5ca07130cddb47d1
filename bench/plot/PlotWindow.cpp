/*
 * Builds the plot window: a chart with a time axis, a value axis, one line series per model series
 * and a scatter series without a legend entry that marks the hovered point, plus a row of tools
 * and a status row. Received bytes go through m_lines, which hands each complete line to
 * PlotLineParser and m_model. scheduleRedraw then arms a single-shot timer, and redraw copies the
 * model into the chart and, under auto-scale, refits the axes. m_settingRange is raised around
 * every axis change the window makes, so the rangeChanged handler turns auto-scale off only for
 * changes made elsewhere, such as zooming in the view.
 */
#include "bench/plot/PlotWindow.h"

#include "platform/Prompts.h"

#include <QChart>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPixmap>
#include <QPushButton>
#include <QSaveFile>
#include <QScatterSeries>
#include <QScopedValueRollback>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>

PlotWindow::PlotWindow(Prompts& prompts, QWidget* parent)
    : QWidget(parent), m_prompts(prompts), m_texts(&PlotTexts::of(true)) {
    m_chart = new QChart;
    m_chart->legend()->setAlignment(Qt::AlignTop);
    m_chart->setMargins(QMargins(4, 4, 4, 4));
    m_timeAxis = new QValueAxis(m_chart);
    m_valueAxis = new QValueAxis(m_chart);
    m_timeAxis->setLabelFormat(QStringLiteral("%.1f"));
    m_valueAxis->setLabelFormat(QStringLiteral("%g"));
    m_chart->addAxis(m_timeAxis, Qt::AlignBottom);
    m_chart->addAxis(m_valueAxis, Qt::AlignLeft);

    // The marker uses the same axes as the curves, so the readout point sits on the hovered curve;
    // its legend entry is hidden below.
    m_marker = new QScatterSeries;
    m_marker->setMarkerSize(9);
    m_chart->addSeries(m_marker);
    m_marker->attachAxis(m_timeAxis);
    m_marker->attachAxis(m_valueAxis);
    for (QLegendMarker* legend : m_chart->legend()->markers(m_marker))
        legend->setVisible(false);

    m_view = new PlotChartView(m_chart, this);
    connect(m_view, &PlotChartView::hovered, this, &PlotWindow::showReadout);
    // buildControls must run before retranslate, which sets the texts of the widgets it creates.
    buildControls();
    retranslate();
    resize(760, 460);
    // Any change of the axes the window did not make itself is the user zooming.
    for (QValueAxis* axis : {m_timeAxis, m_valueAxis})
        connect(axis, &QValueAxis::rangeChanged, this, [this] {
            if (!m_settingRange) setAutoScale(false);
        });

    // Coalesces the lines of many chunks into one redraw.
    m_redrawTimer.setSingleShot(true);
    m_redrawTimer.setInterval(RedrawIntervalMs);
    connect(&m_redrawTimer, &QTimer::timeout, this, [this] {
        // While paused the timeout draws nothing and m_stale stays true, so leaving the pause
        // redraws at once.
        if (!isPaused()) redraw();
    });
}

void PlotWindow::buildControls() {
    m_pause = new QPushButton(this);
    m_pause->setCheckable(true);
    connect(m_pause, &QPushButton::toggled, this, [this](bool paused) {
        // Leaving the pause redraws only if lines arrived in the meantime.
        if (!paused && m_stale) redraw();
    });
    m_autoScale = new QPushButton(this);
    m_autoScale->setCheckable(true);
    m_autoScale->setChecked(true);
    connect(m_autoScale, &QPushButton::toggled, this, [this](bool on) {
        // Checking auto-scale again refits to m_shownBounds from the last redraw, so while paused
        // it does not pull in new points.
        if (on) fitAxes();
    });
    m_clear = new QPushButton(this);
    connect(m_clear, &QPushButton::clicked, this, &PlotWindow::clear);
    m_exportCsv = new QPushButton(this);
    connect(m_exportCsv, &QPushButton::clicked, this, &PlotWindow::exportCsv);
    m_exportPng = new QPushButton(this);
    connect(m_exportPng, &QPushButton::clicked, this, &PlotWindow::exportPng);
    m_capacityLabel = new QLabel(this);
    m_capacity = new QSpinBox(this);
    // The range matches PlotModel's clamp, so the model keeps the value it is given; the int cast
    // holds for MaxCapacity of 100000.
    m_capacity->setRange(1, static_cast<int>(PlotModel::MaxCapacity));
    m_capacity->setValue(static_cast<int>(m_model.capacity()));
    m_capacity->setAccelerated(true);
    connect(m_capacity, &QSpinBox::valueChanged, this, [this](int points) {
        // The model trims at once, but drawing waits for the timer, so holding the accelerated
        // spin box does not redraw on every step.
        m_model.setCapacity(static_cast<std::size_t>(points));
        scheduleRedraw();
    });
    m_readout = new QLabel(this);
    m_notes = new QLabel(this);
    m_notes->setStyleSheet(QStringLiteral("color: #a03000"));
    m_notes->hide();

    auto* tools = new QHBoxLayout;
    for (QWidget* control :
         std::initializer_list<QWidget*>{m_pause, m_autoScale, m_clear, m_exportCsv, m_exportPng})
        tools->addWidget(control);
    tools->addStretch();
    tools->addWidget(m_capacityLabel);
    tools->addWidget(m_capacity);
    auto* status = new QHBoxLayout;
    status->addWidget(m_readout, 1);
    status->addWidget(m_notes);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(tools);
    layout->addWidget(m_view, 1);
    layout->addLayout(status);
}

void PlotWindow::retranslate() {
    setWindowTitle(m_texts->windowTitle);
    m_pause->setText(m_texts->pause);
    m_autoScale->setText(m_texts->autoScale);
    m_clear->setText(m_texts->clear);
    m_exportCsv->setText(m_texts->exportCsv);
    m_exportPng->setText(m_texts->exportPng);
    m_capacityLabel->setText(m_texts->points);
    m_timeAxis->setTitleText(m_texts->timeAxis);
    m_valueAxis->setTitleText(m_texts->valueAxis);
    m_readout->setText(m_texts->readoutHint);
    // The marker goes and the hint returns, since any readout on display was written in the old
    // language.
    m_marker->clear();
    showNotes();
}

void PlotWindow::setEnglish(bool english) {
    m_texts = &PlotTexts::of(english);
    retranslate();
}

void PlotWindow::addText(const QByteArray& received) {
    addText(received, Clock::now());
}

void PlotWindow::addText(const QByteArray& received, Clock::time_point arrival) {
    // All lines completed by this chunk share the chunk's time, counted from m_start. The model
    // subtracts its own origin, so the axis still begins at 0.
    const double seconds = std::chrono::duration<double>(arrival - m_start).count();
    m_lines.feed(
        std::string_view(received.constData(), static_cast<std::size_t>(received.size())),
        [&](std::string_view line) { m_model.addLine(PlotLineParser::parse(line), seconds); });
    scheduleRedraw();
}

void PlotWindow::setCapacity(int pointsPerSeries) {
    m_capacity->setValue(pointsPerSeries);
}

void PlotWindow::setPaused(bool paused) {
    // The checked state is set on the button itself, so toggled fires: unpausing from code
    // redraws, and turning auto-scale on from code refits, just as a click does.
    m_pause->setChecked(paused);
}

bool PlotWindow::isPaused() const {
    return m_pause->isChecked();
}

void PlotWindow::setAutoScale(bool on) {
    m_autoScale->setChecked(on);
}

bool PlotWindow::autoScale() const {
    return m_autoScale->isChecked();
}

void PlotWindow::clear() {
    m_model.clear();
    {
        // If removing series moves an axis, the flag keeps that from switching auto-scale off.
        const QScopedValueRollback<bool> ownChange(m_settingRange, true);
        for (QLineSeries* series : std::as_const(m_series)) {
            m_chart->removeSeries(series);
            delete series;
        }
    }
    m_series.clear();
    m_marker->clear();
    m_readout->setText(m_texts->readoutHint);
    // The redraw runs at once, not on the timer. It resets m_shownBounds to empty and clears the
    // notes, since the model's counts are now 0.
    redraw();
}

void PlotWindow::scheduleRedraw() {
    m_stale = true;
    // The timer is started only when idle, so a steady flood still redraws every RedrawIntervalMs
    // instead of putting the redraw off while chunks keep coming.
    if (!m_redrawTimer.isActive()) m_redrawTimer.start();
}

void PlotWindow::redrawNow() {
    // Stopping the timer avoids drawing the same points again at its timeout. This draws even
    // while paused.
    m_redrawTimer.stop();
    redraw();
}

QLineSeries* PlotWindow::lineSeries(std::size_t index, const QString& name) {
    // Chart series are made on first use and found by position. That holds because the model only
    // appends series and clear empties both lists together.
    if (index < static_cast<std::size_t>(m_series.size()))
        return m_series[static_cast<qsizetype>(index)];
    auto* series = new QLineSeries;
    series->setName(name);
    m_chart->addSeries(series);
    series->attachAxis(m_timeAxis);
    series->attachAxis(m_valueAxis);
    m_series.append(series);
    return series;
}

void PlotWindow::redraw() {
    m_stale = false;
    const QScopedValueRollback<bool> ownChange(m_settingRange, true);
    const std::vector<PlotSeries>& all = m_model.series();
    // Each series' points are copied into a list in the same pass that finds the bounds, so each
    // chart series is filled by a single replace.
    std::vector<QList<QPointF>> lists(all.size());
    double left = 0, right = 0, bottom = 0, top = 0;
    bool any = false;
    for (std::size_t i = 0; i < all.size(); ++i) {
        lists[i].reserve(static_cast<qsizetype>(all[i].points.size()));
        for (const PlotPoint& point : all[i].points) {
            lists[i].append(QPointF(point.seconds, point.value));
            if (!any) {
                // The first point seeds all four bounds; starting them at 0 would force 0 onto
                // both axes.
                left = right = point.seconds;
                bottom = top = point.value;
                any = true;
            }
            left = std::min(left, point.seconds);
            right = std::max(right, point.seconds);
            bottom = std::min(bottom, point.value);
            top = std::max(top, point.value);
        }
    }
    // With no points the bounds are reset, and fitAxes then leaves the axes as they are.
    m_shownBounds.reset();
    if (any) m_shownBounds = QRectF(QPointF(left, bottom), QPointF(right, top));
    if (autoScale()) {
        // The chart lays every series out again on each change of an axis: with the series
        // emptied first, only their final filling costs.
        for (QLineSeries* series : std::as_const(m_series))
            series->clear();
        fitAxes();
    }
    for (std::size_t i = 0; i < all.size(); ++i)
        lineSeries(i, QString::fromStdString(all[i].name))->replace(lists[i]);
    // Notes are refreshed on each redraw, since the dropped and refused counts grow with the data.
    showNotes();
}

void PlotWindow::fitAxes() {
    if (!m_shownBounds) return; // nothing drawn yet
    // In this rectangle top() is the smallest value, because it was built with (left, bottom) as
    // its first corner.
    const QRectF& b = *m_shownBounds;
    const QScopedValueRollback<bool> ownChange(m_settingRange, true);
    // A zero-width time span, as after a single line, becomes 1 s wide from that time.
    const double width = b.width() > 0 ? b.width() : 1;
    m_timeAxis->setRange(b.left(), b.left() + width);
    // A flat line sits in the middle of a band around it rather than on an edge.
    const double height = b.height() > 0 ? b.height() : std::max(1.0, std::abs(b.top()) * 0.1);
    // A flat line at 20 gets height max(1, 2) = 2 and pad 1, so the axis runs 19 to 21. Values
    // from 0 to 100 get pad 5, so the axis runs -5 to 105.
    const double pad = b.height() > 0 ? height * 0.05 : height / 2;
    m_valueAxis->setRange(b.top() - pad, b.top() + b.height() + pad);
    // Nice numbers can widen the range further, to round tick values.
    m_valueAxis->applyNiceNumbers();
}

void PlotWindow::showReadout(const std::optional<PlotChartView::Readout>& readout) {
    // With no point under the cursor, the marker is removed and the hint returns.
    if (!readout) {
        m_marker->clear();
        m_readout->setText(m_texts->readoutHint);
        return;
    }
    // If replacing the marker's point moves an axis, the flag keeps a hover from turning
    // auto-scale off.
    const QScopedValueRollback<bool> ownChange(m_settingRange, true);
    m_marker->replace(QList<QPointF>{readout->point});
    // The time is shown to the millisecond and the value with up to 10 significant digits.
    m_readout->setText(m_texts->readout.arg(readout->series)
                           .arg(readout->point.x(), 0, 'f', 3)
                           .arg(readout->point.y(), 0, 'g', 10));
}

void PlotWindow::showNotes() {
    QStringList notes;
    if (m_lines.droppedLines() > 0)
        notes << m_texts->droppedLines.arg(m_lines.droppedLines())
                     .arg(PlotLineAssembler::MaxLineBytes);
    if (m_model.refusedValues() > 0)
        notes << m_texts->refusedValues.arg(m_model.refusedValues()).arg(PlotModel::MaxSeries);
    m_notes->setText(notes.join(QLatin1Char(' ')));
    // The label is hidden when there is nothing to report, so it takes no room in the status row.
    m_notes->setVisible(!notes.isEmpty());
}

QString PlotWindow::askFileName(const QString& filter, const QString& suffix) {
    Prompts::FileRequest request;
    request.caption = m_texts->windowTitle;
    request.filter = filter;
    QString path = m_prompts.saveFileName(this, request);
    // The suffix is added only when the prompt reports filter index 1 and the name has none: "log"
    // becomes "log.csv", while "log.txt" stays as typed.
    if (!path.isEmpty() && request.filterIndex == 1 && QFileInfo(path).suffix().isEmpty())
        path += suffix;
    return path;
}

bool PlotWindow::reportFailure(const QString& path) {
    m_prompts.messageBox(this, m_texts->saveFailed.arg(QDir::toNativeSeparators(path)),
                         QStringLiteral("Warning"), Prompts::MbOk | Prompts::MbIconWarning);
    // Always false, so an export can return this call's result as its own outcome.
    return false;
}

bool PlotWindow::exportCsv() {
    const QString path = askFileName(m_texts->csvFilter, QStringLiteral(".csv"));
    if (path.isEmpty()) return false;
    const std::string csv = m_model.toCsv();
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // export leaves an existing file as it was.
    QSaveFile file(path);
    // A short write counts as a failure, as do a failed open and a failed commit.
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(csv.data(), static_cast<qint64>(csv.size())) !=
            static_cast<qint64>(csv.size()) ||
        !file.commit())
        return reportFailure(path);
    return true;
}

bool PlotWindow::exportPng() {
    const QString path = askFileName(m_texts->pngFilter, QStringLiteral(".png"));
    if (path.isEmpty()) return false;
    // The view is grabbed as rendered, so a paused or zoomed plot is saved as it is seen.
    if (!m_view->grab().save(path, "PNG")) return reportFailure(path);
    return true;
}
