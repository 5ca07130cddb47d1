/*
 * Turns text typed by a person into bytes, and bytes back into hex text. All three functions are
 * stateless. fromText and fromHex return either the bytes or an error text.
 */
#include "bench/automation/EscapedBytes.h"

namespace {

// Returns -1 for any character that is not a hex digit; callers test for that.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

ParsedBytes refused(std::string reason) {
    return {{}, std::move(reason)};
}

} // namespace

ParsedBytes EscapedBytes::fromText(std::string_view text) {
    ParsedBytes parsed;
    // Each character gives at most one byte, so the text's length is enough capacity.
    parsed.bytes.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\\') {
            parsed.bytes.push_back(static_cast<std::uint8_t>(c));
            continue;
        }
        // The pre-increment moves past the backslash. Reaching the end at that point means the
        // text ended in a lone backslash.
        if (++i == text.size()) return refused("a lone \\ at the end (write \\\\ for one)");
        switch (text[i]) {
        case 'r':
            parsed.bytes.push_back('\r');
            break;
        case 'n':
            parsed.bytes.push_back('\n');
            break;
        case 't':
            parsed.bytes.push_back('\t');
            break;
        case '\\':
            parsed.bytes.push_back('\\');
            break;
        case 'x': {
            // Each digit is checked against the end of the text. For example, text ending in "\x4"
            // names the escape "\x4", because substr stops at the end.
            const int high = i + 1 < text.size() ? hexDigit(text[i + 1]) : -1;
            const int low = i + 2 < text.size() ? hexDigit(text[i + 2]) : -1;
            if (high < 0 || low < 0)
                return refused("\\x needs two hex digits: \\" + std::string(text.substr(i, 3)));
            // Two digits make one byte; for example, "\x0D" gives 0x0D.
            parsed.bytes.push_back(static_cast<std::uint8_t>(high << 4 | low));
            i += 2;
            break;
        }
        default:
            return refused("unknown escape \\" + std::string(1, text[i]) +
                           " (known: \\r \\n \\t \\\\ \\xHH; a quote is \\x22)");
        }
    }
    return parsed;
}

ParsedBytes EscapedBytes::fromHex(std::string_view text) {
    ParsedBytes parsed;
    std::size_t i = 0;
    while (i < text.size()) {
        // Both spaces and tabs separate groups.
        if (isBlank(text[i])) {
            ++i;
            continue;
        }
        const std::size_t start = i;
        while (i < text.size() && !isBlank(text[i]))
            ++i;
        const std::string_view group = text.substr(start, i - start);
        // Stray characters are reported before odd length. "01G" is therefore "not a hex byte",
        // while "012" is "odd number of hex digits".
        for (char c : group)
            if (hexDigit(c) < 0) return refused("not a hex byte: " + std::string(group));
        if (group.size() % 2 != 0)
            return refused("odd number of hex digits: " + std::string(group));
        for (std::size_t k = 0; k < group.size(); k += 2)
            parsed.bytes.push_back(
                static_cast<std::uint8_t>(hexDigit(group[k]) << 4 | hexDigit(group[k + 1])));
    }
    return parsed;
}

std::string EscapedBytes::toHex(std::span<const std::uint8_t> bytes) {
    static constexpr char Digits[] = "0123456789ABCDEF";
    std::string out;
    // Each byte takes at most three characters: two digits and a space. For example, {0x41, 0x0D}
    // gives "41 0D".
    out.reserve(bytes.size() * 3);
    for (std::uint8_t b : bytes) {
        if (!out.empty()) out += ' ';
        out += Digits[b >> 4];
        out += Digits[b & 0xF];
    }
    return out;
}
