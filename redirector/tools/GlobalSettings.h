#pragma once

#include <QString>

#include <cstdint>

// The program-wide settings every session shares: loaded from and saved to the session file
// with the main window, edited by the options and password dialogs, and read by the sessions
// and the ping routines at the moment they need a value, so a change takes effect at once.
// GUI thread only; a ping running in the background is handed the values it needs.
struct GlobalSettings {
    QString OnErrorRunApp;            // command line started on a session error; empty: none
    QString Password;                 // protects the main window; empty: no protection
    std::int32_t LogErrors = 0;       // 1: session errors are appended to errorlog.txt
    std::int32_t PingEnabled = 0;     // 1: connected peers are pinged
    std::int32_t PingFrequency = 1;   // list index i: every 5 * (i + 1) seconds
    std::int32_t PingTimeout = 9;     // list index i: 100 * (i + 1) ms
    std::int32_t PacketSize = 2000;   // largest number of bytes sent in one TCP/IP packet
    std::int32_t LoadWithWindows = 0; // 1: the program starts when the user logs on

    // The program's record.
    static GlobalSettings& shared();
};
