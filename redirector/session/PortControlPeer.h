#pragma once

// Remote port control on one TCP connection of a session: the server side for a client of a
// server session, the client side for a client session's connection to a device server.
// Data the peer asked to hold (FLOWCONTROL-SUSPEND) waits here, escaped, until it resumes.

#include "redirector/telnet/ComPortClient.h"
#include "redirector/telnet/ComPortServer.h"

#include <QByteArray>

#include <memory>

class PortControlPeer {
public:
    // The server side over the session's port, options offered.
    explicit PortControlPeer(ComPortControl& port);
    // The client side, asking for the option and then sending `line`.
    explicit PortControlPeer(const SerialLineSettings& line);

    TelnetConnection& telnet();
    bool active() const;
    ComPortServer* server() { return m_server.get(); }
    ComPortClient* client() { return m_client.get(); }
    void setRefusalHandler(std::function<void(const std::string&)> handler);

    // The data bytes of `wire` as read from the peer.
    QByteArray decode(const QByteArray& wire);
    // What goes on the wire now: waiting commands, and `data` escaped unless the peer holds
    // data back, in which case it waits here.
    QByteArray encode(const QByteArray& data);
    // Held data once the peer resumed, with any waiting commands; empty otherwise.
    QByteArray takeReleased();
    // Bytes waiting here for the peer, counted against the session's per-client cap.
    qsizetype held() const { return m_held.size(); }

private:
    bool suspended() const;
    QByteArray takeCommands();

    std::unique_ptr<ComPortServer> m_server;
    std::unique_ptr<ComPortClient> m_client;
    QByteArray m_held;
};
