/*
 * Tests ClientAdmission, which decides from a peer's socket address whether a connection is
 * accepted. setAllowedClients parses a list of addresses and ranges, allows matches a peer against
 * that list, and admit combines the match with the current client count and setMaxClients. Peer
 * turns address text into the sockaddr_storage form that accept() fills in, so the tests use the
 * same structure. A list that fails to parse reports its bad entry and leaves the earlier list in
 * force.
 */
#include "redirector/net/ClientAdmission.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <string>

namespace {

// A peer's address as accept() reports it, from its text.
struct Peer {
    // Zero-filled, so the port and any unused bytes are zero.
    sockaddr_storage storage{};

    explicit Peer(const char* text) {
        auto* v4 = reinterpret_cast<sockaddr_in*>(&storage);
        auto* v6 = reinterpret_cast<sockaddr_in6*>(&storage);
        // IPv4 is tried first; any other text must parse as IPv6, or the test fails.
        if (::inet_pton(AF_INET, text, &v4->sin_addr) == 1) {
            v4->sin_family = AF_INET;
        } else {
            EXPECT_EQ(::inet_pton(AF_INET6, text, &v6->sin6_addr), 1) << text;
            v6->sin6_family = AF_INET6;
        }
    }
    const sockaddr* address() const { return reinterpret_cast<const sockaddr*>(&storage); }
};

// Expects the list to be valid and prints the refused entry when it is not.
ClientAdmission allowing(const char* list) {
    ClientAdmission admission;
    std::string bad;
    EXPECT_TRUE(admission.setAllowedClients(list, bad)) << list << " refused at " << bad;
    return admission;
}

struct AllowCase {
    const char* list;
    const char* peer;
    bool allowed;
};

class AllowList : public ::testing::TestWithParam<AllowCase> {};

TEST_P(AllowList, DecidesByAddressAndRange) {
    const AllowCase& c = GetParam();
    EXPECT_EQ(allowing(c.list).allows(Peer(c.peer).address()), c.allowed)
        << "list \"" << c.list << "\", peer " << c.peer;
}

// An empty list, or one of separators only, allows everyone. In the /26 cases the last byte 77 is
// 01001101; a /26 keeps only its top two bits, 01, so the range runs 64 to 127, and 127 is inside
// while 128 is out. An IPv6 range matches an IPv4 peer only through the mapped form, and a mapped
// peer is matched as IPv4.
INSTANTIATE_TEST_SUITE_P(
    Cases, AllowList,
    ::testing::Values(
        AllowCase{"", "203.0.113.9", true}, AllowCase{" ,\t, ", "::1", true},
        AllowCase{"127.0.0.2", "127.0.0.2", true}, AllowCase{"127.0.0.2", "127.0.0.1", false},
        AllowCase{"10.0.0.0/8", "10.255.1.2", true}, AllowCase{"10.0.0.0/8", "11.0.0.1", false},
        // Ranges cut inside a byte, and the host bits of the entry ignored.
        AllowCase{"192.168.1.77/26", "192.168.1.127", true},
        AllowCase{"192.168.1.77/26", "192.168.1.128", false},
        AllowCase{"0.0.0.0/0", "198.51.100.1", true}, AllowCase{"0.0.0.0/0", "2001:db8::1", false},
        // Any entry of several, separated by commas, blanks or both.
        AllowCase{"10.1.1.1, 127.0.0.1 ::1", "127.0.0.1", true},
        AllowCase{"10.1.1.1,127.0.0.1", "10.1.1.2", false}, AllowCase{"::1/128", "::1", true},
        AllowCase{"::1/128", "::2", false}, AllowCase{"fd00::/8", "::1", false},
        AllowCase{"fd00::/8", "fdff:1::5", true},
        AllowCase{"2001:db8::/33", "2001:db8:7fff::1", true},
        AllowCase{"2001:db8::/33", "2001:db8:8000::1", false},
        // An IPv6 entry never takes in an IPv4 peer unless it names the mapped form...
        AllowCase{"::1", "127.0.0.1", false}, AllowCase{"::/0", "127.0.0.1", true},
        AllowCase{"::ffff:127.0.0.0/104", "127.9.9.9", true},
        // ...and an IPv4-mapped peer is the IPv4 address it carries.
        AllowCase{"127.0.0.0/8", "::ffff:127.0.0.1", true},
        AllowCase{"127.0.0.2", "::ffff:127.0.0.1", false}));

// Each case starts from a list allowing .2, and bad receives the whole offending entry. After the
// failed set, .2 is still allowed and .1 still refused, so nothing was partly applied.
TEST(AllowListEntries, UnreadableEntryIsNamedAndChangesNothing) {
    const struct {
        const char* list;
        const char* bad;
    } cases[] = {{"127.0.0.1, 300.1.1.1", "300.1.1.1"},
                 {"10.0.0.0/33", "10.0.0.0/33"},
                 {"::1/129", "::1/129"},
                 {"10.0.0.0/", "10.0.0.0/"},
                 {"10.0.0.0/-1", "10.0.0.0/-1"},
                 {"10.0.0.0/8x", "10.0.0.0/8x"},
                 {"host.example", "host.example"},
                 {"/8", "/8"},
                 {"1.2.3.4;5.6.7.8", "1.2.3.4;5.6.7.8"},
                 {"fe80::1%eth0", "fe80::1%eth0"}};
    for (const auto& c : cases) {
        ClientAdmission admission = allowing("127.0.0.2");
        std::string bad;
        EXPECT_FALSE(admission.setAllowedClients(c.list, bad)) << c.list;
        EXPECT_EQ(bad, c.bad) << c.list;
        EXPECT_TRUE(admission.allows(Peer("127.0.0.2").address())) << c.list;
        EXPECT_FALSE(admission.allows(Peer("127.0.0.1").address())) << c.list;
    }
}

// 0, a negative value or more than ProgramLimit all act as ProgramLimit. With ProgramLimit - 1
// clients present, one more is admitted; at ProgramLimit, the next is refused. With 2, a count of
// 1 admits and a count of 2 refuses.
TEST(ClientLimit, ZeroOrBeyondTheProgramsLimitIsTheProgramsLimit) {
    ClientAdmission admission;
    const Peer peer("127.0.0.1");
    for (const int setting : {0, -3, ClientAdmission::ProgramLimit + 1}) {
        admission.setMaxClients(setting);
        EXPECT_EQ(admission.admit(peer.address(), ClientAdmission::ProgramLimit - 1),
                  ClientAdmission::Verdict::Admitted);
        EXPECT_EQ(admission.admit(peer.address(), ClientAdmission::ProgramLimit),
                  ClientAdmission::Verdict::OverLimit);
    }
    admission.setMaxClients(2);
    EXPECT_EQ(admission.admit(peer.address(), 1), ClientAdmission::Verdict::Admitted);
    EXPECT_EQ(admission.admit(peer.address(), 2), ClientAdmission::Verdict::OverLimit);
}

// NotAllowed wins even with the count under the limit. An AF_UNIX address is refused even by a
// default object.
TEST(ClientLimit, AStrangerIsNotAllowedWhateverTheCount) {
    ClientAdmission admission = allowing("127.0.0.2");
    admission.setMaxClients(1);
    EXPECT_EQ(admission.admit(Peer("127.0.0.1").address(), 5),
              ClientAdmission::Verdict::NotAllowed);
    sockaddr unknown{};
    unknown.sa_family = AF_UNIX;
    EXPECT_EQ(ClientAdmission().admit(&unknown, 0), ClientAdmission::Verdict::NotAllowed);
}

} // namespace
