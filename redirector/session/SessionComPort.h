#pragma once

// The port a session's remote-control clients act on: the open physical port or the
// pseudo-terminal of the virtual port, through termios. A purge also empties the session's
// buffers in the direction concerned. Follows the port when its descriptor changes (a
// device reopened after it went away), with the settings the clients gave it.

#include "redirector/telnet/ComPortControl.h"
#include "redirector/telnet/TermiosComPort.h"

#include <functional>
#include <optional>

class SessionComPort : public ComPortControl {
public:
    struct Hooks {
        std::function<int()> descriptor;                             // the port's, -1 while closed
        std::function<void(bool received, bool transmitted)> purged; // the session's buffers
        std::function<void(const SerialLineSettings&)> changed;      // shown in the window
    };

    SessionComPort(const SerialLineSettings& inForce, Hooks hooks);

    SerialLineSettings lineSettings() const override { return m_settings; }
    bool setLineSettings(const SerialLineSettings& line) override;
    bool outputLine(OutputLine line) const override;
    bool setOutputLine(OutputLine line, bool on) override;
    void purge(bool received, bool transmitted) override;
    int modemLines() override;

private:
    // The port over the descriptor in use; nothing while the port is closed.
    TermiosComPort* port();

    Hooks m_hooks;
    SerialLineSettings m_settings;
    int m_fd = -1;
    std::optional<TermiosComPort> m_port;
};
