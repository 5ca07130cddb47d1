/*
 * Tests how the network and serial panes show, count, pause, save and redirect to a file the bytes
 * they receive. ReceiveTest builds on DataPathTest. SetUp opens the UDP pane aimed at a plain peer
 * socket and the serial pane on a pseudo-terminal. toNet and toSerial feed bytes in and wait until
 * the pane's counter has grown by their length. redirect queues the file dialog's answer and the
 * existing-file question before checking a redirection box. Because each feed waits on the
 * counter, the check that follows runs only after the pane has counted the chunk.
 */
#include "DataPathSupport.h"

#include "bench/net/cmSocket.h"
#include "bench/ui/ReceiveBox.h"
#include "tests/support/StuckFifo.h"
#include "tests/support/TestWait.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextCursor>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

class ReceiveTest : public DataPathTest {
protected:
    // peer is a member initialised when the fixture is built, so it exists before SetUp aims the
    // UDP pane at it.
    void SetUp() override {
        DataPathTest::SetUp();
        openUdpTo(peer);
        openSerial();
    }
    // One datagram into the network pane, counted before this returns.
    void toNet(const QByteArray& bytes, const PlainSocket& from) {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<std::uint16_t>(form->MySocket->LocalPort()));
        to.sin_addr.s_addr = loopbackAddress();
        // The target count is taken before sending, so the wait ends only once this datagram's
        // bytes are counted; for an empty array it ends at once.
        const std::int32_t expected = form->NetRecvCount + static_cast<std::int32_t>(bytes.size());
        ::sendto(from.fd(), bytes.constData(), bytes.size(), 0,
                 reinterpret_cast<const sockaddr*>(&to), sizeof to);
        ASSERT_TRUE(waitUntil([&] { return form->NetRecvCount == expected; }));
    }
    void toNet(const QByteArray& bytes) { toNet(bytes, peer); }
    // Bytes through the pseudo-terminal into the serial pane, counted before this returns.
    void toSerial(const QByteArray& bytes) {
        const std::int32_t expected =
            form->SerialRecvCount + static_cast<std::int32_t>(bytes.size());
        // A failed write to the pseudo-terminal fails the test here, before the wait.
        ASSERT_TRUE(pty.send(bytes));
        ASSERT_TRUE(waitUntil([&] { return form->SerialRecvCount == expected; }));
    }
    QString header(const PlainSocket& from) const {
        // This is the header a UDP pane writes when the sender changes, carrying the sender's
        // loopback port.
        return QStringLiteral("【Receive from 127.0.0.1 : %1】：").arg(from.localPort());
    }
    // Chooses `path` in the redirection dialog; `slot` answers the question about a file that
    // holds data (2 overwrite, 1 append, 0 cancel).
    void redirect(QCheckBox* box, const QString& path, int filterIndex = 1, int slot = -1) {
        prompts.setNextFileName(path, filterIndex);
        if (slot >= 0)
            prompts.setNextModal([this, slot](QDialog& dialog) {
                QStringList captions;
                for (QPushButton* b : dialog.findChildren<QPushButton*>())
                    captions << b->text();
                buttons = captions;
                dialog.findChildren<QPushButton*>().at(2 - slot)->click();
                return dialog.result();
            });
        // Checking the box opens the file dialog, so both answers must be queued before this line.
        box->setChecked(true);
    }

    PlainSocket peer = PlainSocket::udp();
    QStringList buttons; // of the last overwrite/append question, left to right
};

TEST_F(ReceiveTest, PanesShowTheSameBytesEachInItsOwnWay) {
    // A\nB, three bytes, goes to both panes in text and in hex so their formats can be compared.
    const QByteArray bytes("A\nB");
    form->CheckBox_ReceiveShowHex_L->setChecked(false);
    toSerial(bytes);
    EXPECT_EQ(shown(form->TextRecv_L), "A\nB");
    form->Label_ClearRecv_LClick();
    form->CheckBox_ReceiveShowHex_L->setChecked(true);
    toSerial(bytes);
    EXPECT_EQ(shown(form->TextRecv_L), "41 0A 42 "); // every pair ends with a space

    form->CheckBox_ReceiveAutoReturn->setChecked(true);
    // The network pane writes the hex without a trailing space, after the header and, with auto
    // return, on its own line.
    toNet(bytes);
    EXPECT_EQ(shown(form->TextRecv), header(peer) + "\n41 0A 42\n"); // no trailing space
    form->CheckBox_ReceiveShowHex->setChecked(false);
    toNet(bytes);
    PlainSocket other = PlainSocket::udp();
    toNet("cd", other);
    EXPECT_EQ(shown(form->TextRecv),
              header(peer) + "\n41 0A 42\nA\nB\n" + header(other) + "\ncd\n");
    // The counters sum every byte fed: network 3 + 3 + 2 = 8, serial 3 + 3 = 6.
    EXPECT_EQ(form->StaticTextRecv->text(), "接收 : 8");
    EXPECT_EQ(form->StaticTextRecvL->text(), "接收 : 6");

    // The source survives a clear: the same sender gets no new header.
    form->Label_ClearRecvClick();
    toNet("ef", other);
    EXPECT_EQ(shown(form->TextRecv), "ef\n");
}

TEST_F(ReceiveTest, TextKeepsBytesAfterAZeroAndCharactersSplitAcrossChunks) {
    form->CheckBox_ReceiveShowHex->setChecked(false);
    form->CheckBox_ReceiveShowHex_L->setChecked(false);
    // "中" is E4 B8 AD; a CR LF is split too.
    const QByteArray chunks[] = {QByteArray("a\0b\xE4\xB8", 5), "\xAD" "c\r", "\nd\xFF"};
    for (const QByteArray& chunk : chunks) {
        toNet(chunk);
        toSerial(chunk);
    }
    const QString expected = QStringLiteral("a\uFFFDb中c\nd\uFFFD");
    EXPECT_EQ(shown(form->TextRecv), header(peer) + "\n" + expected);
    EXPECT_EQ(shown(form->TextRecv_L), expected);
}

TEST_F(ReceiveTest, PauseStopsTheDisplayWhileTheCounterGoesOn) {
    // Pausing marks the boxes, a forbidden cursor on one and a grey base on the other, while
    // counting goes on.
    form->CheckBox_PauseReceive->setChecked(true);
    form->CheckBox_PauseReceive_L->setChecked(true);
    EXPECT_EQ(form->TextRecv->viewport()->cursor().shape(), Qt::ForbiddenCursor);
    EXPECT_EQ(form->TextRecv_L->palette().color(QPalette::Base), QColor(0x8F8F8F));
    toNet("ab");
    toSerial("cd");
    EXPECT_EQ(shown(form->TextRecv), "");
    EXPECT_EQ(shown(form->TextRecv_L), "");
    EXPECT_EQ(form->NetRecvCount, 2);
    EXPECT_EQ(form->SerialRecvCount, 2);

    // Redirected: the serial pane still writes the file, the network pane does not.
    const QString path = folder.filePath("paused.txt");
    redirect(form->CheckBox_FileOutput_L, path);
    redirect(form->CheckBox_FileOutput, path); // still empty: no question
    toSerial("ef");
    toNet("gh");
    // 65 66 is ef in the serial hex format, with its trailing space; the paused network pane wrote
    // nothing.
    EXPECT_EQ(readFile(path), "65 66 ");
    form->CheckBox_PauseReceive->setChecked(false);
    EXPECT_EQ(form->TextRecv->viewport()->cursor().shape(), Qt::IBeamCursor);
}

TEST_F(ReceiveTest, RedirectionAppendsOrOverwritesAnExistingFileAsTheUserChooses) {
    form->CheckBox_ReceiveAutoReturn->setChecked(true);
    form->CheckBox_ReceiveShowHex->setChecked(false);
    toNet("shown before");
    // The text shown before redirection is kept, and unchecking the box later must bring it back
    // exactly.
    const QString shownBefore = shown(form->TextRecv);
    ASSERT_TRUE(shownBefore.contains("shown before"));
    const QString path = writeFile("capture.txt", "old\n");

    // Cancel: the box stays as it was and unchecked.
    redirect(form->CheckBox_FileOutput, path, 1, 0);
    // The question is a modal with overwrite, append and cancel in that order, and the word
    // Warning as its text.
    EXPECT_EQ(buttons, QStringList({"覆盖", "追加", "取消"}));
    EXPECT_EQ(prompts.lastQuestion()->kind, ScriptedPrompts::Kind::Modal);
    EXPECT_EQ(prompts.lastQuestion()->text, "Warning");
    EXPECT_FALSE(form->CheckBox_FileOutput->isChecked());
    EXPECT_TRUE(shown(form->TextRecv).contains("shown before"));

    redirect(form->CheckBox_FileOutput, path, 1, 1); // append
    // Redirected, the box shows only a note naming the file, is read-only and turns grey.
    EXPECT_EQ(shown(form->TextRecv), "接收转向至文件：\n" + path + " ...");
    EXPECT_TRUE(form->TextRecv->isReadOnly());
    EXPECT_EQ(form->TextRecv->palette().color(QPalette::Base), QColor(0xDFDFDF));
    PlainSocket other = PlainSocket::udp();
    toNet("ab", other);
    // A chunk longer than a third of 65535 bytes: every byte as hex.
    QByteArray big(30000, 'z');
    form->CheckBox_ReceiveShowHex->setChecked(true);
    toNet(big, other);
    // 30000 bytes become 30000 pairs of 7A joined by single spaces, 89999 bytes; the file keeps
    // old\n and each chunk ends with CR LF.
    const QByteArray bigHex = QByteArray("7A ").repeated(30000).chopped(1);
    const QByteArray captured = readFile(path);
    const QByteArray expected = "old\n" + header(other).toUtf8() + "\r\nab\r\n" + bigHex + "\r\n";
    // Sizes are compared first and only the two ends are printed on failure, so a mismatch does
    // not dump the whole capture.
    EXPECT_EQ(captured.size(), expected.size());
    EXPECT_TRUE(captured == expected) << captured.left(120).toStdString() << " | "
                                      << captured.right(20).toStdString();

    // Save and clear refuse while redirected.
    form->Label_SaveDataClick();
    EXPECT_EQ(prompts.lastQuestion()->text, "接收转向至文件时无法执行该操作！");
    form->Label_ClearRecvClick();
    EXPECT_EQ(prompts.lastQuestion()->text, "接收转向至文件时无法执行该操作！");

    // Unchecked, the box shows again what it showed before the note.
    form->CheckBox_FileOutput->setChecked(false);
    EXPECT_EQ(shown(form->TextRecv), shownBefore);
    EXPECT_FALSE(form->TextRecv->isReadOnly());

    // Overwrite empties the file; the sender is still other, so no header is written.
    redirect(form->CheckBox_FileOutput, path, 1, 2); // overwrite
    form->CheckBox_ReceiveShowHex->setChecked(false);
    toNet("cd", other);
    EXPECT_EQ(readFile(path), "cd\r\n"); // same source: no header

    // Without an extension the chosen filter adds one; a new file is created without asking.
    form->CheckBox_FileOutput_L->setChecked(false);
    // Filter 2 adds .bin to a name without an extension; the serial capture keeps the serial hex
    // format with its trailing space and ends the line with CR LF.
    redirect(form->CheckBox_FileOutput_L, folder.filePath("serial"), 2);
    EXPECT_EQ(form->RecvFilePath, folder.filePath("serial.bin"));
    EXPECT_TRUE(QFile::exists(form->RecvFilePath));
    form->CheckBox_ReceiveAutoReturn_L->setChecked(true);
    toSerial("A\nB");
    EXPECT_EQ(readFile(form->RecvFilePath), "41 0A 42 \r\n");
}

TEST_F(ReceiveTest, AutomaticNewLineStartsALineAtOnceAndSaveWritesWhatIsShown) {
    form->CheckBox_ReceiveShowHex_L->setChecked(false);
    toSerial("abc");
    form->CheckBox_ReceiveAutoReturn_L->setChecked(true);
    EXPECT_EQ(shown(form->TextRecv_L), "abc\n");
    form->CheckBox_ReceiveAutoReturn_L->setChecked(false);
    form->CheckBox_ReceiveAutoReturn_L->setChecked(true); // already on a new line: nothing
    EXPECT_EQ(shown(form->TextRecv_L), "abc\n");
    form->CheckBox_ReceiveAutoReturn_L->setChecked(false);
    // A line without end, far longer than the box keeps in one piece.
    QByteArray line;
    for (int i = 0; i < 2000; ++i)
        line += "0123456789";
    toSerial(line);
    // The user's caret stays where the user put it; data goes to the end.
    QTextCursor caret = form->TextRecv_L->textCursor();
    caret.setPosition(1);
    form->TextRecv_L->setTextCursor(caret);
    toSerial("z");
    EXPECT_TRUE(shown(form->TextRecv_L).endsWith("9z"));
    // Data goes to the end while the user's caret stays at position 1.
    EXPECT_EQ(form->TextRecv_L->textCursor().position(), 1);

    // Filter 2 adds .dat to this save; the file holds the shown text, which ends in 9z, followed
    // by a newline.
    prompts.setNextFileName(folder.filePath("saved"), 2);
    form->Label_SaveData_LClick();
    EXPECT_EQ(prompts.lastQuestion()->caption, "接收区显示内容另存为...");
    EXPECT_EQ(readFile(folder.filePath("saved.dat")), "abc\n" + line + "z\n");

    form->Label_ClearRecv_LClick();
    EXPECT_EQ(shown(form->TextRecv_L), "");
}

TEST_F(ReceiveTest, HexPairsOfSuccessiveChunksStayApartWhileTheCaptureKeepsItsFormat) {
    // Successive hex chunks in the box are joined by a space, so hello and world read as ten
    // pairs; text follows hex without a space, and hex after text starts with one.
    toNet("hello");
    toNet("world");
    EXPECT_EQ(shown(form->TextRecv), header(peer) + "\n68 65 6C 6C 6F 77 6F 72 6C 64");
    form->CheckBox_ReceiveShowHex->setChecked(false);
    toNet("ab");
    form->CheckBox_ReceiveShowHex->setChecked(true);
    toNet("c"); // hex after text stands apart too
    EXPECT_TRUE(shown(form->TextRecv).endsWith("6C 64ab 63"));

    // The capture writes each chunk's hex with no joining space, so 6F and 77 touch.
    redirect(form->CheckBox_FileOutput, folder.filePath("capture.txt"));
    toNet("hello");
    toNet("world");
    EXPECT_EQ(readFile(folder.filePath("capture.txt")), "68 65 6C 6C 6F77 6F 72 6C 64");
}

TEST_F(ReceiveTest, BoxKeepsTheNewestLinesWithinItsLimitWhileCountersStayExact) {
    form->CheckBox_ReceiveShowHex->setChecked(false);
    form->CheckBox_ReceiveAutoReturn->setChecked(true);
    // 200 lines of nine characters plus a newline come to 2000 characters, so a limit of 500
    // forces trimming.
    auto* box = form->TextRecv->findChild<ReceiveBox*>();
    ASSERT_NE(box, nullptr);
    box->setMaxChars(500);
    std::int32_t total = 0;
    for (int i = 0; i < 200; ++i) {
        const QByteArray line = QByteArray("line-") + QByteArray::number(1000 + i);
        toNet(line);
        total += static_cast<std::int32_t>(line.size());
    }
    const QString text = shown(form->TextRecv);
    // Between 250 and 500 characters stay, from a whole line to the last one, while the counter
    // holds all 200 × 9 = 1800 bytes.
    EXPECT_LE(text.size(), 500);
    EXPECT_GT(text.size(), 250) << "the newest lines stay";
    EXPECT_TRUE(text.startsWith("line-1")) << "only whole lines go";
    EXPECT_TRUE(text.endsWith("line-1199\n"));
    EXPECT_EQ(form->NetRecvCount, total);
    EXPECT_EQ(form->StaticTextRecv->text(), QStringLiteral("接收 : %1").arg(total));

    // Saving writes exactly the trimmed text that is shown, not everything that was received.
    prompts.setNextFileName(folder.filePath("saved.txt"));
    form->Label_SaveDataClick();
    EXPECT_EQ(readFile(folder.filePath("saved.txt")), text.toUtf8());
}

TEST_F(ReceiveTest, TimeStampsStartEachLineOfBothBoxesButNeverACapture) {
    // With stamps on, each new line starts with the time in brackets down to milliseconds, and a
    // chunk that continues a line gets none.
    form->MN_ShowTimeStamps->trigger();
    EXPECT_TRUE(form->ShowTimeStamps);
    form->CheckBox_ReceiveShowHex_L->setChecked(false);
    toSerial("a\n");
    toSerial("b");
    toSerial("c"); // goes on with the line: no stamp
    const QRegularExpression stamped(QStringLiteral(
        "^\\[\\d\\d:\\d\\d:\\d\\d\\.\\d{3}\\] a\\n\\[\\d\\d:\\d\\d:\\d\\d\\.\\d{3}\\] bc$"));
    EXPECT_TRUE(stamped.match(shown(form->TextRecv_L)).hasMatch())
        << shown(form->TextRecv_L).toStdString();
    toNet("x");
    EXPECT_TRUE(shown(form->TextRecv).startsWith("["));

    // The capture receives the plain text without any stamp.
    redirect(form->CheckBox_FileOutput_L, folder.filePath("serial.txt"));
    toSerial("plain\n");
    EXPECT_EQ(readFile(folder.filePath("serial.txt")), "plain\n");

    form->MN_ShowTimeStamps->trigger();
    EXPECT_FALSE(form->ShowTimeStamps);
}

TEST_F(ReceiveTest, CaptureFileMustBeARegularFile) {
    // A FIFO is not a regular file; choosing it leaves the box unchecked and shows the open error.
    StuckFifo fifo(folder.filePath("fifo.txt"));
    ASSERT_TRUE(fifo.isValid());
    redirect(form->CheckBox_FileOutput, fifo.path());
    EXPECT_FALSE(form->CheckBox_FileOutput->isChecked());
    EXPECT_EQ(prompts.lastQuestion()->text, "Can not open file!");
}

TEST_F(ReceiveTest, ChoosingAnExistingCaptureFileAsksOnlyTheProgramsQuestion) {
    // Questions are cleared so that exactly two are counted: the save dialog with its own
    // overwrite question turned off, then the program's modal.
    const QString path = writeFile("capture.txt", "old\n");
    prompts.clear();
    redirect(form->CheckBox_FileOutput, path, 1, 1);
    ASSERT_EQ(prompts.questions().size(), 2u);
    EXPECT_EQ(prompts.questions()[0].kind, ScriptedPrompts::Kind::SaveFile);
    EXPECT_FALSE(prompts.questions()[0].confirmOverwrite) << "the dialog would ask first";
    EXPECT_EQ(prompts.questions()[1].kind, ScriptedPrompts::Kind::Modal);

    // Saving what is shown replaces a file: there the dialog's own question is the one.
    form->CheckBox_FileOutput->setChecked(false);
    prompts.setNextFileName(path);
    form->Label_SaveDataClick();
    // When saving the shown text, the dialog's own overwrite confirmation is on.
    EXPECT_TRUE(prompts.lastQuestion()->confirmOverwrite);
}
