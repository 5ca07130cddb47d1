/*
 * Gathers incoming chunks into frames and hands each frame to the sink. push adds chunks to one
 * open frame and finishes it when the source changes or when the time since the last byte reaches
 * the gap. It also finishes the frame at a line end when endAtLineEnd is set, and when the frame
 * reaches maxBytes. With no gap and no line ending, chunks pass straight through. The caller
 * drives the timeout: deadline tells when the open frame expires, and expire finishes it once that
 * moment has come.
 */
#include "bench/datapath/FrameAssembler.h"

#include <algorithm>

FrameAssembler::FrameAssembler(Sink sink, FrameRules rules)
    : m_sink(std::move(sink)), m_rules(rules) {
    // A maxBytes of 0 would leave no room, and push and emitUnbuffered would then loop without
    // taking bytes, so the minimum is 1.
    m_rules.maxBytes = std::max<std::size_t>(m_rules.maxBytes, 1);
}

void FrameAssembler::setRules(const FrameRules& rules) {
    // The open frame is finished under the old rules before the new ones apply.
    flush();
    m_rules = rules;
    m_rules.maxBytes = std::max<std::size_t>(m_rules.maxBytes, 1);
}

void FrameAssembler::push(const FrameSource& source, std::span<const std::uint8_t> bytes,
                          const ArrivalTime& at) {
    if (bytes.empty()) return;
    // The gap is measured from the open frame's last byte, not its first; a gap of 0 never splits
    // here.
    if (hasOpenFrame() && (!(source == m_source) ||
                           (m_rules.gap.count() > 0 && at.monotonic - m_lastByte >= m_rules.gap)))
        finish();
    m_lastByte = at.monotonic;
    if (m_rules.gap.count() == 0 && !m_rules.endAtLineEnd) {
        emitUnbuffered(source, bytes, at);
        return;
    }
    while (!bytes.empty()) {
        if (!hasOpenFrame()) {
            if (!(m_source == source)) m_source = source;
            // A chunk split over several frames gives each of them the same arrival time.
            m_firstByte = at;
        }
        const std::size_t room = m_rules.maxBytes - m_bytes.size();
        // Takes no more than the room left, so a frame never exceeds maxBytes.
        auto end = bytes.begin() + static_cast<std::ptrdiff_t>(std::min(bytes.size(), room));
        bool lineEnded = false;
        if (m_rules.endAtLineEnd) {
            const auto lf = std::find(bytes.begin(), end, '\n');
            lineEnded = lf != end;
            // The frame ends just after the LF, so the line end stays in this frame and the rest
            // of the chunk starts the next one.
            if (lineEnded) end = lf + 1;
        }
        m_bytes.insert(m_bytes.end(), bytes.begin(), end);
        const auto take = static_cast<std::size_t>(end - bytes.begin());
        bytes = bytes.subspan(take);
        if (lineEnded || m_bytes.size() >= m_rules.maxBytes) finish();
    }
}

// Each chunk is its own frame: it goes to the sink as it is, cut only at the longest frame.
void FrameAssembler::emitUnbuffered(const FrameSource& source, std::span<const std::uint8_t> bytes,
                                    const ArrivalTime& at) {
    while (!bytes.empty()) {
        const std::size_t take = std::min(bytes.size(), m_rules.maxBytes);
        m_sink(Frame{bytes.first(take), source, at});
        bytes = bytes.subspan(take);
    }
}

std::optional<std::chrono::steady_clock::time_point> FrameAssembler::deadline() const {
    // No deadline without an open frame or with a gap of 0. With a 50 ms gap and the last byte at
    // t, the frame expires at t + 50 ms.
    if (!hasOpenFrame() || m_rules.gap.count() == 0) return std::nullopt;
    return m_lastByte + m_rules.gap;
}

void FrameAssembler::expire(std::chrono::steady_clock::time_point now) {
    const auto due = deadline();
    if (due && now >= *due) finish();
}

void FrameAssembler::flush() {
    if (hasOpenFrame()) finish();
}

void FrameAssembler::finish() {
    // The frame is a view of m_bytes, so the sink must use or copy it before it returns; the clear
    // then empties the buffer.
    m_sink(Frame{m_bytes, m_source, m_firstByte});
    m_bytes.clear();
}
