/*
 * Divides the count by 1000 while it would otherwise print as 1000 or more, up to petabytes, then
 * prints the value with its unit.
 */
#include "redirector/monitor/ByteAmount.h"

#include <cstdio>

std::string byteAmount(std::uint64_t bytes) {
    static const char* const Units[] = {"B", "kB", "MB", "GB", "TB", "PB"};
    double value = static_cast<double>(bytes);
    std::size_t unit = 0;
    while (value >= 999.5 && unit + 1 < std::size(Units)) {
        value /= 1000.0;
        ++unit;
    }
    char text[32];
    // Example: 1234567 bytes becomes 1.234567 MB, printed "1.2 MB".
    if (unit == 0 || value >= 9.95)
        std::snprintf(text, sizeof text, "%.0f %s", value, Units[unit]);
    else
        std::snprintf(text, sizeof text, "%.1f %s", value, Units[unit]);
    return text;
}
