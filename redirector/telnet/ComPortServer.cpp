/*
 * Carries out a client's com port requests on a ComPortControl port and answers them over the
 * Telnet connection. The connection calls optionChanged and subnegotiationReceived. Each request
 * is routed by its first byte to a setter that changes the port, reads back what is in force and
 * answers with that, so a refused value is answered with the old one and reported through refused.
 * Modem-line reports come from three places: optionChanged when the option turns on, a
 * NOTIFY-MODEMSTATE request, and checkModemState on the owner's tick. All three share
 * m_lastModemLines and m_modemStateMask.
 */
#include "redirector/telnet/ComPortServer.h"

#include "redirector/telnet/ComPortCodes.h"
#include "redirector/telnet/ComPortValues.h"
#include "redirector/telnet/TelnetCodes.h"

#include <climits>
#include <optional>

using namespace ComPort;
using namespace ComPortValues;
using OutputLine = ComPortControl::OutputLine;
using Side = TelnetConnection::Side;

namespace {

// The one-byte line settings: data size, parity and stop size.
struct ByteSetting {
    std::uint8_t command;
    const char* name;
    // Returns `line` with this setting replaced by the wire code, or nothing when the code is out
    // of range, so the port is never asked to take it.
    std::optional<SerialLineSettings> (*with)(SerialLineSettings line, std::uint8_t code);
    // Reads this setting's wire code back from the settings in force, for the answer.
    std::uint8_t (*code)(const SerialLineSettings& line);
};

const ByteSetting ByteSettings[] = {
    {SetDataSize, "data size",
     [](SerialLineSettings line, std::uint8_t code) -> std::optional<SerialLineSettings> {
         // Data sizes 5 to 8 pass. Code 9 gives nothing and ends as "data size 9 refused, 8 in
         // force" when 8 bits are in force.
         if (code < 5 || code > 8) return std::nullopt;
         line.dataBits = code;
         return line;
     },
     [](const SerialLineSettings& line) { return static_cast<std::uint8_t>(line.dataBits); }},
    {SetParity, "parity",
     [](SerialLineSettings line, std::uint8_t code) -> std::optional<SerialLineSettings> {
         const std::optional<SerialParity> parity = parityFromCode(code);
         if (!parity) return std::nullopt;
         line.parity = *parity;
         return line;
     },
     [](const SerialLineSettings& line) { return parityCode(line.parity); }},
    {SetStopSize, "stop size",
     [](SerialLineSettings line, std::uint8_t code) -> std::optional<SerialLineSettings> {
         const std::optional<SerialStopBits> stopBits = stopBitsFromCode(code);
         if (!stopBits) return std::nullopt;
         line.stopBits = *stopBits;
         return line;
     },
     [](const SerialLineSettings& line) { return stopSizeCode(line.stopBits); }},
};

} // namespace

ComPortServer::ComPortServer(ComPortControl& port) : m_port(port), m_telnet(*this) {}

void ComPortServer::start() {
    m_telnet.request(Side::Local, Telnet::OptionBinary);
    m_telnet.request(Side::Remote, Telnet::OptionBinary);
    m_telnet.request(Side::Local, Telnet::OptionSuppressGoAhead);
    m_telnet.allow(Side::Remote, Telnet::OptionSuppressGoAhead);
    // A client announces the option with WILL; some ask for ours with DO as well.
    m_telnet.request(Side::Remote, Telnet::OptionComPort);
    m_telnet.allow(Side::Local, Telnet::OptionComPort);
}

void ComPortServer::setRefusalHandler(std::function<void(const std::string&)> handler) {
    m_refusalHandler = std::move(handler);
}

// CTS, DSR and CD changes become delta bits, and a ring that ended becomes the trailing-edge bit.
// A report goes out only if a changed line or delta lies inside the client's mask. E.g. last 0x50
// (CTS, ring), now 0x20 (DSR): changed is 0x70 and deltas 0x07, so with mask 0xFF the report is
// 0x27.
void ComPortServer::checkModemState() {
    if (!m_active) return;
    const std::uint8_t lines = modemStateBits(m_port.modemLines());
    const std::uint8_t changed = lines ^ m_lastModemLines;
    std::uint8_t deltas = 0;
    if (changed & ModemCts) deltas |= ModemCtsDelta;
    if (changed & ModemDsr) deltas |= ModemDsrDelta;
    if (changed & ModemCd) deltas |= ModemCdDelta;
    // A ring that starts sets no delta bit; only its end does.
    if ((m_lastModemLines & ModemRing) && !(lines & ModemRing)) deltas |= ModemRingTrailingEdge;
    // Stored before the mask check, so a change the mask hides is not reported on a later tick
    // either.
    m_lastModemLines = lines;
    if ((changed | deltas) & m_modemStateMask) sendModemState(lines, deltas);
}

void ComPortServer::optionChanged(Side, std::uint8_t option, bool) {
    if (option != Telnet::OptionComPort) return;
    const bool wasActive = m_active;
    // Active when the option is on for either side, since a client may announce it with WILL,
    // answer DO, or both.
    m_active = m_telnet.enabled(Side::Local, option) || m_telnet.enabled(Side::Remote, option);
    // A client learns the modem lines from notifications only: tell it where they stand.
    if (m_active && !wasActive) {
        // The snapshot makes checkModemState report only changes after this first notification.
        m_lastModemLines = modemStateBits(m_port.modemLines());
        sendModemState(m_lastModemLines, 0);
    }
}

void ComPortServer::subnegotiationReceived(std::uint8_t option, std::string_view parameters) {
    // Subnegotiations of options not in force carry nothing this side acts on.
    if (option != Telnet::OptionComPort || !m_active) return;
    // Without a command byte the request is refused and gets no answer.
    if (parameters.empty()) {
        refused("empty com port request");
        return;
    }
    // The first byte is the command and the rest its value; e.g. 01 00 00 25 80 is SET-BAUDRATE
    // for 9600.
    const auto command = static_cast<std::uint8_t>(parameters[0]);
    const std::string_view value = parameters.substr(1);
    switch (command) {
    case Signature:
        // With a text the client tells its own signature, which needs no answer.
        if (value.empty()) answer(Signature, "norvex " PROJECT_VERSION_TEXT);
        break;
    case SetBaudRate:
        setBaudRate(value);
        break;
    case SetDataSize:
    case SetParity:
    case SetStopSize:
        setByteSetting(command, value);
        break;
    case SetControl:
        if (value.size() == 1)
            setControl(static_cast<std::uint8_t>(value[0]));
        else
            refused("malformed SET-CONTROL request");
        break;
    case NotifyLineState:
        answer(NotifyLineState, 0); // the ports here report no line errors
        break;
    case NotifyModemState:
        // Answered from the last lines reported, not read afresh, and without deltas.
        sendModemState(m_lastModemLines, 0);
        break;
    case FlowControlSuspend:
    case FlowControlResume:
        // No answer: the server's codes 108 and 109 would ask the client to stop or start.
        m_outputSuspended = command == FlowControlSuspend;
        break;
    case SetLineStateMask:
    case SetModemStateMask:
        if (value.size() != 1) {
            refused("malformed state mask request");
            break;
        }
        // The ports here report no line state, so only the modem mask is kept.
        if (command == SetModemStateMask) m_modemStateMask = static_cast<std::uint8_t>(value[0]);
        answer(command, static_cast<std::uint8_t>(value[0]));
        break;
    case PurgeData:
        // A value of any other size becomes 0, which purge refuses.
        purge(value.size() == 1 ? static_cast<std::uint8_t>(value[0]) : 0);
        break;
    // Unknown commands get only a refusal line, no answer.
    default:
        refused("unknown com port request " + std::to_string(command));
        break;
    }
}

void ComPortServer::subnegotiationDropped() {
    refused("malformed subnegotiation dropped");
}

// Sets the rate unless the value is 0, then answers with the rate in force in every case, a
// malformed value included. E.g. 00 01 C2 00 asks for 115200; if the port refuses, the answer
// carries the old rate.
void ComPortServer::setBaudRate(std::string_view value) {
    const std::optional<std::uint32_t> rate = baudRateFromBytes(value);
    if (!rate) {
        refused("malformed SET-BAUDRATE request");
    } else if (*rate != 0) { // 0 asks for the rate in force
        SerialLineSettings line = m_port.lineSettings();
        line.baudRate = static_cast<int>(*rate);
        // A rate above INT_MAX is refused without reaching the port, since the || stops before
        // setLineSettings.
        if (*rate > INT_MAX || !m_port.setLineSettings(line))
            refused(refusalText("baud rate", *rate, m_port.lineSettings().baudRate));
    }
    answer(SetBaudRate, baudRateBytes(static_cast<std::uint32_t>(m_port.lineSettings().baudRate)));
}

// The command must be one of the three in ByteSettings, as subnegotiationReceived ensures.
void ComPortServer::setByteSetting(std::uint8_t command, std::string_view value) {
    const ByteSetting* setting = nullptr;
    for (const ByteSetting& s : ByteSettings)
        if (s.command == command) setting = &s;
    if (value.size() != 1) {
        refused(std::string("malformed ") + setting->name + " request");
    } else if (const auto code = static_cast<std::uint8_t>(value[0]); code != 0) {
        const std::optional<SerialLineSettings> line = setting->with(m_port.lineSettings(), code);
        if (!line || !m_port.setLineSettings(*line))
            refused(refusalText(setting->name, code, setting->code(m_port.lineSettings())));
    }
    answer(command, setting->code(m_port.lineSettings()));
}

// Every value not for break, DTR, RTS or a query is tried as flow control. Those withFlowControl
// cannot do, such as DCD or DSR flow control, are refused.
void ComPortServer::setControl(std::uint8_t code) {
    using namespace ComPort::Control;
    switch (code) {
    case BreakOn:
    case BreakOff:
        setOutputLine(OutputLine::Break, code == BreakOn);
        break;
    case DtrOn:
    case DtrOff:
        setOutputLine(OutputLine::Dtr, code == DtrOn);
        break;
    case RtsOn:
    case RtsOff:
        setOutputLine(OutputLine::Rts, code == RtsOn);
        break;
    case QueryOutboundFlow:
    case QueryBreak:
    case QueryDtr:
    case QueryRts:
    case QueryInboundFlow:
        break;
    default: {
        const std::optional<SerialLineSettings> line = withFlowControl(m_port.lineSettings(), code);
        if (!line || !m_port.setLineSettings(*line))
            refused(refusalText("flow control", code, outboundFlowCode(m_port.lineSettings())));
        break;
    }
    }
    // The answer is the state in force of the group the value belongs to.
    const SerialLineSettings inForce = m_port.lineSettings();
    // Outbound flow is the default group: values 0 to 3, 17, 19 and any past 19. InboundDtr (18)
    // joins the inbound group. E.g. 15 turns on inbound XON/XOFF and, with RTS/CTS off, is
    // answered 15.
    std::uint8_t state = outboundFlowCode(inForce);
    if (code >= QueryBreak && code <= BreakOff)
        state = m_port.outputLine(OutputLine::Break) ? BreakOn : BreakOff;
    else if (code >= QueryDtr && code <= DtrOff)
        state = m_port.outputLine(OutputLine::Dtr) ? DtrOn : DtrOff;
    else if (code >= QueryRts && code <= RtsOff)
        state = m_port.outputLine(OutputLine::Rts) ? RtsOn : RtsOff;
    else if ((code >= QueryInboundFlow && code <= InboundHardware) || code == InboundDtr)
        state = inboundFlowCode(inForce);
    answer(SetControl, state);
}

void ComPortServer::setOutputLine(OutputLine line, bool on) {
    // Indexed by OutputLine's value, so the names must follow the enum order Dtr, Rts, Break.
    static const char* const Names[] = {"DTR", "RTS", "break"};
    if (!m_port.setOutputLine(line, on))
        refused(std::string(Names[static_cast<int>(line)]) + (on ? " on" : " off") + " refused");
}

// Code 1 drops received data only, 2 transmitted data only, 3 both. A valid code is echoed; others
// are refused without an answer.
void ComPortServer::purge(std::uint8_t code) {
    if (code < PurgeReceive || code > PurgeBoth) {
        refused("purge " + std::to_string(code) + " refused");
        return;
    }
    m_port.purge(code != PurgeTransmit, code != PurgeReceive);
    answer(PurgeData, code);
}

void ComPortServer::sendModemState(std::uint8_t lines, std::uint8_t deltas) {
    // The mask filters deltas as well as lines.
    answer(NotifyModemState, static_cast<std::uint8_t>((lines | deltas) & m_modemStateMask));
}

// Answers carry the command plus ServerOffset, so SET-BAUDRATE goes back as 101.
void ComPortServer::answer(std::uint8_t command, std::string_view value) {
    sendCommand(m_telnet, command + ServerOffset, value);
}

void ComPortServer::answer(std::uint8_t command, std::uint8_t value) {
    sendCommand(m_telnet, command + ServerOffset, value);
}

// Without a handler the refusal text is dropped.
void ComPortServer::refused(const std::string& text) {
    if (m_refusalHandler) m_refusalHandler(text);
}
