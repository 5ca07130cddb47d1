// Server sessions with TLS against Python's ssl module, socat and a plain TCP client; mutual
// TLS by CA and by fingerprint; the status line and the error log.
#include "tests/redirector/net/TlsSessionTest.h"
#include "redirector/net/OwnCertificate.h"

#include <QCheckBox>
#include <QProcess>

#include <algorithm>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// A TLS client that trusts argv[2] (and shows argv[3]/argv[4] when given): sends every byte
// value four times, then expects them back.
const char* const EchoClient = R"(
import socket, ssl, sys
ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_CLIENT)
ctx.load_verify_locations(sys.argv[2])
if len(sys.argv) > 4:
    ctx.load_cert_chain(sys.argv[3], sys.argv[4])
data = bytes(range(256)) * 4
try:
    raw = socket.create_connection(("127.0.0.1", int(sys.argv[1])), timeout=15)
    s = ctx.wrap_socket(raw, server_hostname="localhost")
    s.sendall(data)
    print("sent", flush=True)
    got = b""
    while len(got) < len(data):
        chunk = s.recv(65536)
        if not chunk:
            break
        got += chunk
    print("ok" if got == data else "refused: %d bytes back" % len(got), flush=True)
except (OSError, ssl.SSLError) as e:
    print("refused:", e, flush=True)
)";

// Moves argv[3] to the session and expects argv[4] from it, both at once, reading slowly.
const char* const BulkClient = R"(
import select, socket, ssl, sys, time
ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_CLIENT)
ctx.load_verify_locations(sys.argv[2])
up = open(sys.argv[3], "rb").read()
down = open(sys.argv[4], "rb").read()
raw = socket.create_connection(("127.0.0.1", int(sys.argv[1])), timeout=30)
s = ctx.wrap_socket(raw, server_hostname="localhost")
# One thread for both ways: OpenSSL does not take one connection's reads and writes from two
# threads at once.
s.setblocking(False)
sent, got = 0, bytearray()
deadline = time.monotonic() + 50
while len(got) < len(down) and time.monotonic() < deadline:
    moved = False
    if sent < len(up):
        try:
            n = s.send(up[sent:sent + 16384])
            sent += n
            moved = n > 0
        except (ssl.SSLWantReadError, ssl.SSLWantWriteError):
            pass
    try:
        chunk = s.recv(16384)
        if not chunk:
            break
        got += chunk
        moved = True
        time.sleep(0.002)  # a slow reader
    except (ssl.SSLWantReadError, ssl.SSLWantWriteError):
        pass
    if not moved:
        select.select([s], [s] if sent < len(up) else [], [], 0.05)
print("ok" if got == down and sent == len(up) else "bad: %d of %d" % (len(got), len(down)),
      flush=True)
)";

// Sends argv[3] whole and ends its side at once; then waits for the session to close.
const char* const SendAndLeave = R"(
import socket, ssl, sys
ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_CLIENT)
ctx.load_verify_locations(sys.argv[2])
raw = socket.create_connection(("127.0.0.1", int(sys.argv[1])), timeout=30)
s = ctx.wrap_socket(raw, server_hostname="localhost")
s.sendall(open(sys.argv[3], "rb").read())
s.shutdown(socket.SHUT_WR)  # the raw socket from here: what follows is only drained
print("sent", flush=True)
try:
    while s.recv(65536):
        pass
except (OSError, ssl.SSLError):
    pass
print("left", flush=True)
)";

// 1024 bytes, each value 0 to 255 four times, matching the scripts' bytes(range(256)) * 4.
const QByteArray EveryByte = [] {
    QByteArray bytes;
    for (int i = 0; i < 256 * 4; ++i)
        bytes.append(static_cast<char>(i));
    return bytes;
}();

class TlsServerSessionTest : public TlsSessionTest {
protected:
    // The echo client against the server session: what it reported, the device echoing.
    std::string echoClient(std::uint16_t port, const QString& client = {}) {
        // Port and the file the client trusts; a client certificate name adds its certificate and
        // key, which the script loads only when both are given.
        std::vector<std::string> arguments{std::to_string(port), m_trust.toStdString()};
        if (!client.isEmpty()) {
            arguments.push_back(m_certificates.certificate(client).toStdString());
            arguments.push_back(m_certificates.key(client).toStdString());
        }
        PythonScript script(EchoClient, arguments);
        std::string line = nextLine(script);
        // Anything but "sent" means the connection failed before data went out, and that line is
        // the result.
        if (line != "sent") return line;
        // A refused client may have finished its side of the handshake: it learns of the
        // refusal only now, and the device must get nothing.
        QByteArray got;
        std::optional<std::string> refused;
        // Polls for up to 20 s: each turn collects what reached the device and checks for a script
        // line without waiting, stopping at 1024 bytes or at the first line.
        waitUntil(
            [&] {
                got += m_device.master.receiveFor(1);
                refused = script.readLine(0);
                return got.size() >= EveryByte.size() || refused;
            },
            20000);
        // A line from the script at this point is its refusal; if bytes reached the device first,
        // the returned text reports that as well.
        if (refused) return got.isEmpty() ? *refused : "device got bytes, then " + *refused;
        if (got != EveryByte) return "device got other bytes";
        // The device echoes the 1024 bytes; the script's last line is "ok" only if they came back
        // unchanged.
        m_device.master.send(EveryByte);
        return nextLine(script);
    }

    // Empty until a test sets it; echoClient passes it as the client's trust file.
    QString m_trust; // what the clients trust the server with
};

TEST_F(TlsServerSessionTest, OwnCertificateServesEveryByteAndPlainClientsGetNothingThrough) {
    // Errors logged so the refused plain client leaves a line to check.
    GlobalSettings::shared().LogErrors = 1;
    const std::uint16_t port = activateServer();
    m_trust = OwnCertificate::shared().certificatePath();

    Endpoint plain = Endpoint::tcpConnect(port);
    // Plain text is no TLS handshake: the session must close this client and pass none of it to
    // the device.
    ASSERT_TRUE(plain.send("plain text is no handshake\r\n"));
    EXPECT_TRUE(plain.waitForEnd());
    EXPECT_TRUE(staysQuiet(m_device.master));
    ASSERT_TRUE(waitUntil([&] { return !logLines().isEmpty(); }));
    EXPECT_TRUE(logLines().front().startsWith(QStringLiteral("Velmar Error: TLS: 127.0.0.1: ")))
        << logLines().front().toStdString();
    // The plain client counts as connected until the session drops it.
    EXPECT_TRUE(waitUntil([&] { return m_window->ConnectedClients == 0; }));

    // The session goes on, for clients that speak TLS.
    EXPECT_EQ(echoClient(port), "ok");
    // Still one line: the TLS client that got through logged nothing.
    EXPECT_EQ(logLines().size(), 1);
}

TEST_F(TlsServerSessionTest, ClientThatNeverShakesHandsIsEndedAfterTenSeconds) {
    GlobalSettings::shared().LogErrors = 1;
    const std::uint16_t port = activateServer();
    Endpoint silent = Endpoint::tcpConnect(port);
    // A TCP connection counts as a client before any handshake.
    ASSERT_TRUE(waitUntil([&] { return m_window->ConnectedClients == 1; }));
    // The session ends the silent client by itself, within the 15 s wait, and logs why.
    EXPECT_TRUE(silent.waitForEnd(15000));
    EXPECT_EQ(m_window->ConnectedClients, 0);
    ASSERT_EQ(logLines().size(), 1);
    EXPECT_TRUE(logLines().front().contains(QStringLiteral("handshake not finished")));
}

TEST_F(TlsServerSessionTest, StatusLineTellsTheConnectionIsEncrypted) {
    const std::uint16_t port = activateServer();
    m_trust = OwnCertificate::shared().certificatePath();
    PythonScript script(EchoClient, {std::to_string(port), m_trust.toStdString()});
    // "sent" comes after the handshake, and the script is still running, so the connection is open
    // while the status line is read.
    ASSERT_EQ(nextLine(script), "sent");
    EXPECT_EQ(tcpStatus(), QStringLiteral("TCP/IP Status: (1)Connected (TLS)"));
}

TEST_F(TlsServerSessionTest, SocatsOpensslClientGetsThrough) {
    const std::uint16_t port = activateServer();
    QProcess socat;
    // socat's "-" joins its standard input and output to a TLS connection that trusts the
    // session's own certificate.
    socat.start(QStringLiteral("socat"),
                {QStringLiteral("-"), QStringLiteral("OPENSSL:127.0.0.1:%1,cafile=%2")
                                          .arg(port)
                                          .arg(OwnCertificate::shared().certificatePath())});
    ASSERT_TRUE(socat.waitForStarted(5000));
    socat.write("to the device\n");
    // 14 bytes, the length of "to the device\n".
    EXPECT_EQ(m_device.master.receive(14), QByteArray("to the device\n"));
    ASSERT_TRUE(m_device.master.send("to socat\n"));
    QByteArray got;
    // socat's output arrives in pieces, so it accumulates until the reply is whole.
    EXPECT_TRUE(waitUntil([&] {
        got += socat.readAllStandardOutput();
        return got.contains("to socat\n");
    })) << got.toStdString()
        << socat.readAllStandardError().toStdString();
    socat.kill();
    socat.waitForFinished(5000);
}

TEST_F(TlsServerSessionTest, PeerCaAdmitsOnlyClientsItSigned) {
    // Three clients must fail, one without a certificate, one signed by the other CA and one
    // self-signed; only the leaf from "ca" may pass.
    ASSERT_TRUE(m_certificates.makeCa(QStringLiteral("ca")));
    ASSERT_TRUE(m_certificates.makeCa(QStringLiteral("other-ca")));
    ASSERT_TRUE(m_certificates.makeLeaf(QStringLiteral("signed"), QStringLiteral("ca")));
    ASSERT_TRUE(m_certificates.makeLeaf(QStringLiteral("stranger"), QStringLiteral("other-ca")));
    ASSERT_TRUE(m_certificates.makeLeaf(QStringLiteral("self")));
    GlobalSettings::shared().LogErrors = 1;
    m_window->tlsSettings.peerCa = m_certificates.certificate(QStringLiteral("ca"));
    const std::uint16_t port = activateServer();
    m_trust = OwnCertificate::shared().certificatePath();

    int refusals = 0;
    for (const QString& client : {QString(), QStringLiteral("stranger"), QStringLiteral("self")}) {
        SCOPED_TRACE(client.toStdString());
        EXPECT_NE(echoClient(port, client), "ok");
        EXPECT_TRUE(waitUntil([&] { return logLines().size() == ++refusals; }));
        // A refused client's data, sent after its side of the handshake, must not reach the
        // device.
        EXPECT_TRUE(staysQuiet(m_device.master));
    }
    // Only the client signed by the trusted CA gets its bytes echoed.
    EXPECT_EQ(echoClient(port, QStringLiteral("signed")), "ok");
    EXPECT_EQ(logLines().size(), refusals);
}

TEST_F(TlsServerSessionTest, PeerFingerprintAdmitsOnlyThatCertificate) {
    ASSERT_TRUE(m_certificates.makeLeaf(QStringLiteral("known")));
    ASSERT_TRUE(m_certificates.makeLeaf(QStringLiteral("unknown")));
    GlobalSettings::shared().LogErrors = 1;
    // openssl's colon form of the one self-signed certificate the session should accept.
    m_window->tlsSettings.peerFingerprint =
        TestCertificates::fingerprint(m_certificates.certificate(QStringLiteral("known")));
    const std::uint16_t port = activateServer();
    m_trust = OwnCertificate::shared().certificatePath();

    // A different self-signed certificate and no certificate at all are both refused, each logged
    // once.
    EXPECT_NE(echoClient(port, QStringLiteral("unknown")), "ok");
    EXPECT_NE(echoClient(port), "ok");
    EXPECT_TRUE(waitUntil([&] { return logLines().size() == 2; }));
    // The first log line belongs to the unknown certificate, whose fingerprint differs.
    EXPECT_TRUE(logLines().front().contains(QStringLiteral("does not match")))
        << logLines().front().toStdString();
    EXPECT_TRUE(staysQuiet(m_device.master));
    EXPECT_EQ(echoClient(port, QStringLiteral("known")), "ok");
}

TEST_F(TlsServerSessionTest, ServerCertificateFromTheSettingsIsTheOneShown) {
    ASSERT_TRUE(m_certificates.makeCa(QStringLiteral("ca")));
    ASSERT_TRUE(m_certificates.makeLeaf(QStringLiteral("server"), QStringLiteral("ca")));
    // The session's certificate and key come from the settings instead of its own certificate.
    m_window->tlsSettings.certificate = m_certificates.certificate(QStringLiteral("server"));
    m_window->tlsSettings.key = m_certificates.key(QStringLiteral("server"));
    const std::uint16_t port = activateServer();
    // Clients trust only the CA, so "ok" proves the session presented the leaf that CA signed,
    // which names localhost.
    m_trust = m_certificates.certificate(QStringLiteral("ca"));
    EXPECT_EQ(echoClient(port), "ok");
}

TEST_F(TlsServerSessionTest, WhatAClientSentBeforeLeavingReachesTheDeviceWhole) {
    // 3 MiB written to a file the script sends from.
    const QByteArray sent = patternBytes(3 * 1024 * 1024);
    writeFile(QStringLiteral("sent"), sent);
    const std::uint16_t port = activateServer();
    PythonScript script(SendAndLeave, {std::to_string(port),
                                       OwnCertificate::shared().certificatePath().toStdString(),
                                       path(QStringLiteral("sent")).toStdString()});
    // The device reads only once the client has ended its side, so that most of it waits.
    ASSERT_EQ(nextLine(script), "sent");
    // Reading starts only now, so the session must keep delivering after the client's half-close.
    QByteArray received;
    waitUntil(
        [&] {
            received += m_device.master.receiveFor(1);
            return received.size() >= sent.size();
        },
        30000);
    // Size first, so a shortfall shows as a count rather than only a failed comparison of 3 MiB.
    EXPECT_EQ(received.size(), sent.size());
    EXPECT_TRUE(received == sent);
    // "left" means the session closed the connection after delivering everything, and it no longer
    // counts the client.
    EXPECT_EQ(nextLine(script), "left");
    EXPECT_EQ(m_window->ConnectedClients, 0);
}

TEST_F(TlsServerSessionTest, EightMebibytesEachWayWithASlowReaderArriveWhole) {
    constexpr int Size = 8 * 1024 * 1024;
    const QByteArray up = patternBytes(Size);
    // The same pattern shifted by one byte, so data sent the wrong way would not match.
    const QByteArray down = patternBytes(Size + 1).mid(1);
    writeFile(QStringLiteral("up"), up);
    writeFile(QStringLiteral("down"), down);
    m_window->Combo1[5]->setCurrentIndex(8); // the largest buffers
    const std::uint16_t port = activateServer();
    PythonScript script(BulkClient, {std::to_string(port),
                                     OwnCertificate::shared().certificatePath().toStdString(),
                                     path(QStringLiteral("up")).toStdString(),
                                     path(QStringLiteral("down")).toStdString()});
    // Up to 20 s for the session to report the client connected before the device side starts.
    ASSERT_TRUE(waitUntil([&] { return m_window->isConnected(1); }, 20000));

    QByteArray received;
    qsizetype sent = 0;
    std::optional<std::string> result;
    const int device = m_device.master.fd();
    // One loop moves both ways: each turn reads up to 64 KiB from the device and writes up to the
    // next 64 KiB of down, so neither direction waits for the other to finish.
    waitUntil(
        [&] {
            char buffer[65536];
            const ssize_t n = ::read(device, buffer, sizeof buffer);
            if (n > 0) received.append(buffer, n);
            if (sent < down.size()) {
                const qsizetype chunk = std::min<qsizetype>(down.size() - sent, sizeof buffer);
                const ssize_t written = ::write(device, down.constData() + sent, chunk);
                if (written > 0) sent += written;
            }
            // The script's line is taken once and kept; the loop ends only when it is in and all
            // of up has arrived.
            if (!result) result = script.readLine(0);
            return result && received.size() >= up.size();
        },
        60000);
    // With no line, the script's whole output shows in the failure message.
    EXPECT_EQ(result.value_or(script.output()), "ok");
    EXPECT_EQ(received.size(), up.size());
    EXPECT_TRUE(received == up);
}

} // namespace
