#include "bench/plot/PlotLineParser.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// The values of a line as "name=value" words, for a readable table.
std::string describe(const std::vector<PlotValue>& values) {
    std::ostringstream out;
    for (const PlotValue& v : values)
        out << (out.tellp() > 0 ? " " : "") << v.series << '=' << v.value;
    return out.str();
}

struct Case {
    const char* line;
    const char* values;
};

class PlotLineParserTable : public ::testing::TestWithParam<Case> {};

TEST_P(PlotLineParserTable, ReadsTheNumbersOfTheLine) {
    EXPECT_EQ(describe(PlotLineParser::parse(GetParam().line)), GetParam().values)
        << "line: \"" << GetParam().line << '"';
}

INSTANTIATE_TEST_SUITE_P(
    Lines, PlotLineParserTable,
    ::testing::Values(
        // Separators: comma, semicolon, blanks and tabs; runs of blanks are one separator.
        Case{"1.5,2,-3", "column 1=1.5 column 2=2 column 3=-3"},
        Case{"1.5 2\t-3", "column 1=1.5 column 2=2 column 3=-3"},
        Case{"  1 ,  2 ;3  ", "column 1=1 column 2=2 column 3=3"},
        Case{"+1.5e3 .5 -.25 5.", "column 1=1500 column 2=0.5 column 3=-0.25 column 4=5"},
        // An empty or unreadable field keeps its column, so the next one stays on its series.
        Case{"1,,3", "column 1=1 column 3=3"}, Case{"1,x,3", "column 1=1 column 3=3"},
        Case{",7", "column 2=7"},
        // Bad numbers are ignored; NaN, infinities and overflow are refused.
        Case{"21C 0x1F 1e 1_0 - + +-3 --1 1e5x", ""},
        Case{"nan inf -inf INF NaN infinity 1e999 -1e999", ""},
        Case{"1 nan 3", "column 1=1 column 3=3"}, Case{"", ""}, Case{"hello world", ""},
        // Labels, with ':' or '=' and blanks around the mark.
        Case{"temp:21.5 hum=40", "temp=21.5 hum=40"},
        Case{"temp: 21.5, hum = 40", "temp=21.5 hum=40"}, Case{"a_1.x-y=2", "a_1.x-y=2"},
        Case{"t=nan u=inf v=3", "v=3"}, Case{"temp=warm hum=40", "hum=40"},
        // Mixed lines: the labelled values only; a repeated name keeps its first value.
        Case{"#12 temp=21.5 7", "temp=21.5"}, Case{"a=1 a=2 b=3", "a=1 b=3"},
        // Not labels: a name must start with a letter or '_'.
        Case{"12:30:05 4", "column 2=4"}, Case{"1=2 3", "column 2=3"}));

TEST(PlotLineParser, TakesUtf8NamesAndRefusesOverlongOnes) {
    EXPECT_EQ(describe(PlotLineParser::parse("température=21")), "température=21");
    const std::string longName(65, 'n');
    EXPECT_EQ(describe(PlotLineParser::parse(longName + "=1 2")), "column 2=2");
}

} // namespace
