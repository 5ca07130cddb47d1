#pragma once

// Splits the bytes a Telnet peer sends into data and commands. One decoder per connection;
// bytes may arrive split at any point, the state carries over from one call to the next.
// Not thread-safe: one thread feeds it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class TelnetDecoder {
public:
    // The longest subnegotiation kept (option byte and parameters). A longer one is dropped
    // whole: its bytes are skipped up to its end, so the data after it stays in step.
    static constexpr std::size_t MaxSubnegotiation = 256;

    class Listener {
    public:
        // WILL, WONT, DO or DONT and the option it names.
        virtual void negotiationReceived(std::uint8_t verb, std::uint8_t option) = 0;
        // IAC SB option parameters IAC SE, with doubled IACs in the parameters undone.
        virtual void subnegotiationReceived(std::uint8_t option, std::string_view parameters) = 0;
        // A subnegotiation that was empty, cut short by another command or too long.
        virtual void subnegotiationDropped() = 0;

    protected:
        ~Listener() = default;
    };

    explicit TelnetDecoder(Listener& listener) : m_listener(listener) {}

    // Appends the data bytes of `wire` to `data` and hands the commands met on the way to the
    // listener, in stream order. A stretch without IAC is appended in one block.
    void decode(std::string_view wire, std::string& data);

private:
    enum class State { Data, Command, Option, Subnegotiation, SubnegotiationCommand };

    void command(std::uint8_t byte, std::string& data);
    void keep(std::string_view bytes);
    void finishSubnegotiation();

    Listener& m_listener;
    State m_state = State::Data;
    std::uint8_t m_verb = 0;
    std::string m_subnegotiation; // option byte, then the parameters
    bool m_overlong = false;
};
