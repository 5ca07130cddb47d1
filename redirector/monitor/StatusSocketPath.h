#pragma once

#include <string>

// Where the running norvex answers `norvex --status`. The service listens in the runtime folder
// systemd gives it (RUNTIME_DIRECTORY, /run/norvex); `--status --service` asks there. A user's
// copy listens at $XDG_RUNTIME_DIR/norvex.sock (the temporary folder's norvex-UID.sock without
// a runtime folder). Qt-free.
std::string statusSocketPath(bool service);
// The path the running program listens at.
std::string statusSocketToServe();
