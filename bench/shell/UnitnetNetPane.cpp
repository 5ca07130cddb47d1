// The network pane: opening and closing the socket in its three roles, following its state,
// the list of TCP peers, and delivering a group to the current target. Received data is in
// UnitnetReceive.cpp.

#include "bench/datapath/Codec.h"
#include "bench/datapath/LoopWait.h"
#include "bench/net/cmSocket.h"
#include "bench/shell/AnnouncedServerMenu.h"
#include "bench/shell/Unitnet.h"
#include "bench/ui/TcmIPEdit.h"
#include "platform/Prompts.h"
#include "platform/ServiceBrowser.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>


namespace {

// The protocol list's items in order.
constexpr TcmSocketProtocol ProtocolOfIndex[] = {cmUDP, cmTcpServer, cmTcpClient};

// Picks the English or the Chinese text by the flag; both are read as UTF-8.
QString text(bool english, const char* en, const char* zh) {
    return QString::fromUtf8(english ? en : zh);
}

// The box's port number, or -1 when it is not one (not digits only, or above 65535: the
// socket calls would quietly take another port for it).
int portNumber(const QLineEdit* box) {
    // For example, "8080" gives 8080. "65536" passes the digit and length checks but exceeds
    // 65535, so it gives -1. "123456" fails the length check before it is converted.
    const QByteArray text = box->text().toUtf8();
    const std::string_view digits(text.constData(), static_cast<size_t>(text.size()));
    if (!IsAllDigits(digits) || digits.size() > 5) return -1;
    const int port = DecStrToInt(digits);
    return port <= 65535 ? port : -1;
}

} // namespace

// Wires the socket's events to the form. A drained or lost send backlog wakes LoopWait so that a
// waiting send loop runs again. A lost backlog first sets m_netBacklogLost, so the loop can see
// that its data did not go out.
void TFormNet::createSocket() {
    MySocket = new TcmSocket(this);
    connect(MySocket, &TcmSocket::OnAccept, this, &TFormNet::MySocketAccept);
    connect(MySocket, &TcmSocket::OnActiveChanged, this, &TFormNet::MySocketActiveChanged);
    connect(MySocket, &TcmSocket::OnDiscard, this, &TFormNet::MySocketDiscard);
    connect(MySocket, &TcmSocket::OnError, this, &TFormNet::MySocketError);
    connect(MySocket, &TcmSocket::OnReceive, this, &TFormNet::MySocketReceive);
    connect(MySocket, &TcmSocket::sendBacklogDrained, this, [] { LoopWait::wake(); });
    connect(MySocket, &TcmSocket::sendBacklogLost, this, [this] {
        m_netBacklogLost = true;
        LoopWait::wake();
    });
    MySocket->SetBufferSize(65535);
    // The server address box offers the servers announced on the network; owned by the box.
    new AnnouncedServerMenu(cmIPEdit_Local, Edit_PortNUM, ServiceBrowser::create());
}

// Gives "address:port". MySocketAccept adds peers in this form and MySocketDiscard searches for
// the same exact text, so both must format it alike.
QString TFormNet::peerText(quint32 ip, quint16 port) {
    return TcmIPEdit::format(ip) + QLatin1Char(':') + QString::number(port);
}

// Always returns false, so a caller can both warn and fail in one statement. The box offers OK
// with the given icon.
bool TFormNet::warn(const QString& message, int icon) {
    m_services.prompts.messageBox(this, message, QStringLiteral("Warning"), Prompts::MbOk | icon);
    return false;
}

// When active, the caption is disconnect. When inactive, it is listen for a TCP server and connect
// for UDP and the TCP client. Each caption ends in a space.
QString TFormNet::ConnectCaption() const {
    const bool en = english();
    if (MySocket->Active())
        return text(en, "Disconnect ", "断开 ");
    if (MySocket->Protocol() == cmTcpServer)
        return text(en, "Listening ", "开始监听 ");
    return text(en, "Connect ", "连接 ");
}

// An index outside the table, such as -1 when the list is empty, is ignored. Changing the protocol
// closes an open socket, and the controls are brought up to date either way.
void TFormNet::ComboBox_ProtocolChange() {
    const int index = ComboBox_Protocol->currentIndex();
    if (index < 0 || index >= static_cast<int>(std::size(ProtocolOfIndex)))
        return;
    MySocket->SetProtocol(ProtocolOfIndex[index]);
    if (MySocket->Active())
        MySocket->SetActive(false);
    UpdateNetControls();
}

// Toggles the socket. Port 0 is refused only for the TCP client; UDP and the server may bind to
// it.
void TFormNet::cmBtn_NetConnectClick() {
    if (MySocket->Active()) {
        MySocket->SetActive(false);
        return;
    }
    const int port = portNumber(Edit_PortNUM);
    // A server has no port 0 to connect to; a local port 0 lets the system choose one.
    if (port < 0 || (port == 0 && MySocket->Protocol() == cmTcpClient)) {
        warn(QStringLiteral("无效的端口号!"), Prompts::MbIconError);
        return;
    }
    // The client leaves its own address and port at 0 and aims at the address and port in the
    // boxes. The UDP and server roles bind locally to those boxes instead.
    if (MySocket->Protocol() == cmTcpClient) {
        MySocket->SetLocalHost(QStringLiteral("0"));
        MySocket->SetLocalPort(0);
        MySocket->SetRemoteHost(cmIPEdit_Local->GetIPstr());
        MySocket->SetRemotePort(port);
    } else {
        MySocket->SetLocalHost(cmIPEdit_Local->GetIPstr());
        MySocket->SetLocalPort(port);
        MySocket->SetRemoteHost(QStringLiteral("0"));
        MySocket->SetRemotePort(0);
    }
    MySocket->SetActive(true);
    // When port 0 was asked for, the box shows the port the socket actually got.
    if (port == 0 && MySocket->Active())
        Edit_PortNUM->setText(QString::number(MySocket->LocalPort()));
}

// Sets the connect icon (ImageList1 index 1 when active, 0 when not) and the target row's parts by
// protocol. While the socket is active the protocol, address and port settings are locked, and the
// target row is shown only while it is active.
void TFormNet::UpdateNetControls() {
    const bool active = MySocket->Active();
    const TcmSocketProtocol protocol = MySocket->Protocol();
    cmBtn_NetConnect->setIcon(ImageList1[active ? 1 : 0]);
    if (active) {
        switch (protocol) {
        case cmUDP:
            for (QWidget* w :
                 {static_cast<QWidget*>(Label_portNUM2), static_cast<QWidget*>(cmIPEdit_Target),
                  static_cast<QWidget*>(Edit_PortNUM2)}) {
                w->show();
                w->setEnabled(true);
            }
            ComboBox_Connections->hide();
            break;
        case cmTcpServer:
            cmIPEdit_Target->hide();
            Label_portNUM2->hide();
            Edit_PortNUM2->hide();
            ComboBox_Connections->show();
            // The server's peer list always starts with the "All Connections" row at index 0.
            // Accepted peers are appended after it, and NetSendGroup takes row i (i > 0) as the
            // i-th peer in the socket's connection list.
            ComboBox_Connections->clear();
            ComboBox_Connections->addItem(QStringLiteral(" All Connections"));
            ComboBox_Connections->setCurrentIndex(0);
            break;
        case cmTcpClient:
            // The client shows its own address and port, read-only, in the target row.
            cmIPEdit_Target->SetIPstr(MySocket->LocalHost());
            cmIPEdit_Target->show();
            cmIPEdit_Target->setEnabled(false);
            Label_portNUM2->show();
            Edit_PortNUM2->setText(QString::number(MySocket->LocalPort()));
            Edit_PortNUM2->show();
            Edit_PortNUM2->setEnabled(false);
            ComboBox_Connections->hide();
            break;
        default:
            break;
        }
    }
    for (QWidget* w : {static_cast<QWidget*>(ComboBox_Protocol),
                       static_cast<QWidget*>(cmIPEdit_Local), static_cast<QWidget*>(Edit_PortNUM)})
        w->setEnabled(!active);
    PanelToolBar->setVisible(active);
    // The announced servers are offered only while a client is not yet connected, since only then
    // does the address box name a server.
    cmIPEdit_Local->findChild<AnnouncedServerMenu*>()->setOffered(!active &&
                                                                  protocol == cmTcpClient);
    showNetCaptions();
}

void TFormNet::showNetCaptions() {
    const bool en = english();
    const TcmSocketProtocol protocol = MySocket->Protocol();
    cmBtn_NetConnect->setText(ConnectCaption());
    switch (protocol) {
    case cmUDP:
        Label_IP2->setText(text(en, "RemoteIP:", "目标主机:"));
        break;
    case cmTcpServer:
        Label_IP2->setText(text(en, "Peers:", "连接对象:"));
        break;
    case cmTcpClient:
        Label_IP2->setText(text(en, "Local host:", "本地主机:"));
        break;
    default:
        break;
    }
    Label_portNUM2->setText(text(en, "Port:", "端口:"));

    const bool client = protocol == cmTcpClient;
    findChild<QLabel*>(QStringLiteral("Label_Protocol"))
        ->setText(text(en, "（1）Protocol", "（1）协议类型"));
    findChild<QLabel*>(QStringLiteral("Label_IPAddress"))
        ->setText(client ? text(en, "（2）ServerIP", "（2）服务器IP地址")
                         : text(en, "（2）Local hostIP", "（2）本地IP地址"));
    findChild<QLabel*>(QStringLiteral("Label_PortNum"))
        ->setText(client ? text(en, "（3）Server Port", "（3）服务器端口号")
                         : text(en, "（3）Local host port", "（3）本地端口号"));
}

void TFormNet::MySocketActiveChanged(QObject*) {
    UpdateNetControls();
    // A send loop waiting for the peer to take its data gives up when the socket closes.
    LoopWait::wake();
}

// repaint draws the message at once instead of waiting for the event loop.
void TFormNet::MySocketError(QObject*, int, const QString& message) {
    HintLabel->setText(message);
    HintLabel->repaint();
}

// Selects index 1, the first peer row, not necessarily the peer just added.
void TFormNet::MySocketAccept(QObject*, int, quint32 IP, quint16 Port) {
    ComboBox_Connections->addItem(peerText(IP, Port));
    ComboBox_Connections->setCurrentIndex(1);
}

// A removed peer that was selected hands the selection back to "All Connections" (row 0) before
// its row goes.
void TFormNet::MySocketDiscard(QObject*, int, quint32 IP, quint16 Port) {
    const int index = ComboBox_Connections->findText(peerText(IP, Port), Qt::MatchExactly);
    if (index < 0)
        return;
    if (ComboBox_Connections->currentIndex() == index)
        ComboBox_Connections->setCurrentIndex(0);
    ComboBox_Connections->removeItem(index);
}

// Returns Sent or Failed from the socket's send call. It returns Stop, after a warning, when no
// target can be named at all.
GroupResult TFormNet::NetSendGroup(const std::uint8_t* buf, int len, bool fileSource) {
    const auto sent = [](bool ok) { return ok ? GroupResult::Sent : GroupResult::Failed; };
    const auto stop = [this](const char* message, int icon) {
        warn(QString::fromUtf8(message), icon);
        return GroupResult::Stop;
    };
    switch (MySocket->Protocol()) {
    case cmTcpClient:
        return sent(MySocket->Send(buf, len));
    case cmUDP: {
        const int port = portNumber(Edit_PortNUM2);
        // Rejects port 0 as well as an invalid port, since a UDP target needs a real port.
        if (port <= 0) return stop("无效的目标端口号!", Prompts::MbIconError);
        // Never the previous address in place of one the box does not name.
        const std::optional<std::uint32_t> target = cmIPEdit_Target->resolve();
        if (!target) {
            warn(pick("Invalid target address!", "无效的目标地址!"), Prompts::MbIconError);
            return GroupResult::Stop;
        }
        return sent(MySocket->SendTo(*target, static_cast<std::uint16_t>(port), buf, len));
    }
    case cmTcpServer: {
        // A count of one or less means only the "All Connections" row is in the list.
        if (ComboBox_Connections->count() <= 1)
            return stop("当前没有连接对象!", Prompts::MbIconWarning);
        cm_Server_Connections& peers = MySocket->connections();
        const int selected = ComboBox_Connections->currentIndex();
        // Walks selected-1 steps from First. For example, row 3 goes First, then Next, then Next,
        // giving the third peer. Current is the socket's own cursor and is left on the peer used.
        // A null cursor means the list holds fewer peers than the box shows.
        if (selected > 0) {
            peers.Current = peers.First;
            for (int i = 1; i < selected && peers.Current; ++i)
                peers.Current = peers.Current->Next;
            if (!peers.Current) {
                // Only for a file send is the stale row removed and the selection reset to "All
                // Connections".
                if (fileSource) {
                    ComboBox_Connections->removeItem(selected);
                    ComboBox_Connections->setCurrentIndex(0);
                }
                return stop("无效的连接对象!", Prompts::MbIconWarning);
            }
            return sent(MySocket->SendTo(peers.Current->Socket, buf, len));
        }
        // Sends to every peer, but the result is the last peer's send alone. With no peers left,
        // last stays false and the group counts as Failed.
        bool last = false;
        for (peers.Current = peers.First; peers.Current; peers.Current = peers.Current->Next)
            last = MySocket->SendTo(peers.Current->Socket, buf, len);
        return sent(last);
    }
    default:
        return GroupResult::Failed;
    }
}
