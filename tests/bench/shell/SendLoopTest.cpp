/*
 * Drives the send loops of both panes against real peers: a connected client socket, a UDP peer,
 * or the pseudo-terminal of an open serial port. Each test fills a send box, starts the loop
 * through the send handler or its button, and reads what arrived byte for byte. It also checks the
 * counters, the status and hint labels, and which controls are locked while sending. WhileSending
 * callbacks let a test act in the middle of a loop, such as pressing Stop, closing the peer or
 * closing the window. Other tests cover the checksum dialog, line-end menu, UDP target checks,
 * transport refusals and the wait between groups.
 */
#include "DataPathSupport.h"

#include "bench/datapath/LoopWait.h"
#include "bench/net/cmSocket.h"
#include "bench/ui/BevelButton.h"
#include "bench/ui/RadioGroup.h"
#include "bench/ui/TcmIPEdit.h"
#include "tests/support/TestWait.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>

using SendLoopTest = DataPathTest;

// Three lines with CR LF between them: "a\r\n" is 3 bytes, "bb\r\n" is 4 and "ccc" is 3, which
// makes 10. The last line has no break after it in the box, so it gets no line end.
TEST_F(SendLoopTest, NetworkLoopSendsLineByLineWithTheIntervalFloorAndEndsAtTheLastLine) {
    PlainSocket server = connectClient();
    form->MemoSend->setPlainText("a\nbb\nccc");
    form->Edit_SendInterval->setText("10");
    bool lockedWhileSending = false;
    QString caption;
    WhileSending watch(
        [&] {
            // Sampled while the loop runs: the box, the protocol list, the connect button and both
            // check boxes must all be disabled, and the send button must carry its stop caption.
            lockedWhileSending = !form->MemoSend->isEnabled() &&
                                 !form->ComboBox_Protocol->isEnabled() &&
                                 !form->cmBtn_NetConnect->isEnabled() &&
                                 !form->CheckBox_SendAsHex->isEnabled() &&
                                 !form->CheckBox_FileInput->isEnabled();
            caption = form->Btn_Send->text();
            return true;
        },
        [] {});
    // The 10 ms typed interval is raised to the 50 ms floor, so two waits between three groups
    // take at least 100 ms.
    QElapsedTimer clock;
    clock.start();
    form->Btn_SendClick();
    // Three groups, two waits of at least the 50 ms floor between them.
    EXPECT_GE(clock.elapsed(), 100);
    // Each line goes out with the chosen line end, CR LF unless the Options menu says other.
    EXPECT_EQ(server.readExactly(10), "a\r\nbb\r\nccc");
    EXPECT_TRUE(lockedWhileSending);
    EXPECT_EQ(caption, "停止发送");
    // The floor applies to the interval in use, while the edit keeps what the user typed.
    EXPECT_EQ(form->NetInterval, 50);
    EXPECT_EQ(form->Edit_SendInterval->text(), "10");
    EXPECT_EQ(form->NetSendCount, 10);
    EXPECT_EQ(form->StaticTextSend->text(), "发送 : 10");
    EXPECT_EQ(form->HintLabel->text(), "成功发送 ccc");
    EXPECT_EQ(form->Btn_Send->text(), "发送");
    EXPECT_TRUE(form->MemoSend->isEnabled());
    EXPECT_TRUE(form->CheckBox_SendAsHex->isEnabled());
    EXPECT_TRUE(form->cmBtn_NetConnect->isEnabled());
    // The socket is still open: its settings stay locked.
    EXPECT_FALSE(form->ComboBox_Protocol->isEnabled());
}

TEST_F(SendLoopTest, CyclingStartsAgainAtTheFirstLineAndStopSendsNothingMore) {
    PlainSocket server = connectClient();
    form->Language = "0";
    // Each cycle sends "x\r\n" then "y", 4 bytes, and starts again at x. Waiting for 9 bytes means
    // more than two cycles have gone out before Stop.
    form->MemoSend->setPlainText("x\ny");
    form->CheckBox_SendRecycled->setChecked(true);
    form->CheckBox_ClearAfterSend->setChecked(true);
    form->Edit_SendInterval->setText("0");
    QByteArray got;
    WhileSending watch(
        [&] {
            got += server.readAvailable();
            if (got.size() < 9)
                return false;
            EXPECT_EQ(form->Btn_Send->text(), "Stop");
            form->Btn_Send->clicked(); // the user presses Stop during a wait
            return true;
        },
        [&] { form->Btn_SendClick(); });
    form->Btn_SendClick();
    // got must be a prefix of the repeating pattern, so no group was lost, reordered or sent after
    // Stop. The send count must equal exactly what arrived.
    pumpEvents(150); // longer than the interval: a group after Stop would show
    got += server.readAvailable();
    EXPECT_TRUE(QByteArray("x\r\nyx\r\nyx\r\nyx\r\nyx\r\nyx\r\ny").startsWith(got))
        << got.toStdString();
    EXPECT_GE(got.size(), 9);
    EXPECT_EQ(form->NetSendCount, got.size());
    EXPECT_EQ(form->Btn_Send->text(), "Send");
    EXPECT_EQ(form->MemoSend->toPlainText(), ""); // cleared after sending
}

TEST_F(SendLoopTest, ChecksumDialogSetsTheModeAndTheByteThatFollowsEachGroup) {
    PlainSocket server = connectClient();
    form->CheckBox_SendAsHex->setChecked(true);
    form->MemoSend->setPlainText("01 02 03");
    struct Case {
        int mode;
        const char* fixed;
        char appended;
    } cases[] = {{0, "0d", '\xFA'}, {1, "0d", '\x06'}, {2, "0d", '\x0D'}, {2, "7f", '\x7F'}};
    for (const Case& c : cases) {
        QString shownByte;
        // Runs when the dialog opens. It records the byte the field starts with, then picks the
        // case's mode and fixed byte and accepts.
        prompts.setNextModal([&](QDialog& dialog) {
            shownByte = dialog.findChild<QLineEdit*>("Edit_FixChecksum")->text();
            dialog.findChild<RadioGroup*>("RadioGroupChecksum")->setItemIndex(c.mode);
            dialog.findChild<QLineEdit*>("Edit_FixChecksum")->setText(c.fixed);
            return int(Prompts::IdYes);
        });
        // Unchecking first makes the following check a real change, which is what opens the
        // dialog.
        form->CheckBox_SendAutoChecksum->setChecked(false);
        form->CheckBox_SendAutoChecksum->setChecked(true);
        EXPECT_EQ(prompts.lastQuestion()->text, "附加位设置");
        EXPECT_EQ(form->NetChecksumMode, c.mode);
        const std::int32_t before = form->NetSendCount;
        form->Btn_SendClick();
        EXPECT_EQ(server.readExactly(4), QByteArray("\x01\x02\x03", 3) + c.appended);
        // The appended byte is counted with the group: 3 data bytes plus 1.
        EXPECT_EQ(form->NetSendCount - before, 4);
        if (c.mode == 2) {
            // Every earlier case typed 0d, so both mode-2 cases open with 0D shown.
            EXPECT_EQ(shownByte, "0D"); // the stored byte, as two upper-case digits
        }
    }
    EXPECT_EQ(form->NetFixedByte, 0x7F);

    // No keeps the stored mode, and the dialog shows it again next time.
    prompts.setNextModal([](QDialog& dialog) {
        dialog.findChild<RadioGroup*>("RadioGroupChecksum")->setItemIndex(0);
        return int(Prompts::IdNo);
    });
    form->CheckBox_SendAutoChecksum->setChecked(false);
    form->CheckBox_SendAutoChecksum->setChecked(true);
    // Answering No keeps mode 2 from the last accepted case and resets the radio group to it, even
    // though the callback chose 0.
    EXPECT_EQ(form->NetChecksumMode, 2);
    EXPECT_EQ(form->RadioGroupChecksum->itemIndex(), 2);
    EXPECT_TRUE(form->CheckBox_SendAutoChecksum->isChecked());
}

TEST_F(SendLoopTest, ClosedTransportIsRefusedWithTheMessageOfItsPane) {
    const QString dataFile = writeFile("data.bin", "abc");
    struct Case {
        bool serial;
        bool fileSource;
        const char* language;
        const char* text;
    } cases[] = {
        {false, false, "1", "网络尚未连接! \n\n发送失败！"},
        {false, false, "0", "Not connect! \n\nSend fail!"},
        {false, true, "0", "Not connect! \n\nSend fail！"},
        {true, false, "1", "串口没有打开！ \n\n发送失败！"},
        {true, true, "0", "Not cnnect! \n\nSend fail!"},
    };
    for (const Case& c : cases) {
        form->Language = c.language;
        QCheckBox* fileInput = c.serial ? form->CheckBox_FileInput_L : form->CheckBox_FileInput;
        if (c.fileSource) {
            prompts.setNextFileName(dataFile);
            fileInput->setChecked(true);
        }
        (c.serial ? form->Btn_Send_L : form->Btn_Send)->clicked();
        ASSERT_NE(prompts.lastQuestion(), nullptr);
        EXPECT_EQ(prompts.lastQuestion()->text, c.text);
        EXPECT_EQ(prompts.lastQuestion()->caption, "Warning");
        EXPECT_EQ(prompts.lastQuestion()->flags, Prompts::MbIconError);
        // A refused send must leave neither pane's sending flag set.
        EXPECT_FALSE(form->NetSending || form->SerialSending);
        fileInput->setChecked(false);
    }
}

TEST_F(SendLoopTest, EmptySendBoxEndsAtOnceWithoutAStatusChange) {
    PlainSocket server = connectClient();
    form->HintLabel->setText("before");
    form->Btn_SendClick();
    // Nothing was sent, so the hint keeps its old text, the count stays 0 and the caption is the
    // idle one.
    EXPECT_EQ(form->HintLabel->text(), "before");
    EXPECT_FALSE(form->NetSending);
    EXPECT_EQ(form->NetSendCount, 0);
    EXPECT_EQ(form->Btn_Send->text(), "发送");
}

TEST_F(SendLoopTest, SerialLoopWritesHexGroupsToThePort) {
    openSerial();
    form->CheckBox_SendAsHex_L->setChecked(true);
    // The empty middle line adds no byte, and hex groups get no line end, so 01 02 and 03 arrive
    // as exactly 3 bytes.
    form->MemoSend_L->setPlainText("01 02\n\n03");
    form->Edit_SendInterval_L->setText(""); // refilled with the last valid interval, 0 at first
    form->Btn_Send_LClick();
    EXPECT_EQ(pty.receive(3), QByteArray("\x01\x02\x03", 3));
    EXPECT_EQ(form->Edit_SendInterval_L->text(), "0");
    // The interval in use is still raised to the 50 ms floor.
    EXPECT_EQ(form->SerialSingleInterval, 50);
    EXPECT_EQ(form->SerialSendCount, 3);
    EXPECT_EQ(form->StaticTextSendL->text(), "发送 : 3");
    // The hint names the last group sent.
    EXPECT_EQ(form->HintLabelL->text(), "成功发送 03");
    EXPECT_EQ(form->Btn_Send_L->text(), "发送");
    // The port is open: its lists stay locked; the rest is free again.
    EXPECT_FALSE(form->cbWave->isEnabled());
    EXPECT_TRUE(form->MemoSend_L->isEnabled());
    EXPECT_TRUE(form->cmBtn_NetConnect_L->isEnabled());
}

TEST_F(SendLoopTest, LostConnectionEndsTheLoopWithSendFail) {
    PlainSocket server = connectClient();
    form->MemoSend->setPlainText("ping");
    form->CheckBox_SendRecycled->setChecked(true);
    WhileSending watch(
        [&] {
            // Waits for the first group to arrive, then closes the far end so that a later send in
            // the cycle fails.
            if (server.readAvailable().isEmpty())
                return false;
            server.close();
            return true;
        },
        [&] { form->Btn_SendClick(); });
    form->Btn_SendClick();
    EXPECT_EQ(form->HintLabel->text(), "发送失败!");
    EXPECT_FALSE(form->NetSending);
    EXPECT_EQ(form->Btn_Send->text(), "发送");
}

TEST_F(SendLoopTest, WaitSleepsWithoutUsingTheProcessorAndEndsWhenSendingStops) {
    bool sending = true;
    const double cpuBefore = processCpuSeconds();
    QElapsedTimer clock;
    clock.start();
    // Two seconds with sending still true must pass in full, yet cost under 0.2 s of processor
    // time.
    form->WaitInterval(2000, sending);
    EXPECT_GE(clock.elapsed(), 1990);
    // A loop of "process messages" would burn the whole two seconds.
    EXPECT_LT(processCpuSeconds() - cpuBefore, 0.2);

    // Clears the flag after 20 ms and wakes the wait, so a 60 s wait returns long before 30 s.
    QTimer::singleShot(20, [&] {
        sending = false;
        LoopWait::wake();
    });
    clock.restart();
    form->WaitInterval(60000, sending);
    EXPECT_LT(clock.elapsed(), 30000);
}

TEST_F(SendLoopTest, ClosingTheWindowEndsRunningSendersOfBothPanes) {
    PlainSocket server = connectClient();
    openSerial();
    form->MemoSend->setPlainText("n");
    form->CheckBox_SendRecycled->setChecked(true);
    form->MemoSend_L->setPlainText("s");
    form->CheckBox_SendRecycled_L->setChecked(true);
    // Starts the serial pane's cycling sender before the network loop, so that both run when the
    // window closes.
    form->Btn_Send_LClick(); // the cyclic worker
    WhileSending watch(
        [&] {
            if (server.readAvailable().isEmpty())
                return false;
            // The close asks for confirmation; Yes is queued so the close goes through.
            prompts.setNextAnswer(Prompts::IdYes);
            form->close();
            return true;
        },
        [&] { form->Btn_SendClick(); });
    form->Btn_SendClick(); // returns once the window is closed
    // Closing clears the running flag and the network sending flag, and hides the window.
    EXPECT_FALSE(form->AppRunning);
    EXPECT_FALSE(form->NetSending);
    EXPECT_FALSE(form->isVisible());
}

TEST_F(SendLoopTest, TextLinesEndAsChosenAndCtrlEnterSendsTheBox) {
    openSerial();
    form->MemoSend_L->setPlainText("AT\nATI\n");
    form->Edit_SendInterval_L->setText("0");
    EXPECT_EQ(form->SendLineEnd, 0);
    EXPECT_TRUE(form->MN_LineEnds[0]->isChecked()) << "CR LF unless chosen otherwise";
    const std::pair<int, QByteArray> cases[] = {
        {0, "AT\r\nATI\r\n"}, {1, "AT\rATI\r"}, {2, "AT\nATI\n"}, {3, "ATATI"}};
    for (const auto& [choice, expected] : cases) {
        form->MN_LineEnds[static_cast<std::size_t>(choice)]->trigger();
        EXPECT_EQ(form->SendLineEnd, choice);
        form->Btn_Send_LClick();
        EXPECT_EQ(pty.receive(static_cast<int>(expected.size())), expected) << choice;
    }
    // Hex groups are bytes as typed: no line end is added.
    form->CheckBox_SendAsHex_L->setChecked(true);
    form->MemoSend_L->setPlainText("41 0A");
    form->Btn_Send_LClick();
    EXPECT_EQ(pty.receive(2), "A\n");
    form->CheckBox_SendAsHex_L->setChecked(false);

    // Ctrl+Enter in a box sends it, here with CR as AT-command devices want it.
    form->MN_LineEnds[1]->trigger();
    form->MemoSend_L->setPlainText("ATZ\n");
    form->MemoSend_L->setFocus();
    // With CR chosen, "ATZ\n" should arrive as the 4 bytes "ATZ\r"; they are collected one read at
    // a time until all 4 are there.
    QTest::keyClick(form->MemoSend_L, Qt::Key_Return, Qt::ControlModifier);
    QByteArray line;
    EXPECT_TRUE(waitUntil([&] {
        line += pty.receiveFor(1);
        return line.size() >= 4;
    }));
    EXPECT_EQ(line, "ATZ\r");
    EXPECT_EQ(form->MemoSend_L->toPlainText(), "ATZ\n") << "the key adds no line";
}

TEST_F(SendLoopTest, UdpTargetIsTheAddressTheBoxNamesOrNothingIsSent) {
    PlainSocket peer = PlainSocket::udp();
    openUdpTo(peer);
    const QString port = QString::number(peer.localPort());
    struct Case {
        const char* name;
        const char* typed; // keys typed into the emptied target box
        QString port;
        const char* refusal; // the message, or nothing when the group goes out
    } cases[] = {
        {"host name looked up", "localhost", port, nullptr},
        {"name that does not resolve", "no.such.host.invalid", port, "无效的目标地址!"},
        {"dots without an address", "...", port, "无效的目标地址!"},
        {"target port 0", "127.0.0.1", "0", "无效的目标端口号!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The last address that worked is where a wrong target would send the group.
        form->cmIPEdit_Target->setText("127.0.0.1");
        form->Edit_PortNUM2->setText(port);
        form->MemoSend->setPlainText("x");
        form->Btn_SendClick();
        ASSERT_EQ(datagrams(peer).size(), 1u);

        form->cmIPEdit_Target->clear();
        // The address is typed key by key, and the box must take names and bare dots as typed.
        QTest::keyClicks(form->cmIPEdit_Target, c.typed);
        EXPECT_EQ(form->cmIPEdit_Target->text(), c.typed);
        form->Edit_PortNUM2->setText(c.port);
        const auto asked = prompts.questions().size();
        form->MemoSend->setPlainText("y");
        form->Btn_SendClick();
        if (c.refusal) {
            // A refusal raises exactly one new prompt with its message, and the hint shows the
            // failure text.
            ASSERT_EQ(prompts.questions().size(), asked + 1);
            EXPECT_EQ(prompts.lastQuestion()->text, c.refusal);
            EXPECT_EQ(form->HintLabel->text(), "发送失败!");
        }
        pumpEvents(50); // a datagram that went out has arrived by now
        const std::vector<QByteArray> got = datagrams(peer);
        EXPECT_EQ(got.size(), c.refusal ? 0u : 1u);
        if (!got.empty()) {
            EXPECT_EQ(got.front(), "y");
        }
    }
    // In English as the other messages of the pane are.
    form->M0201->trigger();
    form->cmIPEdit_Target->setText("no.such.host.invalid");
    form->Edit_PortNUM2->setText(port);
    form->Btn_SendClick();
    EXPECT_EQ(prompts.lastQuestion()->text, "Invalid target address!");
}
