/*
 * Joins string fields into one text with '|' between them, and splits that text back into fields.
 * In each field, '%', '|', control bytes and 0x7F become '%' followed by two uppercase hex digits,
 * so a bar in the text always separates fields. For example, {"a|b", "c"} becomes "a%7Cb|c", and
 * split gives back both fields.
 */
#include "bench/automation/StoredFields.h"

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::string decoded(std::string_view field) {
    std::string text;
    for (std::size_t i = 0; i < field.size(); ++i) {
        // Both digit positions must exist. A '%' without two valid hex digits after it stays a
        // literal character.
        if (field[i] == '%' && i + 2 < field.size()) {
            const int high = hexValue(field[i + 1]);
            const int low = hexValue(field[i + 2]);
            if (high >= 0 && low >= 0) {
                // "%7C" gives 7 * 16 + 12 = 124, which is '|'.
                text += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        text += field[i];
    }
    return text;
}

} // namespace

std::string StoredFields::join(const std::vector<std::string>& fields) {
    static constexpr char Digits[] = "0123456789ABCDEF";
    std::string stored;
    for (std::size_t f = 0; f < fields.size(); ++f) {
        // Empty fields keep their bars: {"a", "", "b"} becomes "a||b".
        if (f > 0) stored += '|';
        for (const char c : fields[f]) {
            const auto byte = static_cast<unsigned char>(c);
            // The unsigned byte lets bytes from 0x80 upward pass through unescaped.
            if (c == '%' || c == '|' || byte < 0x20 || byte == 0x7F) {
                stored += '%';
                stored += Digits[byte >> 4];
                stored += Digits[byte & 0x0F];
            } else {
                stored += c;
            }
        }
    }
    return stored;
}

std::vector<std::string> StoredFields::split(std::string_view stored) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    while (true) {
        const std::size_t bar = stored.find('|', start);
        // With bar at npos, substr clamps the length, so the last field takes the rest. An empty
        // text gives one empty field.
        fields.push_back(decoded(stored.substr(start, bar - start)));
        if (bar == std::string_view::npos) return fields;
        start = bar + 1;
    }
}
