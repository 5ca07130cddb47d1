#pragma once

// A test sequence as read from its file: a list of steps, where a repeat holds its own list.
// Plain values, checked by the parser, so the runner needs no more checks of its own.

#include "bench/datapath/ChecksumCatalogue.h"

#include <cstdint>
#include <string>
#include <vector>

enum class SequencePane { Serial, Net };

enum class SequenceStepKind {
    OpenSerial, // serial COMn BAUD FRAME
    OpenTcp,    // tcp HOST:PORT
    ListenTcp,  // listen tcp PORT
    ListenUdp,  // listen udp PORT
    OpenUdp,    // udp HOST:PORT
    Use,        // use serial|net
    Send,       // send "TEXT" | send hex ..., optionally crc NAME
    Expect,     // expect "TEXT" MS | expect hex ... MS | expect /REGEX/ MS
    Wait,       // wait MS
    Repeat,     // repeat N ... end
    Close,      // close
};

// A serial line as "9600 8N1" writes it.
struct SequenceSerialLine {
    std::string port; // "COMn" or a device path
    std::uint32_t baud = 9600;
    int dataBits = 8;
    char parity = 'N'; // N O E M S
    int stopBits = 1;  // 1 or 2
};

struct SequenceStep {
    SequenceStepKind kind = SequenceStepKind::Wait;
    int line = 0;      // in the file, counting from 1
    std::string words; // the step as written, without its comment

    SequenceSerialLine serial;                // OpenSerial
    std::string host;                         // OpenTcp, OpenUdp
    std::uint16_t port = 0;                   // OpenTcp, OpenUdp, ListenTcp, ListenUdp
    SequencePane pane = SequencePane::Serial; // Use
    std::vector<std::uint8_t> bytes;          // Send (checksum appended), Expect
    std::string pattern;                      // Expect with a regular expression
    bool isPattern = false;                   // Expect: pattern rather than bytes
    int ms = 0;                               // Expect (time-out), Wait
    int count = 0;                            // Repeat
    std::vector<SequenceStep> body;           // Repeat
};

using SequenceSteps = std::vector<SequenceStep>;
