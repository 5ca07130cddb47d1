/*
 * Tests ComPortClient against a ComPortServer joined by strings instead of a socket. settle
 * carries each side's encoded output to the other's decoder, records what the client sent as
 * transcript events, and repeats until neither side has commands left. RecordingComPort shows
 * which line settings reach the server's port, and the refusal handler collects the client's
 * reports. Each test sets line settings, calls connect, then checks the port, the transcript, the
 * data streams or the refusals.
 */
#include "redirector/telnet/ComPortClient.h"
#include "redirector/telnet/ComPortServer.h"
#include "tests/redirector/telnet/RecordingComPort.h"
#include "tests/redirector/telnet/TelnetTranscript.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/ioctl.h>
#include <vector>

namespace {

using namespace std::string_literals;

// A client and a server joined by memory instead of a socket.
class ComPortClientTest : public ::testing::Test {
protected:
    ComPortClientTest() {
        // Installed at construction so that a refusal during the first negotiation is already
        // collected.
        client.setRefusalHandler([this](const std::string& text) { refusals.push_back(text); });
    }

    void connect() {
        client.start();
        server.start();
        // Both sides' opening commands are exchanged here; more than three rounds means the
        // negotiation kept producing answers.
        ASSERT_LE(settle(), 3) << "the negotiation must come to rest";
    }

    // Carries what either side has to send until both are quiet; the number of rounds.
    int settle(const std::string& toServer = {}, const std::string& toClient = {}) {
        std::string clientWire, serverWire;
        client.telnet().encode(toServer, clientWire);
        server.telnet().encode(toClient, serverWire);
        int rounds = 0;
        // Capped at 10 rounds, so a negotiation that never rests still ends and shows as a large
        // round count.
        while ((!clientWire.empty() || !serverWire.empty()) && rounds < 10) {
            ++rounds;
            lastFromClient.feed(clientWire);
            server.telnet().decode(clientWire, serverData);
            client.telnet().decode(serverWire, clientData);
            clientWire = client.telnet().takeCommands();
            serverWire = server.telnet().takeCommands();
        }
        return rounds;
    }

    // Only the baud rate is set; every other field keeps its default.
    static SerialLineSettings line(int baudRate) {
        SerialLineSettings settings;
        settings.baudRate = baudRate;
        return settings;
    }

    ComPortClient client;
    RecordingComPort port;
    // Declared after port, so port is constructed before the server is given a reference to it.
    ComPortServer server{port};
    std::string clientData; // what reached the client's data stream
    std::string serverData;
    TelnetTranscript lastFromClient;
    std::vector<std::string> refusals;
};

TEST_F(ComPortClientTest, SettingsWaitForTheServersAgreementAndThenReachThePort) {
    SerialLineSettings wanted = line(115200);
    wanted.dataBits = 7;
    wanted.parity = SerialParity::Odd;
    wanted.stopBits = SerialStopBits::Two;
    wanted.rtsCts = true;
    client.setLineSettings(wanted);
    // Settings given before start stay queued; nothing goes out until negotiation.
    EXPECT_FALSE(client.telnet().hasCommands());
    connect();
    EXPECT_TRUE(client.active());
    EXPECT_TRUE(server.active());
    EXPECT_EQ(port.settings.baudRate, 115200);
    EXPECT_EQ(port.settings.dataBits, 7);
    EXPECT_EQ(port.settings.parity, SerialParity::Odd);
    EXPECT_EQ(port.settings.stopBits, SerialStopBits::Two);
    EXPECT_TRUE(port.settings.rtsCts);
    EXPECT_TRUE(refusals.empty());
    EXPECT_EQ(clientData, "");
    EXPECT_EQ(serverData, "");
}

TEST_F(ComPortClientTest, OnlyWhatChangedIsSentAgain) {
    client.setLineSettings(line(9600));
    connect();
    lastFromClient.events.clear();
    SerialLineSettings next = line(57600);
    next.xonInput = true; // XON/XOFF towards the line only
    client.setLineSettings(next);
    settle();
    // Only changed values are sent again: 00 00 e1 00 is 57600 in four bytes. The data bits,
    // parity and stop bits, which did not change, produce no further events.
    EXPECT_EQ(lastFromClient.events,
              (std::vector<std::string>{"SB 44 01 00 00 e1 00", "SB 44 05 01", "SB 44 05 0f"}));
    EXPECT_EQ(port.settings.baudRate, 57600);
    EXPECT_TRUE(port.settings.xonInput);
    EXPECT_FALSE(port.settings.xonOutput);
    EXPECT_TRUE(refusals.empty());
}

TEST_F(ComPortClientTest, AValueTheServerAnswersDifferentlyIsReportedAsRefused) {
    // The port rejects 12345, so the server answers with the 9600 still in force, and the client
    // reports that difference.
    port.refusedRates = {12345};
    client.setLineSettings(line(12345));
    connect();
    EXPECT_EQ(refusals,
              std::vector<std::string>{"remote port: baud rate 12345 refused, 9600 in force"});
}

TEST_F(ComPortClientTest, AnswersAndNotificationsNeverReachTheData) {
    client.setLineSettings(line(9600));
    connect();
    port.modemBits = TIOCM_CTS;
    server.checkModemState();
    // The data deliberately holds telnet command bytes. These must cross in both directions
    // unchanged, while the CTS notification queued by checkModemState is consumed as a command
    // instead.
    const std::string bytes = "\xff\x00\xfa\xf0 data \xff\xff"s;
    settle(bytes, bytes);
    EXPECT_EQ(clientData, bytes);
    EXPECT_EQ(serverData, bytes);
    EXPECT_EQ(client.modemState(), 0x11);
}

} // namespace
