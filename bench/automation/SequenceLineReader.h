#pragma once

// Reads the words of one line of a test sequence, left to right. Blanks separate words; "#"
// outside a quoted text or a regular expression ends the line. Quoted text and regular
// expressions are read only where a step expects them, so that a device path such as
// /dev/ttyUSB0 stays a plain word. A backslash inside either keeps the next character in it.

#include <optional>
#include <string>
#include <string_view>

class SequenceLineReader {
public:
    explicit SequenceLineReader(std::string_view line) : m_line(line) {}

    // True when nothing but blanks or a comment is left.
    bool atEnd();
    // The next character that is not a blank ('\0' at the end).
    char peek();
    // The next word; empty at the end of the line.
    std::string_view word();
    // What lies between `delimiter` and the next one the backslash does not keep; nothing
    // when the closing one is missing (the reader then stands at the end of the line).
    std::optional<std::string_view> delimited(char delimiter);

    // The line from its first word to the end of the last one read: the step as written.
    std::string_view wordsRead() const;

private:
    void skipBlanks();
    void startToken();

    std::string_view m_line;
    std::size_t m_pos = 0;
    std::size_t m_first = std::string_view::npos;
    std::size_t m_lastEnd = 0;
};
