/*
 * Turns one line of text into named values. Fields are cut at commas and semicolons, then at
 * blanks, and the words of "name : value" are joined again. If any field carries a valid label,
 * only labelled values count, the first of each name winning. Otherwise each field that reads as a
 * whole number becomes "column N", by its position counted from 1.
 */
#include "bench/plot/PlotLineParser.h"

#include <charconv>
#include <cmath>

namespace {

// A longer name makes its field unlabelled.
constexpr std::size_t MaxLabelLength = 64;

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
}
bool isFieldEnd(char c) {
    return c == ',' || c == ';';
}
bool isLabelMark(char c) {
    return c == ':' || c == '=';
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isNameStart(char c) {
    const auto u = static_cast<unsigned char>(c);
    // Any byte from 0x80 up is accepted, so names in UTF-8 pass without decoding.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || u >= 0x80;
}

bool isName(std::string_view name) {
    if (name.empty() || name.size() > MaxLabelLength || !isNameStart(name.front())) return false;
    for (char c : name)
        if (!isNameStart(c) && !isDigit(c) && c != '.' && c != '-') return false;
    return true;
}

// The words of one comma-separated segment, with "name", ":" and "value" put back together.
std::vector<std::string> segmentFields(std::string_view segment) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < segment.size()) {
        while (i < segment.size() && isBlank(segment[i]))
            ++i;
        const std::size_t start = i;
        while (i < segment.size() && !isBlank(segment[i]))
            ++i;
        if (i > start) words.push_back(segment.substr(start, i - start));
    }
    std::vector<std::string> fields;
    for (std::size_t w = 0; w < words.size(); ++w) {
        std::string field(words[w]);
        // Joins while the field ends with a mark or the next word starts with one: "a", ":", "1"
        // gives "a:", then "a:1"; "1" "2" stay apart.
        while (w + 1 < words.size() &&
               (isLabelMark(field.back()) || isLabelMark(words[w + 1].front())))
            field += words[++w];
        fields.push_back(std::move(field));
    }
    return fields;
}

// "name:value" split at its first ':' or '='; false when the field has no valid name.
bool splitLabel(std::string_view field, std::string_view& name, std::string_view& value) {
    // The first mark splits: "t=1:2" gives name "t" and value "1:2", which then fails as a number.
    const std::size_t mark = field.find_first_of(":=");
    if (mark == std::string_view::npos || !isName(field.substr(0, mark))) return false;
    name = field.substr(0, mark);
    value = field.substr(mark + 1);
    return true;
}

} // namespace

bool PlotLineParser::readNumber(std::string_view text, double& value) {
    // from_chars takes no '+' and no hexadecimal without being asked, but does take "inf" and
    // "nan": refused below together with overflow.
    if (text.size() > 1 && text.front() == '+' && text[1] != '-') text.remove_prefix(1);
    if (text.empty() || !(isDigit(text.front()) || text.front() == '-' || text.front() == '.'))
        return false;
    // Refuses "-" alone and things like "-e5", which are no numbers.
    if (text.front() == '-' && (text.size() < 2 || !(isDigit(text[1]) || text[1] == '.')))
        return false;
    double parsed = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, parsed);
    // Any text left over, as in "1.5x", refuses the whole field.
    if (error != std::errc() || stop != end || !std::isfinite(parsed)) return false;
    value = parsed;
    return true;
}

std::string PlotLineParser::columnName(int column) {
    return "column " + std::to_string(column);
}

std::vector<PlotValue> PlotLineParser::parse(std::string_view line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= line.size(); ++i) {
        if (i < line.size() && !isFieldEnd(line[i])) continue;
        std::vector<std::string> words = segmentFields(line.substr(start, i - start));
        // "1,,3" gives the fields "1", "" and "3", so 3 stays in column 3.
        if (words.empty())
            fields.emplace_back(); // an empty field between two commas still takes its column
        for (std::string& word : words)
            fields.push_back(std::move(word));
        start = i + 1;
    }

    std::vector<PlotValue> values;
    bool labelled = false;
    for (const std::string& field : fields) {
        std::string_view name;
        std::string_view text;
        // A label whose value is no number still marks the line as labelled: "a:x, 5" yields
        // nothing.
        if (!splitLabel(field, name, text)) continue;
        labelled = true;
        double value = 0;
        if (!readNumber(text, value)) continue;
        bool seen = false;
        for (const PlotValue& earlier : values)
            seen = seen || earlier.series == name;
        if (!seen) values.push_back({std::string(name), value});
    }
    if (labelled) return values;

    // Words split by blanks count as columns too: "1 2,3" yields columns 1, 2 and 3.
    for (std::size_t column = 0; column < fields.size(); ++column) {
        double value = 0;
        if (readNumber(fields[column], value))
            values.push_back({columnName(static_cast<int>(column) + 1), value});
    }
    return values;
}
