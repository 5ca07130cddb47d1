/*
 * Keeps a state (No, WantYes, Yes) and an allowed flag for each option on each side, in two
 * 256-entry arrays indexed by the option byte. request() marks an option wanted and yields the
 * verb to send. received() maps the verb to its side through sideOf and moves the entry, replying
 * only when the peer's verb changes the state rather than confirming it.
 */
#include "redirector/telnet/TelnetNegotiation.h"

#include "redirector/telnet/TelnetCodes.h"

using namespace Telnet;

namespace {

// The verbs that agree to and refuse an option of each side.
std::uint8_t agreeVerb(TelnetNegotiation::Side side) {
    return side == TelnetNegotiation::Side::Local ? WILL : DO;
}

std::uint8_t refuseVerb(TelnetNegotiation::Side side) {
    return side == TelnetNegotiation::Side::Local ? WONT : DONT;
}

} // namespace

TelnetNegotiation::Entry& TelnetNegotiation::entry(Side side, std::uint8_t option) {
    return side == Side::Local ? m_local[option] : m_remote[option];
}

const TelnetNegotiation::Entry& TelnetNegotiation::entry(Side side, std::uint8_t option) const {
    return side == Side::Local ? m_local[option] : m_remote[option];
}

void TelnetNegotiation::allow(Side side, std::uint8_t option) {
    entry(side, option).allowed = true;
}

std::uint8_t TelnetNegotiation::request(Side side, std::uint8_t option) {
    Entry& e = entry(side, option);
    e.allowed = true;
    // Yes or WantYes: nothing is sent again, so repeated requests never send duplicate verbs.
    if (e.state != State::No) return 0;
    e.state = State::WantYes;
    return agreeVerb(side);
}

TelnetNegotiation::Side TelnetNegotiation::sideOf(std::uint8_t verb) {
    return verb == DO || verb == DONT ? Side::Local : Side::Remote;
}

bool TelnetNegotiation::enabled(Side side, std::uint8_t option) const {
    return entry(side, option).state == State::Yes;
}

TelnetNegotiation::Outcome TelnetNegotiation::received(std::uint8_t verb, std::uint8_t option) {
    const Side side = sideOf(verb);
    const bool positive = verb == DO || verb == WILL;
    Entry& e = entry(side, option);
    if (positive) {
        switch (e.state) {
        case State::Yes:
            return {};
        case State::WantYes:
            e.state = State::Yes;
            // The peer agreed to our request: the option goes on with no reply, since a reply
            // would restart the exchange.
            return {0, true};
        case State::No:
            // An option never allowed is refused and stays No: for example, the peer's DO for it
            // gets WONT.
            if (!e.allowed) return {refuseVerb(side), false};
            e.state = State::Yes;
            return {agreeVerb(side), true};
        }
    }
    switch (e.state) {
    case State::No:
        return {};
    case State::WantYes: // our request refused: nothing to answer
        e.state = State::No;
        return {};
    case State::Yes:
        e.state = State::No;
        // The peer turned off an option that was on: the refusal acknowledges it.
        return {refuseVerb(side), true};
    }
    return {};
}
