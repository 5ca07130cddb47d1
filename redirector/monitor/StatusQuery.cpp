/*
 * Connects to a Unix stream socket, sends the request as one newline-ended line, and reads until
 * the peer closes, all under one deadline. Status stays 1 on failure, except for a missing socket
 * file or a refused connection, which give 3. It becomes 0 only after the answer has ended.
 */
#include "redirector/monitor/StatusQuery.h"

#include <cerrno>
#include <chrono>
#include <cstring>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr int NoRunningCopy = 3;

// Closes the socket on every return path.
struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

} // namespace

StatusAnswer queryStatus(const std::string& socketPath, const std::string& request, int timeoutMs) {
    StatusAnswer answer;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path must also hold the terminating zero copied below, so a path exactly its size is
    // refused.
    if (socketPath.size() >= sizeof address.sun_path) {
        answer.error = socketPath + ": path too long";
        return answer;
    }
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    const Descriptor socket{::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)};
    if (socket.fd < 0) {
        answer.error = std::strerror(errno);
        return answer;
    }
    if (::connect(socket.fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        const int error = errno;
        answer.error = socketPath + ": " + std::strerror(error);
        if (error == ENOENT || error == ECONNREFUSED) answer.status = NoRunningCopy;
        return answer;
    }
    const std::string line = request + '\n';
    // MSG_NOSIGNAL stops a peer that has already closed from raising SIGPIPE; a short send counts
    // as failure.
    if (::send(socket.fd, line.data(), line.size(), MSG_NOSIGNAL) !=
        static_cast<ssize_t>(line.size())) {
        answer.error = std::strerror(errno);
        return answer;
    }
    // One deadline covers every read: with the default 5000 ms, an answer arriving in pieces over
    // six seconds still times out.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        pollfd ready{socket.fd, POLLIN, 0};
        // Once the deadline has passed, polled is 0 and the query fails without waiting again.
        const int polled = left > 0 ? ::poll(&ready, 1, static_cast<int>(left)) : 0;
        if (polled < 0 && errno == EINTR) continue;
        if (polled <= 0) {
            answer.error = "no answer in time";
            return answer;
        }
        char buffer[4096];
        const ssize_t got = ::recv(socket.fd, buffer, sizeof buffer, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            answer.error = std::strerror(errno);
            return answer;
        }
        // The peer closing the connection marks the answer as complete.
        if (got == 0) break;
        answer.text.append(buffer, static_cast<std::size_t>(got));
    }
    answer.status = 0;
    return answer;
}
