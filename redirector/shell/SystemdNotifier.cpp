/*
 * Sends state datagrams to the service manager's notification socket. connectToManager() takes the
 * socket's address from NOTIFY_SOCKET, and notify() opens a fresh socket for each message.
 */
#include "redirector/shell/SystemdNotifier.h"

#include <QtGlobal>

#include <cstring>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

void SystemdNotifier::connectToManager() {
    m_socketPath = qgetenv("NOTIFY_SOCKET");
    // The variable is unset, so processes started later do not inherit it.
    qunsetenv("NOTIFY_SOCKET");
}

bool SystemdNotifier::notify(const QByteArray& state) const {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (m_socketPath.isEmpty() || m_socketPath.size() >= qsizetype(sizeof(address.sun_path)))
        return false;
    if (m_socketPath[0] != '/' && m_socketPath[0] != '@') return false;
    std::memcpy(address.sun_path, m_socketPath.constData(), m_socketPath.size());
    // A leading '@' names an abstract socket, whose address begins with a zero byte. The length
    // counts only the path's bytes, with no terminating zero.
    if (address.sun_path[0] == '@') address.sun_path[0] = '\0';
    const auto length = socklen_t(offsetof(sockaddr_un, sun_path) + m_socketPath.size());

    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const ssize_t sent = ::sendto(fd, state.constData(), size_t(state.size()), MSG_NOSIGNAL,
                                  reinterpret_cast<const sockaddr*>(&address), length);
    ::close(fd);
    return sent == state.size();
}
