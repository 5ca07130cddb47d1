#pragma once

// The asking side of the status socket: one request, one answer, then the connection ends.
// Every wait is bounded. Qt-free.

#include <string>

struct StatusAnswer {
    // 0 answered, 3 no running copy listens there, 1 anything else (the reason in `error`).
    int status = 1;
    std::string text;
    std::string error;
};

StatusAnswer queryStatus(const std::string& socketPath, const std::string& request,
                         int timeoutMs = 5000);
