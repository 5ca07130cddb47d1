/*
 * Finds where an expect step is met in received bytes. The constructor compiles a pattern step's
 * expression once. matchEnd either searches for the literal bytes or runs the expression over a
 * Latin-1 view of the bytes. patternFault compiles in the same way, so the parser rejects exactly
 * the expressions the run could not use. The step is held by reference and must outlive the
 * expectation.
 */
#include "bench/automation/SequenceExpectation.h"

#include <algorithm>

SequenceExpectation::SequenceExpectation(const SequenceStep& step) : m_step(step) {
    // A byte step leaves m_pattern default and never uses it.
    if (step.isPattern) m_pattern = compiled(step.pattern);
}

QRegularExpression SequenceExpectation::compiled(const std::string& pattern) {
    return QRegularExpression(
        QString::fromLatin1(pattern.data(), static_cast<qsizetype>(pattern.size())));
}

std::optional<std::size_t>
SequenceExpectation::matchEnd(std::span<const std::uint8_t> received) const {
    if (!m_step.isPattern) {
        const auto found =
            std::search(received.begin(), received.end(), m_step.bytes.begin(), m_step.bytes.end());
        if (found == received.end()) return std::nullopt;
        // The end is the match start plus the byte count: "OK" found at offset 3 gives 5.
        return static_cast<std::size_t>(found - received.begin()) + m_step.bytes.size();
    }
    // Latin-1 maps each byte to one character, so the match's character end is also its byte
    // offset.
    const QString text = QString::fromLatin1(reinterpret_cast<const char*>(received.data()),
                                             static_cast<qsizetype>(received.size()));
    const QRegularExpressionMatch match = m_pattern.match(text);
    if (!match.hasMatch()) return std::nullopt;
    return static_cast<std::size_t>(match.capturedEnd());
}

std::string SequenceExpectation::patternFault(const std::string& pattern) {
    const QRegularExpression expression = compiled(pattern);
    if (expression.isValid()) return {};
    return expression.errorString().toStdString() + " at offset " +
           std::to_string(expression.patternErrorOffset());
}
