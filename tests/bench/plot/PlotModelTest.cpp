/*
 * Checks PlotModel, which keeps a bounded list of points per series named in the lines it is
 * given. addLine takes a line's values and a timestamp in seconds; the first point ever sets time
 * zero and later points are stored relative to it. setCapacity bounds each series, MaxSeries
 * bounds how many series exist, clear empties everything and restarts time, and toCsv writes one
 * row per line still held.
 */
#include "bench/plot/PlotModel.h"

#include <gtest/gtest.h>

namespace {

// Turns a braced list into the vector addLine takes.
std::vector<PlotValue> line(std::initializer_list<PlotValue> values) {
    return values;
}

// Capacity 3 keeps a's values 7 to 9; times count from the first line at 100, so the oldest kept
// point is 107 - 100 = 7 s and c's point at 111 is 11 s.
TEST(PlotModel, KeepsTheNewestPointsOfEachSeries) {
    PlotModel model;
    model.setCapacity(3);
    for (int i = 0; i < 10; ++i)
        model.addLine(line({{"a", double(i)}, {"b", -double(i)}}), 100 + i);
    model.addLine(line({{"c", 1}}), 111);
    ASSERT_EQ(model.series().size(), 3u);
    const auto& a = model.series()[0].points;
    ASSERT_EQ(a.size(), 3u);
    EXPECT_EQ(a.front().value, 7);
    EXPECT_EQ(a.back().value, 9);
    // Time counts from the first point.
    EXPECT_EQ(a.front().seconds, 7);
    EXPECT_EQ(model.series()[2].points.front().seconds, 11);

    model.setCapacity(1); // shrinking drops the oldest at once
    EXPECT_EQ(model.series()[1].points.size(), 1u);
    EXPECT_EQ(model.series()[1].points.front().value, -9);
}

TEST(PlotModel, ClearRestartsTheTimeAxisAndTimeNeverRunsBack) {
    PlotModel model;
    model.addLine(line({{"a", 1}}), 50);
    // The point gets 0 s, the time before it, rather than -0.5 s.
    model.addLine(line({{"a", 2}}), 49.5); // stamped earlier than the line before it
    EXPECT_EQ(model.series()[0].points.back().seconds, 0);
    model.clear();
    EXPECT_TRUE(model.isEmpty());
    model.addLine(line({{"b", 3}}), 80);
    ASSERT_EQ(model.series().size(), 1u);
    EXPECT_EQ(model.series()[0].name, "b");
    EXPECT_EQ(model.series()[0].points.front().seconds, 0);
}

// Every line adds a new name and "s0"; the five names past MaxSeries are refused, while s0 gets a
// point from each line plus a second one from the first line, where it appears twice.
TEST(PlotModel, RefusesSeriesBeyondTheLimitAndCountsTheirValues) {
    PlotModel model;
    for (std::size_t i = 0; i < PlotModel::MaxSeries + 5; ++i)
        model.addLine(line({{"s" + std::to_string(i), 1}, {"s0", 2}}), 0);
    EXPECT_EQ(model.series().size(), PlotModel::MaxSeries);
    EXPECT_EQ(model.refusedValues(), 5u);
    EXPECT_EQ(model.series()[0].points.size(), PlotModel::MaxSeries + 5 + 1);
}

// The dropped point at 10 s still sets time zero, so later rows read 0.250 and on; a series
// missing from a line leaves an empty cell, and values print with as many digits as needed to read
// back exactly.
TEST(PlotModel, CsvHasOneRowALineWithGapsAndExactValues) {
    PlotModel model;
    model.setCapacity(2);
    model.addLine(line({{"temp", 99}}), 10); // pushed out of temp by the capacity
    model.addLine(line({{"temp", 21.5}}), 10.25);
    model.addLine(line({{"hum", 0.1}}), 10.5);
    model.addLine(line({{"temp", -1e-7}, {"hum", 1.0 / 3}}), 11);
    EXPECT_EQ(model.toCsv(), "time_s,temp,hum\r\n"
                             "0.250,21.5,\r\n"
                             "0.500,,0.1\r\n"
                             "1.000,-1e-07,0.3333333333333333\r\n");
    model.clear();
    // After clear only the time column's header is left.
    EXPECT_EQ(model.toCsv(), "time_s\r\n");
}

} // namespace
