#pragma once

// ICMP echo ("ping") and host look-ups for the ping tool, the resolver and the sessions' check
// of their connected peers. Every routine blocks its caller for at most the time it is given,
// touches no widget and no shared state, and so may run on any thread; callers on the GUI
// thread run them in the background.

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>

// What one echo request brought back. Zeroed before each use.
struct EchoReply {
    static constexpr int DataBytes = 250;

    std::uint32_t Address = 0;       // replying address, network byte order
    std::int32_t Status = 0;         // one of IpStatus
    std::uint32_t RoundTripTime = 0; // milliseconds
    std::uint16_t DataSize = 0;      // bytes of echoed data
    std::array<std::uint8_t, DataBytes> Data{};
};

// Status codes of an echo request, as PingStatusText names them.
namespace IpStatus {
constexpr std::int32_t Success = 0;
constexpr std::int32_t BufferTooSmall = 11001;
constexpr std::int32_t DestNetUnreachable = 11002;
constexpr std::int32_t DestHostUnreachable = 11003;
constexpr std::int32_t DestProtUnreachable = 11004;
constexpr std::int32_t DestPortUnreachable = 11005;
constexpr std::int32_t NoResources = 11006;
constexpr std::int32_t PacketTooBig = 11009;
constexpr std::int32_t RequestTimedOut = 11010;
constexpr std::int32_t BadRoute = 11012;
constexpr std::int32_t TtlExpiredTransit = 11013;
constexpr std::int32_t TtlExpiredReassembly = 11014;
constexpr std::int32_t ParameterProblem = 11015;
constexpr std::int32_t SourceQuench = 11016;
constexpr std::int32_t GeneralFailure = 11050;
constexpr std::int32_t BadIpFormat = -1;
} // namespace IpStatus

// The longest echo data a request may carry: the reply record must hold the echo and room for
// an error report.
constexpr int MaxEchoDataBytes = EchoReply::DataBytes - 8;

// Whether this process can use IPv4 sockets at all (false, for example, when it has run out of
// descriptors). There is nothing to start or stop around socket use on this system.
bool SocketsStartup();

// The time-out of one ping in ms, from the program-wide PingTimeout list index: 100 * (index + 1),
// and 500 when that is not positive. Read it on the GUI thread and hand it to the ping.
int PingTimeoutMs();

// Sends one echo request carrying `data` to the dotted address `address` and waits up to
// `timeoutMs` for the reply, which fills `reply`; returns its status. A text that is not an
// IPv4 address (or is the broadcast address) gives BadIpFormat; a request that cannot be sent
// gives the reason's code (GeneralFailure when no echo socket can be opened, never Success); a
// reply whose data differs from what was sent is not taken for the answer. Uses an ICMP
// datagram socket where the system allows unprivileged ping, else a raw socket.
std::int32_t PingHost(const QString& address, const QByteArray& data, EchoReply& reply,
                      int timeoutMs);

// "<code>   [<message>]": "11010   [IP Request Timed Out]".
QString PingStatusText(std::int32_t code);

// The first IPv4 address of `name` in dotted form; a dotted address gives itself. Empty when
// the name does not resolve within `timeoutMs` (the look-up goes on unseen and its answer is
// dropped).
QString ResolveHostAddress(const QString& name, int timeoutMs = 5000);

// The four bytes in order, in decimal, joined by ".": {10, 0, 0, 1} -> "10.0.0.1".
QString DottedAddress(const std::array<std::uint8_t, 4>& bytes);

// One ping of `address` with the data "Hello": 0 on success, otherwise the status code
// (BadIpFormat when sockets are unusable).
std::int32_t PingRemote(const QString& address, int timeoutMs);
