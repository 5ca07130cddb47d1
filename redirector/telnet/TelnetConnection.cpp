/*
 * Turns data and option commands into wire bytes and passes decoded negotiation and
 * subnegotiations on. Requests, replies and subnegotiations all queue in m_commands. encode sends
 * them ahead of the next data, or takeCommands hands them out when no data goes. Incoming traffic
 * arrives through TelnetDecoder callbacks and passes through TelnetNegotiation before reaching the
 * Observer.
 */
#include "redirector/telnet/TelnetConnection.h"

#include "redirector/telnet/TelnetCodes.h"

#include <cstring>

using namespace Telnet;

void TelnetConnection::request(Side side, std::uint8_t option) {
    // A zero verb means negotiation has nothing to send for this request.
    if (const std::uint8_t verb = m_negotiation.request(side, option)) sendVerb(verb, option);
}

bool TelnetConnection::enabled(Side side, std::uint8_t option) const {
    return m_negotiation.enabled(side, option);
}

void TelnetConnection::encode(std::string_view data, std::string& wire) {
    // Commands go first, so negotiation reaches the peer before the data that follows it.
    wire.append(m_commands);
    m_commands.clear();
    escape(data, wire);
}

void TelnetConnection::sendSubnegotiation(std::uint8_t option, std::string_view parameters) {
    m_commands.push_back(static_cast<char>(IAC));
    m_commands.push_back(static_cast<char>(SB));
    m_commands.push_back(static_cast<char>(option));
    escape(parameters, m_commands);
    m_commands.push_back(static_cast<char>(IAC));
    m_commands.push_back(static_cast<char>(SE));
}

std::string TelnetConnection::takeCommands() {
    std::string commands;
    commands.swap(m_commands);
    return commands;
}

void TelnetConnection::escape(std::string_view data, std::string& wire) {
    const char* next = data.data();
    const char* const end = next + data.size();
    while (next < end) {
        // Each block free of 0xFF is copied whole; e.g. 'A', FF, FF, 'B' becomes 'A', four FF
        // bytes, 'B'.
        const auto* iac = static_cast<const char*>(std::memchr(next, IAC, end - next));
        if (!iac) {
            wire.append(next, end - next);
            return;
        }
        wire.append(next, iac - next);
        // A run of 0xFF goes out doubled in one step (data of all 0xFF is common in tests).
        next = iac;
        while (next < end && static_cast<std::uint8_t>(*next) == IAC)
            ++next;
        wire.append(2 * static_cast<std::size_t>(next - iac), static_cast<char>(IAC));
    }
}

void TelnetConnection::negotiationReceived(std::uint8_t verb, std::uint8_t option) {
    const TelnetNegotiation::Outcome outcome = m_negotiation.received(verb, option);
    // The reply is queued before the observer hears of the change, so anything it sends in
    // response follows the reply.
    if (outcome.reply) sendVerb(outcome.reply, option);
    if (outcome.changed) {
        const Side side = TelnetNegotiation::sideOf(verb);
        m_observer.optionChanged(side, option, m_negotiation.enabled(side, option));
    }
}

void TelnetConnection::subnegotiationReceived(std::uint8_t option, std::string_view parameters) {
    m_observer.subnegotiationReceived(option, parameters);
}

void TelnetConnection::subnegotiationDropped() {
    m_observer.subnegotiationDropped();
}

void TelnetConnection::sendVerb(std::uint8_t verb, std::uint8_t option) {
    // The three command bytes are appended without escaping.
    const char command[] = {static_cast<char>(IAC), static_cast<char>(verb),
                            static_cast<char>(option)};
    m_commands.append(command, sizeof command);
}
