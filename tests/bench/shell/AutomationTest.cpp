// Quick-send buttons, the send history, automatic replies and the Sequence panel in the window,
// against real peers: a loopback TCP peer, a pseudo-terminal device, the Python echo device.
#include "DataPathSupport.h"

#include "bench/automation/OrderedListPanel.h"
#include "bench/automation/QuickSendBar.h"
#include "bench/automation/QuickSendEditor.h"
#include "bench/automation/SequencePanel.h"
#include "bench/ui/BevelButton.h"
#include "platform/ProfileFile.h"
#include "tests/bench/automation/EchoDevice.h"
#include "tests/support/TestWait.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// Fixture for the automation tests: it can restart the window over settings keys written
// beforehand, and it finds each pane's quick-send bar by object name.
class AutomationTest : public DataPathTest {
protected:
    // Keys written before the window starts, as an earlier run would have left them.
    void startWith(const std::vector<std::pair<QString, QString>>& keys) {
        // The running window saves as it closes: close it before the keys go in.
        prompts.setNextAnswer(Prompts::IdYes);
        // Yes is queued first so that any question asked while the window closes is answered and
        // the close goes through.
        form->close();
        {
            // The file object lives only inside this block, so it is gone before start() reads the
            // settings.
            ProfileFile file(settingsPath);
            for (const auto& [key, value] : keys)
                ASSERT_TRUE(file.writeString(QStringLiteral("Options"), key, value));
        }
        // start() builds a fresh window, so widget pointers taken before this call belong to the
        // old one.
        start();
    }
    // The bar is looked up again on every call, so after a restart this returns the new window's
    // bar and not a dead pointer.
    QuickSendBar* bar(bool serial) const {
        return form->findChild<QuickSendBar*>(serial ? QStringLiteral("QuickSendBarL")
                                                     : QStringLiteral("QuickSendBar"));
    }
};

TEST_F(AutomationTest, EachButtonKindPutsItsBytesOnTheWire) {
    // Fields as the test uses them: name, text or hex, line end, checksum, data. The escapes in
    // button 1 stand for A, a zero byte, a tab and a backslash.
    startWith({{"QuickSend1", "Escapes|text|none||A\\x00\\t\\\\"},
               {"QuickSend2", "Hex LF|hex|lf||01 0203"},
               {"QuickSend3", "Modbus|hex|none|crc16-modbus|01 03 00 00 00 01"},
               {"QuickSend4", "AT|text|crlf||AT"}});
    PlainSocket peer = connectClient();
    // fromHex skips the space, so the third entry is the six Modbus bytes followed by the two CRC
    // bytes 84 0A.
    const QByteArray wire[] = {QByteArray("A\x00\t\\", 4), QByteArray("\x01\x02\x03\n"),
                               QByteArray::fromHex("01030000000184 0A"), QByteArray("AT\r\n")};
    // The buttons are clicked in order, and each read waits for exactly that button's bytes, so
    // one button's bytes cannot mix with the next.
    for (int i = 0; i < 4; ++i) {
        ASSERT_NE(bar(false)->button(i), nullptr);
        bar(false)->button(i)->click();
        // The bytes are compared as spaced hex so that a mismatch shows the bytes, zero bytes
        // included.
        EXPECT_EQ(peer.readExactly(static_cast<int>(wire[i].size())).toHex(' '), wire[i].toHex(' '))
            << "button " << i;
    }
    // The counter adds the bytes of all four buttons: 4 for the escapes, 4 for three hex bytes
    // plus LF, 8 for six bytes plus the CRC, and 4 for AT plus CRLF, which makes 20.
    EXPECT_EQ(form->NetSendCount, 4 + 4 + 8 + 4);
}

TEST_F(AutomationTest, FunctionKeysSendTheFocusedPanesButtons) {
    startWith({{"QuickSendL1", "S|text|none||serial"},
               {"QuickSend1", "N|text|none||net"},
               {"QuickSend2", "N2|text|none||second"}});
    openSerial();
    PlainSocket peer = connectClient();
    // Key presses only reach the function-key handling once the window is active, so the test
    // waits for that.
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));

    form->MemoSend_L->setFocus();
    // F1 in the serial box sends the serial pane's first button.
    QTest::keyClick(form->MemoSend_L, Qt::Key_F1);
    EXPECT_EQ(pty.receive(6), QByteArray("serial"));
    form->MemoSend->setFocus();
    // F2 in the network box sends the network pane's second button, not the first, so the key
    // number picks the button.
    QTest::keyClick(form->MemoSend, Qt::Key_F2);
    EXPECT_EQ(peer.readExactly(6), QByteArray("second"));
    // After a pause neither peer has anything more, so each key fired only the focused pane's
    // button.
    pumpEvents(100);
    EXPECT_TRUE(peer.readAvailable().isEmpty());
    EXPECT_TRUE(pty.receiveFor(50).isEmpty());
}

TEST_F(AutomationTest, ButtonsAndHistorySurviveARestart) {
    PlainSocket peer = connectClient();
    // A button added through the editor.
    prompts.setNextModal([](QDialog& dialog) {
        auto& editor = static_cast<QuickSendEditor&>(dialog);
        editor.listPanel()->addButton()->click();
        editor.nameBox()->setText(QStringLiteral("Ping"));
        // The typed "!" lands after the text set just before it, which gives the name "Ping!"
        // checked after the restart.
        QTest::keyClicks(editor.nameBox(), QStringLiteral("!"));
        QTest::keyClicks(editor.findChild<QLineEdit*>(QStringLiteral("Data")),
                         QStringLiteral("ping\\r"));
        editor.accept();
        return editor.result();
    });
    bar(false)->editButton()->click();
    ASSERT_NE(bar(false)->button(0), nullptr);
    // Two sends from the box.
    for (const char* text : {"first", "second"}) {
        form->MemoSend->setPlainText(QString::fromLatin1(text));
        QTest::mouseClick(form->Btn_Send, Qt::LeftButton);
        QByteArray got;
        // Reads can split the bytes, so they are gathered until the sent text has arrived, and
        // only then is the next text sent.
        ASSERT_TRUE(waitUntil([&] {
            got += peer.readAvailable();
            return got.startsWith(text);
        }));
    }
    start();
    form->MemoSend->setPlainText(QStringLiteral("draft"));
    ASSERT_NE(bar(false)->button(0), nullptr);
    EXPECT_EQ(bar(false)->button(0)->text(), QStringLiteral("Ping!"));
    // Ctrl+Up walks the history from the newest entry, so it gives "second" and then "first".
    QTest::keyClick(form->MemoSend, Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(form->MemoSend->toPlainText(), QStringLiteral("second"));
    QTest::keyClick(form->MemoSend, Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(form->MemoSend->toPlainText(), QStringLiteral("first"));
    // Two Ctrl+Down steps go past the newest entry and give back the text that was in the box
    // before browsing began.
    QTest::keyClick(form->MemoSend, Qt::Key_Down, Qt::ControlModifier);
    QTest::keyClick(form->MemoSend, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(form->MemoSend->toPlainText(), QStringLiteral("draft")); // what was there before
    // The button sends what the editor was given.
    PlainSocket again = connectClient();
    bar(false)->button(0)->click();
    // The \r typed into the editor goes out as one carriage return byte, 5 bytes in all.
    EXPECT_EQ(again.readExactly(5), QByteArray("ping\r"));
}

TEST_F(AutomationTest, LoadSettingsReplacesButtonsHistoryAndReplies) {
    startWith({{"QuickSendL1", "Old|text|none||old"}});
    PlainSocket peer = connectClient();
    {
        ProfileFile file(settingsPath);
        ASSERT_TRUE(file.removeKey(QStringLiteral("Options"), QStringLiteral("QuickSendL1")));
        ASSERT_TRUE(file.writeString(QStringLiteral("Options"), QStringLiteral("QuickSend1"),
                                     QStringLiteral("Ping|text|none||ping")));
        ASSERT_TRUE(file.writeString(QStringLiteral("Options"), QStringLiteral("SendHistory1"),
                                     QStringLiteral("text|from the file")));
        ASSERT_TRUE(file.writeString(QStringLiteral("Options"), QStringLiteral("AutoReply1"),
                                     QStringLiteral("on|text|0|PING|text|none||PONG")));
    }
    // The menu action reloads the settings file into the running window, without a restart.
    form->M0102->trigger();

    // The serial button was removed from the file, so the serial bar has no button now.
    EXPECT_EQ(bar(true)->button(0), nullptr); // gone from the file, gone from the pane
    ASSERT_NE(bar(false)->button(0), nullptr);
    EXPECT_EQ(bar(false)->button(0)->text(), QStringLiteral("Ping"));
    form->MemoSend->clear();
    QTest::keyClick(form->MemoSend, Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(form->MemoSend->toPlainText(), QStringLiteral("from the file"));
    // The auto-reply row from the file answers PING with PONG.
    peer.writeAll("PING");
    EXPECT_EQ(peer.readExactly(4), QByteArray("PONG"));
    bar(false)->button(0)->click();
    EXPECT_EQ(peer.readExactly(4), QByteArray("ping"));
}

TEST_F(AutomationTest, APollingDeviceGetsOneReplyToEachPoll) {
    // Register 0 of device 1 holds 42; the reply carries its Modbus CRC.
    startWith({{"AutoReplyL1", "on|hex|0|01 03 00 00 00 01|hex|none|crc16-modbus|01 03 02 00 2A"}});
    openSerial();
    const QByteArray poll = QByteArray::fromHex("010300000001840A");
    const QByteArray reply = QByteArray::fromHex("010302002A");
    constexpr int Polls = 10;
    int sent = 0;
    QTimer device;
    QObject::connect(&device, &QTimer::timeout, [&] {
        // A poll counts only when the write to the line succeeds; the 20 ms timer keeps trying
        // until ten polls have gone out.
        if (sent < Polls && pty.send(poll)) ++sent;
    });
    device.start(20);
    ASSERT_TRUE(waitUntil([&] { return sent == Polls; }, 10000));
    device.stop();
    // Events are pumped so that the last replies get out before the line is read.
    pumpEvents(300);
    const QByteArray answers = pty.receiveFor(200);
    // Each answer is the 5-byte reply plus its 2 CRC bytes, so ten polls give 70 bytes.
    EXPECT_EQ(answers.size(), Polls * (reply.size() + 2));
    EXPECT_TRUE(answers.startsWith(reply));
    EXPECT_EQ(answers.count(reply), Polls);
}

TEST_F(AutomationTest, PollsThatArriveTogetherGetAReplyEach) {
    startWith({{"AutoReplyL1", "on|hex|0|01 03 00 00 00 01|hex|none|crc16-modbus|01 03 02 00 2A"}});
    openSerial();
    const QByteArray poll = QByteArray::fromHex("010300000001840A");
    const QByteArray reply = QByteArray::fromHex("010302002A");
    // One write, so the port reads both polls as one chunk.
    ASSERT_TRUE(pty.send(poll + poll));
    pumpEvents(300);
    EXPECT_EQ(pty.receiveFor(200).count(reply), 2);
}

TEST_F(AutomationTest, ARegexRowAnswersAndASwitchedOffRowStaysQuiet) {
    startWith({{"AutoReply1", "off|text|0|PING|text|none||PONG"},
               {"AutoReply2", "on|regex|0|^T=\\d+$|text|crlf||ACK"}});
    PlainSocket peer = connectClient();
    peer.writeAll("PING");
    pumpEvents(200);
    // The first row is switched off, so PING gets no answer.
    EXPECT_TRUE(peer.readAvailable().isEmpty());
    peer.writeAll("T=x");
    pumpEvents(200);
    // "T=x" does not match the regex, so nothing comes back.
    EXPECT_TRUE(peer.readAvailable().isEmpty());
    peer.writeAll("T=42");
    // ACK with its CRLF line end is 5 bytes.
    EXPECT_EQ(peer.readExactly(5), QByteArray("ACK\r\n"));
}

TEST_F(AutomationTest, TheSequencePanelRunsAScriptThroughTheNetworkPane) {
    // The echo device is a Python script, so the test is skipped when no Python is found.
    if (EchoDevice::python().isEmpty()) GTEST_SKIP() << "no Python on this machine";
    EchoDevice echo = EchoDevice::onTcp();
    ASSERT_TRUE(waitUntil([&] { return echo.isReady(); }, 10000));
    auto* panel = form->findChild<SequencePanel*>();
    ASSERT_NE(panel, nullptr);
    panel->editor()->setPlainText(QStringLiteral("tcp 127.0.0.1:%1\n"
                                                 "send \"hello\\r\"\n"
                                                 "expect \"hello\" 2000\n"
                                                 "close\n")
                                      .arg(echo.port()));
    panel->runButton()->click();
    // The script's own expect waits up to 2 s, and the test gives the whole run 15 s.
    ASSERT_TRUE(waitUntil([&] { return !panel->runner().isRunning(); }, 15000));
    // There is one result row for each of the four script lines.
    ASSERT_EQ(panel->results()->topLevelItemCount(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(panel->results()->topLevelItem(i)->text(0), QStringLiteral("PASS"))
            << panel->results()->topLevelItem(i)->text(3).toStdString();
    // The window starts in Chinese; the step lines read as `tavrin --run` prints them.
    EXPECT_EQ(panel->summary()->text(), QStringLiteral("4 项通过, 0 项失败"));
    // The dialogue shows in the network pane's receive box as usual.
    EXPECT_TRUE(shown(form->TextRecv).contains(QStringLiteral("68 65 6C 6C 6F")) ||
                shown(form->TextRecv).contains(QStringLiteral("hello")));
}

} // namespace
