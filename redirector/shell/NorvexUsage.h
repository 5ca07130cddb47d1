#pragma once

// What `norvex --help` prints, and the program's own "--" switches, so that the switches every
// program answers (platform/ProgramSwitches.h) know which words are not unknown.
#include "platform/ProgramSwitches.h"

ProgramUsage norvexUsage();
