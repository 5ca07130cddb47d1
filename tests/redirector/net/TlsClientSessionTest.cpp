// Client sessions with TLS against Python's ssl server, and remote port control inside TLS
// against pyserial's client, which reaches the session through socat's OpenSSL client.
#include "platform/SerialTermios.h"
#include "tests/redirector/net/TlsSessionTest.h"

#include <QFile>
#include <QLineEdit>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

// Serves argv[1] with key argv[2]: prints its port, then for each connection "connection"
// and how it went; sends every byte value four times and expects them back.
const char* const EchoServer = R"(
import socket, ssl, sys
ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
ctx.load_cert_chain(sys.argv[1], sys.argv[2])
listener = socket.socket()
listener.bind(("127.0.0.1", 0))
listener.listen(5)
print(listener.getsockname()[1], flush=True)
data = bytes(range(256)) * 4
while True:
    conn, _ = listener.accept()
    conn.settimeout(15)
    print("connection", flush=True)
    try:
        s = ctx.wrap_socket(conn, server_side=True)
        s.sendall(data)
        got = b""
        while len(got) < len(data):
            chunk = s.recv(65536)
            if not chunk:
                break
            got += chunk
        print("ok" if got == data else "refused: %d bytes back" % len(got), flush=True)
    except (OSError, ssl.SSLError) as e:
        print("refused:", e, flush=True)
    conn.close()
)";

// Connects through RFC 2217 at 9600 baud, changes the rate to 115200 and prints "set"; the
// one-byte read with its 5 s timeout keeps the connection open while the test checks the device.
const char* const RateSetter = R"(
import sys, serial
port = serial.serial_for_url("rfc2217://127.0.0.1:" + sys.argv[1], baudrate=9600, timeout=5)
port.baudrate = 115200
print("set", flush=True)
port.read(1)
)";

// 1024 bytes, the values 0 to 255 four times over, the same bytes the Python scripts build with
// bytes(range(256)) * 4.
const QByteArray EveryByte = [] {
    QByteArray bytes;
    for (int i = 0; i < 256 * 4; ++i)
        bytes.append(static_cast<char>(i));
    return bytes;
}();

// Whether something listens on 127.0.0.1:`port`, read from the kernel's table rather than by
// connecting, which the listener would count as a client.
bool listening(std::uint16_t port) {
    QFile table(QStringLiteral("/proc/net/tcp"));
    if (!table.open(QIODevice::ReadOnly)) return false;
    // The port is written as four upper-case hex digits, e.g. 4001 becomes "0FA1", so the key
    // reads "0100007F:0FA1".
    const QByteArray local =
        QByteArray("0100007F:") + QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
    for (const QByteArray& line : table.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        // simplified() folds the table's column padding so fields split on single spaces; lines
        // with four or fewer fields, such as the trailing empty one, are skipped.
        if (fields.size() > 3 && fields[1] == local && fields[3] == "0A") return true;
    }
    return false;
}

class TlsClientSessionTest : public TlsSessionTest {
protected:
    void SetUp() override {
        TlsSessionTest::SetUp();
        // "other-ca" exists only to be the wrong authority in the cases below.
        ASSERT_TRUE(m_certificates.makeCa(QStringLiteral("ca")));
        ASSERT_TRUE(m_certificates.makeCa(QStringLiteral("other-ca")));
        ASSERT_TRUE(m_certificates.makeLeaf(QStringLiteral("server"), QStringLiteral("ca")));
        // Errors are logged so each refusal shows up in logLines().
        GlobalSettings::shared().LogErrors = 1;
    }
    // The echo server started, the session activated as its client.
    std::unique_ptr<PythonScript> startSession() {
        auto server = std::make_unique<PythonScript>(
            EchoServer, std::vector<std::string>{
                            m_certificates.certificate(QStringLiteral("server")).toStdString(),
                            m_certificates.key(QStringLiteral("server")).toStdString()});
        // The echo server prints its port before accepting, so this first line is the port to
        // dial.
        const std::string port = nextLine(*server);
        m_window->IPAddress->setText(QStringLiteral("127.0.0.1"));
        m_window->PortNumber->setText(QString::fromStdString(port));
        m_window->Command1_Click();
        EXPECT_TRUE(m_window->isActive());
        // Returned so the server lives, and keeps accepting, until the caller drops it.
        return server;
    }
    QString serverFingerprint() {
        return TestCertificates::fingerprint(m_certificates.certificate(QStringLiteral("server")));
    }
};

TEST_F(TlsClientSessionTest, ServerIsReachedOnlyWhenItPassesTheRule) {
    const QString wrongFingerprint =
        TestCertificates::fingerprint(m_certificates.certificate(QStringLiteral("ca")));
    // The first case gives the fingerprint without colons and in lower case, so the session must
    // accept that form too; "wrong fingerprint" uses the CA's certificate, which the server does
    // not present.
    const struct {
        const char* name;
        QString peerCa;
        QString fingerprint;
        bool served;
    } cases[] = {
        {"right fingerprint", {}, serverFingerprint().remove(u':').toLower(), true},
        {"CA that signed it", m_certificates.certificate(QStringLiteral("ca")), {}, true},
        {"wrong fingerprint", {}, wrongFingerprint, false},
        {"another CA", m_certificates.certificate(QStringLiteral("other-ca")), {}, false},
        // A self-made CA is not among the system's.
        {"system CAs", {}, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_window->tlsSettings.peerCa = c.peerCa;
        m_window->tlsSettings.peerFingerprint = c.fingerprint;
        // Log size before the attempt, so each case checks only the lines it adds.
        const qsizetype logged = logLines().size();
        std::unique_ptr<PythonScript> server = startSession();
        ASSERT_EQ(nextLine(*server), "connection");
        if (c.served) {
            EXPECT_EQ(m_device.master.receive(EveryByte.size()), EveryByte);
            ASSERT_TRUE(m_device.master.send(EveryByte));
            EXPECT_EQ(nextLine(*server), "ok");
            EXPECT_EQ(tcpStatus(), QStringLiteral("TCP/IP Status: Connected (TLS)"));
            EXPECT_EQ(logLines().size(), logged);
        } else {
            EXPECT_EQ(nextLine(*server).substr(0, 8), "refused:");
            EXPECT_TRUE(staysQuiet(m_device.master));
            EXPECT_FALSE(m_window->isConnected(0));
            // Exactly one new log line per refused connection.
            ASSERT_TRUE(waitUntil([&] { return logLines().size() == logged + 1; }));
            EXPECT_TRUE(
                logLines().back().startsWith(QStringLiteral("Velmar Error: TLS: 127.0.0.1: ")))
                << logLines().back().toStdString();
        }
        // Deactivating here means each case starts a new session against a new server.
        m_window->Command1_Click();
        ASSERT_FALSE(m_window->isActive());
    }
}

TEST_F(TlsClientSessionTest, RefusedServerIsTriedAgainButLoggedOnceAMinute) {
    m_window->tlsSettings.peerFingerprint =
        TestCertificates::fingerprint(m_certificates.certificate(QStringLiteral("ca")));
    std::unique_ptr<PythonScript> server = startSession();
    // The fingerprint belongs to the CA, so every attempt is refused; a second "connection" shows
    // the session tried again.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE(attempt);
        ASSERT_EQ(nextLine(*server), "connection");
        EXPECT_EQ(nextLine(*server).substr(0, 8), "refused:");
    }
    // After the refusals the session is idle with Timer1 running, and the two refusals left a
    // single log line.
    EXPECT_TRUE(
        waitUntil([&] { return !m_window->isConnected(0) && m_window->Timer1->isActive(); }));
    EXPECT_EQ(logLines().size(), 1);
    EXPECT_TRUE(staysQuiet(m_device.master));
}

TEST_F(TlsClientSessionTest, PyserialsRateChangeReachesThePortThroughTls) {
    if (!PythonScript::pyserialInstalled())
        GTEST_SKIP() << "needs pyserial for /usr/bin/python3 (python3-serial)";
    m_window->chkRemoteControl->setChecked(true);
    // Remote control on, so the TLS server session also takes RFC 2217 commands inside the
    // encryption.
    const std::uint16_t port = activateServer();
    // pyserial has no TLS of its own: socat wraps its connection.
    const std::uint16_t plainPort = closedTcpPort();
    QProcess socat;
    // socat listens in plain TCP on plainPort and, for each connection, opens TLS to the session,
    // verifying it against the session's own certificate.
    socat.start(QStringLiteral("socat"),
                {QStringLiteral("TCP-LISTEN:%1,bind=127.0.0.1,reuseaddr").arg(plainPort),
                 QStringLiteral("OPENSSL:127.0.0.1:%1,cafile=%2")
                     .arg(port)
                     .arg(OwnCertificate::shared().certificatePath())});
    ASSERT_TRUE(socat.waitForStarted(5000));
    // Checked through the kernel table, since a probing connection would be forwarded to the
    // session as a client.
    ASSERT_TRUE(waitUntil([&] { return listening(plainPort); }));

    PythonScript client(RateSetter, {std::to_string(plainPort)});
    EXPECT_EQ(nextLine(client), "set");
    // The rate pyserial set travels as RFC 2217 through socat and TLS and ends up on the
    // pseudo-terminal.
    EXPECT_TRUE(waitUntil([&] { return deviceBaudRate(m_device.master.fd()) == 115200; }));
    EXPECT_TRUE(waitUntil([&] { return tcpStatus().endsWith(QStringLiteral("(TLS, RFC 2217)")); }))
        << tcpStatus().toStdString();
    socat.kill();
    socat.waitForFinished(5000);
}

} // namespace
