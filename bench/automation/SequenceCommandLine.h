#pragma once

// tavrin --run FILE [--junit REPORT]: runs a test sequence without a window (no display
// needed), prints one line per step run and the summary "N passed, N failed" last on
// standard output, and ends with 0 when every step passed, 1 when one failed, 2 when the
// file cannot be read or has a fault (reported on standard error with its line, before
// anything is opened) or the report cannot be written.

#include <optional>

// The exit status when the command line asks for a run (the run has happened then), nothing
// when it does not, so that the program starts its window. Decides before any application
// object exists and makes the one it needs.
std::optional<int> runSequenceCommandLine(int& argc, char** argv);
