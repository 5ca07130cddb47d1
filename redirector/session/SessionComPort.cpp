/*
 * Adapts termios port control to one session. Each operation that needs the device first asks the
 * descriptor hook for the current descriptor, and a new descriptor gets a fresh TermiosComPort
 * that carries the settings in force. Accepted settings are kept and passed to the changed hook,
 * and a purge reaches the purged hook even while the port is closed.
 */
#include "redirector/session/SessionComPort.h"

#include "platform/ModemLines.h"

SessionComPort::SessionComPort(const SerialLineSettings& inForce, Hooks hooks)
    : m_hooks(std::move(hooks)), m_settings(inForce) {}

TermiosComPort* SessionComPort::port() {
    const int fd = m_hooks.descriptor();
    if (fd < 0) return nullptr;
    if (fd != m_fd) {
        m_fd = fd;
        const bool reopened = m_port.has_value();
        m_port.emplace(fd, m_settings, ModemLines::system());
        // A reopened device starts with the session's settings: the clients' come back.
        if (reopened) m_port->setLineSettings(m_settings);
    }
    return &*m_port;
}

bool SessionComPort::setLineSettings(const SerialLineSettings& line) {
    TermiosComPort* termios = port();
    // The settings are kept only after termios accepts them, so a failed change leaves
    // lineSettings() reporting the previous ones and the changed hook is not called.
    if (!termios || !termios->setLineSettings(line)) return false;
    m_settings = line;
    if (m_hooks.changed) m_hooks.changed(line);
    return true;
}

bool SessionComPort::outputLine(OutputLine line) const {
    // Lines start raised (break off) until a client changes them.
    if (!m_port) return line != OutputLine::Break;
    return m_port->outputLine(line);
}

bool SessionComPort::setOutputLine(OutputLine line, bool on) {
    TermiosComPort* termios = port();
    return termios && termios->setOutputLine(line, on);
}

void SessionComPort::purge(bool received, bool transmitted) {
    if (TermiosComPort* termios = port()) termios->purge(received, transmitted);
    if (m_hooks.purged) m_hooks.purged(received, transmitted);
}

int SessionComPort::modemLines() {
    TermiosComPort* termios = port();
    return termios ? termios->modemLines() : 0;
}
