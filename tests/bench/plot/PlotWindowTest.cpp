/*
 * Exercises PlotWindow through its public calls and buttons: text fed to addText is cut into
 * lines, parsed into series, kept in the model and drawn on a chart that redraws on a timer. The
 * tests cover the redraw rate, pause, clear, CSV and PNG export, the cursor readout and wheel
 * zoom. ScriptedPrompts stands in for file dialogs and records the last message shown, and
 * TempDirTest gives the paths; redrawNow forces a redraw so a check does not wait for the timer.
 */
#include "bench/plot/PlotWindow.h"
#include "platform/ScriptedPrompts.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestWait.h"

#include <QChart>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QValueAxis>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// The line series the window draws, without the readout's marker.
QList<QLineSeries*> drawn(const PlotWindow& window) {
    // Keeps only the line series, skipping any other series the chart carries.
    QList<QLineSeries*> lines;
    for (QAbstractSeries* series : window.chart()->series())
        if (auto* line = qobject_cast<QLineSeries*>(series)) lines << line;
    return lines;
}

// prompts is declared before window because the window is built with a reference to it.
class PlotWindowTest : public TempDirTest {
protected:
    ScriptedPrompts prompts;
    PlotWindow window{prompts};
};

// The first line makes four series; the spy on the first one counts how often the chart replaces
// its points, that is, how often it redraws.
TEST_F(PlotWindowTest, TenThousandLinesInChunksKeepNPointsAndRedrawAtMostThirtyTimesASecond) {
    window.addText("0,0,0,0\n");
    window.redrawNow();
    ASSERT_EQ(drawn(window).size(), 4);
    QSignalSpy redraws(drawn(window).front(), &QXYSeries::pointsReplaced);

    QByteArray text;
    // Each line mixes a comma, a tab and a blank as separators, with a CR LF end.
    for (int i = 1; i <= 10'000; ++i)
        text += QByteArray::number(i) + ", " + QByteArray::number(2 * i) + "\t-" +
                QByteArray::number(i) + " 4.5\r\n";
    // Chunks of an odd size, so most lines are cut in two, fed over many passes of the loop.
    QElapsedTimer clock;
    clock.start();
    // Events are processed after each 997-byte chunk so the redraw timer gets its chances to fire
    // while text is still coming.
    for (qsizetype at = 0; at < text.size(); at += 997) {
        window.addText(text.mid(at, 997));
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(
        waitUntil([&] { return drawn(window).front()->count() == 1000 && redraws.size() > 0; }));
    const qint64 elapsedMs = clock.elapsed();
    // At most one redraw per interval of the elapsed time, plus two to allow for a redraw at each
    // end.
    EXPECT_LE(redraws.size(), elapsedMs / PlotWindow::RedrawIntervalMs + 2)
        << "in " << elapsedMs << " ms";

    ASSERT_EQ(window.model().series().size(), 4u);
    for (const PlotSeries& series : window.model().series())
        EXPECT_EQ(series.points.size(), PlotModel::DefaultCapacity) << series.name;
    const auto& second = window.model().series()[1].points;
    EXPECT_EQ(second.front().value, 2 * 9001);
    EXPECT_EQ(second.back().value, 2 * 10'000);
    // Consecutive lines differ by 2, so no line was lost or split in two where a chunk cut it.
    for (std::size_t i = 1; i < second.size(); ++i)
        ASSERT_EQ(second[i].value - second[i - 1].value, 2) << "a line cut between chunks broke";
    for (QLineSeries* series : drawn(window))
        EXPECT_EQ(series->count(), 1000);
}

TEST_F(PlotWindowTest, PauseFreezesTheViewWhilePointsAreStillCollected) {
    window.addText("1 10\n");
    window.redrawNow();
    window.setPaused(true);
    window.addText("2 20\n3 30\n");
    // Three redraw intervals of events give the timer time to fire; the chart must still show one
    // point.
    pumpEvents(3 * PlotWindow::RedrawIntervalMs);
    EXPECT_EQ(drawn(window).front()->count(), 1);
    EXPECT_EQ(window.model().series()[0].points.size(), 3u);

    window.pauseButton()->click();
    EXPECT_FALSE(window.isPaused());
    EXPECT_EQ(drawn(window).front()->count(), 3) << "leaving the pause shows the newest at once";
}

TEST_F(PlotWindowTest, ClearEmptiesThePlotAndKeepsTheHalfReceivedLine) {
    const auto start = PlotWindow::Clock::now();
    // "temp=" is left half received when the plot is cleared.
    window.addText("temp=1 hum=2\ntemp=", start);
    window.redrawNow();
    ASSERT_EQ(drawn(window).size(), 2);
    window.clearButton()->click();
    EXPECT_TRUE(window.model().isEmpty());
    EXPECT_TRUE(drawn(window).isEmpty());

    // The kept "temp=" joins "7" into temp=7, and since clear restarts time this point is at 0 s
    // although it came 5 s after start.
    window.addText("7\n", start + 5s);
    window.redrawNow();
    ASSERT_EQ(window.model().series().size(), 1u);
    EXPECT_EQ(window.model().series()[0].name, "temp");
    EXPECT_EQ(window.model().series()[0].points.front().value, 7);
    EXPECT_EQ(window.model().series()[0].points.front().seconds, 0) << "time starts again";
}

TEST_F(PlotWindowTest, ExportsWhatItHoldsAsCsv) {
    const auto start = PlotWindow::Clock::now();
    window.addText("a=1 b=2\n", start);
    window.setPaused(true); // collected while paused, exported all the same
    // Stamped 1.5 s after the first line, so its CSV row reads 1.500 with an empty cell for a.
    window.addText("b=3\n", start + 1500ms);

    prompts.setNextFileName(path("points")); // no suffix: the CSV filter adds one
    ASSERT_TRUE(window.exportCsv());
    QFile file(path("points.csv"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "time_s,a,b\r\n0.000,1,2\r\n1.500,,3\r\n");

    // No file name is queued, so the dialog counts as cancelled and nothing is written.
    EXPECT_FALSE(window.exportCsv()) << "cancelled";
    prompts.setNextFileName(path("missing/folder/points.csv"));
    // A folder that does not exist makes the export fail and shows a warning message.
    EXPECT_FALSE(window.exportCsv());
    ASSERT_NE(prompts.lastQuestion(), nullptr);
    EXPECT_EQ(prompts.lastQuestion()->kind, ScriptedPrompts::Kind::Message);
    EXPECT_EQ(prompts.lastQuestion()->caption, "Warning");
}

TEST_F(PlotWindowTest, ExportsThePlotAsAPngImage) {
    window.resize(640, 400);
    window.addText("1,2\n2,3\n");
    window.redrawNow();
    prompts.setNextFileName(path("plot.png"));
    ASSERT_TRUE(window.exportPng());
    QFile file(path("plot.png"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The eight-byte signature every PNG file begins with.
    EXPECT_EQ(file.read(8), QByteArray("\x89PNG\r\n\x1a\n", 8));
    file.close();
    QImage image(path("plot.png"));
    ASSERT_FALSE(image.isNull());
    // The saved image has the size of the chart view.
    EXPECT_EQ(image.size(), window.chartView()->size());
}

TEST_F(PlotWindowTest, CursorReadsTheNearestPointAndTheWheelZoomsWithoutAutoScale) {
    window.resize(640, 400);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const auto start = PlotWindow::Clock::now();
    for (int i = 0; i <= 10; ++i)
        window.addText(QByteArray::number(i) + " " + QByteArray::number(i * i) + "\n",
                       start + i * 1s);
    window.redrawNow();

    QLineSeries* squares = drawn(window).at(1);
    const QPointF target(4, 16);
    PlotChartView* view = window.chartView();
    // Turns the data point (4, 16) of the second series into viewport pixels, through chart and
    // scene coordinates.
    const QPoint onScreen = view->mapFromScene(
        window.chart()->mapToScene(window.chart()->mapToPosition(target, squares)));
    // A few pixels off the point, yet the readout names the nearest point.
    QTest::mouseMove(view->viewport(), onScreen + QPoint(2, -2));
    EXPECT_EQ(window.readoutLabel()->text(), "column 2: 4.000 s, 16");

    auto* timeAxis = qobject_cast<QValueAxis*>(window.chart()->axes(Qt::Horizontal).front());
    const double fullSpan = timeAxis->max() - timeAxis->min();
    // An angle delta of 240, two standard wheel steps, turned towards zooming in over the cursor.
    QWheelEvent wheel(onScreen, view->viewport()->mapToGlobal(onScreen), QPoint(), QPoint(0, 240),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(view->viewport(), &wheel);
    EXPECT_LT(timeAxis->max() - timeAxis->min(), fullSpan * 0.9);
    EXPECT_LT(timeAxis->min(), 4);
    EXPECT_GT(timeAxis->max(), 4) << "the time under the cursor stays in view";
    EXPECT_FALSE(window.autoScale());

    // New points leave the zoomed view alone until auto-scale is on again.
    window.addText("11 121\n", start + 11s);
    window.redrawNow();
    EXPECT_LT(timeAxis->max(), 11);
    window.autoScaleButton()->click();
    EXPECT_DOUBLE_EQ(timeAxis->max(), 11);
}

} // namespace
