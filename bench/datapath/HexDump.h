#pragma once

// The hex dump of a frame: 16 bytes a row, each row
//   0000  48 65 6C 6C 6F 0D 0A 00  FF                        |Hello....|
// that is the offset within the frame (4 upper-case hex digits, more only past 64 KiB), the
// byte pairs with a wider blank after the eighth, padded so that the ASCII column lines up, and
// the bytes 0x20-0x7E as they are with "." for every other. Rows are written into the caller's
// buffer, a table lookup per byte and no allocation per row. Pure: any thread may call it.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

class HexDump {
public:
    static constexpr int BytesPerRow = 16;
    // The longest row: a 16-digit offset and a full row of bytes, no line end.
    static constexpr int MaxRowChars = 16 + 2 + 3 * BytesPerRow + 1 + 2 + BytesPerRow + 2;

    // Writes the row of up to 16 bytes found at `offset` within their frame to `out` (room for
    // MaxRowChars), without a line end. Returns the number of characters written.
    static int formatRow(std::size_t offset, std::span<const std::uint8_t> rowBytes, char* out);

    // Appends the rows of a whole frame to `out`, each followed by `lineEnd`; an empty frame
    // has no rows.
    static void appendFrame(std::span<const std::uint8_t> frame, std::string& out,
                            std::string_view lineEnd = "\n");
};
