/*
 * Checks how received and sent data are grouped into frames and shown: frames ended by a gap or by
 * line ends across chunk boundaries, the dump, hex and text views with TX and RX tags and colours,
 * the mark on a frame failing the chosen checksum, and the per-pane plot. FrameViewTest works over
 * UDP: SetUp opens its peer to the form, and toNet sends one datagram to the form's local port and
 * waits until NetRecvCount has grown by its size, so each datagram is handled before the next
 * step. afterStamps and inkOfLine read stamps and colours back from the receive box.
 */
#include "FramesFixture.h"

#include "bench/net/cmSocket.h"
#include "bench/plot/PlotWindow.h"
#include "bench/shell/PanePlot.h"
#include "tests/support/TestWait.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace {

// Only the digit pattern of the stamp is checked, not the ranges of its fields.
const QRegularExpression Stamped(QStringLiteral(R"(^\[\d\d:\d\d:\d\d\.\d\d\d\] (.*)$)"));

// What follows the one time stamp that leads each line; a line without one fails.
QStringList afterStamps(const QStringList& lines) {
    QStringList bodies;
    for (const QString& line : lines) {
        const QRegularExpressionMatch match = Stamped.match(line);
        // A line without a stamp still adds an empty body, so later bodies keep their positions in
        // the result.
        EXPECT_TRUE(match.hasMatch()) << line.toStdString();
        bodies << match.captured(1);
        // Matching the body again catches a line given two stamps.
        EXPECT_FALSE(Stamped.match(match.captured(1)).hasMatch()) << "two stamps";
    }
    return bodies;
}

// The colour of the text at the start of the box's line `index`.
QColor inkOfLine(QPlainTextEdit* box, int index, int column = 0) {
    QTextCursor cursor(box->document()->findBlockByNumber(index));
    // QTextCursor::charFormat gives the format of the character before the cursor, so moving
    // column + 1 to the right reads the character at column.
    cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, column + 1);
    return cursor.charFormat().foreground().color();
}

} // namespace

class FrameDisplayTest : public FramesTest {
protected:
    // Bytes with a pause shorter than the gap between two chunks, then a pause longer than the
    // gap, then more bytes: two frames, each with one stamp of its own.
    void expectGapFrames(const std::function<void(const QByteArray&)>& send, QPlainTextEdit* box,
                         const QStringList& before) {
        send("AB");
        pumpEvents(40); // well below the gap: another chunk, the same frame
        send("CD");
        // The first frame's line is awaited before EF is sent, so the pause before EF is the long
        // one.
        ASSERT_TRUE(waitUntil([&] { return lines(box).size() == before.size() + 1; }));
        pumpEvents(50);
        send("EF");
        ASSERT_TRUE(waitUntil([&] { return lines(box).size() == before.size() + 2; }));
        const QStringList all = lines(box);
        EXPECT_EQ(all.mid(0, before.size()), before);
        EXPECT_EQ(afterStamps(all.mid(before.size())), QStringList({"ABCD", "EF"}));
    }
};

TEST_F(FrameDisplayTest, FramesEndAfterTheGapAcrossChunksOnAPseudoTerminalAndASocket) {
    openSerial();
    PlainSocket server = connectClient();
    form->CheckBox_ReceiveShowHex_L->setChecked(false);
    form->CheckBox_ReceiveShowHex->setChecked(false);
    choose("MN_ShowTimeStamps");
    choose("MN_FrameGrouping");
    choose("MN_FrameGap500");
    // The 500 ms gap makes the 40 ms pause in expectGapFrames fall well inside one frame.
    EXPECT_EQ(form->Frames.gapMs, 500);

    expectGapFrames([&](const QByteArray& bytes) { ASSERT_TRUE(pty.send(bytes)); },
                    form->TextRecv_L, {});
    // The socket pane starts with a line naming the peer, passed as the lines expected before the
    // frames.
    const QString source =
        QStringLiteral("【Receive from 127.0.0.1 : %1】：").arg(form->Edit_PortNUM->text());
    expectGapFrames([&](const QByteArray& bytes) { server.writeAll(bytes); }, form->TextRecv,
                    {source});
}

TEST_F(FrameDisplayTest, LineEndsEndFramesWhereverTheChunksWereCut) {
    openSerial();
    form->CheckBox_ReceiveShowHex_L->setChecked(false);
    choose("MN_FrameGrouping");
    // With a zero gap, only line ends close frames here.
    choose("MN_FrameGap0");
    choose("MN_FrameLineEnd");
    ASSERT_TRUE(pty.send("one\ntw"));
    pumpEvents(40);
    ASSERT_TRUE(pty.send("o\r\nthr"));
    ASSERT_TRUE(waitUntil([&] { return lines(form->TextRecv_L).size() == 2; }));
    pumpEvents(50);
    // "tw" and "o" were sent in different chunks but join into one frame, and the CR before the LF
    // does not show.
    EXPECT_EQ(lines(form->TextRecv_L), QStringList({"one", "two"})); // "thr" waits for its LF
}

class FrameViewTest : public FramesTest {
protected:
    void SetUp() override {
        FramesTest::SetUp();
        // The base SetUp runs first, so the form exists before the peer is pointed at it.
        openUdpTo(peer);
    }
    void toNet(const QByteArray& bytes) {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<std::uint16_t>(form->MySocket->LocalPort()));
        to.sin_addr.s_addr = loopbackAddress();
        // The expected count is taken before sending so a fast reply cannot be missed.
        const std::int32_t expected = form->NetRecvCount + static_cast<std::int32_t>(bytes.size());
        ::sendto(peer.fd(), bytes.constData(), bytes.size(), 0,
                 reinterpret_cast<const sockaddr*>(&to), sizeof to);
        ASSERT_TRUE(waitUntil([&] { return form->NetRecvCount == expected; }));
    }
    QString source() const {
        // The source line names the peer's own port.
        return QStringLiteral("【Receive from 127.0.0.1 : %1】：").arg(peer.localPort());
    }

    PlainSocket peer = PlainSocket::udp();
};

TEST_F(FrameViewTest, DumpViewShowsOffsetsPairsAndTextAndIsWhatSaveWrites) {
    form->CheckBox_ReceiveShowDump->setChecked(true);
    EXPECT_FALSE(form->CheckBox_ReceiveShowHex->isChecked()); // one view at a time
    toNet(QByteArray("Hello\r\n\0\xFF", 9));
    toNet(QByteArray("0123456789abcdefg"));
    // Each row is a four-digit offset, two groups of eight pairs with an extra space between them,
    // padding, then the text between bars with unprintable bytes as dots; the 17-byte datagram
    // fills row 0000 and puts "g" on row 0010, and each datagram starts again at 0000.
    const QStringList expected = {
        source(),
        "0000  48 65 6C 6C 6F 0D 0A 00  FF                        |Hello....|",
        "0000  30 31 32 33 34 35 36 37  38 39 61 62 63 64 65 66   |0123456789abcdef|",
        "0010  67                                                 |g|",
    };
    EXPECT_EQ(lines(form->TextRecv), expected);

    const QString saved = folder.filePath("dump.txt");
    prompts.setNextFileName(saved, 1);
    form->Label_SaveDataClick();
    // Save writes the box's lines, each ended by a newline.
    EXPECT_EQ(readFile(saved), expected.join('\n').toUtf8() + "\n");

    // A stamp leads the first row and the later rows keep their columns under it.
    form->Label_ClearRecvClick();
    choose("MN_ShowTimeStamps");
    toNet(QByteArray("0123456789abcdefg"));
    const QStringList stamped = lines(form->TextRecv);
    // After clearing, the source line does not come back, so only the two dump rows are left.
    ASSERT_EQ(stamped.size(), 2);
    EXPECT_EQ(afterStamps({stamped[0]}), QStringList({expected[2]}));
    // Fifteen spaces match the stamp "[hh:mm:ss.mmm] ": one bracket, twelve characters of time,
    // one bracket and one space.
    EXPECT_EQ(stamped[1], QString(15, ' ') + expected[3]);

    // Paused, nothing is added.
    form->CheckBox_PauseReceive->setChecked(true);
    // toNet still waits for the count to grow, so receiving goes on while the box stays unchanged.
    toNet("x");
    EXPECT_EQ(lines(form->TextRecv), stamped);
}

TEST_F(FrameViewTest, SentAndReceivedFramesReadInOrderInEachView) {
    choose("MN_ShowSent");
    struct Case {
        const char* name;
        QCheckBox* view;
        QStringList expected; // after the source line
    } cases[] = {
        {"text", nullptr, {"TX ping", "RX pong", "TX ping"}},
        {"hex",
         form->CheckBox_ReceiveShowHex,
         {"TX 70 69 6E 67", "RX 70 6F 6E 67", "TX 70 69 6E 67"}},
        {"dump",
         form->CheckBox_ReceiveShowDump,
         {"TX 0000  70 69 6E 67" + QString(40, ' ') + "|ping|",
          "RX 0000  70 6F 6E 67" + QString(40, ' ') + "|pong|",
          "TX 0000  70 69 6E 67" + QString(40, ' ') + "|ping|"}},
    };
    form->MemoSend->setPlainText("ping");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        form->CheckBox_ReceiveShowHex->setChecked(false);
        form->CheckBox_ReceiveShowDump->setChecked(false);
        // The text case has no checkbox; both views are unticked first so one case's view does not
        // carry into the next.
        if (c.view) c.view->setChecked(true);
        form->Label_ClearRecvClick();
        form->Btn_SendClick();
        // Waiting for the datagram at the peer keeps each TX line ahead of the pong that follows.
        ASSERT_TRUE(waitUntil([&] { return !datagrams(peer).empty(); }));
        toNet("pong");
        form->Btn_SendClick();
        ASSERT_TRUE(waitUntil([&] { return !datagrams(peer).empty(); }));
        QStringList all = lines(form->TextRecv);
        // The source line stands before the first received frame only.
        if (c.view == nullptr) {
            ASSERT_EQ(all.size(), 4);
            EXPECT_EQ(all.takeAt(1), source());
        }
        EXPECT_EQ(all, c.expected);
        // Sent frames in a colour of their own.
        const QStringList box = lines(form->TextRecv);
        const int rx = static_cast<int>(box.indexOf(QRegularExpression(QStringLiteral("RX.*"))));
        ASSERT_GT(rx, 0) << box.join('|').toStdString();
        // The first line is sent and must differ in colour from the received one, and the last,
        // also sent, must share the first line's colour.
        EXPECT_NE(inkOfLine(form->TextRecv, 0), inkOfLine(form->TextRecv, rx));
        EXPECT_EQ(inkOfLine(form->TextRecv, 0), inkOfLine(form->TextRecv, box.size() - 1));
    }
}

TEST_F(FrameViewTest, TheReceivedFrameCheckMarksOnlyTheCorruptedFrame) {
    choose("MN_Check_crc16-modbus");
    const QByteArray good("\x01\x03\x00\x00\x00\x0A\xC5\xCD", 8);
    QByteArray bad = good;
    // Changing byte 5 from 0A to 0B breaks the CRC-16/MODBUS value C5 CD, so only this frame fails
    // the check.
    bad[5] = '\x0B';
    for (const QByteArray& frame : {good, bad, good})
        toNet(frame);
    const QStringList expected = {source(), "01 03 00 00 00 0A C5 CD",
                                  "01 03 00 00 00 0B C5 CD CRC", "01 03 00 00 00 0A C5 CD"};
    EXPECT_EQ(lines(form->TextRecv), expected);
    // expected[2].size() - 3 is the first letter of the trailing "CRC" mark, which must be red
    // while the rest of its line is not.
    const QColor tag = inkOfLine(form->TextRecv, 2, expected[2].size() - 3);
    EXPECT_NE(tag, inkOfLine(form->TextRecv, 2));
    EXPECT_EQ(tag, QColor(0xD0, 0x00, 0x00));
}

TEST_F(FrameViewTest, ThePlotOfAPaneReadsTheNumbersItReceivesOnceOpened) {
    toNet("9,9\n"); // before the plot was opened: not plotted
    form->MN_PlotNet->trigger();
    PlotWindow* plot = form->NetPlot->window();
    ASSERT_NE(plot, nullptr);
    EXPECT_TRUE(plot->isVisible());
    // A line split across two datagrams, "3," then "4", is joined before its numbers are read,
    // giving 1.5 and 3 in the first series and 2 and 4 in the second.
    toNet("1.5,2\n3,");
    toNet("4\n");
    const std::vector<PlotSeries>& series = plot->model().series();
    ASSERT_EQ(series.size(), 2u);
    EXPECT_EQ(series[0].points.size(), 2u);
    EXPECT_EQ(series[0].points.front().value, 1.5);
    EXPECT_EQ(series[1].points.back().value, 4);
    // Opening the network plot leaves the serial pane with no plot window.
    EXPECT_EQ(form->SerialPlot->window(), nullptr); // each pane has its own
}
