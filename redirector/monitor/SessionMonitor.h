#pragma once

// Watches one session's data path: the session tells it every block that passes and every
// connection that comes and goes; it keeps the counters and, when a trace file is set, writes
// the trace. Qt-free; GUI thread only.

#include "redirector/monitor/SessionCounters.h"
#include "redirector/monitor/TraceWriter.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>

class SessionMonitor {
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    const SessionCounters& counters() const { return m_counters; }

    // At activation: the counters start from zero; the trace goes to `tracePath` (none when
    // empty), a failure to write it is told once to `traceFailure`.
    void start(const std::string& tracePath, TraceWriter::Failure traceFailure);
    // At de-activation: no connection is left and the trace file is closed.
    void stop();

    void serialToNetwork(const char* bytes, std::size_t count);
    void networkToSerial(int index, const char* bytes, std::size_t count);
    void sentToClient(int index, std::size_t count) { m_counters.sentToClient(index, count); }
    void clientConnected(int index, const std::string& address, int port, bool tls);
    // `reason` is the trace's text: "Client disconnected", "Client disconnected by the user".
    void clientLeft(int index, const std::string& reason);
    void event(const std::string& text);

    // For tests: a fixed clock and a smaller rotation limit.
    void setClock(Clock clock) { m_clock = std::move(clock); }
    void setTraceLimit(std::uint64_t bytes) { m_traceLimit = bytes; }

private:
    std::string now() const;

    SessionCounters m_counters;
    std::unique_ptr<TraceWriter> m_trace;
    Clock m_clock = [] { return std::chrono::system_clock::now(); };
    std::uint64_t m_traceLimit = TraceWriter::DefaultLimit;
};
