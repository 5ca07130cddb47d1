#include "redirector/monitor/StatusSocket.h"

#include "redirector/monitor/StatusReport.h"

#include <QFile>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// A request is one short line; anything longer is not one.
constexpr std::size_t MaxRequestBytes = 256;
// A client that does not take its answer cannot hold up the program longer than this.
constexpr int SendTimeoutSeconds = 2;

bool addressFor(const QString& path, sockaddr_un& address) {
    const QByteArray name = QFile::encodeName(path);
    if (name.size() >= qsizetype(sizeof address.sun_path)) return false;
    address = sockaddr_un{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.constData(), std::size_t(name.size()));
    return true;
}

// Something answers at `address`: another copy still runs there.
bool answered(const sockaddr_un& address) {
    const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool connected =
        ::connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(probe);
    return connected;
}

} // namespace

StatusSocket::StatusSocket(Sessions sessions, QObject* parent)
    : QObject(parent), m_sessions(std::move(sessions)) {}

StatusSocket::~StatusSocket() {
    for (auto& [fd, pending] : m_pending) {
        pending.notifier.reset();
        ::close(fd);
    }
    m_listening.reset();
    if (m_listener >= 0) {
        ::close(m_listener);
        QFile::remove(m_path);
    }
}

bool StatusSocket::listen(const QString& path) {
    sockaddr_un address{};
    if (!addressFor(path, address)) {
        m_error = path + QStringLiteral(": path too long");
        return false;
    }
    if (QFile::exists(path)) {
        // Another copy: it keeps answering, and this one is about to end.
        if (answered(address)) return false;
        QFile::remove(path); // left by a program that ended without tidying up
    }
    m_listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    // Created 0600 from the start: no moment in which another user could connect.
    const mode_t before = ::umask(0177);
    const bool bound =
        ::bind(m_listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::umask(before);
    if (!bound || ::listen(m_listener, 8) != 0) {
        m_error = path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
        ::close(m_listener);
        m_listener = -1;
        return false;
    }
    m_path = path;
    m_listening = std::make_unique<QSocketNotifier>(m_listener, QSocketNotifier::Read);
    connect(m_listening.get(), &QSocketNotifier::activated, this, &StatusSocket::acceptConnection);
    return true;
}

void StatusSocket::acceptConnection() {
    const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) return; // gone again, or out of descriptors: the next one is tried
    ucred peer{};
    socklen_t size = sizeof peer;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != ::geteuid()) {
        reply(fd, "error: not allowed\n");
        return;
    }
    Pending& pending = m_pending[fd];
    pending.notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    connect(pending.notifier.get(), &QSocketNotifier::activated, this,
            [this, fd] { readRequest(fd); });
}

void StatusSocket::readRequest(int fd) {
    std::string& request = m_pending[fd].request;
    char buffer[MaxRequestBytes];
    const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
    if (got < 0 && (errno == EAGAIN || errno == EINTR)) return;
    if (got > 0) request.append(buffer, std::size_t(got));
    const std::size_t end = request.find('\n');
    if (end == std::string::npos && got > 0 && request.size() <= MaxRequestBytes) return;
    const std::string line = request.substr(0, end);
    // This runs in the notifier's own signal: it goes once the signal has returned.
    auto done = m_pending.extract(fd);
    done.mapped().notifier->setEnabled(false);
    done.mapped().notifier.release()->deleteLater();
    reply(fd, got < 0 ? std::string() : answer(line));
}

std::string StatusSocket::answer(const std::string& request) const {
    std::string line = request;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line == "status") return StatusReport::lines(m_sessions());
    if (line == "status json") return StatusReport::json(m_sessions());
    return "error: request not understood\n";
}

void StatusSocket::reply(int fd, const std::string& text) {
    // Blocking, within a bounded time, so that a long answer leaves whole.
    const timeval limit{SendTimeoutSeconds, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    const int flags = ::fcntl(fd, F_GETFL);
    ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    std::size_t sent = 0;
    while (sent < text.size()) {
        const ssize_t n = ::send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        sent += std::size_t(n);
    }
    ::close(fd);
}
