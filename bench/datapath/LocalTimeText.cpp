/*
 * Formats a time point as local ISO 8601 text. It splits the time into whole seconds for
 * localtime_r and a millisecond remainder, and reads the UTC offset from tm_gmtoff.
 */
#include "bench/datapath/LocalTimeText.h"

#include <cstdio>
#include <ctime>

void appendLocalTimeText(std::chrono::system_clock::time_point time, std::string& out) {
    using namespace std::chrono;
    const auto ms = floor<milliseconds>(time);
    // Flooring both keeps the millisecond part within 0-999, also for times before the epoch.
    const auto secs = floor<seconds>(ms);
    const std::time_t t = system_clock::to_time_t(secs);
    std::tm local{};
    localtime_r(&t, &local);
    const long offsetMinutes = local.tm_gmtoff / 60;
    // The sign is printed apart from the magnitude: an offset of -330 minutes gives "-05:30".
    const long absMinutes = offsetMinutes < 0 ? -offsetMinutes : offsetMinutes;
    char text[64];
    const int n =
        std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03d%c%02ld:%02ld",
                      local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                      local.tm_min, local.tm_sec, static_cast<int>((ms - secs).count()),
                      offsetMinutes < 0 ? '-' : '+', absMinutes / 60, absMinutes % 60);
    // Years past 9999 only widen the text; it never exceeds the buffer.
    if (n > 0 && n < static_cast<int>(sizeof text)) out.append(text, static_cast<std::size_t>(n));
}
