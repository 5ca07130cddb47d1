#pragma once

// One row of a pane's automatic replies: what a received frame must hold (text with escapes,
// hex bytes, or a regular expression over the frame's bytes as text) and what goes back,
// after an optional delay. The counter tells how often the row answered since the start.

#include "bench/automation/QuickSendData.h"

#include <cstdint>
#include <string>

enum class ReplyPatternKind { Text, Hex, Regex };

struct AutoReplyRule {
    bool on = true;
    ReplyPatternKind kind = ReplyPatternKind::Text;
    std::string pattern;
    QuickSendData reply;
    int delayMs = 0;
    std::uint64_t count = 0; // not stored

    static constexpr int MaxDelayMs = 60000;
    static constexpr std::size_t MaxPerPane = 64;

    // Why the row cannot work (empty pattern, bad escapes or hex, a faulty expression, a reply
    // that cannot be built, a delay out of range); empty when it can.
    std::string fault() const;

    // "on|text|0|OK\r|text|crlf||pong" and back; a row that does not read back is switched off.
    std::string stored() const;
    static AutoReplyRule fromStored(const std::string& stored);
};
