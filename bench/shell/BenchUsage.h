#pragma once

#include "platform/ProgramSwitches.h"

// tavrin's command line: its usage text and its own switches.
ProgramUsage benchUsage();
