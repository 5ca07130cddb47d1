#pragma once

// A moment as ISO 8601 local time with milliseconds and the offset from UTC, the way the
// captures stamp frames: "2026-05-01T12:34:56.789+02:00". Reads the time zone (TZ) the process
// has set up; any thread may call it.

#include <chrono>
#include <string>

void appendLocalTimeText(std::chrono::system_clock::time_point time, std::string& out);
