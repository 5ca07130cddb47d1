#pragma once

// Cuts received text into lines for the plot: chunks arrive cut anywhere, so the unfinished
// end of one chunk is kept until the rest of its line arrives. CR, LF and CR LF each end a line;
// empty lines are skipped. A line that grows past MaxLineBytes without an end is no line of
// numbers: it is dropped up to its end and counted, so that endless text cannot fill the memory.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

class PlotLineAssembler {
public:
    static constexpr std::size_t MaxLineBytes = 16 * 1024;

    // Calls `onLine` for every line that `bytes` completes, in order.
    void feed(std::string_view bytes, const std::function<void(std::string_view)>& onLine);
    // Forgets the unfinished line.
    void reset();

    std::size_t droppedLines() const { return m_droppedLines; }

private:
    std::string m_tail;
    bool m_skipping = false; // inside a line too long to keep, up to its end
    std::size_t m_droppedLines = 0;
};
