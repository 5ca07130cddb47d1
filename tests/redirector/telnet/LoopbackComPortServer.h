#pragma once

// A remote-control server on 127.0.0.1 built from the Telnet layer, over a pseudo-terminal
// whose far end echoes every byte back, as a device answering each byte would. One client
// at a time, served on a thread of its own until the object ends. The test reads what the
// line received and the rates the terminal held.

#include "redirector/telnet/ComPortServer.h"
#include "redirector/telnet/TermiosComPort.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class ModemLines;

class LoopbackComPortServer {
public:
    explicit LoopbackComPortServer(ModemLines& lines);
    ~LoopbackComPortServer();
    LoopbackComPortServer(const LoopbackComPortServer&) = delete;
    LoopbackComPortServer& operator=(const LoopbackComPortServer&) = delete;

    bool isValid() const { return m_listener >= 0 && m_slave >= 0; }
    std::uint16_t port() const { return m_port; }
    int slave() const { return m_slave; }

    // Everything the far end of the line has received so far.
    std::string lineReceived() const;
    // Each rate the terminal held after a client's request changed it, read back from it.
    std::vector<int> ratesHeld() const;

private:
    void serve();
    void serveClientBytes();
    void serveLineBytes();
    void echoLineBytes();
    void closeClient();

    int m_master = -1;
    int m_slave = -1;
    int m_listener = -1;
    int m_client = -1;
    int m_wake[2] = {-1, -1};
    std::uint16_t m_port = 0;
    std::optional<TermiosComPort> m_comPort;
    std::optional<ComPortServer> m_server;
    std::string m_toClient, m_toLine, m_toEcho;
    int m_lastRate = 0;

    mutable std::mutex m_mutex; // guards the two records below
    std::string m_lineReceived;
    std::vector<int> m_ratesHeld;
    std::thread m_thread;
};
