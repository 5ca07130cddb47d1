#pragma once

// The lines of a trace file. A block of data becomes lines of at most 16 bytes:
//   2026-12-13T12:00:00.123 S>N 0000 41 42 43 0D 0A |ABC..|
// (time, direction, offset within the block in hex, the bytes, the printable ASCII with "."
// for the rest); an event becomes "2026-12-13T12:00:00.123 --- TEXT". Qt-free.

#include <chrono>
#include <cstddef>
#include <string>

namespace TraceFormat {

enum class Direction { SerialToNetwork, NetworkToSerial };

constexpr std::size_t BytesPerLine = 16;

// Local time with milliseconds: "2026-12-13T12:00:00.123".
std::string timestamp(std::chrono::system_clock::time_point when);
// The block's lines, each ending in "\n".
std::string dataLines(const std::string& time, Direction direction, const char* bytes,
                      std::size_t count);
// Line breaks in `text` become blanks, so that an event stays one line.
std::string eventLine(const std::string& time, const std::string& text);

} // namespace TraceFormat
