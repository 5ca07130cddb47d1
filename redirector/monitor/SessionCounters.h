#pragma once

// What passed through one session since its activation: the bytes each way and, for each
// connection, its own bytes and when it started. Qt-free; GUI thread only.

#include <chrono>
#include <cstdint>
#include <map>
#include <string>

struct ClientCounters {
    std::string address; // dotted, as the socket reports it
    int port = 0;
    bool tls = false;
    std::uint64_t bytesToClient = 0;
    std::uint64_t bytesFromClient = 0;
    std::chrono::steady_clock::time_point since;

    // "ADDRESS:PORT", with IPv6 addresses in brackets.
    std::string endpoint() const;
};

class SessionCounters {
public:
    // Taken from the serial side and sent on, once however many connections got them.
    std::uint64_t bytesToNetwork = 0;
    // Taken from the network for the serial side.
    std::uint64_t bytesToSerial = 0;
    // By socket index.
    std::map<int, ClientCounters> clients;

    void reset() { *this = SessionCounters(); }
    ClientCounters& clientConnected(int index, std::string address, int port, bool tls);
    void clientLeft(int index) { clients.erase(index); }
    void sentToClient(int index, std::uint64_t count);
    void receivedFromClient(int index, std::uint64_t count);
};
