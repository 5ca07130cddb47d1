#pragma once

// The main window in a fresh folder: its program folder, lock file, autostart folder
// ($XDG_CONFIG_HOME), port folder and systemd unit folder all live in the test's temporary
// folder, and its prompts, shell and tray icon are the test's. Its systemctl is a script there
// that notes each call's arguments as a line of systemctl.log and fails the calls whose command
// has a file fail-<command> beside it.

#include "platform/ScriptedPrompts.h"
#include "platform/ScriptedShell.h"
#include "redirector/shell/SystemdService.h"
#include "redirector/shell/TrayIcon.h"
#include "redirector/shell/frmMain.h"
#include "tests/redirector/support/FarEnds.h"

#include <QByteArray>
#include <QStringList>

#include <memory>

// The desktop's notification area, which the offscreen platform lacks.
class ScriptedTrayIcon : public TrayIcon {
public:
    bool add(const QIcon&, const QString& tip, Handler handler) override {
        m_tip = tip;
        m_handler = std::move(handler);
        m_shown = available;
        return available;
    }
    void remove() override { m_shown = false; }

    // A click of the user's on the icon.
    void send(int message) {
        if (m_shown && m_handler) m_handler(message);
    }
    bool isShown() const { return m_shown; }
    QString tip() const { return m_tip; }

    bool available = true;

private:
    Handler m_handler;
    QString m_tip;
    bool m_shown = false;
};

class ShellTest : public PortFolderTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A main window as the program makes it, before its start-up.
    std::unique_ptr<frmMain> makeWindow(const QString& commandLine = {});
    // One that has run its start-up.
    std::unique_ptr<frmMain> startWindow(const QString& commandLine = {});

    QString programFolder() const { return path(QStringLiteral("program")); }
    QString defaultFile() const { return path(QStringLiteral("program/default.vmr")); }
    QString lockPath() const { return path(QStringLiteral("norvex.lock")); }
    QString autostartEntry() const {
        return path(QStringLiteral("config/autostart/Dunmor.desktop"));
    }
    QString unitFile() const { return path(QStringLiteral("units/norvex.service")); }
    // The service as the window gets it, for the program at ProgramPath.
    SystemdService::Setup serviceSetup() const;
    // The systemctl calls made so far, one line of arguments each; the log starts afresh.
    QStringList takeSystemctlCalls() const;
    void makeSystemctlFail(const QString& command) const;

    void writeFile(const QString& file, const QByteArray& text) const;
    QByteArray readFile(const QString& file) const;

    static constexpr char ProgramPath[] = "/opt/nor vex/norvex";

    ScriptedPrompts m_prompts;
    ScriptedShell m_shell;
    ScriptedTrayIcon m_tray;
    QString m_helpPath;
    std::unique_ptr<SystemdService> m_service;

private:
    QByteArray m_savedConfigHome;
    bool m_hadConfigHome = false;
    QString m_savedFolder;
};
