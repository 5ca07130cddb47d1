#pragma once

// The commands and values of the Telnet com port option (RFC 2217). A client sends the
// command codes below; the server answers with the same code plus ServerOffset.

#include <cstdint>

namespace ComPort {

constexpr std::uint8_t Signature = 0;
constexpr std::uint8_t SetBaudRate = 1;
constexpr std::uint8_t SetDataSize = 2;
constexpr std::uint8_t SetParity = 3;
constexpr std::uint8_t SetStopSize = 4;
constexpr std::uint8_t SetControl = 5;
constexpr std::uint8_t NotifyLineState = 6;
constexpr std::uint8_t NotifyModemState = 7;
constexpr std::uint8_t FlowControlSuspend = 8;
constexpr std::uint8_t FlowControlResume = 9;
constexpr std::uint8_t SetLineStateMask = 10;
constexpr std::uint8_t SetModemStateMask = 11;
constexpr std::uint8_t PurgeData = 12;
constexpr std::uint8_t ServerOffset = 100;

// SET-CONTROL values. "Outbound" flow control values also set the inbound direction.
namespace Control {
constexpr std::uint8_t QueryOutboundFlow = 0;
constexpr std::uint8_t OutboundNone = 1;
constexpr std::uint8_t OutboundXonXoff = 2;
constexpr std::uint8_t OutboundHardware = 3;
constexpr std::uint8_t QueryBreak = 4;
constexpr std::uint8_t BreakOn = 5;
constexpr std::uint8_t BreakOff = 6;
constexpr std::uint8_t QueryDtr = 7;
constexpr std::uint8_t DtrOn = 8;
constexpr std::uint8_t DtrOff = 9;
constexpr std::uint8_t QueryRts = 10;
constexpr std::uint8_t RtsOn = 11;
constexpr std::uint8_t RtsOff = 12;
constexpr std::uint8_t QueryInboundFlow = 13;
constexpr std::uint8_t InboundNone = 14;
constexpr std::uint8_t InboundXonXoff = 15;
constexpr std::uint8_t InboundHardware = 16;
constexpr std::uint8_t OutboundDcd = 17;
constexpr std::uint8_t InboundDtr = 18;
constexpr std::uint8_t OutboundDsr = 19;
} // namespace Control

// PURGE-DATA values: the server's buffers, seen from the server.
constexpr std::uint8_t PurgeReceive = 1;  // data from the serial line not yet sent on
constexpr std::uint8_t PurgeTransmit = 2; // data from the network not yet written to the line
constexpr std::uint8_t PurgeBoth = 3;

// NOTIFY-MODEMSTATE bits.
constexpr std::uint8_t ModemCtsDelta = 0x01;
constexpr std::uint8_t ModemDsrDelta = 0x02;
constexpr std::uint8_t ModemRingTrailingEdge = 0x04;
constexpr std::uint8_t ModemCdDelta = 0x08;
constexpr std::uint8_t ModemCts = 0x10;
constexpr std::uint8_t ModemDsr = 0x20;
constexpr std::uint8_t ModemRing = 0x40;
constexpr std::uint8_t ModemCd = 0x80;

} // namespace ComPort
