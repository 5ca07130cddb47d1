/*
 * Implements ComPortControl on one descriptor, caching the line settings last applied and the DTR,
 * RTS and break states last set. Reads come from that cache, except modemLines, which asks the
 * device each time. Each write updates the cache only when the underlying call succeeds.
 */
#include "redirector/telnet/TermiosComPort.h"

#include "platform/ModemLines.h"
#include "platform/SerialTermios.h"

#include <sys/ioctl.h>
#include <termios.h>

TermiosComPort::TermiosComPort(int fd, const SerialLineSettings& inForce, ModemLines& lines)
    : m_fd(fd), m_settings(inForce), m_lines(lines) {}

bool TermiosComPort::setLineSettings(const SerialLineSettings& line) {
    // On failure m_settings stays the cached value, matching what was put back.
    if (!applyLineSettings(m_fd, line)) {
        // A rate refused after the attributes were set: put back what was in force.
        applyLineSettings(m_fd, m_settings);
        return false;
    }
    m_settings = line;
    return true;
}

bool TermiosComPort::outputLine(OutputLine line) const {
    switch (line) {
    case OutputLine::Dtr:
        return m_dtr;
    case OutputLine::Rts:
        return m_rts;
    case OutputLine::Break:
        return m_break;
    }
    return false;
}

bool TermiosComPort::setOutputLine(OutputLine line, bool on) {
    switch (line) {
    case OutputLine::Dtr:
        // The cached flag changes only after the device accepted the change.
        if (!m_lines.set(m_fd, TIOCM_DTR, on)) return false;
        m_dtr = on;
        return true;
    case OutputLine::Rts:
        if (!m_lines.set(m_fd, TIOCM_RTS, on)) return false;
        m_rts = on;
        return true;
    case OutputLine::Break:
        if (ioctl(m_fd, on ? TIOCSBRK : TIOCCBRK) != 0) return false;
        m_break = on;
        return true;
    }
    return false;
}

void TermiosComPort::purge(bool received, bool transmitted) {
    // Both false makes no call; both true flushes input and output together.
    if (received || transmitted)
        tcflush(m_fd, received && transmitted ? TCIOFLUSH : (received ? TCIFLUSH : TCOFLUSH));
}

int TermiosComPort::modemLines() {
    return m_lines.status(m_fd).bits;
}
