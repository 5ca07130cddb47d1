#pragma once

// Bytes written by a person: text with the escapes \r \n \t \\ and \xHH (one raw byte each;
// every other character stands for its UTF-8 bytes), or a list of hex bytes ("01 02 03",
// "0102", or both mixed). Used wherever the bench takes bytes from a line of text: test
// sequences and the send buttons. Pure functions: any thread may call them.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct ParsedBytes {
    std::vector<std::uint8_t> bytes;
    std::string error; // why the text was refused; empty when it was read

    bool ok() const { return error.empty(); }
};

class EscapedBytes {
public:
    // The bytes of escaped text; an unknown escape, a lone backslash at the end or an \x
    // without two hex digits is refused with the offending escape named.
    static ParsedBytes fromText(std::string_view text);

    // Hex bytes separated by blanks; each group holds an even number of digits. Empty text
    // gives no bytes; a stray character or an odd group is refused.
    static ParsedBytes fromHex(std::string_view text);

    // Upper-case hex pairs separated by single spaces ("41 54 0D").
    static std::string toHex(std::span<const std::uint8_t> bytes);
};
