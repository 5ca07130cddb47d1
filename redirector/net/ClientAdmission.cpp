/*
 * Parses an allow list into ranges of 16-byte addresses with a prefix length, then checks peers
 * against that list and against a limit on connected clients. Every entry and every peer is put
 * into IPv6 form, IPv4 as ::ffff:a.b.c.d, so one byte-wise prefix comparison in matches serves
 * both families. setAllowedClients builds the new list aside and swaps it in only when every entry
 * parses. admit checks the list first and the count second.
 */
#include "redirector/net/ClientAdmission.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <charconv>
#include <cstring>

namespace {

bool isSeparator(char c) {
    return c == ',' || c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

} // namespace

bool ClientAdmission::setAllowedClients(std::string_view list, std::string& badEntry) {
    std::vector<Range> allowed;
    std::size_t at = 0;
    while (at < list.size()) {
        if (isSeparator(list[at])) {
            ++at;
            continue;
        }
        std::size_t end = at;
        while (end < list.size() && !isSeparator(list[end]))
            ++end;
        const std::string_view entry = list.substr(at, end - at);
        Range range;
        if (!parseEntry(entry, range)) {
            badEntry = std::string(entry);
            return false;
        }
        allowed.push_back(range);
        at = end;
    }
    m_allowed = std::move(allowed);
    return true;
}

void ClientAdmission::setMaxClients(int maxClients) {
    // Zero, negative values and anything above 512 all become 512; a setting of 5 stays 5.
    m_limit = maxClients <= 0 || maxClients > ProgramLimit ? ProgramLimit : maxClients;
}

ClientAdmission::Verdict ClientAdmission::admit(const sockaddr* peer, int connected) const {
    if (!allows(peer)) return Verdict::NotAllowed;
    // Reaching the limit already refuses: with a limit of 2 and two clients connected, a third
    // gets OverLimit.
    return connected >= m_limit ? Verdict::OverLimit : Verdict::Admitted;
}

bool ClientAdmission::allows(const sockaddr* peer) const {
    Address address;
    // A peer of any other family is refused even when the allow list is empty.
    if (!addressOf(peer, address)) return false;
    if (m_allowed.empty()) return true;
    return std::any_of(m_allowed.begin(), m_allowed.end(),
                       [&](const Range& range) { return matches(range, address); });
}

// "a.b.c.d", "a.b.c.d/n" (n 0-32), an IPv6 address, "v6/n" (n 0-128).
bool ClientAdmission::parseEntry(std::string_view entry, Range& range) {
    const std::size_t slash = entry.find('/');
    // inet_pton wants a terminated string; an address is far shorter than this.
    char text[INET6_ADDRSTRLEN + 1] = {};
    // Without a slash, substr(0, npos) takes the whole entry as the host.
    const std::string_view host = entry.substr(0, slash);
    // The length check leaves at least one zero byte after the copy, which serves as the
    // terminator inet_pton needs.
    if (host.empty() || host.size() >= sizeof text) return false;
    std::memcpy(text, host.data(), host.size());

    int hostBits = 0;
    if (in_addr v4{}; ::inet_pton(AF_INET, text, &v4) == 1) {
        range.network = {};
        // Bytes 10 and 11 set to 0xff give the mapped prefix ::ffff:0:0; the four IPv4 bytes
        // follow in bytes 12 to 15.
        range.network[10] = range.network[11] = 0xff;
        std::memcpy(range.network.data() + 12, &v4, 4);
        hostBits = 32;
    } else if (::inet_pton(AF_INET6, text, range.network.data()) == 1) {
        hostBits = 128;
    } else {
        return false;
    }
    int bits = hostBits;
    if (slash != std::string_view::npos) {
        const std::string_view digits = entry.substr(slash + 1);
        const auto [end, error] =
            std::from_chars(digits.data(), digits.data() + digits.size(), bits);
        if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() ||
            bits < 0 || bits > hostBits)
            return false;
    }
    // An IPv4 range lies inside ::ffff:0:0/96.
    range.prefixBits = bits + (128 - hostBits);
    return true;
}

bool ClientAdmission::addressOf(const sockaddr* peer, Address& address) {
    if (peer == nullptr) return false;
    if (peer->sa_family == AF_INET) {
        address = {};
        address[10] = address[11] = 0xff;
        const auto* v4 = reinterpret_cast<const sockaddr_in*>(peer);
        std::memcpy(address.data() + 12, &v4->sin_addr, 4);
        return true;
    }
    if (peer->sa_family == AF_INET6) {
        const auto* v6 = reinterpret_cast<const sockaddr_in6*>(peer);
        std::memcpy(address.data(), &v6->sin6_addr, 16);
        return true;
    }
    return false;
}

bool ClientAdmission::matches(const Range& range, const Address& address) {
    const int wholeBytes = range.prefixBits / 8;
    if (std::memcmp(range.network.data(), address.data(), std::size_t(wholeBytes)) != 0)
        return false;
    const int restBits = range.prefixBits % 8;
    if (restBits == 0) return true;
    // A prefix of 20 bits compares two whole bytes; then restBits is 4 and the mask is 0xF0, so
    // only the high four bits of byte 2 are compared.
    const auto mask = static_cast<std::uint8_t>(0xff << (8 - restBits));
    return ((range.network[std::size_t(wholeBytes)] ^ address[std::size_t(wholeBytes)]) & mask) ==
           0;
}
