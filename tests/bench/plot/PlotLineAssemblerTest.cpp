/*
 * Feeds chunks to PlotLineAssembler and collects the lines it calls back with, checking lines cut
 * across chunks and the cap on a line's length.
 */
#include "bench/plot/PlotLineAssembler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The assembler keeps the unfinished tail between calls, so each result depends on earlier feeds
// of the same object.
std::vector<std::string> feedAll(PlotLineAssembler& lines, const std::vector<std::string>& chunks) {
    std::vector<std::string> out;
    for (const std::string& chunk : chunks)
        lines.feed(chunk, [&](std::string_view line) { out.emplace_back(line); });
    return out;
}

TEST(PlotLineAssembler, JoinsLinesCutAcrossChunks) {
    PlotLineAssembler lines;
    // CR, LF and CR LF each end a line once, even split across chunks; "\n\n" after "7" gives an
    // empty line, which is not reported.
    EXPECT_EQ(feedAll(lines, {"1,2", ",3\r", "\n4", "", "5\n6\r7\n\n", "8"}),
              (std::vector<std::string>{"1,2,3", "45", "6", "7"}));
    // The unfinished "8" waits for its end.
    EXPECT_EQ(feedAll(lines, {"9\r\n"}), (std::vector<std::string>{"89"}));
}

TEST(PlotLineAssembler, DropsALineTooLongToKeepAndCountsIt) {
    PlotLineAssembler lines;
    // Each piece is just over half the limit, so the line passes MaxLineBytes on the second and is
    // dropped up to its next end, "tail" included.
    const std::string piece(PlotLineAssembler::MaxLineBytes / 2 + 1, 'x');
    EXPECT_EQ(feedAll(lines, {"1\n", piece, piece, piece, "tail\n2\n"}),
              (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(lines.droppedLines(), 1u);
    // A line of exactly the limit still counts.
    const std::string full(PlotLineAssembler::MaxLineBytes, '3');
    EXPECT_EQ(feedAll(lines, {full.substr(0, 10), full.substr(10) + "\n"}),
              (std::vector<std::string>{full}));
    EXPECT_EQ(lines.droppedLines(), 1u);
}

} // namespace
