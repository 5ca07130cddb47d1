/*
 * Runs the client side of the Telnet com port control option: it asks for the line settings of a
 * remote serial port and watches what the server answers. The connection first negotiates the
 * options. Once the server takes the option, the wanted settings go out in full, and later changes
 * send only the fields that differ from the last set sent. Server replies update the modem state
 * and output-suspend flag, or are checked against the settings last sent. A mismatch is reported
 * through the refusal handler.
 */
#include "redirector/telnet/ComPortClient.h"

#include "redirector/telnet/ComPortCodes.h"
#include "redirector/telnet/ComPortValues.h"
#include "redirector/telnet/TelnetCodes.h"

using namespace ComPort;
using namespace ComPortValues;
using Side = TelnetConnection::Side;

// Asks for binary mode and suppressed go-ahead in both directions. It offers the com port option
// on our side and only allows it from the server.
void ComPortClient::start() {
    m_telnet.request(Side::Local, Telnet::OptionBinary);
    m_telnet.request(Side::Remote, Telnet::OptionBinary);
    m_telnet.request(Side::Local, Telnet::OptionSuppressGoAhead);
    m_telnet.request(Side::Remote, Telnet::OptionSuppressGoAhead);
    m_telnet.request(Side::Local, Telnet::OptionComPort);
    m_telnet.allow(Side::Remote, Telnet::OptionComPort);
}

void ComPortClient::setRefusalHandler(std::function<void(const std::string&)> handler) {
    m_refusalHandler = std::move(handler);
}

void ComPortClient::setLineSettings(const SerialLineSettings& line) {
    m_wanted = line;
    // Before the option is active the settings are only kept, and the whole set goes out when it
    // comes up.
    if (m_active) sendSettings(m_sent);
}

void ComPortClient::optionChanged(Side side, std::uint8_t option, bool enabled) {
    // The server's DO answers our WILL: from then on it takes com port requests.
    if (side != Side::Local || option != Telnet::OptionComPort) return;
    // Losing the option clears m_active, so later changes are only stored; when it comes back, the
    // full set is sent again.
    m_active = enabled;
    if (m_active && m_wanted) sendSettings(std::nullopt);
}

void ComPortClient::sendSettings(const std::optional<SerialLineSettings>& before) {
    // Needs m_wanted to hold settings. With no earlier set, every field is sent; otherwise only
    // the fields that changed.
    const SerialLineSettings& line = *m_wanted;
    if (!before || before->baudRate != line.baudRate)
        sendCommand(m_telnet, SetBaudRate,
                    baudRateBytes(static_cast<std::uint32_t>(line.baudRate)));
    if (!before || before->dataBits != line.dataBits)
        sendCommand(m_telnet, SetDataSize, static_cast<std::uint8_t>(line.dataBits));
    if (!before || before->parity != line.parity)
        sendCommand(m_telnet, SetParity, parityCode(line.parity));
    if (!before || before->stopBits != line.stopBits)
        sendCommand(m_telnet, SetStopSize, stopSizeCode(line.stopBits));
    // Both flow codes are compared, so a change on the inbound side alone still resends the pair.
    if (!before || outboundFlowCode(*before) != outboundFlowCode(line) ||
        inboundFlowCode(*before) != inboundFlowCode(line)) {
        sendCommand(m_telnet, SetControl, outboundFlowCode(line));
        // The outbound value sets both ways; the inbound one only matters when they differ.
        if (inboundFlowCode(line) - Control::InboundNone !=
            outboundFlowCode(line) - Control::OutboundNone)
            sendCommand(m_telnet, SetControl, inboundFlowCode(line));
    }
    // Answers are checked against this copy, not against m_wanted.
    m_sent = line;
}

void ComPortClient::subnegotiationReceived(std::uint8_t option, std::string_view parameters) {
    if (option != Telnet::OptionComPort || parameters.empty()) return;
    // The first byte is the command. Server replies carry the command number plus ServerOffset,
    // and an empty modem-state value keeps the old state.
    const auto code = static_cast<std::uint8_t>(parameters[0]);
    const std::string_view value = parameters.substr(1);
    switch (code) {
    case NotifyModemState + ServerOffset:
        if (!value.empty()) m_modemState = static_cast<std::uint8_t>(value[0]);
        break;
    case FlowControlSuspend + ServerOffset:
    case FlowControlResume + ServerOffset:
        m_outputSuspended = code == FlowControlSuspend + ServerOffset;
        break;
    default:
        // The four line settings and SET-CONTROL are consecutive command numbers in the option, so
        // one range covers all five answers.
        if (code >= SetBaudRate + ServerOffset && code <= SetControl + ServerOffset)
            checkAnswer(code - ServerOffset, value);
        // Signatures, line states and the echoes of masks and purges need nothing.
        break;
    }
}

void ComPortClient::subnegotiationDropped() {
    report("malformed subnegotiation dropped");
}

void ComPortClient::checkAnswer(std::uint8_t command, std::string_view value) {
    // Answers that arrive before anything was sent have nothing to compare with.
    if (!m_sent) return;
    const SerialLineSettings& sent = *m_sent;
    if (command == SetBaudRate) {
        const std::optional<std::uint32_t> rate = baudRateFromBytes(value);
        // A baud-rate value that baudRateFromBytes cannot read is ignored rather than reported.
        if (rate && *rate != static_cast<std::uint32_t>(sent.baudRate))
            refused("baud rate", sent.baudRate, *rate);
        return;
    }
    // The other settings answer in one byte; any other length is ignored.
    if (value.size() != 1) return;
    const auto answer = static_cast<std::uint8_t>(value[0]);
    switch (command) {
    case SetDataSize:
        if (answer != sent.dataBits) refused("data size", sent.dataBits, answer);
        break;
    case SetParity:
        if (answer != parityCode(sent.parity)) refused("parity", parityCode(sent.parity), answer);
        break;
    case SetStopSize:
        if (answer != stopSizeCode(sent.stopBits))
            refused("stop size", stopSizeCode(sent.stopBits), answer);
        break;
    // Control answers outside both flow ranges, such as line-signal states, are left alone.
    case SetControl:
        // Flow control answers only; the client sets no other control.
        if (answer >= Control::OutboundNone && answer <= Control::OutboundHardware &&
            answer != outboundFlowCode(sent))
            refused("flow control", outboundFlowCode(sent), answer);
        else if (answer >= Control::InboundNone && answer <= Control::InboundHardware &&
                 answer != inboundFlowCode(sent))
            refused("inbound flow control", inboundFlowCode(sent), answer);
        break;
    }
}

void ComPortClient::refused(const char* setting, long long requested, long long inForce) {
    report(refusalText(setting, requested, inForce));
}

void ComPortClient::report(const std::string& text) {
    // With no handler set, reports are dropped; each text handed on starts with "remote port: ".
    if (m_refusalHandler) m_refusalHandler("remote port: " + text);
}
