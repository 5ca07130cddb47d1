#pragma once

// How one run of one step went, as the runner reports it after the step ended.

#include "bench/automation/SequenceStep.h"

#include <cstdint>
#include <string>

struct SequenceStepResult {
    const SequenceStep* step = nullptr;
    bool passed = false;
    std::int64_t ms = 0; // from the step's start to its end
    std::string detail;  // why it failed ("got 41 54 0D" for an expect); empty when it passed

    // "PASS  12 ms  expect "OK"" or "FAIL  1000 ms  expect "OK": got 41 54 0D"
    std::string line() const {
        std::string text =
            (passed ? "PASS  " : "FAIL  ") + std::to_string(ms) + " ms  " + step->words;
        if (!detail.empty()) text += ": " + detail;
        return text;
    }
};
