#pragma once

// Bytes written as one line of readable text for the captures: printable ASCII as it is, the
// backslash as "\\", CR, LF and TAB as "\r", "\n", "\t", every other byte as "\xHH" (upper-case
// digits). The text never holds a line end or a tab, so it fits a line of a log or a CSV field,
// and reading the escapes back gives exactly the bytes. Pure: any thread may call it.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

void appendEscapedText(std::span<const std::uint8_t> bytes, std::string& out);

// A CSV field as RFC 4180 has it: in double quotes, with each quote doubled, when it holds a
// comma, a quote, CR or LF; as it is otherwise.
void appendCsvField(std::string_view field, std::string& out);
