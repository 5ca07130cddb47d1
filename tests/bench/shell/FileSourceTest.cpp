/*
 * Tests the file data source of both panes by driving the window's controls, with each file dialog
 * answered ahead of time through the queued prompts. Choosing a file puts a read-only grey note in
 * the send box, and unchecking the box brings back what was there. The tests then send through the
 * network pane to UDP and TCP peers and through the serial pane to a pseudo-terminal. They check
 * what each peer received and the pane's counters and hint texts. The cases cover plain and hex
 * files, cycling, 20 MB files sent to slow readers, and stopping while the reader takes nothing.
 */
#include "DataPathSupport.h"

#include "bench/net/cmSocket.h"
#include "bench/serial/Qxcommdevice.h"
#include "bench/ui/BevelButton.h"
#include "tests/support/TestWait.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <sys/socket.h>

class FileSourceTest : public DataPathTest {
protected:
    // Checks the pane's file-source box and chooses `path` in its dialog.
    void chooseSource(QCheckBox* box, const QString& path) {
        // The file name is queued before the box is checked, because checking the box opens the
        // file dialog.
        prompts.setNextFileName(path);
        box->setChecked(true);
    }
};

TEST_F(FileSourceTest, CheckBoxShowsTheFileAndBothPanesStreamTheLastChosen) {
    form->MemoSend->setPlainText("typed");
    form->CheckBox_FileInput->setChecked(true); // the dialog is cancelled
    EXPECT_FALSE(form->CheckBox_FileInput->isChecked());
    EXPECT_EQ(form->MemoSend->toPlainText(), "typed");
    // A file that cannot be opened unchecks the box again, shows a message and leaves the typed
    // text in place.
    chooseSource(form->CheckBox_FileInput, folder.filePath("missing.bin"));
    EXPECT_FALSE(form->CheckBox_FileInput->isChecked());
    EXPECT_EQ(prompts.lastQuestion()->text, "Can not open file!");
    EXPECT_EQ(form->MemoSend->toPlainText(), "typed");

    const QString first = writeFile("first.bin", "first");
    chooseSource(form->CheckBox_FileInput, first);
    // The box shows a note with the chosen path instead of its text, is read-only, and has its
    // base turned grey.
    EXPECT_EQ(form->MemoSend->toPlainText(), "启用外部文件数据源：\n" + first + " ...");
    EXPECT_TRUE(form->MemoSend->isReadOnly());
    EXPECT_EQ(form->MemoSend->palette().color(QPalette::Base), QColor(0xDFDFDF));
    const QString second = writeFile("second.bin", "second");
    // Choosing a file in the serial pane replaces the one path that both panes share, so the
    // network pane then sends "second", which is 6 bytes.
    chooseSource(form->CheckBox_FileInput_L, second);
    EXPECT_EQ(form->DataFilePath, second);

    PlainSocket peer = PlainSocket::udp();
    openUdpTo(peer);
    form->Btn_SendClick();
    ASSERT_TRUE(waitUntil([&] { return form->NetSendCount == 6; }));
    // The UDP peer gets the whole 6-byte file in a single datagram.
    EXPECT_EQ(datagrams(peer), std::vector<QByteArray>{"second"});

    // Unchecked, the box gives back what the user had typed.
    form->CheckBox_FileInput->setChecked(false);
    EXPECT_EQ(form->MemoSend->toPlainText(), "typed");
    EXPECT_FALSE(form->MemoSend->isReadOnly());

    QFile::remove(second);
    // This send comes before the port is opened; only the send after openSerial meets the removed
    // file.
    form->Btn_Send_LClick(); // the port is not open
    openSerial();
    form->Btn_Send_LClick();
    // The data file cannot be opened, so no loop is started and the serial pane is not sending.
    EXPECT_EQ(prompts.lastQuestion()->text, "Can not open data file！");
    EXPECT_FALSE(form->SerialSending);
}

TEST_F(FileSourceTest, PlainFilesGoInBlocksAndHexFilesLineByLine) {
    PlainSocket peer = PlainSocket::udp();
    openUdpTo(peer);
    chooseSource(form->CheckBox_FileInput, writeFile("text.txt", "AB\r\nCD"));
    form->Btn_SendClick();
    // A plain file goes out unchanged, line ends included: 2 + 2 + 2 = 6 bytes, as the counter
    // shows.
    EXPECT_EQ(datagrams(peer), std::vector<QByteArray>{"AB\r\nCD"}); // line ends included
    EXPECT_EQ(form->HintLabel->text(), "发送完毕!");
    EXPECT_EQ(form->StaticTextSend->text(), "发送 : 6");

    form->CheckBox_FileInput->setChecked(false);
    chooseSource(form->CheckBox_FileInput, writeFile("hex.txt", "41 42\r\n\r\n43"));
    form->CheckBox_SendAsHex->setChecked(true);
    form->Btn_SendClick();
    // A hex file is sent one line at a time: "41 42" gives AB, the empty line gives no datagram,
    // and "43" gives C.
    EXPECT_EQ(datagrams(peer), (std::vector<QByteArray>{"AB", "C"}));

    // Cycling repeats the file until stopped; an interval of 0 means no pause.
    form->Language = "0";
    form->CheckBox_SendRecycled->setChecked(true);
    form->Edit_SendInterval->setText("0");
    std::vector<QByteArray> got;
    // The first callback runs while the loop sends and presses Send again once six datagrams have
    // arrived; the second also presses Send.
    WhileSending watch(
        [&] {
            for (QByteArray& d : datagrams(peer))
                got.push_back(std::move(d));
            if (got.size() < 6)
                return false;
            form->Btn_SendClick();
            return true;
        },
        [&] { form->Btn_SendClick(); });
    form->Btn_SendClick();
    pumpEvents(50);
    for (QByteArray& d : datagrams(peer))
        got.push_back(std::move(d));
    for (std::size_t i = 0; i < got.size(); ++i)
        EXPECT_EQ(got[i], i % 2 ? "C" : "AB") << i;
    EXPECT_EQ(form->NetInterval, 0);
    // The loop was stopped by hand, so the hint says it stopped and not that it finished.
    EXPECT_EQ(form->HintLabel->text(), "Sending stopped!"); // not a success
    EXPECT_EQ(form->Btn_Send->text(), "Send");
}

TEST_F(FileSourceTest, LargeFileReachesASlowTcpReaderWholeAndInOrder) {
    const QByteArray data = patternBytes(20 * 1024 * 1024);
    chooseSource(form->CheckBox_FileInput, writeFile("big.bin", data));
    PlainSocket server = connectClient();
    form->Edit_SendInterval->setText("0");
    // About 10 MB/s: once the system's buffers are full the sender waits for the reader.
    SlowReader reader(server.fd(), data.size(), 16384, 1500);
    // The click returns only once the whole file has gone out, which is why the finished hint and
    // the full count are checked straight after it.
    form->Btn_SendClick();
    EXPECT_EQ(form->HintLabel->text(), "发送完毕!");
    EXPECT_EQ(form->NetSendCount, data.size());
    const QByteArray got = reader.finish();
    EXPECT_EQ(got.size(), data.size());
    // The bytes are compared whole, so a missing, repeated or reordered block fails the test.
    EXPECT_TRUE(got == data);
}

TEST_F(FileSourceTest, LargeFileReachesASlowPseudoTerminalReaderWholeAndInOrder) {
    const QByteArray data = patternBytes(20 * 1024 * 1024);
    chooseSource(form->CheckBox_FileInput_L, writeFile("big.bin", data));
    openSerial();
    form->Edit_SendInterval_L->setText("0");
    SlowReader reader(pty.master(), data.size());
    form->Btn_Send_LClick();
    EXPECT_EQ(form->HintLabelL->text(), "发送完毕!");
    const QByteArray got = reader.finish();
    EXPECT_EQ(got.size(), data.size());
    EXPECT_TRUE(got == data);
    EXPECT_EQ(form->SerialSendCount, data.size());
}

TEST_F(FileSourceTest, StopWhileThePeerTakesNothingEndsTheLoopAndLeavesWholeGroups) {
    const QByteArray data = patternBytes(12 * 1024 * 1024);
    const QString path = writeFile("big.bin", data);
    PlainSocket server = connectClient(); // never reads until the loop has ended
    // A 16 KB receive buffer on the peer makes the network pane stall soon.
    const int window = 16 * 1024;
    ::setsockopt(server.fd(), SOL_SOCKET, SO_RCVBUF, &window, sizeof window);
    openSerial(); // nor does the far end of the line
    for (bool serial : {false, true}) {
        SCOPED_TRACE(serial ? "serial" : "network");
        chooseSource(serial ? form->CheckBox_FileInput_L : form->CheckBox_FileInput, path);
        (serial ? form->Edit_SendInterval_L : form->Edit_SendInterval)->setText("0");
        // A reference to that pane's own counter, so the stall check follows whichever pane is
        // under test.
        std::int32_t& count = serial ? form->SerialSendCount : form->NetSendCount;
        std::int32_t last = -1;
        int still = 0;
        WhileSending watch(
            [&] {
                // Stalled: nothing went out for a while, the loop waits for the peer.
                still = count == last ? still + 1 : 0;
                last = count;
                if (still < 25)
                    return false;
                (serial ? form->Btn_Send_L : form->Btn_Send)->clicked();
                return true;
            },
            [&] { (serial ? form->Btn_Send_L : form->Btn_Send)->clicked(); });
        if (serial)
            form->Btn_Send_LClick();
        else
            form->Btn_SendClick();
        // The loop was stopped before the 12 MB file had gone out in full.
        EXPECT_LT(count, data.size());
        // Reading starts only after the loop has ended, and it drains everything the pane had
        // sent.
        SlowReader reader(serial ? pty.master() : server.fd(), data.size(), 65536, 0, 1000);
        const QByteArray got = reader.finish();
        // What was counted arrives, and it is whole groups of the file from its start.
        EXPECT_EQ(got.size(), count);
        // The received size is a multiple of 4096 and the bytes match the start of the file, so
        // stopping never cut a group in half.
        EXPECT_EQ(got.size() % 4096, 0);
        EXPECT_TRUE(got == data.left(got.size()));
    }
}

TEST_F(FileSourceTest, UncheckingTheSourceGivesBackTheBoxInTheViewAskedForNow) {
    const QString source = writeFile("source.bin", "abc");
    struct Case {
        const char* name;
        bool hexBefore;
        const char* typed;
        // Each case sets hex before choosing the file, the typed text, hex while the note shows,
        // the text expected back, and the plain text kept for the hex view.
        bool hexWhileChecked; // "send as hex" as the user leaves it under the note
        const char* shown;
        const char* hidden; // the plain text kept for the hexadecimal view
    } cases[] = {
        {"text stays text", false, "typed\nlines", false, "typed\nlines", ""},
        {"hex view stays", true, "41 42", true, "41 42", "AB"},
        {"turned to hex meanwhile", false, "AB", true, "41 42", "AB"},
        {"turned to text meanwhile", true, "41 42", false, "AB", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        form->MemoSend_L->clear();
        form->CheckBox_SendAsHex_L->setChecked(c.hexBefore);
        form->MemoSend_L->setPlainText(c.typed);
        chooseSource(form->CheckBox_FileInput_L, source);
        ASSERT_TRUE(form->MemoSend_L->isReadOnly());
        // The hex box is changed while the note is shown, and the box given back must use the view
        // that is asked for now.
        form->CheckBox_SendAsHex_L->setChecked(c.hexWhileChecked);
        form->CheckBox_FileInput_L->setChecked(false);
        EXPECT_EQ(form->MemoSend_L->toPlainText(), c.shown);
        // The hidden box holds the plain text behind a hex view, and it is empty when the view is
        // text.
        EXPECT_EQ(form->MemoSend_LHind->toPlainText(), c.hidden);
        EXPECT_EQ(form->CheckBox_SendAsHex_L->isChecked(), c.hexWhileChecked);
    }
}
