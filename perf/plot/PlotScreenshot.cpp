// Draws the picture of the plot window for the user guide: a heater run as a device might print
// it (labelled values, ten lines a second for a minute), the cursor resting on one point.
// PlotScreenshot <picture.png>; runs on the offscreen platform.
#include "bench/plot/PlotWindow.h"
#include "platform/ScriptedPrompts.h"

#include <QApplication>
#include <QChart>
#include <QLineSeries>
#include <QMouseEvent>

#include <cmath>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: PlotScreenshot <picture.png>\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ScriptedPrompts prompts;
    PlotWindow window(prompts);
    window.resize(900, 520);
    window.show();

    const auto start = PlotWindow::Clock::now();
    double temp = 20;
    for (int i = 0; i < 600; ++i) {
        const double t = i / 10.0;
        const double setpoint = t < 20 ? 22 : 28;
        const double heater = std::clamp((setpoint - temp) * 25, 0.0, 100.0);
        temp += (heater / 100 * 0.9 - (temp - 18) * 0.02) * 0.1 + 0.01 * std::sin(i * 1.7);
        const double hum = 48 - (temp - 20) * 1.2 + 0.6 * std::sin(t / 3);
        const QByteArray line = "setpoint=" + QByteArray::number(setpoint, 'f', 1) +
                                " temp: " + QByteArray::number(temp, 'f', 2) +
                                " hum=" + QByteArray::number(hum, 'f', 1) +
                                " heater=" + QByteArray::number(heater, 'f', 0) + "\r\n";
        // Cut each line in two, as chunks of a serial port would arrive.
        const auto arrival = start + std::chrono::milliseconds(i * 100);
        window.addText(line.left(11), arrival);
        window.addText(line.mid(11), arrival);
    }
    window.redrawNow();
    QCoreApplication::processEvents();

    // The cursor rests on the temperature 24 s in, on its way to the new setpoint.
    auto* temp24 = qobject_cast<QLineSeries*>(window.chart()->series().at(2));
    const QPointF point = temp24->at(240);
    PlotChartView* view = window.chartView();
    const QPoint at = view->mapFromScene(window.chart()->mapToScene(
                          window.chart()->mapToPosition(point, temp24))) +
                      QPoint(3, -2);
    QMouseEvent move(QEvent::MouseMove, at, view->viewport()->mapToGlobal(at), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view->viewport(), &move);
    QCoreApplication::processEvents();

    if (!window.grab().save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "could not write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
