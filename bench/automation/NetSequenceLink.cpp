/*
 * Runs one test-sequence socket in one of four roles and tells the owner once per opening whether
 * it became ready. open() drops any previous socket, wires a new one's reports to the handlers
 * below and activates it. The outcome comes either right after activation or later from an error,
 * a connection or an accepted client, and settle() lets only the first of these through. Received
 * bytes go to the received handler, and send() picks its destination by role.
 */
#include "bench/automation/NetSequenceLink.h"

#include <utility>

namespace {

// A would-block report is not a failure, so onError ignores this code.
constexpr int WouldBlock = 10035;
constexpr int ReceiveBufferSize = 65536;
// Binds on every local interface.
const QString AnyAddress = QStringLiteral("0.0.0.0");

} // namespace

NetSequenceLink::NetSequenceLink(OpenedHandler opened, ReceivedHandler received, QObject* parent)
    : QObject(parent), m_opened(std::move(opened)), m_received(std::move(received)) {}

NetSequenceLink::~NetSequenceLink() {
    close();
}

void NetSequenceLink::openTcp(const std::string& host, std::uint16_t port) {
    open(Role::TcpClient, cmTcpClient, host, 0, port);
}

void NetSequenceLink::listenTcp(std::uint16_t port) {
    open(Role::TcpServer, cmTcpServer, {}, port, 0);
}

void NetSequenceLink::listenUdp(std::uint16_t port) {
    open(Role::UdpAnswering, cmUDP, {}, port, 0);
}

void NetSequenceLink::openUdp(const std::string& host, std::uint16_t port) {
    open(Role::UdpPeer, cmUDP, host, 0, port);
}

void NetSequenceLink::open(Role role, TcmSocketProtocol protocol, const std::string& host,
                           std::uint16_t localPort, std::uint16_t remotePort) {
    // Closing first disconnects the old socket, so none of its late reports reach this opening's
    // handlers or state.
    close();
    m_role = role;
    // Set before anything below can call settle(), which reports only while this is true.
    m_opening = true;
    m_lastError.clear();
    m_lastSenderIp = 0;
    m_lastSenderPort = 0;
    const QString remoteHost = QString::fromStdString(host);
    // An unknown name would read as address 0, which reaches this machine: refuse it here.
    if (!host.empty() && TcmSocket::get_ip_data(remoteHost, cmUnicast) == 0) {
        settle("cannot resolve " + host);
        return;
    }
    m_socket = new TcmSocket(this);
    connect(m_socket, &TcmSocket::OnError, this,
            [this](QObject*, int code, const QString& text) { onError(code, text); });
    connect(m_socket, &TcmSocket::OnActiveChanged, this, [this] { onActiveChanged(); });
    // A TCP server becomes ready at its first accepted client. Later accepts change nothing,
    // because m_opening is already false.
    connect(m_socket, &TcmSocket::OnAccept, this, [this] {
        if (m_role == Role::TcpServer) settle({});
    });
    connect(m_socket, &TcmSocket::OnReceive, this,
            [this](QObject*, int, quint16 port, quint32 ip, const std::uint8_t* data, int length) {
                onReceive(port, ip, data, length);
            });
    m_socket->SetProtocol(protocol);
    m_socket->SetBufferSize(ReceiveBufferSize);
    m_socket->SetLocalHost(AnyAddress);
    m_socket->SetLocalPort(localPort);
    m_socket->SetRemoteHost(remoteHost);
    m_socket->SetRemotePort(remotePort);
    m_socket->SetActive(true);
    if (!m_socket) return; // a report closed it already
    // A TCP client that has a socket handle but is not active yet is still connecting. Its outcome
    // arrives later through onActiveChanged or onError.
    if (m_role == Role::TcpClient) {
        if (!m_socket->Active() && m_socket->Socket() == -1)
            settle(m_lastError.isEmpty() ? "cannot connect" : m_lastError.toStdString());
    } else if (!m_socket->Active()) {
        settle(m_lastError.isEmpty() ? "cannot open the socket" : m_lastError.toStdString());
    } else if (m_role != Role::TcpServer) {
        settle({});
    }
}

// Reports once per opening: after a connection error, a later active change is ignored. On failure
// the socket is closed before the handler runs, so the handler may start a new opening.
void NetSequenceLink::settle(const std::string& failure) {
    if (!m_opening) return;
    m_opening = false;
    if (!failure.empty()) close();
    if (m_opened) m_opened(failure);
}

void NetSequenceLink::onError(int code, const QString& text) {
    if (code == 0 || code == WouldBlock) return;
    m_lastError = text;
    // After the opening, errors are only kept so that send() can give them as its reason.
    if (m_opening && m_socket && !m_socket->Active()) settle(text.toStdString());
}

void NetSequenceLink::onActiveChanged() {
    if (m_role == Role::TcpClient && m_socket && m_socket->Active()) settle({});
}

void NetSequenceLink::onReceive(quint16 peerPort, quint32 peerIp, const std::uint8_t* data,
                                int length) {
    // Only the answering role follows the sender. A UDP peer keeps its fixed remote address.
    if (m_role == Role::UdpAnswering) {
        m_lastSenderIp = peerIp;
        m_lastSenderPort = peerPort;
    }
    if (m_received && length > 0) m_received({data, static_cast<std::size_t>(length)});
}

std::string NetSequenceLink::send(std::span<const std::uint8_t> bytes) {
    if (!m_socket || !m_socket->Active()) return "the socket is not open";
    // An empty send succeeds without touching the socket.
    if (bytes.empty()) return {};
    const int length = static_cast<int>(bytes.size());
    // Cleared so that a reason returned below comes from this send's own errors.
    m_lastError.clear();
    bool sent = false;
    switch (m_role) {
    case Role::TcpServer: {
        cm_Server_Connections& peers = m_socket->connections();
        if (peers.Count == 0) return "no client is connected";
        // The call comes before `&& sent`, so every client is tried even after one fails. With
        // three clients and a failure at the second, the third still gets the bytes and the result
        // is false.
        sent = true;
        for (cm_Connection_Node* peer = peers.First; peer; peer = peer->Next)
            sent = m_socket->SendTo(peer->Socket, bytes.data(), length) && sent;
        break;
    }
    case Role::UdpAnswering:
        // The port stays 0 from open() until a datagram arrives.
        if (m_lastSenderPort == 0) return "nobody has sent anything to answer yet";
        sent = m_socket->SendTo(m_lastSenderIp, m_lastSenderPort, bytes.data(), length);
        break;
    default:
        sent = m_socket->Send(bytes.data(), length);
        break;
    }
    if (sent) return {};
    return m_lastError.isEmpty() ? "sending failed" : m_lastError.toStdString();
}

// Returns false when nothing was open. Deletion is deferred because this may run inside the
// socket's own report.
bool NetSequenceLink::close() {
    if (!m_socket) return false;
    TcmSocket* socket = std::exchange(m_socket, nullptr);
    socket->disconnect(this);
    socket->Close();
    socket->deleteLater();
    return true;
}

std::size_t NetSequenceLink::unsentBytes() const {
    // Nothing is pending once closed.
    return m_socket ? m_socket->totalPendingSendBytes() : 0;
}
