#include "FormNetFixture.h"

#include "bench/net/cmSocket.h"
#include "bench/ui/TcmIPEdit.h"
#include "tests/bench/net/SocketTestSupport.h"
#include "tests/support/TestWait.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>

#include <arpa/inet.h>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>

namespace {

// The values are the protocol combo box's indexes, in its order.
enum { Udp = 0, TcpServer = 1, TcpClient = 2 };

} // namespace

class NetPaneTest : public FormNetTest {
protected:
    // The named label must exist, since findChild's result is used without a check.
    QString label(const char* name) { return form->findChild<QLabel*>(name)->text(); }

    // Opens the pane in a role on 127.0.0.1 and the given port (0: the system picks).
    void open(int protocol, std::uint16_t port = 0) {
        form->ComboBox_Protocol->setCurrentIndex(protocol);
        form->cmIPEdit_Local->SetIPstr("127.0.0.1");
        form->Edit_PortNUM->setText(QString::number(port));
        form->cmBtn_NetConnect->click();
    }
    bool waitActive(bool active = true) {
        // One helper waits for either an open or a close by comparing with the wanted state; it
        // gives false when waitUntil gives up.
        return waitUntil([&] { return form->MySocket->Active() == active; });
    }
    QString received() {
        // Pending events are processed first, so text still waiting in the event queue reaches the
        // box before it is read.
        QCoreApplication::processEvents();
        return form->TextRecv->toPlainText();
    }
};

// Setting Language directly and calling ComboBox_ProtocolChange checks only the closed look,
// without a menu switch; the address labels keep their numbered prefixes in both languages and
// only the client role names a server.
TEST_F(NetPaneTest, ClosedLookFollowsTheProtocolInBothLanguages) {
    struct Case {
        int protocol;
        const char* language;
        const char* button;
        const char* address;
        const char* port;
    } cases[] = {
        {Udp, "1", "连接 ", "（2）本地IP地址", "（3）本地端口号"},
        {TcpServer, "1", "开始监听 ", "（2）本地IP地址", "（3）本地端口号"},
        {TcpClient, "1", "连接 ", "（2）服务器IP地址", "（3）服务器端口号"},
        {Udp, "0", "Connect ", "（2）Local hostIP", "（3）Local host port"},
        {TcpServer, "0", "Listening ", "（2）Local hostIP", "（3）Local host port"},
        {TcpClient, "0", "Connect ", "（2）ServerIP", "（3）Server Port"},
    };
    for (const Case& c : cases) {
        form->Language = c.language;
        form->ComboBox_Protocol->setCurrentIndex(c.protocol);
        form->ComboBox_ProtocolChange();
        EXPECT_EQ(form->cmBtn_NetConnect->text(), c.button);
        EXPECT_EQ(label("Label_IPAddress"), c.address);
        EXPECT_EQ(label("Label_PortNum"), c.port);
        // Closed, the toolbar is hidden and the protocol can still be chosen.
        EXPECT_FALSE(form->PanelToolBar->isVisible());
        EXPECT_TRUE(form->ComboBox_Protocol->isEnabled());
    }
}

TEST_F(NetPaneTest, StartsWithTheMachinesAddressInBothBoxes) {
    // The address comes from get_ip_data with an empty name and cmUnicast, formatted as the IP box
    // formats it; a non-empty result keeps the two equality checks from passing on two empty
    // boxes.
    const QString own = TcmIPEdit::format(TcmSocket::get_ip_data(QString(), cmUnicast));
    EXPECT_FALSE(own.isEmpty());
    EXPECT_EQ(form->cmIPEdit_Local->GetIPstr(), own);
    EXPECT_EQ(form->cmIPEdit_Target->GetIPstr(), own);
}

TEST_F(NetPaneTest, UdpReceivesWithSourceHeadersAndAnswersTheChosenTarget) {
    // Auto return is on and hex is off, so each datagram is shown as text on its own line.
    form->CheckBox_ReceiveAutoReturn->setChecked(true);
    form->CheckBox_ReceiveShowHex->setChecked(false);
    open(Udp);
    ASSERT_TRUE(waitActive());
    // Open, the button offers to disconnect, the target row and toolbar appear, and the protocol
    // and local port are locked.
    EXPECT_EQ(form->cmBtn_NetConnect->text(), "断开 ");
    EXPECT_EQ(form->Label_IP2->text(), "目标主机:");
    EXPECT_TRUE(form->PanelToolBar->isVisible());
    EXPECT_TRUE(form->Edit_PortNUM2->isEnabled());
    EXPECT_FALSE(form->ComboBox_Protocol->isEnabled());
    EXPECT_FALSE(form->Edit_PortNUM->isEnabled());

    // The peer is an unconnected UDP socket; datagrams are aimed at the port the pane actually
    // bound, since port 0 was asked for.
    PlainSocket peer = PlainSocket::udp();
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(form->MySocket->LocalPort()));
    to.sin_addr.s_addr = loopbackAddress();
    auto sendDatagram = [&](PlainSocket& from, const char* bytes) {
        ::sendto(from.fd(), bytes, strlen(bytes), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    };
    // The header names the sender and is written only when the sender changes: two datagrams from
    // the same peer give one header, each datagram ends its own line, and 2 + 2 bytes count 4.
    const QString header = QStringLiteral("【Receive from 127.0.0.1 : %1】：").arg(peer.localPort());
    sendDatagram(peer, "ab");
    ASSERT_TRUE(waitUntil([&] { return form->NetRecvCount == 2; }));
    sendDatagram(peer, "cd");
    ASSERT_TRUE(waitUntil([&] { return form->NetRecvCount == 4; }));
    EXPECT_EQ(received(), header + "\nab\ncd\n");
    EXPECT_EQ(form->StaticTextRecv->text(), "接收 : 4");

    // With hex on, the new sender gets a new header and ef is shown as the pairs 65 66.
    form->CheckBox_ReceiveShowHex->setChecked(true);
    PlainSocket other = PlainSocket::udp();
    sendDatagram(other, "ef");
    ASSERT_TRUE(waitUntil([&] { return form->NetRecvCount == 6; }));
    EXPECT_TRUE(received().endsWith(
        QStringLiteral("【Receive from 127.0.0.1 : %1】：\n65 66\n").arg(other.localPort())));

    // Sending goes to the target row's address and port.
    form->cmIPEdit_Target->SetIPstr("127.0.0.1");
    form->Edit_PortNUM2->setText(QString::number(peer.localPort()));
    const std::uint8_t group[] = {1, 2, 3};
    // NetSendGroup is called directly with a 3-byte group; Sent means the datagram went out, and
    // the peer must read exactly those bytes.
    EXPECT_EQ(form->NetSendGroup(group, 3, false), GroupResult::Sent);
    EXPECT_EQ(peer.readExactly(3), QByteArray("\x01\x02\x03", 3));

    // An unparseable target port ends the group with Stop and a warning, and nothing is sent.
    form->Edit_PortNUM2->setText("abc");
    EXPECT_EQ(form->NetSendGroup(group, 3, false), GroupResult::Stop);
    EXPECT_EQ(prompts.lastQuestion()->text, "无效的目标端口号!");
    EXPECT_EQ(prompts.lastQuestion()->caption, "Warning");

    // Changing the protocol closes the endpoint first.
    form->ComboBox_Protocol->setCurrentIndex(TcpServer);
    EXPECT_FALSE(form->MySocket->Active());
    EXPECT_FALSE(form->PanelToolBar->isVisible());
}

TEST_F(NetPaneTest, TcpServerListsPeersAndSendsToOneOrAll) {
    // English is set before opening, yet the no-peer warning checked below comes in Chinese.
    form->Language = "0";
    open(TcpServer);
    ASSERT_TRUE(waitActive());
    EXPECT_EQ(form->cmBtn_NetConnect->text(), "Disconnect ");
    EXPECT_EQ(form->Label_IP2->text(), "Peers:");
    // Item 0 is the all-connections entry, whose text starts with a space; with no peer, sending
    // stops with a warning.
    EXPECT_EQ(form->ComboBox_Connections->currentText(), " All Connections");
    const std::uint8_t group[] = {'h', 'i'};
    EXPECT_EQ(form->NetSendGroup(group, 2, false), GroupResult::Stop);
    EXPECT_EQ(prompts.lastQuestion()->text, "当前没有连接对象!");

    const auto port = static_cast<std::uint16_t>(form->MySocket->LocalPort());
    PlainSocket first = PlainSocket::connectTo(port);
    // Waiting on the count after each connect makes the server see the first peer before the
    // second connects, so the item order checked below is known.
    ASSERT_TRUE(waitUntil([&] { return form->ComboBox_Connections->count() == 2; }));
    PlainSocket second = PlainSocket::connectTo(port);
    ASSERT_TRUE(waitUntil([&] { return form->ComboBox_Connections->count() == 3; }));
    // A peer is named by the client socket's own local address and port, which the server sees as
    // the remote end.
    auto peer = [](PlainSocket& s) {
        sockaddr_in a{};
        socklen_t n = sizeof a;
        ::getsockname(s.fd(), reinterpret_cast<sockaddr*>(&a), &n);
        return QStringLiteral("127.0.0.1:%1").arg(ntohs(a.sin_port));
    };
    EXPECT_EQ(form->ComboBox_Connections->itemText(1), peer(first));
    EXPECT_EQ(form->ComboBox_Connections->itemText(2), peer(second));
    // After both arrivals the selection is on the first peer, not on the all entry.
    EXPECT_EQ(form->ComboBox_Connections->currentIndex(), 1);

    // Index 2 sends to the second peer only; index 0 sends to each peer, so both read the two
    // bytes.
    form->ComboBox_Connections->setCurrentIndex(2);
    EXPECT_EQ(form->NetSendGroup(group, 2, false), GroupResult::Sent);
    EXPECT_EQ(second.readExactly(2), "hi");
    form->ComboBox_Connections->setCurrentIndex(0);
    EXPECT_EQ(form->NetSendGroup(group, 2, false), GroupResult::Sent);
    EXPECT_EQ(first.readExactly(2), "hi");
    EXPECT_EQ(second.readExactly(2), "hi");

    // The selected peer leaves: "All Connections" is selected and only its entry goes.
    form->ComboBox_Connections->setCurrentIndex(1);
    const QString secondText = peer(second);
    first.close();
    ASSERT_TRUE(waitUntil([&] { return form->ComboBox_Connections->count() == 2; }));
    EXPECT_EQ(form->ComboBox_Connections->currentIndex(), 0);
    EXPECT_EQ(form->ComboBox_Connections->itemText(1), secondText);

    // Closing the server returns the button to its listening text and hides the toolbar.
    form->cmBtn_NetConnect->click();
    EXPECT_TRUE(waitActive(false));
    EXPECT_EQ(form->cmBtn_NetConnect->text(), "Listening ");
    EXPECT_FALSE(form->PanelToolBar->isVisible());
}

TEST_F(NetPaneTest, TcpClientShowsItsLocalEndReadOnly) {
    // The test's listener gives a real port to connect to; accept runs after waitActive, when the
    // client has connected.
    PlainSocket listener = PlainSocket::listener();
    open(TcpClient, listener.localPort());
    ASSERT_TRUE(waitActive());
    PlainSocket server = listener.accept();
    // In the client role the target row shows the local end of the connection, read here with the
    // server's getpeername, and both of its boxes are disabled.
    EXPECT_EQ(form->Label_IP2->text(), "本地主机:");
    sockaddr_in local{};
    socklen_t size = sizeof local;
    ::getpeername(server.fd(), reinterpret_cast<sockaddr*>(&local), &size);
    EXPECT_EQ(form->cmIPEdit_Target->IPdata(), local.sin_addr.s_addr);
    EXPECT_FALSE(form->cmIPEdit_Target->isEnabled());
    EXPECT_EQ(form->Edit_PortNUM2->text(), QString::number(ntohs(local.sin_port)));
    EXPECT_FALSE(form->Edit_PortNUM2->isEnabled());
    const std::uint8_t group[] = {'o', 'k'};
    EXPECT_EQ(form->NetSendGroup(group, 2, false), GroupResult::Sent);
    EXPECT_EQ(server.readExactly(2), "ok");
}

TEST_F(NetPaneTest, RefusedClientShowsTheErrorAndReturnsToTheClosedLook) {
    // closedPort gives a port that refuses the connection; the wait accepts either the number or
    // the word, and then the whole text is checked.
    open(TcpClient, closedPort());
    ASSERT_TRUE(waitUntil([&] { return form->HintLabel->text().contains("10061") ||
                                       form->HintLabel->text().contains("forcefully"); }));
    EXPECT_EQ(form->HintLabel->text(),
              "connect() failed : The attempt to connect was forcefully rejected.(连接被拒绝)");
    EXPECT_FALSE(form->MySocket->Active());
    EXPECT_EQ(form->cmBtn_NetConnect->text(), "连接 ");
    EXPECT_TRUE(form->ComboBox_Protocol->isEnabled());
}

// The port check itself refuses each value, a non-digit and two values above 65535; the hint label
// is cleared first and must stay empty, so no socket call reported a failure.
TEST_F(NetPaneTest, PortThatIsNotANumberIsRefusedBeforeTheSocketIsTouched) {
    form->ComboBox_Protocol->setCurrentIndex(TcpServer);
    for (const char* port : {"12a", "99999", "65536"}) {
        form->HintLabel->clear();
        form->Edit_PortNUM->setText(port);
        form->cmBtn_NetConnect->click();
        EXPECT_FALSE(form->MySocket->Active()) << port;
        ASSERT_NE(prompts.lastQuestion(), nullptr);
        EXPECT_EQ(prompts.lastQuestion()->text, "无效的端口号!") << port;
        // The refusal is an error box with only an OK button.
        EXPECT_EQ(prompts.lastQuestion()->flags, Prompts::MbOk | Prompts::MbIconError);
        EXPECT_EQ(form->HintLabel->text(), "") << "no socket call reported an error";
    }
}

TEST_F(NetPaneTest, LocalPortZeroShowsThePortTheSystemChoseAndAServerPortZeroIsRefused) {
    // In the UDP and TCP server roles port 0 lets the system pick; the box then shows the picked
    // port, and for the server a client connecting there shows it is the real one.
    for (const int protocol : {Udp, TcpServer}) {
        open(protocol, 0);
        ASSERT_TRUE(waitActive()) << protocol;
        const int shown = form->Edit_PortNUM->text().toInt();
        EXPECT_GT(shown, 0) << protocol;
        EXPECT_EQ(shown, form->MySocket->LocalPort());
        if (protocol == TcpServer) {
            // The box tells the truth: a client reaches the server there.
            PlainSocket client = PlainSocket::connectTo(static_cast<std::uint16_t>(shown));
            EXPECT_GE(client.fd(), 0);
        }
        form->cmBtn_NetConnect->click();
        ASSERT_TRUE(waitActive(false));
    }
    // The client role refuses port 0 with exactly one new question, the invalid-port warning, and
    // the socket stays closed.
    const auto asked = prompts.questions().size();
    open(TcpClient, 0);
    EXPECT_FALSE(form->MySocket->Active());
    ASSERT_EQ(prompts.questions().size(), asked + 1);
    EXPECT_EQ(prompts.lastQuestion()->text, "无效的端口号!");
}
