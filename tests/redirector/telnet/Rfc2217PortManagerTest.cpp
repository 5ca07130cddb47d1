/*
 * Checks the Com Port Control client against pyserial's device server, run as a Python script over
 * an echoing loop port. ClientConnection owns the TCP socket and pumps both ways: the client's
 * queued commands and encoded data go out, and arrivals are decoded into data until a condition
 * holds. The test sets the line before start, waits for the option to be agreed, sends every byte
 * value and expects it back unchanged. It then changes the rate, closes the connection and
 * compares the settings the script prints.
 */
#include "redirector/telnet/ComPortClient.h"
#include "tests/redirector/telnet/PyserialDeviceServer.h"
#include "tests/redirector/telnet/PythonScript.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <functional>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {


// One TCP connection driven through the client: what it has to send goes out, what arrives
// is decoded into `data`.
class ClientConnection {
public:
    ClientConnection(ComPortClient& client, std::uint16_t port) : m_client(client) {
        // A blocking socket, so connect finishes here and send waits for room.
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // On failure the descriptor is -1, and isOpen reports false.
        if (::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~ClientConnection() { close(); }

    bool isOpen() const { return m_fd >= 0; }
    void close() {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = -1;
    }

    // Sends `bytes` as data and carries the exchange on until `done` holds or 10 s passed.
    bool exchangeUntil(const std::function<bool()>& done, const std::string& bytes = {}) {
        std::string wire;
        // encode escapes the data for Telnet before anything is sent.
        m_client.telnet().encode(bytes, wire);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            // Picks up whatever the client queued since the last pass, such as its line settings
            // or answers to what decode just read.
            wire += m_client.telnet().takeCommands();
            if (!wire.empty()) {
                const ssize_t n = ::send(m_fd, wire.data(), wire.size(), MSG_NOSIGNAL);
                if (n < 0) return false;
                wire.erase(0, static_cast<std::size_t>(n));
            }
            // done is checked only once everything has been sent, so an exchange never ends with
            // bytes still unsent.
            if (wire.empty() && done()) return true;
            pollfd ready{m_fd, POLLIN, 0};
            // Waiting 20 ms at a time keeps the loop checking the deadline and the client's queue.
            if (::poll(&ready, 1, 20) <= 0) continue;
            char buffer[4096];
            const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
            // An error, or the server closing, ends the exchange as a failure.
            if (n <= 0) return false;
            m_client.telnet().decode({buffer, static_cast<std::size_t>(n)}, data);
        }
        return false;
    }

    std::string data;

private:
    ComPortClient& m_client;
    int m_fd = -1;
};

TEST(Rfc2217PortManager, TheClientSetsARemotePortAndItsDataPassesExactly) {
    if (!PythonScript::pyserialInstalled())
        GTEST_SKIP() << "needs pyserial for /usr/bin/python3 (python3-serial)";
    PythonScript server(PyserialDeviceServerScript, {});
    // The script's first line is the port number it listens on.
    const std::optional<std::string> port = server.readLine(20000);
    ASSERT_TRUE(port) << server.output();

    ComPortClient client;
    std::vector<std::string> refusals;
    client.setRefusalHandler([&](const std::string& text) { refusals.push_back(text); });
    SerialLineSettings line;
    line.baudRate = 115200;
    line.dataBits = 7;
    line.parity = SerialParity::Odd;
    line.stopBits = SerialStopBits::Two;
    line.rtsCts = true;
    // Given before start; the settings line the script prints at the end shows whether each one
    // arrived.
    client.setLineSettings(line);
    client.start();
    ClientConnection connection(client, static_cast<std::uint16_t>(std::stoi(*port)));
    ASSERT_TRUE(connection.isOpen());
    ASSERT_TRUE(connection.exchangeUntil([&] { return client.active(); })) << server.output();

    std::string everyByte;
    // 2048 bytes, every value eight times, 0xff included, which has to be doubled on the way out
    // and undoubled on the way back.
    for (int i = 0; i < 256 * 8; ++i)
        everyByte.push_back(static_cast<char>(i % 256));
    ASSERT_TRUE(connection.exchangeUntil([&] { return connection.data.size() >= everyByte.size(); },
                                         everyByte));
    EXPECT_EQ(connection.data, everyByte);

    // An application's later change reaches the remote port as well. The server answers a
    // request before it echoes the data after it, so once the echo is back the answer is in.
    line.baudRate = 57600;
    client.setLineSettings(line);
    connection.data.clear();
    ASSERT_TRUE(connection.exchangeUntil([&] { return connection.data == "x"; }, "x"));
    // Closing makes the script's recv return nothing, so it leaves its loop and prints the
    // settings its port ended with.
    connection.close();
    ASSERT_EQ(server.wait(20000), 0) << server.output();
    // The port number line was already read above, so this is the settings line; the pipe has
    // already ended, so 0 ms is enough.
    EXPECT_EQ(server.readLine(0), "baud=57600 size=7 parity=O stop=2 rtscts=True");
    // gtest builds the message only when the expectation fails, so front is read only when a
    // refusal exists.
    EXPECT_TRUE(refusals.empty()) << refusals.front();
}

} // namespace
