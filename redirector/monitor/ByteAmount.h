#pragma once

#include <cstdint>
#include <string>

// A byte count as people read it: "0 B", "999 B", "340 kB", "1.2 MB", "3.4 GB" (decimal
// units; one decimal below 10 of a unit, none above).
std::string byteAmount(std::uint64_t bytes);
