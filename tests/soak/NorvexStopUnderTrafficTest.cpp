// The stop signal reaching the real program while its sessions carry bytes both ways: the
// session file comes out whole, every session in it saved active, and the program is gone
// within seconds.
#include "platform/ProfileFile.h"
#include "tests/redirector/shell/NorvexProcessTest.h"
#include "tests/soak/ProcessMeter.h"

#include <QElapsedTimer>
#include <QFileInfo>

#include <csignal>
#include <vector>

namespace {

// A far end the test keeps busy: it writes a little and reads all it can, never blocking.
struct BusyEnd {
    Endpoint end;
    qint64 sent = 0;
    qint64 received = 0;

    void exchange(const QByteArray& block) {
        const ssize_t n = ::write(end.fd(), block.constData(), std::size_t(block.size()));
        if (n > 0) sent += n;
        char buffer[16 * 1024];
        for (ssize_t got; (got = ::read(end.fd(), buffer, sizeof buffer)) > 0;)
            received += got;
    }
};

Endpoint connectWhenListening(std::uint16_t port) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 5000) {
        Endpoint client = Endpoint::tcpConnect(port);
        if (client.isOpen()) return client;
        ::usleep(20 * 1000);
    }
    return Endpoint();
}

using NorvexStopUnderTraffic = NorvexProcessTest;

TEST_F(NorvexStopUnderTraffic, SigtermUnderTrafficSavesEverySessionActive) {
    // Two servers (a virtual COM4 and a pseudo-terminal as COM5) and a client session on a
    // pseudo-terminal as COM3, all saved active.
    PseudoTerminal com3, com5;
    ASSERT_TRUE(com3.linkAs(dir(), 3));
    ASSERT_TRUE(com5.linkAs(dir(), 5));
    Endpoint listener = Endpoint::tcpListener();
    const std::uint16_t port4 = closedTcpPort(), port5 = closedTcpPort();
    const QByteArray sessions =
        QStringLiteral("[Velmar]\nNumSessions=3\n"
                       "[Session1]\nConnector=4\nCreateVirtualPort=1\nTCPOption=1\n"
                       "LocalIP=127.0.0.1\nPortNumber=%1\nAutoActivate=1\n"
                       "[Session2]\nConnector=3\nTCPOption=0\nIPAddress=127.0.0.1\n"
                       "PortNumber=%2\nAutoActivate=1\n"
                       "[Session3]\nConnector=5\nTCPOption=1\nLocalIP=127.0.0.1\n"
                       "PortNumber=%3\nAutoActivate=1\n")
            .arg(port4)
            .arg(listener.localPort())
            .arg(port5)
            .toLatin1();
    writeFile(path("state/default.vmr"), sessions);
    listenAsServiceManager();
    // The program's sockets close under the test's writes as it stops.
    const auto previousPipeAction = std::signal(SIGPIPE, SIG_IGN);
    QProcess norvex;
    start(norvex);
    ASSERT_EQ(nextNotification(10000), QByteArray("READY=1"));

    std::vector<BusyEnd> ends;
    ends.push_back({Endpoint::openDevice(linkPath(4))});
    ends.push_back({connectWhenListening(port4)});
    ends.push_back({std::move(com3.master)});
    ends.push_back({listener.acceptConnection()});
    ends.push_back({std::move(com5.master)});
    ends.push_back({connectWhenListening(port5)});
    for (const BusyEnd& end : ends)
        ASSERT_TRUE(end.end.isOpen());

    const QByteArray block = patternBytes(4096);
    const auto exchangeFor = [&](int ms) {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms && norvex.state() != QProcess::NotRunning) {
            for (BusyEnd& end : ends)
                end.exchange(block);
            norvex.waitForFinished(1);
        }
    };
    exchangeFor(1500);
    qint64 received = 0;
    for (std::size_t i = 0; i < ends.size(); ++i) {
        EXPECT_GT(ends[i].received, 0) << "end " << i << " gets bytes through its session";
        received += ends[i].received;
    }

    QElapsedTimer stopping;
    stopping.start();
    ::kill(pid_t(norvex.processId()), SIGTERM);
    exchangeFor(5000);
    const qint64 stopMs = stopping.elapsed();
    std::signal(SIGPIPE, previousPipeAction);
    recordFigure("sigterm_to_exit_ms", QString::number(stopMs));
    recordFigure("sigterm_bytes_received", QString::number(received));
    ASSERT_EQ(norvex.state(), QProcess::NotRunning) << "still running 5 s after SIGTERM";
    EXPECT_EQ(norvex.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(norvex.exitCode(), 0);

    const ProfileFile saved(path("state/default.vmr"));
    EXPECT_EQ(saved.readInt("Velmar", "NumSessions", -1), 3);
    const struct {
        const char* section;
        int connector, role, port;
    } expected[] = {{"Session1", 4, 1, port4},
                    {"Session2", 3, 0, listener.localPort()},
                    {"Session3", 5, 1, port5}};
    for (const auto& e : expected) {
        SCOPED_TRACE(e.section);
        EXPECT_EQ(saved.readInt(e.section, "Connector", -1), e.connector);
        EXPECT_EQ(saved.readInt(e.section, "TCPOption", -1), e.role);
        EXPECT_EQ(saved.readInt(e.section, "PortNumber", -1), e.port);
        EXPECT_EQ(saved.readInt(e.section, "AutoActivate", -1), 1);
    }
    EXPECT_EQ(QDir(path("state")).entryList(QDir::Files), QStringList("default.vmr"));
    EXPECT_FALSE(QFileInfo(linkPath(4)).exists()); // the virtual port went with the program
}

} // namespace
