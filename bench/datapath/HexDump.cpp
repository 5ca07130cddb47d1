/*
 * Renders a frame as hex dump rows. A compile-time table gives each byte its two hex digits and
 * its ASCII-column character, and formatRow writes one row straight into a caller buffer.
 * appendFrame sizes the output string for the worst case, fills it row by row and shrinks it to
 * what was written.
 */
#include "bench/datapath/HexDump.h"

#include <array>
#include <cstring>

namespace {

constexpr char Digits[] = "0123456789ABCDEF";

// The pairs' column: 16 times "HH " and one more blank after the eighth.
constexpr int PairsWidth = 3 * HexDump::BytesPerRow + 1;
constexpr int MinOffsetDigits = 4;

struct ByteText {
    char high;
    char low;
    char shown; // in the ASCII column
};

// Indexed by the byte value, so each byte of a row costs one lookup for its pair and one for its
// shown character.
constexpr auto ByteTexts = [] {
    std::array<ByteText, 256> texts{};
    for (int b = 0; b < 256; ++b)
        texts[b] = {Digits[b >> 4], Digits[b & 0xF],
                    b >= 0x20 && b <= 0x7E ? static_cast<char>(b) : '.'};
    return texts;
}();

// Adds a digit while the offset still has bits above the digits counted, up to 16: 0xFFFF gives 4
// digits, 0x10000 gives 5.
int offsetDigits(std::size_t offset) {
    int digits = MinOffsetDigits;
    while (digits < 16 && (offset >> (4 * digits)) != 0)
        ++digits;
    return digits;
}

} // namespace

int HexDump::formatRow(std::size_t offset, std::span<const std::uint8_t> rowBytes, char* out) {
    const std::size_t count = rowBytes.size() < BytesPerRow ? rowBytes.size() : BytesPerRow;
    char* p = out;
    for (int i = offsetDigits(offset) - 1; i >= 0; --i)
        *p++ = Digits[(offset >> (4 * i)) & 0xF];
    *p++ = ' ';
    *p++ = ' ';
    char* pairs = p;
    std::memset(pairs, ' ', PairsWidth);
    for (std::size_t i = 0; i < count; ++i) {
        const ByteText& t = ByteTexts[rowBytes[i]];
        // Bytes 8 to 15 sit one column further right: byte 8 starts at 3*8+1 = 25 instead of 24.
        char* pair = pairs + 3 * i + (i >= BytesPerRow / 2 ? 1 : 0);
        pair[0] = t.high;
        pair[1] = t.low;
    }
    p = pairs + PairsWidth;
    *p++ = ' ';
    *p++ = ' ';
    *p++ = '|';
    for (std::size_t i = 0; i < count; ++i)
        *p++ = ByteTexts[rowBytes[i]].shown;
    *p++ = '|';
    return static_cast<int>(p - out);
}

void HexDump::appendFrame(std::span<const std::uint8_t> frame, std::string& out,
                          std::string_view lineEnd) {
    const std::size_t rows = (frame.size() + BytesPerRow - 1) / BytesPerRow;
    std::size_t end = out.size();
    // Reserves the longest possible rows, so writes through data() stay in bounds; a 17-byte frame
    // reserves 2 rows, and the final resize drops the unused tail.
    out.resize(end + rows * (MaxRowChars + lineEnd.size()));
    for (std::size_t offset = 0; offset < frame.size(); offset += BytesPerRow) {
        // subspan passes everything from offset on; formatRow takes at most 16 bytes of it.
        end += static_cast<std::size_t>(formatRow(offset, frame.subspan(offset), out.data() + end));
        lineEnd.copy(out.data() + end, lineEnd.size());
        end += lineEnd.size();
    }
    out.resize(end);
}
