#pragma once

// Reads a test sequence: one step a line, "#" starting a comment outside quoted text and
// regular expressions, repeat ... end nesting. Every line counts for the line numbers, blank
// and comment lines too. The whole file is checked before anything runs: the first fault
// is reported with its line, an unclosed repeat at the repeat's own line. Qt-free and pure;
// any thread may use its own parser.

#include "bench/automation/SequenceStep.h"

#include <functional>
#include <string>
#include <string_view>

struct SequenceParseResult {
    SequenceSteps steps;
    int errorLine = 0; // 0 when the file was read
    std::string error; // the reason, for "FILE:N: reason"

    bool ok() const { return errorLine == 0; }
};

class SequenceParser {
public:
    // Tells why a regular expression cannot be used (empty when it can): the runner's
    // matcher decides, so that what it refuses is a file fault found before the run.
    using PatternCheck = std::function<std::string(const std::string& pattern)>;

    explicit SequenceParser(PatternCheck checkPattern = {});

    SequenceParseResult parse(std::string_view text) const;

    // "FILE:N: reason", the form compilers use, so that editors can jump to the line.
    static std::string describe(const SequenceParseResult& result, std::string_view fileName);

private:
    PatternCheck m_checkPattern;
};
