/*
 * Tests that the two language actions, M0201 giving English and M0202 giving Chinese, retitle the
 * form's menus, labels, tool tips, buttons, dialogs and messages. They also check that the choice
 * is stored under the settings file's Options/Language key and used again on the next start. Each
 * test works only through the FormNetTest fixture's form actions and widgets and then reads the
 * texts back. The last test keeps its checks in a table of getters that runs once per language, so
 * each added feature is checked both ways.
 */
#include "FormNetFixture.h"

#include "bench/automation/QuickSendBar.h"
#include "bench/automation/SequencePanel.h"
#include "bench/net/cmSocket.h"
#include "bench/plot/PlotWindow.h"
#include "bench/shell/AnnouncedServerMenu.h"
#include "bench/shell/PanePlot.h"
#include "bench/ui/BevelButton.h"
#include "bench/ui/RadioGroup.h"
#include "bench/ui/TcmIPEdit.h"
#include "platform/ProfileFile.h"
#include "tests/support/TestWait.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include <functional>

using LanguageTest = FormNetTest;

// The English action checks itself and unchecks the Chinese one, so the two act as a pair; each
// expected string must match the language table character for character.
TEST_F(LanguageTest, SwitchesEveryTableBothWaysAndRemembersTheChoice) {
    form->M0201->trigger();
    EXPECT_TRUE(form->M0201->isChecked());
    EXPECT_FALSE(form->M0202->isChecked());
    EXPECT_EQ(form->M01->title(), "File(&F)");
    EXPECT_EQ(form->GroupBoxNetL->title(), "COMSettings");
    EXPECT_EQ(form->findChild<QLabel*>("LabeData")->text(), "DataB位");
    EXPECT_EQ(form->cbCheck->toolTip(), "DPaity");
    EXPECT_EQ(form->GroupBox_Recv_L->title(), "COM port data recevice");
    EXPECT_EQ(form->CheckBox_FileOutput->toolTip(), "Receive to file...");
    EXPECT_EQ(form->Edit_SendInterval_L->toolTip(), "Interval Value");
    EXPECT_EQ(form->Btn_Send_L->text(), "Send");
    EXPECT_EQ(form->RadioGroupChecksum->title(), "Apendix bits setting");
    EXPECT_EQ(form->RadioGroupChecksum_L->item(1)->text(), "Postitive Checksum");
    // After the switch the rebuilt checksum group still has no item selected (index -1), so a
    // switch must not pick one.
    EXPECT_EQ(form->RadioGroupChecksum_L->itemIndex(), -1);
    // Only tool buttons that carry a menu are collected; their texts are expected to equal the
    // three menu titles and to follow the switch like the menus.
    QStringList toolBar;
    for (QToolButton* b : form->ToolBarMem->findChildren<QToolButton*>())
        if (b->menu()) toolBar << b->text();
    EXPECT_EQ(toolBar, QStringList({"File(&F)", "Options(&O)", "Help(&H)"}));
    // English is stored as the string "0"; the Chinese switch below stores "1".
    EXPECT_EQ(ProfileFile(settingsPath).readString("Options", "Language"), "0");

    // Restarting reads the stored key back, so the Language field and the texts built at start are
    // English without any trigger.
    start(); // the next start comes up in English
    EXPECT_EQ(form->Language, "0");
    EXPECT_EQ(form->CheckBox_SendAsHex->text(), "Send As Hex");

    // Switching back must restore every text exactly, including a radio item whose full-width
    // brackets and padding spaces are part of the string.
    form->M0202->trigger();
    EXPECT_EQ(form->M01->title(), "文件(&F)");
    EXPECT_EQ(form->CheckBox_SendAsHex->text(), "按十六进制发送");
    EXPECT_EQ(form->CheckBox_SendAsHex->toolTip(), "输入框内容十六进制转换");
    EXPECT_EQ(form->RadioGroupChecksum->item(2)->text(),
              "固定位  （附加位字节的值为固定的16进制数:         H）  ");
    EXPECT_EQ(ProfileFile(settingsPath).readString("Options", "Language"), "1");
}

// The button text depends on both the socket's state and the protocol, so each switch must
// recompute it rather than load one fixed caption.
TEST_F(LanguageTest, ConnectButtonAndLabelsTellTheSocketsStateAfterASwitch) {
    // UDP open: a switch must not offer to connect what is connected.
    form->cmIPEdit_Local->SetIPstr("127.0.0.1");
    // Port 0 lets the system pick a free port, so the test does not collide with a port in use.
    form->Edit_PortNUM->setText("0");
    form->cmBtn_NetConnect->click();
    // The test waits for Active instead of checking right after the click, since the socket may
    // become active only later.
    ASSERT_TRUE(waitUntil([&] { return form->MySocket->Active(); }));
    EXPECT_EQ(form->cmBtn_NetConnect->text(), "断开 ");
    form->M0201->trigger();
    EXPECT_EQ(form->cmBtn_NetConnect->text(), "Disconnect ");
    EXPECT_EQ(form->Label_IP2->text(), "RemoteIP:");
    EXPECT_EQ(form->Label_portNUM2->text(), "Port:");
    form->M0202->trigger();
    EXPECT_EQ(form->cmBtn_NetConnect->text(), "断开 ");
    EXPECT_EQ(form->Label_IP2->text(), "目标主机:");
    EXPECT_EQ(form->Label_portNUM2->text(), "端口:");
    // A second click closes the socket, and the button offers to connect again in the language
    // chosen last.
    form->cmBtn_NetConnect->click();
    EXPECT_FALSE(form->MySocket->Active());
    EXPECT_EQ(form->cmBtn_NetConnect->text(), "连接 ");

    // With the socket closed, index 1 must give the listening text and index 2 the server address
    // labels.
    form->ComboBox_Protocol->setCurrentIndex(1);
    form->M0201->trigger();
    EXPECT_EQ(form->cmBtn_NetConnect->text(), "Listening ");
    form->ComboBox_Protocol->setCurrentIndex(2);
    form->M0202->trigger();
    EXPECT_EQ(form->findChild<QLabel*>("Label_IPAddress")->text(), "（2）服务器IP地址");
    EXPECT_EQ(form->findChild<QLabel*>("Label_PortNum")->text(), "（3）服务器端口号");

    // A start in TCP Client mode shows the client's labels too.
    form->M0101->trigger();
    // The restart restores the protocol chosen before, and the client labels must be set at start
    // as well, not only by a protocol change.
    start();
    EXPECT_EQ(form->ComboBox_Protocol->currentIndex(), 2);
    EXPECT_EQ(form->findChild<QLabel*>("Label_IPAddress")->text(), "（2）服务器IP地址");
    EXPECT_EQ(form->findChild<QLabel*>("Label_PortNum")->text(), "（3）服务器端口号");
}

// Message captions follow the current language, while the invalid-port text stays Chinese and its
// caption stays "Warning" even in English.
TEST_F(LanguageTest, MessagesFollowTheLanguageAndOneLanguageTextsStay) {
    form->M0201->trigger();
    form->N4->trigger();
    EXPECT_EQ(prompts.lastQuestion()->caption, "About...");
    // A port that is not a number stops the connect click at a warning, so no socket is opened.
    form->Edit_PortNUM->setText("x");
    form->cmBtn_NetConnect->click();
    EXPECT_EQ(prompts.lastQuestion()->text, "无效的端口号!");
    EXPECT_EQ(prompts.lastQuestion()->caption, "Warning");
    form->M0202->trigger();
    form->N4->trigger();
    EXPECT_EQ(prompts.lastQuestion()->caption, "关于...");
}

// Every added feature has a row below; a missing or wrong entry in either language fails with the
// row's name.
TEST_F(LanguageTest, AddedFeaturesFollowTheSwitchBothWays) {
    // A serial button, so that its refusal shows on the status line.
    prompts.setNextAnswer(Prompts::IdYes);
    form->close();
    ASSERT_TRUE(
        ProfileFile(settingsPath).writeString("Options", "QuickSendL1", "S|text|none||serial"));
    start();
    // These helpers return getters rather than texts, so each row reads its widget again after
    // every switch.
    const auto bar = [this](const char* name) { return form->findChild<QuickSendBar*>(name); };
    const auto action = [this](const char* name) {
        return [this, name] { return form->findChild<QAction*>(name)->text(); };
    };
    const auto menu = [this](const char* name) {
        return [this, name] { return form->findChild<QMenu*>(name)->title(); };
    };
    // The title of the dialog a click opens, closed again unchanged.
    const auto dialogTitle = [this](QAbstractButton* opener) {
        return [this, opener] {
            QString title;
            prompts.setNextModal([&title](QDialog& dialog) {
                title = dialog.windowTitle();
                return int(QDialog::Rejected);
            });
            opener->click();
            return title;
        };
    };
    // The serial plot window is opened first so the plot window row has a window to read.
    form->MN_PlotSerial->trigger();
    const struct Row {
        const char* what;
        std::function<QString()> shown;
        const char* english;
        const char* chinese;
    } rows[] = {
        {"frame gap", menu("MN_FrameGap"), "Frame gap", "帧间隔"},
        {"sent data", action("MN_ShowSent"), "Show sent data", "显示发送数据"},
        {"frame check", menu("MN_CheckFrames"), "Check received frames", "校验接收帧"},
        {"raw capture", action("MN_Capture_raw"), "Raw bytes", "原始字节"},
        {"log capture", action("MN_Capture_log"), "Time-stamped log", "带时间戳的日志"},
        {"plot item", action("MN_PlotNet"), "Plot network data...", "网络数据绘图..."},
        {"plot window", [this] { return form->SerialPlot->window()->windowTitle(); }, "Plot - COM",
         "曲线图 - COM"},
        {"dump view", [this] { return form->CheckBox_ReceiveShowDump_L->text(); }, "Hex dump",
         "十六进制转储"},
        {"buttons", [&] { return bar("QuickSendBarL")->editButton()->text(); }, "Buttons...",
         "按钮..."},
        {"replies hint", [&] { return bar("QuickSendBar")->repliesButton()->toolTip(); },
         "Automatic replies to received frames", "收到的数据帧的自动应答"},
        {"button refused",
         [&] {
             // With the serial port closed the bar refuses the click and writes the reason on the
             // serial status line, which this row returns.
             bar("QuickSendBarL")->button(0)->click();
             return form->HintLabelL->text();
         },
         "S: the serial port is not open", "S: 串口没有打开"},
        {"button editor", dialogTitle(bar("QuickSendBar")->editButton()), "Quick-send buttons",
         "快捷发送按钮"},
        {"reply editor", dialogTitle(bar("QuickSendBarL")->repliesButton()), "Automatic replies",
         "自动应答"},
        {"sequence item", action("MN_SequencePanel"), "Sequence", "测试序列"},
        {"sequence run", [this] { return form->findChild<SequencePanel*>()->runButton()->text(); },
         "Run", "运行"},
        {"sequence column",
         [this] { return form->findChild<SequencePanel*>()->results()->headerItem()->text(3); },
         "Step", "步骤"},
        {"announced servers",
         [this] {
             return form->cmIPEdit_Local->findChild<AnnouncedServerMenu*>()->button()->toolTip();
         },
         "Servers announced on the local network", "本地网络上公布的服务器"},
        {"byte order",
         [this] {
             // Unchecking before checking makes the check a real change that opens the dialog; the
             // handler reads the first byte-order item and leaves with IdNo.
             QString first;
             prompts.setNextModal([&first](QDialog& dialog) {
                 first = dialog.findChild<QComboBox*>("ComboBox_ChecksumOrder_L")->itemText(0);
                 return int(Prompts::IdNo);
             });
             form->CheckBox_SendAutoChecksum_L->setChecked(false);
             form->CheckBox_SendAutoChecksum_L->setChecked(true);
             return first;
         },
         "Usual byte order", "常用字节顺序"},
    };
    // Both passes use the same rows, so the Chinese pass shows that switching back restores each
    // text, not only that the start-up texts were Chinese.
    for (const bool english : {true, false}) {
        (english ? form->M0201 : form->M0202)->trigger();
        for (const Row& row : rows)
            EXPECT_EQ(row.shown(), QString::fromUtf8(english ? row.english : row.chinese))
                << row.what;
    }
}
