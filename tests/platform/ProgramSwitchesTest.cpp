/*
 * Tests `answerCommonSwitches()`, which scans the arguments for help, version and unknown long
 * switches. It writes its answer to the given streams and returns an exit status, or nothing when
 * the program should go on. `run()` captures both streams in temporary files and reads them back.
 * The cases show no status for plain files, single-dash switches, "--" and the usage's own
 * switches. Help and version give 0 with the usage text or "name version". An unknown long option
 * gives 2 and an error, and help anywhere on the line takes precedence.
 */
#include "platform/ProgramSwitches.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

namespace {

struct Outcome {
    std::optional<int> status;
    std::string out;
    std::string err;
};

// Rewinding is needed because the writer leaves the position at the end; bytes are then read one
// by one until EOF.
std::string contents(std::FILE* file) {
    std::rewind(file);
    std::string text;
    for (int c; (c = std::fgetc(file)) != EOF;) text.push_back(static_cast<char>(c));
    return text;
}

Outcome run(const std::vector<std::string>& arguments) {
    // "--own" is declared as the program's own switch, so it and the word after it are not
    // reported as unknown.
    const ProgramUsage usage{"prog", "1.2.3", "Usage: prog [FILE]\n", {"--own"}};
    // fclose as deleter closes each temporary file on return, which also removes it.
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> out(std::tmpfile(), &std::fclose);
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> err(std::tmpfile(), &std::fclose);
    const std::optional<int> status = answerCommonSwitches(arguments, usage, out.get(), err.get());
    return {status, contents(out.get()), contents(err.get())};
}

} // namespace

TEST(ProgramSwitchesTest, AnswersHelpVersionAndUnknownSwitches) {
    struct Case {
        std::vector<std::string> arguments;
        std::optional<int> status;
        std::string out;
        std::string errStart;
    };
    const std::vector<Case> cases = {
        {{}, std::nullopt, "", ""},
        {{"file.vmr"}, std::nullopt, "", ""},
        {{"-I"}, std::nullopt, "", ""},
        {{"--own", "value"}, std::nullopt, "", ""},
        {{"--"}, std::nullopt, "", ""},
        {{"--help"}, 0, "Usage: prog [FILE]\n", ""},
        {{"-h"}, 0, "Usage: prog [FILE]\n", ""},
        {{"file.vmr", "--help"}, 0, "Usage: prog [FILE]\n", ""},
        {{"--version"}, 0, "prog 1.2.3\n", ""},
        // Help wins over a mistake elsewhere on the line: it is what the user asked for.
        {{"--nosuch", "--help"}, 0, "Usage: prog [FILE]\n", ""},
        {{"--nosuch"}, 2, "", "prog: unknown option --nosuch\nUsage: prog [FILE]\n"},
        {{"file.vmr", "--Help"}, 2, "", "prog: unknown option --Help\n"},
    };
    for (const Case& c : cases) {
        const Outcome outcome = run(c.arguments);
        const std::string line = c.arguments.empty() ? "(none)" : c.arguments.front();
        EXPECT_EQ(outcome.status, c.status) << line;
        EXPECT_EQ(outcome.out, c.out) << line;
        // `rfind(x, 0) == 0` is a prefix test; an empty errStart always matches, so those cases
        // leave stderr unchecked.
        EXPECT_EQ(outcome.err.rfind(c.errStart, 0), 0u) << line << ": " << outcome.err;
    }
}
