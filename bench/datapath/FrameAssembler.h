#pragma once

// Groups the bytes a pane receives (or sends) into frames. Bytes come in chunks as the transport
// delivers them, each with its source and the time it arrived; a frame ends
// - when no byte has come for the gap (the caller arms one timer for deadline() and calls
//   expire() when it fires; a chunk that comes after the gap ends the old frame by itself),
// - with a gap of 0, at the end of every chunk: the chunk as read is the frame,
// - at a line end when chosen: LF ends a frame and belongs to it, so CR LF stays together and a
//   lone CR does not end a line,
// - when the source changes (another peer, or sent bytes between received ones),
// - when it reaches the longest frame (memory stays bounded whatever arrives),
// - on flush() (pause, close, a change of rules).
// Each finished frame goes to the sink with its source and the time its first byte arrived.
// The sink must not call back into the assembler. One thread (the one the pane runs on).

#include "bench/datapath/Frame.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <vector>

struct FrameRules {
    std::chrono::milliseconds gap{0}; // silence that ends a frame; 0: each chunk is a frame
    bool endAtLineEnd = false;        // LF ends a frame; with a gap of 0 a line waits for its LF
    std::size_t maxBytes = 65536;     // a frame never grows longer than this
};

class FrameAssembler {
public:
    using Sink = std::function<void(const Frame&)>;

    explicit FrameAssembler(Sink sink, FrameRules rules = {});

    const FrameRules& rules() const { return m_rules; }
    // Finishes the open frame under the old rules, then applies the new ones.
    void setRules(const FrameRules& rules);

    void push(const FrameSource& source, std::span<const std::uint8_t> bytes,
              const ArrivalTime& at);

    // When the open frame's gap runs out; nothing while no frame is open or without a gap.
    std::optional<std::chrono::steady_clock::time_point> deadline() const;
    // Finishes the open frame when its gap has run out by `now`.
    void expire(std::chrono::steady_clock::time_point now);
    // Finishes the open frame now, if there is one.
    void flush();

    bool hasOpenFrame() const { return !m_bytes.empty(); }

private:
    void emitUnbuffered(const FrameSource& source, std::span<const std::uint8_t> bytes,
                        const ArrivalTime& at);
    void finish();

    Sink m_sink;
    FrameRules m_rules;
    std::vector<std::uint8_t> m_bytes; // the open frame
    FrameSource m_source;
    ArrivalTime m_firstByte;
    std::chrono::steady_clock::time_point m_lastByte;
};
