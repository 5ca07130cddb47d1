/*
 * Gives the session one interface over either side of remote port control. Each constructor
 * creates exactly one of m_server and m_client, and every call forwards to it. Incoming bytes pass
 * through decode(). Outgoing data goes through encode() and, while the peer suspends output,
 * collects in m_held, which takeReleased() hands back after the peer resumes.
 */
#include "redirector/session/PortControlPeer.h"

#include <string>

PortControlPeer::PortControlPeer(ComPortControl& port)
    : m_server(std::make_unique<ComPortServer>(port)) {
    m_server->start();
}

PortControlPeer::PortControlPeer(const SerialLineSettings& line)
    : m_client(std::make_unique<ComPortClient>()) {
    m_client->start();
    // The line settings are given after start(), once the client is running.
    m_client->setLineSettings(line);
}

TelnetConnection& PortControlPeer::telnet() {
    return m_server ? m_server->telnet() : m_client->telnet();
}

bool PortControlPeer::active() const {
    return m_server ? m_server->active() : m_client->active();
}

bool PortControlPeer::suspended() const {
    return m_server ? m_server->outputSuspended() : m_client->outputSuspended();
}

void PortControlPeer::setRefusalHandler(std::function<void(const std::string&)> handler) {
    if (m_server)
        m_server->setRefusalHandler(std::move(handler));
    else
        m_client->setRefusalHandler(std::move(handler));
}

QByteArray PortControlPeer::decode(const QByteArray& wire) {
    // Decoding never yields more bytes than it reads.
    std::string data;
    // Reserving the input's size lets decoding append without reallocating.
    data.reserve(static_cast<std::size_t>(wire.size()));
    telnet().decode(std::string_view(wire.constData(), static_cast<std::size_t>(wire.size())),
                    data);
    return QByteArray(data.data(), static_cast<qsizetype>(data.size()));
}

QByteArray PortControlPeer::takeCommands() {
    const std::string commands = telnet().takeCommands();
    return QByteArray(commands.data(), static_cast<qsizetype>(commands.size()));
}

QByteArray PortControlPeer::encode(const QByteArray& data) {
    const std::string_view bytes(data.constData(), static_cast<std::size_t>(data.size()));
    std::string wire;
    // Once anything is held, new data joins it even after a resume, until takeReleased() empties
    // it, so no bytes overtake older ones.
    if (suspended() || !m_held.isEmpty()) {
        // Held data keeps its order: what comes now waits behind it.
        TelnetConnection::escape(bytes, wire);
        m_held.append(wire.data(), static_cast<qsizetype>(wire.size()));
        return takeCommands();
    }
    // Leaves room for one escaped byte in eight before the string must grow.
    wire.reserve(bytes.size() + bytes.size() / 8);
    telnet().encode(bytes, wire);
    return QByteArray(wire.data(), static_cast<qsizetype>(wire.size()));
}

QByteArray PortControlPeer::takeReleased() {
    QByteArray wire = takeCommands();
    // Commands come first, then the held data once the peer no longer suspends.
    if (!suspended() && !m_held.isEmpty()) wire += std::exchange(m_held, QByteArray());
    return wire;
}
