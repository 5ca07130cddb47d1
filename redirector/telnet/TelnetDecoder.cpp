/*
 * Turns a Telnet byte stream into plain data plus negotiation and subnegotiation events, one chunk
 * at a time. decode walks each chunk as a state machine whose state carries over between calls. In
 * Data it copies runs free of IAC in one block. After an IAC, command() picks the next state,
 * Option passes the verb and option to the listener, and subnegotiation bytes go through keep()
 * into a bounded buffer that finishSubnegotiation() hands over at IAC SE.
 */
#include "redirector/telnet/TelnetDecoder.h"

#include "redirector/telnet/TelnetCodes.h"

#include <cstring>

using namespace Telnet;

void TelnetDecoder::decode(std::string_view wire, std::string& data) {
    const char* next = wire.data();
    const char* const end = next + wire.size();
    while (next < end) {
        if (m_state == State::Data) {
            // Doubled IACs in a row become their data bytes in one step.
            const char* pairs = next;
            // The loop leaves a lone trailing IAC in place: for "\xff\xff\xff" one IAC is
            // appended, memchr then finds the third and switches to Command, so a pair split
            // across calls is finished by command()'s IAC case.
            while (end - pairs >= 2 && static_cast<std::uint8_t>(pairs[0]) == IAC &&
                   static_cast<std::uint8_t>(pairs[1]) == IAC)
                pairs += 2;
            data.append(static_cast<std::size_t>(pairs - next) / 2, static_cast<char>(IAC));
            next = pairs;
            if (next == end) return;
        }
        if (m_state == State::Data || m_state == State::Subnegotiation) {
            const auto* iac = static_cast<const char*>(std::memchr(next, IAC, end - next));
            const char* stop = iac ? iac : end;
            if (m_state == State::Data)
                data.append(next, stop - next);
            else
                keep({next, static_cast<std::size_t>(stop - next)});
            if (!iac) return;
            next = iac + 1;
            // The IAC is consumed here, and the next byte, possibly in the next call, decides what
            // it starts.
            m_state = m_state == State::Data ? State::Command : State::SubnegotiationCommand;
            continue;
        }
        const auto byte = static_cast<std::uint8_t>(*next++);
        switch (m_state) {
        case State::Command:
            command(byte, data);
            break;
        case State::Option:
            m_state = State::Data;
            m_listener.negotiationReceived(m_verb, byte);
            break;
        case State::SubnegotiationCommand:
            if (byte == IAC) {
                // A doubled IAC inside a subnegotiation is kept as one 0xFF parameter byte.
                keep("\xff");
                m_state = State::Subnegotiation;
            } else if (byte == SE) {
                m_state = State::Data;
                finishSubnegotiation();
            } else {
                // The peer started another command without ending the subnegotiation: drop
                // what was kept and take the command, so that nothing after it is lost.
                m_subnegotiation.clear();
                m_listener.subnegotiationDropped();
                // command() resets the state and handles this byte, so IAC SB x IAC WILL y drops
                // the subnegotiation and still reports WILL y.
                command(byte, data);
            }
            break;
        case State::Data:
        case State::Subnegotiation:
            break;
        }
    }
}

void TelnetDecoder::command(std::uint8_t byte, std::string& data) {
    m_state = State::Data;
    switch (byte) {
    case IAC:
        data.push_back(static_cast<char>(IAC));
        break;
    case SB:
        // A fresh buffer and a cleared flag, so an earlier overlong subnegotiation does not affect
        // this one.
        m_subnegotiation.clear();
        m_overlong = false;
        m_state = State::Subnegotiation;
        break;
    case WILL:
    case WONT:
    case DO:
    case DONT:
        m_verb = byte;
        m_state = State::Option;
        break;
    default:
        // NOP, GA, a stray SE and the editing functions of a terminal mean nothing to a line.
        break;
    }
}

// The limit counts the option byte too: 250 bytes kept plus 10 more makes 260 > 256, which empties
// the buffer and ignores further bytes until SE.
void TelnetDecoder::keep(std::string_view bytes) {
    if (m_overlong) return;
    if (m_subnegotiation.size() + bytes.size() > MaxSubnegotiation) {
        m_overlong = true;
        m_subnegotiation.clear();
        return;
    }
    m_subnegotiation.append(bytes);
}

void TelnetDecoder::finishSubnegotiation() {
    // An empty buffer means IAC SB IAC SE with no option byte; otherwise byte 0 is the option and
    // the rest are the parameters.
    if (m_overlong || m_subnegotiation.empty()) {
        m_subnegotiation.clear();
        m_listener.subnegotiationDropped();
        return;
    }
    m_listener.subnegotiationReceived(static_cast<std::uint8_t>(m_subnegotiation[0]),
                                      std::string_view(m_subnegotiation).substr(1));
    m_subnegotiation.clear();
}
