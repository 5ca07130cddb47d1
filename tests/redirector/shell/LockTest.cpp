// The password: setting it, the lock of a minimized window, the tray icon and its menu.
#include "redirector/shell/Form1.h"
#include "redirector/shell/Form2.h"
#include "redirector/shell/frmAbout.h"
#include "redirector/tools/GlobalSettings.h"
#include "tests/redirector/shell/ShellTest.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// The trailing blank belongs to the password, so a case typed without it must fail.
const QString Password = QStringLiteral("Secret ");

class LockTest : public ShellTest {
protected:
    // The next password prompt gets `typed` and OK, or is cancelled.
    void answerPrompt(const QString& typed, bool ok = true) {
        // Besides answering, the script checks that each prompt opens empty, with masked input and
        // the expected title.
        m_prompts.setNextModal([typed, ok](QDialog& shown) {
            auto& prompt = dynamic_cast<Form2&>(shown);
            EXPECT_EQ(prompt.windowTitle(), QStringLiteral("Velmar Password"));
            EXPECT_TRUE(prompt.Text1->text().isEmpty());
            EXPECT_EQ(prompt.Text1->echoMode(), QLineEdit::Password);
            prompt.Text1->setText(typed);
            (ok ? prompt.Command1 : prompt.Command2)->click();
            return prompt.result();
        });
    }
    // The password is set after start-up so that the loaded settings cannot replace it; minimizing
    // then locks the window.
    std::unique_ptr<frmMain> lockedWindow() {
        std::unique_ptr<frmMain> window = startWindow();
        GlobalSettings::shared().Password = Password; // after the start-up has loaded
        window->setWindowState(Qt::WindowMinimized);
        return window;
    }
    // Counts the visible about boxes among the top-level widgets; each true test adds 1.
    int aboutBoxesShown() const {
        int shown = 0;
        for (QWidget* top : QApplication::topLevelWidgets())
            shown += qobject_cast<frmAbout*>(top) && top->isVisible();
        return shown;
    }
};

// Matching texts store the password, trailing blank included; an empty pair stores an empty one; a
// mismatch keeps "old", rejects and asks one question; Cancel keeps "old" and asks nothing.
TEST_F(LockTest, SetPasswordNeedsTheSameTextTwice) {
    GlobalSettings& settings = GlobalSettings::shared();
    const struct {
        const char* first;
        const char* second;
        bool ok; // OK rather than Cancel
        const char* password;
        bool mismatch;
    } cases[] = {
        {"abc", "abc", true, "abc", false},    {"abc", "abd", true, "old", true},
        {"Abc ", "Abc ", true, "Abc ", false}, {"", "", true, "", false},
        {"new", "new", false, "old", false},
    };
    for (const auto& c : cases) {
        settings.Password = QStringLiteral("old");
        // Each case gets its own prompts and dialog, so question counts never add up across cases.
        ScriptedPrompts prompts;
        Form1 dialog(settings, prompts);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Password"));
        EXPECT_EQ(dialog.Label1->text(), QStringLiteral("Enter Password:"));
        EXPECT_EQ(dialog.Label2->text(), QStringLiteral("Confirm Password"));
        EXPECT_EQ(dialog.Text1->text(), QStringLiteral("old")); // both start with the password
        EXPECT_EQ(dialog.Text2->text(), QStringLiteral("old"));
        EXPECT_EQ(dialog.Text2->echoMode(), QLineEdit::Password);
        dialog.Text1->setText(QString::fromLatin1(c.first));
        dialog.Text2->setText(QString::fromLatin1(c.second));
        (c.ok ? dialog.Command1 : dialog.Command2)->click();
        EXPECT_EQ(settings.Password, QString::fromLatin1(c.password)) << c.first << c.second;
        // Accepted only for OK with matching texts.
        EXPECT_EQ(dialog.result(), c.ok && !c.mismatch ? QDialog::Accepted : QDialog::Rejected);
        ASSERT_EQ(prompts.questions().size(), c.mismatch ? 1u : 0u);
        if (c.mismatch) {
            EXPECT_EQ(prompts.questions().front().text,
                      QStringLiteral("Your confirming password does not match your password. "
                                     "Please re-enter."));
            EXPECT_EQ(dialog.Text2->text(), QStringLiteral("abd")); // left as typed
        }
    }
}

// The menu changes the password in memory at once; the default file gains it only when the window
// closes and saves.
TEST_F(LockTest, PasswordMenuSetsThePasswordForTheNextSave) {
    std::unique_ptr<frmMain> window = startWindow();
    m_prompts.setNextModal([](QDialog& shown) {
        auto& dialog = dynamic_cast<Form1&>(shown);
        dialog.Text1->setText(Password);
        dialog.Text2->setText(Password);
        dialog.Command1->click();
        return dialog.result();
    });
    window->mPassword->trigger();
    EXPECT_EQ(GlobalSettings::shared().Password, Password);
    EXPECT_FALSE(readFile(defaultFile()).contains("Password"));
    window->close();
    // The value is saved in quotes, so its trailing blank survives.
    EXPECT_TRUE(readFile(defaultFile()).contains("Password=\"Secret \"\n"));
}

TEST_F(LockTest, MinimizedWindowHidesInTheTrayAndOpensOnlyWithThePassword) {
    const struct {
        const char* typed;
        bool ok;
        bool opens;
        bool toldInvalid;
    } cases[] = {
        {"Secret ", true, true, false}, {"secret ", true, false, true},   // letter case counts
        {"Secret", true, false, true},                                    // so do blanks
        {"", true, false, false},       {"Secret ", false, false, false}, // cancelled
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Each case starts a new locked window and closes it at the end.
        std::unique_ptr<frmMain> window = lockedWindow();
        EXPECT_TRUE(window->isLocked());
        EXPECT_FALSE(window->isVisible()); // only the tray icon remains
        m_prompts.clear();
        answerPrompt(QString::fromLatin1(c.typed), c.ok);
        window->mnuOpen->trigger();
        EXPECT_EQ(window->isMinimized(), !c.opens);
        EXPECT_EQ(window->isVisible(), c.opens);
        EXPECT_EQ(window->isLocked(), !c.opens);
        // The password prompt counts as one question; a wrong, non-empty password adds "Invalid
        // password" as a second, while an empty one or Cancel adds none.
        ASSERT_EQ(m_prompts.questions().size(), c.toldInvalid ? 2u : 1u);
        if (c.toldInvalid) {
            EXPECT_EQ(m_prompts.lastQuestion()->text, QStringLiteral("Invalid password"));
        }
        window->close();
    }
}

TEST_F(LockTest, RestoringWithoutAPasswordAsksNothing) {
    std::unique_ptr<frmMain> window = startWindow();
    window->setWindowState(Qt::WindowMinimized);
    EXPECT_FALSE(window->isVisible());
    // With no password set, opening from the tray restores the window without asking.
    window->mnuOpen_Click();
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isMinimized());

    // Without a tray the window restored from the task bar is asked the password the same way.
    window.reset(); // one copy runs at a time
    // Without a tray the locked window stays visible while minimized, and a wrong password leaves
    // it minimized after showNormal().
    m_tray.available = false;
    std::unique_ptr<frmMain> bare = lockedWindow();
    EXPECT_TRUE(bare->isVisible());
    answerPrompt(QStringLiteral("wrong"));
    bare->showNormal();
    EXPECT_TRUE(bare->isMinimized());
    EXPECT_TRUE(bare->isVisible());
    EXPECT_EQ(m_prompts.lastQuestion()->text, QStringLiteral("Invalid password"));
    answerPrompt(Password);
    bare->showNormal();
    EXPECT_FALSE(bare->isMinimized());
    EXPECT_FALSE(bare->isLocked());
}

// The tray's exit ends the program only after the right password; File exit ends it either way, so
// finished fires exactly once per pass.
TEST_F(LockTest, TrayExitAsksThePasswordAndFileExitDoesNot) {
    for (const bool right : {false, true}) {
        std::unique_ptr<frmMain> window = lockedWindow();
        QSignalSpy finished(window.get(), &frmMain::finished);
        answerPrompt(right ? Password : QStringLiteral("nope"));
        window->mnuExit->trigger();
        EXPECT_EQ(finished.count(), right ? 1 : 0);
        window->mnuFileExit_Click();
        EXPECT_EQ(finished.count(), 1);
        // After a wrong password the one unscripted question is the "Invalid password" box.
        EXPECT_EQ(m_prompts.unscripted(), right ? 0 : 1); // "Invalid password" once
        m_prompts.clear();
    }
    std::unique_ptr<frmMain> open = startWindow();
    GlobalSettings::shared().Password.clear(); // the closed windows saved it
    QSignalSpy finished(open.get(), &frmMain::finished);
    // With no password, the tray's exit ends the program without a prompt.
    open->mnuExit_Click();
    EXPECT_EQ(finished.count(), 1);
    EXPECT_TRUE(m_prompts.questions().empty());
}

// Before minimizing, neither a double-click nor a right-click on the tray icon does anything; once
// minimized, a double-click opens an about box and a right-click shows the popup menu.
TEST_F(LockTest, TrayIconAnswersOnlyWhileMinimized) {
    std::unique_ptr<frmMain> window = startWindow();
    m_tray.send(TrayIcon::LeftDoubleClick);
    m_tray.send(TrayIcon::RightButtonUp);
    EXPECT_EQ(aboutBoxesShown(), 0);
    EXPECT_FALSE(window->mnuPopUp->isVisible());

    window->setWindowState(Qt::WindowMinimized);
    m_tray.send(TrayIcon::LeftDoubleClick);
    EXPECT_EQ(aboutBoxesShown(), 1);
    EXPECT_TRUE(window->isMinimized()); // the about box, not the window
    m_tray.send(TrayIcon::RightButtonUp);
    EXPECT_TRUE(window->mnuPopUp->isVisible());
    window->mnuPopUp->hide();
    // Destroying the window also removes the about box it opened.
    window.reset();
    EXPECT_EQ(aboutBoxesShown(), 0);
}

} // namespace
