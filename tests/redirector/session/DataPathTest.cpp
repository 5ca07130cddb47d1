// Bytes both ways between a pseudo-terminal as COM3 and loopback peers: routing options,
// transmit modes, buffering while disconnected, UDP, the indicators, and no loss under flow
// control.
#include "tests/redirector/session/DataPathTest.h"

#include <QLabel>
#include <QTimer>

#include <algorithm>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// Raw write and read sizes for the bulk tests. Reads are smaller than writes, so the far ends
// drain slowly.
constexpr std::size_t WriteChunk = 64 * 1024;
constexpr std::size_t ReadChunk = 4 * 1024;

// A lamp counts as red only when its style sheet names pure red; any other colour counts as not
// red.
bool isRed(const QLabel* lamp) {
    return lamp->styleSheet().contains(QStringLiteral("rgb(255, 0, 0)"));
}

TEST_F(DataPathTest, RoutingOptionsDecideWhatPassesEachWay) {
    // In each row, one option moves off 0 and names the direction that then stops. The rows with
    // all options at 0 pass both ways in both modes.
    const struct {
        bool server;
        std::int16_t serverSerial, serverTcp, client;
        bool toNetwork, toSerial;
    } cases[] = {
        {false, 0, 0, 0, true, true},  {false, 0, 0, 1, true, false}, // no output to serial
        {false, 0, 0, 2, false, true},                                // no output to TCP/IP
        {true, 0, 0, 0, true, true},   {true, 1, 0, 0, false, true},  // serial data ignored
        {true, 0, 1, 0, true, false},                                 // client data ignored
    };
    frmDocument& w = *m_window;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.server << c.serverSerial << c.serverTcp << c.client);
        w.ServerSerialOptions = c.serverSerial;
        w.ServerTCPOptions = c.serverTcp;
        w.ClientOptions = c.client;
        // Server rows connect one client to a new server, and client rows connect to a new
        // loopback listener.
        Endpoint peer = c.server ? connectClient(activateServer()) : activateClient();

        ASSERT_TRUE(m_device.master.send(ToNetwork));
        if (c.toNetwork)
            EXPECT_EQ(peer.receive(ToNetwork.size()), ToNetwork);
        else
            EXPECT_TRUE(staysQuiet(peer));
        ASSERT_TRUE(peer.send(ToSerial));
        if (c.toSerial)
            EXPECT_EQ(m_device.master.receive(ToSerial.size()), ToSerial);
        else
            EXPECT_TRUE(staysQuiet(m_device.master));
        // Nothing may be left waiting in either buffer, whether the bytes were passed or dropped.
        EXPECT_EQ(w.MyBuffer.Count + w.SerialOutBuffer.Count, 0);

        w.Command1_Click();
        ASSERT_FALSE(w.isActive());
        // Deactivating and then selecting TCPOption[0] puts the mode back to client, since
        // activateServer chose option 1.
        w.TCPOption[0]->setChecked(true);
    }
}

TEST_F(DataPathTest, TimedTransmissionSendsWholePacketsAtOnceAndTheRestWhenIdle) {
    // With WaitForCr checked, the 2500 bytes go out at once as whole packets of packetSize and the
    // rest waits for the idle flush. A timeout of 150 flushes on the fourth tick, while 0 or
    // unreadable text flushes on the first.
    const struct {
        int packetSize;
        const char* timeout;
        int atOnce;    // of 2500 bytes
        int flushTick; // the tick that sends the rest
    } cases[] = {
        {1000, "150", 2000, 4},
        {1000, "0", 2000, 1},
        {1000, "abc", 2000, 1},
        {0, "0", 2000, 1}, // a packet size below 1 counts as 2000
    };
    frmDocument& w = *m_window;
    Endpoint peer = activateClient();
    w.Timer2->stop(); // the test ticks
    w.WaitForCr->setChecked(true);
    const QByteArray data = patternBytes(2500);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.timeout);
        GlobalSettings::shared().PacketSize = c.packetSize;
        w.txtTimeoutValue->setText(QString::fromLatin1(c.timeout));
        ASSERT_TRUE(m_device.master.send(data));
        EXPECT_EQ(peer.receive(c.atOnce), data.left(c.atOnce));
        // The remainder is awaited in MyBuffer because the device's bytes reach the session
        // asynchronously.
        EXPECT_TRUE(waitUntil([&] { return w.MyBuffer.Count == 2500 - c.atOnce; }));
        // Ticks before flushTick must leave the remainder untouched.
        for (int tick = 1; tick < c.flushTick; ++tick) {
            w.Timer2_Timer();
            EXPECT_EQ(w.MyBuffer.Count, 2500 - c.atOnce);
        }
        w.Timer2_Timer();
        EXPECT_EQ(w.MyBuffer.Count, 0);
        EXPECT_EQ(peer.receive(2500 - c.atOnce), data.mid(c.atOnce));
    }
}

TEST_F(DataPathTest, ImmediateTransmissionSendsWhateverArrivesWithoutWaitingForATick) {
    GlobalSettings::shared().PacketSize = 1000;
    frmDocument& w = *m_window;
    w.Combo1[5]->setCurrentIndex(5); // 65536 bytes each way: more than the port takes at once
    Endpoint peer = activateClient();
    w.Timer2->stop();
    const QByteArray data = patternBytes(2500);
    ASSERT_TRUE(m_device.master.send(data));
    // All 2500 arrive without a single tick, so no partial packet is held back.
    EXPECT_EQ(peer.receive(data.size()), data);
    EXPECT_EQ(w.MyBuffer.Count, 0);
    // and network data goes straight on to the port, also far more than the buffers hold
    const QByteArray bulk = patternBytes(1024 * 1024);
    QByteArray got;
    qsizetype sent = 0;
    // 1 MB goes to the peer in chunks of up to 64 KB while the device is drained with no wait on
    // each pass. The session must forward all of it, in order, despite its smaller buffers.
    EXPECT_TRUE(waitUntil([&] {
        const ssize_t n = ::write(peer.fd(), bulk.constData() + sent,
                                  std::min<qsizetype>(WriteChunk, bulk.size() - sent));
        if (n > 0) sent += n;
        got += m_device.master.receiveFor(0);
        return got.size() == bulk.size();
    })) << got.size();
    EXPECT_TRUE(got == bulk);
}

TEST_F(DataPathTest, SerialDataWaitsForTheConnectionOnlyWhenBuffering) {
    frmDocument& w = *m_window;
    Endpoint peer = activateClient();
    w.Timer2->stop();
    peer.close();
    // The peer closing puts the client session in Closed, with the reconnect timer running at 5
    // seconds.
    ASSERT_TRUE(waitUntil([&] { return tcpStatus() == QStringLiteral("TCP/IP Status: Closed"); }));
    EXPECT_TRUE(w.Timer1->isActive());
    EXPECT_EQ(w.Timer1->interval(), 5000);

    // not buffering: dropped on arrival
    ASSERT_TRUE(m_device.master.send("lost"));
    pumpEvents(100);
    EXPECT_EQ(w.MyBuffer.Count, 0);
    // An input count of 0 shows the bytes were read from the port and thrown away, not left
    // unread.
    EXPECT_EQ(w.MSComm1.inputCount(), 0);

    // buffering: kept through any number of ticks
    w.BufferSerData->setChecked(true);
    ASSERT_TRUE(m_device.master.send("kept"));
    ASSERT_TRUE(waitUntil([&] { return w.MyBuffer.Count == 4; }));
    for (int tick = 0; tick < 10; ++tick)
        w.Timer2_Timer();
    EXPECT_EQ(w.MyBuffer.Count, 4);
    // Ten ticks pass at least one flush point, and the 4 bytes survive it while buffering is on.
    EXPECT_LT(w.IdleTicks, 4); // counted up to the flush point and started again

    // left in the buffer when buffering is switched off: the next flush drops it
    w.BufferSerData->setChecked(false);
    for (int tick = 0; tick < 4; ++tick)
        w.Timer2_Timer();
    EXPECT_EQ(w.MyBuffer.Count, 0);

    w.BufferSerData->setChecked(true);
    ASSERT_TRUE(m_device.master.send("kept"));
    ASSERT_TRUE(waitUntil([&] { return w.MyBuffer.Count == 4; }));
    // Called directly instead of waiting out the 5 seconds.
    w.Timer1_Timer(); // the reconnection
    EXPECT_EQ(tcpStatus(), QStringLiteral("TCP/IP Status: Connecting..."));
    Endpoint again = m_listener.acceptConnection();
    ASSERT_TRUE(
        waitUntil([&] { return tcpStatus() == QStringLiteral("TCP/IP Status: Connected"); }));
    EXPECT_FALSE(w.Timer1->isActive());
    // Once connected, the next flush within four ticks sends the kept bytes to the new peer.
    for (int tick = 0; tick < 4; ++tick)
        w.Timer2_Timer();
    EXPECT_EQ(again.receive(4), QByteArray("kept"));
}

TEST_F(DataPathTest, UdpServerAnswersWhoeverSpokeLast) {
    const std::uint16_t port = activateServer(true);
    Endpoint peer = Endpoint::udpSocket();
    // This datagram tells the server whom to answer, so the device's reply goes back to this peer.
    ASSERT_TRUE(peer.sendTo(ToSerial, port));
    EXPECT_EQ(m_device.master.receive(ToSerial.size()), ToSerial);
    ASSERT_TRUE(m_device.master.send(ToNetwork));
    EXPECT_EQ(peer.receiveDatagram(), ToNetwork);
}

TEST_F(DataPathTest, IndicatorsTurnRedOnActivityAndGreenOnTheThirdTick) {
    frmDocument& w = *m_window;
    Endpoint peer = activateClient();
    w.Timer2->stop();
    // Starting LedTicks at 0 makes the count to the third tick begin fresh.
    w.LedTicks = 0;
    ASSERT_TRUE(m_device.master.send(ToNetwork));
    ASSERT_TRUE(waitUntil([&] { return isRed(w.Shape1[0]); }));
    EXPECT_FALSE(isRed(w.Shape1[1]));
    ASSERT_TRUE(peer.send(ToSerial));
    ASSERT_TRUE(waitUntil([&] { return isRed(w.Shape1[1]); }));
    // The lamps stay red through two ticks; the third clears both and returns LedTicks to 0.
    w.Timer2_Timer();
    w.Timer2_Timer();
    EXPECT_TRUE(isRed(w.Shape1[0]) && isRed(w.Shape1[1]));
    w.Timer2_Timer();
    EXPECT_FALSE(isRed(w.Shape1[0]) || isRed(w.Shape1[1]));
    EXPECT_EQ(w.LedTicks, 0);
}

// 20 MB each way at once, while both far ends read slowly: every byte arrives, in order.
TEST_F(DataPathTest, FlowControlLosesNothingBetweenSlowEnds) {
    constexpr int Total = 20 * 1024 * 1024;
    const QByteArray up = patternBytes(Total);
    // The reverse of the upward data goes down, so bytes crossing between directions would show.
    QByteArray down = up;
    std::reverse(down.begin(), down.end());
    Endpoint peer = activateClient();

    QByteArray upGot, downGot;
    upGot.reserve(Total);
    downGot.reserve(Total);
    qsizetype upSent = 0, downSent = 0;
    const auto pushSome = [](int fd, const QByteArray& data, qsizetype& sent) {
        const std::size_t want = std::min<std::size_t>(WriteChunk, data.size() - sent);
        // When everything has been sent, want is 0 and the write is skipped. A failed or partial
        // write just leaves sent where it got to.
        const ssize_t n = want == 0 ? 0 : ::write(fd, data.constData() + sent, want);
        if (n > 0) sent += n;
    };
    const auto takeSome = [](int fd, QByteArray& got) {
        char buffer[ReadChunk];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) got.append(buffer, n);
    };
    // Each pass writes up to 64 KB into each end but reads at most 4 KB from each. Both far ends
    // fall behind, so the session must hold data back rather than drop it, within 100 seconds.
    const bool done = waitUntil(
        [&] {
            pushSome(m_device.master.fd(), up, upSent);
            pushSome(peer.fd(), down, downSent);
            takeSome(peer.fd(), upGot);
            takeSome(m_device.master.fd(), downGot);
            return upGot.size() == Total && downGot.size() == Total;
        },
        100000);
    EXPECT_TRUE(done) << upGot.size() << " up, " << downGot.size() << " down";
    EXPECT_TRUE(upGot == up);
    EXPECT_TRUE(downGot == down);
}

} // namespace
