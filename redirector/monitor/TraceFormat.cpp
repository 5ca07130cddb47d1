/*
 * Formats trace text: a local timestamp with milliseconds, hex-dump lines for a block of bytes,
 * and single event lines. The caller formats the time once and passes it to both line builders, so
 * every line of a block carries the same time.
 */
#include "redirector/monitor/TraceFormat.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace TraceFormat {

std::string timestamp(std::chrono::system_clock::time_point when) {
    using namespace std::chrono;
    const std::time_t seconds = system_clock::to_time_t(when);
    // For instants before the epoch the remainder comes out negative; it is shifted into 0–999
    // below, so -250 becomes 750.
    const auto millis = duration_cast<milliseconds>(when.time_since_epoch()).count() % 1000;
    std::tm local{};
    ::localtime_r(&seconds, &local);
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                  static_cast<int>(millis < 0 ? millis + 1000 : millis));
    return text;
}

std::string dataLines(const std::string& time, Direction direction, const char* bytes,
                      std::size_t count) {
    static const char Hex[] = "0123456789ABCDEF";
    const char* arrow = direction == Direction::SerialToNetwork ? " S>N " : " N>S ";
    std::string lines;
    // Only a capacity hint: one line per 16 bytes plus one spare, each estimated at the time text
    // plus 80 characters.
    lines.reserve((count / BytesPerLine + 1) * (time.size() + 80));
    // A count of zero gives an empty string. 40 bytes give lines at offsets 0000, 0010 and 0020,
    // and the last of them holds 8 bytes.
    for (std::size_t start = 0; start < count; start += BytesPerLine) {
        const std::size_t end = std::min(count, start + BytesPerLine);
        char offset[24];
        std::snprintf(offset, sizeof offset, "%04zX", start);
        lines += time;
        lines += arrow;
        lines += offset;
        std::string ascii;
        for (std::size_t i = start; i < end; ++i) {
            const auto byte = static_cast<unsigned char>(bytes[i]);
            lines += ' ';
            lines += Hex[byte >> 4];
            lines += Hex[byte & 0x0F];
            // Only 0x20 to 0x7E appear as themselves; every other byte shows as ".".
            ascii += byte >= 0x20 && byte < 0x7F ? static_cast<char>(byte) : '.';
        }
        lines += " |" + ascii + "|\n";
    }
    return lines;
}

std::string eventLine(const std::string& time, const std::string& text) {
    std::string line = time + " --- " + text;
    // The time is scanned too, but a timestamp never holds CR or LF.
    for (char& c : line)
        if (c == '\r' || c == '\n') c = ' ';
    return line + '\n';
}

} // namespace TraceFormat
