/*
 * Checks that the Telnet decoder yields the same events however its input is split across reads.
 * Each entry in a shared table pairs a wire string with the TelnetTranscript events it must
 * produce. decodeInPieces feeds one transcript the pieces between ascending cut offsets, and the
 * main test tries no cut, every single cut and a cut between every byte. Two more tests cover a
 * subnegotiation that never ends within a read limit, and one cut off by the end of the stream.
 */
#include "tests/redirector/telnet/TelnetTranscript.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

struct StreamCase {
    const char* name;
    std::string wire;
    std::vector<std::string> events;
};

// Builds IAC SB, option 44, the given number of 'p' parameter bytes and IAC SE, so the
// length-limit cases can sit on either side of MaxSubnegotiation.
std::string subnegotiationOf(std::size_t parameterBytes) {
    return "\xff\xfa\x2c"s + std::string(parameterBytes, 'p') + "\xff\xf0";
}

const std::vector<StreamCase>& streamCases() {
    // Built once and shared across the tests; the names become the scoped trace shown when a case
    // fails.
    static const std::vector<StreamCase> cases = {
        {"plain data", "hello, line"s, {"data:hello, line"s}},
        {"doubled IAC",
         "a\xff\xff"
         "b\xff\xff"s,
         {"data:a\xff"
          "b\xff"s}},
        {"runs of doubled IACs",
         "\xff\xff\xff\xff\xff\xffx\xff\xff\xff\xfb\x03"s,
         {"data:\xff\xff\xffx\xff"s, "WILL 3"}},
        {"negotiations between data",
         "x\xff\xfb\x2cy\xff\xfd\x00z"s,
         {"data:x", "WILL 44"s, "data:y"s, "DO 0"s, "data:z"s}},
        {"every verb",
         "\xff\xfb\x01\xff\xfc\x02\xff\xfd\x03\xff\xfe\x04"s,
         {"WILL 1", "WONT 2"s, "DO 3"s, "DONT 4"s}},
        {"subnegotiation",
         "\xff\xfa\x2c\x01\x00\x00\x25\x80\xff\xf0z"s,
         {"SB 44 01 00 00 25 80", "data:z"s}},
        {"IAC doubled inside a subnegotiation",
         "\xff\xfa\x2c\x00"
         "a\xff\xff"
         "b\xff\xf0"s,
         {"SB 44 00 61 ff 62"s}},
        {"other commands skipped",
         "a\xff\xf1"
         "b\xff\xf9"
         "c\xff\xf0"
         "d"s,
         {"data:abcd"s}},
        {"truncated subnegotiation: the next command ends it",
         "\xff\xfa\x2c\x01\x00\xff\xfb\x03rest"s,
         {"dropped", "WILL 3"s, "data:rest"s}},
        {"truncated subnegotiation: any other command ends it",
         "\xff\xfa\x2c\x05\xff\x01"
         "after"s,
         {"dropped", "data:after"s}},
        {"empty subnegotiation", "\xff\xfa\xff\xf0x"s, {"dropped", "data:x"s}},
        {"longest subnegotiation kept",
         subnegotiationOf(TelnetDecoder::MaxSubnegotiation - 1) + "ok"s,
         {"SB 44" + TelnetTranscript::hex(std::string(TelnetDecoder::MaxSubnegotiation - 1, 'p')),
          "data:ok"s}},
        {"overlong subnegotiation dropped whole",
         subnegotiationOf(TelnetDecoder::MaxSubnegotiation) + "after"s,
         {"dropped", "data:after"s}},
    };
    return cases;
}

// Cuts must be ascending offsets no greater than the wire's size; a cut at 0 or at the end feeds
// an empty piece, which must change nothing.
std::vector<std::string> decodeInPieces(const std::string& wire,
                                        const std::vector<std::size_t>& cuts) {
    TelnetTranscript transcript;
    std::size_t from = 0;
    for (const std::size_t cut : cuts) {
        transcript.feed(std::string_view(wire).substr(from, cut - from));
        from = cut;
    }
    // The rest after the last cut is always fed, so no cuts at all means one read of the whole
    // wire.
    transcript.feed(std::string_view(wire).substr(from));
    return transcript.events;
}

TEST(TelnetDecoder, EveryStreamDecodesAlikeWhereverTheReadsSplitIt) {
    for (const StreamCase& c : streamCases()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decodeInPieces(c.wire, {}), c.events);
        // The range includes 0 and the full size, so the empty read at either end is tried too.
        for (std::size_t cut = 0; cut <= c.wire.size(); ++cut)
            ASSERT_EQ(decodeInPieces(c.wire, {cut}), c.events) << "split at " << cut;
        std::vector<std::size_t> everyByte;
        // One cut between every pair of bytes makes each read a single byte, splitting every
        // command and escape.
        for (std::size_t cut = 1; cut < c.wire.size(); ++cut)
            everyByte.push_back(cut);
        EXPECT_EQ(decodeInPieces(c.wire, everyByte), c.events) << "one byte per read";
    }
}

TEST(TelnetDecoder, EndlessSubnegotiationIsSkippedUntilItsEndAndTheDataAfterItArrives) {
    TelnetTranscript transcript;
    // The stream ends right after IAC SB 44, leaving the decoder inside a subnegotiation.
    transcript.feed("before\xff\xfa\x2c"s);
    const std::string flood(64 * 1024, '\x01');
    // 64 floods of 64 KiB each; none of these bytes may come out as data, and none ends the
    // subnegotiation.
    for (int i = 0; i < 64; ++i)
        transcript.feed(flood); // 4 MiB that never reach the data
    transcript.feed("\xff\xf0"
                    "after"s);
    // "dropped" is reported once, and the data after IAC SE is delivered normally.
    EXPECT_EQ(transcript.events,
              (std::vector<std::string>{"data:before", "dropped", "data:after"}));
}

TEST(TelnetDecoder, SubnegotiationCutByTheEndOfTheStreamDeliversNothing) {
    TelnetTranscript transcript;
    // The stream stops inside a subnegotiation, so the decoder cannot yet know whether it would be
    // kept or dropped and reports neither.
    transcript.feed("data\xff\xfa\x2c\x01\x00\x00"s);
    EXPECT_EQ(transcript.events, (std::vector<std::string>{"data:data"}));
}

} // namespace
