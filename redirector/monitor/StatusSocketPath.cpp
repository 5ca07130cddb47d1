/*
 * Picks the Unix socket path for status requests. The service always uses a fixed path. A user's
 * copy uses XDG_RUNTIME_DIR only when that names an existing directory, and otherwise a file in
 * TMPDIR or /tmp carrying the real user ID. statusSocketToServe prefers the first folder that
 * systemd lists in RUNTIME_DIRECTORY.
 */
#include "redirector/monitor/StatusSocketPath.h"

#include <cstdlib>

#include <sys/stat.h>
#include <unistd.h>

std::string statusSocketPath(bool service) {
    if (service) return "/run/norvex/norvex.sock";
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat folder {};
    if (runtime && *runtime && ::stat(runtime, &folder) == 0 && S_ISDIR(folder.st_mode))
        return std::string(runtime) + "/norvex.sock";
    const char* temp = std::getenv("TMPDIR");
    return std::string(temp && *temp ? temp : "/tmp") + "/norvex-" + std::to_string(::getuid()) +
           ".sock";
}

std::string statusSocketToServe() {
    const char* service = std::getenv("RUNTIME_DIRECTORY");
    // systemd may list several folders, separated by colons: the first is ours.
    if (service && *service)
        return std::string(service).substr(0, std::string(service).find(':')) + "/norvex.sock";
    return statusSocketPath(false);
}
