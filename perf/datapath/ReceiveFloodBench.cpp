// A receive flood into each pane: 50 MB pushed by a plain sender over TCP loopback into the
// network pane and through a pseudo-terminal into the serial pane, with hexadecimal display on
// and off. Prints the rate at which the data was counted and shown, the peak memory and the
// longest stall of the event loop (the worst lateness of a 10 ms timer). Each case runs in a
// process of its own so that the peak memory is that case's. The "-unbounded" case lifts the
// receive box's limit on the text it keeps, for comparison. The "dump" cases show the network
// pane's data in the hex dump view as frames of 64 bytes (each line a frame) with time stamps,
// the last one with the pane's plot open on lines of four numbers; their rate is set beside the
// hexadecimal view's.
#include "BenchWindow.h"

#include "bench/net/cmSocket.h"
#include "bench/serial/Qxcommdevice.h"
#include "bench/ui/ReceiveBox.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QMap>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QTextDocument>

#include <arpa/inet.h>
#include <cstdio>
#include <limits>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr qsizetype FloodBytes = 50LL * 1000 * 1000;

int connectTo(std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    return fd;
}

// Lines of four numbers, 64 bytes each with the line feed.
QByteArray numberLines(qsizetype count) {
    QByteArray bytes;
    bytes.reserve(count + 64);
    char line[80];
    for (int i = 0; bytes.size() < count; ++i) {
        const int n =
            std::snprintf(line, sizeof line, "%015d,%015d,%015d,%015d\n", i, i % 100, -i, 2 * i);
        bytes.append(line, n);
    }
    bytes.truncate(count);
    return bytes;
}

// Frames of a line each, time-stamped, in the dump view.
void showDumpFrames(TFormNet& form) {
    for (const char* item : {"MN_FrameGrouping", "MN_FrameGap0", "MN_FrameLineEnd"})
        form.findChild<QAction*>(QString::fromLatin1(item))->trigger();
    form.MN_ShowTimeStamps->trigger();
    form.CheckBox_ReceiveShowDump->setChecked(true);
}

int runCase(const QString& name) {
    const bool serial = name.startsWith(QLatin1String("serial"));
    const bool unbounded = name.endsWith(QLatin1String("-unbounded"));
    const bool hex = name.contains(QLatin1String("-hex"));
    const bool dump = name.contains(QLatin1String("-dump"));
    const bool plot = name.endsWith(QLatin1String("-plot"));
    BenchWindow bench;
    TFormNet& form = *bench.form;
    form.CheckBox_ReceiveShowHex->setChecked(hex);
    form.CheckBox_ReceiveShowHex_L->setChecked(hex);
    if (dump) showDumpFrames(form);
    if (plot) form.MN_PlotNet->trigger();
    const QByteArray data = plot ? numberLines(FloodBytes) : textBytes(FloodBytes);

    int fd = -1;
    if (serial) {
        fd = bench.openSerial();
    } else {
        const std::uint16_t port = bench.listen();
        fd = connectTo(port);
    }
    if (fd < 0) {
        std::printf("%-22s could not open its transport\n", qPrintable(name));
        return 1;
    }
    StallMeter stalls;
    QElapsedTimer clock;
    clock.start();
    std::thread sender([&] { writeAll(fd, data.constData(), data.size()); });
    const std::int32_t& counted = serial ? form.SerialRecvCount : form.NetRecvCount;
    // Shown: everything counted, and the box has stopped changing.
    QPlainTextEdit* box = serial ? form.TextRecv_L : form.TextRecv;
    if (unbounded)
        box->findChild<ReceiveBox*>()->setMaxChars(std::numeric_limits<qsizetype>::max());
    // A full box trimmed back to the size it had has still changed: its last change is the end.
    qint64 changedAt = 0;
    QObject::connect(box->document(), &QTextDocument::contentsChanged,
                     [&] { changedAt = clock.nsecsElapsed(); });
    const bool all = runUntil(
        [&] { return counted >= FloodBytes && clock.nsecsElapsed() - changedAt > 300'000'000; },
        600000);
    const double seconds = changedAt / 1e9;
    sender.join();
    if (!serial) ::close(fd);
    std::printf("%-22s %s: %.1f MB in %.2f s = %6.1f MB/s shown, %lld characters in the box, "
                "peak memory %.0f MB, longest stall %.1f ms\n",
                qPrintable(name), all ? "complete" : "INCOMPLETE", counted / 1e6, seconds,
                counted / 1e6 / seconds, static_cast<long long>(box->document()->characterCount()),
                peakMemoryMB(), stalls.worstMs());
    return all ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc > 1) {
        QApplication app(argc, argv);
        return runCase(QString::fromLocal8Bit(argv[1]));
    }
    int failures = 0;
    QMap<QString, double> rates;
    const QRegularExpression rate(QStringLiteral(R"(= +([0-9.]+) MB/s)"));
    for (const char* name : {"network-text", "network-hex", "network-hex-unbounded", "network-dump",
                             "network-dump-plot", "serial-text", "serial-hex"}) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QString::fromLocal8Bit(argv[0]), {QString::fromLatin1(name)});
        child.waitForFinished(-1);
        const QByteArray report = child.readAllStandardOutput();
        std::fputs(report.constData(), stdout);
        std::fflush(stdout);
        rates[QString::fromLatin1(name)] =
            rate.match(QString::fromUtf8(report)).captured(1).toDouble();
        failures += child.exitCode() != 0;
    }
    const double hexRate = rates.value(QStringLiteral("network-hex"));
    for (const char* name : {"network-dump", "network-dump-plot"})
        if (hexRate > 0)
            std::printf("%-22s %.2f of the hexadecimal view's rate\n", name,
                        rates.value(QString::fromLatin1(name)) / hexRate);
    return failures;
}
