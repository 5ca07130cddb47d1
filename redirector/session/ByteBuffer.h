#pragma once

#include <QByteArray>

#include <cstdint>
#include <vector>

// One direction's byte buffer of a session: Count bytes, oldest first, at most Capacity.
// The bytes sit in Data as a ring starting at an internal head, so that taking from the front
// never moves what stays behind. GUI thread only.
class ByteBuffer {
public:
    std::vector<std::uint8_t> Data;
    std::int32_t Capacity = 0;
    std::int32_t Count = 0;

    // Fresh storage for `capacity` bytes, empty.
    void allocate(std::int32_t capacity);
    std::int32_t freeSpace() const { return Capacity - Count; }
    void clear();

    // Copies as many of the `length` bytes as there is room for, behind those held; returns
    // that number. The rest is not taken.
    std::int32_t add(const char* bytes, std::int32_t length);
    // The oldest `NumBytes` bytes, removed from the buffer: -1 or more than Count takes them
    // all, 0 takes none. On return NumBytes holds the number taken.
    QByteArray read(std::int32_t& NumBytes);

private:
    std::int32_t m_head = 0;
};
