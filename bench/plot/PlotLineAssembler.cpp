/*
 * Cuts chunks at every CR or LF and joins each chunk's unfinished end with the start of the next
 * chunk.
 */
#include "bench/plot/PlotLineAssembler.h"

void PlotLineAssembler::feed(std::string_view bytes,
                             const std::function<void(std::string_view)>& onLine) {
    std::size_t start = 0;
    // The pass at i == size handles the piece after the last line end, which is kept as the tail.
    for (std::size_t i = 0; i <= bytes.size(); ++i) {
        const bool end = i < bytes.size() && (bytes[i] == '\r' || bytes[i] == '\n');
        if (i < bytes.size() && !end) continue;
        const std::string_view piece = bytes.substr(start, i - start);
        start = i + 1;
        // Both ends of CR LF cut, so an empty piece appears between them; the empty-line check
        // below drops it.
        if (!m_skipping && m_tail.size() + piece.size() > MaxLineBytes) {
            m_skipping = true;
            m_tail.clear();
            ++m_droppedLines;
        }
        if (!end) { // the unfinished rest of the chunk
            if (!m_skipping) m_tail.append(piece);
            return;
        }
        if (m_skipping) {
            // The end of a dropped line is reached; the next line starts fresh.
            m_skipping = false;
            continue;
        }
        if (m_tail.empty()) {
            if (!piece.empty()) onLine(piece);
            continue;
        }
        m_tail.append(piece);
        onLine(m_tail);
        m_tail.clear();
    }
}

void PlotLineAssembler::reset() {
    m_tail.clear();
    m_skipping = false;
}
