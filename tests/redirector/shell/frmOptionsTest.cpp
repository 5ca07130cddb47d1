// The options dialog and the autostart entry that every save brings in line with it.
#include "redirector/shell/frmOptions.h"
#include "redirector/shell/AutoRun.h"
#include "redirector/tools/GlobalSettings.h"
#include "tests/redirector/shell/ShellTest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

using frmOptionsTest = ShellTest;

// Collects the item texts in list order, so a whole list can be checked in one expectation.
QStringList entries(const QComboBox* list) {
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->itemText(i);
    return texts;
}

// A record whose two ping values are the last indexes of their lists (11 of 12 entries, 19 of 20),
// with a packet size of 777, which no list entry matches.
GlobalSettings sample() {
    return {QStringLiteral("notify-send error"), QStringLiteral("pw"), 1, 0, 11, 19, 777, 1};
}

// Compares the eight stored fields as one tuple, so the expectation fails on any single difference
// without naming which one.
bool same(const GlobalSettings& a, const GlobalSettings& b) {
    return std::tuple(a.OnErrorRunApp, a.Password, a.LogErrors, a.PingEnabled, a.PingFrequency,
                      a.PingTimeout, a.PacketSize, a.LoadWithWindows) ==
           std::tuple(b.OnErrorRunApp, b.Password, b.LogErrors, b.PingEnabled, b.PingFrequency,
                      b.PingTimeout, b.PacketSize, b.LoadWithWindows);
}

// The constructor alone must copy every field into its control: LogErrors 1 checks Check1,
// PingEnabled 0 leaves Check2 clear, and the ping values pick list rows by index.
TEST_F(frmOptionsTest, ShowsTheRecordWithItsCaptionsAndLists) {
    GlobalSettings settings = sample();
    frmOptions dialog(settings, m_prompts);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Options"));
    EXPECT_EQ(dialog.Frame1->title(), QStringLiteral("Run external program when errors occur:"));
    EXPECT_EQ(dialog.Label1->text(), QStringLiteral("Command Line:"));
    EXPECT_EQ(dialog.Command1->text(), QStringLiteral("Browse..."));
    EXPECT_EQ(dialog.Check1->text(), QStringLiteral("Log all errors to file: ErrorLog.txt"));
    EXPECT_EQ(dialog.Label2->text(), QStringLiteral("Max bytes per TCP/IP packet:"));
    EXPECT_EQ(dialog.Frame2->title(),
              QStringLiteral("Ping remote IP Addresses to detect failed connections:"));
    EXPECT_EQ(dialog.Check2->text(), QStringLiteral("Enable remote pings"));
    EXPECT_EQ(dialog.Label3->text(), QStringLiteral("Ping frequency (secs):"));
    EXPECT_EQ(dialog.Label4->text(), QStringLiteral("Ping Timeout (ms):"));
    EXPECT_EQ(dialog.chkLoadWithWindows->text(),
              QStringLiteral("Load Norvex with Windows at startup"));
    EXPECT_EQ(dialog.Command2->text(), QStringLiteral("&OK"));
    EXPECT_EQ(dialog.Command3->text(), QStringLiteral("&Cancel"));

    EXPECT_EQ(dialog.Text1->text(), QStringLiteral("notify-send error"));
    EXPECT_TRUE(dialog.Check1->isChecked());
    EXPECT_FALSE(dialog.Check2->isChecked());
    EXPECT_TRUE(dialog.chkLoadWithWindows->isChecked());
    EXPECT_EQ(entries(dialog.Combo1),
              QStringList({"50", "100", "200", "500", "1000", "2000", "4000"}));
    EXPECT_TRUE(dialog.Combo1->isEditable());
    // 777 matches no entry, so the editable combo shows it as its edit text rather than selecting
    // a row.
    EXPECT_EQ(dialog.Combo1->currentText(), QStringLiteral("777")); // not in the list: as typed
    ASSERT_EQ(dialog.Combo2->count(), 12);
    EXPECT_EQ(dialog.Combo2->itemText(0), QStringLiteral("5 Seconds"));
    EXPECT_EQ(dialog.Combo2->currentText(), QStringLiteral("60 Seconds"));
    ASSERT_EQ(dialog.Combo3->count(), 20);
    EXPECT_EQ(dialog.Combo3->itemText(0), QStringLiteral("100 ms"));
    EXPECT_EQ(dialog.Combo3->currentText(), QStringLiteral("2000 ms"));
}

// Out-of-range indexes are clamped to the list bounds: -3 and -1 become 0, and 12/20 or 1000/99999
// become the last rows 11/19. Pressing OK then writes the clamped index back, while in-range 4/7
// pass through unchanged.
TEST_F(frmOptionsTest, StoredPingIndexOutsideItsListShowsAndKeepsTheNearestEntry) {
    const struct {
        int frequency, timeout;
        int shownFrequency, shownTimeout;
    } cases[] = {{-3, -1, 0, 0}, {12, 20, 11, 19}, {1000, 99999, 11, 19}, {4, 7, 4, 7}};
    for (const auto& c : cases) {
        GlobalSettings settings;
        settings.PingFrequency = c.frequency;
        settings.PingTimeout = c.timeout;
        frmOptions dialog(settings, m_prompts);
        EXPECT_EQ(dialog.Combo2->currentIndex(), c.shownFrequency) << c.frequency;
        EXPECT_EQ(dialog.Combo3->currentIndex(), c.shownTimeout) << c.timeout;
        dialog.Command2->click();
        EXPECT_EQ(settings.PingFrequency, c.shownFrequency);
        EXPECT_EQ(settings.PingTimeout, c.shownTimeout);
    }
}

// The typed packet size is kept only from 1 to 10000. Anything else falls back to 2000, including
// 0, negatives, text and 99999999999, which is too large for an int. Decimals are rounded with
// halves going to the even neighbour, so 2.5 gives 2 and 3.5 gives 4.
TEST_F(frmOptionsTest, OkStoresEveryControlAndRoundsThePacketSize) {
    const struct {
        const char* typed;
        int stored;
    } sizes[] = {{"10000", 10000}, {"10001", 2000},      {"0", 2000},  {"2.5", 2},
                 {"3.5", 4},       {"abc", 2000},        {"-5", 2000}, {"1", 1},
                 {"4000", 4000},   {"99999999999", 2000}};
    for (const auto& s : sizes) {
        GlobalSettings settings;
        frmOptions dialog(settings, m_prompts);
        dialog.Text1->setText(QStringLiteral("/usr/bin/alert --now"));
        dialog.Check1->setChecked(true);
        dialog.Combo1->setEditText(QString::fromLatin1(s.typed));
        dialog.Check2->setChecked(true);
        dialog.Combo2->setCurrentIndex(3);
        dialog.Combo3->setCurrentIndex(4);
        dialog.chkLoadWithWindows->setChecked(true);
        dialog.Command2->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(settings.PacketSize, s.stored) << s.typed;
        // The password field was never shown, so it stays the default-constructed value. The ping
        // values stored are the chosen row indexes 3 and 4, not their texts.
        EXPECT_TRUE(
            same(settings, {QStringLiteral("/usr/bin/alert --now"), {}, 1, 1, 3, 4, s.stored, 1}));
    }
}

// Every control is changed first, so any field written back before Cancel would break the
// comparison with a fresh sample().
TEST_F(frmOptionsTest, CancelLeavesTheRecordExactlyAsItWas) {
    GlobalSettings settings = sample();
    frmOptions dialog(settings, m_prompts);
    dialog.Text1->setText(QStringLiteral("changed"));
    dialog.Check1->setChecked(false);
    dialog.Combo1->setEditText(QStringLiteral("50"));
    dialog.Check2->setChecked(true);
    dialog.Combo2->setCurrentIndex(0);
    dialog.Combo3->setCurrentIndex(0);
    dialog.chkLoadWithWindows->setChecked(false);
    dialog.Command3->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_TRUE(same(settings, sample()));
}

TEST_F(frmOptionsTest, BrowseChoosesTheProgram) {
    GlobalSettings settings;
    frmOptions dialog(settings, m_prompts);
    dialog.Text1->setText(QStringLiteral("kept"));
    // With no file name scripted, the open-file prompt counts as cancelled and the field keeps its
    // text.
    dialog.Command1->click(); // cancelled
    EXPECT_EQ(dialog.Text1->text(), QStringLiteral("kept"));
    ASSERT_EQ(m_prompts.questions().size(), 1u);
    EXPECT_EQ(m_prompts.questions().front().kind, ScriptedPrompts::Kind::OpenFile);
    EXPECT_EQ(m_prompts.questions().front().filter, QStringLiteral("Programs (*);;All Files (*)"));
    EXPECT_EQ(m_prompts.questions().front().flags, 1);
    m_prompts.setNextFileName(QStringLiteral("/usr/bin/logger"));
    dialog.Command1->click();
    EXPECT_EQ(dialog.Text1->text(), QStringLiteral("/usr/bin/logger"));
    m_prompts.setNextFileName(QStringLiteral("/opt/my tools/alert"));
    dialog.Command1->click();
    // A chosen path containing a space is wrapped in double quotes; /usr/bin/logger, which has
    // none, was stored bare.
    EXPECT_EQ(dialog.Text1->text(), QStringLiteral("\"/opt/my tools/alert\""));
}

// The options menu item opens the dialog modally; setNextModal answers it by ticking the autostart
// box and pressing OK.
TEST_F(frmOptionsTest, EverySaveBringsTheAutostartEntryInLine) {
    std::unique_ptr<frmMain> window = startWindow();
    m_prompts.setNextModal([](QDialog& shown) {
        auto& dialog = dynamic_cast<frmOptions&>(shown);
        dialog.chkLoadWithWindows->setChecked(true);
        dialog.Command2->click();
        return dialog.result();
    });
    window->mnuOptions->trigger();
    // The choice reaches the shared settings at once, but the autostart file is only written by
    // the profile save.
    EXPECT_EQ(GlobalSettings::shared().LoadWithWindows, 1);
    EXPECT_FALSE(QFile::exists(autostartEntry())); // not before the save
    ASSERT_TRUE(window->writeprofilesettings(QString()));
    EXPECT_EQ(readFile(autostartEntry()), "[Desktop Entry]\nType=Application\nName=Norvex\n"
                                          "Exec=\"/opt/nor vex/norvex\"\nTerminal=false\n");

    GlobalSettings::shared().LoadWithWindows = 0;
    // Closing the window runs a save, which deletes the entry and writes the cleared flag to the
    // default settings file.
    window->close(); // closing saves
    EXPECT_FALSE(QFile::exists(autostartEntry()));
    EXPECT_TRUE(readFile(defaultFile()).contains("LoadWithWindows=0\n"));
}

TEST_F(frmOptionsTest, AutostartEntryQuotesWhatTheDesktopWouldReadOtherwise) {
    // The whole path is put in quotes. Inside the file, $ becomes \\$, a backslash becomes \\\\, a
    // double quote becomes \\" and % becomes %%.
    ASSERT_TRUE(SetAutoRun(true, QStringLiteral("Dunmor"), QStringLiteral("/a $b/c\\d \"e\" 5%")));
    EXPECT_TRUE(
        readFile(autostartEntry()).contains("Exec=\"/a \\\\$b/c\\\\\\\\d \\\\\"e\\\\\" 5%%\"\n"));
    EXPECT_TRUE(SetAutoRun(false, QStringLiteral("Dunmor"), QString()));
    EXPECT_FALSE(QFile::exists(autostartEntry()));
    // Removing an entry that is already absent still counts as success.
    EXPECT_TRUE(SetAutoRun(false, QStringLiteral("Dunmor"), QString())); // nothing to remove

    // A plain file where the config folder belongs makes writing the entry impossible, so
    // SetAutoRun reports failure.
    ASSERT_TRUE(QDir(path("config")).removeRecursively());
    writeFile(path("config"), "a file where the folder should be");
    EXPECT_FALSE(SetAutoRun(true, QStringLiteral("Dunmor"), QStringLiteral("/x")));
}

} // namespace
