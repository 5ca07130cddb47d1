#pragma once

// Translations between the values of the com port option and the line settings a port
// holds, shared by the server and the client side.

#include "platform/SerialLineSettings.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class TelnetConnection;

namespace ComPortValues {

// SET-PARITY: 1 none, 2 odd, 3 even, 4 mark, 5 space.
std::uint8_t parityCode(SerialParity parity);
std::optional<SerialParity> parityFromCode(std::uint8_t code);

// SET-STOPSIZE: 1 one, 2 two, 3 one and a half.
std::uint8_t stopSizeCode(SerialStopBits stopBits);
std::optional<SerialStopBits> stopBitsFromCode(std::uint8_t code);

// The SET-CONTROL values that describe the flow control of `line`.
std::uint8_t outboundFlowCode(const SerialLineSettings& line);
std::uint8_t inboundFlowCode(const SerialLineSettings& line);

// `line` with the flow control a SET-CONTROL value asks for; nothing when the value is no
// flow control request or one a port here cannot do (DCD, DTR or DSR flow control).
std::optional<SerialLineSettings> withFlowControl(SerialLineSettings line, std::uint8_t code);

// The modem-state bits of TIOCM line bits (TIOCM_CTS, TIOCM_DSR, TIOCM_RNG, TIOCM_CAR).
std::uint8_t modemStateBits(int tiocmBits);

// SET-BAUDRATE's four bytes, most significant first.
std::string baudRateBytes(std::uint32_t rate);
std::optional<std::uint32_t> baudRateFromBytes(std::string_view bytes);

// Queues IAC SB COM-PORT-OPTION `code` `value` IAC SE on `telnet`.
void sendCommand(TelnetConnection& telnet, std::uint8_t code, std::string_view value);
void sendCommand(TelnetConnection& telnet, std::uint8_t code, std::uint8_t value);

// "<setting> <requested> refused, <in force> in force", for the error log.
std::string refusalText(const char* setting, long long requested, long long inForce);

} // namespace ComPortValues
