/*
 * Drives the main window held by the FormNetTest fixture and checks its texts, defaults, input
 * filters, counters, status lines and quit paths. Tests act on widgets and menu actions directly
 * or send synthetic Qt key, mouse and status-tip events, then read widget texts and public fields
 * such as Language, the counters and AppRunning. The fixture's prompts object records each
 * question and takes queued answers, file names or handlers for modal dialogs, and shell records
 * opened URLs with a settable outcome. Several tests set form->Language midway, so only texts
 * produced after that change come out in English.
 */
#include "FormNetFixture.h"

#include "bench/ui/BevelButton.h"
#include "bench/ui/StatusLabel.h"
#include "bench/ui/TcmIPEdit.h"
#include "platform/ProfileFile.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStatusTipEvent>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

// A first start without a settings file: Chinese, stored as "1", and every option at its default.
TEST_F(FormNetTest, FirstStartShowsTheDefaultsInChinese) {
    // Widgets named with a trailing L or _L belong to the serial pane and the rest to the network
    // pane, as the counter test below shows when SerialRecvCount appears in StaticTextRecvL.
    EXPECT_EQ(form->GroupBox_Recv_L->title(), "串口数据接收");
    EXPECT_EQ(form->GroupBox_Recv->title(), "网络数据接收");
    EXPECT_EQ(form->CheckBox_SendAsHex->text(), "按十六进制发送");
    EXPECT_EQ(form->CheckBox_FileOutput_L->toolTip(), "自动将接收到的数据保存至文件...");
    EXPECT_EQ(form->Btn_Send->text(), "发送");
    // The language switch at showing writes its own texts over the form's; the connect
    // button tells the socket's state.
    EXPECT_EQ(form->cmBtn_NetConnect->text(), "连接 ");
    EXPECT_EQ(form->HintLabel->text(), "完成!");
    // At first start the counters read with no spaces round the colon; once showNetCounters,
    // showSerialCounters or a reset has run they read "发送 : 0", so both formats are expected in
    // this file.
    for (QLabel* counter : {form->StaticTextSend, form->StaticTextSendL})
        EXPECT_EQ(counter->text(), "发送:0");
    for (QLabel* counter : {form->StaticTextRecv, form->StaticTextRecvL})
        EXPECT_EQ(counter->text(), "接收:0");
    EXPECT_EQ(form->Language, "1");
    EXPECT_TRUE(form->M0202->isChecked());
    // The language choice is already in the settings file at first start, read back here through
    // ProfileFile rather than through the form.
    EXPECT_EQ(ProfileFile(settingsPath).readString("Options", "Language"), "1");
    EXPECT_FALSE(form->CheckBox_ReceiveAutoReturn->isChecked());
    EXPECT_FALSE(form->CheckBox_ReceiveAutoReturn_L->isChecked());
    EXPECT_TRUE(form->CheckBox_ReceiveShowHex->isChecked());
    EXPECT_TRUE(form->CheckBox_ReceiveShowHex_L->isChecked());
    const QStringList serialLists = {form->cbSerial->currentText(), form->cbWave->currentText(),
                                     form->cbCheck->currentText(), form->cbData->currentText(),
                                     form->cbStop->currentText()};
    EXPECT_EQ(serialLists, QStringList({"COM1", "9600", "NONE", "8 bit", "1 bit"}));
    EXPECT_EQ(form->Edit_SendInterval->text(), "1000");
    EXPECT_EQ(form->Edit_SendInterval_L->text(), "1000");
    EXPECT_EQ(form->Edit_PortNUM->text(), "8080");
    EXPECT_EQ(form->Edit_PortNUM2->text(), "8080");
    // The three leading spaces are part of the item text and must match exactly.
    EXPECT_EQ(form->ComboBox_Protocol->currentText(), "   UDP");
    EXPECT_EQ(form->ComboBox_Protocol->count(), 3);
    // Sixteen ports, so index 15 is the last one, COM16.
    EXPECT_EQ(form->cbSerial->count(), 16);
    EXPECT_EQ(form->cbSerial->itemText(15), "COM16");

    // The address boxes stand in the placeholders' places.
    EXPECT_FALSE(form->Edit_IPAddess->isVisible());
    EXPECT_FALSE(form->Edit_IPAddess2->isVisible());
    EXPECT_TRUE(form->cmIPEdit_Local->isVisible());
    // isVisibleTo checks visibility relative to PanelToolBar, so this holds even if that panel
    // itself is not shown.
    EXPECT_TRUE(form->cmIPEdit_Target->isVisibleTo(form->PanelToolBar));
    // Hidden helpers of the send rows.
    EXPECT_FALSE(form->MemoSend_Hind->isVisible());
    EXPECT_FALSE(form->PanelChecksumSelL->isVisible());
    // The default byte "0d" is hex, which is the 13 expected of NetFixedByte in the checksum test
    // below.
    EXPECT_EQ(form->Edit_FixChecksum->text(), "0d");
}

TEST_F(FormNetTest, ToolBarShowsTheMainMenu) {
    QStringList captions;
    // Only tool buttons carrying a menu are collected, so plain buttons on ToolBarMem leave the
    // list unchanged; the expected order is the order findChildren returns them.
    for (QToolButton* b : form->ToolBarMem->findChildren<QToolButton*>())
        if (b->menu())
            captions << b->text();
    EXPECT_EQ(captions, QStringList({"文件(&F)", "选项(&O)", "帮助(&H)"}));
    EXPECT_EQ(form->M0101->text(), "保存设置&");
    EXPECT_EQ(form->M0301->text(), "关于...&");
}

TEST_F(FormNetTest, NumberBoxesTakeDigitsOnly) {
    for (QLineEdit* box : {form->Edit_SendInterval, form->Edit_SendInterval_L, form->Edit_PortNUM,
                           form->Edit_PortNUM2}) {
        box->clear();
        // Letters, the minus sign and the space are refused: "1a2-b3 " leaves "123".
        QTest::keyClicks(box, "1a2-b3 ");
        // A key event with no key code and a wide character as its text must be refused too, not
        // only keys QTest can type.
        QKeyEvent wide(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("中"));
        QCoreApplication::sendEvent(box, &wide);
        EXPECT_EQ(box->text(), "123") << box->objectName().toStdString();
        // Backspace must still pass the digit filter, taking "123" to "12".
        QTest::keyClick(box, Qt::Key_Backspace);
        EXPECT_EQ(box->text(), "12");
    }
    // Pasted text is not filtered; the value is checked where it is used.
    form->Edit_PortNUM->setText("12a");
    EXPECT_EQ(form->Edit_PortNUM->text(), "12a");
}

TEST_F(FormNetTest, FixedChecksumByteTakesOneOrTwoHexDigits) {
    struct Case {
        const char* typed;
        const char* shown;
    } cases[] = {{"zz", ""}, {"1g2", "12"}, {"abc", "ab"}, {"F", "F"}};
    for (QLineEdit* box : {form->Edit_FixChecksum, form->Edit_FixChecksumL})
        for (const Case& c : cases) {
            box->clear();
            QTest::keyClicks(box, c.typed);
            EXPECT_EQ(box->text(), c.shown) << c.typed;
        }
    // Text put in past the box's check (pasted by code) keeps the byte the pane had.
    for (const char* text : {"zz", ""}) {
        // The handler writes straight into the dialog's edit, bypassing the key filter, then
        // accepts the dialog.
        prompts.setNextModal([&](QDialog& dialog) {
            dialog.findChild<QLineEdit*>("Edit_FixChecksum")->setText(text);
            return int(Prompts::IdYes);
        });
        // Unchecking first makes the next setChecked(true) a real change, since Qt emits no toggle
        // when the state is unchanged, so the dialog comes up on each pass.
        form->CheckBox_SendAutoChecksum->setChecked(false);
        form->CheckBox_SendAutoChecksum->setChecked(true);
        EXPECT_EQ(form->NetFixedByte, 13) << text;
    }
}

TEST_F(FormNetTest, HintsGoToBothStatusLines) {
    QStatusTipEvent tip(QStringLiteral("在此输入发送的内容"));
    // One status tip sent to the network send box reaches both status lines.
    QCoreApplication::sendEvent(form->MemoSend, &tip);
    EXPECT_EQ(form->HintLabel->text(), "在此输入发送的内容");
    EXPECT_EQ(form->HintLabelL->text(), "在此输入发送的内容");
    QStatusTipEvent none{QString()};
    // An empty tip brings back the ready text, which differs from the "完成!" shown at first start.
    QCoreApplication::sendEvent(form->MemoSend_L, &none);
    EXPECT_EQ(form->HintLabelL->text(), "就绪!");
    form->Language = "0";
    form->AppHint({});
    EXPECT_EQ(form->HintLabel->text(), "Ready!");
}

TEST_F(FormNetTest, SendButtonsLookPressedWhileTheMouseIsDown) {
    for (BevelButton* button : {form->Btn_Send, form->Btn_Send_L}) {
        QTest::mousePress(button, Qt::LeftButton);
        // looksPressed holds only between press and release.
        EXPECT_TRUE(button->looksPressed());
        QTest::mouseRelease(button, Qt::LeftButton);
        EXPECT_FALSE(button->looksPressed());
    }
}

TEST_F(FormNetTest, ResetClearsBothPanesCounters) {
    form->NetSendCount = 5;
    form->NetRecvCount = 6;
    form->SerialSendCount = 7;
    form->SerialRecvCount = 8;
    // Showing the counters switches them to the spaced format, so the reset below is checked
    // against it.
    form->showNetCounters();
    form->showSerialCounters();
    EXPECT_EQ(form->StaticTextRecvL->text(), "接收 : 8");

    // M0203 zeroes all four counts at once, both panes.
    form->M0203->trigger();
    EXPECT_EQ(form->NetSendCount + form->NetRecvCount + form->SerialSendCount +
                  form->SerialRecvCount,
              0);
    EXPECT_EQ(form->StaticTextSend->text(), "发送 : 0");
    EXPECT_EQ(form->StaticTextRecvL->text(), "接收 : 0");

    form->Language = "0";
    // Making the serial count non-zero just before the click shows the serial reset button zeroes
    // it, not only relabels it, and writes in the language now set.
    form->SerialRecvCount = 3;
    form->Btn_ResetCounterL->click();
    EXPECT_EQ(form->StaticTextSendL->text(), "Send : 0");
    EXPECT_EQ(form->StaticTextRecvL->text(), "Recv : 0");
}

TEST_F(FormNetTest, CountersShowTheirCountsRightAfterALanguageSwitch) {
    form->NetSendCount = 5;
    form->NetRecvCount = 6;
    form->SerialSendCount = 7;
    form->SerialRecvCount = 8;
    struct Case {
        QAction* language;
        const char* netSend;
        const char* serialRecv;
    } cases[] = {{form->M0201, "Send : 5", "Recv : 8"}, {form->M0202, "发送 : 5", "接收 : 8"}};
    for (const Case& c : cases) {
        // The counters are rewritten by the language switch alone, with no call to showNetCounters
        // or showSerialCounters.
        c.language->trigger();
        EXPECT_EQ(form->StaticTextSend->text(), c.netSend);
        EXPECT_EQ(form->StaticTextRecvL->text(), c.serialRecv);
        // The other two labels are checked by their counts only, so the test does not depend on
        // their wording.
        EXPECT_TRUE(form->StaticTextRecv->text().endsWith(" 6"));
        EXPECT_TRUE(form->StaticTextSendL->text().endsWith(" 7"));
    }
}

TEST_F(FormNetTest, QuitQuestionKeepsTheWindowOnNoAndClosesOnYes) {
    prompts.setNextAnswer(Prompts::IdNo);
    // Answering No makes close() return false and leaves the window shown and AppRunning true.
    EXPECT_FALSE(form->close());
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->AppRunning);
    ASSERT_NE(prompts.lastQuestion(), nullptr);
    EXPECT_EQ(prompts.lastQuestion()->text, "确定退出？");
    EXPECT_EQ(prompts.lastQuestion()->caption, "确认！");
    EXPECT_EQ(prompts.lastQuestion()->flags, Prompts::MbYesNo | Prompts::MbIconQuestion);

    form->Language = "0";
    prompts.setNextAnswer(Prompts::IdYes);
    // M0103 takes the same question path as closing the window; answered Yes it hides the window
    // and clears AppRunning.
    form->M0103->trigger();
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(form->AppRunning);
    EXPECT_EQ(prompts.lastQuestion()->text, "Sure to quit？");
    EXPECT_EQ(prompts.lastQuestion()->caption, "Confirm!");
}

TEST_F(FormNetTest, EndOfTheDesktopSessionClosesWithoutAsking) {
    // No question is recorded at all on this path.
    form->FormQueryEndSession();
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(form->AppRunning);
    EXPECT_TRUE(prompts.questions().empty());
}

TEST_F(FormNetTest, WindowHasTheProgramsIcon) {
    EXPECT_FALSE(form->windowIcon().isNull());
    // A null pixmap at 32 pixels would show the icon has no usable image.
    EXPECT_FALSE(form->windowIcon().pixmap(32).isNull());
}

TEST_F(FormNetTest, AboutAndVisitSite) {
    form->N4->trigger();
    ASSERT_NE(prompts.lastQuestion(), nullptr);
    EXPECT_EQ(prompts.lastQuestion()->caption, "关于...");
    EXPECT_TRUE(prompts.lastQuestion()->text.startsWith("tavrin "));

    // With no guide file at guidePath yet, the shell is still asked to open its local-file URL,
    // and the message checked here follows.
    shell.succeed = false;
    form->M0302->trigger();
    EXPECT_EQ(shell.opened.last(), QUrl::fromLocalFile(guidePath).toString());
    EXPECT_EQ(prompts.lastQuestion()->text, "文件不存在!");

    // The guide is there, but nothing could show it: that is what the user is told.
    guidePath = folder.filePath("tavrin.md");
    QFile guide(guidePath);
    ASSERT_TRUE(guide.open(QIODevice::WriteOnly));
    guide.close();
    // start() runs after the guide file is created and before M0302 is triggered again.
    start();
    form->M0302->trigger();
    // The message names the full guide path.
    EXPECT_EQ(prompts.lastQuestion()->text, "无法打开使用说明 " + guidePath + "。");

    const auto asked = prompts.questions().size();
    shell.succeed = true;
    form->M0302->trigger();
    // When the shell reports success no question is added, so the count stays as it was.
    EXPECT_EQ(prompts.questions().size(), asked);
}

TEST_F(FormNetTest, LongStatusTextIsCutAtItsEndAndNeverMovesThePanes) {
    // Pending layout events run first so the widths measured are the settled ones.
    QCoreApplication::processEvents();
    const int paneWidth = form->PanelMainR->width();
    const int labelWidth = form->HintLabel->width();
    const QString text = QStringLiteral(
        "connect() failed : The attempt to connect was forcefully rejected.(连接被拒绝)");
    form->MySocketError(nullptr, 10061, text);
    QCoreApplication::processEvents();
    // A long message must leave both the pane and the label at their widths.
    EXPECT_EQ(form->PanelMainR->width(), paneWidth);
    EXPECT_EQ(form->HintLabel->width(), labelWidth);
    auto* label = qobject_cast<StatusLabel*>(form->HintLabel);
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->shownText().endsWith(QChar(0x2026))) << "cut at the end";
    // chopped(1) drops the single closing mark, so what is visible must be a leading piece of the
    // full message.
    EXPECT_TRUE(text.startsWith(label->shownText().chopped(1)));
    label->grab(); // painted as on screen
    EXPECT_EQ(label->toolTip(), text);

    label->setText(QStringLiteral("完成"));
    label->grab();
    EXPECT_EQ(label->shownText(), "完成");
    // Text that fits clears the tooltip the long message had set.
    EXPECT_EQ(label->toolTip(), "");
}
