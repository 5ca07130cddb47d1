/*
 * Runs a function in a forked child that first enters a new network namespace and brings up its
 * loopback interface; the function's result travels back through a pipe. The child's output starts
 * with a status byte: Ready followed by the body's bytes, or Refused followed by the error text.
 * The parent reads until end of file or the deadline, kills and reaps the child when needed, and
 * returns the bytes after the status byte. setNetworkSetting() writes a /proc/sys/net file, which
 * from inside the body affects only the private namespace.
 */
#include "tests/support/PrivateNetwork.h"

#include <QDeadlineTimer>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <net/if.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The first byte the child writes: whether the namespace was made, then the body's result.
constexpr char Ready = 'R';
constexpr char Refused = 'X';

// A new namespace's loopback starts down; the flags are read first so that adding IFF_UP keeps the
// others.
bool bringLoopbackUp() {
    const int probe = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (probe < 0) return false;
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    bool up = ::ioctl(probe, SIOCGIFFLAGS, &request) == 0;
    request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP);
    up = up && ::ioctl(probe, SIOCSIFFLAGS, &request) == 0;
    ::close(probe);
    return up;
}

// Handles partial writes; any error other than EINTR just stops, since the child has nowhere else
// to report it.
void writeAll(int fd, const char* bytes, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, bytes, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
}

// _exit skips atexit handlers and static destructors inherited from the parent, so the child runs
// none of the parent's cleanup.
[[noreturn]] void runChild(int out, const std::function<QByteArray()>& body) {
    if (::unshare(CLONE_NEWNET) != 0 || !bringLoopbackUp()) {
        const std::string reason = std::string(1, Refused) + std::strerror(errno);
        writeAll(out, reason.data(), reason.size());
        ::_exit(0);
    }
    writeAll(out, &Ready, 1);
    const QByteArray result = body();
    writeAll(out, result.constData(), static_cast<std::size_t>(result.size()));
    ::_exit(0);
}

} // namespace

std::optional<QByteArray> runInPrivateNetwork(const std::function<QByteArray()>& body,
                                              std::string& whyNot, int timeoutMs) {
    int pipeFds[2];
    // O_CLOEXEC keeps the pipe out of any program the body executes.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        whyNot = "no pipe for the child";
        return std::nullopt;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        runChild(pipeFds[1], body);
    }
    ::close(pipeFds[1]);
    QByteArray received;
    bool ended = false;
    const QDeadlineTimer deadline(timeoutMs);
    // child > 0 skips the loop when fork failed; a poll that times out or is interrupted just
    // loops back to the deadline check.
    while (child > 0 && !ended && !deadline.hasExpired()) {
        pollfd readable{pipeFds[0], POLLIN, 0};
        if (::poll(&readable, 1, static_cast<int>(deadline.remainingTime())) <= 0) continue;
        char chunk[4096];
        // End of file comes when the child exits, because the parent closed its own write end
        // above.
        const ssize_t size = ::read(pipeFds[0], chunk, sizeof chunk);
        if (size > 0)
            received.append(chunk, size);
        else if (size == 0 || errno != EINTR)
            ended = true;
    }
    ::close(pipeFds[0]);
    if (child > 0) {
        if (!ended) ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
    }
    if (!ended) {
        whyNot = child > 0 ? "the child did not finish in time" : "fork failed";
        return std::nullopt;
    }
    // An empty reply, such as from a child that died before writing, fails here for lacking Ready.
    if (received.startsWith(Refused) || !received.startsWith(Ready)) {
        whyNot = "no private network namespace here (needs root): " + received.mid(1).toStdString();
        return std::nullopt;
    }
    // mid(1) drops the status byte, so a body that returns nothing yields an empty array rather
    // than std::nullopt.
    return received.mid(1);
}

bool setNetworkSetting(const char* name, const char* value) {
    const std::string path = std::string("/proc/sys/net/") + name;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool written =
        ::write(fd, value, std::strlen(value)) == static_cast<ssize_t>(std::strlen(value));
    ::close(fd);
    return written;
}
