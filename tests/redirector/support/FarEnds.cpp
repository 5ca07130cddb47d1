/*
 * Test helpers that stand in for the far end of a redirected port. PortFolderTest points
 * COMPORTS_DIR at the test's temporary folder and puts back the previous state afterwards.
 * Endpoint owns one descriptor and moves but never copies it. Its reads and writes are repeated
 * inside waitUntil with a time limit, until a condition built from the running byte count and
 * errno holds. Factory functions make loopback TCP and UDP sockets, and PseudoTerminal provides a
 * raw pty whose slave path can be published as comN in the port folder.
 */
#include "tests/redirector/support/FarEnds.h"

#include "tests/support/TestWait.h"

#include <QFile>

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <pty.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>
#include <utility>

namespace {

// Port 0 in a bind lets the system pick a free port; both fields are converted to network byte
// order.
sockaddr_in loopback(std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

int boundSocket(int type) {
    const int fd = ::socket(AF_INET, type | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const sockaddr_in address = loopback(0);
    ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    return fd;
}

// These errno values mean try again later, so the polling loops keep going instead of treating
// them as a failure.
bool wouldBlock() {
    return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
}

} // namespace

void PortFolderTest::SetUp() {
    TempDirTest::SetUp();
    // Both whether the variable existed and its value are kept, because unsetting and setting it
    // to empty are different states to restore.
    m_hadValue = qEnvironmentVariableIsSet("COMPORTS_DIR");
    m_saved = qgetenv("COMPORTS_DIR");
    qputenv("COMPORTS_DIR", QFile::encodeName(dir()));
}

void PortFolderTest::TearDown() {
    if (m_hadValue)
        qputenv("COMPORTS_DIR", m_saved);
    else
        qunsetenv("COMPORTS_DIR");
}

// The folder path plus a lower-case name, e.g. port 3 gives <dir>/com3.
QString PortFolderTest::linkPath(int portNumber) const {
    return path(QStringLiteral("com%1").arg(portNumber));
}

// The source is left holding -1, so its destructor closes nothing.
Endpoint::Endpoint(Endpoint&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}

Endpoint& Endpoint::operator=(Endpoint&& other) noexcept {
    // Without this check, self-assignment would close the descriptor it is about to keep.
    if (this != &other) {
        close();
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

Endpoint::~Endpoint() {
    close();
}

void Endpoint::close() {
    // The member is reset before closing, so a second close() does nothing.
    if (m_fd >= 0) ::close(std::exchange(m_fd, -1));
}

// done accumulates across attempts and each write starts from that offset. For example, 100 bytes
// sent as 60 and then 40 end with done at 100. The result is true only if every byte went out
// before the time ran out or a hard error occurred.
bool Endpoint::send(const QByteArray& bytes, int timeoutMs) {
    qsizetype done = 0;
    return waitUntil(
               [&] {
                   const ssize_t n = ::write(m_fd, bytes.constData() + done,
                                             static_cast<std::size_t>(bytes.size() - done));
                   if (n > 0) done += n;
                   return done == bytes.size() || (n < 0 && !wouldBlock());
               },
               timeoutMs) &&
           done == bytes.size();
}

// Each read takes up to 64 KiB, so the result can exceed count: asking for 10 bytes while 30 are
// waiting returns all 30.
QByteArray Endpoint::receive(qsizetype count, int timeoutMs) {
    QByteArray bytes;
    char buffer[65536];
    waitUntil(
        [&] {
            const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
            if (n > 0) bytes.append(buffer, n);
            return bytes.size() >= count || n == 0 || (n < 0 && !wouldBlock());
        },
        timeoutMs);
    return bytes;
}

// The condition never holds, so reading goes on until the full time has passed.
QByteArray Endpoint::receiveFor(int ms) {
    QByteArray bytes;
    char buffer[65536];
    waitUntil(
        [&] {
            const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
            if (n > 0) bytes.append(buffer, n);
            return false;
        },
        ms);
    return bytes;
}

// Any data read on the way is discarded; a read of 0 or a hard error ends the wait.
bool Endpoint::waitForEnd(int timeoutMs) {
    char buffer[65536];
    return waitUntil(
        [&] {
            const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
            return n == 0 || (n < 0 && !wouldBlock());
        },
        timeoutMs);
}

std::uint16_t Endpoint::localPort() const {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.sin_port);
}

// O_NOCTTY keeps the device from becoming the test process's controlling terminal. If open fails,
// the endpoint holds -1 and isOpen() is false.
Endpoint Endpoint::openDevice(const QString& path) {
    return Endpoint(
        ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
}

Endpoint Endpoint::tcpListener() {
    Endpoint listener(boundSocket(SOCK_STREAM));
    ::listen(listener.fd(), 16);
    return listener;
}

Endpoint Endpoint::tcpConnect(std::uint16_t port) {
    // Blocking while connecting: a loopback connection completes in the kernel at once.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = loopback(port);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return Endpoint();
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    return Endpoint(fd);
}

// accept4 is retried until a connection arrives. On timeout accepted is still -1, giving a closed
// endpoint; an accepted socket is already non-blocking.
Endpoint Endpoint::acceptConnection(int timeoutMs) {
    int accepted = -1;
    waitUntil(
        [&] {
            accepted = ::accept4(m_fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            return accepted >= 0;
        },
        timeoutMs);
    return Endpoint(accepted);
}

Endpoint Endpoint::udpSocket() {
    return Endpoint(boundSocket(SOCK_DGRAM));
}

// True only when the whole datagram left in one call.
bool Endpoint::sendTo(const QByteArray& datagram, std::uint16_t port) {
    const sockaddr_in address = loopback(port);
    return ::sendto(m_fd, datagram.constData(), static_cast<std::size_t>(datagram.size()), 0,
                    reinterpret_cast<const sockaddr*>(&address), sizeof address) == datagram.size();
}

QByteArray Endpoint::receiveDatagram(std::uint16_t* fromPort, int timeoutMs) {
    QByteArray datagram;
    char buffer[65536];
    waitUntil(
        [&] {
            sockaddr_in from{};
            socklen_t length = sizeof from;
            const ssize_t n = ::recvfrom(m_fd, buffer, sizeof buffer, 0,
                                         reinterpret_cast<sockaddr*>(&from), &length);
            // Every recvfrom error, including would-block, just means poll again. On timeout the
            // result is empty.
            if (n < 0) return false;
            datagram = QByteArray(buffer, n);
            if (fromPort) *fromPort = ntohs(from.sin_port);
            return true;
        },
        timeoutMs);
    return datagram;
}

PseudoTerminal::PseudoTerminal() {
    int master = -1;
    int slave = -1;
    char name[256] = {};
    // If openpty fails, master stays closed and slavePath stays empty.
    if (::openpty(&master, &slave, name, nullptr, nullptr) != 0) return;
    termios raw{};
    ::tcgetattr(slave, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(slave, TCSANOW, &raw);
    ::close(slave); // the code under test opens it
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    this->master = Endpoint(master);
    slavePath = QString::fromLocal8Bit(name);
}

bool PseudoTerminal::linkAs(const QString& folder, int portNumber) const {
    return QFile::link(slavePath, folder + QStringLiteral("/com%1").arg(portNumber));
}

// The socket is bound but never listens. It is closed when probe goes out of scope after the port
// is read, leaving a port that had just been free.
std::uint16_t closedTcpPort() {
    const Endpoint probe(boundSocket(SOCK_STREAM));
    return probe.localPort();
}

QByteArray patternBytes(int count) {
    QByteArray bytes(count, Qt::Uninitialized);
    for (int i = 0; i < count; ++i)
        bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    return bytes;
}
