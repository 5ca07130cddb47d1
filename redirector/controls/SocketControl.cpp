/*
 * Implements one socket element over non-blocking sockets. bind, listen, connectToHost and accept
 * set up a descriptor, and watch() hands it to SocketReadiness. Its notify reports come into
 * onReadiness, which drives reading, flushing of the send backlog, completing connections, taking
 * waiting connections and peer close. Received stream bytes wait in m_stream past m_streamHead,
 * and datagrams wait in a queue. Past their limits, reading is held until getData takes some.
 * Synchronous failures set the error through fail() and return false; failures found later raise
 * the Error event. m_generation changes with each new descriptor, so deferred work meant for an
 * earlier one is dropped.
 */
#include "redirector/controls/SocketControl.h"

#include "platform/HostAddresses.h"
#include "platform/LingeringClose.h"
#include "platform/WinsockErrors.h"
#include "redirector/controls/SocketErrorText.h"
#include "redirector/net/TlsChannel.h"

#include <QTimer>

#include <algorithm>
#include <arpa/inet.h>
#include <array>
#include <cerrno>
#include <cstring>
#include <netinet/tcp.h>
#include <set>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace {

// Error numbers in the session's numbering, passed to fail() and raiseError().
constexpr int WsaEInval = 10022;
constexpr int WsaEDestAddrReq = 10039;
constexpr int WsaEOpNotSupp = 10045;
constexpr int WsaEAfNoSupport = 10047;
constexpr int WsaEIsConn = 10056;
constexpr int WsaENotConn = 10057;
constexpr int HighestPort = 65535;
// Beyond this many queued datagrams, reading is held until getData takes one.
constexpr std::size_t MaxWaitingDatagrams = 1024;
// Out of descriptors, a waiting connection cannot be taken; try again after a pause rather
// than at once and forever.
constexpr int AcceptRetryMs = 100;
// Keep-alive: first probe after a minute of silence, then every 10 s, given up after 3.
constexpr int KeepAliveIdleSeconds = 60;
constexpr int KeepAliveIntervalSeconds = 10;
constexpr int KeepAliveProbes = 3;

// Connections offered through ConnectionRequest and not yet taken over. Only descriptors
// listed here can be taken by accept(), so a stray number never captures another descriptor.
std::set<int>& offeredConnections() {
    // One set shared by every SocketControl in the program. acceptWaiting adds a descriptor for
    // the length of its event, and accept() removes it when it takes it.
    static std::set<int> offered;
    return offered;
}

QString dotted(const in_addr& address) {
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &address, text, sizeof text);
    return QString::fromLatin1(text);
}

// The address of an IPv4 or IPv6 endpoint: an IPv4 peer of a dual-stack listener (mapped,
// "::ffff:127.0.0.1") reads as its plain IPv4 address.
QString addressText(const sockaddr_storage& endpoint, int& port) {
    // Sets `port` from the network-order port of either family.
    if (endpoint.ss_family == AF_INET) {
        const auto& v4 = reinterpret_cast<const sockaddr_in&>(endpoint);
        port = ntohs(v4.sin_port);
        return dotted(v4.sin_addr);
    }
    const auto& v6 = reinterpret_cast<const sockaddr_in6&>(endpoint);
    port = ntohs(v6.sin6_port);
    if (IN6_IS_ADDR_V4MAPPED(&v6.sin6_addr)) {
        in_addr v4{};
        std::memcpy(&v4, v6.sin6_addr.s6_addr + 12, sizeof v4);
        return dotted(v4);
    }
    char text[INET6_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
    return QString::fromLatin1(text);
}

// A dotted address as it stands, else the first address the name resolves to.
bool addressOf(const QString& host, in_addr& address) {
    // inet_pton takes only the dotted-quad form; any other text, such as "localhost", goes to the
    // resolver.
    if (::inet_pton(AF_INET, host.toLatin1().constData(), &address) == 1) return true;
    const std::vector<std::uint32_t> found = HostAddresses::resolveIPv4(host.toStdString());
    if (found.empty()) return false;
    address.s_addr = found.front();
    return true;
}

// Conditions in which a waiting connection may be taken later, so acceptWaiting retries after
// AcceptRetryMs instead of at once.
bool resourceShortage(int err) {
    return err == EMFILE || err == ENFILE || err == ENOBUFS || err == ENOMEM;
}

} // namespace

SocketControl::SocketControl(int index, QObject* parent) : QObject(parent), m_index(index) {}

SocketControl::~SocketControl() {
    // The owner is going away too: no event may reach it now.
    blockSignals(true);
    // close() hands a non-empty send backlog to LingeringClose rather than dropping it.
    close();
}

void SocketControl::setRemoteHost(const QString& host) {
    m_remoteHost = host;
    // The datagram destination is resolved again on the next send.
    m_destinationKnown = false;
}

void SocketControl::setRemotePort(int port) {
    m_remotePort = port;
    m_destinationKnown = false;
}

bool SocketControl::setProtocol(int protocol) {
    // Only while closed. The backlog is rebuilt for datagram mode when the protocol is Udp.
    if ((protocol != Tcp && protocol != Udp) || m_state != StateClosed) return fail(WsaEInval);
    m_protocol = protocol;
    m_backlog = SendBacklog(protocol == Udp);
    return true;
}

// The first local IPv4 address, or an empty string when there is none.
QString SocketControl::localIP() {
    const std::vector<std::uint32_t> local = HostAddresses::localIPv4Addresses();
    if (local.empty()) return {};
    in_addr address{};
    address.s_addr = local.front();
    return dotted(address);
}

bool SocketControl::fail(int number) {
    m_errorNumber = number;
    m_errorDescription = socketErrorDescription(number);
    return false;
}

bool SocketControl::failWithErrno() {
    return fail(winsock::lastError());
}

bool SocketControl::openSocket(int family) {
    const int type = m_protocol == Tcp ? SOCK_STREAM : SOCK_DGRAM;
    // Non-blocking, so every operation returns at once and progress comes through the readiness
    // reports.
    const int socket = ::socket(family, type | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (socket < 0) return failWithErrno();
    if (family == AF_INET6) {
        // "::" is every address, IPv4 ones included.
        const int off = 0;
        ::setsockopt(socket, IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof off);
    }
    if (m_protocol == Tcp) {
        const int on = 1;
        // A listener restarted on its port must not wait out the old connections' TIME_WAIT;
        // a port that another listener holds stays refused all the same.
        ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        // Urgent bytes stay in the stream, so none of the peer's data is skipped.
        ::setsockopt(socket, SOL_SOCKET, SO_OOBINLINE, &on, sizeof on);
    }
    // m_socket is set only after the options are applied. Each new descriptor bumps m_generation
    // and gets an empty backlog.
    m_socket = socket;
    ++m_generation;
    m_backlog = SendBacklog(m_protocol == Udp);
    return true;
}

void SocketControl::watch() {
    m_readiness = SocketReadiness::watch(m_socket);
    QObject::connect(m_readiness.get(), &SocketReadiness::notify, this,
                     &SocketControl::onReadiness);
}

bool SocketControl::resolveRemote(sockaddr_in& address) {
    if (m_remoteHost.isEmpty()) return fail(WsaEDestAddrReq);
    // Port 0 passes here. sendData refuses it for datagrams before calling this.
    if (m_remotePort < 0 || m_remotePort > HighestPort) return fail(WsaEInval);
    address = sockaddr_in{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(m_remotePort));
    if (!addressOf(m_remoteHost, address.sin_addr)) return fail(WsaHostNotFound);
    return true;
}

bool SocketControl::bind(int port, const QString& localAddress) {
    // Port 0 lets the system choose; takeAddresses then reads the chosen port back into
    // m_localPort.
    if (m_state != StateClosed || port < 0 || port > HighestPort) return fail(WsaEInval);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(static_cast<std::uint16_t>(port));
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    sockaddr_in6 local6{};
    // An IPv6 literal such as "::" binds dual-stack on every address. An empty localAddress binds
    // IPv4 INADDR_ANY, and other text is resolved as an IPv4 host.
    const bool v6 =
        ::inet_pton(AF_INET6, localAddress.toLatin1().constData(), &local6.sin6_addr) == 1;
    // Datagrams keep to IPv4: their peers are remembered as IPv4 addresses.
    if (v6 && m_protocol != Tcp) return fail(WsaEAfNoSupport);
    if (!v6 && !localAddress.isEmpty() && !addressOf(localAddress, local.sin_addr))
        return fail(10049);
    local6.sin6_family = AF_INET6;
    local6.sin6_port = local.sin_port;
    if (!openSocket(v6 ? AF_INET6 : AF_INET)) return false;
    const bool bound =
        v6 ? ::bind(m_socket, reinterpret_cast<const sockaddr*>(&local6), sizeof local6) == 0
           : ::bind(m_socket, reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0;
    if (!bound) {
        // The error is recorded before close, so errno still belongs to the failed bind.
        failWithErrno();
        ::close(std::exchange(m_socket, -1));
        return false;
    }
    takeAddresses();
    watch();
    m_state = StateOpen;
    return true;
}

bool SocketControl::listen() {
    if (m_protocol != Tcp) return fail(WsaEOpNotSupp);
    // Listening on a closed element binds first, to m_localPort on every address.
    if (m_state == StateClosed && !bind(m_localPort)) return false;
    if (m_state != StateOpen) return fail(WsaEInval);
    if (::listen(m_socket, SOMAXCONN) != 0) return failWithErrno();
    m_state = StateListening;
    m_readiness->listening();
    return true;
}

bool SocketControl::connectToHost() {
    if (m_protocol != Tcp) return fail(WsaEOpNotSupp);
    // Already connected gives WsaEIsConn; any other state that is not closed gives WsaEInval.
    if (m_state != StateClosed) return fail(m_state == StateConnected ? WsaEIsConn : WsaEInval);
    sockaddr_in remote{};
    if (!resolveRemote(remote)) return false;
    // A fixed local port goes through bind(), which also watches the socket; otherwise a plain
    // IPv4 socket is opened and watched here.
    if (m_localPort != 0) {
        if (!bind(m_localPort)) return false;
    } else if (!openSocket()) {
        return false;
    } else {
        watch();
    }
    m_state = StateConnecting;
    // EINPROGRESS is the normal answer for a non-blocking connect. The result comes later as a
    // Connect report.
    if (::connect(m_socket, reinterpret_cast<const sockaddr*>(&remote), sizeof remote) == 0 ||
        errno == EINPROGRESS || errno == EINTR) {
        m_readiness->connecting();
        return true;
    }
    // A connection that fails at once (refused on this machine) still ends in the Error
    // event, as every other failed connection does, once the caller has its answer.
    const int number = winsock::lastError();
    // The generation check drops this if the element has since closed and opened a new descriptor.
    // The state check drops it if the attempt already ended.
    QTimer::singleShot(0, this, [this, generation = m_generation, number] {
        if (generation == m_generation && m_state == StateConnecting) connectionFailed(number);
    });
    return true;
}

bool SocketControl::accept(int requestId) {
    // The request must be a descriptor still on offer. Erasing it also stops acceptWaiting from
    // closing it after the event.
    if (m_state != StateClosed || offeredConnections().erase(requestId) == 0)
        return fail(WsaEInval);
    m_protocol = Tcp;
    // This element now owns the offered descriptor.
    m_socket = requestId;
    ++m_generation;
    m_backlog = SendBacklog(false);
    const int on = 1;
    ::setsockopt(m_socket, SOL_SOCKET, SO_OOBINLINE, &on, sizeof on);
    takeAddresses();
    enableKeepAlive();
    // With a TLS policy this returns before watch() and before the state is set here.
    if (m_tlsPolicy) {
        startTls();
        return true;
    }
    watch();
    m_state = StateConnected;
    return true;
}

void SocketControl::enableKeepAlive() {
    const int on = 1;
    ::setsockopt(m_socket, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
    ::setsockopt(m_socket, IPPROTO_TCP, TCP_KEEPIDLE, &KeepAliveIdleSeconds,
                 sizeof KeepAliveIdleSeconds);
    ::setsockopt(m_socket, IPPROTO_TCP, TCP_KEEPINTVL, &KeepAliveIntervalSeconds,
                 sizeof KeepAliveIntervalSeconds);
    ::setsockopt(m_socket, IPPROTO_TCP, TCP_KEEPCNT, &KeepAliveProbes, sizeof KeepAliveProbes);
}

// Only the local port is kept from getsockname. The peer is asked for only on streams; when
// getpeername fails, the remote fields keep their values.
void SocketControl::takeAddresses() {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        addressText(address, m_localPort);
    length = sizeof address;
    if (m_protocol == Tcp &&
        ::getpeername(m_socket, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        m_remoteHostIP = addressText(address, m_remotePort);
}

bool SocketControl::sendData(const QByteArray& bytes) {
    const sockaddr_in* to = nullptr;
    // With a TLS channel, bytes are accepted while still connecting as well, and go to the channel
    // instead of the socket.
    if (m_tls) {
        if (m_state != StateConnected && m_state != StateConnecting) return fail(WsaENotConn);
        m_tls->write(bytes);
        return true;
    }
    if (m_protocol == Tcp) {
        if (m_state != StateConnected) return fail(WsaENotConn);
    } else {
        // The datagram destination is resolved once and reused until the host or port is set, or
        // until a datagram arrives.
        if (!m_destinationKnown) {
            if (m_remotePort <= 0) return fail(WsaEDestAddrReq);
            if (!resolveRemote(m_destination)) return false;
            m_destinationKnown = true;
        }
        // Sending on a closed datagram element binds it first to m_localPort.
        if (m_state == StateClosed && !bind(m_localPort)) return false;
        to = &m_destination;
    }
    // Checked after the implicit bind, so an empty send still opens a closed datagram element.
    if (bytes.isEmpty()) return true;
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.constData());
    switch (m_backlog.send(m_socket, data, static_cast<std::size_t>(bytes.size()), to)) {
    case SendBacklog::Result::Done:
        return true;
    case SendBacklog::Result::Waiting:
        m_readiness->sendBlocked();
        return true;
    case SendBacklog::Result::Failed:
        break;
    }
    return failWithErrno();
}

QByteArray SocketControl::getData(int maxBytes) {
    QByteArray data;
    if (m_protocol == Tcp) {
        const qsizetype waiting = streamWaiting();
        // A negative maxBytes takes everything. For example, with 100 bytes stored, head 40 and
        // maxBytes 30: 60 wait, 30 are taken from offset 40, and the head moves to 70.
        const qsizetype taken = maxBytes < 0 ? waiting : std::min<qsizetype>(maxBytes, waiting);
        // Taking the whole buffer with no consumed prefix moves it out without copying.
        if (m_streamHead == 0 && taken == waiting) {
            data = std::exchange(m_stream, {});
        } else {
            data = m_stream.mid(m_streamHead, taken);
            m_streamHead += taken;
            if (m_streamHead == m_stream.size()) {
                m_stream.clear();
                m_streamHead = 0;
            }
        }
    } else if (!m_datagrams.empty()) {
        data = std::move(m_datagrams.front());
        m_datagrams.pop_front();
    }
    // getData has just made room, so held reading starts again.
    if (m_readingHeld && m_tls) {
        m_readingHeld = false;
        // What waits in the channel arrives as an event, never from inside this call.
        QMetaObject::invokeMethod(this, &SocketControl::readTls, Qt::QueuedConnection);
    } else if (m_readingHeld && m_readiness) {
        m_readingHeld = false;
        m_readiness->received();
    }
    return data;
}

int SocketControl::pendingOutput() const {
    const qint64 channel = m_tls ? m_tls->pendingOutput() : 0;
    // The socket backlog plus whatever the TLS channel still holds.
    return static_cast<int>(static_cast<qint64>(m_backlog.size()) + channel);
}

int SocketControl::bytesReceived() const {
    qsizetype total = streamWaiting();
    for (const QByteArray& datagram : m_datagrams)
        total += datagram.size();
    return static_cast<int>(total);
}

void SocketControl::close() {
    // The TLS channel is disposed of first.
    if (m_tls) std::exchange(m_tls, nullptr)->dispose();
    if (m_socket >= 0) {
        // The readiness watcher goes before the descriptor, so no report about the closing number
        // arrives.
        m_readiness.reset();
        const int socket = std::exchange(m_socket, -1);
        // Unsent bytes are left to LingeringClose with the descriptor instead of being dropped.
        if (m_backlog.empty())
            ::close(socket);
        else
            LingeringClose::start(socket, std::move(m_backlog));
    }
    // Every buffer and the state return to their closed values, ready for a new descriptor.
    m_backlog = SendBacklog(m_protocol == Udp);
    m_state = StateClosed;
    m_stream.clear();
    m_streamHead = 0;
    m_datagrams.clear();
    m_readingHeld = false;
}

void SocketControl::onReadiness(int socket, int event, int error) {
    if (socket != m_socket) return; // a report that overtook a close
    switch (event) {
    case SocketReadiness::Read:
        if (m_protocol == Tcp)
            readStream();
        else
            readDatagram();
        break;
    case SocketReadiness::Write:
        flushBacklog();
        break;
    case SocketReadiness::Connect:
        if (error != 0) {
            connectionFailed(error);
        } else {
            takeAddresses();
            enableKeepAlive();
            if (m_tlsPolicy) {
                startTls(); // Connect follows the handshake
                break;
            }
            m_state = StateConnected;
            Q_EMIT Connect(m_index);
        }
        break;
    case SocketReadiness::Accept:
        acceptWaiting();
        break;
    case SocketReadiness::Close:
        if (error != 0) {
            connectionFailed(error);
        } else {
            m_state = StatePeerClosing;
            Q_EMIT Close(m_index);
        }
        break;
    default:
        break; // urgent bytes arrive inline (SO_OOBINLINE)
    }
}

void SocketControl::readStream() {
    // One recv per report. The next read waits for the readiness watcher, re-armed below.
    std::array<char, 64 * 1024> buffer;
    ssize_t n;
    do {
        n = ::recv(m_socket, buffer.data(), buffer.size(), 0);
    } while (n < 0 && errno == EINTR);
    if (n > 0) {
        appendStream(buffer.data(), n);
    }
    // The end of the stream and a failed connection show on the next look as Close.
    if (streamWaiting() < MaxWaitingBytes)
        m_readiness->received();
    else
        m_readingHeld = true;
    // On a stream, DataArrival carries the total still waiting, not just this read.
    if (n > 0) Q_EMIT DataArrival(m_index, static_cast<int>(streamWaiting()));
}

void SocketControl::appendStream(const char* bytes, qsizetype count) {
    // Bytes already taken make room before the buffer grows.
    if (m_streamHead > 0 && m_streamHead >= streamWaiting()) {
        m_stream.remove(0, m_streamHead);
        m_streamHead = 0;
    }
    m_stream.append(bytes, count);
}

void SocketControl::readDatagram() {
    std::array<char, 64 * 1024> buffer;
    sockaddr_in from{};
    socklen_t length = sizeof from;
    ssize_t n;
    do {
        n = ::recvfrom(m_socket, buffer.data(), buffer.size(), 0,
                       reinterpret_cast<sockaddr*>(&from), &length);
    } while (n < 0 && errno == EINTR);
    if (n > 0) {
        // Each datagram replaces the remote host, port and destination, so the next send answers
        // its sender.
        m_remoteHostIP = dotted(from.sin_addr);
        m_remoteHost = m_remoteHostIP;
        m_remotePort = ntohs(from.sin_port);
        m_destination = from;
        m_destinationKnown = true;
        m_datagrams.emplace_back(buffer.data(), n);
    }
    // The same hold rule as streams, counted in datagrams.
    if (m_datagrams.size() < MaxWaitingDatagrams)
        m_readiness->received();
    else
        m_readingHeld = true;
    // For datagrams, DataArrival carries this datagram's size.
    if (n > 0) Q_EMIT DataArrival(m_index, static_cast<int>(n));
}

void SocketControl::acceptWaiting() {
    const int connection = ::accept4(m_socket, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    const int err = connection < 0 ? errno : 0;
    // Accepting is re-armed either way, but after a resource shortage only after AcceptRetryMs.
    if (resourceShortage(err))
        QTimer::singleShot(AcceptRetryMs, m_readiness.get(), &SocketReadiness::accepted);
    else
        m_readiness->accepted();
    if (connection < 0) return;
    // Listed during the event, so that the handler's accept(requestId) can take it.
    offeredConnections().insert(connection);
    Q_EMIT ConnectionRequest(m_index, connection);
    // Not taken over during the event: the caller did not want it.
    if (offeredConnections().erase(connection) != 0) ::close(connection);
}

void SocketControl::flushBacklog() {
    if (m_backlog.empty()) return;
    // A Waiting flush re-arms the write report; the backlog is flushed again on the next Write
    // report.
    switch (m_backlog.flush(m_socket)) {
    case SendBacklog::Result::Waiting:
        m_readiness->sendBlocked();
        break;
    case SendBacklog::Result::Failed: {
        const int number = winsock::lastError();
        // A stream that cannot deliver is broken; a datagram that could not leave is not.
        if (m_protocol == Tcp)
            connectionFailed(number);
        else
            raiseError(number);
        return;
    }
    case SendBacklog::Result::Done:
        break;
    }
    // Last: the receiver may send more, or close this socket.
    if (m_socket >= 0) Q_EMIT SendProgress(m_index, pendingOutput());
}

void SocketControl::connectionFailed(int number) {
    // The state changes before the event, so the handler sees StateError.
    m_state = StateError;
    raiseError(number);
}

// Shared by connectionFailed and by datagram send failures, which leave the state as it is.
void SocketControl::raiseError(int number) {
    // The event carries a 16-bit number, as the session's handlers expect it.
    Q_EMIT Error(m_index, static_cast<qint16>(number), socketErrorDescription(number));
}
