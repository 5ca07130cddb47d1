#pragma once

// A frame: bytes that arrived together from one source in one direction, with the moment its
// first byte arrived. Frames are handed out as views that hold only while the call that hands
// them out runs.

#include <chrono>
#include <cstdint>
#include <span>
#include <string>

enum class FrameDirection { Received, Sent };

// Where bytes came from: the direction and, for network data, the peer's address ("10.0.0.5:7000");
// empty for the serial port.
struct FrameSource {
    FrameDirection direction = FrameDirection::Received;
    std::string address;

    bool operator==(const FrameSource&) const = default;
};

// The monotonic clock paces the frames; the wall clock stamps them for the user.
struct ArrivalTime {
    std::chrono::steady_clock::time_point monotonic;
    std::chrono::system_clock::time_point wall;

    static ArrivalTime now() {
        return {std::chrono::steady_clock::now(), std::chrono::system_clock::now()};
    }
};

struct Frame {
    std::span<const std::uint8_t> bytes;
    const FrameSource& source;
    ArrivalTime firstByte;
};

// The received-frame check's verdict, for the views' mark and the captures' field.
enum class FrameCheck { NotChecked, Matches, Mismatch };
