/*
 * Checks HexDump's row layout: a hex offset, sixteen bytes as two groups of eight, then the bytes
 * between bars, where only printable ASCII shows as itself and the rest as dots. dump() wraps
 * appendFrame, which appends a frame's rows to a string and ends every row with the given line
 * end. formatRow writes a single row into a caller's buffer and returns how many characters it
 * wrote, which the last test uses to probe the widest offsets.
 */
#include "bench/datapath/HexDump.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace std::literals;

namespace {

// out starts empty, so the result holds only this frame's rows.
std::string dump(std::string_view frame, std::string_view lineEnd = "\n") {
    std::string out;
    HexDump::appendFrame({reinterpret_cast<const std::uint8_t*>(frame.data()), frame.size()}, out,
                         lineEnd);
    return out;
}

} // namespace

// A short row is padded with blanks so its bar column lines up with a full row's; a seventeenth
// byte opens a second row at offset 0010; an empty frame gives no row and no line end.
TEST(HexDumpTest, FramesAroundOneRow) {
    const struct {
        std::string_view frame;
        std::string_view rows;
    } cases[] = {
        {"Hello\r\n\0\xFF"sv,
         "0000  48 65 6C 6C 6F 0D 0A 00  FF                        |Hello....|\n"},
        {"A", "0000  41                                                 |A|\n"},
        {"Hello, world!\r\n",
         "0000  48 65 6C 6C 6F 2C 20 77  6F 72 6C 64 21 0D 0A      |Hello, world!..|\n"},
        {"0123456789abcdef",
         "0000  30 31 32 33 34 35 36 37  38 39 61 62 63 64 65 66   |0123456789abcdef|\n"},
        {"0123456789abcdef\t",
         "0000  30 31 32 33 34 35 36 37  38 39 61 62 63 64 65 66   |0123456789abcdef|\n"
         "0010  09                                                 |.|\n"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dump(c.frame), c.rows) << c.frame.size() << " bytes";
}

// Only 0x20 to 0x7E show as themselves; 0x7F and every byte from 0x80 print as dots.
TEST(HexDumpTest, EveryByteValue) {
    std::string all(256, '\0');
    for (int b = 0; b < 256; ++b)
        all[static_cast<std::size_t>(b)] = static_cast<char>(b);
    const char* rows[] = {
        "0000  00 01 02 03 04 05 06 07  08 09 0A 0B 0C 0D 0E 0F   |................|",
        "0010  10 11 12 13 14 15 16 17  18 19 1A 1B 1C 1D 1E 1F   |................|",
        "0020  20 21 22 23 24 25 26 27  28 29 2A 2B 2C 2D 2E 2F   | !\"#$%&'()*+,-./|",
        "0030  30 31 32 33 34 35 36 37  38 39 3A 3B 3C 3D 3E 3F   |0123456789:;<=>?|",
        "0040  40 41 42 43 44 45 46 47  48 49 4A 4B 4C 4D 4E 4F   |@ABCDEFGHIJKLMNO|",
        "0050  50 51 52 53 54 55 56 57  58 59 5A 5B 5C 5D 5E 5F   |PQRSTUVWXYZ[\\]^_|",
        "0060  60 61 62 63 64 65 66 67  68 69 6A 6B 6C 6D 6E 6F   |`abcdefghijklmno|",
        "0070  70 71 72 73 74 75 76 77  78 79 7A 7B 7C 7D 7E 7F   |pqrstuvwxyz{|}~.|",
        "0080  80 81 82 83 84 85 86 87  88 89 8A 8B 8C 8D 8E 8F   |................|",
        "0090  90 91 92 93 94 95 96 97  98 99 9A 9B 9C 9D 9E 9F   |................|",
        "00A0  A0 A1 A2 A3 A4 A5 A6 A7  A8 A9 AA AB AC AD AE AF   |................|",
        "00B0  B0 B1 B2 B3 B4 B5 B6 B7  B8 B9 BA BB BC BD BE BF   |................|",
        "00C0  C0 C1 C2 C3 C4 C5 C6 C7  C8 C9 CA CB CC CD CE CF   |................|",
        "00D0  D0 D1 D2 D3 D4 D5 D6 D7  D8 D9 DA DB DC DD DE DF   |................|",
        "00E0  E0 E1 E2 E3 E4 E5 E6 E7  E8 E9 EA EB EC ED EE EF   |................|",
        "00F0  F0 F1 F2 F3 F4 F5 F6 F7  F8 F9 FA FB FC FD FE FF   |................|",
    };
    std::string expected;
    for (const char* row : rows)
        expected += row + "\r\n"s;
    EXPECT_EQ(dump(all, "\r\n"), expected);
}

// Past 64 KiB the offset grows a digit rather than wrap, and the row still fits the widest size.
TEST(HexDumpTest, OffsetsPastFourDigits) {
    // One full row of the byte 0x41, shown as "A".
    const std::vector<std::uint8_t> full(HexDump::BytesPerRow, 0x41);
    const struct {
        std::size_t offset;
        std::string_view row;
    } cases[] = {
        {0xFFF0, "FFF0  41 41 41 41 41 41 41 41  41 41 41 41 41 41 41 41   |AAAAAAAAAAAAAAAA|"},
        {0x10000, "10000  41 41 41 41 41 41 41 41  41 41 41 41 41 41 41 41   |AAAAAAAAAAAAAAAA|"},
        {SIZE_MAX - 15, "FFFFFFFFFFFFFFF0  41 41 41 41 41 41 41 41  41 41 41 41 41 41 41 41   "
                        "|AAAAAAAAAAAAAAAA|"},
    };
    for (const auto& c : cases) {
        // The '#' fill after the row must survive, proving formatRow writes exactly n characters
        // and no terminator, even for the sixteen-digit offset.
        std::string out(HexDump::MaxRowChars + 1, '#');
        const int n = HexDump::formatRow(c.offset, full, out.data());
        EXPECT_EQ(out.substr(0, static_cast<std::size_t>(n)), c.row);
        EXPECT_EQ(out.substr(static_cast<std::size_t>(n)).find_first_not_of('#'),
                  std::string::npos);
    }
}
