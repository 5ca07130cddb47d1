/*
 * Tests the Com Port Control server against an in-memory port by feeding it raw Telnet bytes and
 * reading back, as transcript events, the commands it queues in reply. The fixture's exchange
 * decodes the client's bytes, checks that none of them came through as data, and turns everything
 * the server then queued into events such as "SB 44 65 ...". request wraps parameters in a
 * subnegotiation for option 44. Refusals reach the fixture through the refusal handler and are
 * kept as text. Most tests call connect first, because the server ignores requests until the
 * client has agreed to the option.
 */
#include "redirector/telnet/ComPortServer.h"
#include "tests/redirector/telnet/RecordingComPort.h"
#include "tests/redirector/telnet/TelnetTranscript.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <sys/ioctl.h>
#include <vector>

namespace {

using namespace std::string_literals;
using Events = std::vector<std::string>;
using OutputLine = ComPortControl::OutputLine;

class ComPortServerTest : public ::testing::Test {
protected:
    ComPortServerTest() {
        // Collects each refusal text so that tests can count refusals or compare their wording.
        server.setRefusalHandler([this](const std::string& text) { refusals.push_back(text); });
    }

    // The client's side of the option: WILL COM-PORT-OPTION, as pyserial and others send it.
    Events connect() {
        server.start();
        // start queues the server's own offers first, so the events returned here hold those
        // offers as well as the answer to the client's WILL.
        return exchange("\xff\xfb\x2c"s);
    }

    // What the server sends after reading `wire` from the client.
    Events exchange(const std::string& wire) {
        std::string data;
        server.telnet().decode(wire, data);
        // Every byte a test sends is a Telnet command or a subnegotiation, so any decoded data
        // would mean the server misread the stream.
        EXPECT_EQ(data, "");
        TelnetTranscript sent;
        sent.feed(server.telnet().takeCommands());
        return sent.events;
    }

    Events request(const std::string& parameters) {
        // The parameters carry the command code first, for example 01 for the baud rate, followed
        // by its value.
        return exchange("\xff\xfa\x2c"s + parameters + "\xff\xf0"s);
    }

    RecordingComPort port;
    ComPortServer server{port};
    std::vector<std::string> refusals;
};

TEST_F(ComPortServerTest, OffersItsOptionsAndReportsTheModemLinesOnceTheClientAgrees) {
    port.modemBits = TIOCM_CTS | TIOCM_CAR;
    server.start();
    TelnetTranscript offers;
    offers.feed(server.telnet().takeCommands());
    // The server offers option 0 both ways and option 3, and asks the client to take option 44;
    // nothing about the modem lines goes out before the client agrees.
    EXPECT_EQ(offers.events, (Events{"WILL 0", "DO 0", "WILL 3", "DO 44"}));
    EXPECT_FALSE(server.active());
    // On the client's WILL 44 the server reports the modem state at once: 0x90 is CTS (0x10) with
    // carrier (0x80), matching the bits set above.
    EXPECT_EQ(exchange("\xff\xfb\x2c"s), Events{"SB 44 6b 90"});
    EXPECT_TRUE(server.active());
}

TEST_F(ComPortServerTest, RequestsBeforeTheOptionIsAgreedAreIgnored) {
    server.start();
    server.telnet().takeCommands();
    // Without the agreement the baud rate request gets no answer and never reaches the port.
    EXPECT_EQ(request("\x01\x00\x01\xc2\x00"s), Events{});
    EXPECT_EQ(port.settingChanges, 0);
}

// answers holds the expected events; check, when set, inspects the port after the request; refused
// says whether exactly one refusal text is expected.
struct RequestCase {
    const char* name;
    std::string request;
    Events answers;
    std::function<void(const RecordingComPort&)> check;
    bool refused = false;
};

TEST_F(ComPortServerTest, EveryRequestIsAnsweredWithTheValueInForce) {
    const auto settings = [](auto check) {
        return [check](const RecordingComPort& port) { check(port.settings); };
    };
    // The cases run in order against one connected server and port, so each answer shows the state
    // left by the cases before it. For example, "data size 9" is refused and answers 07, which was
    // set two cases earlier, and "parity 6" answers 05 from "parity space". Each answer code is
    // the request code plus 100, for example 01 gives 0x65 and 05 gives 0x69. The value 00 01 c2
    // 00 is 115200, a zero value is a query, and 00 00 30 39 is 12345.
    const std::vector<RequestCase> cases = {
        {"baud rate",
         "\x01\x00\x01\xc2\x00"s,
         {"SB 44 65 00 01 c2 00"},
         settings([](const SerialLineSettings& s) { EXPECT_EQ(s.baudRate, 115200); })},
        {"baud rate query", "\x01\x00\x00\x00\x00"s, {"SB 44 65 00 01 c2 00"}, {}},
        {"baud rate the device refuses",
         "\x01\x00\x00\x30\x39"s,
         {"SB 44 65 00 01 c2 00"},
         settings([](const SerialLineSettings& s) { EXPECT_EQ(s.baudRate, 115200); }),
         true},
        {"baud rate beyond a signed int",
         "\x01\xff\xff\xff\xff"s,
         {"SB 44 65 00 01 c2 00"},
         {},
         true},
        {"malformed baud rate", "\x01\x25\x80"s, {"SB 44 65 00 01 c2 00"}, {}, true},
        {"data size", "\x02\x07"s, {"SB 44 66 07"}, settings([](const SerialLineSettings& s) {
             EXPECT_EQ(s.dataBits, 7);
         })},
        {"data size 9", "\x02\x09"s, {"SB 44 66 07"}, {}, true},
        {"data size query", "\x02\x00"s, {"SB 44 66 07"}, {}},
        {"parity even", "\x03\x03"s, {"SB 44 67 03"}, settings([](const SerialLineSettings& s) {
             EXPECT_EQ(s.parity, SerialParity::Even);
         })},
        {"parity space", "\x03\x05"s, {"SB 44 67 05"}, settings([](const SerialLineSettings& s) {
             EXPECT_EQ(s.parity, SerialParity::Space);
         })},
        {"parity 6", "\x03\x06"s, {"SB 44 67 05"}, {}, true},
        {"stop size 1.5", "\x04\x03"s, {"SB 44 68 03"}, settings([](const SerialLineSettings& s) {
             EXPECT_EQ(s.stopBits, SerialStopBits::OneAndHalf);
         })},
        {"stop size 2", "\x04\x02"s, {"SB 44 68 02"}, settings([](const SerialLineSettings& s) {
             EXPECT_EQ(s.stopBits, SerialStopBits::Two);
         })},
        {"hardware flow control",
         "\x05\x03"s,
         {"SB 44 69 03"},
         settings([](const SerialLineSettings& s) {
             // Control value 3 turns hardware flow control on and both XON/XOFF directions off.
             EXPECT_TRUE(s.rtsCts);
             EXPECT_FALSE(s.xonOutput || s.xonInput);
         })},
        {"inbound flow control query", "\x05\x0d"s, {"SB 44 69 10"}, {}},
        {"XON/XOFF both ways",
         "\x05\x02"s,
         {"SB 44 69 02"},
         settings([](const SerialLineSettings& s) {
             EXPECT_FALSE(s.rtsCts);
             EXPECT_TRUE(s.xonOutput && s.xonInput);
         })},
        {"inbound flow control off",
         "\x05\x0e"s,
         {"SB 44 69 0e"},
         settings([](const SerialLineSettings& s) {
             // 0x0e clears only inbound XON/XOFF, so outbound XON/XOFF stays on from the case
             // before.
             EXPECT_TRUE(s.xonOutput);
             EXPECT_FALSE(s.xonInput);
         })},
        {"DCD flow control", "\x05\x11"s, {"SB 44 69 02"}, {}, true},
        {"no flow control", "\x05\x01"s, {"SB 44 69 01"}, settings([](const SerialLineSettings& s) {
             EXPECT_FALSE(s.rtsCts || s.xonOutput || s.xonInput);
         })},
        {"outbound flow control query", "\x05\x00"s, {"SB 44 69 01"}, {}},
        {"DTR off",
         "\x05\x09"s,
         {"SB 44 69 09"},
         [](const RecordingComPort& p) { EXPECT_FALSE(p.outputLine(OutputLine::Dtr)); }},
        {"DTR query", "\x05\x07"s, {"SB 44 69 09"}, {}},
        {"RTS off",
         "\x05\x0c"s,
         {"SB 44 69 0c"},
         [](const RecordingComPort& p) { EXPECT_FALSE(p.outputLine(OutputLine::Rts)); }},
        {"RTS on",
         "\x05\x0b"s,
         {"SB 44 69 0b"},
         [](const RecordingComPort& p) { EXPECT_TRUE(p.outputLine(OutputLine::Rts)); }},
        {"break on",
         "\x05\x05"s,
         {"SB 44 69 05"},
         [](const RecordingComPort& p) { EXPECT_TRUE(p.outputLine(OutputLine::Break)); }},
        {"break query", "\x05\x04"s, {"SB 44 69 05"}, {}},
        {"break off", "\x05\x06"s, {"SB 44 69 06"}, {}},
        {"unknown control value", "\x05\x63"s, {"SB 44 69 01"}, {}, true},
        {"signature",
         "\x00"s,
         {"SB 44 64" + TelnetTranscript::hex("norvex " PROJECT_VERSION_TEXT)},
         {}},
        {"the client's own signature", "\x00pyserial"s, {}, {}},
        {"line state mask", "\x0a\x10"s, {"SB 44 6e 10"}, {}},
        {"line state poll", "\x06"s, {"SB 44 6a 00"}, {}},
        {"modem state mask", "\x0b\x30"s, {"SB 44 6f 30"}, {}},
        {"modem state poll", "\x07"s, {"SB 44 6b 00"}, {}},
        {"suspend", "\x08"s, {}, {}},
        {"unknown command", "\x2a\x01"s, {}, {}, true},
    };
    connect();
    // 12345 is the rate that the "baud rate the device refuses" case asks for, so 115200 stays in
    // force and is still reported.
    port.refusedRates = {12345};
    for (const RequestCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so the count checked below belongs to this request alone.
        refusals.clear();
        EXPECT_EQ(request(c.request), c.answers);
        // Query-only cases leave check empty, and it is skipped.
        if (c.check) c.check(port);
        EXPECT_EQ(refusals.size(), c.refused ? 1u : 0u);
    }
}

TEST_F(ComPortServerTest, RefusalsAreToldInWordsAndLeaveThePortAsItWas) {
    connect();
    port.refusedRates = {12345};
    // Asks for 12345, which the port refuses, so the starting 9600 stays.
    request("\x01\x00\x00\x30\x39"s);
    // From here every DTR, RTS or break change fails, so DTR off (9) is answered with DTR on (8).
    port.refuseLines = true;
    EXPECT_EQ(request("\x05\x09"s), Events{"SB 44 69 08"}); // DTR stays on
    EXPECT_EQ(port.settings.baudRate, 9600);
    // Each refusal text names what was asked for and, for a rate, the value kept.
    EXPECT_EQ(refusals, (std::vector<std::string>{"baud rate 12345 refused, 9600 in force",
                                                  "DTR off refused"}));
}

TEST_F(ComPortServerTest, PurgesReachThePortAndAreEchoed) {
    connect();
    // Purges 1, 2 and 3 are echoed back with answer code 0x70 (12 + 100); purge 4 gets no answer
    // and no purge reaches the port for it.
    EXPECT_EQ(request("\x0c\x01"s), Events{"SB 44 70 01"});
    EXPECT_EQ(request("\x0c\x02"s), Events{"SB 44 70 02"});
    EXPECT_EQ(request("\x0c\x03"s), Events{"SB 44 70 03"});
    EXPECT_EQ(request("\x0c\x04"s), Events{});
    // Only the three accepted purges reach the port: 1 as received only, 2 as transmitted only,
    // and 3 as both.
    ASSERT_EQ(port.purges.size(), 3u);
    EXPECT_TRUE(port.purges[0].received && !port.purges[0].transmitted);
    EXPECT_TRUE(!port.purges[1].received && port.purges[1].transmitted);
    EXPECT_TRUE(port.purges[2].received && port.purges[2].transmitted);
    EXPECT_EQ(refusals, std::vector<std::string>{"purge 4 refused"});
}

TEST_F(ComPortServerTest, SuspendHoldsTheClientsDataUntilResume) {
    connect();
    // 0x08 suspends and 0x09 resumes; neither is answered, and only the server's flag changes.
    request("\x08"s);
    EXPECT_TRUE(server.outputSuspended());
    request("\x09"s);
    EXPECT_FALSE(server.outputSuspended());
}

TEST_F(ComPortServerTest, ModemLineChangesAreNotifiedWithTheirDeltasWhereTheMaskCoversThem) {
    connect();
    struct Tick {
        int lines;
        Events notified;
    };
    // At each tick the port reports the given lines and the server compares them with the last
    // state. The byte sent is the current lines plus a delta bit for each change. CTS rising gives
    // 0x10 + 0x01 = 0x11. An unchanged state sends nothing. The ring rising shows only as 0x40 in
    // 0x50, while the ring falling sets the trailing-edge bit, giving 0x14. DSR and carrier rising
    // give 0x10 + 0x20 + 0x80 + 0x02 + 0x08 = 0xba.
    const std::vector<Tick> ticks = {
        {0, {}},
        {TIOCM_CTS, {"SB 44 6b 11"}},
        {TIOCM_CTS, {}},
        {TIOCM_CTS | TIOCM_RNG, {"SB 44 6b 50"}},
        {TIOCM_CTS, {"SB 44 6b 14"}}, // the ring's trailing edge
        {TIOCM_CTS | TIOCM_DSR | TIOCM_CAR, {"SB 44 6b ba"}},
    };
    for (std::size_t i = 0; i < ticks.size(); ++i) {
        SCOPED_TRACE("tick " + std::to_string(i));
        port.modemBits = ticks[i].lines;
        server.checkModemState();
        TelnetTranscript sent;
        sent.feed(server.telnet().takeCommands());
        EXPECT_EQ(sent.events, ticks[i].notified);
    }

    // From here a change to CTS alone is masked out and sends nothing. The carrier dropping is
    // still notified, but with the mask applied to the byte, so neither its delta bit nor DSR
    // shows and the value is 00.
    request("\x0b\x80"s); // carrier detect only
    port.modemBits = TIOCM_DSR | TIOCM_CAR;
    server.checkModemState();
    EXPECT_FALSE(server.telnet().hasCommands());
    port.modemBits = TIOCM_DSR;
    server.checkModemState();
    TelnetTranscript sent;
    sent.feed(server.telnet().takeCommands());
    EXPECT_EQ(sent.events, Events{"SB 44 6b 00"});
}

TEST_F(ComPortServerTest, ClientsOfOnePortSeeEachOthersChanges) {
    connect();
    // A second server on the same port, brought to the agreed state with its own offers discarded,
    // plays another client.
    ComPortServer second(port);
    second.start();
    std::string data;
    second.telnet().decode("\xff\xfb\x2c"s, data);
    second.telnet().takeCommands();

    request("\x01\x00\x03\x84\x00"s); // 230400
    // The second server answers its baud query with the rate the first one set, since both read
    // the one port.
    second.telnet().decode("\xff\xfa\x2c\x01\x00\x00\x00\x00\xff\xf0"s, data);
    TelnetTranscript answer;
    answer.feed(second.telnet().takeCommands());
    EXPECT_EQ(answer.events, Events{"SB 44 65 00 03 84 00"});
}

TEST_F(ComPortServerTest, MalformedSubnegotiationsAreDroppedAndTheDataAfterThemKept) {
    connect();
    std::string data;
    // The subnegotiation starts a baud request and is broken by IAC WILL 0 before any IAC SE. It
    // is dropped with one refusal and the port is never changed. The bytes after it decode as
    // data, with the doubled 0xff giving a single 0xff.
    server.telnet().decode("\xff\xfa\x2c\x01\x00\xff\xfb\x00"
                           "data\xff\xff"s,
                           data);
    EXPECT_EQ(data, "data\xff"s);
    EXPECT_EQ(refusals, std::vector<std::string>{"malformed subnegotiation dropped"});
    EXPECT_EQ(port.settingChanges, 0);
}

} // namespace
