/*
 * Drives a FrameAssembler through scripted pushes, timer expiries and flushes, and compares the
 * frames its callback hands out with a table of expected ones. A Recorder owns the assembler and
 * turns each frame into a SeenFrame of bytes, first-byte time in ms and a direction-plus-address
 * tag. run replays Steps strictly in order, so a case's frames depend on that order as much as on
 * the times. Every push is stamped by at(), whose two clocks sit a fixed 1000 ms apart, which lets
 * record check that both stamps of a frame belong to the same byte.
 */
#include "bench/datapath/FrameAssembler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

using Steady = std::chrono::steady_clock;

// Compared whole with the defaulted ==, so a table entry must match bytes, first time and source
// exactly.
struct SeenFrame {
    std::string bytes;
    int firstMs;
    std::string source; // "RX" or "TX", then the address
    bool operator==(const SeenFrame&) const = default;
};

// Used by gtest to print a mismatch, as "bytes"@ms source.
std::ostream& operator<<(std::ostream& os, const SeenFrame& f) {
    return os << '"' << f.bytes << "\"@" << f.firstMs << ' ' << f.source;
}

// The same moment on both clocks, with the wall clock 1000 ms ahead: at(49) gives 49 ms on the
// steady clock and 1049 ms on the wall clock, each counted from its epoch.
ArrivalTime at(int ms) {
    return {Steady::time_point(std::chrono::milliseconds(ms)),
            std::chrono::system_clock::time_point(std::chrono::milliseconds(ms + 1000))};
}

// Collects what the assembler hands out, with the times in ms from the clocks' start.
struct Recorder {
    std::vector<SeenFrame> frames;
    FrameAssembler assembler;

    // The callback captures this, so a Recorder must stay where it was built; each test constructs
    // one in place.
    explicit Recorder(FrameRules rules) : assembler([this](const Frame& f) { record(f); }, rules) {}

    void record(const Frame& f) {
        // Truncates any duration to whole milliseconds as an int.
        const auto ms = [](auto d) {
            return static_cast<int>(
                std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
        };
        // Both clocks stamp the first byte.
        EXPECT_EQ(ms(f.firstByte.wall.time_since_epoch()) - 1000,
                  ms(f.firstByte.monotonic.time_since_epoch()));
        // A received chunk with no address gives a plain "RX", a sent one always a plain "TX".
        frames.push_back(
            {std::string(f.bytes.begin(), f.bytes.end()),
             ms(f.firstByte.monotonic.time_since_epoch()),
             (f.source.direction == FrameDirection::Sent ? "TX" : "RX") + f.source.address});
    }
};

// Expire uses only ms, Flush uses nothing; the defaults fill what a step leaves out.
struct Step {
    enum Kind { Push, Expire, Flush } kind;
    int ms = 0;
    std::string bytes = {};
    FrameSource source = {};
};

// Received bytes, from an optional peer address; sent() below gives outgoing bytes with no
// address.
Step push(int ms, std::string bytes, std::string address = {}) {
    return {Step::Push, ms, std::move(bytes), {FrameDirection::Received, std::move(address)}};
}
Step sent(int ms, std::string bytes) {
    return {Step::Push, ms, std::move(bytes), {FrameDirection::Sent, {}}};
}
Step expire(int ms) {
    return {Step::Expire, ms};
}
Step flush() {
    return {Step::Flush};
}

// Push hands the string's bytes over as a byte span with both stamps; Expire passes only the
// steady time, as a timer would.
void run(Recorder& r, const std::vector<Step>& steps) {
    for (const Step& s : steps) {
        switch (s.kind) {
        case Step::Push:
            r.assembler.push(
                s.source, {reinterpret_cast<const std::uint8_t*>(s.bytes.data()), s.bytes.size()},
                at(s.ms));
            break;
        case Step::Expire:
            r.assembler.expire(Steady::time_point(std::chrono::milliseconds(s.ms)));
            break;
        case Step::Flush:
            r.assembler.flush();
            break;
        }
    }
}

} // namespace

// Gaps close at their full length: in the first case byte "fg" comes 49 - 29 = 20 ms after "e" and
// starts a new frame, and in the second expire(24) is 19 ms after the last byte and leaves "abc"
// open while expire(25) closes it.
TEST(FrameAssemblerTest, FramesEndAtGapsLineEndsSourcesAndTheLongestFrame) {
    const struct {
        const char* what;
        FrameRules rules;
        std::vector<Step> steps;
        std::vector<SeenFrame> frames;
    } cases[] = {
        {"gap below and above, across chunks",
         {20ms},
         {push(0, "ab"), push(10, "cd"), push(29, "e"), push(49, "fg"), push(60, "h"), flush()},
         {{"abcde", 0, "RX"}, {"fgh", 49, "RX"}}},
        {"the gap's timer ends the frame, not sooner",
         {20ms},
         {push(0, "ab"), push(5, "c"), expire(24), expire(25), push(26, "d"), expire(100)},
         {{"abc", 0, "RX"}, {"d", 26, "RX"}}},
        {"an empty chunk is no byte",
         {20ms},
         {push(0, "ab"), push(15, ""), push(25, "cd"), flush()},
         {{"ab", 0, "RX"}, {"cd", 25, "RX"}}},
        {"gap 0: each chunk as read",
         {0ms},
         {push(0, "ab"), push(0, "cd"), push(1, "\n")},
         {{"ab", 0, "RX"}, {"cd", 0, "RX"}, {"\n", 1, "RX"}}},
        {"line ends: LF ends, CR LF together, a lone CR stays, the rest waits",
         {0ms, true},
         {push(0, "ab\r"), push(5, "\ncd\ne\rf"), push(90, "g\n\n"), push(95, "h"), flush()},
         {{"ab\r\n", 0, "RX"},
          {"cd\n", 5, "RX"},
          {"e\rfg\n", 5, "RX"},
          {"\n", 90, "RX"},
          {"h", 95, "RX"}}},
        {"line ends and a gap",
         {20ms, true},
         {push(0, "ok\r\n> "), expire(30), push(31, "x\ny"), flush()},
         {{"ok\r\n", 0, "RX"}, {"> ", 0, "RX"}, {"x\n", 31, "RX"}, {"y", 31, "RX"}}},
        {"a new peer or sent bytes end the frame",
         {20ms},
         {push(0, "ab", "10.0.0.5:7000"), push(1, "cd", "10.0.0.5:7001"), sent(2, "ef"),
          push(3, "gh", "10.0.0.5:7001"), push(4, "ij", "10.0.0.5:7001"), flush()},
         {{"ab", 0, "RX10.0.0.5:7000"},
          {"cd", 1, "RX10.0.0.5:7001"},
          {"ef", 2, "TX"},
          {"ghij", 3, "RX10.0.0.5:7001"}}},
        {"the longest frame, with and without a gap",
         {20ms, false, 4},
         {push(0, "abcdefghij"), push(1, "kl"), flush()},
         {{"abcd", 0, "RX"}, {"efgh", 0, "RX"}, {"ijkl", 0, "RX"}}},
        {"the longest frame, each chunk a frame",
         {0ms, false, 4},
         {push(0, "abcdefghij")},
         {{"abcd", 0, "RX"}, {"efgh", 0, "RX"}, {"ij", 0, "RX"}}},
    };
    // A fresh Recorder per case; each case must leave no open frame, either by a closing flush or
    // expire or because its rules close every chunk at once.
    for (const auto& c : cases) {
        Recorder r(c.rules);
        run(r, c.steps);
        EXPECT_EQ(r.frames, c.frames) << c.what;
        EXPECT_FALSE(r.assembler.hasOpenFrame()) << c.what;
    }
}

// The deadline is the last byte's time plus the gap: "b" at 15 ms moves it from 20 to 35 ms, and
// an expire at exactly 35 ms closes the frame and clears it.
TEST(FrameAssemblerTest, DeadlineFollowsTheLastByte) {
    Recorder r({20ms});
    EXPECT_EQ(r.assembler.deadline(), std::nullopt);
    run(r, {push(0, "a")});
    EXPECT_EQ(r.assembler.deadline(), Steady::time_point(20ms));
    run(r, {push(15, "b")});
    EXPECT_EQ(r.assembler.deadline(), Steady::time_point(35ms));
    run(r, {expire(35)});
    EXPECT_EQ(r.assembler.deadline(), std::nullopt);

    // A line waiting for its end with no gap has no deadline; new rules finish it first.
    Recorder lines({0ms, true});
    run(lines, {push(0, "partial")});
    EXPECT_TRUE(lines.assembler.hasOpenFrame());
    EXPECT_EQ(lines.assembler.deadline(), std::nullopt);
    // The open line is handed out under the old rules before the new ones apply, keeping its first
    // time of 0 ms.
    lines.assembler.setRules({50ms});
    EXPECT_EQ(lines.frames, (std::vector<SeenFrame>{{"partial", 0, "RX"}}));
}
