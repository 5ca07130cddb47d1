#pragma once

// The switches every program answers before anything else starts (no display, no settings
// read, nothing saved): --help or -h prints the usage on standard output, --version the name
// and version; a word beginning with "--" that the program does not know is an error, never
// taken for a file name.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

struct ProgramUsage {
    std::string name;
    std::string version;
    std::string text;                  // the whole usage text, ending with a newline
    std::vector<std::string> switches; // the program's own "--" switches, left to it
};

// The exit status to end with now (0 after help or version, 2 after an unknown switch, the
// usage then going to `err`), or nothing when the program goes on.
std::optional<int> answerCommonSwitches(const std::vector<std::string>& arguments,
                                        const ProgramUsage& usage, std::FILE* out = stdout,
                                        std::FILE* err = stderr);

// argv without the program's own name.
std::vector<std::string> programArguments(int argc, char** argv);
