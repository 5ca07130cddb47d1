#pragma once

// The serial port a remote-control server acts on. The session implements it over the port
// it holds (a physical port or the pseudo-terminal of its virtual port); tests may stand in.
// Calls come from the thread that runs the connection.

#include "platform/SerialLineSettings.h"

class ComPortControl {
public:
    enum class OutputLine { Dtr, Rts, Break };

    virtual ~ComPortControl() = default;

    // The settings in force.
    virtual SerialLineSettings lineSettings() const = 0;
    // Applies `line` to the open port at once; false when the port refused it, and then the
    // settings in force are unchanged.
    virtual bool setLineSettings(const SerialLineSettings& line) = 0;

    virtual bool outputLine(OutputLine line) const = 0;
    // False when the port refused; the line then keeps its state.
    virtual bool setOutputLine(OutputLine line, bool on) = 0;

    // Drops data read from the line and not yet sent on (`received`) and data waiting to be
    // written to the line (`transmitted`), in the port and in the session's buffers.
    virtual void purge(bool received, bool transmitted) = 0;

    // The input lines as TIOCMGET bits; 0 where the port has none.
    virtual int modemLines() = 0;
};
