#pragma once

// The client side of remote port control (RFC 2217) on one connection to a device server:
// the com port option asked for at connect, the line settings sent once the server agreed
// and again as they change, and the server's answers and notifications taken out of the
// stream. An answer that differs from the value sent is a refusal, reported for the error
// log. Not thread-safe.

#include "redirector/telnet/TelnetConnection.h"

#include "platform/SerialLineSettings.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

class ComPortClient final : private TelnetConnection::Observer {
public:
    ComPortClient() : m_telnet(*this) {}

    // The connection's bytes go through here both ways.
    TelnetConnection& telnet() { return m_telnet; }

    // Asks for binary transmission both ways, suppressed go-ahead and the com port option.
    void start();
    // True once the server agreed to remote port control.
    bool active() const { return m_active; }

    // The settings the remote port is to have: all of them are sent when the server agrees,
    // afterwards only those that changed.
    void setLineSettings(const SerialLineSettings& line);

    // The modem state the server last reported (NOTIFY-MODEMSTATE bits).
    std::uint8_t modemState() const { return m_modemState; }
    // The server asked to hold the data sent to it (FLOWCONTROL-SUSPEND until -RESUME).
    bool outputSuspended() const { return m_outputSuspended; }

    // Told every value the server refused and every malformed subnegotiation it sent, as a
    // line for the error log.
    void setRefusalHandler(std::function<void(const std::string&)> handler);

private:
    void optionChanged(TelnetConnection::Side side, std::uint8_t option, bool enabled) override;
    void subnegotiationReceived(std::uint8_t option, std::string_view parameters) override;
    void subnegotiationDropped() override;

    void sendSettings(const std::optional<SerialLineSettings>& before);
    void checkAnswer(std::uint8_t command, std::string_view value);
    void refused(const char* setting, long long requested, long long inForce);
    void report(const std::string& text);

    TelnetConnection m_telnet;
    std::function<void(const std::string&)> m_refusalHandler;
    bool m_active = false;
    bool m_outputSuspended = false;
    std::uint8_t m_modemState = 0;
    std::optional<SerialLineSettings> m_wanted; // what the remote port is to have
    std::optional<SerialLineSettings> m_sent;   // what was last sent
};
