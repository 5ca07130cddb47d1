// Client admission through a whole server session: who is refused, when, and what is left
// behind (an error-log line, nothing on the serial side).
#include "tests/redirector/session/DataPathTest.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A client of 127.0.0.1:`port` that speaks from `source` (any address of the loopback net).
Endpoint clientFrom(const char* source, std::uint16_t port) {
    // Binding before connect fixes the source address, and the zero port lets the system pick one.
    // Any failure gives a closed Endpoint, which the isOpen checks in the helpers catch.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    ::inet_pton(AF_INET, source, &address.sin_addr);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return Endpoint();
    }
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return Endpoint();
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    return Endpoint(fd);
}

class ClientAdmissionSession : public DataPathTest {
protected:
    void SetUp() override {
        DataPathTest::SetUp();
        // With error logging on, refusals leave a line that expectRefused reads back.
        GlobalSettings::shared().LogErrors = 1;
    }
    // The client was closed before it was taken: its bytes reach nobody, and the log says so.
    void expectRefused(Endpoint& client, const QString& logLine) {
        ASSERT_TRUE(client.isOpen());
        // The result is not checked because the server may already have closed the connection.
        client.send("stranger"); // may already fail: the connection is gone
        EXPECT_TRUE(client.waitForEnd());
        // Nothing reaching the pseudo-terminal shows the refused client's bytes were not
        // forwarded.
        EXPECT_TRUE(staysQuiet(m_device.master));
        ASSERT_FALSE(logLines().isEmpty());
        // Only the given text and the comma and space after it are compared; the rest of the line
        // may be anything.
        EXPECT_TRUE(logLines().last().startsWith(QStringLiteral("Velmar Error: ") + logLine +
                                                 QStringLiteral(", ")))
            << logLines().last().toStdString();
    }
    // The client is counted and what it sends reaches the device.
    void expectServed(Endpoint& client, int clientsAfter) {
        ASSERT_TRUE(client.isOpen());
        // The count is awaited first because the session only forwards data once it has taken the
        // client.
        ASSERT_TRUE(waitUntil([&] { return m_window->ConnectedClients == clientsAfter; }));
        ASSERT_TRUE(client.send(ToSerial));
        EXPECT_EQ(m_device.master.receive(ToSerial.size()), ToSerial);
    }
};

TEST_F(ClientAdmissionSession, AllowListServesOnlyTheAddressesItNames) {
    m_window->AllowedClients = QStringLiteral("127.0.0.2");
    const std::uint16_t port = activateServer();

    Endpoint stranger = clientFrom("127.0.0.1", port);
    expectRefused(stranger, QStringLiteral("Client refused: 127.0.0.1"));
    EXPECT_EQ(m_window->ConnectedClients, 0);

    Endpoint allowed = clientFrom("127.0.0.2", port);
    expectServed(allowed, 1);
}

TEST_F(ClientAdmissionSession, IPv6EntriesMatchAnIPv4PeerOnlyInTheMappedForm) {
    const struct {
        const char* list;
        bool served;
    } cases[] = {{"::1/128", false}, {"fd00::/8 ::ffff:127.0.0.0/104", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        m_window->AllowedClients = QString::fromLatin1(c.list);
        const std::uint16_t port = activateServer();
        Endpoint client = clientFrom("127.0.0.1", port);
        if (c.served)
            expectServed(client, 1);
        else
            expectRefused(client, QStringLiteral("Client refused: 127.0.0.1"));
        client.close();
        // Each case needs a fresh server, and the isActive check confirms the toggle took effect.
        m_window->Command1_Click(); // de-activate
        ASSERT_FALSE(m_window->isActive());
    }
}

TEST_F(ClientAdmissionSession, UnreadableEntryKeepsTheSessionInactiveAndNamesIt) {
    // No IPv4 prefix can be 40 bits long, so the second entry is unreadable. The valid first entry
    // shows that one bad entry is enough to stop activation.
    m_window->AllowedClients = QStringLiteral("127.0.0.1, 10.0.0.0/40");
    m_window->TCPOption[1]->setChecked(true);
    m_window->LocalIP->setEditText(QStringLiteral("127.0.0.1"));
    m_window->PortNumber->setText(QStringLiteral("0"));
    m_window->Command1_Click();

    EXPECT_FALSE(m_window->isActive());
    // The serial port is not opened either, so a refused activation leaves COM3 untouched.
    EXPECT_FALSE(m_window->MSComm1.isPortOpen());
    ASSERT_NE(m_prompts.lastQuestion(), nullptr);
    // Both the prompt and the status line quote the bad entry exactly, in double quotes.
    EXPECT_TRUE(m_prompts.lastQuestion()->text.contains(QStringLiteral("\"10.0.0.0/40\"")));
    EXPECT_TRUE(tcpStatus().contains(QStringLiteral("\"10.0.0.0/40\"")));

    // Mended, the session activates.
    m_window->AllowedClients = QStringLiteral("127.0.0.1, 10.0.0.0/24");
    m_window->Command1_Click();
    EXPECT_TRUE(m_window->isActive());
}

TEST_F(ClientAdmissionSession, ClientsBeyondTheLimitAreRefusedUntilOneLeaves) {
    m_window->MaxClients = 2;
    const std::uint16_t port = activateServer();
    Endpoint one = connectClient(port), two = connectClient(port);

    // tcpConnect is used rather than connectClient, which would wait for a count that never rises.
    Endpoint three = Endpoint::tcpConnect(port);
    expectRefused(three, QStringLiteral("Client refused (limit 2): 127.0.0.1"));
    EXPECT_EQ(m_window->ConnectedClients, 2);

    // Closing one frees a place, and the wait makes sure the session has seen it before the fourth
    // connects.
    one.close();
    ASSERT_TRUE(waitUntil([&] { return m_window->ConnectedClients == 1; }));
    Endpoint four = Endpoint::tcpConnect(port);
    expectServed(four, 2);
}

TEST_F(ClientAdmissionSession, UdpServerIgnoresTheAllowList) {
    // Text that is not an address would stop a TCP server, yet UDP activation raises no prompt.
    m_window->AllowedClients = QStringLiteral("not-an-address");
    activateServer(true);
    EXPECT_TRUE(m_prompts.questions().empty());
}

} // namespace
