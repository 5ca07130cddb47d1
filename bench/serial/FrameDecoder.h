#pragma once

// The receive side of the package layer: received bytes in, packages out. It holds the
// head/tail decoder's state and the package being assembled; packages cut at a gap in the
// stream use append() and complete() instead of decode().
// One thread at a time (the package layer calls it under its receive lock).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace ZaldoComm32 {

class FrameDecoder {
public:
    struct Marks {
        std::uint8_t head;
        std::uint8_t tail;
        std::uint8_t ctrl;
    };
    // A finished package; `cut` when bytes beyond the package size were dropped from it.
    using Completed = std::function<void(const std::uint8_t* data, std::uint32_t length, bool cut)>;

    // Packages of up to `packageSize` bytes; forgets everything received so far.
    void setCapacity(std::size_t packageSize);
    void reset();

    // Head/tail framing: a head byte starts a package (also inside an unfinished one), a tail
    // byte ends it, a ctrl byte makes the next byte plain data. Bytes outside a frame are noise.
    void decode(const std::uint8_t* data, std::size_t size, Marks marks,
                const Completed& completed);

    // Gap framing: the bytes join the package being assembled; complete() hands it over.
    void append(const std::uint8_t* data, std::size_t size);
    bool empty() const { return m_length == 0; }
    void complete(const Completed& completed);

private:
    void appendByte(std::uint8_t byte);

    bool m_inFrame = false;
    bool m_escape = false;
    bool m_cut = false;
    std::uint32_t m_length = 0;
    std::vector<std::uint8_t> m_data; // the package size
};

} // namespace ZaldoComm32
