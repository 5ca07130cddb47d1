#pragma once

// The server side of remote port control (RFC 2217) on one client connection: the options
// offered at connect, the client's com port requests carried out on the port, the modem
// state reported as it changes. Every request is answered with the value in force after it;
// a value the port cannot take leaves the port as it was and is answered the same way.
// Several servers may share one port (one per client): the last change wins, and each
// client has its own masks and notifications. Not thread-safe.

#include "redirector/telnet/ComPortControl.h"
#include "redirector/telnet/TelnetConnection.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class ComPortServer final : private TelnetConnection::Observer {
public:
    explicit ComPortServer(ComPortControl& port);

    // The connection's bytes go through here both ways.
    TelnetConnection& telnet() { return m_telnet; }

    // Offers binary transmission both ways, suppressed go-ahead and the com port option.
    void start();
    // True once the client agreed to remote port control.
    bool active() const { return m_active; }
    // The client asked to hold the data sent to it (FLOWCONTROL-SUSPEND until -RESUME).
    bool outputSuspended() const { return m_outputSuspended; }

    // Sends NOTIFY-MODEMSTATE when a line the client's mask covers has changed since the
    // last report; the session calls it on its tick.
    void checkModemState();

    // Told every refused value and every dropped request, as a line for the error log.
    void setRefusalHandler(std::function<void(const std::string&)> handler);

private:
    void optionChanged(TelnetConnection::Side side, std::uint8_t option, bool enabled) override;
    void subnegotiationReceived(std::uint8_t option, std::string_view parameters) override;
    void subnegotiationDropped() override;

    void setBaudRate(std::string_view value);
    void setByteSetting(std::uint8_t command, std::string_view value);
    void setControl(std::uint8_t code);
    void setOutputLine(ComPortControl::OutputLine line, bool on);
    void purge(std::uint8_t code);
    bool apply(const SerialLineSettings& line);
    void sendModemState(std::uint8_t lines, std::uint8_t deltas);
    void answer(std::uint8_t command, std::string_view value);
    void answer(std::uint8_t command, std::uint8_t value);
    void refused(const std::string& text);

    ComPortControl& m_port;
    TelnetConnection m_telnet;
    std::function<void(const std::string&)> m_refusalHandler;
    bool m_active = false;
    bool m_outputSuspended = false;
    std::uint8_t m_modemStateMask = 0xFF; // the option's starting mask
    std::uint8_t m_lastModemLines = 0;    // the lines of the last report, without deltas
};
