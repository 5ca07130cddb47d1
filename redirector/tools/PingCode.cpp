/*
 * Implements the ping helpers: a socket probe, the time-out from the settings, status texts,
 * dotted addresses, a time-bounded name look-up and a one-shot ping. The look-up hands the
 * resolver call to a detached thread and waits on a condition variable, so its caller returns
 * after at most timeoutMs either way.
 */
#include "redirector/tools/PingCode.h"

#include "platform/HostAddresses.h"
#include "redirector/tools/GlobalSettings.h"

#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

bool SocketsStartup() {
    // Opening and closing a UDP socket only tests whether a socket can be created now; nothing is
    // kept.
    const int probe = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (probe < 0) return false;
    ::close(probe);
    return true;
}

int PingTimeoutMs() {
    // Index 0 gives 100 ms and index 9 gives 1000 ms; the fallback covers negative indices.
    const int timeout = 100 * (GlobalSettings::shared().PingTimeout + 1);
    return timeout > 0 ? timeout : 500;
}

QString PingStatusText(std::int32_t code) {
    static const std::pair<std::int32_t, const char*> messages[] = {
        {0, "IP Success"},
        {11001, "IP Buffer too_small"},
        {11002, "IP Dest Net Unreachable"},
        {11003, "IP Dest Host Unreachable"},
        {11004, "IP Dest Prot Unreachable"},
        {11005, "IP Dest Port Unreachable"},
        {11006, "IP No Resources"},
        {11007, "IP Bad Option"},
        {11008, "IP Hardware Error"},
        {11009, "IP Packet Too Big"},
        {11010, "IP Request Timed Out"},
        {11011, "IP Bad Request"},
        {11012, "IP Bad Route"},
        {11013, "IP TTL Expired Transit"},
        {11014, "IP TTL Expired Reassembly"},
        {11015, "IP Parameter Problem"},
        {11016, "IP Source Quench"},
        {11017, "IP Option Too Big"},
        {11018, "IP Bad Destination"},
        {11019, "IP Address Deleted"},
        {11020, "IP Spec MTU Change"},
        {11021, "IP MTU Changed"},
        {11022, "IP Unload"},
        {11023, "IP Address Added"},
        {11050, "IP General Failure"},
        {11255, "IP Pending"},
        {-1, "Bad IP Format"},
    };
    const char* message = "Unknown Message Returned";
    // Codes missing from the table keep the default: 5 gives "5   [Unknown Message Returned]".
    for (const auto& [number, text] : messages)
        if (number == code) message = text;
    return QString::number(code) + QStringLiteral("   [") + QLatin1String(message) + u']';
}

QString DottedAddress(const std::array<std::uint8_t, 4>& bytes) {
    return QStringLiteral("%1.%2.%3.%4").arg(bytes[0]).arg(bytes[1]).arg(bytes[2]).arg(bytes[3]);
}

QString ResolveHostAddress(const QString& name, int timeoutMs) {
    // The system resolver cannot be interrupted: the look-up runs on a thread of its own, and
    // when it outlives the wait its answer goes nowhere.
    struct Lookup {
        std::mutex mutex;
        std::condition_variable finished;
        bool done = false;
        std::vector<std::uint32_t> addresses;
    };
    // Shared ownership keeps the Lookup alive for the detached thread after this function has
    // returned on time-out, so its late writes still land in owned memory.
    const auto lookup = std::make_shared<Lookup>();
    // The host name is captured as its own std::string, so the thread does not refer to the
    // caller's QString.
    std::thread([lookup, host = name.toStdString()] {
        std::vector<std::uint32_t> addresses = HostAddresses::resolveIPv4(host);
        const std::lock_guard<std::mutex> guard(lookup->mutex);
        lookup->addresses = std::move(addresses);
        lookup->done = true;
        lookup->finished.notify_all();
    }).detach();

    std::unique_lock<std::mutex> lock(lookup->mutex);
    // The predicate guards against spurious wake-ups; a time-out and an empty address list both
    // give an empty string.
    if (!lookup->finished.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                   [&] { return lookup->done; }) ||
        lookup->addresses.empty())
        return {};
    std::array<std::uint8_t, 4> bytes{};
    // Only the first address is used, its four bytes taken in memory order.
    std::memcpy(bytes.data(), &lookup->addresses.front(), bytes.size()); // network byte order
    return DottedAddress(bytes);
}

std::int32_t PingRemote(const QString& address, int timeoutMs) {
    // Unusable sockets are reported as BadIpFormat.
    if (!SocketsStartup()) return IpStatus::BadIpFormat;
    EchoReply reply;
    return PingHost(address, QByteArrayLiteral("Hello"), reply, timeoutMs);
}
