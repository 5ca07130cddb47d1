// The Activate / De-Activate toggle against real transports: a pseudo-terminal as COM3,
// loopback listeners and datagram sockets, virtual ports in the test's port folder.
#include "redirector/session/ErrorLog.h"
#include "redirector/tools/GlobalSettings.h"
#include "tests/redirector/session/SessionWindowTest.h"
#include "tests/support/TestWait.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

const QString Loopback = QStringLiteral("127.0.0.1");

// Each test starts with a pseudo-terminal linked as COM3 in the port folder, and Combo2 index 3
// selects it.
class frmDocumentActivationTest : public SessionWindowTest {
protected:
    void SetUp() override {
        SessionWindowTest::SetUp();
        ASSERT_TRUE(m_device.linkAs(dir(), 3));
        m_window->Combo2->setCurrentIndex(3);
    }

    // Fills only host and port; the session stays a client unless TCPOption[1] is checked.
    void useClient(const QString& port, const QString& host = Loopback) {
        m_window->IPAddress->setText(host);
        m_window->PortNumber->setText(port);
    }
    // Checks the server option and sets the loopback address as the local address it listens on.
    void useServer(const QString& port) {
        m_window->TCPOption[1]->setChecked(true);
        m_window->LocalIP->setEditText(Loopback);
        m_window->PortNumber->setText(port);
    }
    void useVirtualPort(int portNumber) {
        m_window->chkVPort->setChecked(true);
        m_window->Combo2->setCurrentIndex(portNumber);
    }
    // Whether another program could take COM3 now.
    static bool serialPortFree() {
        // A separate control tries to open COM3; the tests expect this to fail while a session
        // holds the port and to succeed once it lets go.
        SerialPortControl probe;
        return probe.setPortNumber(3) && probe.setPortOpen(true);
    }
    static bool tcpPortFree(int port) {
        // Binding and listening on the loopback port succeeds only when no session still holds
        // that port.
        SocketControl probe;
        return probe.bind(port, Loopback) && probe.listen();
    }
    // The controls frozen while the session is active.
    std::vector<QWidget*> frozenControls() const {
        const frmDocument& w = *m_window;
        return {w.Combo2,    w.Combo1[0],  w.Combo1[1], w.Combo1[2],    w.Combo1[3],
                w.Combo1[4], w.Combo1[5],  w.Command2,  w.TCPOption[0], w.TCPOption[1],
                w.IPAddress, w.PortNumber, w.LocalIP,   w.chkVPort,     w.chkUDP};
    }
    // Every frozen control must be enabled again, except the server option, which stays disabled
    // when LocalAddress is empty.
    void expectInactive() {
        EXPECT_FALSE(m_window->isActive());
        EXPECT_EQ(m_window->Command1->text(), QStringLiteral("Activate"));
        for (QWidget* control : frozenControls())
            EXPECT_EQ(control->isEnabled(),
                      control != m_window->TCPOption[1] || !m_window->LocalAddress.isEmpty());
    }

    PseudoTerminal m_device;
};

TEST_F(frmDocumentActivationTest, TcpClientActivatesAndDeactivates) {
    Endpoint listener = Endpoint::tcpListener();
    useClient(QString::number(listener.localPort()));
    // The button's real click goes through the same handler that other tests call directly as
    // Command1_Click.
    m_window->Command1->click();

    frmDocument& w = *m_window;
    EXPECT_TRUE(w.isActive());
    EXPECT_EQ(w.Command1->text(), QStringLiteral("De-Activate"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("COM3 - Serial to TCP/IP"));
    EXPECT_EQ(comStatus(), QStringLiteral("COM Status: Open"));
    // The status reads Connecting... because the listener has not yet accepted the connection.
    EXPECT_EQ(tcpStatus(), QStringLiteral("TCP/IP Status: Connecting..."));
    for (QWidget* control : frozenControls())
        EXPECT_FALSE(control->isEnabled());
    // These controls stay usable while the session runs, unlike the frozen ones.
    for (QWidget* control : std::initializer_list<QWidget*>{w.BufferSerData, w.WaitForCr,
                                                            w.txtTimeoutValue, w.Command1})
        EXPECT_TRUE(control->isEnabled());
    EXPECT_EQ(w.ServerMode, 0);
    EXPECT_EQ(w.ComPortNumber, 3);
    // A client session gets 8192-byte buffers, while the server session below gets 1024 for
    // MyBuffer.
    EXPECT_EQ(w.MyBuffer.Capacity, 8192);
    EXPECT_EQ(w.SerialOutBuffer.Capacity, 8192);
    EXPECT_EQ(w.MyBuffer.Data.size(), 8192u);
    EXPECT_TRUE(w.MSComm1.isPortOpen());
    EXPECT_EQ(w.MSComm1.inputBufferSize(), 8192);
    EXPECT_EQ(w.MSComm1.outputBufferSize(), 8192);
    EXPECT_FALSE(serialPortFree());
    Endpoint peer = listener.acceptConnection();
    ASSERT_TRUE(peer.isOpen());
    ASSERT_TRUE(waitUntil([&] { return w.Winsock1[0].state() == SocketControl::StateConnected; }));

    w.Command1->click();
    expectInactive();
    EXPECT_EQ(comStatus(), QStringLiteral("COM Status: Closed"));
    EXPECT_EQ(tcpStatus(), QStringLiteral("TCP/IP Status: Closed"));
    // Deactivating leaves the title showing COM3, unlike the connector-none case, which resets it.
    EXPECT_EQ(w.windowTitle(), QStringLiteral("COM3 - Serial to TCP/IP")); // left alone
    EXPECT_TRUE(peer.waitForEnd());
    EXPECT_TRUE(serialPortFree());
    EXPECT_EQ(w.Winsock1[0].state(), SocketControl::StateClosed);
    // Deactivating also clears the socket's local port and leaves no reconnection timer running.
    EXPECT_EQ(w.Winsock1[0].localPort(), 0);
    EXPECT_FALSE(w.Timer1->isActive());
    EXPECT_EQ(w.MyBuffer.Capacity, 8192); // the buffers stay until the next activation
}

TEST_F(frmDocumentActivationTest, SerialLineFollowsTheLists) {
    // Each case gives the list indices for baud, parity, data bits, stop bits and flow, then the
    // settings string, handshaking and line control they should produce. For example, indices 6,
    // 1, 2, 2, 0 give "9600,E,7,2" with handshaking 0.
    const struct {
        int baud, parity, data, stop, flow;
        const char* settings;
        int handshaking;
        bool lineControl;
    } cases[] = {
        {6, 1, 2, 2, 0, "9600,E,7,2", 0, true},
        {12, 4, 3, 1, 3, "115200,S,8,1.5", 2, false}, // Opto-RS
        {0, 3, 0, 0, 2, "110,M,5,1", 2, true},        // Hardware
        {7, 2, 1, 0, 1, "14400,O,6,1", 1, true},      // Xon/Xoff
    };
    // A server on port 0 needs no peer, so activation succeeds for every case.
    useServer(QStringLiteral("0"));
    frmDocument& w = *m_window;
    for (const auto& c : cases) {
        for (auto [list, index] :
             {std::pair{0, c.baud}, std::pair{1, c.parity}, std::pair{2, c.data},
              std::pair{3, c.stop}, std::pair{4, c.flow}})
            w.Combo1[static_cast<std::size_t>(list)]->setCurrentIndex(index);
        w.Command1_Click();
        ASSERT_TRUE(w.isActive()) << c.settings << " " << comStatus().toStdString();
        EXPECT_EQ(w.MSComm1.settings(), QString::fromLatin1(c.settings));
        EXPECT_EQ(w.MSComm1.handshaking(), c.handshaking) << c.settings;
        EXPECT_EQ(w.MSComm1.lineControl(), c.lineControl) << c.settings;
        // Each case is deactivated before the lists change, since the lists are frozen while the
        // session is active.
        w.Command1_Click();
        EXPECT_FALSE(w.isActive());
    }
}

TEST_F(frmDocumentActivationTest, TcpServerListensOnTheLocalAddress) {
    useServer(QStringLiteral("0")); // the remote host box stays empty: a server needs none
    // With Combo1[5] at its first entry, the MyBuffer capacity checked below is 1024.
    m_window->Combo1[5]->setCurrentIndex(0);
    m_window->Command1_Click();
    frmDocument& w = *m_window;
    ASSERT_TRUE(w.isActive()) << tcpStatus().toStdString();
    const int port = w.Winsock1[0].localPort();
    ASSERT_NE(port, 0);
    // Port 0 lets the system choose; the status shows what clients must connect to.
    EXPECT_EQ(tcpStatus(), QStringLiteral("TCP/IP Status: Listening... (port %1)").arg(port));
    EXPECT_EQ(w.ServerMode, 1);
    EXPECT_EQ(w.MyBuffer.Capacity, 1024);
    EXPECT_EQ(w.Winsock1[0].state(), SocketControl::StateListening);
    // While the session listens, a probe cannot bind the same port, yet a loopback client can
    // still connect.
    EXPECT_FALSE(tcpPortFree(port));
    EXPECT_TRUE(Endpoint::tcpConnect(static_cast<std::uint16_t>(port)).isOpen());

    w.Command1_Click();
    expectInactive();
    // Deactivating releases the port, so a probe can bind it again.
    EXPECT_TRUE(tcpPortFree(port));
}

TEST_F(frmDocumentActivationTest, UdpBindsAsClientAndAsServer) {
    // Client first, then server: a UDP client binds to the port it also sends to, while a UDP
    // server lets the system choose its port.
    for (bool server : {false, true}) {
        frmDocument& w = *m_window;
        w.chkUDP->setChecked(true);
        int port = 0;
        if (server) {
            useServer(QStringLiteral("0"));
        } else {
            port = Endpoint::udpSocket().localPort(); // free again once the probe is gone
            useClient(QString::number(port));
        }
        w.Command1_Click();
        ASSERT_TRUE(w.isActive()) << server;
        EXPECT_TRUE(w.UdpMode);
        EXPECT_EQ(w.ServerMode, server ? 1 : 0);
        EXPECT_EQ(tcpStatus(), server ? QStringLiteral("TCP/IP Status: Listening... (port %1)")
                                            .arg(w.Winsock1[0].localPort())
                                      : QStringLiteral("TCP/IP Status: Connecting..."));
        SocketControl& socket = w.Winsock1[0];
        EXPECT_EQ(socket.protocol(), SocketControl::Udp);
        // UDP has no connection, so either role leaves the socket in StateOpen instead of
        // connecting or listening.
        EXPECT_EQ(socket.state(), SocketControl::StateOpen);
        if (!server) {
            EXPECT_EQ(socket.localPort(), port); // the port it also sends to
        }
        Endpoint peer = Endpoint::udpSocket();
        // A datagram from any loopback socket is passed on to the serial device in either role.
        ASSERT_TRUE(peer.sendTo("datagram", static_cast<std::uint16_t>(socket.localPort())));
        EXPECT_EQ(m_device.master.receive(8), QByteArray("datagram")); // on to the serial side

        w.Command1_Click();
        expectInactive();
        // Deactivating puts the socket back to Tcp, so a later activation without chkUDP is plain
        // TCP.
        EXPECT_EQ(socket.protocol(), SocketControl::Tcp);
        EXPECT_EQ(socket.state(), SocketControl::StateClosed);
        // Selects the client option again, undoing useServer's choice.
        w.TCPOption[0]->setChecked(true);
    }
}

TEST_F(frmDocumentActivationTest, VirtualPortTakesThePlaceOfTheSerialPort) {
    // With a virtual port, COM7 becomes a link in the port folder, MSComm1 stays closed and the
    // port's notifications are turned on.
    for (std::int16_t connectOnOpen : {1, 0}) {
        Endpoint listener = Endpoint::tcpListener();
        frmDocument& w = *m_window;
        w.ConnectOnVirtualOpen = connectOnOpen;
        w.StatusBar1[1]->setText(QStringLiteral("TCP/IP Status:"));
        useVirtualPort(7);
        useClient(QString::number(listener.localPort()));
        w.Command1_Click();
        ASSERT_TRUE(w.isActive()) << comStatus().toStdString();
        EXPECT_EQ(comStatus(), QStringLiteral("Virtual Port COM7 created"));
        EXPECT_EQ(w.windowTitle(), QStringLiteral("COM7 - Serial to TCP/IP"));
        EXPECT_TRUE(QFileInfo(linkPath(7)).isSymLink());
        EXPECT_TRUE(w.VSPort1.notifications());
        EXPECT_FALSE(w.MSComm1.isPortOpen());
        EXPECT_EQ(w.MyBuffer.Capacity, 8192);
        // Only the connect-on-open setting decides whether TCP waits for a program or connects
        // right away.
        if (connectOnOpen != 0) {
            // The connection waits for a program to open the port.
            EXPECT_EQ(tcpStatus(), QStringLiteral("TCP/IP Status:"));
            EXPECT_EQ(w.Winsock1[0].state(), SocketControl::StateClosed);
        } else {
            EXPECT_EQ(tcpStatus(), QStringLiteral("TCP/IP Status: Connecting..."));
            EXPECT_TRUE(listener.acceptConnection().isOpen());
        }

        // Deactivating removes COM7's link and reports the virtual port closed.
        w.Command1_Click();
        expectInactive();
        EXPECT_EQ(comStatus(), QStringLiteral("Virtual port closed"));
        EXPECT_FALSE(QFileInfo(linkPath(7)).isSymLink());
    }
}

TEST_F(frmDocumentActivationTest, ConnectorNoneOpensNothing) {
    // Combo2 index 0 selects the connector none. Activating then opens nothing and resets the
    // title to "New" and both statuses to bare labels, which the preset texts show were rewritten.
    m_window->Combo2->setCurrentIndex(0);
    useClient(QStringLiteral("1000"));
    m_window->setWindowTitle(QStringLiteral("COM3 - Serial to TCP/IP"));
    m_window->StatusBar1[0]->setText(QStringLiteral("COM Status: Closed"));
    m_window->StatusBar1[1]->setText(QStringLiteral("TCP/IP Status: Closed"));
    m_window->Command1_Click();
    expectInactive();
    EXPECT_EQ(m_window->windowTitle(), QStringLiteral("New - Serial to TCP/IP"));
    EXPECT_EQ(comStatus(), QStringLiteral("COM Status:"));
    EXPECT_EQ(tcpStatus(), QStringLiteral("TCP/IP Status:"));
    EXPECT_TRUE(serialPortFree());
}

TEST_F(frmDocumentActivationTest, RefusesAnEmptyHostOrAPortOutOfRange) {
    const struct {
        const char* host;
        const char* port;
        const char* status;
    } cases[] = {
        {"", "1000", "TCP/IP Status: Error - Invalid IP Address"},
        {"127.0.0.1", "65536", "TCP/IP Status: Error - Invalid Port Number"},
        {"127.0.0.1", "-1", "TCP/IP Status: Error - Invalid Port Number"},
    };
    for (const auto& c : cases) {
        useClient(QString::fromLatin1(c.port), QString::fromLatin1(c.host));
        m_window->Command1_Click();
        expectInactive();
        EXPECT_EQ(tcpStatus(), QString::fromLatin1(c.status));
        EXPECT_EQ(comStatus(), QStringLiteral("COM Status:")); // nothing was opened
        EXPECT_TRUE(serialPortFree());
    }
}

TEST_F(frmDocumentActivationTest, ClientPortsUpTo65535ActivateAndASecondPressDeactivates) {
    // The boundary ports 65535 and 1 are accepted; nothing listens there, yet the session stays
    // active until the second press.
    for (const char* port : {"65535", "1"}) {
        useClient(QString::fromLatin1(port));
        m_window->Command1_Click();
        ASSERT_TRUE(m_window->isActive()) << port << " " << tcpStatus().toStdString();
        EXPECT_EQ(m_window->Winsock1[0].remotePort(), QString::fromLatin1(port).toInt());
        pumpEvents(50); // the connection is refused meanwhile
        m_window->Command1_Click();
        expectInactive();
        EXPECT_EQ(tcpStatus(), QStringLiteral("TCP/IP Status: Closed"));
    }
}

// A TCP client to port 0 would retry it every five seconds for ever; "abc65" reads as 0.
TEST_F(frmDocumentActivationTest, ClientToPortZeroIsRefusedAndLogged) {
    // Logging is on and the log folder points at the test folder, so each refusal writes one line
    // there.
    GlobalSettings::shared().LogErrors = 1;
    ErrorLog::shared().setFolder(dir());
    // Each text reads as port 0, so each is refused like a plain "0".
    for (const char* port : {"0", "abc65", "0.4"}) {
        SCOPED_TRACE(port);
        // Prompts and log are emptied for each case, so the one question and one line found belong
        // to that case alone.
        m_prompts.clear();
        QFile::remove(ErrorLog::shared().filePath());
        useClient(QString::fromLatin1(port));
        m_window->Command1_Click();
        expectInactive();
        EXPECT_EQ(tcpStatus(), QStringLiteral("TCP/IP Status: Error - Invalid Port Number"));
        EXPECT_TRUE(serialPortFree());
        const QString told = QStringLiteral("Error - Invalid Port Number: \"%1\" is port 0, "
                                            "which a TCP client cannot connect to.")
                                 .arg(QString::fromLatin1(port));
        ASSERT_EQ(m_prompts.questions().size(), 1u);
        EXPECT_EQ(m_prompts.lastQuestion()->text, told);
        QFile log(ErrorLog::shared().filePath());
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = log.readAll().split('\n');
        // One newline-terminated line splits into that line and an empty tail.
        ASSERT_EQ(lines.size(), 2); // one line and its end
        EXPECT_TRUE(lines.front().startsWith("Velmar Error: " + told.toUtf8() + ", "));
    }
    // Restores default global settings, so logging and the rest do not carry over into later
    // tests.
    GlobalSettings::shared() = GlobalSettings();
}

TEST_F(frmDocumentActivationTest, MissingSerialDeviceStopsBeforeTheNetwork) {
    // COM7's link points at a path that does not exist, so the serial side fails and the TCP
    // status and socket are never touched.
    ASSERT_TRUE(QFile::link(path("unplugged"), linkPath(7)));
    m_window->Combo2->setCurrentIndex(7);
    useServer(QStringLiteral("0"));
    m_window->Command1_Click();
    expectInactive();
    EXPECT_EQ(comStatus(), QStringLiteral("COM Status: Error - COM7 does not exist"));
    EXPECT_EQ(tcpStatus(), QStringLiteral("TCP/IP Status:"));
    EXPECT_EQ(m_window->Winsock1[0].state(), SocketControl::StateClosed);
}

TEST_F(frmDocumentActivationTest, BusyListeningPortUndoesTheSerialSide) {
    for (bool virtualPort : {false, true}) {
        // The listener holds the port for the whole round, so the session's server cannot bind it.
        const Endpoint busy = Endpoint::tcpListener();
        if (virtualPort) useVirtualPort(5);
        useServer(QString::number(busy.localPort()));
        m_window->Command1_Click();
        // The bind fails after the serial side or virtual port is already up, so the failure
        // undoes it and clears the socket's remote host and port.
        expectInactive();
        EXPECT_EQ(tcpStatus(), QStringLiteral("TCP/IP Status: Error - Address in use"));
        const SocketControl& socket = m_window->Winsock1[0];
        EXPECT_EQ(socket.state(), SocketControl::StateClosed);
        EXPECT_TRUE(socket.remoteHost().isEmpty());
        EXPECT_EQ(socket.remotePort(), 0);
        if (virtualPort) {
            EXPECT_EQ(comStatus(), QStringLiteral("Virtual port closed"));
            EXPECT_FALSE(QFileInfo(linkPath(5)).isSymLink());
        } else {
            EXPECT_EQ(comStatus(), QStringLiteral("COM Status: Closed"));
            EXPECT_TRUE(serialPortFree());
        }
    }
}

// Closing a window without deactivating it must still free COM3, the listening port and a virtual
// port's link, and end its connection.
TEST_F(frmDocumentActivationTest, ClosingTheWindowReleasesPortSocketsAndLink) {
    useServer(QStringLiteral("0"));
    m_window->Command1_Click();
    ASSERT_TRUE(m_window->isActive());
    const int port = m_window->Winsock1[0].localPort();

    // A second session on virtual COM6 connects at once, because ConnectOnVirtualOpen is 0, so
    // closing it has a live connection to end.
    frmDocument virtualSession(m_prompts);
    Endpoint listener = Endpoint::tcpListener();
    virtualSession.chkVPort->setChecked(true);
    virtualSession.Combo2->setCurrentIndex(6);
    virtualSession.ConnectOnVirtualOpen = 0;
    virtualSession.IPAddress->setText(Loopback);
    virtualSession.PortNumber->setText(QString::number(listener.localPort()));
    virtualSession.Command1_Click();
    ASSERT_TRUE(virtualSession.isActive());
    Endpoint peer = listener.acceptConnection();

    m_window->close();
    virtualSession.close();
    EXPECT_TRUE(serialPortFree());
    EXPECT_TRUE(tcpPortFree(port));
    EXPECT_FALSE(QFileInfo(linkPath(6)).isSymLink());
    // The peer sees the end of the connection once the virtual session's window closes.
    EXPECT_TRUE(peer.waitForEnd());
}

} // namespace
