/*
 * Tests a Telnet connection's option negotiation, its IAC escaping and the order in which queued
 * commands and data reach the wire. A Recorder observer logs each option change as text such as
 * "remote 0 on". The answersTo helper runs the connection's decode, throws the decoded data away
 * and reads the queued reply commands back through a fresh TelnetTranscript, so each test compares
 * plain event strings. The negotiation tests feed one connection several reads in a row, so each
 * expectation depends on the state left by the reads before it.
 */
#include "redirector/telnet/TelnetConnection.h"
#include "redirector/telnet/TelnetCodes.h"
#include "tests/redirector/telnet/TelnetTranscript.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;
using namespace Telnet;
using Side = TelnetConnection::Side;

// Records only option changes; subnegotiations are ignored because none of these tests sends any
// to a connection's decoder.
class Recorder : public TelnetConnection::Observer {
public:
    void optionChanged(Side side, std::uint8_t option, bool enabled) override {
        // Builds entries such as "local 3 on" or "remote 0 off", the form the expected change
        // lists use.
        changes.push_back((side == Side::Local ? "local "s : "remote "s) + std::to_string(option) +
                          (enabled ? " on" : " off"));
    }
    void subnegotiationReceived(std::uint8_t, std::string_view) override {}
    void subnegotiationDropped() override {}
    std::vector<std::string> changes;
};

// What the connection sends back after reading `wire`, as a transcript.
std::vector<std::string> answersTo(TelnetConnection& connection, const std::string& wire) {
    std::string data;
    connection.decode(wire, data);
    // A fresh transcript on each call means only the commands queued by this one read are
    // reported; takeCommands empties the queue, so commands from earlier reads do not show up
    // again.
    TelnetTranscript answers;
    answers.feed(connection.takeCommands());
    return answers.events;
}

using Events = std::vector<std::string>;

TEST(TelnetConnection, UnknownOptionsAreRefusedOnceAndTheirRefusalsNeverAnswered) {
    Recorder recorder;
    TelnetConnection connection(recorder);
    // The peer's WILL 24 for an option nobody allowed is refused with DONT 24, and its DO 1 with
    // WONT 1.
    EXPECT_EQ(answersTo(connection, "\xff\xfb\x18"s), Events{"DONT 24"});
    EXPECT_EQ(answersTo(connection, "\xff\xfd\x01"s), Events{"WONT 1"});
    // The peer accepting our refusal, or refusing on its own, changes nothing.
    EXPECT_EQ(answersTo(connection, "\xff\xfc\x18\xff\xfe\x01\xff\xfe\x05\xff\xfc\x05"s), Events{});
    // Refused options never count as changed, so the observer hears nothing in the whole test.
    EXPECT_TRUE(recorder.changes.empty());
}

TEST(TelnetConnection, AnAllowedOptionIsAnsweredOnlyWhenItsStateChanges) {
    struct Step {
        std::string received;
        Events answers;
        Events changes;
    };
    // The steps run in order on one connection, so each expectation depends on the state the steps
    // before it left.
    const std::vector<Step> steps = {
        {"\xff\xfb\x00"s, {"DO 0"}, {"remote 0 on"}},
        {"\xff\xfb\x00"s, {}, {}}, // already on
        {"\xff\xfd\x03"s, {"WILL 3"}, {"local 3 on"}},
        {"\xff\xfd\x03"s, {}, {}},
        {"\xff\xfc\x00"s, {"DONT 0"}, {"remote 0 off"}},
        {"\xff\xfc\x00"s, {}, {}}, // already off
        {"\xff\xfe\x03"s, {"WONT 3"}, {"local 3 off"}},
        {"\xff\xfb\x00"s, {"DO 0"}, {"remote 0 on"}}, // the peer may turn it on again
    };
    Recorder recorder;
    TelnetConnection connection(recorder);
    // Only the peer may enable option 0, and only this side may enable option 3; every other
    // option stays refused as in the previous test.
    connection.allow(Side::Remote, OptionBinary);
    connection.allow(Side::Local, OptionSuppressGoAhead);
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE("step " + std::to_string(i));
        // Cleared before each step so a step's expected changes hold only what that read caused.
        recorder.changes.clear();
        EXPECT_EQ(answersTo(connection, steps[i].received), steps[i].answers);
        EXPECT_EQ(recorder.changes, steps[i].changes);
    }
}

TEST(TelnetConnection, ARequestIsSentOnceAndTheAnswerTakenWithoutReply) {
    Recorder recorder;
    TelnetConnection connection(recorder);
    // The second identical request must not queue a second WILL, since the first is still waiting
    // for its answer.
    connection.request(Side::Local, OptionComPort);
    connection.request(Side::Local, OptionComPort);
    connection.request(Side::Remote, OptionBinary);
    TelnetTranscript sent;
    sent.feed(connection.takeCommands());
    // WILL 44 comes before DO 0 because the requests were queued in that order, and the duplicate
    // request left no trace.
    EXPECT_EQ(sent.events, (Events{"WILL 44", "DO 0"}));

    // The peer's own WILL crossing our DO counts as its answer.
    EXPECT_EQ(answersTo(connection, "\xff\xfd\x2c\xff\xfb\x00"s), Events{});
    EXPECT_TRUE(connection.enabled(Side::Local, OptionComPort));
    EXPECT_TRUE(connection.enabled(Side::Remote, OptionBinary));

    // A second connection on the same recorder starts from a clean state, with no options enabled.
    TelnetConnection refused(recorder);
    refused.request(Side::Local, OptionComPort);
    // Drops the WILL 44 request so that only the reply to the refusal would be left to inspect.
    refused.takeCommands();
    // The peer's DONT 44 answers the pending request, so nothing is sent back and the option stays
    // off.
    EXPECT_EQ(answersTo(refused, "\xff\xfe\x2c"s), Events{});
    EXPECT_FALSE(refused.enabled(Side::Local, OptionComPort));
}

TEST(TelnetConnection, EscapeDoublesEveryIacAndNothingElse) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", ""},
        {"plain", "plain"},
        {"\xff"s, "\xff\xff"s},
        {"a\xff\xff"
         "b"s,
         "a\xff\xff\xff\xff"
         "b"s},
        {"\x00\xfe\xff\x01"s, "\x00\xfe\xff\xff\x01"s},
    };
    for (const auto& [data, wire] : cases) {
        // escape appends to its output, which the "kept" prefix checks, and doubles each 0xff
        // byte, so "a\xff\xff" becomes "a" followed by four 0xff bytes.
        std::string escaped = "kept";
        TelnetConnection::escape(data, escaped);
        EXPECT_EQ(escaped, "kept" + wire);
    }
}

TEST(TelnetConnection, DataOfEveryByteValueRoundTripsThroughAnySplit) {
    std::mt19937 random(16);
    // 16384 bytes; with every third byte forced to 0xff and the rest random, every byte value
    // appears and escaping happens often.
    std::string data(256 * 64, '\0');
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i % 3 == 0 ? 0xff : random() % 256);
    Recorder recorder;
    TelnetConnection sender(recorder);
    TelnetConnection receiver(recorder);
    std::string wire;
    // The sender has no commands queued, so the wire holds only escaped data.
    sender.encode(data, wire);

    std::string received;
    for (std::size_t from = 0; from < wire.size();) {
        // Each read takes 1 to 700 bytes, capped by what is left, so cuts land inside escaped
        // pairs too.
        const std::size_t length = std::min<std::size_t>(random() % 700 + 1, wire.size() - from);
        receiver.decode(std::string_view(wire).substr(from, length), received);
        from += length;
    }
    EXPECT_EQ(received, data);
    // Escaped 0xff pairs must decode as data and never as commands that would call for a reply.
    EXPECT_FALSE(receiver.hasCommands());
}

TEST(TelnetConnection, CommandsGoOutBeforeTheDataThatFollowsThem) {
    Recorder recorder;
    TelnetConnection connection(recorder);
    connection.request(Side::Local, OptionBinary);
    // The 0xff among the parameters must be doubled inside the subnegotiation too.
    connection.sendSubnegotiation(OptionComPort, "\x65\xff"s);
    std::string wire;
    connection.encode("\xff"
                      "data"s,
                      wire);
    // First the queued WILL 0, then IAC SB 44, the parameter 0x65, the doubled 0xff, IAC SE, and
    // only after those the escaped data bytes.
    EXPECT_EQ(wire, "\xff\xfb\x00\xff\xfa\x2c\x65\xff\xff\xff\xf0\xff\xff"
                    "data"s);
    // encode flushed the queue, so no command is left waiting for a later write.
    EXPECT_FALSE(connection.hasCommands());
}

} // namespace
