#include "tests/bench/serial/FakeModemLines.h"
#include "tests/redirector/telnet/LoopbackComPortServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

const char* const Python = "/usr/bin/python3";

// pyserial's own client: every byte value both ways through a device that echoes, then
// the settings and lines a program changes, each answer checked by pyserial itself.
const char* const ClientScript = R"(
import sys, serial
port = serial.serial_for_url("rfc2217://127.0.0.1:" + sys.argv[1], baudrate=9600, timeout=5)
data = bytes(range(256)) * 16
port.write(data)
echo = port.read(len(data))
assert echo == data, "echo differs: %d of %d bytes back" % (len(echo), len(data))
for rate in (115200, 230400, 1000000, 9600):
    port.baudrate = rate
port.stopbits = serial.STOPBITS_TWO
port.rtscts = True
port.bytesize = serial.SEVENBITS
port.parity = serial.PARITY_MARK
port.dtr = False
port.rts = False
port.break_condition = True
port.break_condition = False
port.reset_input_buffer()
port.reset_output_buffer()
assert not port.cts and not port.cd, "a pseudo-terminal has no modem lines"
port.close()
print("done")
)";

struct ScriptRun {
    int status = -1;
    std::string output;
};

// Runs the script with a bound on its time; its output and error text together.
ScriptRun runPython(const std::string& script, const std::string& argument, int timeoutSeconds) {
    char folder[] = "/tmp/rfc2217-test-XXXXXX";
    if (!::mkdtemp(folder)) return {};
    const std::string outputPath = std::string(folder) + "/output";
    const pid_t child = ::fork();
    if (child == 0) {
        const int out = ::creat(outputPath.c_str(), 0600);
        ::dup2(out, STDOUT_FILENO);
        ::dup2(out, STDERR_FILENO);
        ::execl(Python, Python, "-c", script.c_str(), argument.c_str(), nullptr);
        ::_exit(127);
    }
    ScriptRun run;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    while (::waitpid(child, &run.status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &run.status, 0);
            run.output = "(killed after " + std::to_string(timeoutSeconds) + " s) ";
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::ifstream file(outputPath);
    std::stringstream text;
    text << file.rdbuf();
    run.output += text.str();
    std::remove(outputPath.c_str());
    ::rmdir(folder);
    return run;
}

bool pyserialInstalled() {
    if (::access(Python, X_OK) != 0) return false;
    const ScriptRun probe = runPython("import serial.rfc2217", "", 20);
    return WIFEXITED(probe.status) && WEXITSTATUS(probe.status) == 0;
}

TEST(Rfc2217Pyserial, PyserialsClientDrivesAPseudoTerminalThroughTheServer) {
    if (!pyserialInstalled())
        GTEST_SKIP() << "needs pyserial for /usr/bin/python3 (python3-serial)";
    FakeModemLines lines;
    LoopbackComPortServer server(lines);
    ASSERT_TRUE(server.isValid());

    const ScriptRun run = runPython(ClientScript, std::to_string(server.port()), 60);
    ASSERT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.output;
    EXPECT_EQ(run.output, "done\n");

    std::string everyByte;
    for (int i = 0; i < 256 * 16; ++i)
        everyByte.push_back(static_cast<char>(i % 256));
    EXPECT_EQ(server.lineReceived(), everyByte);
    EXPECT_EQ(server.ratesHeld(), (std::vector<int>{115200, 230400, 1000000, 9600}));
    termios held{};
    ASSERT_EQ(::tcgetattr(server.slave(), &held), 0);
    EXPECT_TRUE(held.c_cflag & CSTOPB);
    EXPECT_TRUE(held.c_cflag & CRTSCTS);
    EXPECT_EQ(lines.lastSet(TIOCM_DTR), 0);
    EXPECT_EQ(lines.lastSet(TIOCM_RTS), 0);
}

} // namespace
