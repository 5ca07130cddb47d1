// The tray icon, its pop-up menu, and the lock that hides a minimized window behind the
// password.
#include "redirector/shell/frmMain.h"

#include "platform/Prompts.h"
#include "redirector/shell/Form2.h"
#include "redirector/shell/TrayIcon.h"
#include "redirector/tools/GlobalSettings.h"
#include "redirector/tools/ProgramTitle.h"
#include "redirector/tools/StringTable.h"

#include <QCursor>
#include <QEvent>
#include <QMenu>

void frmMain::Picture1_MouseMove(int message) {
    if (!isMinimized()) return;
    if (message == TrayIcon::LeftDoubleClick)
        showAboutBox();
    else if (message == TrayIcon::RightButtonUp)
        mnuPopUp->popup(QCursor::pos());
}

void frmMain::mnuOpen_Click() {
    if (isMinimized()) {
        // Visible first, then restored: restoring runs the unlock check, which may send the
        // window back to the tray.
        show();
        setWindowState(windowState() & ~Qt::WindowMinimized);
    } else {
        show();
        raise();
        activateWindow();
    }
}

void frmMain::mnuHide_Click() {
    hide();
}

void frmMain::mnuExit_Click() {
    if (!GlobalSettings::shared().Password.isEmpty() && !passwordMatches()) return;
    close();
}

void frmMain::mnuAbout_Click() {
    mnuHelpAbout_Click();
}

bool frmMain::passwordMatches() {
    m_enteredPassword.clear();
    Form2 dialog(m_enteredPassword, this);
    m_services.prompts.runModal(dialog);
    if (m_enteredPassword == GlobalSettings::shared().Password) return true;
    // A cancelled or empty entry fails without a word.
    if (!m_enteredPassword.isEmpty())
        m_services.prompts.messageBox(this, LoadResString(5065), ProgramTitle, Prompts::MbOk);
    return false;
}

void frmMain::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && !m_shutDown) Form_Resize();
}

void frmMain::Form_Resize() {
    if (isMinimized()) {
        m_locked = true;
        if (m_trayShown) hide();
        return;
    }
    // Setting the state back to minimized, below, comes through here again.
    if (m_restoreInProgress) return;
    m_restoreInProgress = true;
    if (m_locked && !GlobalSettings::shared().Password.isEmpty()) {
        // Nothing of the sessions shows while the password is asked for.
        hide();
        if (passwordMatches())
            m_locked = false;
        else
            setWindowState(windowState() | Qt::WindowMinimized);
        show();
    }
    if (m_trayShown && isMinimized()) hide();
    m_restoreInProgress = false;
}
