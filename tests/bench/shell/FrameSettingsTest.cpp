/*
 * Checks how checksum and frame options are chosen, saved and read again. It covers the bytes
 * appended for a chosen catalogue entry and byte order, a round trip of menu choices through
 * M0101Click and start(), and the values read from an older settings file written by hand. The
 * form's own write on closing is overwritten before the next start.
 */
#include "FramesFixture.h"

#include "bench/shell/FrameOptionsMenu.h"
#include "bench/ui/RadioGroup.h"
#include "tests/support/TestWait.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QPlainTextEdit>
#include <QRadioButton>

using FrameSettingsTest = FramesTest;

TEST_F(FrameSettingsTest, AppendListOffersTheCatalogueInEitherByteOrder) {
    PlainSocket server = connectClient();
    form->CheckBox_SendAsHex->setChecked(true);
    // Six bytes in hex; each case expects these six followed by the appended checksum.
    form->MemoSend->setPlainText("01 03 00 00 00 0A");
    struct Case {
        int position;
        int order; // 0 usual, 1 low byte first, 2 high byte first
        QByteArray appended;
    } cases[] = {
        {5, 0, QByteArray("\xC5\xCD", 2)}, // CRC-16/MODBUS goes low byte first
        {5, 2, QByteArray("\xCD\xC5", 2)},
        {3, 0, QByteArray("\x08", 1)}, // XOR
    };
    for (const Case& c : cases) {
        // The trace value joins position and order, for instance 52 for position 5 and order 2.
        SCOPED_TRACE(c.position * 10 + c.order);
        prompts.setNextModal([&](QDialog& dialog) {
            dialog.findChild<RadioGroup*>("RadioGroupChecksum")->setItemIndex(c.position);
            dialog.findChild<QComboBox*>("ComboBox_ChecksumOrder")->setCurrentIndex(c.order);
            return int(Prompts::IdYes);
        });
        // Unchecking first makes the check a real change, so the dialog handler runs in every
        // case.
        form->CheckBox_SendAutoChecksum->setChecked(false);
        form->CheckBox_SendAutoChecksum->setChecked(true);
        form->Btn_SendClick();
        EXPECT_EQ(server.readExactly(6 + c.appended.size()),
                  QByteArray("\x01\x03\x00\x00\x00\x0A", 6) + c.appended);
    }
    EXPECT_TRUE(form->RadioGroupChecksum->item(5)->text().contains("CRC-16/MODBUS"));
}

TEST_F(FrameSettingsTest, FrameChoicesAndNamedChecksumsSurviveASaveAndTheNextStart) {
    choose("MN_FrameGrouping");
    choose("MN_FrameGap100");
    choose("MN_FrameLineEnd");
    choose("MN_ShowSent");
    choose("MN_Check_crc16-xmodem");
    choose("MN_CheckLowFirst");
    choose("MN_Capture_csv");
    form->CheckBox_ReceiveShowDump_L->setChecked(true);
    // The serial mode and order are set on the fields directly, not through the dialog, to check
    // that the save writes them.
    form->SerialChecksumMode = 8; // CRC-32
    form->SerialChecksumOrder = 2;
    form->M0101Click();
    start();

    const FrameOptions& f = form->Frames;
    EXPECT_TRUE(f.grouping);
    EXPECT_EQ(f.gapMs, 100);
    EXPECT_TRUE(f.endAtLineEnd);
    EXPECT_TRUE(f.showSent);
    ASSERT_NE(f.check.kind, nullptr);
    EXPECT_EQ(f.check.kind->name, "crc16-xmodem");
    EXPECT_EQ(f.check.order, ChecksumByteOrder::LowFirst);
    EXPECT_EQ(f.capture, CaptureFormat::Csv);
    EXPECT_TRUE(form->CheckBox_ReceiveShowDump_L->isChecked());
    // Ticking the dump view on the serial pane unticks its hex view, while the network pane keeps
    // its hex view.
    EXPECT_FALSE(form->CheckBox_ReceiveShowHex_L->isChecked());
    EXPECT_TRUE(form->CheckBox_ReceiveShowHex->isChecked());
    EXPECT_EQ(form->SerialChecksumMode, 8);
    EXPECT_EQ(form->SerialChecksumOrder, 2);
    // The menu shows what was read.
    EXPECT_TRUE(form->FramesMenu->grouping->isChecked());
    EXPECT_TRUE(form->findChild<QAction*>("MN_FrameGap100")->isChecked());
    EXPECT_TRUE(form->findChild<QAction*>("MN_Capture_csv")->isChecked());
    // The new keys follow the ones every version knows.
    const QByteArray file = readFile(settingsPath);
    // Each new key must come after an existing one in the written file.
    EXPECT_LT(file.indexOf("FixedCheckSumL="), file.indexOf("ChecksumName="));
    EXPECT_LT(file.indexOf("ClientServerPort="), file.indexOf("FrameGap="));
}

TEST_F(FrameSettingsTest, OlderFilesAndUnknownValuesReadAsTheOriginalModesAndOff) {
    // The Yes answer lets close() go through, so its own write of the settings file happens before
    // the file is replaced below.
    prompts.setNextAnswer(Prompts::IdYes);
    form->close(); // it writes its own settings as it closes
    QFile file(settingsPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("[Options]\r\nChecksumMode=2\r\nChecksumModeL=7\r\nFrameGap=35\r\n"
               "CheckFrames=crc-unknown\r\nCaptureFormat=xml\r\n");
    file.close();
    start();
    EXPECT_EQ(form->NetChecksumMode, 2);    // the fixed byte
    EXPECT_EQ(form->SerialChecksumMode, 1); // any other old mode: the positive sum
    EXPECT_EQ(form->NetChecksumOrder, 0);
    const FrameOptions& f = form->Frames;
    // A FrameGap value alone does not turn framing on.
    EXPECT_FALSE(f.framed());
    EXPECT_EQ(f.gapMs, 35);
    QAction* other = form->findChild<QAction*>("MN_FrameGapOther");
    // A gap that is not one of the menu's fixed entries shows on the extra item, labelled with its
    // milliseconds.
    EXPECT_TRUE(other->isVisible() && other->isChecked());
    EXPECT_EQ(other->text(), "35 ms");
    // An unknown checksum name leaves no kind, and an unknown capture format falls back to
    // AsShown.
    EXPECT_EQ(f.check.kind, nullptr);
    EXPECT_EQ(f.capture, CaptureFormat::AsShown);
    EXPECT_FALSE(form->CheckBox_ReceiveShowDump->isChecked());
}
