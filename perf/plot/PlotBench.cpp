// The plot window (offscreen, shown) fed with lines of 4 values:
// - "ingest": 200,000 lines in 4 KB chunks as fast as the event loop takes them, redraws
//   included: lines per second the window takes;
// - "redraw": CPU time of one redraw and paint of 4 series of 1000 points;
// - "parse": the same lines through the line parser and the point store alone;
// - "idle": the longest stall without any plotting, for comparison on a busy machine;
// - "live": 1000 lines a second for 10 s, fed every 10 ms as a pane's poll would bring them:
//   the longest stall of the GUI thread (worst lateness of a 10 ms timer) and the redraws a
//   second.
#include "bench/plot/PlotWindow.h"
#include "perf/datapath/BenchWindow.h"
#include "platform/ScriptedPrompts.h"

#include <QApplication>
#include <QLineSeries>

#include <cstdio>

namespace {

QByteArray lines(int first, int count) {
    QByteArray text;
    for (int i = first; i < first + count; ++i)
        text += QByteArray::number(i * 0.001, 'f', 3) + ',' + QByteArray::number(i % 97) + ',' +
                QByteArray::number(-i % 1000) + ',' + QByteArray::number((i * 7) % 13 * 1.5) +
                "\r\n";
    return text;
}

void ingest(PlotWindow& window) {
    constexpr int Lines = 200'000;
    const QByteArray text = lines(0, Lines);
    QElapsedTimer clock;
    clock.start();
    for (qsizetype at = 0; at < text.size(); at += 4096) {
        window.addText(text.mid(at, 4096));
        QCoreApplication::processEvents();
    }
    window.redrawNow();
    const double seconds = clock.nsecsElapsed() / 1e9;
    std::printf(
        "ingest: %d lines of 4 values in %.2f s = %.0f lines/s (window, redraws included)\n", Lines,
        seconds, Lines / seconds);

    PlotLineAssembler assembler;
    PlotModel model;
    clock.restart();
    assembler.feed(std::string_view(text.constData(), static_cast<std::size_t>(text.size())),
                   [&](std::string_view line) { model.addLine(PlotLineParser::parse(line), 0); });
    const double parse = clock.nsecsElapsed() / 1e9;
    std::printf("parse:  %d lines in %.3f s = %.0f lines/s (line parser and point store alone)\n",
                Lines, parse, Lines / parse);
}

void redrawCost(PlotWindow& window) {
    window.clear();
    window.addText(lines(0, 1000));
    constexpr int Rounds = 50;
    const double cpu = cpuSeconds();
    for (int i = 0; i < Rounds; ++i) {
        window.addText(lines(1000 + i, 1));
        window.redrawNow();
        window.repaint();
    }
    std::printf("redraw: %.1f ms of CPU for a redraw and paint of 4 series of 1000 points\n",
                (cpuSeconds() - cpu) * 1000 / Rounds);
}

// The longest stall of the GUI thread with nothing to do: what the machine's load alone costs.
void idle() {
    StallMeter stalls;
    QElapsedTimer clock;
    clock.start();
    runUntil([&] { return clock.elapsed() >= 3000; }, 6000);
    std::printf("idle:   longest stall %.1f ms in 3 s without the plot's work\n", stalls.worstMs());
}

void live(PlotWindow& window) {
    window.clear();
    window.addText(lines(0, 1));
    window.redrawNow(); // the series exist from here on
    int redraws = 0;
    for (QAbstractSeries* series : window.chart()->series())
        if (auto* line = qobject_cast<QLineSeries*>(series)) {
            QObject::connect(line, &QXYSeries::pointsReplaced, [&] { ++redraws; });
            break;
        }
    StallMeter stalls;
    QTimer feeder;
    feeder.setTimerType(Qt::PreciseTimer);
    int sent = 0;
    QElapsedTimer clock;
    // Late ticks bring more lines, so the rate stays 1000 lines a second however busy the loop.
    QObject::connect(&feeder, &QTimer::timeout, [&] {
        const int due = static_cast<int>(clock.elapsed()) - sent;
        window.addText(lines(sent, due));
        sent += due;
    });
    clock.start();
    feeder.start(10);
    runUntil([&] { return clock.elapsed() >= 10'000; }, 20'000);
    const double seconds = clock.nsecsElapsed() / 1e9;
    std::printf("live:   %.0f lines/s of 4 values for %.1f s: longest stall %.1f ms, "
                "%.1f redraws/s, peak memory %.0f MB\n",
                sent / seconds, seconds, stalls.worstMs(), redraws / seconds, peakMemoryMB());
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ScriptedPrompts prompts;
    PlotWindow window(prompts);
    window.resize(900, 560);
    window.show();
    ingest(window);
    redrawCost(window);
    idle();
    live(window);
    return 0;
}
