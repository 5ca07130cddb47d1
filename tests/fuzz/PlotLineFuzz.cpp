// The plot's reading of received text, on any bytes: whatever the chunks, the same lines and
// values come out; every value is finite and named; the store never passes its bounds.

#include "bench/plot/PlotLineAssembler.h"
#include "bench/plot/PlotLineParser.h"
#include "bench/plot/PlotModel.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

// Feeds the text to a fresh assembler in two pieces split at cut, then a lone "\n" that ends any
// trailing text left without a line end, and collects each line handed to the callback; with cut
// equal to the size the second piece is empty, which gives the one-read result.
std::vector<std::string> linesOf(std::string_view text, std::size_t cut) {
    PlotLineAssembler assembler;
    std::vector<std::string> lines;
    const auto keep = [&](std::string_view line) { lines.emplace_back(line); };
    assembler.feed(text.substr(0, cut), keep);
    assembler.feed(text.substr(cut), keep);
    assembler.feed("\n", keep);
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> whole = linesOf(text, size);
    // Cuts at a half and at a third must give the same lines as one read, so a line split across
    // two feeds is neither lost nor broken in two.
    check(linesOf(text, size / 2) == whole);
    check(linesOf(text, size / 3) == whole);

    PlotModel model;
    model.setCapacity(4);
    double seconds = 0;
    for (const std::string& line : whole) {
        check(!line.empty() && line.size() <= PlotLineAssembler::MaxLineBytes);
        const std::vector<PlotValue> values = PlotLineParser::parse(line);
        for (const PlotValue& value : values)
            check(std::isfinite(value.value) && !value.series.empty());
        // Each line is stamped one millisecond after the previous one: 0.001, 0.002 and so on.
        model.addLine(values, seconds += 0.001);
    }
    check(model.series().size() <= PlotModel::MaxSeries);
    for (const PlotSeries& series : model.series())
        check(series.points.size() <= model.capacity());
    check(!model.toCsv().empty());
    return 0;
}
