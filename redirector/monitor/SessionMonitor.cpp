/*
 * Passes each data block and connection event on to the counters and, while a trace writer exists,
 * appends timestamped lines to the trace. start zeroes the counters and opens a writer only for a
 * non-empty path. stop drops the clients and closes the trace but keeps the byte totals readable.
 */
#include "redirector/monitor/SessionMonitor.h"

#include "redirector/monitor/TraceFormat.h"

void SessionMonitor::start(const std::string& tracePath, TraceWriter::Failure traceFailure) {
    m_counters.reset();
    // Destroys the previous writer before any new one is made.
    m_trace.reset();
    if (!tracePath.empty())
        m_trace = std::make_unique<TraceWriter>(tracePath, std::move(traceFailure), m_traceLimit);
}

void SessionMonitor::stop() {
    m_counters.clients.clear();
    m_trace.reset();
}

std::string SessionMonitor::now() const {
    return TraceFormat::timestamp(m_clock());
}

void SessionMonitor::serialToNetwork(const char* bytes, std::size_t count) {
    m_counters.bytesToNetwork += count;
    // Empty blocks add nothing and write no trace line.
    if (m_trace && count > 0)
        m_trace->append(
            TraceFormat::dataLines(now(), TraceFormat::Direction::SerialToNetwork, bytes, count));
}

void SessionMonitor::networkToSerial(int index, const char* bytes, std::size_t count) {
    m_counters.receivedFromClient(index, count);
    if (m_trace && count > 0)
        m_trace->append(
            TraceFormat::dataLines(now(), TraceFormat::Direction::NetworkToSerial, bytes, count));
}

void SessionMonitor::clientConnected(int index, const std::string& address, int port, bool tls) {
    const ClientCounters& client = m_counters.clientConnected(index, address, port, tls);
    event("Client connected: " + client.endpoint() + (tls ? " (TLS)" : ""));
}

void SessionMonitor::clientLeft(int index, const std::string& reason) {
    const auto found = m_counters.clients.find(index);
    // An unknown index writes no event, so each departure is reported at most once.
    if (found == m_counters.clients.end()) return;
    event(reason + ": " + found->second.endpoint());
    m_counters.clientLeft(index);
}

void SessionMonitor::event(const std::string& text) {
    if (m_trace) m_trace->append(TraceFormat::eventLine(now(), text));
}
