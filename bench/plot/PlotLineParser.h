#pragma once

// Numbers a device prints, read from one received text line for the plot. Free of Qt so that
// it can be table-tested and fuzzed alone.
//
// A line is cut into fields: a comma or a semicolon ends a field (so "1,,3" has an empty second
// field), and within those, runs of blanks and tabs separate fields ("1 2\t3", "1, 2, 3").
//
// Labelled fields: "name:value" or "name=value", also with blanks around the ':' or '='
// ("temp: 21.5", "hum = 40"). A name starts with a letter, '_' or a non-ASCII byte (UTF-8
// letters) and goes on with those, digits, '.' and '-', at most 64 bytes; "12:30:05" is not a
// label.
//
// Plain lines (no labelled field): each field is a column named "column N" by its position,
// counting empty and unreadable fields too, so a bad value in one column never shifts the next
// column onto its series.
//
// Mixed lines: a line with at least one labelled field is a labelled line, and its unlabelled
// numbers are left out (they are usually a counter or a unit beside the labelled values, as in
// "#12 temp=21.5"). A name that appears twice in one line keeps its first value.
//
// Values are decimal numbers with an optional sign, fraction and exponent ("-3", "+1.5e3",
// ".5"); the whole field must be the number. Anything else (units such as "21C", hexadecimal,
// text) is ignored, and so are NaN, infinities and numbers out of the double's range, which no
// axis can show.

#include <string>
#include <string_view>
#include <vector>

struct PlotValue {
    std::string series;
    double value = 0;
};

class PlotLineParser {
public:
    // The values of one line (without its line end), in the order they appear.
    static std::vector<PlotValue> parse(std::string_view line);

    // The series name of plain column `column` (1-based).
    static std::string columnName(int column);

    // `text` as a finite decimal number, or false.
    static bool readNumber(std::string_view text, double& value);
};
