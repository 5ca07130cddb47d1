#pragma once

// The Telnet command bytes and option numbers the redirector speaks.

#include <cstdint>

namespace Telnet {

constexpr std::uint8_t SE = 240; // end of a subnegotiation
constexpr std::uint8_t NOP = 241;
constexpr std::uint8_t SB = 250; // start of a subnegotiation
constexpr std::uint8_t WILL = 251;
constexpr std::uint8_t WONT = 252;
constexpr std::uint8_t DO = 253;
constexpr std::uint8_t DONT = 254;
constexpr std::uint8_t IAC = 255; // "interpret as command"; doubled when it is data

constexpr std::uint8_t OptionBinary = 0;
constexpr std::uint8_t OptionSuppressGoAhead = 3;
constexpr std::uint8_t OptionComPort = 44;

} // namespace Telnet
