/*
 * Keeps one cursor, m_pos, into the line view. Each token read updates m_lastEnd, and the first
 * token also sets m_first. wordsRead gives back the slice between those two, so a trailing comment
 * or blanks never show in it.
 */
#include "bench/automation/SequenceLineReader.h"

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

} // namespace

void SequenceLineReader::skipBlanks() {
    while (m_pos < m_line.size() && isBlank(m_line[m_pos]))
        ++m_pos;
}

bool SequenceLineReader::atEnd() {
    skipBlanks();
    // A "#" counts only where a token would start; word also stops at one, so "ab#c" gives "ab"
    // and then the end.
    return m_pos >= m_line.size() || m_line[m_pos] == '#';
}

char SequenceLineReader::peek() {
    return atEnd() ? '\0' : m_line[m_pos];
}

void SequenceLineReader::startToken() {
    // Only the first token read sets m_first.
    if (m_first == std::string_view::npos) m_first = m_pos;
}

std::string_view SequenceLineReader::word() {
    if (atEnd()) return {};
    startToken();
    const std::size_t start = m_pos;
    while (m_pos < m_line.size() && !isBlank(m_line[m_pos]) && m_line[m_pos] != '#')
        ++m_pos;
    m_lastEnd = m_pos;
    return m_line.substr(start, m_pos - start);
}

std::optional<std::string_view> SequenceLineReader::delimited(char delimiter) {
    if (peek() != delimiter) return std::nullopt;
    startToken();
    const std::size_t start = ++m_pos;
    while (m_pos < m_line.size() && m_line[m_pos] != delimiter) {
        // A backslash skips the next character, so "\"" does not close the text; the backslash
        // itself stays in the returned view.
        if (m_line[m_pos] == '\\') ++m_pos;
        ++m_pos;
    }
    if (m_pos >= m_line.size()) {
        // A backslash as the last character can carry the cursor past the end; clamping keeps
        // later reads at the end.
        m_pos = m_line.size();
        return std::nullopt;
    }
    const std::size_t end = m_pos++;
    // The closing delimiter is included in wordsRead.
    m_lastEnd = m_pos;
    return m_line.substr(start, end - start);
}

std::string_view SequenceLineReader::wordsRead() const {
    if (m_first == std::string_view::npos) return {};
    return m_line.substr(m_first, m_lastEnd - m_first);
}
