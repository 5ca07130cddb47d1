#pragma once

// Which Telnet options are in force on a connection, on both sides, and what to answer the
// peer's WILL, WONT, DO and DONT. The rules are RFC 1143's (the "Q method") without its
// queue, since this side never withdraws an option: an option that is already in the state
// the peer names is never answered, so two peers can never loop.

#include <array>
#include <cstdint>

class TelnetNegotiation {
public:
    // Local: an option this side performs (we send WILL/WONT). Remote: one the peer performs
    // (we send DO/DONT).
    enum class Side { Local, Remote };

    struct Outcome {
        std::uint8_t reply = 0; // the verb to send back for the same option, 0 for none
        bool changed = false;   // the option went on or off
    };

    // The peer may turn `option` on for `side`; everything else is refused.
    void allow(Side side, std::uint8_t option);
    // Asks the peer to turn `option` on for `side` (and allows it): the verb to send, 0 when
    // the option is on or already asked for.
    std::uint8_t request(Side side, std::uint8_t option);
    Outcome received(std::uint8_t verb, std::uint8_t option);
    // The side a received verb is about: the peer's DO and DONT name ours, WILL and WONT its own.
    static Side sideOf(std::uint8_t verb);
    bool enabled(Side side, std::uint8_t option) const;

private:
    enum class State : std::uint8_t { No, Yes, WantYes };
    struct Entry {
        State state = State::No;
        bool allowed = false;
    };

    Entry& entry(Side side, std::uint8_t option);
    const Entry& entry(Side side, std::uint8_t option) const;

    std::array<Entry, 256> m_local{};
    std::array<Entry, 256> m_remote{};
};
