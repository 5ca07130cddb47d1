#pragma once

// A Python script run by the system's /usr/bin/python3 (the one Debian's python3-serial
// serves), its output and error text read through one pipe. Every wait is bounded; a script
// still running when the object ends is killed.

#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

class PythonScript {
public:
    static constexpr const char* Interpreter = "/usr/bin/python3";

    // True when the interpreter has pyserial's RFC 2217 module.
    static bool pyserialInstalled();

    PythonScript(const std::string& script, const std::vector<std::string>& arguments);
    ~PythonScript();
    PythonScript(const PythonScript&) = delete;
    PythonScript& operator=(const PythonScript&) = delete;

    // The next line of output without its line end; nothing when the script ended or the
    // time ran out first.
    std::optional<std::string> readLine(int timeoutMs);
    // Waits for the end and reads the rest of the output: the exit code, or -1 when the
    // script was killed at the deadline or died of a signal.
    int wait(int timeoutMs);
    // Everything read so far.
    const std::string& output() const { return m_output; }

private:
    bool readMore(int timeoutMs);

    pid_t m_child = -1;
    int m_pipe = -1;
    std::string m_output;
    std::size_t m_lineStart = 0;
};
