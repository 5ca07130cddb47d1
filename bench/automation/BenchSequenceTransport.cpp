/*
 * Routes sequence commands to a serial link and a network link. Each link reports received bytes
 * back through the base class's reportReceived, tagged with its pane. Opening the serial port
 * reports its result at once. Network opens report later, through the failure callback given to
 * the network link.
 */
#include "bench/automation/BenchSequenceTransport.h"

BenchSequenceTransport::BenchSequenceTransport()
    : m_serial([this](std::span<const std::uint8_t> bytes) {
          reportReceived(SequencePane::Serial, bytes);
      }),
      m_net([this](const std::string& failure) { reportOpened(SequencePane::Net, failure); },
            [this](std::span<const std::uint8_t> bytes) {
                reportReceived(SequencePane::Net, bytes);
            }) {}

// The serial link's open result is reported straight away.
void BenchSequenceTransport::openSerial(const SequenceSerialLine& line) {
    reportOpened(SequencePane::Serial, m_serial.open(line));
}

void BenchSequenceTransport::openTcp(const std::string& host, std::uint16_t port) {
    // Nothing is reported here; the network link's callback reports the outcome.
    m_net.openTcp(host, port);
}

void BenchSequenceTransport::listenTcp(std::uint16_t port) {
    m_net.listenTcp(port);
}

void BenchSequenceTransport::listenUdp(std::uint16_t port) {
    m_net.listenUdp(port);
}

void BenchSequenceTransport::openUdp(const std::string& host, std::uint16_t port) {
    m_net.openUdp(host, port);
}

std::string BenchSequenceTransport::send(SequencePane pane, std::span<const std::uint8_t> bytes) {
    return pane == SequencePane::Serial ? m_serial.send(bytes) : m_net.send(bytes);
}

std::string BenchSequenceTransport::close(SequencePane pane) {
    // A close of a link that was not open gives the fixed English message; a close that succeeds
    // gives empty text.
    const bool wasOpen = pane == SequencePane::Serial ? m_serial.close() : m_net.close();
    if (wasOpen) return {};
    return pane == SequencePane::Serial ? "the serial port is not open" : "the socket is not open";
}

std::size_t BenchSequenceTransport::unsentBytes() const {
    return m_serial.unsentBytes() + m_net.unsentBytes();
}
