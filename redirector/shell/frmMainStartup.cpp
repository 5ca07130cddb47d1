// The main window's start-up sequence and its orderly end.
#include "redirector/shell/frmMain.h"

#include "redirector/net/OwnCertificate.h"
#include "redirector/session/ErrorLog.h"
#include "redirector/session/frmDocument.h"
#include "redirector/shell/ServiceControl.h"
#include "redirector/shell/TrayIcon.h"
#include "redirector/tools/LoadResource.h"
#include "redirector/tools/ProgramTitle.h"

#include <QCloseEvent>
#include <QDir>
#include <QTimer>

void frmMain::Timer1_Timer() {
    Timer1->stop();
    if (m_started || m_shutDown) return;
    StartMain();
    if (!m_started) return; // a service switch ended the program
    show();
    // A window loaded minimized locks, and goes to the tray when there is one.
    Form_Resize();
    m_services.service.reportStarted();
}

void frmMain::StartMain() {
    QDir::setCurrent(m_services.programFolder);
    ErrorLog::shared().setFolder(m_services.programFolder);
    OwnCertificate::shared().setFolder(m_services.programFolder);
    ApplyResourceStrings(this);
    AutoActivate = {0, 0};
    const std::optional<QString> sessionFile = handleCommandLine();
    if (!sessionFile) {
        shutDown();
        return;
    }
    m_trayShown = m_services.tray.add(windowIcon(), ProgramTitle,
                                      [this](int message) { Picture1_MouseMove(message); });
    getprofilesettings(*sessionFile);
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

void frmMain::closeEvent(QCloseEvent* event) {
    shutDown();
    event->accept();
}

void frmMain::shutDown() {
    if (m_shutDown) return;
    m_shutDown = true;
    Timer1->stop();
    m_services.service.reportStopping();
    // Before the start-up nothing was loaded: saving then would wipe the default file.
    if (m_started && !writeprofilesettings(QString()))
        qWarning("The sessions could not be saved to %s", qPrintable(defaultSessionFile()));
    closeSessions();
    if (m_trayShown) m_services.tray.remove();
    m_trayShown = false;
    Q_EMIT finished();
}
