/*
 * Scans the arguments twice. First it looks for help or version, which win wherever they appear.
 * Then it looks for "--" words the program does not list, and the first such word ends the program
 * with status 2.
 */
#include "platform/ProgramSwitches.h"

#include <algorithm>

std::optional<int> answerCommonSwitches(const std::vector<std::string>& arguments,
                                        const ProgramUsage& usage, std::FILE* out,
                                        std::FILE* err) {
    for (const std::string& word : arguments) {
        if (word == "--help" || word == "-h") {
            std::fputs(usage.text.c_str(), out);
            return 0;
        }
        if (word == "--version") {
            std::fprintf(out, "%s %s\n", usage.name.c_str(), usage.version.c_str());
            return 0;
        }
    }
    for (const std::string& word : arguments) {
        // Only words starting with "--" are checked, and a bare "--" passes; single-dash words
        // other than -h are left to the program.
        if (word.rfind("--", 0) != 0 || word == "--") continue;
        if (std::find(usage.switches.begin(), usage.switches.end(), word) != usage.switches.end())
            continue;
        std::fprintf(err, "%s: unknown option %s\n", usage.name.c_str(), word.c_str());
        std::fputs(usage.text.c_str(), err);
        return 2;
    }
    return std::nullopt;
}

std::vector<std::string> programArguments(int argc, char** argv) {
    return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>();
}
