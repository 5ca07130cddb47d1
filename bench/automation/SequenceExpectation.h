#pragma once

// What an expect step looks for in a pane's received bytes: its bytes, or a regular
// expression (Perl-compatible) over them where each byte counts as one character, so that a
// match ends at a known byte and \xHH in the expression matches that byte whatever follows.
// Text in the expression outside ASCII is matched byte by byte, as its UTF-8 bytes.

#include "bench/automation/SequenceStep.h"

#include <QRegularExpression>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

class SequenceExpectation {
public:
    explicit SequenceExpectation(const SequenceStep& step);

    // Where the first match ends in `received`; nothing when there is none yet.
    std::optional<std::size_t> matchEnd(std::span<const std::uint8_t> received) const;

    // Why an expression cannot be used; empty when it can. The parser's pattern check.
    static std::string patternFault(const std::string& pattern);

private:
    static QRegularExpression compiled(const std::string& pattern);

    const SequenceStep& m_step;
    QRegularExpression m_pattern;
};
