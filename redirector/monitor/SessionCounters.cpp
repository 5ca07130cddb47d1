/*
 * Keeps a session's byte totals and one counter entry per client, keyed by socket index.
 * Per-client updates for an unknown index are ignored, but bytes from it still add to the
 * serial-side total.
 */
#include "redirector/monitor/SessionCounters.h"

std::string ClientCounters::endpoint() const {
    // Any colon marks IPv6: "::1" with port 80 gives "[::1]:80".
    const bool v6 = address.find(':') != std::string::npos;
    return (v6 ? '[' + address + ']' : address) + ':' + std::to_string(port);
}

ClientCounters& SessionCounters::clientConnected(int index, std::string address, int port,
                                                 bool tls) {
    // A reused index starts afresh, with zero bytes and the current time.
    ClientCounters& client = clients[index] = ClientCounters();
    client.address = std::move(address);
    client.port = port;
    client.tls = tls;
    client.since = std::chrono::steady_clock::now();
    return client;
}

void SessionCounters::sentToClient(int index, std::uint64_t count) {
    const auto found = clients.find(index);
    if (found != clients.end()) found->second.bytesToClient += count;
}

void SessionCounters::receivedFromClient(int index, std::uint64_t count) {
    bytesToSerial += count;
    const auto found = clients.find(index);
    if (found != clients.end()) found->second.bytesFromClient += count;
}
