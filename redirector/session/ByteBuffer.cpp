/*
 * A fixed-size ring: add() writes behind the last held byte and read() takes from m_head, each
 * splitting its copy into at most two pieces where the ring wraps. Count and m_head alone place
 * the data, and clear() resets both without touching Data.
 */
#include "redirector/session/ByteBuffer.h"

#include <algorithm>
#include <cstring>

void ByteBuffer::allocate(std::int32_t capacity) {
    // A negative capacity becomes 0; add() then takes nothing, so the modulo below never sees
    // zero.
    Capacity = std::max(capacity, 0);
    Data.assign(static_cast<std::size_t>(Capacity), 0);
    clear();
}

void ByteBuffer::clear() {
    Count = 0;
    m_head = 0;
}

std::int32_t ByteBuffer::add(const char* bytes, std::int32_t length) {
    const std::int32_t taken = std::clamp(length, 0, freeSpace());
    if (taken == 0) return 0;
    // Example: with Capacity 8, head 5 and Count 2, the tail is 7. Adding 4 bytes copies 1 to
    // index 7 and 3 to indices 0 to 2, leaving Count 6.
    const std::int32_t tail = (m_head + Count) % Capacity;
    const std::int32_t first = std::min(taken, Capacity - tail);
    std::memcpy(Data.data() + tail, bytes, static_cast<std::size_t>(first));
    std::memcpy(Data.data(), bytes + first, static_cast<std::size_t>(taken - first));
    Count += taken;
    return taken;
}

QByteArray ByteBuffer::read(std::int32_t& NumBytes) {
    if (NumBytes == 0) return {};
    if (NumBytes < 0 || NumBytes > Count) NumBytes = Count;
    if (NumBytes == 0) return {};
    QByteArray bytes(NumBytes, Qt::Uninitialized);
    const std::int32_t first = std::min(NumBytes, Capacity - m_head);
    const char* data = reinterpret_cast<const char*>(Data.data());
    std::memcpy(bytes.data(), data + m_head, static_cast<std::size_t>(first));
    std::memcpy(bytes.data() + first, data, static_cast<std::size_t>(NumBytes - first));
    Count -= NumBytes;
    // An emptied buffer rewinds its head to 0, so the next add starts without a wrap.
    m_head = Count == 0 ? 0 : (m_head + NumBytes) % Capacity;
    return bytes;
}
