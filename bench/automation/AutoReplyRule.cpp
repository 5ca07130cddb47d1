/*
 * Checks a reply row for faults and converts it to and from a line of stored fields. The order of
 * the stored fields is: switch, kind name, delay, pattern, then the reply's own fields. fromStored
 * fills gaps with defaults and switches off any row that fails fault, so a stored row never comes
 * back able to answer while faulty.
 */
#include "bench/automation/AutoReplyRule.h"

#include "bench/automation/SequenceExpectation.h"
#include "bench/automation/StoredFields.h"

#include <array>
#include <charconv>
#include <string_view>

namespace {

// Indexed by the ReplyPatternKind value, so the entries keep the enum's order.
constexpr std::array<std::string_view, 3> KindNames = {"text", "hex", "regex"};

} // namespace

std::string AutoReplyRule::fault() const {
    if (pattern.empty()) return "the pattern is empty";
    if (kind == ReplyPatternKind::Regex) {
        if (std::string fault = SequenceExpectation::patternFault(pattern); !fault.empty())
            return "pattern: " + fault;
    } else {
        const ParsedBytes bytes = kind == ReplyPatternKind::Hex ? EscapedBytes::fromHex(pattern)
                                                                : EscapedBytes::fromText(pattern);
        if (!bytes.ok()) return "pattern: " + bytes.error;
        // Only a hex pattern can get here: a pattern of blanks alone, such as "   ", parses to no
        // bytes.
        if (bytes.bytes.empty()) return "the pattern is empty";
    }
    if (const ParsedBytes bytes = reply.bytes(); !bytes.ok()) return "reply: " + bytes.error;
    // The range matches the editor's spin box, 0 to MaxDelayMs.
    if (delayMs < 0 || delayMs > MaxDelayMs)
        return "the delay is not within 0 to " + std::to_string(MaxDelayMs) + " ms";
    return {};
}

std::string AutoReplyRule::stored() const {
    std::vector<std::string> fields{on ? "on" : "off",
                                    std::string(KindNames[static_cast<std::size_t>(kind)]),
                                    std::to_string(delayMs), pattern};
    for (std::string& field : reply.storedFields())
        fields.push_back(std::move(field));
    return StoredFields::join(fields);
}

AutoReplyRule AutoReplyRule::fromStored(const std::string& stored) {
    const std::vector<std::string> fields = StoredFields::split(stored);
    // A missing field reads as empty, so a short line still gives a rule.
    const auto field = [&](std::size_t i) { return i < fields.size() ? fields[i] : std::string(); };
    AutoReplyRule rule;
    rule.on = field(0) == "on";
    for (std::size_t i = 0; i < KindNames.size(); ++i)
        if (field(1) == KindNames[i]) rule.kind = static_cast<ReplyPatternKind>(i);
    const std::string delay = field(2);
    // When the field is not a number, from_chars leaves delayMs at its default of 0.
    std::from_chars(delay.data(), delay.data() + delay.size(), rule.delayMs);
    rule.pattern = field(3);
    rule.reply = QuickSendData::fromStoredFields(fields, 4);
    // A row this version cannot use never answers by surprise.
    if (!rule.fault().empty()) rule.on = false;
    return rule;
}
