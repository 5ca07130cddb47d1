// A session's virtual port COM7 opened and closed by a program the test plays, against a
// loopback TCP peer.
#include "tests/redirector/session/DataPathTest.h"

#include <gtest/gtest.h>

namespace {

// Runs a client session on virtual COM7, where this test's own code plays the program that opens
// and closes the port.
class VirtualPortDataTest : public DataPathTest {
protected:
    // An active TCP client session on virtual COM7 whose peer listens on loopback.
    void activate(std::int16_t connectOnOpen) {
        // The listener is made first so that its port can go into the PortNumber box the session
        // connects to.
        m_listener = Endpoint::tcpListener();
        // At 1 the session waits for a program to open COM7 before it connects; at 0 it connects
        // as soon as it is activated.
        m_window->ConnectOnVirtualOpen = connectOnOpen;
        m_window->chkVPort->setChecked(true);
        m_window->Combo2->setCurrentIndex(7);
        m_window->IPAddress->setText(QStringLiteral("127.0.0.1"));
        m_window->PortNumber->setText(QString::number(m_listener.localPort()));
        m_window->Command1_Click();
        ASSERT_TRUE(m_window->isActive());
    }
    Endpoint openPort() { return Endpoint::openDevice(linkPath(7)); }
};

TEST_F(VirtualPortDataTest, ConnectionFollowsTheApplicationOpeningThePort) {
    frmDocument& w = *m_window;
    // The status is preset so that finding it unchanged after activation shows that no connection
    // attempt was made yet.
    w.StatusBar1[1]->setText(QStringLiteral("TCP/IP Status:"));
    activate(1);
    EXPECT_EQ(comStatus(), QStringLiteral("Virtual Port COM7 created"));
    EXPECT_EQ(tcpStatus(), QStringLiteral("TCP/IP Status:"));
    EXPECT_FALSE(w.isConnected(0));

    // Two rounds show that after the program closes the port, opening it again connects once more.
    for (int round = 0; round < 2; ++round) {
        Endpoint application = openPort();
        ASSERT_TRUE(application.isOpen());
        Endpoint peer = m_listener.acceptConnection();
        ASSERT_TRUE(peer.isOpen()) << round;
        ASSERT_TRUE(
            waitUntil([&] { return tcpStatus() == QStringLiteral("TCP/IP Status: Connected"); }));
        ASSERT_TRUE(application.send(ToNetwork));
        EXPECT_EQ(peer.receive(ToNetwork.size()), ToNetwork);
        ASSERT_TRUE(peer.send(ToSerial));
        EXPECT_EQ(application.receive(ToSerial.size()), ToSerial);

        // Closing the program's end of the port closes the TCP connection, and Timer1 stays off,
        // so no reconnection follows.
        application.close();
        EXPECT_TRUE(peer.waitForEnd());
        EXPECT_EQ(tcpStatus(), QStringLiteral("TCP/IP Status: Closed"));
        EXPECT_FALSE(w.Timer1->isActive()); // the session closed it: no reconnection
    }
}

TEST_F(VirtualPortDataTest, NetworkDataWaitsForTheApplicationOnlyWhenBuffering) {
    frmDocument& w = *m_window;
    activate(0); // connected from the start
    Endpoint peer = m_listener.acceptConnection();
    ASSERT_TRUE(waitUntil([&] { return w.isConnected(0); }));

    // With BufferSerData off, data arriving while no program holds the port is thrown away rather
    // than queued.
    ASSERT_TRUE(peer.send("dropped"));
    pumpEvents(150);
    EXPECT_EQ(w.SerialOutBuffer.Count, 0);

    w.BufferSerData->setChecked(true);
    ASSERT_TRUE(peer.send("kept"));
    // With buffering on, the 4 bytes of "kept" wait in SerialOutBuffer across ticks and are the
    // first thing the program reads.
    ASSERT_TRUE(waitUntil([&] { return w.SerialOutBuffer.Count == 4; }));
    pumpEvents(150); // ticks pass; the data stays
    EXPECT_EQ(w.SerialOutBuffer.Count, 4);
    Endpoint application = openPort();
    EXPECT_EQ(application.receive(4), QByteArray("kept"));
}

TEST_F(VirtualPortDataTest, NoOutputToTcpIpDiscardsWhatTheApplicationWrites) {
    frmDocument& w = *m_window;
    // With ClientOptions at 2, what the program writes reaches neither the peer nor the virtual
    // port's queue or MyBuffer.
    w.ClientOptions = 2;
    activate(0);
    Endpoint peer = m_listener.acceptConnection();
    Endpoint application = openPort();
    ASSERT_TRUE(application.send(ToNetwork));
    EXPECT_TRUE(staysQuiet(peer));
    EXPECT_EQ(w.VSPort1.waitingCount() + w.MyBuffer.Count, 0);
}

} // namespace
