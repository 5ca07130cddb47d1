// One ICMP echo exchange: the request out, then either the matching reply, an ICMP error the
// request caused, or the time-out.
#include "redirector/tools/PingCode.h"

#include <QElapsedTimer>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <linux/errqueue.h>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr std::size_t IcmpHeaderBytes = 8;

// A datagram socket where the system allows unprivileged ping (the kernel then sets the
// identifier and checksum and hands over only our replies), else a raw socket, which sees
// every ICMP packet with its IP header.
class EchoSocket {
public:
    EchoSocket() {
        m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_ICMP);
        if (m_fd < 0) {
            m_fd = ::socket(AF_INET, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_ICMP);
            m_raw = true;
        }
        // ICMP errors caused by our request come back on the socket's error queue.
        const int on = 1;
        if (m_fd >= 0) ::setsockopt(m_fd, IPPROTO_IP, IP_RECVERR, &on, sizeof on);
    }
    ~EchoSocket() {
        if (m_fd >= 0) ::close(m_fd);
    }
    EchoSocket(const EchoSocket&) = delete;
    EchoSocket& operator=(const EchoSocket&) = delete;

    bool isOpen() const { return m_fd >= 0; }
    bool isRaw() const { return m_raw; }
    int fd() const { return m_fd; }

private:
    int m_fd = -1;
    bool m_raw = false;
};

std::uint16_t internetChecksum(const std::uint8_t* bytes, std::size_t size) {
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i + 1 < size; i += 2)
        sum += static_cast<std::uint32_t>(bytes[i] << 8 | bytes[i + 1]);
    if (size % 2) sum += static_cast<std::uint32_t>(bytes[size - 1] << 8);
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<std::uint16_t>(~sum);
}

std::int32_t statusOfErrno(int error) {
    switch (error) {
    case ENETUNREACH:
        return IpStatus::DestNetUnreachable;
    case EHOSTUNREACH:
        return IpStatus::DestHostUnreachable;
    case EMSGSIZE:
        return IpStatus::PacketTooBig;
    case ENOBUFS:
    case ENOMEM:
        return IpStatus::NoResources;
    default:
        return IpStatus::GeneralFailure;
    }
}

std::int32_t statusOfIcmpError(std::uint8_t type, std::uint8_t code) {
    switch (type) {
    case ICMP_DEST_UNREACH:
        switch (code) {
        case ICMP_NET_UNREACH:
        case ICMP_NET_UNKNOWN:
        case ICMP_NET_ANO:
        case ICMP_NET_UNR_TOS:
            return IpStatus::DestNetUnreachable;
        case ICMP_PROT_UNREACH:
            return IpStatus::DestProtUnreachable;
        case ICMP_PORT_UNREACH:
            return IpStatus::DestPortUnreachable;
        case ICMP_FRAG_NEEDED:
            return IpStatus::PacketTooBig;
        case ICMP_SR_FAILED:
            return IpStatus::BadRoute;
        default:
            return IpStatus::DestHostUnreachable;
        }
    case ICMP_TIME_EXCEEDED:
        return code == ICMP_EXC_FRAGTIME ? IpStatus::TtlExpiredReassembly
                                         : IpStatus::TtlExpiredTransit;
    case ICMP_PARAMETERPROB:
        return IpStatus::ParameterProblem;
    case ICMP_SOURCE_QUENCH:
        return IpStatus::SourceQuench;
    default:
        return IpStatus::GeneralFailure;
    }
}

// The ICMP message in what a socket read: a raw socket's packets start with the IP header.
std::pair<const std::uint8_t*, std::size_t> icmpMessage(const std::uint8_t* bytes, std::size_t size,
                                                        bool withIpHeader) {
    if (!withIpHeader) return {bytes, size};
    if (size < sizeof(iphdr) || (bytes[0] >> 4) != 4) return {nullptr, 0};
    const std::size_t headerBytes = static_cast<std::size_t>(bytes[0] & 0x0F) * 4;
    if (headerBytes < sizeof(iphdr) || headerBytes > size) return {nullptr, 0};
    return {bytes + headerBytes, size - headerBytes};
}

struct Request {
    std::uint16_t identifier = 0; // checked on a raw socket only; the kernel sets it otherwise
    std::uint16_t sequence = 0;
    QByteArray data;
    bool raw = false;

    // Whether an ICMP header (and what follows) belongs to this request or its echo.
    bool matches(const std::uint8_t* icmp, std::size_t size, std::uint8_t type) const {
        if (size < IcmpHeaderBytes || icmp[0] != type) return false;
        const auto field = [icmp](int at) {
            return static_cast<std::uint16_t>(icmp[at] << 8 | icmp[at + 1]);
        };
        return field(6) == sequence && (!raw || field(4) == identifier);
    }
};

std::atomic<std::uint16_t> g_sequence{0};

QByteArray echoRequest(const Request& request) {
    QByteArray packet(static_cast<qsizetype>(IcmpHeaderBytes), '\0');
    packet[0] = static_cast<char>(ICMP_ECHO);
    packet[4] = static_cast<char>(request.identifier >> 8);
    packet[5] = static_cast<char>(request.identifier & 0xFF);
    packet[6] = static_cast<char>(request.sequence >> 8);
    packet[7] = static_cast<char>(request.sequence & 0xFF);
    packet += request.data;
    const std::uint16_t sum =
        internetChecksum(reinterpret_cast<const std::uint8_t*>(packet.constData()),
                         static_cast<std::size_t>(packet.size()));
    packet[2] = static_cast<char>(sum >> 8);
    packet[3] = static_cast<char>(sum & 0xFF);
    return packet;
}

// The status of an error the request caused, or Success while the queue holds none of ours.
std::int32_t takeQueuedError(const EchoSocket& socket, const Request& request, EchoReply& reply) {
    std::uint8_t payload[576];
    alignas(cmsghdr) char control[512];
    iovec part{payload, sizeof payload};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    const ssize_t size = ::recvmsg(socket.fd(), &message, MSG_ERRQUEUE | MSG_DONTWAIT);
    if (size <= 0) return IpStatus::Success;
    // The payload is our request as sent, on some sockets with its IP header (version 4 in
    // the first nibble, where an echo request has its type 8).
    const auto [icmp, icmpSize] =
        icmpMessage(payload, static_cast<std::size_t>(size), payload[0] >> 4 == 4);
    if (!icmp || !request.matches(icmp, icmpSize, ICMP_ECHO)) return IpStatus::Success;
    for (cmsghdr* entry = CMSG_FIRSTHDR(&message); entry; entry = CMSG_NXTHDR(&message, entry)) {
        if (entry->cmsg_level != IPPROTO_IP || entry->cmsg_type != IP_RECVERR) continue;
        const auto* error = reinterpret_cast<const sock_extended_err*>(CMSG_DATA(entry));
        const auto* offender = reinterpret_cast<const sockaddr_in*>(SO_EE_OFFENDER(error));
        if (offender->sin_family == AF_INET) reply.Address = offender->sin_addr.s_addr;
        return error->ee_origin == SO_EE_ORIGIN_ICMP
                   ? statusOfIcmpError(error->ee_type, error->ee_code)
                   : statusOfErrno(static_cast<int>(error->ee_errno));
    }
    return IpStatus::GeneralFailure;
}

// True when the packet read was the echo of our request; fills the reply.
bool takeEcho(const EchoSocket& socket, const Request& request, EchoReply& reply) {
    std::uint8_t packet[1500]; // a longer packet is no echo of ours
    sockaddr_in from{};
    socklen_t fromSize = sizeof from;
    const ssize_t size = ::recvfrom(socket.fd(), packet, sizeof packet, 0,
                                    reinterpret_cast<sockaddr*>(&from), &fromSize);
    if (size <= 0) return false;
    const auto [icmp, icmpSize] =
        icmpMessage(packet, static_cast<std::size_t>(size), socket.isRaw());
    if (!icmp || !request.matches(icmp, icmpSize, ICMP_ECHOREPLY)) return false;
    const QByteArray echoed(reinterpret_cast<const char*>(icmp + IcmpHeaderBytes),
                            static_cast<qsizetype>(icmpSize - IcmpHeaderBytes));
    if (echoed != request.data) return false; // a damaged or foreign echo is no answer
    reply.Address = from.sin_addr.s_addr;
    reply.DataSize = static_cast<std::uint16_t>(echoed.size());
    std::copy_n(echoed.constData(), echoed.size(), reinterpret_cast<char*>(reply.Data.data()));
    return true;
}

} // namespace

std::int32_t PingHost(const QString& address, const QByteArray& data, EchoReply& reply,
                      int timeoutMs) {
    reply = EchoReply{};
    in_addr destination{};
    if (::inet_aton(address.toUtf8().constData(), &destination) == 0 ||
        destination.s_addr == INADDR_NONE)
        return reply.Status = IpStatus::BadIpFormat;
    if (data.size() > MaxEchoDataBytes) return reply.Status = IpStatus::BufferTooSmall;

    EchoSocket socket;
    if (!socket.isOpen()) return reply.Status = IpStatus::GeneralFailure;
    Request request;
    request.raw = socket.isRaw();
    request.identifier = static_cast<std::uint16_t>(::getpid());
    request.sequence = ++g_sequence;
    request.data = data;

    const QByteArray packet = echoRequest(request);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr = destination;
    QElapsedTimer clock;
    clock.start();
    ssize_t sent;
    do {
        sent = ::sendto(socket.fd(), packet.constData(), static_cast<std::size_t>(packet.size()), 0,
                        reinterpret_cast<const sockaddr*>(&to), sizeof to);
    } while (sent < 0 && errno == EINTR);
    if (sent < 0) return reply.Status = statusOfErrno(errno);

    for (;;) {
        const qint64 left = timeoutMs - clock.elapsed();
        if (left <= 0) return reply.Status = IpStatus::RequestTimedOut;
        pollfd watched{socket.fd(), POLLIN, 0};
        const int ready = ::poll(&watched, 1, static_cast<int>(left));
        if (ready < 0 && errno != EINTR) return reply.Status = IpStatus::GeneralFailure;
        if (ready <= 0) continue;
        if (watched.revents & POLLERR) {
            const std::int32_t status = takeQueuedError(socket, request, reply);
            if (status != IpStatus::Success) return reply.Status = status;
        }
        if ((watched.revents & POLLIN) && takeEcho(socket, request, reply)) {
            reply.RoundTripTime = static_cast<std::uint32_t>(clock.elapsed());
            return reply.Status = IpStatus::Success;
        }
    }
}
