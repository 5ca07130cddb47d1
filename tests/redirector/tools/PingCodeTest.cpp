/*
 * Tests the ping helpers: PingHost and PingRemote against loopback, input checks, status texts,
 * the timeout taken from global settings, and name resolution. Tests that need an unreachable
 * network or changed kernel network settings run the ping inside runInPrivateNetwork through
 * privatePing, and they skip with the reason given when that cannot be set up. The loopback test
 * skips when no echo socket can be opened on this machine.
 */
#include "redirector/tools/PingCode.h"

#include "redirector/tools/GlobalSettings.h"
#include "tests/support/PrivateNetwork.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

namespace {

const QString Loopback = QStringLiteral("127.0.0.1");
// One second per ping; also the upper bound checked for the round-trip time.
constexpr int TimeoutMs = 1000;

// The status of one ping made inside a private network after `prepare` set it up.
std::optional<std::int32_t> privatePing(const QString& address,
                                        const std::function<bool()>& prepare, std::string& whyNot) {
    const auto result = runInPrivateNetwork(
        [&] {
            // The child reports either the status number or this text; the text fails to parse
            // below and becomes the skip reason.
            if (!prepare()) return QByteArray("setup failed");
            EchoReply reply;
            return QByteArray::number(PingHost(address, "probe", reply, TimeoutMs));
        },
        whyNot);
    // runInPrivateNetwork returns nothing when it could not run the lambda, and it leaves its
    // reason in whyNot.
    if (!result) return std::nullopt;
    bool ok = false;
    const int status = result->toInt(&ok);
    if (!ok) {
        whyNot = result->toStdString();
        return std::nullopt;
    }
    return status;
}

TEST(PingCodeTest, LoopbackAnswersWithTheDataSent) {
    EchoReply reply;
    const std::int32_t status = PingHost(Loopback, "Testing 123", reply, TimeoutMs);
    // GeneralFailure is what PingHost returns when it can open no echo socket, so the test skips
    // instead of failing.
    if (status == IpStatus::GeneralFailure)
        GTEST_SKIP() << "no echo socket: unprivileged ping is off and raw sockets need root";
    ASSERT_EQ(status, IpStatus::Success);
    EXPECT_EQ(reply.Status, IpStatus::Success);
    // The address is compared in network byte order.
    EXPECT_EQ(reply.Address, htonl(INADDR_LOOPBACK));
    // 11 is the length of "Testing 123", and the same bytes must come back.
    EXPECT_EQ(reply.DataSize, 11);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(reply.Data.data()), reply.DataSize),
              "Testing 123");
    EXPECT_LT(reply.RoundTripTime, static_cast<std::uint32_t>(TimeoutMs));

    // Empty echo data is allowed and returns a reply with no data.
    EXPECT_EQ(PingHost(Loopback, QByteArray(), reply, TimeoutMs), IpStatus::Success);
    EXPECT_EQ(reply.DataSize, 0);
    EXPECT_EQ(PingRemote(Loopback, TimeoutMs), IpStatus::Success);
}

TEST(PingCodeTest, RequestsThatCannotBeMadeFail) {
    EchoReply reply;
    // Each address is refused before any packet is sent, including the broadcast address, which
    // does parse as dotted form.
    for (const char* address : {"", "abc", "255.255.255.255", "1.2.3.4.5", "300.1.1.1"}) {
        SCOPED_TRACE(address);
        EXPECT_EQ(PingHost(address, "x", reply, TimeoutMs), IpStatus::BadIpFormat);
        EXPECT_EQ(reply.Status, IpStatus::BadIpFormat);
    }
    // One byte beyond MaxEchoDataBytes is refused with its own status.
    EXPECT_EQ(PingHost(Loopback, QByteArray(MaxEchoDataBytes + 1, 'x'), reply, TimeoutMs),
              IpStatus::BufferTooSmall);
}

// Both kinds of echo socket, each in a network of its own where only it can be opened.
TEST(PingCodeTest, BothEchoSocketsWork) {
    // The first range lets every group open unprivileged ICMP echo sockets; "1 0" is an empty
    // range that allows none, so the ping must use a raw socket.
    for (const char* groups : {"0 2147483647", "1 0"}) {
        SCOPED_TRACE(groups);
        std::string whyNot;
        const auto status = privatePing(
            Loopback, [groups] { return setNetworkSetting("ipv4/ping_group_range", groups); },
            whyNot);
        if (!status) GTEST_SKIP() << whyNot;
        EXPECT_EQ(*status, IpStatus::Success);
    }
}

TEST(PingCodeTest, SilenceTimesOutAndNoRouteIsUnreachable) {
    std::string whyNot;
    const auto silent = privatePing(
        Loopback, [] { return setNetworkSetting("ipv4/icmp_echo_ignore_all", "1"); }, whyNot);
    if (!silent) GTEST_SKIP() << whyNot;
    EXPECT_EQ(*silent, IpStatus::RequestTimedOut);

    // The private network has no route beyond loopback.
    const auto unrouted = privatePing(
        QStringLiteral("10.1.2.3"), [] { return true; }, whyNot);
    // ASSERT rather than skip, because the private network has already been set up once in this
    // test.
    ASSERT_TRUE(unrouted) << whyNot;
    EXPECT_EQ(*unrouted, IpStatus::DestNetUnreachable);
}

TEST(PingCodeTest, StatusTexts) {
    // Each text is the code, three spaces and a bracketed name; -1 has its own text, and a code
    // with no known name, such as 11024, gets "Unknown Message Returned".
    const std::pair<std::int32_t, const char*> cases[] = {
        {0, "0   [IP Success]"},
        {11010, "11010   [IP Request Timed Out]"},
        {11020, "11020   [IP Spec MTU Change]"}, // the system's own wording, abbreviated
        {11050, "11050   [IP General Failure]"},
        {11255, "11255   [IP Pending]"},
        {-1, "-1   [Bad IP Format]"},
        {11024, "11024   [Unknown Message Returned]"},
    };
    for (const auto& [code, text] : cases)
        EXPECT_EQ(PingStatusText(code), QString::fromLatin1(text));
}

TEST(PingCodeTest, TimeOutFollowsTheGlobalList) {
    GlobalSettings& settings = GlobalSettings::shared();
    // The shared setting is saved and put back so later tests see the value they started with.
    const std::int32_t saved = settings.PingTimeout;
    for (const auto& [index, ms] :
         {std::pair{9, 1000}, {0, 100}, {19, 2000}, {-1, 500}, {-7, 500}}) {
        settings.PingTimeout = index;
        EXPECT_EQ(PingTimeoutMs(), ms) << index;
    }
    settings.PingTimeout = saved;
}

TEST(PingCodeTest, ResolvesNamesAndAddresses) {
    EXPECT_EQ(DottedAddress({10, 0, 0, 1}), "10.0.0.1");
    EXPECT_EQ(ResolveHostAddress("localhost"), Loopback);
    EXPECT_EQ(ResolveHostAddress("10.20.30.40"), "10.20.30.40");
    // An empty name resolves to an empty string rather than to an address.
    EXPECT_EQ(ResolveHostAddress(""), "");

    // A name nobody knows, looked up where no query can leave the machine.
    std::string whyNot;
    const auto unknown = runInPrivateNetwork(
        [] { return ResolveHostAddress("no-such-host.invalid").toUtf8(); }, whyNot);
    if (!unknown) GTEST_SKIP() << whyNot;
    EXPECT_EQ(*unknown, "");
}

} // namespace
