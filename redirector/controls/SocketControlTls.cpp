// A socket's encrypted connection: handing the connected descriptor to its TLS channel and
// turning the channel's reports into the socket's own events.
#include "redirector/controls/SocketControl.h"

#include "redirector/net/TlsChannel.h"
#include "redirector/net/TlsPolicy.h"

#include <utility>

namespace {
constexpr int WsaEConnAborted = 10053;
// A client refused again and again logs the same refusal at most this often.
constexpr qint64 RefusalLogIntervalMs = 60 * 1000;
} // namespace

void SocketControl::setTlsPolicy(std::shared_ptr<const TlsPolicy> policy) {
    m_tlsPolicy = std::move(policy);
    m_lastTlsRefusal.clear();
}

void SocketControl::startTls() {
    m_readiness.reset();
    const int descriptor = std::exchange(m_socket, -1);
    m_state = StateConnecting;
    m_tls = new TlsChannel(descriptor, m_tlsPolicy, m_remoteHost);
    connect(m_tls, &TlsChannel::accepted, this, &SocketControl::tlsAccepted);
    connect(m_tls, &TlsChannel::readable, this, &SocketControl::readTls);
    connect(m_tls, &TlsChannel::written, this,
            [this] { Q_EMIT SendProgress(m_index, pendingOutput()); });
    connect(m_tls, &TlsChannel::failed, this, &SocketControl::tlsFailed);
    connect(m_tls, &TlsChannel::ended, this, &SocketControl::tlsEnded);
}

void SocketControl::tlsAccepted() {
    m_state = StateConnected;
    m_lastTlsRefusal.clear();
    if (m_tlsPolicy->role() == TlsPolicy::Role::Client) Q_EMIT Connect(m_index);
}

void SocketControl::readTls() {
    if (!m_tls || m_readingHeld) return;
    const qint64 room = MaxWaitingBytes - streamWaiting();
    if (room > 0) {
        const QByteArray bytes = m_tls->read(room);
        appendStream(bytes.constData(), bytes.size());
    }
    // The channel keeps the rest, and soon slows the peer down, until getData() makes room.
    if (m_tls->bytesAvailable() > 0) m_readingHeld = true;
    if (streamWaiting() > 0) Q_EMIT DataArrival(m_index, static_cast<int>(streamWaiting()));
}

void SocketControl::tlsEnded() {
    // Everything the peer sent before it left is kept for getData().
    const QByteArray rest = m_tls->read(m_tls->bytesAvailable());
    appendStream(rest.constData(), rest.size());
    m_readingHeld = false;
    m_state = StatePeerClosing;
    if (!rest.isEmpty()) Q_EMIT DataArrival(m_index, static_cast<int>(streamWaiting()));
    if (m_state == StatePeerClosing) Q_EMIT Close(m_index);
}

void SocketControl::tlsFailed(const QString& reason) {
    const QString description = QStringLiteral("TLS: %1: %2").arg(m_remoteHostIP, reason);
    m_state = StateError;
    // A client session tries again every few seconds: the same refusal is told once a minute.
    const bool client = m_tlsPolicy->role() == TlsPolicy::Role::Client;
    if (client && description == m_lastTlsRefusal && m_lastTlsRefusalTime.isValid() &&
        m_lastTlsRefusalTime.elapsed() < RefusalLogIntervalMs) {
        Q_EMIT Close(m_index);
        return;
    }
    if (client) {
        m_lastTlsRefusal = description;
        m_lastTlsRefusalTime.start();
    }
    Q_EMIT Error(m_index, static_cast<qint16>(WsaEConnAborted), description);
}
