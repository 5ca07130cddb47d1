#include "tests/redirector/telnet/LoopbackComPortServer.h"

#include "platform/SerialTermios.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

namespace {

SerialLineSettings startSettings() {
    SerialLineSettings line;
    line.baudRate = 9600;
    return line;
}

// Writes what it can of `pending` and keeps the rest.
void writeSome(int fd, std::string& pending) {
    const ssize_t n = ::write(fd, pending.data(), pending.size());
    // On a short write the rest waits for the next pass; on an error, EAGAIN included, nothing is
    // removed from the queue.
    if (n > 0) pending.erase(0, static_cast<std::size_t>(n));
}

} // namespace

LoopbackComPortServer::LoopbackComPortServer(ModemLines& lines) {
    if (::openpty(&m_master, &m_slave, nullptr, nullptr, nullptr) != 0) return;
    for (const int fd : {m_master, m_slave}) {
        // Raw mode lets bytes pass unchanged both ways, and non-blocking descriptors keep one slow
        // end from stalling the loop.
        termios raw{};
        ::tcgetattr(fd, &raw);
        ::cfmakeraw(&raw);
        ::tcsetattr(fd, TCSANOW, &raw);
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
    m_comPort.emplace(m_slave, startSettings(), lines);
    applyLineSettings(m_slave, startSettings());
    // The rate as the terminal holds it, so ratesHeld records only changes from this starting
    // 9600.
    m_lastRate = deviceBaudRate(m_slave);

    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    // Binding to port 0 lets the kernel pick a free port, which getsockname reads back for port().
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_listener, 4) != 0 ||
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(m_listener);
        // A listener of -1 makes isValid false, and no thread is started.
        m_listener = -1;
        return;
    }
    m_port = ntohs(address.sin_port);
    // The thread starts only once the wake pipe exists, since the destructor stops it through that
    // pipe.
    if (::pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0) return;
    m_thread = std::thread([this] { serve(); });
}

LoopbackComPortServer::~LoopbackComPortServer() {
    if (m_thread.joinable()) {
        (void)!::write(m_wake[1], "x", 1);
        m_thread.join();
    }
    closeClient();
    for (const int fd : {m_master, m_slave, m_listener, m_wake[0], m_wake[1]})
        if (fd >= 0) ::close(fd);
}

std::string LoopbackComPortServer::lineReceived() const {
    std::lock_guard lock(m_mutex);
    return m_lineReceived;
}

std::vector<int> LoopbackComPortServer::ratesHeld() const {
    std::lock_guard lock(m_mutex);
    return m_ratesHeld;
}

void LoopbackComPortServer::serve() {
    for (;;) {
        const bool connected = m_client >= 0;
        // The second slot watches the listener while no client is connected and the client after
        // that. POLLOUT is asked for only when the matching queue has bytes; otherwise poll would
        // return at once on every pass.
        pollfd fds[] = {
            {m_wake[0], POLLIN, 0},
            {connected ? m_client : m_listener,
             static_cast<short>(POLLIN | (m_toClient.empty() ? 0 : POLLOUT)), 0},
            {m_slave, static_cast<short>(POLLIN | (m_toLine.empty() ? 0 : POLLOUT)), 0},
            {m_master, static_cast<short>(POLLIN | (m_toEcho.empty() ? 0 : POLLOUT)), 0},
        };
        // The session's tick: modem lines are looked at every 50 ms.
        if (::poll(fds, 4, 50) < 0 && errno != EINTR) return;
        if (fds[0].revents) return;
        if (!connected && (fds[1].revents & POLLIN)) {
            m_client = ::accept4(m_listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (m_client < 0) continue;
            // Each client gets a new server over the same port, so its Telnet state starts fresh;
            // start queues the offers that are sent below.
            m_server.emplace(*m_comPort);
            m_server->start();
        }
        if (connected && (fds[1].revents & (POLLIN | POLLHUP | POLLERR))) serveClientBytes();
        if (fds[2].revents & POLLIN) serveLineBytes();
        if (fds[3].revents & POLLIN) echoLineBytes();
        // serveClientBytes may have closed the client and reset the server, so the server must not
        // be touched on this pass.
        if (m_client < 0) continue;
        // This runs on every pass, at least every 50 ms, so modem line changes reach the client
        // even with no client traffic.
        m_server->checkModemState();
        m_toClient += m_server->telnet().takeCommands();
        writeSome(m_client, m_toClient);
        writeSome(m_slave, m_toLine);
        writeSome(m_master, m_toEcho);
    }
}

void LoopbackComPortServer::serveClientBytes() {
    char buffer[4096];
    const ssize_t n = ::read(m_client, buffer, sizeof buffer);
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
        closeClient();
        return;
    }
    if (n < 0) return;
    m_server->telnet().decode({buffer, static_cast<std::size_t>(n)}, m_toLine);
    // A decoded request may have set the rate, so it is read back from the terminal and recorded
    // only when it differs from the last one seen.
    const int rate = deviceBaudRate(m_slave);
    if (rate != m_lastRate) {
        m_lastRate = rate;
        std::lock_guard lock(m_mutex);
        m_ratesHeld.push_back(rate);
    }
}

void LoopbackComPortServer::serveLineBytes() {
    char buffer[4096];
    const ssize_t n = ::read(m_slave, buffer, sizeof buffer);
    // Bytes read from the line while no client is connected are dropped.
    if (n > 0 && m_client >= 0)
        m_server->telnet().encode({buffer, static_cast<std::size_t>(n)}, m_toClient);
}

void LoopbackComPortServer::echoLineBytes() {
    char buffer[4096];
    const ssize_t n = ::read(m_master, buffer, sizeof buffer);
    if (n <= 0) return;
    // Written back into the master, so the bytes reach the slave again as the device's echo.
    m_toEcho.append(buffer, static_cast<std::size_t>(n));
    std::lock_guard lock(m_mutex);
    m_lineReceived.append(buffer, static_cast<std::size_t>(n));
}

void LoopbackComPortServer::closeClient() {
    if (m_client >= 0) ::close(m_client);
    m_client = -1;
    // The queue to the client goes with its connection, while the line and echo queues are kept.
    m_server.reset();
    m_toClient.clear();
}
