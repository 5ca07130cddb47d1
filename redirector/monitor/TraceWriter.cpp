/*
 * Appends trace text to a file. The file is opened on the first append, moved to FILE.1 when the
 * next write would pass the limit, and dropped for good after the first failure. fail closes the
 * descriptor, sets m_failed and calls the callback; append returns early once m_failed is set, so
 * the callback runs only once.
 */
#include "redirector/monitor/TraceWriter.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

TraceWriter::TraceWriter(std::string path, Failure failure, std::uint64_t limit)
    : m_path(std::move(path)), m_failure(std::move(failure)), m_limit(limit) {}

TraceWriter::~TraceWriter() {
    if (m_fd >= 0) ::close(m_fd);
}

bool TraceWriter::open() {
    m_fd = ::open(m_path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (m_fd < 0) {
        fail("cannot open");
        return false;
    }
    struct stat info {};
    // Counting starts at the existing file's length, because O_APPEND continues that file. If
    // fstat fails, counting starts from zero.
    m_size = ::fstat(m_fd, &info) == 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
    return true;
}

void TraceWriter::rotate() {
    ::close(m_fd);
    m_fd = -1;
    // rename replaces any older .1 file. When rename fails, the errno it set ends up in the
    // failure reason.
    if (std::rename(m_path.c_str(), (m_path + ".1").c_str()) != 0) {
        fail("cannot rename to .1");
        return;
    }
    open();
}

void TraceWriter::fail(const std::string& what) {
    const std::string reason = m_path + ": " + what + " (" + std::strerror(errno) + ')';
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    m_failed = true;
    if (m_failure) m_failure(reason);
}

void TraceWriter::append(const std::string& lines) {
    if (m_failed || lines.empty()) return;
    if (m_fd < 0 && !open()) return;
    // The m_size > 0 test lets a batch larger than the limit go into an empty file instead of
    // rotating again and again. With a limit of 100, a size of 90 and 20 new bytes, the file
    // rotates first.
    if (m_size > 0 && m_size + lines.size() > m_limit) {
        rotate();
        if (m_failed) return;
    }
    std::size_t written = 0;
    while (written < lines.size()) {
        const ssize_t n = ::write(m_fd, lines.data() + written, lines.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            fail("cannot write");
            return;
        }
        written += static_cast<std::size_t>(n);
    }
    m_size += written;
}
