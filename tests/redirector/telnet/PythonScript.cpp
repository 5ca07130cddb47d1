/*
 * Runs a Python script in a child process with its standard output and error joined on one pipe,
 * keeps everything it printed, and hands that out line by line. readMore is the only reader of the
 * pipe: readLine and wait both call it with the time left before their deadline, and it closes the
 * pipe at end of file. wait reaps the child, and the destructor kills and reaps a child that is
 * still running.
 */
#include "tests/redirector/telnet/PythonScript.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

int millisecondsUntil(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    // Clamped at 0 because a negative timeout makes poll wait with no limit.
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

} // namespace

bool PythonScript::pyserialInstalled() {
    // Checking first gives false for a missing interpreter without starting a child.
    if (::access(Interpreter, X_OK) != 0) return false;
    PythonScript probe("import serial.rfc2217", {});
    return probe.wait(20000) == 0;
}

PythonScript::PythonScript(const std::string& script, const std::vector<std::string>& arguments) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return;
    // -u stops Python from buffering, so each line arrives as soon as it is printed; the arguments
    // follow as sys.argv[1] onwards. argv is built before the fork, so the child only calls dup2,
    // execv and _exit.
    std::vector<const char*> argv = {Interpreter, "-u", "-c", script.c_str()};
    for (const std::string& argument : arguments)
        argv.push_back(argument.c_str());
    argv.push_back(nullptr);
    m_child = ::fork();
    if (m_child == 0) {
        ::dup2(ends[1], STDOUT_FILENO);
        ::dup2(ends[1], STDERR_FILENO);
        ::execv(Interpreter, const_cast<char* const*>(argv.data()));
        ::_exit(127);
    }
    ::close(ends[1]);
    // The parent's copy of the write end was closed above, so the pipe reaches end of file when
    // the child exits.
    m_pipe = ends[0];
}

PythonScript::~PythonScript() {
    if (m_child > 0) {
        ::kill(m_child, SIGKILL);
        ::waitpid(m_child, nullptr, 0);
    }
    if (m_pipe >= 0) ::close(m_pipe);
}

bool PythonScript::readMore(int timeoutMs) {
    if (m_pipe < 0) return false;
    pollfd ready{m_pipe, POLLIN, 0};
    if (::poll(&ready, 1, timeoutMs) <= 0) return false;
    char buffer[4096];
    const ssize_t n = ::read(m_pipe, buffer, sizeof buffer);
    // At end of file or on an error the pipe is closed, so later calls return false at once.
    if (n <= 0) {
        ::close(m_pipe);
        m_pipe = -1;
        return false;
    }
    m_output.append(buffer, static_cast<std::size_t>(n));
    return true;
}

std::optional<std::string> PythonScript::readLine(int timeoutMs) {
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const std::size_t end = m_output.find('\n', m_lineStart);
        if (end != std::string::npos) {
            std::string line = m_output.substr(m_lineStart, end - m_lineStart);
            // m_lineStart moves past the line while the text stays in m_output for output().
            m_lineStart = end + 1;
            return line;
        }
        // A last line without a line end is never returned.
        if (!readMore(millisecondsUntil(deadline))) return std::nullopt;
    }
}

int PythonScript::wait(int timeoutMs) {
    if (m_child <= 0) return -1;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    // Drains the output until end of file or the deadline, since a child that writes more than the
    // pipe holds blocks until the pipe is read.
    while (readMore(millisecondsUntil(deadline))) {
    }
    int status = 0;
    // Checks for exit every 10 ms until the deadline, then kills and reaps the child.
    while (::waitpid(m_child, &status, WNOHANG) == 0) {
        if (Clock::now() >= deadline) {
            ::kill(m_child, SIGKILL);
            ::waitpid(m_child, &status, 0);
            m_child = -1;
            return -1;
        }
        ::poll(nullptr, 0, 10);
    }
    // Reaped, so the destructor does not kill this child.
    m_child = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
