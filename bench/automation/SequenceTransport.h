#pragma once

// The ports and sockets a test sequence talks through: the serial pane's port and the
// network pane's socket. The runner owns the timing (time-outs, waits); a transport only
// opens, sends, closes and reports. Everything happens on the thread of the runner's event
// loop, reports included.

#include "bench/automation/SequenceStep.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>

class SequenceTransport {
public:
    // An opening's outcome: an empty failure when the pane is ready (a TCP client connected,
    // a TCP server's first client arrived), else the reason. Reported once per opening, during
    // the open call or later.
    using OpenedHandler = std::function<void(SequencePane pane, const std::string& failure)>;
    // Bytes a pane received; valid during the call.
    using ReceivedHandler = std::function<void(SequencePane pane, std::span<const std::uint8_t>)>;

    virtual ~SequenceTransport() = default;

    void setHandlers(OpenedHandler opened, ReceivedHandler received) {
        m_opened = std::move(opened);
        m_received = std::move(received);
    }

    // Each opening closes what the pane had open before.
    virtual void openSerial(const SequenceSerialLine& line) = 0;
    virtual void openTcp(const std::string& host, std::uint16_t port) = 0;
    virtual void listenTcp(std::uint16_t port) = 0;
    // A UDP socket on `port` that answers whoever sent to it last.
    virtual void listenUdp(std::uint16_t port) = 0;
    virtual void openUdp(const std::string& host, std::uint16_t port) = 0;

    // Hands the bytes over for sending; the reason when the pane cannot send, else empty.
    virtual std::string send(SequencePane pane, std::span<const std::uint8_t> bytes) = 0;
    // Closes the pane; the reason when nothing was open, else empty.
    virtual std::string close(SequencePane pane) = 0;

protected:
    void reportOpened(SequencePane pane, const std::string& failure) const {
        if (m_opened) m_opened(pane, failure);
    }
    void reportReceived(SequencePane pane, std::span<const std::uint8_t> bytes) const {
        if (m_received) m_received(pane, bytes);
    }

private:
    OpenedHandler m_opened;
    ReceivedHandler m_received;
};
