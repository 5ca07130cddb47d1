#pragma once

// The network pane's socket for a test sequence, on the bench's socket component: a TCP
// client, a TCP server that is ready once its first client connected (sends then go to every
// connected client), a UDP socket that answers whoever sent to it last, or a UDP socket with
// a fixed peer. Each opening makes a new endpoint, so that nothing an old one still reports
// is taken for the new one's. Lives on one thread with an event loop; call it from there.

#include "bench/net/cmSocket.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <span>
#include <string>

class NetSequenceLink : public QObject {
    Q_OBJECT
public:
    // The opening's outcome: empty when ready, else the reason; once per opening.
    using OpenedHandler = std::function<void(const std::string& failure)>;
    using ReceivedHandler = std::function<void(std::span<const std::uint8_t>)>;

    NetSequenceLink(OpenedHandler opened, ReceivedHandler received, QObject* parent = nullptr);
    ~NetSequenceLink() override;

    void openTcp(const std::string& host, std::uint16_t port);
    void listenTcp(std::uint16_t port);
    void listenUdp(std::uint16_t port);
    void openUdp(const std::string& host, std::uint16_t port);

    std::string send(std::span<const std::uint8_t> bytes);
    bool close();
    std::size_t unsentBytes() const;

private:
    enum class Role { TcpClient, TcpServer, UdpAnswering, UdpPeer };

    void open(Role role, TcmSocketProtocol protocol, const std::string& host,
              std::uint16_t localPort, std::uint16_t remotePort);
    void settle(const std::string& failure);
    void onError(int code, const QString& text);
    void onActiveChanged();
    void onReceive(quint16 peerPort, quint32 peerIp, const std::uint8_t* data, int length);

    OpenedHandler m_opened;
    ReceivedHandler m_received;
    TcmSocket* m_socket = nullptr; // deleted later: it may be closed inside its own report
    Role m_role = Role::TcpClient;
    bool m_opening = false; // the opening's outcome is not reported yet
    QString m_lastError;
    quint32 m_lastSenderIp = 0; // whom a UDP socket answers
    quint16 m_lastSenderPort = 0;
};
