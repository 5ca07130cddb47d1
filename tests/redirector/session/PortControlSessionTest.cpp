// Remote port control (RFC 2217) through whole sessions: pyserial's client against a server
// session on a pseudo-terminal, pyserial's device server against a client session with a
// virtual port, and the raw stream when the option is off.
#include "platform/SerialTermios.h"
#include "tests/redirector/session/DataPathTest.h"
#include "tests/redirector/telnet/PyserialDeviceServer.h"
#include "tests/redirector/telnet/PythonScript.h"

#include <gtest/gtest.h>

#include <termios.h>

namespace {

// pyserial's client: every byte value both ways, then settings; after each step it waits
// for the test's go byte, sent once the test checked the device.
const char* const ClientScript = R"(
import sys, serial
port = serial.serial_for_url("rfc2217://127.0.0.1:" + sys.argv[1], baudrate=9600, timeout=5)
def step(name):
    print(name, flush=True)
    assert port.read(1) == b"g", "no go after " + name
data = bytes(range(256)) * 4
port.write(data)
print("sent", flush=True)
echo = port.read(len(data))
assert echo == data, "%d of %d bytes back" % (len(echo), len(data))
for rate in (115200, 230400, 1000000):
    port.baudrate = rate
    step(str(rate))
port.stopbits = serial.STOPBITS_TWO
port.rtscts = True
port.bytesize = serial.SEVENBITS
port.parity = serial.PARITY_EVEN
port.dtr = False
port.rts = False
port.break_condition = True
port.break_condition = False
port.reset_input_buffer()
port.reset_output_buffer()
step("line")
port.close()
print("done", flush=True)
)";


const QByteArray Iac("\xff", 1);

QByteArray everyByte(int rounds) {
    QByteArray bytes;
    for (int i = 0; i < 256 * rounds; ++i)
        bytes.append(static_cast<char>(i % 256));
    return bytes;
}

// IAC SB COM-PORT-OPTION command value IAC SE.
QByteArray comPortCommand(int command, const QByteArray& value) {
    return Iac + "\xfa\x2c" + char(command) + value + Iac + "\xf0";
}

QByteArray rate(int baud) {
    QByteArray bytes;
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.append(static_cast<char>((baud >> shift) & 0xFF));
    return bytes;
}

class PortControlSessionTest : public DataPathTest {
protected:
    void SetUp() override {
        DataPathTest::SetUp();
        if (!PythonScript::pyserialInstalled())
            GTEST_SKIP() << "needs pyserial for /usr/bin/python3 (python3-serial)";
        m_window->chkRemoteControl->setChecked(true);
    }

    // The script's next line, the session running meanwhile.
    static std::string nextLine(PythonScript& script) {
        std::optional<std::string> line;
        waitUntil([&] { return (line = script.readLine(5)).has_value(); }, 20000);
        return line.value_or("(nothing: " + script.output() + ")");
    }

    termios deviceAttributes() const {
        termios held{};
        ::tcgetattr(m_device.master.fd(), &held);
        return held;
    }

    // Reads from `end` until `expected` shows up among the bytes received.
    static bool receives(Endpoint& end, const QByteArray& expected) {
        QByteArray seen;
        return waitUntil([&] {
            seen += end.receiveFor(10);
            return seen.contains(expected);
        });
    }
};

TEST_F(PortControlSessionTest, PyserialsClientSetsThePortAndTheSessionsSettingsComeBack) {
    frmDocument& w = *m_window;
    GlobalSettings::shared().LogErrors = 1;
    const std::uint16_t port = activateServer();
    PythonScript client(ClientScript, {std::to_string(port)});

    ASSERT_EQ(nextLine(client), "sent");
    const QByteArray data = everyByte(4);
    EXPECT_EQ(m_device.master.receive(data.size()), data);
    ASSERT_TRUE(m_device.master.send(data));
    EXPECT_TRUE(waitUntil([&] { return tcpStatus().endsWith(QStringLiteral("(RFC 2217)")); }))
        << tcpStatus().toStdString();

    for (const int baud : {115200, 230400, 1000000}) {
        ASSERT_EQ(nextLine(client), std::to_string(baud));
        EXPECT_EQ(deviceBaudRate(m_device.master.fd()), baud);
        EXPECT_EQ(w.Combo1[0]->currentText(), QString::number(baud));
        ASSERT_TRUE(m_device.master.send("g"));
    }
    ASSERT_EQ(nextLine(client), "line");
    EXPECT_TRUE(deviceAttributes().c_cflag & CSTOPB);
    EXPECT_TRUE(deviceAttributes().c_cflag & CRTSCTS);
    EXPECT_EQ(w.Combo1[1]->currentText(), QStringLiteral("Even"));
    EXPECT_EQ(w.Combo1[2]->currentText(), QStringLiteral("7"));
    EXPECT_EQ(w.Combo1[3]->currentText(), QStringLiteral("2"));
    EXPECT_EQ(w.Combo1[4]->currentIndex(), 2); // Hardware

    // A second client finds the first one's rate in force; a data size the port cannot
    // take is answered with the one in force and logged.
    Endpoint second = connectClient(port);
    ASSERT_TRUE(second.send(Iac + "\xfb\x2c" + comPortCommand(1, rate(0)) +
                            comPortCommand(2, QByteArray(1, '\x09'))));
    EXPECT_TRUE(receives(second, comPortCommand(101, rate(1000000)) +
                                     comPortCommand(102, QByteArray(1, '\x07'))));
    EXPECT_FALSE(logLines().isEmpty());

    ASSERT_TRUE(m_device.master.send("g"));
    EXPECT_EQ(nextLine(client), "done");
    second.close();
    ASSERT_TRUE(waitUntil([&] { return w.ConnectedClients == 0; }));
    EXPECT_EQ(deviceBaudRate(m_device.master.fd()), 9600);
    EXPECT_FALSE(deviceAttributes().c_cflag & (CSTOPB | CRTSCTS));
    EXPECT_EQ(w.Combo1[0]->count(), 13); // the rates a client added are gone
    for (const auto& [list, text] : {std::pair{0, "9600"}, {1, "None"}, {2, "8"}, {3, "1"}})
        EXPECT_EQ(w.Combo1[std::size_t(list)]->currentText(), QLatin1String(text)) << list;
    EXPECT_EQ(w.Combo1[4]->currentIndex(), 0);
    client.wait(5000);
}

TEST_F(PortControlSessionTest, ApplicationSettingsOnTheVirtualPortReachADeviceServer) {
    frmDocument& w = *m_window;
    PythonScript server(PyserialDeviceServerScript, {});
    const std::string serverPort = nextLine(server);
    w.ConnectOnVirtualOpen = 0;
    w.chkVPort->setChecked(true);
    w.Combo2->setCurrentIndex(7);
    w.IPAddress->setText(QStringLiteral("127.0.0.1"));
    w.PortNumber->setText(QString::fromStdString(serverPort));
    w.Command1_Click();
    ASSERT_TRUE(w.isActive());
    ASSERT_TRUE(waitUntil([&] { return tcpStatus().endsWith(QStringLiteral("(RFC 2217)")); }))
        << tcpStatus().toStdString();

    Endpoint application = Endpoint::openDevice(linkPath(7));
    ASSERT_TRUE(application.isOpen());
    termios attributes{};
    ASSERT_EQ(::tcgetattr(application.fd(), &attributes), 0);
    ::cfmakeraw(&attributes);
    ::cfsetspeed(&attributes, B115200);
    ASSERT_EQ(::tcsetattr(application.fd(), TCSANOW, &attributes), 0);
    pumpEvents(150); // a few ticks: the change is sent before the data

    const QByteArray data = everyByte(8);
    ASSERT_TRUE(application.send(data));
    EXPECT_EQ(application.receive(data.size()), data);

    w.Command1_Click();
    ASSERT_EQ(server.wait(20000), 0) << server.output();
    EXPECT_NE(server.output().find("baud=115200 size=8"), std::string::npos) << server.output();
}

TEST_F(PortControlSessionTest, OffTheStreamStaysRaw) {
    m_window->chkRemoteControl->setChecked(false);
    Endpoint client = connectClient(activateServer());
    const QByteArray bytes("\xff\xfb\x2c\xff", 4);
    ASSERT_TRUE(client.send(bytes));
    EXPECT_EQ(m_device.master.receive(bytes.size()), bytes);
    ASSERT_TRUE(m_device.master.send(bytes));
    EXPECT_EQ(client.receive(bytes.size()), bytes);
    EXPECT_TRUE(staysQuiet(client)); // nothing offered, nothing doubled
    EXPECT_FALSE(tcpStatus().contains(QStringLiteral("RFC 2217")));
}

} // namespace
