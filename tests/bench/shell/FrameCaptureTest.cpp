/*
 * Checks the receive-to-file captures against real peers from the FramesTest fixture. Raw captures
 * are compared byte for byte after 5 MiB transfers over TCP and a pseudo-terminal, while CSV and
 * log captures are read back by a python3 script that also checks length, hex and escaped text
 * agree. redirectTo answers the file prompt and ticks a pane's redirect box, and unticking the box
 * later ends the capture before the file is read.
 */
#include "FramesFixture.h"

#include "bench/net/cmSocket.h"
#include "tests/support/TestWait.h"

#include <QCheckBox>
#include <QProcess>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <thread>

namespace {

// Reads a capture back with Python's own csv module (or, for the log, by its tabs and escapes)
// and prints one "direction hex" line a frame, from the hex field and from the text field.
const char* ParseBack = R"(
import codecs, csv, sys
kind, path = sys.argv[1], sys.argv[2]
if kind == "csv":
    with open(path, newline="", encoding="utf-8") as f:
        rows = list(csv.reader(f))
    assert rows[0] == ["time", "direction", "source", "length", "hex", "text", "crc"], rows[0]
    for r in rows[1:]:
        data = bytes.fromhex(r[4])
        assert int(r[3]) == len(data)
        assert codecs.escape_decode(r[5].encode("latin-1"))[0] == data, r
        print(r[1], data.hex())
else:
    with open(path, "rb") as f:
        for line in f.read().split(b"\n")[:-1]:
            r = line.split(b"\t")
            data = bytes.fromhex(r[3].decode())
            assert codecs.escape_decode(r[4])[0] == data, r
            print(r[1].decode(), data.hex())
)";

// Standard error is appended to standard output, so an assertion from the script ends up in the
// compared string; a timeout returns a fixed message that cannot equal the expected text.
QString parseBack(const char* kind, const QString& path) {
    QProcess python;
    python.start(QStringLiteral("python3"), {"-c", ParseBack, kind, path});
    if (!python.waitForFinished(20000)) return QStringLiteral("python3 did not finish");
    return QString::fromUtf8(python.readAllStandardOutput() + python.readAllStandardError());
}

} // namespace

class FrameCaptureTest : public FramesTest {
protected:
    // Redirects the pane's data to a new file in the test's folder.
    QString redirectTo(QCheckBox* box, const char* name) {
        const QString path = folder.filePath(QString::fromLatin1(name));
        prompts.setNextFileName(path, 3);
        box->setChecked(true);
        // A box that did not stay ticked after the file prompt shows up here rather than as a
        // missing file later.
        EXPECT_TRUE(box->isChecked());
        return path;
    }
};

TEST_F(FrameCaptureTest, RawCaptureHoldsExactlyTheBytesThePeerSentOverTcp) {
    PlainSocket server = connectClient();
    choose("MN_Capture_raw");
    choose("MN_ShowSent"); // sent data never goes into a raw capture
    const QString path = redirectTo(form->CheckBox_FileOutput, "tcp.bin");
    form->MemoSend->setPlainText("request");
    form->Btn_SendClick();
    // Reading the request back confirms the connection carries data before the large transfer
    // starts.
    EXPECT_EQ(server.readExactly(7), "request");

    const QByteArray bytes = patternBytes(5 * 1024 * 1024, 3);
    // The peer writes on its own thread, since writeAll can block until the form reads, and the
    // form reads only while the test thread runs events inside waitUntil.
    std::thread peer([&] { server.writeAll(bytes); });
    const bool all = waitUntil([&] { return form->NetRecvCount == bytes.size(); }, 60000);
    peer.join();
    // The thread is joined before the assertion, as a std::thread still joinable when destroyed
    // ends the program.
    ASSERT_TRUE(all) << form->NetRecvCount;
    form->CheckBox_FileOutput->setChecked(false);
    EXPECT_TRUE(readFile(path) == bytes);
}

TEST_F(FrameCaptureTest, RawCaptureHoldsExactlyTheBytesThePeerSentOverSerial) {
    openSerial();
    choose("MN_Capture_raw");
    choose("MN_FrameGrouping"); // frames of the default gap on the way
    const QString path = redirectTo(form->CheckBox_FileOutput_L, "serial.bin");

    const QByteArray bytes = patternBytes(5 * 1024 * 1024, 5);
    std::atomic<bool> sent = true;
    std::thread peer([&] {
        // The send goes in 65536-byte pieces and stops at the first failed piece; sent is atomic
        // because both threads read it.
        for (qsizetype at = 0; at < bytes.size() && sent; at += 65536)
            sent = pty.send(bytes.mid(at, 65536), 30000);
    });
    const bool all = waitUntil([&] { return form->SerialRecvCount == bytes.size(); }, 90000);
    peer.join();
    // Both the full count and a send with no failure are needed.
    ASSERT_TRUE(all && sent) << form->SerialRecvCount;
    // Turning the redirection off finishes the open frame into the file.
    form->CheckBox_FileOutput_L->setChecked(false);
    const QByteArray got = readFile(path);
    qsizetype diff = 0;
    // diff ends at the first differing index, or at the shorter length, only to make a failure
    // message useful.
    while (diff < std::min(got.size(), bytes.size()) && got[diff] == bytes[diff])
        ++diff;
    EXPECT_TRUE(got == bytes) << got.size() << " first difference at " << diff;
}

TEST_F(FrameCaptureTest, LogAndCsvCapturesParseBackToTheSameBytesAndDirections) {
    PlainSocket peer = PlainSocket::udp();
    openUdpTo(peer);
    choose("MN_ShowSent");
    // The 11 bytes take in a comma, a quote, CR LF, a tab, a backslash, a NUL and a high byte,
    // covering CSV quoting and log escaping; the length is given because of the embedded NUL.
    const QByteArray received("a,b\"c\r\n\t\\\0\xFF", 11);
    const QString expected =
        QStringLiteral("TX 717565727920312c32\nRX %1\n").arg(QString::fromLatin1(received.toHex()));
    for (const char* format : {"csv", "log"}) {
        SCOPED_TRACE(format);
        choose(format == QByteArray("csv") ? "MN_Capture_csv" : "MN_Capture_log");
        const QString path = redirectTo(form->CheckBox_FileOutput, format);
        form->MemoSend->setPlainText("query 1,2");
        form->Btn_SendClick();
        // Waiting for the sent datagram at the peer keeps TX ahead of RX in the capture.
        ASSERT_TRUE(waitUntil([&] { return !datagrams(peer).empty(); }));
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<std::uint16_t>(form->MySocket->LocalPort()));
        to.sin_addr.s_addr = loopbackAddress();
        // The target count is taken before sending so the wait cannot miss the growth.
        const std::int32_t before = form->NetRecvCount;
        ::sendto(peer.fd(), received.constData(), received.size(), 0,
                 reinterpret_cast<const sockaddr*>(&to), sizeof to);
        ASSERT_TRUE(waitUntil([&] { return form->NetRecvCount == before + received.size(); }));
        form->CheckBox_FileOutput->setChecked(false);
        EXPECT_EQ(parseBack(format, path), expected);
    }
}
