/*
 * Turns a byte stream into packages with a small state machine. decode() handles head/tail framing
 * with ctrl escapes. append() and complete() let a caller that frames by gaps build a package
 * directly. Both paths fill one fixed-size buffer through appendByte() and hand it out through the
 * Completed callback.
 */
#include "bench/serial/FrameDecoder.h"

namespace ZaldoComm32 {

void FrameDecoder::setCapacity(std::size_t packageSize) {
    // The buffer is resized and zeroed, and reset() drops any partial frame, so m_length never
    // exceeds the new size.
    m_data.assign(packageSize, 0);
    reset();
}

void FrameDecoder::reset() {
    m_inFrame = m_escape = m_cut = false;
    m_length = 0;
}

void FrameDecoder::decode(const std::uint8_t* data, std::size_t size, Marks marks,
                          const Completed& completed) {
    for (std::size_t i = 0; i < size; ++i) {
        const std::uint8_t b = data[i];
        // An unescaped head restarts the package even in the middle of a frame, dropping the bytes
        // collected so far.
        if (!m_escape && b == marks.head) {
            m_length = 0;
            m_cut = false;
            m_inFrame = true;
        } else if (m_inFrame) {
            if (m_escape) {
                appendByte(b);
                m_escape = false;
            } else if (b == marks.ctrl) {
                m_escape = true;
            } else if (b == marks.tail) {
                complete(completed);
                m_inFrame = false;
            } else {
                appendByte(b);
            }
        } else {
            // Outside a frame a ctrl still arms the escape, so the head after it is ignored. For
            // example ctrl, head, x, tail yields no package.
            m_escape = !m_escape && b == marks.ctrl;
        }
    }
}

void FrameDecoder::append(const std::uint8_t* data, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i)
        appendByte(data[i]);
}

void FrameDecoder::complete(const Completed& completed) {
    // The callback sees the decoder's own buffer, which the next package overwrites. Clearing
    // length and cut afterwards starts that package empty.
    completed(m_data.data(), m_length, m_cut);
    m_length = 0;
    m_cut = false;
}

void FrameDecoder::appendByte(std::uint8_t byte) {
    // Bytes past capacity are dropped and remembered in m_cut. With capacity 0, every byte sets
    // cut.
    if (m_length < m_data.size())
        m_data[m_length++] = byte;
    else
        m_cut = true;
}

} // namespace ZaldoComm32
