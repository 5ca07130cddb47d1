// Connections of a session coming and going: client slots, the first-client options, the
// single-client server, the client limit, slow clients, errors, reconnection and pings.
#include "tests/redirector/session/DataPathTest.h"

#include "redirector/tools/PingCode.h"

#include <QDir>
#include <QTimer>

#include <arpa/inet.h>
#include <atomic>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Counts the entries of /proc/self/fd, one per open descriptor of this process, so any socket the
// session leaves open raises it.
int openDescriptors() {
    return static_cast<int>(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::System).size());
}

// A client whose receive window is small, so that what it does not read backs up quickly.
Endpoint narrowClient(std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // SO_RCVBUF is set before connect so the small window applies from the handshake on.
    const int window = 4096;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &window, sizeof window);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return Endpoint();
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    return Endpoint(fd);
}

// A client of ::1, IPv6 loopback; closed when the machine has none.
Endpoint ipv6LoopbackClient(std::uint16_t port) {
    const int fd = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in6 address{};
    address.sin6_family = AF_INET6;
    address.sin6_port = htons(port);
    address.sin6_addr = in6addr_loopback;
    // The fd check sits in the same condition so a machine without IPv6 sockets also yields a
    // closed Endpoint.
    if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        if (fd >= 0) ::close(fd);
        return Endpoint();
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    return Endpoint(fd);
}

QString clients(int count) {
    return QStringLiteral("TCP/IP Status: (%1)Connected").arg(count);
}

TEST_F(DataPathTest, NewClientTakesTheLowestFreeSlot) {
    frmDocument& w = *m_window;
    const std::uint16_t port = activateServer();
    Endpoint a = connectClient(port), b = connectClient(port), c = connectClient(port);
    EXPECT_EQ(tcpStatus(), clients(3));
    // Three clients give a highest index of 3, so client slots count from 1.
    EXPECT_EQ(w.HighestSocketIndex, 3);

    b.close(); // slot 2 leaves
    ASSERT_TRUE(waitUntil([&] { return w.ConnectedClients == 2; }));
    EXPECT_EQ(tcpStatus(), clients(2));
    // d takes the freed slot 2 rather than a fourth, so the highest index stays 3.
    Endpoint d = connectClient(port);
    EXPECT_EQ(tcpStatus(), clients(3));
    EXPECT_EQ(w.HighestSocketIndex, 3);
    EXPECT_TRUE(w.isConnected(2));

    // data from slot 2 now is the new client's
    ASSERT_TRUE(d.send("d"));
    EXPECT_EQ(m_device.master.receive(1), QByteArray("d"));
}

TEST_F(DataPathTest, FirstConnectedClientOptionsFollowTheLowestSlot) {
    frmDocument& w = *m_window;
    // Option 2 on both sides routes device data to, and accepts network data from, only the client
    // in the lowest occupied slot.
    w.ServerSerialOptions = 2;
    w.ServerTCPOptions = 2;
    const std::uint16_t port = activateServer();
    Endpoint one = connectClient(port), two = connectClient(port), three = connectClient(port);

    ASSERT_TRUE(m_device.master.send(ToNetwork));
    EXPECT_EQ(one.receive(ToNetwork.size()), ToNetwork);
    // Bytes from three must not reach the device, and the device's bytes must not reach two.
    ASSERT_TRUE(three.send("from three"));
    EXPECT_TRUE(staysQuiet(m_device.master));
    EXPECT_TRUE(staysQuiet(two));

    // With slot 1 gone, two holds the lowest slot and takes over both directions.
    one.close();
    ASSERT_TRUE(waitUntil([&] { return w.ConnectedClients == 2; }));
    ASSERT_TRUE(two.send("from two"));
    EXPECT_EQ(m_device.master.receive(8), QByteArray("from two"));
    ASSERT_TRUE(m_device.master.send(ToNetwork));
    EXPECT_EQ(two.receive(ToNetwork.size()), ToNetwork);
    EXPECT_TRUE(staysQuiet(three));
}

TEST_F(DataPathTest, SingleClientServerRefusesASecondUntilTheFirstLeaves) {
    frmDocument& w = *m_window;
    w.AllowMultiConnect = 0;
    const std::uint16_t port = activateServer();
    Endpoint first = connectClient(port);
    EXPECT_EQ(tcpStatus(), clients(1));
    Endpoint second = Endpoint::tcpConnect(port);
    // The system accepts the second connection and the session then ends it without counting it.
    EXPECT_TRUE(second.waitForEnd());
    EXPECT_EQ(w.ConnectedClients, 1);

    first.close();
    ASSERT_TRUE(waitUntil([&] { return w.ConnectedClients == 0; }));
    EXPECT_EQ(tcpStatus(), listeningStatus());
    Endpoint third = connectClient(port);
    // The next client takes slot 1 again.
    EXPECT_TRUE(w.isConnected(1));
}

TEST_F(DataPathTest, ManyClientsComeAndGoWithoutLeavingDescriptors) {
    constexpr int Clients = 200;
    frmDocument& w = *m_window;
    const std::uint16_t port = activateServer();
    const int before = openDescriptors();
    // The second round checks that freed slots are reused instead of new ones being added past
    // 200.
    for (int round = 0; round < 2; ++round) {
        std::vector<Endpoint> peers;
        for (int i = 0; i < Clients; ++i)
            peers.push_back(Endpoint::tcpConnect(port));
        ASSERT_TRUE(waitUntil([&] { return w.ConnectedClients == Clients; }));
        EXPECT_EQ(tcpStatus(), clients(Clients));
        peers.clear();
        ASSERT_TRUE(waitUntil([&] { return w.ConnectedClients == 0; }));
        EXPECT_EQ(tcpStatus(), listeningStatus());
    }
    // After two rounds of 200, any index above 200 would mean a slot was not reused.
    EXPECT_EQ(w.HighestSocketIndex, Clients); // the second round reused the slots
    // Polled rather than compared once, so every socket the session accepted must end up closed
    // again before it matches.
    EXPECT_TRUE(waitUntil([&] { return openDescriptors() == before; }))
        << openDescriptors() << " open, " << before << " before";
}

TEST_F(DataPathTest, ClientsBeyondTheLimitAreRefused) {
    rlimit limit{};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    // Each client costs two descriptors in this process, the test's end and the session's, plus 64
    // of headroom. The soft limit is raised when the hard limit allows it; otherwise the test is
    // skipped.
    const rlim_t needed = 2 * frmDocument::MaxClientSockets + 64;
    if (limit.rlim_cur < needed) {
        if (limit.rlim_max < needed) GTEST_SKIP() << "needs " << needed << " descriptors";
        limit.rlim_cur = needed;
        ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limit), 0);
    }
    frmDocument& w = *m_window;
    const std::uint16_t port = activateServer();
    std::vector<Endpoint> peers;
    for (int i = 0; i < frmDocument::MaxClientSockets; ++i)
        peers.push_back(Endpoint::tcpConnect(port));
    ASSERT_TRUE(waitUntil([&] { return w.ConnectedClients == frmDocument::MaxClientSockets; }));
    // One connection past MaxClientSockets is ended by the session, and neither the count nor the
    // highest slot moves.
    Endpoint refused = Endpoint::tcpConnect(port);
    EXPECT_TRUE(refused.waitForEnd());
    EXPECT_EQ(w.ConnectedClients, frmDocument::MaxClientSockets);
    EXPECT_EQ(w.HighestSocketIndex, frmDocument::MaxClientSockets);
}

TEST_F(DataPathTest, SlowClientIsClosedWhileTheOthersKeepUp) {
    // 16 MB is far more than the 4096-byte window of the slow client can absorb, so it backs up
    // while the data flows.
    constexpr int Total = 16 * 1024 * 1024;
    frmDocument& w = *m_window;
    GlobalSettings::shared().LogErrors = 1;
    const std::uint16_t port = activateServer();
    Endpoint fast = connectClient(port);
    Endpoint slow = narrowClient(port); // never reads
    ASSERT_TRUE(waitUntil([&] { return w.ConnectedClients == 2; }));
    const QByteArray data = patternBytes(Total);
    QByteArray got;
    qsizetype sent = 0;
    // Each pass writes up to 64 KB into the device and reads what reached fast, for at most 60
    // seconds. Passing needs all 16 MB at fast in order while slow, which never reads, is closed.
    const bool done = waitUntil(
        [&] {
            const ssize_t n = ::write(m_device.master.fd(), data.constData() + sent,
                                      std::min<qsizetype>(64 * 1024, Total - sent));
            if (n > 0) sent += n;
            char buffer[64 * 1024];
            const ssize_t r = ::read(fast.fd(), buffer, sizeof buffer);
            if (r > 0) got.append(buffer, r);
            return got.size() == Total;
        },
        60000);
    EXPECT_TRUE(done) << got.size();
    EXPECT_TRUE(got == data);
    EXPECT_TRUE(slow.waitForEnd());
    EXPECT_EQ(w.ConnectedClients, 1);
    ASSERT_FALSE(logLines().isEmpty());
    // The slow client's closing must be the first line logged.
    EXPECT_TRUE(logLines().first().startsWith(QStringLiteral("Velmar Error: Client too slow, ")));
}

TEST_F(DataPathTest, SocketErrorsAboveTenThousandCloseUpTo32767) {
    const struct {
        qint16 number;
        bool closes;
    } cases[] = {{10000, false}, {10054, true}, {-3000, false}}; // -3000: 62536 as 16 bits
    frmDocument& w = *m_window;
    GlobalSettings::shared().LogErrors = 1;
    for (const auto& c : cases) {
        Endpoint peer = activateClient();
        // The handler is called directly for socket 0, the connection of the client session.
        w.Winsock1_Error(0, c.number, QStringLiteral("failure %1").arg(c.number));
        EXPECT_EQ(w.isConnected(0), !c.closes) << c.number;
        EXPECT_EQ(w.Timer1->isActive(), c.closes);
        EXPECT_EQ(tcpStatus(), c.closes ? QStringLiteral("TCP/IP Status: Closed")
                                        : QStringLiteral("TCP/IP Status: Error"));
        EXPECT_TRUE(logLines().last().startsWith(
            QStringLiteral("Velmar Error: failure %1, ").arg(c.number)));
        // Deactivates so the next case starts from a fresh client session.
        w.Command1_Click();
    }
}

TEST_F(DataPathTest, ClientReconnectsEveryFiveSecondsAfterThePeerCloses) {
    frmDocument& w = *m_window;
    GlobalSettings::shared().LogErrors = 1;
    Endpoint peer = activateClient();
    peer.close();
    ASSERT_TRUE(waitUntil([&] { return tcpStatus() == QStringLiteral("TCP/IP Status: Closed"); }));
    EXPECT_TRUE(w.Timer1->isActive());
    EXPECT_EQ(w.Timer1->interval(), 5000);

    // an attempt that fails at once is shown, logged, and tried again later
    const QString port = w.PortNumber->text();
    // 99999 does not fit a 16-bit port, so the attempt fails at once rather than through a later
    // error event.
    w.PortNumber->setText(QStringLiteral("99999"));
    w.Timer1_Timer();
    EXPECT_TRUE(tcpStatus().startsWith(QStringLiteral("TCP/IP Status: Error - ")));
    EXPECT_EQ(logLines().size(), 1);
    // A remote port of 0 shows no attempt was left standing.
    EXPECT_EQ(w.Winsock1[0].remotePort(), 0);
    EXPECT_TRUE(w.Timer1->isActive());

    w.PortNumber->setText(port);
    w.Timer1_Timer();
    EXPECT_EQ(tcpStatus(), QStringLiteral("TCP/IP Status: Connecting..."));
    Endpoint again = m_listener.acceptConnection();
    ASSERT_TRUE(
        waitUntil([&] { return tcpStatus() == QStringLiteral("TCP/IP Status: Connected"); }));
    // A successful connection stops the reconnection timer.
    EXPECT_FALSE(w.Timer1->isActive());
}

TEST_F(DataPathTest, FailedPingClosesThePeerWithoutHoldingUpTheSession) {
    frmDocument& w = *m_window;
    GlobalSettings& settings = GlobalSettings::shared();
    settings.LogErrors = 1;
    settings.PingEnabled = 1;
    settings.PingFrequency = 0; // every 91 ticks
    std::atomic<int> pings{0};
    w.setPingRoutine([&](const QString& address, int) {
        ++pings;
        return address == QStringLiteral("127.0.0.1") ? IpStatus::RequestTimedOut : 0;
    });
    const std::uint16_t port = activateServer();
    Endpoint client = connectClient(port);
    // With the timer stopped, only the test's calls advance the ticks.
    w.Timer2->stop();
    for (int tick = 1; tick < 91; ++tick)
        w.Timer2_Timer();
    EXPECT_EQ(frmDocument::PingTicks, 90);
    // Data from the client resets the shared PingTicks to 0, so the earlier 90 ticks count for
    // nothing.
    ASSERT_TRUE(client.send("x")); // data postpones the pings
    ASSERT_TRUE(waitUntil([&] { return frmDocument::PingTicks == 0; }));
    // 91 fresh ticks reach the interval once. That brings one ping, which times out and closes the
    // client, and PingTicks starts again at 0.
    for (int tick = 1; tick <= 91; ++tick)
        w.Timer2_Timer();
    EXPECT_EQ(frmDocument::PingTicks, 0);
    ASSERT_TRUE(waitUntil([&] { return w.ConnectedClients == 0; }));
    // Exactly one ping shows the count restarted after the data and did not fire twice.
    EXPECT_EQ(pings, 1);
    EXPECT_TRUE(client.waitForEnd());
    EXPECT_EQ(tcpStatus(), listeningStatus());
    ASSERT_EQ(logLines().size(), 1);
    EXPECT_TRUE(logLines().first().startsWith(QStringLiteral(
        "Velmar Error: Ping Failed - Ping Result = 11010   [IP Request Timed Out], ")));
}

TEST_F(DataPathTest, EveryInterfaceServersAreReachedOnLoopback) {
    frmDocument& w = *m_window;
    for (const char* any : {"0.0.0.0", "::"}) {
        SCOPED_TRACE(any);
        // Both wildcard addresses must be offered in the LocalIP list.
        EXPECT_GE(w.LocalIP->findText(QString::fromLatin1(any)), 0);
        w.TCPOption[1]->setChecked(true);
        w.LocalIP->setEditText(QString::fromLatin1(any));
        w.PortNumber->setText(QStringLiteral("0"));
        w.Command1_Click();
        ASSERT_TRUE(w.isActive()) << tcpStatus().toStdString();
        // Port 0 lets the system choose, and the listener's local port shows which port it chose.
        const auto port = static_cast<std::uint16_t>(w.Winsock1[0].localPort());

        Endpoint v4 = connectClient(port);
        // An IPv4 client of "::" is named by its IPv4 address.
        EXPECT_EQ(w.counters().clients.rbegin()->second.address, "127.0.0.1");
        ASSERT_TRUE(m_device.master.send(ToNetwork));
        EXPECT_EQ(v4.receive(ToNetwork.size()), ToNetwork);
        Endpoint v6 = ipv6LoopbackClient(port);
        if (QByteArray(any) == "::" && v6.isOpen()) {
            ASSERT_TRUE(waitUntil([&] { return w.ConnectedClients == 2; }));
            EXPECT_EQ(w.counters().clients.rbegin()->second.address, "::1");
            ASSERT_TRUE(v6.send(ToSerial));
            EXPECT_EQ(m_device.master.receive(ToSerial.size()), ToSerial);
        } else if (QByteArray(any) == "0.0.0.0") {
            EXPECT_FALSE(v6.isOpen()); // IPv4 only
        }
        w.Command1_Click();
        ASSERT_FALSE(w.isActive());
    }
}

TEST_F(DataPathTest, UdpCannotListenOnEveryIPv6Address) {
    m_window->chkUDP->setChecked(true);
    m_window->TCPOption[1]->setChecked(true);
    m_window->LocalIP->setEditText(QStringLiteral("::"));
    m_window->PortNumber->setText(QStringLiteral("0"));
    // Activating UDP on the IPv6 wildcard fails, and the status line carries the system's error
    // text.
    m_window->Command1_Click();
    EXPECT_FALSE(m_window->isActive());
    EXPECT_TRUE(tcpStatus().contains(QStringLiteral("Address family not supported")))
        << tcpStatus().toStdString();
}

} // namespace
