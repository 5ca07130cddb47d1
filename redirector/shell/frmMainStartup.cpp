// The main window's start-up sequence and its orderly end.
#include "redirector/shell/frmMain.h"

#include "platform/Prompts.h"
#include "redirector/net/OwnCertificate.h"
#include "redirector/session/ErrorLog.h"
#include "redirector/session/frmDocument.h"
#include "redirector/shell/MdiArrange.h"
#include "redirector/shell/ServiceControl.h"
#include "redirector/shell/TrayIcon.h"
#include "redirector/shell/WindowPlacement.h"
#include "redirector/tools/LoadResource.h"
#include "redirector/tools/ProgramTitle.h"

#include <QCloseEvent>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QTimer>

void frmMain::Timer1_Timer() {
    Timer1->stop();
    if (m_started || m_shutDown) return;
    StartMain();
    if (!m_started) return; // the start-up ended the program
    show();
    growToHoldSessions();
    // The sessions were placed while the hidden window had no size of its own yet.
    for (QMdiSubWindow* frame : mdiArea()->subWindowList(QMdiArea::CreationOrder))
        MdiArrange::keepInside(mdiArea(), frame);
    // A window loaded minimized locks, and goes to the tray when there is one.
    Form_Resize();
    if (m_startFile.isEmpty()) m_savedState = stateToSave();
    m_services.service.reportStarted();
}

void frmMain::StartMain() {
    QDir::setCurrent(m_services.programFolder);
    ErrorLog::shared().setFolder(m_services.programFolder);
    OwnCertificate::shared().setFolder(m_services.programFolder);
    ApplyResourceStrings(this);
    AutoActivate = {0, 0};
    std::optional<QString> sessionFile = handleCommandLine();
    if (!sessionFile) {
        shutDown();
        return;
    }
    // Two copies would each save their own sessions over the other's on exit.
    if (!m_instanceLock.acquire()) {
        m_services.prompts.messageBox(
            this, QStringLiteral("Another copy of norvex is running; this one ends."), ProgramTitle,
            Prompts::MbOk | Prompts::MbIconError);
        endStartUp(1);
        return;
    }
    sessionFile = loadableSessionFile(*sessionFile);
    if (!sessionFile) {
        endStartUp(1);
        return;
    }
    m_trayShown = m_services.tray.add(windowIcon(), ProgramTitle,
                                      [this](int message) { Picture1_MouseMove(message); });
    m_startFile = *sessionFile;
    getprofilesettings(*sessionFile);
    // Virtual ports left behind by a copy that ended without deleting them.
    const QList<frmDocument*> open = sessions();
    if (!open.isEmpty()) open.front()->VSPort1.ResetBus();
    for (qsizetype n = 1; n <= open.size() && n < AutoActivate.size(); ++n) {
        if (AutoActivate[n] != 1) continue;
        open[n - 1]->Command1_Click();
        AutoActivate[n] = 0;
    }
    m_started = true;
}

void frmMain::growToHoldSessions() {
    if (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized)) return;
    QSize needed(0, 0);
    for (const QMdiSubWindow* frame : m_area->subWindowList())
        needed = needed.expandedTo(frame->minimumSizeHint());
    const QSize missing = (needed - m_area->viewport()->size()).expandedTo(QSize(0, 0));
    if (missing.width() == 0 && missing.height() == 0) return;
    QRect place(pos(), size() + missing);
    if (const QScreen* shownOn = screen())
        place = WindowPlacement::fittedInto(place, shownOn->availableGeometry());
    move(place.topLeft());
    resize(place.size());
}

void frmMain::endStartUp(int exitCode) {
    m_exitCode = exitCode;
    shutDown();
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
    // Before the start-up nothing was loaded: saving then would wipe the default file. An
    // unchanged state is not written, so the file stays byte for byte as it was.
    if (m_started && stateToSave() != m_savedState && !writeprofilesettings(QString()))
        qWarning("The sessions could not be saved to %s", qPrintable(defaultSessionFile()));
    closeSessions();
    if (m_trayShown) m_services.tray.remove();
    m_trayShown = false;
    Q_EMIT finished();
}
