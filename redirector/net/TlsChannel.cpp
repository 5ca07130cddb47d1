/*
 * Wraps a QSslSocket around a connected descriptor and gates it on the policy: checkErrors() and
 * encryptionStarted() decide whether the peer is refused, and reads surface and buffered writes
 * flush only once encryptionStarted() clears the peer. Every end runs through fail() or
 * disconnected(), which share m_over, so the owner hears at most one of failed() or ended().
 * dispose() silences both and either aborts at once or lingers for a bounded time to send what is
 * pending.
 */
#include "redirector/net/TlsChannel.h"

#include "redirector/net/TlsPolicy.h"

#include <unistd.h>

namespace {
// A disposed channel with output pending gets this long to deliver it.
constexpr int LingerMs = 30000;
} // namespace

TlsChannel::TlsChannel(int descriptor, std::shared_ptr<const TlsPolicy> policy,
                       const QString& peerName)
    : m_policy(std::move(policy)) {
    m_socket.setSslConfiguration(m_policy->configuration());
    m_socket.setReadBufferSize(ReadBufferBytes);
    connect(&m_socket, &QSslSocket::sslErrors, this, &TlsChannel::checkErrors);
    connect(&m_socket, &QSslSocket::encrypted, this, &TlsChannel::encryptionStarted);
    connect(&m_socket, &QSslSocket::errorOccurred, this, &TlsChannel::socketFailed);
    connect(&m_socket, &QSslSocket::disconnected, this, &TlsChannel::disconnected);
    // Bytes that arrive during the handshake raise no readable(); encryptionStarted() reports them
    // once the peer passes.
    connect(&m_socket, &QSslSocket::readyRead, this, [this] {
        if (m_secured && !m_over) Q_EMIT readable();
    });
    connect(&m_socket, &QSslSocket::bytesWritten, this, [this] {
        if (!m_over) Q_EMIT written();
    });
    m_handshakeTimer.setSingleShot(true);
    connect(&m_handshakeTimer, &QTimer::timeout, this, [this] {
        fail(QStringLiteral("handshake not finished within %1 s").arg(HandshakeTimeoutMs / 1000));
    });
    // The timer starts before the descriptor is taken, so a socket that never finishes its
    // handshake still ends within the limit.
    m_handshakeTimer.start(HandshakeTimeoutMs);
    // If this fails the socket never took the descriptor, so it is closed here.
    if (!m_socket.setSocketDescriptor(descriptor)) {
        ::close(descriptor);
        // Told once the owner listens, never from inside its call.
        QMetaObject::invokeMethod(
            this, [this] { fail(m_socket.errorString()); }, Qt::QueuedConnection);
        return;
    }
    if (m_policy->role() == TlsPolicy::Role::Server) {
        m_socket.startServerEncryption();
    } else {
        // Only the client side checks a name, the server's against peerName; the server side
        // checks none.
        m_socket.setPeerVerifyName(peerName);
        m_socket.startClientEncryption();
    }
}

void TlsChannel::checkErrors(const QList<QSslError>& errors) {
    // This is decided while Qt still reports the errors. Ignoring them lets the handshake go on;
    // otherwise the refusal is kept for the failure message that follows.
    m_refusal = m_policy->refusal(m_socket.peerCertificate(), errors);
    if (m_refusal.isEmpty()) m_socket.ignoreSslErrors();
}

void TlsChannel::encryptionStarted() {
    // A peer without errors may still lack the fingerprint or a certificate asked for. The
    // refusal waits for Qt to leave its handshake; until then nothing is read or sent.
    m_refusal = m_policy->refusal(m_socket.peerCertificate(), {});
    if (!m_refusal.isEmpty()) {
        QMetaObject::invokeMethod(
            this, [this] { fail(m_refusal); }, Qt::QueuedConnection);
        return;
    }
    m_handshakeTimer.stop();
    m_secured = true;
    // Early writes go out before accepted(), so anything the owner writes in response lands behind
    // them.
    if (!m_early.isEmpty()) m_socket.write(std::exchange(m_early, {}));
    Q_EMIT accepted();
    // m_over is checked again because a handler of accepted() may have disposed the channel.
    if (!m_over && m_socket.bytesAvailable() > 0) Q_EMIT readable();
}

void TlsChannel::socketFailed() {
    // After the handshake a remote close also raises disconnected(), which reports ended();
    // handling it here as well would report a failure instead.
    if (m_secured && m_socket.error() == QAbstractSocket::RemoteHostClosedError)
        return; // an orderly end, told by disconnected()
    fail(m_refusal.isEmpty() ? m_socket.errorString() : m_refusal);
}

void TlsChannel::disconnected() {
    if (!m_secured) {
        // A stored refusal is the better reason, since the socket error or the close it caused
        // says less.
        fail(m_refusal.isEmpty() ? QStringLiteral("peer left during the handshake") : m_refusal);
        return;
    }
    if (m_over) return;
    m_over = true;
    Q_EMIT ended();
}

void TlsChannel::fail(const QString& reason) {
    // The first end wins, so later errors, timeouts or disconnects are dropped.
    if (m_over) return;
    m_over = true;
    m_handshakeTimer.stop();
    Q_EMIT failed(reason);
}

void TlsChannel::write(const QByteArray& bytes) {
    if (m_secured)
        m_socket.write(bytes);
    else
        m_early.append(bytes);
}

QByteArray TlsChannel::read(qint64 maxBytes) {
    return m_socket.read(maxBytes);
}

qint64 TlsChannel::pendingOutput() const {
    // Also counts bytes held back before acceptance, so an owner capping its output sees them.
    return m_early.size() + m_socket.bytesToWrite() + m_socket.encryptedBytesToWrite();
}

void TlsChannel::dispose() {
    m_over = true;
    // Cuts every signal of this channel to every receiver, so a queued fail() or a late timeout
    // reaches no one.
    disconnect(this, nullptr, nullptr, nullptr);
    m_handshakeTimer.stop();
    // Before the handshake, or without a live connection, there is nothing worth delivering, so
    // the socket is dropped at once.
    if (!m_secured || m_socket.state() != QAbstractSocket::ConnectedState) {
        m_socket.abort();
        deleteLater();
        return;
    }
    // Whichever comes first ends the channel: the close or the LingerMs timer. The timer is tied
    // to this object and goes with it.
    connect(&m_socket, &QSslSocket::disconnected, this, &QObject::deleteLater);
    QTimer::singleShot(LingerMs, this, &QObject::deleteLater);
    m_socket.disconnectFromHost(); // sends what is pending, then closes
}
