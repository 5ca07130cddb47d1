/*
 * Wraps one POSIX IPv4 socket, as a TCP server or client, UDP or raw socket, behind a
 * Winsock-style interface that reports failures as Winsock codes through OnError. Each descriptor
 * it owns, its own socket and every accepted peer, has an Endpoint in m_endpoints with a readiness
 * watcher and a send backlog. Open creates, binds, then listens or connects. Watcher reports reach
 * OnSocketMessage, which reads into one shared buffer for OnReceive, flushes backlogs on
 * write-ready, accepts peers and handles closes. Sends that cannot go out at once wait in the
 * backlog, and m_connections lists a server's registered peers.
 */
#include "bench/net/cmSocket.h"

#include "platform/LingeringClose.h"
#include "platform/Prompts.h"
#include "platform/WinsockErrors.h"

#include <QMetaMethod>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace {

constexpr int AllEvents = 0xFF;
constexpr int ListenBacklog = 5;
constexpr std::uint32_t HighestPort = 65535;
constexpr int WsaEInval = 10022;
// Full receive buffers read per readiness report before other events get their turn.
constexpr int MaxReadsPerEvent = 16;
// Out of descriptors or buffers, a waiting connection cannot be taken; try again after a
// pause rather than at once and forever.
constexpr int AcceptRetryMs = 100;

// The two codes after which onAcceptReady re-arms accepting only after AcceptRetryMs instead of at
// once.
bool resourceShortage(int code) {
    return code == 10024 || code == 10055;
}

} // namespace

TcmSocket::TcmSocket(QObject* parent) : QObject(parent) {}

TcmSocket::~TcmSocket() {
    // The owner is going away too: no event may reach it now.
    blockSignals(true);
    // Because signals are blocked, this Close emits neither OnActiveChanged nor OnError.
    Close();
}

void TcmSocket::SetActive(bool active) {
    // Only a change of state opens or closes.
    if (active == m_Active) return;
    if (active)
        Open();
    else
        Close();
}

void TcmSocket::SetBufferSize(int size) {
    // Returns early only when the size is unchanged and a buffer exists exactly when the size is
    // positive. While inactive no buffer is allocated; DeclareConnect(true) allocates it on
    // connecting.
    if (size == m_MaxBufSize && (m_buffer != nullptr) == (size > 0)) return;
    m_MaxBufSize = size;
    m_buffer.reset();
    if (size > 0 && m_Active) {
        // One byte more than the size holds the zero that readAll writes after the data: a size of
        // 1024 allocates 1025.
        m_buffer = std::make_unique<std::uint8_t[]>(static_cast<std::size_t>(size) + 1);
        m_buffer[0] = 0;
    }
}

int TcmSocket::Create(TcmSocketProtocol protocol) {
    m_Protocol = protocol;
    int type = SOCK_RAW;
    int number = IPPROTO_RAW;
    // Streams map to TCP and UDP to datagrams; ICMP and any other protocol get raw sockets, with
    // IPPROTO_ICMP or IPPROTO_RAW.
    if (isStream()) {
        type = SOCK_STREAM;
        number = IPPROTO_TCP;
    } else if (protocol == cmUDP) {
        type = SOCK_DGRAM;
        number = IPPROTO_UDP;
    } else if (protocol == cmICMP) {
        number = IPPROTO_ICMP;
    }
    // Any earlier socket is closed before the new one is made.
    Close();
    m_Socket = ErrorCheck(::socket(AF_INET, type | SOCK_CLOEXEC, number), "socket() failed");
    if (m_Socket != -1) {
        // The own socket gets an Endpoint like an accepted peer; AsyncSelect and watch need it to
        // be there.
        m_endpoints.try_emplace(m_Socket, !isStream());
        AsyncSelect(AllEvents);
    }
    return m_Socket;
}

void TcmSocket::Open() {
    // An active socket, or a failed socket() call, leaves Open with nothing else done.
    if (m_Active || Create(m_Protocol) == -1) return;
    if (m_Protocol == cmUDP) {
        const int on = 1;
        ::setsockopt(m_Socket, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    } else if (m_Protocol == cmTcpServer) {
        // A server restarted on its port must not wait out the old connections' TIME_WAIT.
        const int on = 1;
        ::setsockopt(m_Socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    }
    if (m_LocalHost == QLatin1String("0") || m_LocalHost.isEmpty())
        m_LocalHost = HostIP(0xFFFFFFFF);
    // A failed bind reports through reportError, which closes the half-opened socket because it is
    // not active yet.
    m_bound = Bind(m_LocalHost, static_cast<std::uint32_t>(m_LocalPort));
    if (m_bound) {
        switch (m_Protocol) {
        case cmTcpServer:
            m_Active = Listen(ListenBacklog);
            break;
        case cmTcpClient:
            // Normally reports 10035 and becomes active on the first write-ready.
            m_Active = Connect(m_RemoteHost, static_cast<std::uint32_t>(m_RemotePort));
            break;
        case cmUDP:
            // UDP connects only when both a remote host and port are set; otherwise it is active
            // unconnected, for SendTo.
            m_Active = !m_RemoteHost.isEmpty() && m_RemotePort > 0
                           ? Connect(m_RemoteHost, static_cast<std::uint32_t>(m_RemotePort))
                           : true;
            break;
        default:
            m_Active = true;
            break;
        }
    }
    // DeclareConnect reads back the bound address, so a local port of 0 shows the port the system
    // chose.
    if (m_Active) DeclareConnect(true);
    // Receiving starts at the front of the buffer again.
    m_BufOffset = 0;
}

void TcmSocket::Close() {
    if (m_Socket == -1 && !m_Active) return;
    // Marked closed first: a failing close reported below, or a handler of that report,
    // finds nothing left to close and cannot start another Close.
    const int own = std::exchange(m_Socket, -1);
    m_Active = false;
    m_bound = false;
    // The map is moved out before closing, so anything that runs during the closes finds no
    // endpoints.
    std::map<int, Endpoint> endpoints = std::exchange(m_endpoints, {});
    m_connections.clear();
    for (auto& [socket, endpoint] : endpoints)
        closeEndpoint(socket, endpoint,
                      socket == own ? "closesocket() failed"
                                    : "closesocket() failed to close remote socket");
    DeclareConnect(false);
}

void TcmSocket::closeEndpoint(int socket, Endpoint& endpoint, const char* failText) {
    // The watcher goes first, so no further readiness report comes for this descriptor.
    endpoint.readiness.reset();
    // With bytes still queued, the descriptor and its backlog go to LingeringClose::start instead
    // of being closed here.
    if (!endpoint.backlog.empty())
        LingeringClose::start(socket, std::move(endpoint.backlog));
    else
        ErrorCheck(::close(socket), failText);
}

bool TcmSocket::fillAddress(const QString& host, std::uint32_t port, const char* failText) {
    // For example, 65536 cast to 16 bits would become port 0.
    if (port > HighestPort) {
        // htons would quietly make another port of it.
        reportError(WsaEInval, failText);
        return false;
    }
    m_addr = sockaddr_in{};
    m_addr.sin_family = AF_INET;
    // m_addr is shared by bind, connect, accept, send and receive; each call overwrites it.
    m_addr.sin_addr.s_addr = get_ip_data(host, cmUnicast);
    m_addr.sin_port = htons(static_cast<std::uint16_t>(port));
    return true;
}

bool TcmSocket::Bind(const QString& host, std::uint32_t port) {
    if (!fillAddress(host, port, "bind() failed")) return false;
    return ErrorCheck(::bind(m_Socket, reinterpret_cast<const sockaddr*>(&m_addr), sizeof m_addr),
                      "bind() failed") != -1;
}

bool TcmSocket::Connect(const QString& host, std::uint32_t port) {
    // An empty host or port 0 fails without any error report.
    if (host.isEmpty() || port == 0 || !fillAddress(host, port, "connect() failed")) return false;
    const int socket = m_Socket;
    // The error code is taken at once, before any other call.
    const int code =
        ::connect(socket, reinterpret_cast<const sockaddr*>(&m_addr), sizeof m_addr) == -1
            ? winsock::lastError()
            : 0;
    // WsaEWouldBlock is reported too, but reportError does not close on it; Connect then returns
    // false, and a TCP client becomes active later in onWriteReady.
    if (code != 0) reportError(code, "connect() failed");
    // Under way (10035) or done: the watcher reports the outcome either way.
    if (Endpoint* own = endpoint(socket);
        (code == 0 || code == winsock::WsaEWouldBlock) && own && own->readiness)
        own->readiness->connecting();
    return code == 0;
}

bool TcmSocket::Listen(int backlog) {
    // A backlog of 0 fails without calling listen.
    if (backlog == 0 || ErrorCheck(::listen(m_Socket, backlog), "listen() failed") == -1)
        return false;
    if (Endpoint* own = endpoint(m_Socket); own && own->readiness) own->readiness->listening();
    return true;
}

int TcmSocket::Accept() {
    // The peer's address lands in m_addr, and the new descriptor is already non-blocking.
    socklen_t length = sizeof m_addr;
    const int socket = ErrorCheck(::accept4(m_Socket, reinterpret_cast<sockaddr*>(&m_addr), &length,
                                            SOCK_NONBLOCK | SOCK_CLOEXEC),
                                  "accept() failed");
    // Each accepted peer gets its own Endpoint and watcher; it joins m_connections only at its
    // first write-ready.
    if (socket != -1) {
        addEndpoint(socket);
        watch(socket);
    }
    return socket;
}

bool TcmSocket::AsyncSelect(int events) {
    if (events == 0 || !endpoint(m_Socket)) return false;
    // O_NONBLOCK is added to the flags already set.
    if (ErrorCheck(::fcntl(m_Socket, F_SETFL, ::fcntl(m_Socket, F_GETFL) | O_NONBLOCK),
                   "WSAAsyncSelect() failed") == -1)
        return false;
    return watch(m_Socket);
}

bool TcmSocket::watch(int socket) {
    Endpoint* watched = endpoint(socket);
    if (!watched) return false;
    // Replaces any earlier watcher of this endpoint.
    watched->readiness = SocketReadiness::watch(socket);
    connect(watched->readiness.get(), &SocketReadiness::notify, this, &TcmSocket::OnSocketMessage);
    return true;
}

void TcmSocket::addEndpoint(int socket) {
    m_endpoints.try_emplace(socket, !isStream());
}

TcmSocket::Endpoint* TcmSocket::endpoint(int socket) {
    const auto found = m_endpoints.find(socket);
    return found == m_endpoints.end() ? nullptr : &found->second;
}

const TcmSocket::Endpoint* TcmSocket::endpoint(int socket) const {
    const auto found = m_endpoints.find(socket);
    return found == m_endpoints.end() ? nullptr : &found->second;
}

void TcmSocket::DeclareConnect(bool connected) {
    if (connected) {
        sockaddr_in own{};
        socklen_t length = sizeof own;
        // On success the local port and host are taken from the socket itself.
        if (::getsockname(m_Socket, reinterpret_cast<sockaddr*>(&own), &length) == 0) {
            m_LocalPort = ntohs(own.sin_port);
            m_LocalHost = HostIP(own.sin_addr.s_addr);
        }
        if (!m_buffer) SetBufferSize(m_MaxBufSize);
    }
    Q_EMIT OnActiveChanged(this);
}

// ip is stored as given, in network byte order; port is converted with htons.
bool TcmSocket::SendTo(std::uint32_t ip, std::uint16_t port, const void* data, int len) {
    if (!data || m_Socket == -1) return false;
    m_addr = sockaddr_in{};
    m_addr.sin_family = AF_INET;
    m_addr.sin_addr.s_addr = ip;
    m_addr.sin_port = htons(port);
    return deliver(m_Socket, data, len, &m_addr, "send to() failed");
}

bool TcmSocket::SendTo(const QString& host, std::uint16_t port, const void* data, int len) {
    return SendTo(get_ip_data(host, cmUnicast), port, data, len);
}

bool TcmSocket::SendTo(int socket, const void* data, int len) {
    // Refuses while the object has no own socket, even when writing to a peer descriptor.
    if (!data || m_Socket == -1) return false;
    return deliver(socket, data, len, nullptr, "send() failed");
}

bool TcmSocket::Send(const void* data, int len) {
    return SendTo(m_Socket, data, len);
}

bool TcmSocket::deliver(int socket, const void* data, int len, const sockaddr_in* to,
                        const char* failText) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    // A len of 0 or less means data is zero-terminated text: "AB" with len 0 sends 2 bytes.
    const std::size_t length =
        len > 0 ? static_cast<std::size_t>(len) : std::strlen(static_cast<const char*>(data));
    Endpoint* target = endpoint(socket);
    if (!target) {
        // Whatever that descriptor is now, it is not ours to write to.
        ShowError(QString::fromLatin1(failText), winsock::WsaENotSock);
        return false;
    }
    // Waiting means the bytes were queued for later, so the send still counts as done; sendBlocked
    // asks the watcher for write readiness.
    switch (target->backlog.send(socket, bytes, length, to)) {
    case SendBacklog::Result::Done:
        return true;
    case SendBacklog::Result::Waiting:
        if (target->readiness) target->readiness->sendBlocked();
        return true;
    case SendBacklog::Result::Failed:
        break;
    }
    // ErrorCheck(-1) reports the current error code under failText.
    ErrorCheck(-1, failText);
    return false;
}

void TcmSocket::flushBacklog(int socket) {
    Endpoint* waiting = endpoint(socket);
    if (!waiting || waiting->backlog.empty()) return;
    // Both Done and Failed end in sendBacklogDrained; a failure first reports the error and emits
    // sendBacklogLost.
    switch (waiting->backlog.flush(socket)) {
    case SendBacklog::Result::Waiting:
        if (waiting->readiness) waiting->readiness->sendBlocked();
        return;
    case SendBacklog::Result::Failed:
        ErrorCheck(-1, isStream() ? "send() failed" : "send to() failed");
        Q_EMIT sendBacklogLost(this, socket);
        break;
    case SendBacklog::Result::Done:
        break;
    }
    Q_EMIT sendBacklogDrained(this, socket);
}

std::size_t TcmSocket::pendingSendBytes(int socket) const {
    const Endpoint* waiting = endpoint(socket);
    return waiting ? waiting->backlog.size() : 0;
}

std::size_t TcmSocket::totalPendingSendBytes() const {
    std::size_t total = 0;
    for (const auto& [socket, waiting] : m_endpoints)
        total += waiting.backlog.size();
    return total;
}

int TcmSocket::Receive(std::uint8_t* buf, int size, int socket, sockaddr_in* from) {
    if (!buf || size <= 0) return 0;
    // -1 stands for the own socket.
    if (socket == -1) socket = m_Socket;
    const char* failText = from ? "recvfrom() failed" : "recv() failed";
    if (!endpoint(socket)) {
        // Not ours: reading it would take another owner's data.
        ShowError(QString::fromLatin1(failText), winsock::WsaENotSock);
        return 0;
    }
    ssize_t n;
    // A datagram longer than the room left is cut; MSG_TRUNC tells its real length.
    const int flags = isStream() ? 0 : MSG_TRUNC;
    if (from) {
        socklen_t length = sizeof *from;
        n = ::recvfrom(socket, buf, static_cast<std::size_t>(size), flags,
                       reinterpret_cast<sockaddr*>(from), &length);
    } else {
        n = ::recv(socket, buf, static_cast<std::size_t>(size), flags);
    }
    // errno is saved because received() runs before the error is checked, and it is restored for
    // ErrorCheck.
    const int err = errno;
    // Every read attempt is reported to the watcher, whatever its outcome.
    if (Endpoint* source = endpoint(socket); source && source->readiness)
        source->readiness->received();
    if (n < 0 && (err == EAGAIN || err == EWOULDBLOCK))
        return 0; // the socket is drained: nothing failed
    errno = err;
    // A result of 0, such as from a stream peer that closed, passes ErrorCheck and is returned as
    // 0.
    if (ErrorCheck(static_cast<int>(n), failText) == -1) return 0;
    // With MSG_TRUNC, n can exceed size: a 1500-byte datagram read into 1024 bytes gives 1500,
    // which is reported here and cut to 1024.
    if (n > size) {
        ShowError(QString::fromLatin1(failText), winsock::WsaEMsgSize);
        n = size;
    }
    // recvfrom on a stream leaves the peer address unset, so it is read with getpeername.
    if (from && isStream()) {
        socklen_t length = sizeof *from;
        ErrorCheck(::getpeername(socket, reinterpret_cast<sockaddr*>(from), &length),
                   "getpeername() failt!");
    }
    return static_cast<int>(n);
}

int TcmSocket::ErrorCheck(int result, const char* msg) {
    // Any result other than -1 passes through unchanged.
    if (result != -1) return result;
    reportError(winsock::lastError(), msg);
    return -1;
}

void TcmSocket::reportError(int code, const char* msg) {
    m_lastError = code;
    // An error while opening closes the half-opened endpoint again.
    if (code != winsock::WsaEWouldBlock && !m_Active && m_Socket != -1) {
        // The close notice comes before the message itself. The code is shown in upper-case hex of
        // at least four digits: 255 reads "00FF".
        ShowError(QStringLiteral("!!!!!!!!socket closed for error") +
                      QString::number(code, 16).toUpper().rightJustified(4, QLatin1Char('0')),
                  0);
        Close();
    }
    ShowError(QString::fromLatin1(msg), code);
}

void TcmSocket::ShowError(const QString& msg, int code) {
    // Without a receiver for OnError, no text is built or sent.
    if (!isSignalConnected(QMetaMethod::fromSignal(&TcmSocket::OnError))) return;
    // A positive code appends its MapErrorCode text; a code of 0 sends the message alone.
    Q_EMIT OnError(this, code, code > 0 ? msg + QStringLiteral(" : ") + MapErrorCode(code) : msg);
}

void TcmSocket::ShowMessage(const QString& text) {
    // Does nothing without a prompts object.
    if (m_prompts) m_prompts->messageBox(nullptr, text, QString(), Prompts::MbOk);
}

void TcmSocket::OnSocketMessage(int socket, int event, int error) {
    if (!endpoint(socket)) return; // a report that overtook the socket's close
    switch (event) {
    case SocketReadiness::Read:
        readAll(socket);
        break;
    case SocketReadiness::Write:
        onWriteReady(socket);
        break;
    case SocketReadiness::Oob:
        ShowError(QStringLiteral("Message:FD_OOB"), 0);
        break;
    case SocketReadiness::Accept:
        onAcceptReady(socket);
        break;
    // A connect error goes through reportError, which closes the socket while it is not active
    // yet.
    case SocketReadiness::Connect:
        // A refused or failed connection ends the attempt like a failed connect() call.
        if (error != 0)
            reportError(error, "connect() failed");
        else
            ShowError(QStringLiteral("Message:FD_CONNECT"), 0);
        break;
    // Reports the error that came with the close, if any, then ends the peer or the whole socket.
    case SocketReadiness::Close:
        if (error != 0) ShowError(QStringLiteral("recvfrom() failed"), error);
        onPeerEnd(socket);
        break;
    }
}

void TcmSocket::readAll(int socket) {
    if (!m_buffer || !isSignalConnected(QMetaMethod::fromSignal(&TcmSocket::OnReceive)))
        return; // the data stays queued
    int n = 0;
    int room = 0;
    // A sender faster than the handlers would keep every buffer full and this loop going for
    // good; after a few buffers the rest is left for the next pass (reading re-arms readiness).
    int reads = 0;
    // Reads again only while a read filled all the room, so more may wait; a short read or 0 ends
    // the loop.
    do {
        // With m_RelayDump, reads follow each other in the buffer until it is full, then restart
        // at 0; without it, every read starts at 0. With a size of 1024, a read of 600 leaves room
        // for 424.
        if (!m_RelayDump || m_BufOffset >= m_MaxBufSize) m_BufOffset = 0;
        room = m_MaxBufSize - m_BufOffset;
        n = Receive(m_buffer.get() + m_BufOffset, room, socket, &m_addr);
        if (n > 0) {
            m_BufOffset += n;
            // The zero after the data uses the extra byte that SetBufferSize allocates.
            m_buffer[static_cast<std::size_t>(m_BufOffset)] = 0;
            // Handlers get only the bytes of this read, the port in host order and the address as
            // stored.
            Q_EMIT OnReceive(this, socket, ntohs(m_addr.sin_port), m_addr.sin_addr.s_addr,
                             m_buffer.get() + m_BufOffset - n, n);
        }
        // A handler may have closed the socket or dropped the buffer.
    } while (n > 0 && n == room && m_buffer && endpoint(socket) && ++reads < MaxReadsPerEvent);
}

void TcmSocket::onWriteReady(int socket) {
    // A client whose non-blocking connect finished becomes active on its first write-ready.
    if (!m_Active && m_bound) {
        m_Active = true;
        DeclareConnect(true);
    }
    // A server registers an accepted peer on its write-ready; registering again changes nothing.
    if (m_Protocol == cmTcpServer && socket != m_Socket && endpoint(socket))
        reg_connections(socket, true);
    flushBacklog(socket);
}

void TcmSocket::onAcceptReady(int socket) {
    const int accepted = Accept();
    // The failure's code comes from m_lastError, which reportError set.
    const int code = accepted == -1 ? m_lastError : 0;
    if (Endpoint* listening = endpoint(socket); listening && listening->readiness) {
        // On a shortage the watcher is re-armed after AcceptRetryMs through a timer tied to the
        // watcher, so the timer does not fire once the watcher is gone; otherwise it is re-armed
        // at once.
        if (resourceShortage(code))
            QTimer::singleShot(AcceptRetryMs, listening->readiness.get(),
                               &SocketReadiness::accepted);
        else
            listening->readiness->accepted();
    }
    ShowError(QStringLiteral("Message:FD_ACCEPT"), 0);
}

void TcmSocket::onPeerEnd(int socket) {
    // An end on a client, a UDP socket or the listening socket closes everything.
    if (m_Protocol != cmTcpServer || socket == m_Socket) {
        Close();
        return;
    }
    reg_connections(socket, false);
    // Also a peer that left before it was registered, or whose entry a reconnection took over.
    if (auto found = m_endpoints.find(socket); found != m_endpoints.end()) {
        // The entry is moved out and erased before closing, so receivers of the signal below no
        // longer find it.
        Endpoint peer = std::move(found->second);
        m_endpoints.erase(found);
        const bool bytesWaited = !peer.backlog.empty();
        closeEndpoint(socket, peer, "closesocket() failed to close remote socket");
        if (bytesWaited) Q_EMIT sendBacklogLost(this, socket);
    }
}

void TcmSocket::reg_connections(int socket, bool add) {
    if (!add) {
        // OnDiscard is emitted only for a peer that was registered.
        if (std::unique_ptr<cm_Connection_Node> gone = m_connections.unlink(socket))
            Q_EMIT OnDiscard(this, socket, gone->IP, gone->Port);
        return;
    }
    if (m_connections.findSocket(socket)) return;
    socklen_t length = sizeof m_addr;
    if (ErrorCheck(::getpeername(socket, reinterpret_cast<sockaddr*>(&m_addr), &length),
                   "getpeername() failt!") == -1)
        return;
    const std::uint32_t ip = m_addr.sin_addr.s_addr;
    const std::uint16_t port = ntohs(m_addr.sin_port);
    // A new socket from an address and port already listed takes over that node's place, without
    // another OnAccept.
    if (cm_Connection_Node* same = m_connections.findPeer(ip, port)) {
        same->Socket = socket; // the same peer again: it keeps its place
        return;
    }
    m_connections.append(socket, ip, port);
    Q_EMIT OnAccept(this, socket, ip, port);
}
