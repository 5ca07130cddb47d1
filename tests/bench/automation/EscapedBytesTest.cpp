/*
 * Checks the two parsers of EscapedBytes against expected bytes: text with backslash escapes, and
 * lists of hex bytes. It also checks their refusals, each with a readable reason, and the output
 * format of toHex.
 */
#include "bench/automation/EscapedBytes.h"

#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<std::uint8_t>;

struct Case {
    const char* text;
    Bytes bytes;
};

// The C++ literals double each backslash, so the parser sees the text AT\r\n with real backslashes
// and must turn each escape into its byte.
TEST(EscapedBytes, TextEscapesGiveTheirBytes) {
    const Case cases[] = {
        {"AT\\r\\n", {'A', 'T', 0x0D, 0x0A}},
        {"a\\tb\\\\c", {'a', '\t', 'b', '\\', 'c'}},
        // \xHH is one raw byte, whatever follows; a quote is \x22.
        {"\\x00\\xfF\\x221", {0x00, 0xFF, 0x22, '1'}},
        // Other characters go as their UTF-8 bytes.
        {"\xC3\xA9", {0xC3, 0xA9}},
        {"", {}},
    };
    for (const Case& c : cases) {
        const ParsedBytes parsed = EscapedBytes::fromText(c.text);
        EXPECT_TRUE(parsed.ok()) << c.text << ": " << parsed.error;
        EXPECT_EQ(parsed.bytes, c.bytes) << c.text;
    }
}

// Spaces and tabs separate bytes, and pairs may run together without a gap. Letter case does not
// matter, and blanks around the list are ignored.
TEST(EscapedBytes, HexListsInPairsOrRuns) {
    const Case cases[] = {
        {"01 02 03", {1, 2, 3}},
        {"0102\t0a", {1, 2, 0x0A}},
        {"  fF  ", {0xFF}},
        {"", {}},
    };
    for (const Case& c : cases) {
        const ParsedBytes parsed = EscapedBytes::fromHex(c.text);
        EXPECT_TRUE(parsed.ok()) << c.text << ": " << parsed.error;
        EXPECT_EQ(parsed.bytes, c.bytes) << c.text;
    }
}

// Each fault must fail, name its reason somewhere in the error text and leave no partly parsed
// bytes.
TEST(EscapedBytes, FaultsAreRefusedWithTheirReason) {
    struct Fault {
        bool hex;
        const char* text;
        const char* reason;
    };
    const Fault faults[] = {
        {false, "a\\q", "unknown escape \\q"},
        {false, "say \\\"hi", "\\x22"}, // the hint for a quote
        {false, "end\\", "lone \\"},
        {false, "\\x4", "two hex digits"},
        {false, "\\xG1", "two hex digits"},
        {true, "01 0G", "not a hex byte: 0G"},
        {true, "012", "odd number of hex digits: 012"},
        {true, "0x01", "not a hex byte"},
    };
    for (const Fault& f : faults) {
        const ParsedBytes parsed =
            f.hex ? EscapedBytes::fromHex(f.text) : EscapedBytes::fromText(f.text);
        EXPECT_FALSE(parsed.ok()) << f.text;
        EXPECT_NE(parsed.error.find(f.reason), std::string::npos) << f.text << ": " << parsed.error;
        EXPECT_TRUE(parsed.bytes.empty()) << f.text;
    }
}

// Uppercase digits with one space between bytes, and nothing at all for no bytes.
TEST(EscapedBytes, HexTextOfBytes) {
    EXPECT_EQ(EscapedBytes::toHex(Bytes{0x41, 0x54, 0x0D}), "41 54 0D");
    EXPECT_EQ(EscapedBytes::toHex(Bytes{}), "");
}

} // namespace
