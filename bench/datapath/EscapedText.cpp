/*
 * Appends bytes as escaped text, and strings as CSV fields, to the caller's string.
 */
#include "bench/datapath/EscapedText.h"

namespace {

constexpr char Digits[] = "0123456789ABCDEF";

} // namespace

void appendEscapedText(std::span<const std::uint8_t> bytes, std::string& out) {
    // One character a byte is the least the text can take; each escape grows it further.
    out.reserve(out.size() + bytes.size());
    for (std::uint8_t b : bytes) {
        switch (b) {
        case '\\':
            out += "\\\\";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (b >= 0x20 && b <= 0x7E) {
                out += static_cast<char>(b);
            } else {
                // Byte 0x07 becomes backslash x07: the high and low nibbles pick the upper-case
                // digits.
                const char escape[] = {'\\', 'x', Digits[b >> 4], Digits[b & 0xF]};
                out.append(escape, sizeof escape);
            }
        }
    }
}

void appendCsvField(std::string_view field, std::string& out) {
    // Only a comma, quote, CR or LF forces quoting; any other field, the empty one included, is
    // copied bare.
    if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
        out += field;
        return;
    }
    out += '"';
    for (char c : field) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}
