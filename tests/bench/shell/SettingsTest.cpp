/*
 * Checks that the form's settings are written to the file at settingsPath and read back on the
 * next start. Each test changes controls or fields, triggers M0101 to save, then either reads the
 * file directly through ProfileFile or calls start() and checks the fresh form. Later tests feed
 * the form hand-written files to check how it tolerates foreign sections, unknown keys, keys in
 * another case and bad values. The last test checks that a failed write is reported and does not
 * stop the form from closing.
 */
#include "FormNetFixture.h"

#include "bench/ui/TcmIPEdit.h"
#include "platform/ProfileFile.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>

using SettingsTest = FormNetTest;

namespace {

// An unopenable file yields an empty array, so a later startsWith or contains check fails instead
// of the test crashing.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// ASSERT_TRUE here returns from this helper only; the calling test goes on after a failed open.
void writeAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

} // namespace

TEST_F(SettingsTest, EveryOptionSurvivesASaveAndTheNextStart) {
    form->ComboBox_Protocol->setCurrentIndex(2);
    form->CheckBox_ReceiveShowHex->setChecked(false);
    form->CheckBox_ReceiveAutoReturn->setChecked(true);
    form->Edit_SendInterval->setText("250");
    form->Edit_PortNUM->setText("9123");
    // These two are plain fields with no control of their own, so only the file carries them to
    // the next start.
    form->NetChecksumMode = 2;
    form->NetFixedByte = 0x7E;
    form->cbSerial->setCurrentIndex(4);
    form->cbWave->setCurrentIndex(12);
    form->cbCheck->setCurrentIndex(2);
    form->cbData->setCurrentIndex(1);
    form->cbStop->setCurrentIndex(1);
    form->CheckBox_ReceiveAutoReturn_L->setChecked(true);
    form->CheckBox_ReceiveShowHex_L->setChecked(false);
    form->Edit_SendInterval_L->setText("75");
    form->SerialChecksumMode = 1;
    form->SerialFixedByte = 0x55;
    form->M0101->trigger();

    // The form made here knows only what the file holds.
    start();
    EXPECT_EQ(form->ComboBox_Protocol->currentIndex(), 2);
    EXPECT_FALSE(form->CheckBox_ReceiveShowHex->isChecked());
    EXPECT_TRUE(form->CheckBox_ReceiveAutoReturn->isChecked());
    EXPECT_EQ(form->NetInterval, 250);
    EXPECT_EQ(form->Edit_SendInterval->text(), "250");
    EXPECT_EQ(form->DefaultLocalPort, 9123);
    EXPECT_EQ(form->Edit_PortNUM->text(), "9123");
    // Both port boxes show 9123 although only Edit_PortNUM was typed into, so the one stored port
    // fills both.
    EXPECT_EQ(form->Edit_PortNUM2->text(), "9123");
    EXPECT_EQ(form->NetChecksumMode, 2);
    EXPECT_EQ(form->NetFixedByte, 0x7E);
    EXPECT_EQ(form->cbSerial->currentIndex(), 4);
    EXPECT_EQ(form->cbWave->currentIndex(), 12);
    EXPECT_EQ(form->cbCheck->currentIndex(), 2);
    EXPECT_EQ(form->cbData->currentIndex(), 1);
    EXPECT_EQ(form->cbStop->currentIndex(), 1);
    EXPECT_TRUE(form->CheckBox_ReceiveAutoReturn_L->isChecked());
    EXPECT_FALSE(form->CheckBox_ReceiveShowHex_L->isChecked());
    EXPECT_EQ(form->SerialInterval, 75);
    EXPECT_EQ(form->SerialChecksumMode, 1);
    EXPECT_EQ(form->SerialFixedByte, 0x55);
}

TEST_F(SettingsTest, OptionsMenuChoicesAndTheClientsServerSurviveAStart) {
    form->MN_LineEnds[1]->trigger();
    form->MN_ShowTimeStamps->trigger();
    form->ComboBox_Protocol->setCurrentIndex(2);
    form->cmIPEdit_Local->SetIPstr("192.0.2.7");
    form->Edit_PortNUM->setText("2101");
    form->M0101->trigger();
    // The file is read as text, so numbers and flags compare as strings such as "1".
    ProfileFile file(settingsPath);
    EXPECT_EQ(file.readString("Options", "SendLineEnd"), "1");
    EXPECT_EQ(file.readString("Options", "ShowTimeStamps"), "1");
    EXPECT_EQ(file.readString("Options", "ClientServerIP"), "192.0.2.7");
    EXPECT_EQ(file.readString("Options", "ClientServerPort"), "2101");

    start();
    EXPECT_EQ(form->SendLineEnd, 1);
    EXPECT_TRUE(form->MN_LineEnds[1]->isChecked());
    EXPECT_FALSE(form->MN_LineEnds[0]->isChecked());
    EXPECT_TRUE(form->ShowTimeStamps);
    EXPECT_TRUE(form->MN_ShowTimeStamps->isChecked());
    EXPECT_EQ(form->cmIPEdit_Local->GetIPstr(), "192.0.2.7");
    EXPECT_EQ(form->Edit_PortNUM->text(), "2101");
    // The Options menu speaks the window's language.
    form->M0201->trigger();
    EXPECT_EQ(form->MN_ShowTimeStamps->text(), "Show time stamps");
    EXPECT_EQ(form->MN_LineEnds[3]->text(), "None");
}

TEST_F(SettingsTest, ForeignContentSurvivesAndBadValuesReadAsDefaults) {
    // Yes is queued for the question the close asks.
    prompts.setNextAnswer(Prompts::IdYes);
    form->close(); // it saves its own settings on the way out
    // Replacing the file after the close keeps the close's own save from overwriting it. The
    // section and some keys differ in case from what the form writes, yet 7001 is read, so names
    // match without regard to case.
    writeAll(settingsPath, "; made by an installer\n"
                           "[Vendor]\nkey=kept\n"
                           "[OPTIONS]\nsendinterval=abc\nLOCALPORT=7001\nsWave=99\n"
                           "sProjectTitle_E=Bench\nsProjectTitle_C=测试台\nsHomePageUrl=hello\n"
                           "Unknown=1\nLanguage=0\nSendLineEnd=9\n");
    start();
    // "abc" is no number, so the interval falls back to 1000.
    EXPECT_EQ(form->NetInterval, 1000);
    EXPECT_EQ(form->SendLineEnd, 0) << "a line end this version does not know reads as CR LF";
    EXPECT_EQ(form->Edit_SendInterval->text(), "1000");
    EXPECT_EQ(form->DefaultLocalPort, 7001);
    EXPECT_EQ(form->cbWave->currentText(), "9600"); // no such list position: the default stays
    // Language=0 picks the title from sProjectTitle_E; after M0202 the title comes from
    // sProjectTitle_C and Language is saved as "1".
    EXPECT_EQ(form->windowTitle(), "Bench");
    EXPECT_EQ(form->MemoSend->toPlainText(), "hello");

    form->M0202->trigger();
    EXPECT_EQ(form->windowTitle(), "测试台");
    form->M0101->trigger();
    const QByteArray saved = readAll(settingsPath);
    // The save keeps the leading comment, the foreign section and the unknown key as they were.
    EXPECT_TRUE(saved.startsWith("; made by an installer\n[Vendor]\nkey=kept\n"));
    EXPECT_TRUE(saved.contains("Unknown=1"));
    EXPECT_TRUE(saved.contains("sHomePageUrl=hello")); // read-only keys are never written
    ProfileFile file(settingsPath);
    EXPECT_EQ(file.readString("Options", "SendInterval"), "1000");
    EXPECT_EQ(file.readString("Options", "Language"), "1");
}

// A first save stores 300 and 8500. The second save sees an empty interval, "12a" and "-5". Each
// of these keeps the value last stored for its key: 300 and 8500, and 1000 for the serial
// interval, which was never set.
TEST_F(SettingsTest, BoxesThatAreNotNumbersKeepTheLastValidValue) {
    form->Edit_SendInterval->setText("300");
    form->Edit_PortNUM->setText("8500");
    form->M0101->trigger();
    form->Edit_SendInterval->clear();
    form->Edit_PortNUM->setText("12a");
    form->Edit_SendInterval_L->setText("-5");
    form->M0101->trigger();
    ProfileFile file(settingsPath);
    EXPECT_EQ(file.readString("Options", "SendInterval"), "300");
    EXPECT_EQ(file.readString("Options", "LocalPort"), "8500");
    EXPECT_EQ(file.readString("Options", "SendIntervalL"), "1000");
    EXPECT_EQ(form->NetInterval, 300);
}

// M0102 puts the stored index 1 back into the list, while the connect caption still reflects what
// was in effect before the load.
TEST_F(SettingsTest, LoadFromTheMenuShowsStoredValuesWithoutApplyingThem) {
    form->ComboBox_Protocol->setCurrentIndex(1);
    form->M0101->trigger();
    form->ComboBox_Protocol->setCurrentIndex(0);
    form->M0102->trigger();
    EXPECT_EQ(form->ComboBox_Protocol->currentIndex(), 1);
    EXPECT_EQ(form->ConnectCaption(), "连接 "); // the socket keeps UDP until the list changes
}

// A regular file named blocker stands where the folder must be, so the write at close cannot
// succeed.
TEST_F(SettingsTest, UnwritableFileIsReportedAndTheProgramStillEnds) {
    writeAll(folder.filePath("blocker"), "a file where a folder should be");
    settingsPath = folder.filePath("blocker/tavrin.cfg");
    start();
    prompts.setNextAnswer(Prompts::IdYes);
    // The close still succeeds; the failure surfaces only as a question naming the path.
    EXPECT_TRUE(form->close());
    EXPECT_FALSE(form->isVisible());
    ASSERT_NE(prompts.lastQuestion(), nullptr);
    EXPECT_EQ(prompts.lastQuestion()->text, "Unable to write to " + settingsPath);
}
