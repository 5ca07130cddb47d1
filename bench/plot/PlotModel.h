#pragma once

// What the plot holds: per series the newest points, each a time (seconds since the first point
// after the plot started or was cleared) and a value. Free of Qt; the window draws from it.
// Series keep the order in which they first appeared. Not thread-safe: the GUI thread owns it.

#include "bench/plot/PlotLineParser.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

struct PlotPoint {
    double seconds = 0;
    double value = 0;
    std::uint64_t line = 0; // the received line it came from: values of one line share a row
};

struct PlotSeries {
    std::string name;
    std::deque<PlotPoint> points; // oldest first, times never decrease
};

class PlotModel {
public:
    static constexpr std::size_t DefaultCapacity = 1000;
    static constexpr std::size_t MaxCapacity = 100'000;
    // More series than a legend can show are refused (and counted), so that a device printing
    // ever new names cannot exhaust the memory.
    static constexpr std::size_t MaxSeries = 32;

    // Points kept per series, 1 to MaxCapacity; the oldest beyond it go at once.
    void setCapacity(std::size_t capacity);
    std::size_t capacity() const { return m_capacity; }

    // The values of one line that arrived at `arrivalSeconds` of a steady clock. A time before
    // the previous line's counts as that line's time, so the time axis never runs back.
    void addLine(const std::vector<PlotValue>& values, double arrivalSeconds);
    // Forgets every point and series; the next point starts the time axis again at 0.
    void clear();

    const std::vector<PlotSeries>& series() const { return m_series; }
    bool isEmpty() const { return m_series.empty(); }
    // Values left out since the last clear because their series would pass MaxSeries.
    std::size_t refusedValues() const { return m_refusedValues; }

    // Everything held as CSV (RFC 4180): a header "time_s" and the series names, then one row a
    // received line, oldest first, with an empty cell where a series had no value in that line.
    // Values are written exactly (shortest text that reads back the same double), times in
    // milliseconds' precision. Lines end in CR LF.
    std::string toCsv() const;

private:
    PlotSeries* seriesNamed(const std::string& name);

    std::vector<PlotSeries> m_series;
    std::unordered_map<std::string, std::size_t> m_index; // name -> position in m_series
    std::size_t m_capacity = DefaultCapacity;
    bool m_started = false;
    double m_origin = 0;
    double m_lastSeconds = 0;
    std::uint64_t m_lines = 0;
    std::size_t m_refusedValues = 0;
};
