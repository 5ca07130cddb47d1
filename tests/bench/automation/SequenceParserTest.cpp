/*
 * Tests the sequence script parser by feeding it script text and checking either the step list or
 * the error text with the 1-based line of the first fault. Steps carry their source line, their
 * words without trailing comments, and the fields parsed for their kind. Repeat steps hold their
 * nested steps in body. A step that talks to a device needs a serial or net opening before it.
 */
#include "bench/automation/SequenceParser.h"
#include "bench/automation/SequenceExpectation.h"

#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<std::uint8_t>;

SequenceParseResult parse(const std::string& text) {
    // Each call builds its own parser around SequenceExpectation::patternFault, the same check the
    // runner tests pass in.
    return SequenceParser(&SequenceExpectation::patternFault).parse(text);
}

TEST(SequenceParser, ReadsEveryStepWithItsLineAndWords) {
    // CR LF line ends, blank and comment lines: every line counts.
    const SequenceParseResult result = parse("# a device check\r\n"
                                             "\r\n"
                                             "serial com3 19200 7e2   # the meter\r\n"
                                             "serial /dev/ttyUSB0 115200 8N1\r\n"
                                             "listen udp 7000\r\n"
                                             "use serial\r\n"
                                             "send \"#1\\r\" crc crc16-modbus # not the text\r\n"
                                             "expect /a#b\\/c/ 250\r\n"
                                             "expect hex 06 0a 0\r\n"
                                             "tcp localhost:502\r\n"
                                             "wait 15\r\n"
                                             "close\r\n");
    ASSERT_TRUE(result.ok()) << result.errorLine << ": " << result.error;
    const SequenceSteps& steps = result.steps;
    ASSERT_EQ(steps.size(), 10u);

    EXPECT_EQ(steps[0].kind, SequenceStepKind::OpenSerial);
    EXPECT_EQ(steps[0].line, 3);
    EXPECT_EQ(steps[0].words, "serial com3 19200 7e2");
    // The port name is upper-cased, and the frame 7e2 is split into data bits, an upper-case
    // parity letter and stop bits.
    EXPECT_EQ(steps[0].serial.port, "COM3");
    EXPECT_EQ(steps[0].serial.baud, 19200u);
    EXPECT_EQ(steps[0].serial.dataBits, 7);
    EXPECT_EQ(steps[0].serial.parity, 'E');
    EXPECT_EQ(steps[0].serial.stopBits, 2);
    EXPECT_EQ(steps[1].serial.port, "/dev/ttyUSB0"); // a path, not a regular expression

    EXPECT_EQ(steps[2].kind, SequenceStepKind::ListenUdp);
    EXPECT_EQ(steps[2].port, 7000);
    // use serial picks the pane that later steps talk to, even though the most recent opening was
    // the UDP listener.
    EXPECT_EQ(steps[3].pane, SequencePane::Serial);

    // "#" inside the quotes is text; the comment after the step is not part of its words;
    // the checksum goes after the bytes, low byte first.
    EXPECT_EQ(steps[4].words, "send \"#1\\r\" crc crc16-modbus");
    // Three text bytes plus the two-byte CRC; only the text part is compared here, and the CRC
    // value is checked in ModbusRequestGetsItsCrc.
    ASSERT_EQ(steps[4].bytes.size(), 5u);
    EXPECT_EQ(Bytes(steps[4].bytes.begin(), steps[4].bytes.begin() + 3), (Bytes{'#', '1', '\r'}));

    EXPECT_TRUE(steps[5].isPattern);
    // The slashes around the pattern are dropped, but an escaped slash inside keeps its backslash,
    // and a # inside the slashes is not a comment.
    EXPECT_EQ(steps[5].pattern, "a#b\\/c");
    EXPECT_EQ(steps[5].ms, 250);
    EXPECT_EQ(steps[6].bytes, (Bytes{0x06, 0x0A}));
    // The trailing 0 is taken as the time in ms, not as a third hex byte, so the bytes are only 06
    // 0A.
    EXPECT_EQ(steps[6].ms, 0);

    EXPECT_EQ(steps[7].host, "localhost");
    EXPECT_EQ(steps[7].port, 502);
    EXPECT_EQ(steps[8].ms, 15);
    EXPECT_EQ(steps[9].kind, SequenceStepKind::Close);
    EXPECT_EQ(steps[9].line, 12);
}

TEST(SequenceParser, ModbusRequestGetsItsCrc) {
    const SequenceParseResult result =
        parse("tcp 127.0.0.1:502\nsend hex 01 03 00 00 00 01 crc crc16-modbus\n");
    ASSERT_TRUE(result.ok()) << result.error;
    // For 01 03 00 00 00 01, CRC-16/Modbus is 0x0A84, appended low byte 0x84 first.
    EXPECT_EQ(result.steps[1].bytes, (Bytes{0x01, 0x03, 0x00, 0x00, 0x00, 0x01, 0x84, 0x0A}));
}

TEST(SequenceParser, RepeatsNest) {
    const SequenceParseResult result = parse("tcp 127.0.0.1:1\n"
                                             "repeat 2\n"
                                             "  send \"a\"\n"
                                             "  repeat 3\n"
                                             "    send \"b\"\n"
                                             "  end\n"
                                             "end # outer\n"
                                             "send \"c\"\n");
    ASSERT_TRUE(result.ok()) << result.error;
    // Only three top-level steps: the tcp opening, the outer repeat and the last send. Inner steps
    // live in body, and end lines make no step.
    ASSERT_EQ(result.steps.size(), 3u);
    const SequenceStep& outer = result.steps[1];
    EXPECT_EQ(outer.kind, SequenceStepKind::Repeat);
    EXPECT_EQ(outer.count, 2);
    EXPECT_EQ(outer.line, 2);
    ASSERT_EQ(outer.body.size(), 2u);
    EXPECT_EQ(outer.body[1].count, 3);
    ASSERT_EQ(outer.body[1].body.size(), 1u);
    EXPECT_EQ(outer.body[1].body[0].line, 5);
    EXPECT_EQ(result.steps[2].line, 8);
}

TEST(SequenceParser, FaultsNameTheirLine) {
    struct Case {
        const char* step;
        const char* reason;
    };
    // Each reason only has to be a substring of the error. The "use serial" case fails because
    // only a tcp opening came before it.
    const Case cases[] = {
        {"bogus 1", "unknown step \"bogus\""},
        {"serial COM0 9600 8N1", "COM port number"},
        {"serial COM257 9600 8N1", "COM port number"},
        {"serial tty0 9600 8N1", "COMn or a device path"},
        {"serial COM1 fast 8N1", "baud rate"},
        {"serial COM1 9600 8X1", "frame"},
        {"serial COM1 9600 9N1", "frame"},
        {"serial COM1 9600 8N3", "frame"},
        {"tcp 127.0.0.1", "HOST:PORT"},
        {"udp host:70000", "port"},
        {"listen sctp 5", "tcp or udp"},
        {"listen tcp", "port"},
        {"use modem", "serial or net"},
        {"use serial", "use serial before any serial step"},
        {"send \"abc", "closing quote"},
        {"send \"a\\qb\"", "unknown escape \\q"},
        {"send \"say \\\"hi\\\"\"", "\\x22"},
        {"send hex 0G", "not a hex byte"},
        {"send hex 012", "odd number"},
        {"send \"a\" crc nosuch", "unknown checksum \"nosuch\""},
        {"send \"a\" crc", "one checksum name"},
        {"send \"a\" more", "unexpected \"more\""},
        {"send \"\"", "nothing to send"},
        {"expect \"a\"", "time in ms"},
        {"expect \"a\" 1x", "time in ms"},
        {"expect \"a\" 100 200", "unexpected \"200\""},
        {"expect hex 06 crc crc16-modbus 100", "no checksum"},
        {"expect hex 100", "nothing to expect"},
        {"expect /a(/ 100", "bad regular expression"},
        {"expect /abc 100", "no closing /"},
        {"expect // 100", "empty"},
        {"wait -1", "time in ms"},
        {"wait 86400001", "time in ms"},
        {"repeat x", "count"},
        {"close now", "unexpected \"now\""},
        {"end", "end without a repeat"},
    };
    for (const Case& c : cases) {
        // The blank line and the comment count: the faulty step is line 4.
        const SequenceParseResult result =
            parse(std::string("tcp 127.0.0.1:1\n\n# then\n") + c.step + "\nclose\n");
        EXPECT_FALSE(result.ok()) << c.step;
        EXPECT_EQ(result.errorLine, 4) << c.step;
        EXPECT_NE(result.error.find(c.reason), std::string::npos) << c.step << ": " << result.error;
        // A failed parse returns no steps at all, not the ones read before the fault.
        EXPECT_TRUE(result.steps.empty()) << c.step;
    }
}

TEST(SequenceParser, StepsNeedAnOpenedPane) {
    const SequenceParseResult result = parse("# nothing opened yet\nsend \"a\"\n");
    EXPECT_EQ(result.errorLine, 2);
    EXPECT_NE(result.error.find("no port or socket"), std::string::npos) << result.error;
}

TEST(SequenceParser, NestingDepthIsBounded) {
    std::string text = "tcp 127.0.0.1:1\n";
    for (int i = 0; i < 100000; ++i)
        text += "repeat 1\n";
    const SequenceParseResult result = parse(text);
    EXPECT_EQ(result.errorLine, 66);
    EXPECT_NE(result.error.find("at most 64 deep"), std::string::npos) << result.error;
}

TEST(SequenceParser, UnclosedRepeatIsReportedAtItsOwnLine) {
    const SequenceParseResult result = parse("tcp 127.0.0.1:1\n"
                                             "repeat 2\n"
                                             "  repeat 3\n"
                                             "    send \"b\"\n"
                                             "  end\n"
                                             "send \"c\"\n");
    EXPECT_EQ(result.errorLine, 2);
    // describe formats the result as file:line: message.
    EXPECT_EQ(SequenceParser::describe(result, "rig.seq"), "rig.seq:2: repeat without an end");
}

} // namespace
