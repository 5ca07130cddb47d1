#pragma once

// Which connections a server session takes: an allow list of addresses and CIDR ranges, IPv4
// and IPv6, and a limit on the clients connected at once. Every address is compared as IPv6,
// an IPv4 one in its mapped form (::ffff:a.b.c.d), so that an IPv4-mapped peer matches IPv4
// entries and the other way round. No Qt and no state beyond the settings: safe to use from
// any thread as long as nobody changes it meanwhile.

#include <sys/socket.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class ClientAdmission {
public:
    // Clients of one session at most, whatever the setting says.
    static constexpr int ProgramLimit = 512;

    enum class Verdict { Admitted, NotAllowed, OverLimit };

    // Reads a list of addresses and CIDR ranges separated by commas or blanks; an empty list
    // lets everyone in. Returns false and leaves the settings as they were when an entry
    // cannot be read; that entry is then in `badEntry`.
    bool setAllowedClients(std::string_view list, std::string& badEntry);
    // 0, or anything beyond the program's limit, is the program's limit.
    void setMaxClients(int maxClients);
    int clientLimit() const { return m_limit; }

    // Whether a peer at `peer` may join `connected` clients already there. A peer whose
    // address is neither IPv4 nor IPv6 is not allowed.
    Verdict admit(const sockaddr* peer, int connected) const;
    bool allows(const sockaddr* peer) const;

private:
    using Address = std::array<std::uint8_t, 16>;
    struct Range {
        Address network{};
        int prefixBits = 128;
    };

    static bool parseEntry(std::string_view entry, Range& range);
    static bool addressOf(const sockaddr* peer, Address& address);
    static bool matches(const Range& range, const Address& address);

    std::vector<Range> m_allowed; // empty: everyone
    int m_limit = ProgramLimit;
};
