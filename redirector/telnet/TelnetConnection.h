#pragma once

// One Telnet connection as the redirector speaks it: data bytes in both directions with IAC
// escaped, the options negotiated, subnegotiations passed on. Bytes in give data bytes out
// plus the commands the connection answers by itself; data bytes out give the bytes for the
// wire. Knows nothing of sockets: the owner reads and writes them. Not thread-safe.

#include "redirector/telnet/TelnetDecoder.h"
#include "redirector/telnet/TelnetNegotiation.h"

#include <cstdint>
#include <string>
#include <string_view>

class TelnetConnection : private TelnetDecoder::Listener {
public:
    using Side = TelnetNegotiation::Side;

    // What the layer above (remote port control) hears of the connection.
    class Observer {
    public:
        virtual void optionChanged(Side side, std::uint8_t option, bool enabled) = 0;
        virtual void subnegotiationReceived(std::uint8_t option, std::string_view parameters) = 0;
        // A malformed, truncated or overlong subnegotiation was skipped.
        virtual void subnegotiationDropped() = 0;

    protected:
        ~Observer() = default;
    };

    explicit TelnetConnection(Observer& observer) : m_decoder(*this), m_observer(observer) {}

    // The peer may turn `option` on for `side`.
    void allow(Side side, std::uint8_t option) { m_negotiation.allow(side, option); }
    // Asks the peer to turn `option` on for `side`; the request waits with the commands.
    void request(Side side, std::uint8_t option);
    bool enabled(Side side, std::uint8_t option) const;

    // Appends the data bytes of `wire` (as read from the peer) to `data`; answers to the
    // peer's negotiation wait with the commands.
    void decode(std::string_view wire, std::string& data) { m_decoder.decode(wire, data); }
    // Appends the waiting commands, then `data` with each 0xFF doubled, to `wire`.
    void encode(std::string_view data, std::string& wire);
    // Queues IAC SB option parameters IAC SE, the parameters escaped.
    void sendSubnegotiation(std::uint8_t option, std::string_view parameters);

    bool hasCommands() const { return !m_commands.empty(); }
    // The waiting commands, for a moment when no data goes out; they are then no longer kept.
    std::string takeCommands();

    // Appends `data` to `wire` with each 0xFF doubled; a block without 0xFF in one copy.
    static void escape(std::string_view data, std::string& wire);

private:
    void negotiationReceived(std::uint8_t verb, std::uint8_t option) override;
    void subnegotiationReceived(std::uint8_t option, std::string_view parameters) override;
    void subnegotiationDropped() override;
    void sendVerb(std::uint8_t verb, std::uint8_t option);

    TelnetDecoder m_decoder;
    TelnetNegotiation m_negotiation;
    Observer& m_observer;
    std::string m_commands; // negotiation and subnegotiations waiting to be sent, in order
};
