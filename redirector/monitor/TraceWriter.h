#pragma once

// Appends a session's trace to one file. Past the size limit the file becomes FILE.1 (the
// one older file kept) and a new one starts. A file that cannot be written is reported once
// through the failure callback and the trace is dropped from then on: tracing never holds up
// the data. Qt-free; GUI thread only.

#include <cstdint>
#include <functional>
#include <string>

class TraceWriter {
public:
    static constexpr std::uint64_t DefaultLimit = 10ull * 1024 * 1024;

    using Failure = std::function<void(const std::string& reason)>;
    TraceWriter(std::string path, Failure failure, std::uint64_t limit = DefaultLimit);
    ~TraceWriter();
    TraceWriter(const TraceWriter&) = delete;
    TraceWriter& operator=(const TraceWriter&) = delete;

    const std::string& path() const { return m_path; }
    bool failed() const { return m_failed; }
    void append(const std::string& lines);

private:
    bool open();
    void rotate();
    void fail(const std::string& what);

    std::string m_path;
    Failure m_failure;
    std::uint64_t m_limit;
    int m_fd = -1;
    std::uint64_t m_size = 0;
    bool m_failed = false;
};
