/*
 * Keeps the parsed values of each received line per series, trims each series to the capacity, and
 * writes everything held as CSV. addLine finds or creates a series through seriesNamed, which
 * keeps m_index and m_series in step, and stamps each point with a line number so toCsv can put
 * the values of one line back into one row. Times run from the first non-empty line since
 * construction or the last clear, and never decrease.
 */
#include "bench/plot/PlotModel.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <limits>

namespace {

// A header cell is quoted only when it holds a comma, quote, CR or LF, and each quote inside is
// doubled: a"b becomes "a""b".
std::string csvCell(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

// std::to_chars without a precision writes the shortest text that reads back as the same double,
// and 32 bytes hold any double written that way.
void appendNumber(std::string& out, double value) {
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    out.append(text, result.ptr);
}

// Three decimals, so 1.23456 s is written as 1.235; a negative length from snprintf appends
// nothing.
void appendSeconds(std::string& out, double seconds) {
    char text[32];
    const int length = std::snprintf(text, sizeof text, "%.3f", seconds);
    out.append(text, static_cast<std::size_t>(std::max(length, 0)));
}

} // namespace

// Lowering the capacity drops the oldest points at once. 0 is raised to 1, and anything above
// MaxCapacity is capped.
void PlotModel::setCapacity(std::size_t capacity) {
    m_capacity = std::clamp<std::size_t>(capacity, 1, MaxCapacity);
    for (PlotSeries& series : m_series)
        while (series.points.size() > m_capacity)
            series.points.pop_front();
}

// An existing series is returned as it is; a new one is appended, so series keep their first-seen
// order. Once MaxSeries exist, null comes back and the index is left untouched.
PlotSeries* PlotModel::seriesNamed(const std::string& name) {
    if (const auto found = m_index.find(name); found != m_index.end())
        return &m_series[found->second];
    if (m_series.size() >= MaxSeries) return nullptr;
    // The index entry is made before push_back, so size() here is the new series' position.
    m_index.emplace(name, m_series.size());
    m_series.push_back({name, {}});
    return &m_series.back();
}

void PlotModel::addLine(const std::vector<PlotValue>& values, double arrivalSeconds) {
    // An empty line changes nothing, so it neither starts the clock nor takes a line number.
    if (values.empty()) return;
    if (!m_started) {
        m_started = true;
        m_origin = arrivalSeconds;
    }
    // With origin 10.0 and lines arriving at 12.0 and then 11.5, both points get 2.0.
    m_lastSeconds = std::max(m_lastSeconds, arrivalSeconds - m_origin);
    // A line takes a number even when all its values are refused, so line numbers in the series
    // can skip.
    const std::uint64_t line = m_lines++;
    for (const PlotValue& value : values) {
        PlotSeries* series = seriesNamed(value.series);
        if (!series) {
            ++m_refusedValues;
            continue;
        }
        series->points.push_back({m_lastSeconds, value.value, line});
        // At most one point can be over capacity here, because setCapacity already trimmed each
        // series to m_capacity.
        if (series->points.size() > m_capacity) series->points.pop_front();
    }
}

void PlotModel::clear() {
    m_series.clear();
    m_index.clear();
    m_started = false;
    m_origin = 0;
    m_lastSeconds = 0;
    m_lines = 0;
    m_refusedValues = 0;
}

std::string PlotModel::toCsv() const {
    std::string out = "time_s";
    for (const PlotSeries& series : m_series)
        out += ',' + csvCell(series.name);
    out += "\r\n";

    // Merges the series by line: each row is the oldest line still unwritten in any series.
    std::vector<std::size_t> next(m_series.size(), 0);
    for (;;) {
        std::uint64_t line = std::numeric_limits<std::uint64_t>::max();
        double seconds = 0;
        for (std::size_t s = 0; s < m_series.size(); ++s) {
            const auto& points = m_series[s].points;
            if (next[s] < points.size() && points[next[s]].line < line) {
                line = points[next[s]].line;
                seconds = points[next[s]].seconds;
            }
        }
        if (line == std::numeric_limits<std::uint64_t>::max()) return out;
        appendSeconds(out, seconds);
        for (std::size_t s = 0; s < m_series.size(); ++s) {
            out += ',';
            const auto& points = m_series[s].points;
            if (next[s] < points.size() && points[next[s]].line == line)
                appendNumber(out, points[next[s]++].value);
        }
        out += "\r\n";
    }
}
