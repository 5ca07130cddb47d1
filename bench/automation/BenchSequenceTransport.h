#pragma once

// The transport of test sequences run by the bench: the serial pane's port on the bench's
// serial engine and the network pane's socket on its socket component. Needs an event loop
// on its thread but no window, so that sequences also run without a display.

#include "bench/automation/NetSequenceLink.h"
#include "bench/automation/SequenceTransport.h"
#include "bench/automation/SerialSequenceLink.h"

class BenchSequenceTransport : public SequenceTransport {
public:
    BenchSequenceTransport();

    void openSerial(const SequenceSerialLine& line) override;
    void openTcp(const std::string& host, std::uint16_t port) override;
    void listenTcp(std::uint16_t port) override;
    void listenUdp(std::uint16_t port) override;
    void openUdp(const std::string& host, std::uint16_t port) override;
    std::string send(SequencePane pane, std::span<const std::uint8_t> bytes) override;
    std::string close(SequencePane pane) override;

    // Bytes handed to send that have not gone out yet, both panes together.
    std::size_t unsentBytes() const;

private:
    SerialSequenceLink m_serial;
    NetSequenceLink m_net;
};
