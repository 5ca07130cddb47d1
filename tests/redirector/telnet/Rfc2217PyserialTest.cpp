/*
 * Runs pyserial's own RFC 2217 client against the server over a pseudo-terminal, then checks from
 * the server's side what reached the line and the terminal. The script asserts each echo and
 * answer itself and prints "done". The C++ side compares the bytes the line received, the rates
 * the terminal held, its stop bits and flow control, and the last DTR and RTS values set.
 */
#include "tests/bench/serial/FakeModemLines.h"
#include "tests/redirector/telnet/LoopbackComPortServer.h"
#include "tests/redirector/telnet/PythonScript.h"

#include <gtest/gtest.h>

#include <string>
#include <termios.h>

namespace {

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

TEST(Rfc2217Pyserial, PyserialsClientDrivesAPseudoTerminalThroughTheServer) {
    if (!PythonScript::pyserialInstalled())
        GTEST_SKIP() << "needs pyserial for /usr/bin/python3 (python3-serial)";
    FakeModemLines lines;
    LoopbackComPortServer server(lines);
    ASSERT_TRUE(server.isValid());

    PythonScript client(ClientScript, {std::to_string(server.port())});
    // Standard error shares the pipe, so a Python traceback would also show up in the output
    // compared below.
    ASSERT_EQ(client.wait(60000), 0) << client.output();
    EXPECT_EQ(client.output(), "done\n");

    std::string everyByte;
    for (int i = 0; i < 256 * 16; ++i)
        everyByte.push_back(static_cast<char>(i % 256));
    // 4096 bytes, matching the script's bytes(range(256)) * 16, each reaching the line once and
    // unchanged.
    EXPECT_EQ(server.lineReceived(), everyByte);
    // The starting 9600 is not recorded, but the final 9600 is, because it follows 1000000.
    EXPECT_EQ(server.ratesHeld(), (std::vector<int>{115200, 230400, 1000000, 9600}));
    termios held{};
    // Two stop bits and rtscts are read back from the terminal itself.
    ASSERT_EQ(::tcgetattr(server.slave(), &held), 0);
    EXPECT_TRUE(held.c_cflag & CSTOPB);
    EXPECT_TRUE(held.c_cflag & CRTSCTS);
    // The last values set for DTR and RTS are 0, from port.dtr = False and port.rts = False.
    EXPECT_EQ(lines.lastSet(TIOCM_DTR), 0);
    EXPECT_EQ(lines.lastSet(TIOCM_RTS), 0);
}

} // namespace
