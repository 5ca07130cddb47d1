#pragma once

// A remote-control server's port over one open terminal descriptor: line settings through
// termios, DTR and RTS through the modem-line interface, break through TIOCSBRK/TIOCCBRK,
// purges through tcflush. A pseudo-terminal keeps the rate, the stop bits and RTS/CTS and
// takes the rest without effect; the settings in force are those last applied. The
// descriptor stays the caller's.

#include "redirector/telnet/ComPortControl.h"

class ModemLines;

class TermiosComPort : public ComPortControl {
public:
    // `inForce`: the settings the port was opened with. An open port has DTR and RTS raised.
    TermiosComPort(int fd, const SerialLineSettings& inForce, ModemLines& lines);

    SerialLineSettings lineSettings() const override { return m_settings; }
    bool setLineSettings(const SerialLineSettings& line) override;
    bool outputLine(OutputLine line) const override;
    bool setOutputLine(OutputLine line, bool on) override;
    void purge(bool received, bool transmitted) override;
    int modemLines() override;

private:
    int m_fd;
    SerialLineSettings m_settings;
    ModemLines& m_lines;
    bool m_dtr = true;
    bool m_rts = true;
    bool m_break = false;
};
