// The main window's start-up sequence and its orderly end.
#include "redirector/shell/frmMain.h"

#include "redirector/session/ErrorLog.h"
#include "redirector/session/frmDocument.h"
#include "redirector/shell/TrayIcon.h"
#include "redirector/tools/LoadResource.h"
#include "redirector/tools/ProgramTitle.h"

#include <QCloseEvent>
#include <QDir>
#include <QTimer>

void frmMain::Timer1_Timer() {
    Timer1->stop();
    if (m_started) return;
    StartMain();
    show();
    // A window loaded minimized locks, and goes to the tray when there is one.
    Form_Resize();
}

void frmMain::StartMain() {
    QDir::setCurrent(m_services.programFolder);
    ErrorLog::shared().setFolder(m_services.programFolder);
    ApplyResourceStrings(this);
    AutoActivate = {0, 0};
    const QString sessionFile = handleCommandLine();
    m_trayShown = m_services.tray.add(windowIcon(), ProgramTitle,
                                      [this](int message) { Picture1_MouseMove(message); });
    getprofilesettings(sessionFile);
    // Virtual ports left behind by a copy that ended without deleting them; while another
    // copy runs, its ports are not ours to judge.
    const QList<frmDocument*> open = sessions();
    if (m_instanceLock.acquire() && !open.isEmpty()) open.front()->VSPort1.ResetBus();
    for (qsizetype n = 1; n <= open.size() && n < AutoActivate.size(); ++n) {
        if (AutoActivate[n] != 1) continue;
        open[n - 1]->Command1_Click();
        AutoActivate[n] = 0;
    }
    m_started = true;
}

// The command line's step of the start-up: the session file it names, empty for the default
// file. A relative name counts from the folder the program was started in.
QString frmMain::handleCommandLine() const {
    if (m_services.commandLine.isEmpty()) return {};
    return QDir(m_launchFolder).absoluteFilePath(m_services.commandLine);
}

void frmMain::closeEvent(QCloseEvent* event) {
    shutDown();
    event->accept();
}

void frmMain::shutDown() {
    if (m_shutDown) return;
    m_shutDown = true;
    Timer1->stop();
    // Before the start-up nothing was loaded: saving then would wipe the default file.
    if (m_started && !writeprofilesettings(QString()))
        qWarning("The sessions could not be saved to %s", qPrintable(defaultSessionFile()));
    closeSessions();
    if (m_trayShown) m_services.tray.remove();
    m_trayShown = false;
    Q_EMIT finished();
}
