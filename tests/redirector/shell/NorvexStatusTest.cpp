// `norvex --status` against the real program: its sessions, clients and counters after known
// traffic, its socket's refusals, and the answer when no copy runs.
#include "tests/redirector/shell/NorvexProcessTest.h"
#include "tests/support/TestWait.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <sys/stat.h>
#include <sys/wait.h>

namespace {

// A named TCP server on every address for a virtual COM4, and a UDP session on loopback for a
// virtual COM5.
const QByteArray TwoSessions = "[Velmar]\nNumSessions=2\n"
                               "[Session1]\nConnector=4\nCreateVirtualPort=1\nTCPOption=1\n"
                               "LocalIP=::\nPortNumber=0\nAutoActivate=1\n"
                               "SessionName=Scale \"A\"\n"
                               "[Session2]\nConnector=5\nCreateVirtualPort=1\nUseUDP=1\n"
                               "TCPOption=1\nLocalIP=127.0.0.1\nPortNumber=0\nAutoActivate=1\n";

// Fixture that runs the built program with the environment prepared by NorvexProcessTest. It asks
// for status in two ways: through a second copy started with --status, or by writing raw requests
// to the running copy's socket.
class NorvexStatusTest : public NorvexProcessTest {
protected:
    // One finished --status run. An exitCode of -1 with empty out and err means the run did not
    // finish within 10 seconds.
    struct Run {
        int exitCode = -1;
        QByteArray out, err;
    };
    // Starts a second copy with m_environment, the same as the running copy's. Both therefore
    // share XDG_RUNTIME_DIR and the socket file in it.
    Run status(const QStringList& arguments) {
        QProcess asking;
        start(asking, QStringList{QStringLiteral("--status")} + arguments);
        Run run;
        // On a time-out the default Run is returned, so a hang shows as exit code -1 and never as
        // a real status.
        if (!asking.waitForFinished(10000)) return run;
        run.exitCode = asking.exitCode();
        run.out = asking.readAllStandardOutput();
        run.err = asking.readAllStandardError();
        return run;
    }
    // Lies in the folder passed as XDG_RUNTIME_DIR. SetUp gave that folder owner-only permissions.
    QString socketPath() const { return path(QStringLiteral("runtime/norvex.sock")); }
    // Starts the program on `sessions` and waits until its status socket is there.
    void startNorvex(QProcess& norvex, const QByteArray& sessions) {
        // The order matters. The session file goes into the STATE_DIRECTORY folder, and
        // listenAsServiceManager adds NOTIFY_SOCKET to m_environment. Both must happen before
        // start(), which copies that environment into the process.
        writeFile(path("state/default.vmr"), sessions);
        listenAsServiceManager();
        start(norvex);
        // READY=1 does not prove the socket file exists yet, so its file is polled for separately.
        ASSERT_EQ(nextNotification(10000), QByteArray("READY=1"));
        ASSERT_TRUE(waitUntil([&] { return QFile::exists(socketPath()); }));
    }
    // One request straight on the socket; the whole answer.
    QByteArray ask(const QByteArray& request) {
        // Endpoint holds the descriptor for the rest of the call.
        Endpoint socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(socketPath());
        std::copy(name.begin(), name.end(), address.sun_path);
        // On failure a marker text is returned instead of an answer, so the EXPECT_EQ checks fail
        // with a readable value.
        if (::connect(socket.fd(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            return "connect failed";
        ::send(socket.fd(), request.constData(), std::size_t(request.size()), MSG_NOSIGNAL);
        QByteArray answer;
        // Reads 4096-byte parts and joins them until receive returns an empty part.
        for (QByteArray part; !(part = socket.receive(4096, 5000)).isEmpty();)
            answer += part;
        return answer;
    }
    void stop(QProcess& norvex) {
        // terminate() sends SIGTERM. EXPECT keeps the rest of the test running when the program
        // hangs on shutdown.
        norvex.terminate();
        EXPECT_TRUE(norvex.waitForFinished(10000));
    }
};

// Both the plain and the --json forms are checked. Without a running copy, each must write nothing
// to standard output.
TEST_F(NorvexStatusTest, NoRunningCopyIsToldOnStandardErrorWithStatusThree) {
    for (const QStringList& arguments : {QStringList{}, QStringList{QStringLiteral("--json")}}) {
        const Run run = status(arguments);
        EXPECT_EQ(run.exitCode, 3);
        EXPECT_TRUE(run.out.isEmpty());
        EXPECT_TRUE(run.err.contains("no running copy")) << run.err.toStdString();
    }
}

// Two clients share the TCP session. The counts must add up per client and per session.
TEST_F(NorvexStatusTest, JsonAndLinesShowSessionsClientsAndExactCounts) {
    QProcess norvex;
    startNorvex(norvex, TwoSessions);
    const Run first = status({QStringLiteral("--json")});
    ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
    const QJsonArray listed = QJsonDocument::fromJson(first.out).object()["sessions"].toArray();
    ASSERT_EQ(listed.size(), 2) << first.out.toStdString();
    // The file gives PortNumber=0, so the actual port is read from the first answer. LocalIP=::
    // shows as "[::]".
    const QString server = listed[0].toObject()["address"].toString();
    EXPECT_TRUE(server.startsWith(QStringLiteral("[::]:"))) << server.toStdString();
    // The last colon section is taken because the bracketed address has colons of its own. For
    // example, "[::]:40123" gives 40123.
    const auto port = std::uint16_t(server.section(u':', -1).toUInt());
    ASSERT_NE(port, 0) << server.toStdString();

    Endpoint device = Endpoint::openDevice(linkPath(4));
    ASSERT_TRUE(device.isOpen());
    Endpoint one = Endpoint::tcpConnect(port);
    ASSERT_EQ(one.receiveFor(300), QByteArray()); // taken, and nothing sent yet
    Endpoint two = Endpoint::tcpConnect(port);
    ASSERT_EQ(two.receiveFor(300), QByteArray());
    // The device's 5 bytes go to both clients, so each client shows bytes_to_client 5. The session
    // counts them once: bytes_to_network 5. Toward the serial side, 3 + 4 gives bytes_to_serial 7.
    ASSERT_TRUE(device.send("ABC\r\n"));
    EXPECT_EQ(one.receive(5), "ABC\r\n");
    EXPECT_EQ(two.receive(5), "ABC\r\n");
    ASSERT_TRUE(one.send("123"));
    EXPECT_EQ(device.receive(3), "123");
    ASSERT_TRUE(two.send("4567"));
    EXPECT_EQ(device.receive(4), "4567");

    const Run json = status({QStringLiteral("--json")});
    ASSERT_EQ(json.exitCode, 0);
    const QString udpAddress = QJsonDocument::fromJson(json.out)
                                   .object()["sessions"]
                                   .toArray()[1]
                                   .toObject()["address"]
                                   .toString();
    // A whole-text comparison pins key order, spacing, the escaped quotes in the session name and
    // the final newline.
    EXPECT_EQ(json.out.toStdString(),
              QStringLiteral(
                  "{\"sessions\": [{\"number\": 1, \"name\": \"Scale \\\"A\\\"\", \"port\": "
                  "\"COM4\", \"mode\": \"tcp-server\", \"address\": \"%1\", \"active\": true, "
                  "\"status\": \"TCP/IP Status: (2)Connected\", \"clients\": [{\"address\": "
                  "\"127.0.0.1\", \"port\": %2, \"tls\": false, \"bytes_to_client\": 5, "
                  "\"bytes_from_client\": 3}, {\"address\": \"127.0.0.1\", \"port\": %3, "
                  "\"tls\": false, \"bytes_to_client\": 5, \"bytes_from_client\": 4}], "
                  "\"bytes_to_network\": 5, \"bytes_to_serial\": 7}, {\"number\": 2, \"name\": "
                  "\"\", \"port\": \"COM5\", \"mode\": \"udp\", \"address\": \"%4\", "
                  "\"active\": true, \"status\": \"TCP/IP Status: Listening... (port %5)\", "
                  "\"clients\": [], \"bytes_to_network\": "
                  "0, \"bytes_to_serial\": 0}]}\n")
                  .arg(server)
                  .arg(one.localPort())
                  .arg(two.localPort())
                  .arg(udpAddress)
                  .arg(udpAddress.section(u':', 1))
                  .toStdString());

    // Only the first line is checked. In this form the status text is shortened to "(2)Connected".
    const Run lines = status({});
    ASSERT_EQ(lines.exitCode, 0);
    EXPECT_EQ(lines.out.split('\n').first().toStdString(),
              QStringLiteral("1  Scale \"A\"  tcp-server  %1  (2)Connected  clients 2  to "
                             "network 5  to serial 7")
                  .arg(server)
                  .toStdString());
    stop(norvex);
}

// Uses a file with no sessions, so the socket answers without any traffic.
TEST_F(NorvexStatusTest, SocketIsTheUsersOnlyAndAnswersGarbageWithAnErrorLine) {
    QProcess norvex;
    startNorvex(norvex, "[Velmar]\nNumSessions=0\n");
    struct stat socketFile {};
    ASSERT_EQ(::stat(QFile::encodeName(socketPath()).constData(), &socketFile), 0);
    // The mask drops the file-type bits and leaves only the permission bits.
    EXPECT_EQ(socketFile.st_mode & 0777, 0600u);
    const QByteArray unknown = "error: request not understood\n";
    EXPECT_EQ(ask("hello\n"), unknown);
    EXPECT_EQ(ask(QByteArray(1000, 'x')), unknown); // no line end, far too long
    // The explicit length of 12 keeps the embedded NUL byte. That byte alone makes this otherwise
    // valid request fail.
    EXPECT_EQ(ask(QByteArray("status\0json\n", 12)), unknown);
    // NumSessions=0 still lists session 1, because an empty file loads as one new session.
    EXPECT_TRUE(ask("status json\n").startsWith("{\"sessions\": [{\"number\": 1, "));

    // setuid to another user needs root. Other users stop the program and skip this part.
    if (::geteuid() != 0) {
        stop(norvex);
        GTEST_SKIP() << "another user's request needs root to switch users";
    }
    // Another user cannot even connect.
    const pid_t child = ::fork();
    if (child == 0) {
        // Exit code 2 marks a failed user switch. The parent's check for 0 then fails.
        if (::setuid(65534) != 0) ::_exit(2);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(socketPath());
        std::copy(name.begin(), name.end(), address.sun_path);
        ::_exit(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 ? 1 : 0);
    }
    int childStatus = -1;
    // Waits for exactly this child, so its status is the one that gets read.
    ASSERT_EQ(::waitpid(child, &childStatus, 0), child);
    EXPECT_TRUE(WIFEXITED(childStatus));
    EXPECT_EQ(WEXITSTATUS(childStatus), 0) << "another user reached the socket";
    stop(norvex);
}

} // namespace
