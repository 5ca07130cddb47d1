#pragma once

// One session as `norvex --status` reports it. Qt-free.

#include "redirector/monitor/SessionCounters.h"

#include <cstdint>
#include <string>
#include <vector>

struct SessionStatus {
    int number = 0;      // the session's place in the program, from 1
    std::string name;    // empty when the session has none
    std::string port;    // "COM5"; empty for "None"
    std::string mode;    // "tcp-server", "tcp-client" or "udp"
    std::string address; // local for a server, remote for a client: "127.0.0.1:2000"
    bool active = false;
    std::string status; // the network status line
    std::vector<ClientCounters> clients;
    std::uint64_t bytesToNetwork = 0;
    std::uint64_t bytesToSerial = 0;
};
