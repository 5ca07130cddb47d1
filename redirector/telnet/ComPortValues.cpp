/*
 * Translates between the com port option's wire values and SerialLineSettings, TIOCM line bits and
 * four-byte baud rates. It also wraps a command code and its value into one subnegotiation queued
 * on a TelnetConnection.
 */
#include "redirector/telnet/ComPortValues.h"

#include "redirector/telnet/ComPortCodes.h"
#include "redirector/telnet/TelnetCodes.h"
#include "redirector/telnet/TelnetConnection.h"

#include <sys/ioctl.h>

using namespace ComPort;

namespace ComPortValues {

std::uint8_t parityCode(SerialParity parity) {
    switch (parity) {
    case SerialParity::None:
        return 1;
    case SerialParity::Odd:
        return 2;
    case SerialParity::Even:
        return 3;
    case SerialParity::Mark:
        return 4;
    case SerialParity::Space:
        return 5;
    }
    // Reached only by a value outside the enum, which falls back to 1 (none).
    return 1;
}

std::optional<SerialParity> parityFromCode(std::uint8_t code) {
    // Indexed by code minus 1, so the order must match the wire codes.
    constexpr SerialParity ByCode[] = {SerialParity::None, SerialParity::Odd, SerialParity::Even,
                                       SerialParity::Mark, SerialParity::Space};
    if (code < 1 || code > 5) return std::nullopt;
    return ByCode[code - 1];
}

std::uint8_t stopSizeCode(SerialStopBits stopBits) {
    switch (stopBits) {
    case SerialStopBits::One:
        return 1;
    case SerialStopBits::Two:
        return 2;
    case SerialStopBits::OneAndHalf:
        return 3;
    }
    return 1;
}

std::optional<SerialStopBits> stopBitsFromCode(std::uint8_t code) {
    constexpr SerialStopBits ByCode[] = {SerialStopBits::One, SerialStopBits::Two,
                                         SerialStopBits::OneAndHalf};
    if (code < 1 || code > 3) return std::nullopt;
    return ByCode[code - 1];
}

std::uint8_t outboundFlowCode(const SerialLineSettings& line) {
    if (line.rtsCts) return Control::OutboundHardware;
    return line.xonOutput ? Control::OutboundXonXoff : Control::OutboundNone;
}

std::uint8_t inboundFlowCode(const SerialLineSettings& line) {
    if (line.rtsCts) return Control::InboundHardware;
    return line.xonInput ? Control::InboundXonXoff : Control::InboundNone;
}

std::optional<SerialLineSettings> withFlowControl(SerialLineSettings line, std::uint8_t code) {
    // termios has one switch for RTS/CTS, both ways; XON/XOFF has one per direction.
    switch (code) {
    case Control::OutboundNone:
    case Control::OutboundXonXoff:
        line.rtsCts = false;
        // Outbound values set both directions alike: OutboundXonXoff turns XON/XOFF on for output
        // and input.
        line.xonOutput = line.xonInput = code == Control::OutboundXonXoff;
        return line;
    case Control::OutboundHardware:
    case Control::InboundHardware:
        line.rtsCts = true;
        line.xonOutput = line.xonInput = false;
        return line;
    // Inbound values touch only input and clear RTS/CTS. E.g. 15 on a line without XON/XOFF turns
    // input on and leaves output off.
    case Control::InboundNone:
    case Control::InboundXonXoff:
        line.rtsCts = false;
        line.xonInput = code == Control::InboundXonXoff;
        return line;
    default:
        return std::nullopt;
    }
}

std::uint8_t modemStateBits(int tiocmBits) {
    std::uint8_t bits = 0;
    if (tiocmBits & TIOCM_CTS) bits |= ModemCts;
    if (tiocmBits & TIOCM_DSR) bits |= ModemDsr;
    if (tiocmBits & TIOCM_RNG) bits |= ModemRing;
    if (tiocmBits & TIOCM_CAR) bits |= ModemCd;
    return bits;
}

// Most significant byte first: 9600 is 0x00002580, sent as 00 00 25 80.
std::string baudRateBytes(std::uint32_t rate) {
    return {static_cast<char>(rate >> 24), static_cast<char>(rate >> 16),
            static_cast<char>(rate >> 8), static_cast<char>(rate)};
}

std::optional<std::uint32_t> baudRateFromBytes(std::string_view bytes) {
    // Only exactly four bytes make a rate; each byte is shifted in from the most significant end.
    if (bytes.size() != 4) return std::nullopt;
    std::uint32_t rate = 0;
    for (const char byte : bytes)
        rate = rate << 8 | static_cast<std::uint8_t>(byte);
    return rate;
}

void sendCommand(TelnetConnection& telnet, std::uint8_t code, std::string_view value) {
    std::string parameters(1, static_cast<char>(code));
    parameters.append(value);
    // Escaping happens in sendSubnegotiation, so a value byte 0xFF, such as the full mask, goes
    // out doubled.
    telnet.sendSubnegotiation(Telnet::OptionComPort, parameters);
}

void sendCommand(TelnetConnection& telnet, std::uint8_t code, std::uint8_t value) {
    const char byte = static_cast<char>(value);
    sendCommand(telnet, code, std::string_view(&byte, 1));
}

// E.g. ("baud rate", 115200, 9600) gives "baud rate 115200 refused, 9600 in force".
std::string refusalText(const char* setting, long long requested, long long inForce) {
    return std::string(setting) + ' ' + std::to_string(requested) + " refused, " +
           std::to_string(inForce) + " in force";
}

} // namespace ComPortValues
