// Sequences run by the runner in this process, through the bench's real serial engine and
// socket component, against the Python echo device on a pseudo-terminal and on TCP.
#include "bench/automation/SequenceRunner.h"
#include "bench/automation/BenchSequenceTransport.h"
#include "bench/automation/SequenceExpectation.h"
#include "bench/automation/SequenceParser.h"
#include "tests/bench/automation/EchoDevice.h"
#include "tests/bench/net/SocketTestSupport.h"
#include "tests/bench/serial/PortFolderTest.h"
#include "tests/support/TestWait.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace {

// One stepFinished report as recorded: the step's script line, whether it passed, its time in ms
// and its printed result line.
struct StepRun {
    int line;
    bool passed;
    std::int64_t ms;
    std::string text;
};

// What one run produced: the step reports in the order they arrived, whether the runner stopped
// before the time-out, and the runner's own pass and fail counts.
struct SequenceOutcome {
    std::vector<StepRun> steps;
    bool finished = false;
    int passed = 0;
    int failed = 0;

    // Joins the result lines so a failed expectation can print the whole run.
    std::string transcript() const {
        std::string text;
        for (const StepRun& step : steps)
            text += step.text + "\n";
        return text;
    }
};

// Parses the script, runs it through the bench transport and spins the event loop in waitUntil
// until the runner stops or timeoutMs passes. A parse fault is reported as a test failure, and the
// run then starts with the result's steps, which are empty after a fault.
SequenceOutcome runSequence(const std::string& script, int timeoutMs = 30000) {
    SequenceOutcome run;
    const SequenceParseResult parsed =
        SequenceParser(&SequenceExpectation::patternFault).parse(script);
    EXPECT_TRUE(parsed.ok()) << parsed.errorLine << ": " << parsed.error;
    BenchSequenceTransport transport;
    SequenceRunner runner(transport);
    // run and runner both outlive the wait below, so the reference capture stays valid for every
    // report the runner sends while waitUntil spins.
    QObject::connect(&runner, &SequenceRunner::stepFinished, [&](const SequenceStepResult& result) {
        run.steps.push_back({result.step->line, result.passed, result.ms, result.line()});
    });
    runner.start(parsed.steps);
    // finished is false if the runner is still going after timeoutMs; the counts are read either
    // way.
    run.finished = waitUntil([&] { return !runner.isRunning(); }, timeoutMs);
    run.passed = runner.passedCount();
    run.failed = runner.failedCount();
    return run;
}

// Sends one datagram to the loopback port from the given socket, so the receiver sees that
// socket's address as the sender.
void sendDatagram(const PlainSocket& from, std::uint16_t port, const QByteArray& bytes) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::sendto(from.fd(), bytes.constData(), static_cast<std::size_t>(bytes.size()), 0,
             reinterpret_cast<const sockaddr*>(&to), sizeof to);
}

class SequenceRun : public PortFolderTest {
protected:
    void SetUp() override {
        PortFolderTest::SetUp();
        // EchoDevice needs a python3 interpreter; without one, each test in this fixture is
        // skipped rather than failed.
        if (EchoDevice::python().isEmpty()) GTEST_SKIP() << "python3 is not installed";
    }
};

TEST_F(SequenceRun, ScriptsPassAgainstAnEchoDeviceOnAPtyAndOnTcp) {
    struct Body {
        const char* name;
        const char* steps; // "{pane}" stands for the pane's name
        int stepsRun;      // the opening included
    };
    // stepsRun counts passed steps. For nested repeats, 10 is the opening, eight sends and the
    // expect, so the repeat steps themselves add nothing to the count. Quotes are sent as \x22
    // because the parser rejects \".
    const Body bodies[] = {
        {"text with escapes", "send \"AT\\r\\n\"\nexpect \"AT\\r\\n\" 5000\n", 3},
        {"hex with a Modbus CRC",
         "send hex 01 03 00 00 00 01 crc crc16-modbus\n"
         "expect hex 01 03 00 00 00 01 84 0A 5000\n",
         3},
        // The match uses up only what lies before its end: the rest stays for the next expect.
        {"regular expression",
         "send \"temp=23.5C;ok\"\nexpect /temp=\\d+\\.\\d/ 5000\nexpect \"C;ok\" 5000\n", 4},
        {"nested repeats",
         "repeat 2\n  repeat 3\n    send \"x\"\n  end\n  send \"y\"\nend\n"
         "expect \"xxxyxxxy\" 5000\n",
         10},
        {"quote and UTF-8", "send \"\\x22\xC3\xA9\\x22\"\nexpect hex 22 C3 A9 22 5000\n", 3},
        {"use and close", "use {pane}\nsend \"z\"\nexpect \"z\" 5000\nclose\n", 5},
    };
    // The pty is linked as com5 in the fixture's port folder, which lets the opening serial COM5
    // reach it, as the device path on the next opening does.
    const QString link = path(QStringLiteral("com5"));
    EchoDevice pty = EchoDevice::onPty(link);
    EchoDevice tcp = EchoDevice::onTcp();
    ASSERT_TRUE(pty.isReady() && tcp.isReady());
    struct Device {
        std::string opening;
        std::string pane;
    };
    const Device devices[] = {
        {"serial COM5 115200 8N1\n", "serial"},
        {"serial " + link.toStdString() + " 9600 8N1\n", "serial"}, // a device path
        {"tcp 127.0.0.1:" + std::to_string(tcp.port()) + "\n", "net"},
    };
    for (const Device& device : devices) {
        for (const Body& body : bodies) {
            std::string steps = body.steps;
            if (const std::size_t at = steps.find("{pane}"); at != std::string::npos)
                steps.replace(at, 6, device.pane);
            // Each body gets its own parse, transport and runner against the same echo devices.
            const SequenceOutcome run = runSequence(device.opening + steps);
            EXPECT_TRUE(run.finished) << body.name;
            EXPECT_EQ(run.failed, 0) << device.opening << body.name << "\n" << run.transcript();
            EXPECT_EQ(run.passed, body.stepsRun) << device.opening << body.name;
        }
    }
}

TEST_F(SequenceRun, TimeOutFailsOnTimeUsesUpTheInputAndTheRunGoesOn) {
    EchoDevice tcp = EchoDevice::onTcp();
    ASSERT_TRUE(tcp.isReady());
    // The echo returns AT\r at once, and the wait leaves it unread. expect "OK" therefore sees
    // those three bytes and fails at its 400 ms limit, and expect "AT" then finds nothing because
    // the time-out took them.
    const SequenceOutcome run = runSequence("tcp 127.0.0.1:" + std::to_string(tcp.port()) +
                                            "\n"
                                            "send \"AT\\r\"\n"
                                            "wait 300\n"
                                            "expect \"OK\" 400\n"
                                            "expect \"AT\" 100\n"
                                            "send \"d\"\n"
                                            "expect \"d\" 5000\n");
    ASSERT_TRUE(run.finished);
    // Seven script lines give seven results: both failing expects are reported, and the steps
    // after them still run.
    ASSERT_EQ(run.steps.size(), 7u) << run.transcript();
    const StepRun& timedOut = run.steps[3];
    EXPECT_FALSE(timedOut.passed);
    EXPECT_EQ(timedOut.text.substr(0, 6), "FAIL  ");
    EXPECT_NE(timedOut.text.find("ms  expect \"OK\" 400: got 41 54 0D"), std::string::npos)
        << timedOut.text;
    // Never before its time, and not a whole second after it.
    EXPECT_GE(timedOut.ms, 400);
    EXPECT_LT(timedOut.ms, 1400);
    // The time-out used up what had come.
    EXPECT_FALSE(run.steps[4].passed);
    EXPECT_NE(run.steps[4].text.find("got nothing"), std::string::npos) << run.steps[4].text;
    // A failed step does not stop the run.
    EXPECT_TRUE(run.steps[6].passed) << run.transcript();
    EXPECT_EQ(run.failed, 2);
}

TEST_F(SequenceRun, ListenTcpWaitsForALateClient) {
    const std::uint16_t port = closedPort();
    PlainSocket client;
    // The client connects 1.2 s after the run starts, so the listen step's time shows whether it
    // waited for the connection.
    QTimer::singleShot(1200, [&] {
        client = PlainSocket::connectTo(port);
        client.writeAll("hello");
    });
    const SequenceOutcome run = runSequence("listen tcp " + std::to_string(port) +
                                            "\nexpect \"hello\" 5000\nsend \"bye\"\n");
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.failed, 0) << run.transcript();
    ASSERT_FALSE(run.steps.empty());
    EXPECT_GE(run.steps[0].ms, 1000) << "listen passes when the client comes, not before";
    // The reply goes to the client that connected and sent hello.
    EXPECT_EQ(client.readExactly(3), QByteArray("bye"));
}

TEST_F(SequenceRun, ListenUdpAnswersTheLastSender) {
    const std::uint16_t port = closedPort();
    PlainSocket first = PlainSocket::udp();
    PlainSocket last = PlainSocket::udp();
    // Two senders 200 ms apart: both datagrams feed one receive stream, so a single expect matches
    // onetwo.
    QTimer::singleShot(300, [&] { sendDatagram(first, port, "one"); });
    QTimer::singleShot(500, [&] { sendDatagram(last, port, "two"); });
    const SequenceOutcome run = runSequence("listen udp " + std::to_string(port) +
                                            "\nexpect \"onetwo\" 5000\nsend \"back\"\n");
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.failed, 0) << run.transcript();
    EXPECT_EQ(last.readExactly(4), QByteArray("back"));
    // The reply reaches only the most recent sender; the first socket receives nothing.
    EXPECT_TRUE(first.readAvailable().isEmpty());
}

TEST_F(SequenceRun, PortThatCannotOpenFailsItsStepsWithTheReason) {
    const SequenceOutcome run =
        runSequence("serial " + path(QStringLiteral("missing")).toStdString() +
                    " 9600 8N1\nsend \"a\"\nclose\n");
    ASSERT_TRUE(run.finished);
    ASSERT_EQ(run.steps.size(), 3u);
    EXPECT_NE(run.steps[0].text.find("no such device"), std::string::npos) << run.steps[0].text;
    EXPECT_NE(run.steps[1].text.find("not open"), std::string::npos) << run.steps[1].text;
    // The open reports the system's reason, send fails with not open, and close fails too, so all
    // three steps count as failures.
    EXPECT_EQ(run.failed, 3) << run.transcript();
}

} // namespace
