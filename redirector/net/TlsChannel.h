#pragma once

#include <QByteArray>
#include <QObject>
#include <QSslSocket>
#include <QString>
#include <QTimer>

#include <memory>

class TlsPolicy;

// One encrypted connection: takes over a connected descriptor, runs the handshake by its
// session's policy and then carries the connection's plain bytes. Nothing of the peer's
// reaches the owner before the peer has been accepted, and nothing the owner writes leaves
// before then. GUI thread only.
//
// The owner lets go with dispose(), never with delete: the channel may be inside one of its own
// signals, and what is still to be sent goes out first.
class TlsChannel : public QObject {
    Q_OBJECT
public:
    static constexpr int HandshakeTimeoutMs = 10000;
    // Decrypted bytes held at most before the peer is slowed down.
    static constexpr qint64 ReadBufferBytes = 256 * 1024;

    // `descriptor` is a connected, non-blocking TCP socket; the channel owns it from here.
    TlsChannel(int descriptor, std::shared_ptr<const TlsPolicy> policy, const QString& peerName);

    void write(const QByteArray& bytes);
    QByteArray read(qint64 maxBytes);
    qint64 bytesAvailable() const { return m_socket.bytesAvailable(); }
    // Plain and encrypted bytes not yet handed to the system.
    qint64 pendingOutput() const;
    // Ends the connection (after sending what is pending) and deletes the channel later. No
    // signal reaches anyone afterwards.
    void dispose();

Q_SIGNALS:
    void accepted(); // the handshake finished and the peer passed
    void readable();
    void written();
    // The handshake failed, timed out or the peer was refused: the reason, in plain words.
    void failed(const QString& reason);
    void ended(); // the peer closed after the handshake

private:
    void checkErrors(const QList<QSslError>& errors);
    void encryptionStarted();
    void socketFailed();
    void disconnected();
    void fail(const QString& reason);

    QSslSocket m_socket;
    std::shared_ptr<const TlsPolicy> m_policy;
    QTimer m_handshakeTimer;
    QByteArray m_early; // written before the peer was accepted
    QString m_refusal;  // why the peer's certificate was not accepted
    bool m_secured = false;
    bool m_over = false; // failed, ended or disposed: no further signal
};
