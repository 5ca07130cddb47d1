// A session's counters, client list and trace file after known traffic from loopback peers and
// a pseudo-terminal standing in for the device.
#include "redirector/monitor/ClientListDialog.h"
#include "tests/redirector/session/DataPathTest.h"

#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Five bytes including CR and LF, so each count of 5 below is one copy of this line.
const QByteArray Line("ABC\r\n");

// Builds on DataPathTest, which supplies the window, the pseudo-terminal in m_device, and the
// helpers that activate sessions and connect loopback clients.
class SessionMonitorTest : public DataPathTest {
protected:
    void SetUp() override {
        DataPathTest::SetUp();
        GlobalSettings::shared().LogErrors = 1;
        // 2026-12-13T12:00:00.123 local time for every trace line.
        QDateTime when(QDate(2026, 12, 13), QTime(12, 0, 0, 123));
        // The monitor's clock always returns this one instant, so every trace line starts with the
        // same known timestamp that the trace test expects.
        const auto fixed = std::chrono::system_clock::time_point(
            std::chrono::milliseconds(when.toMSecsSinceEpoch()));
        m_window->monitor().setClock([fixed] { return fixed; });
    }
    const SessionCounters& counters() const { return m_window->counters(); }
    // The counters of the client that connected from `client`'s port.
    const ClientCounters* clientOf(const Endpoint& client) const {
        // Clients are matched by their local port, because every loopback client has the same
        // address. The result is nullptr once the client is no longer listed.
        for (const auto& [index, counted] : counters().clients)
            if (counted.port == client.localPort()) return &counted;
        return nullptr;
    }
    // Returns the key under which the client is counted, which the client list also stores as each
    // row's UserRole data; the result is -1 if the client is absent.
    int indexOf(const Endpoint& client) const {
        for (const auto& [index, counted] : counters().clients)
            if (counted.port == client.localPort()) return index;
        return -1;
    }
    // The file ends with a newline, so splitting leaves an empty last piece, which is dropped. A
    // file that cannot be opened gives an empty list.
    QStringList traceLines(const QString& name) const {
        QFile file(path(name));
        if (!file.open(QIODevice::ReadOnly)) return {};
        QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
        lines.removeLast();
        return lines;
    }
};

// Both clients get the device's 5 bytes, yet bytesToNetwork counts them once. The clients' 3 and 4
// bytes add up to 7 toward the serial side, while each client's counters keep only its own bytes.
TEST_F(SessionMonitorTest, ServerCountsSerialDataOnceAndEachClientsOwnBytes) {
    const std::uint16_t port = activateServer();
    Endpoint one = connectClient(port), two = connectClient(port);

    ASSERT_TRUE(m_device.master.send(Line));
    EXPECT_EQ(one.receive(Line.size()), Line);
    EXPECT_EQ(two.receive(Line.size()), Line);
    ASSERT_TRUE(one.send("123"));
    ASSERT_TRUE(two.send("4567"));
    // Both clients' bytes, 3 + 4 = 7, reach the device; their order is not checked.
    EXPECT_EQ(m_device.master.receive(7).size(), 7);

    EXPECT_EQ(counters().bytesToNetwork, 5u); // once, though two clients got it
    EXPECT_EQ(counters().bytesToSerial, 7u);
    ASSERT_NE(clientOf(one), nullptr);
    ASSERT_NE(clientOf(two), nullptr);
    EXPECT_EQ(clientOf(one)->address, "127.0.0.1");
    EXPECT_EQ(QList<quint64>({clientOf(one)->bytesToClient, clientOf(one)->bytesFromClient,
                              clientOf(two)->bytesToClient, clientOf(two)->bytesFromClient}),
              QList<quint64>({5, 3, 5, 4}));
    // Shows 5 B toward the network first and then 7 B toward the serial side, matching the two
    // counters.
    EXPECT_EQ(m_window->countersText(), QStringLiteral("\u21915 B \u21937 B"));

    // A client that leaves is no longer listed; a new activation starts from zero.
    one.close();
    ASSERT_TRUE(waitUntil([&] { return counters().clients.size() == 1; }));
    // The first click deactivates and the second activates again, which resets every counter and
    // the client list.
    m_window->Command1_Click();
    m_window->Command1_Click();
    EXPECT_EQ(counters().bytesToNetwork + counters().bytesToSerial, 0u);
    EXPECT_TRUE(counters().clients.empty());
}

TEST_F(SessionMonitorTest, ClientAndUdpSessionsCountBothWays) {
    Endpoint peer = activateClient();
    ASSERT_TRUE(m_device.master.send(ToNetwork));
    EXPECT_EQ(peer.receive(ToNetwork.size()), ToNetwork);
    ASSERT_TRUE(peer.send(ToSerial));
    EXPECT_EQ(m_device.master.receive(ToSerial.size()), ToSerial);
    EXPECT_EQ(counters().bytesToNetwork, quint64(ToNetwork.size()));
    EXPECT_EQ(counters().bytesToSerial, quint64(ToSerial.size()));
    // In client mode, the one listed entry is the server that was reached, and the bytes sent to
    // it count as bytesToClient.
    ASSERT_EQ(counters().clients.size(), 1u); // the server it reached
    EXPECT_EQ(counters().clients.begin()->second.bytesToClient, quint64(ToNetwork.size()));
    // Deactivates the client session before the same window is set up as a UDP server.
    m_window->Command1_Click();

    const std::uint16_t port = activateServer(true);
    Endpoint udp = Endpoint::udpSocket();
    // The datagram reaches the device, and the device's reply goes back to this sender.
    ASSERT_TRUE(udp.sendTo(ToSerial, port));
    EXPECT_EQ(m_device.master.receive(ToSerial.size()), ToSerial);
    ASSERT_TRUE(m_device.master.send(Line));
    EXPECT_EQ(udp.receiveDatagram(), Line);
    // Reactivation zeroed the counters, so only this round's bytes show.
    EXPECT_EQ(counters().bytesToNetwork, quint64(Line.size()));
    EXPECT_EQ(counters().bytesToSerial, quint64(ToSerial.size()));
}

TEST_F(SessionMonitorTest, TraceFileHasTheBlocksAndTheClientComingAndGoing) {
    // %n and %p become the session number and the port, giving trace-1-COM3.txt for session 1 on
    // COM3.
    m_window->txtTraceFile->setText(dir() + QStringLiteral("/trace-%n-%p.txt"));
    const std::uint16_t port = activateServer();
    Endpoint client = connectClient(port);
    const QString endpoint = QStringLiteral("127.0.0.1:%1").arg(client.localPort());
    ASSERT_TRUE(client.send(Line));
    EXPECT_EQ(m_device.master.receive(Line.size()), Line);
    ASSERT_TRUE(m_device.master.send(Line));
    EXPECT_EQ(client.receive(Line.size()), Line);
    client.close();
    // Waiting for the disconnect ensures its event line is in the file before the file is read.
    ASSERT_TRUE(waitUntil([&] { return m_window->ConnectedClients == 0; }));

    const QString at = QStringLiteral("2026-12-13T12:00:00.123 ");
    // Lines appear in the order things happened: connect, the client's block going N>S, the
    // device's block going S>N, then disconnect.
    EXPECT_EQ(
        traceLines(QStringLiteral("trace-1-COM3.txt")).join(u'\n').toStdString(),
        QStringList({at + "--- Client connected: " + endpoint,
                     at + "N>S 0000 41 42 43 0D 0A |ABC..|", at + "S>N 0000 41 42 43 0D 0A |ABC..|",
                     at + "--- Client disconnected: " + endpoint})
            .join(u'\n')
            .toStdString());
}

// The trace folder does not exist. Three blocks are written, yet the failure is logged only once,
// and data still flows both ways.
TEST_F(SessionMonitorTest, UnwritableTraceFileIsLoggedOnceAndDataStillFlows) {
    m_window->txtTraceFile->setText(dir() + QStringLiteral("/missing/trace.txt"));
    Endpoint peer = activateClient();
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(m_device.master.send(ToNetwork));
        EXPECT_EQ(peer.receive(ToNetwork.size()), ToNetwork);
    }
    ASSERT_TRUE(peer.send(ToSerial));
    EXPECT_EQ(m_device.master.receive(ToSerial.size()), ToSerial);
    EXPECT_EQ(logLines().filter(QStringLiteral("Trace file not written: ")).size(), 1)
        << logLines().join(u'\n').toStdString();
}

// Frame2_DblClick opens the client list, and the handler acts in place of a user. It selects the
// row whose UserRole data is one's index, presses Disconnect, and sees the count in the title drop
// from 2 to 1.
TEST_F(SessionMonitorTest, DisconnectInTheClientListClosesThatClientOnly) {
    const std::uint16_t port = activateServer();
    Endpoint one = connectClient(port), two = connectClient(port);
    const int index = indexOf(one);
    m_prompts.setNextModal([&](QDialog& dialog) {
        auto& list = dynamic_cast<ClientListDialog&>(dialog);
        EXPECT_EQ(list.windowTitle(), QStringLiteral("Connected Clients (2)"));
        EXPECT_EQ(list.clientList->topLevelItemCount(), 2);
        for (int row = 0; row < list.clientList->topLevelItemCount(); ++row)
            if (list.clientList->topLevelItem(row)->data(0, Qt::UserRole).toInt() == index)
                list.clientList->setCurrentItem(list.clientList->topLevelItem(row));
        list.disconnectButton->click();
        EXPECT_EQ(list.windowTitle(), QStringLiteral("Connected Clients (1)"));
        return 0;
    });
    m_window->Frame2_DblClick();

    // Only one's connection ends; two stays connected and still gets the device's data.
    EXPECT_TRUE(one.waitForEnd());
    EXPECT_EQ(m_window->ConnectedClients, 1);
    ASSERT_TRUE(m_device.master.send(Line));
    EXPECT_EQ(two.receive(Line.size()), Line);
    EXPECT_EQ(logLines()
                  .filter(QStringLiteral("Client disconnected by the user: 127.0.0.1:%1")
                              .arg(one.localPort()))
                  .size(),
              1);
}

// A session name takes the port's place in the title, before and after activation; clearing the
// name brings the port back.
TEST_F(SessionMonitorTest, NameReplacesThePortInTheCaption) {
    m_window->txtSessionName->setText(QStringLiteral("Scale"));
    EXPECT_EQ(m_window->windowTitle(), QStringLiteral("Scale - Serial to TCP/IP"));
    activateServer();
    EXPECT_EQ(m_window->windowTitle(), QStringLiteral("Scale - Serial to TCP/IP"));
    m_window->txtSessionName->setText(QString());
    EXPECT_EQ(m_window->windowTitle(), QStringLiteral("COM3 - Serial to TCP/IP"));
}

} // namespace
