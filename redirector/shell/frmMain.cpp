/*
 * Builds the main window: an MDI area of session windows, menus whose captions are string numbers
 * until the string table is applied, and a start-up timer. The constructor connects the service
 * notifier and ties application quit to shutDown. Menu handlers run dialogs modally through
 * Prompts, load files through canLoad and getprofilesettings, save through writeprofilesettings
 * via saveTo, and arrange sub-windows through MdiArrange. The Window menu's list of sessions is
 * rebuilt each time the menu opens, and the File menu's Close entry is re-enabled each time it
 * opens.
 */
#include "redirector/shell/frmMain.h"

#include "platform/Prompts.h"
#include "platform/Shell.h"
#include "redirector/session/frmDocument.h"
#include "redirector/shell/Form1.h"
#include "redirector/shell/MdiArrange.h"
#include "redirector/shell/ServiceControl.h"
#include "redirector/shell/frmAbout.h"
#include "redirector/shell/frmOptions.h"
#include "redirector/tools/GlobalSettings.h"
#include "redirector/tools/ProgramTitle.h"
#include "redirector/tools/StringTable.h"
#include "redirector/tools/frmPing.h"
#include "redirector/tools/frmResolve.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QTimer>
#include <QUrl>

namespace {

constexpr int StartDelayMs = 1000;
const QString SessionFileFilter = QStringLiteral("Velmar Files (*.vmr);;All Files (*)");
const QString SessionFileSuffix = QStringLiteral("vmr");

} // namespace

// m_services is declared before m_instanceLock, so it is initialised first and the lock reads
// lockPath from the member, not from the moved-from argument. m_launchFolder records the current
// folder before anything can change it.
frmMain::frmMain(RedirectorServices services, QWidget* parent)
    : QMainWindow(parent), m_services(std::move(services)), m_instanceLock(m_services.lockPath),
      m_launchFolder(QDir::currentPath()) {
    setWindowTitle(ProgramTitle);
    m_area = new QMdiArea(this);
    setCentralWidget(m_area);
    buildMenus();
    Timer1 = new QTimer(this);
    Timer1->setInterval(StartDelayMs);
    connect(Timer1, &QTimer::timeout, this, &frmMain::Timer1_Timer);
    // The timer starts here, but StartMain runs only when Timer1_Timer fires, one StartDelayMs
    // later, after the event loop is running.
    Timer1->start();
    // Connects to the service manager in the constructor, before any report, so reportStarted
    // later has a socket to send to.
    m_services.service.serviceStart();
    // Ending the desktop session quits the program without closing its windows.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &frmMain::shutDown);
}

void frmMain::buildMenus() {
    // Captions are string numbers until StartMain applies the string table.
    const auto item = [this](QMenu* menu, const char* number, void (frmMain::*handler)()) {
        QAction* action = menu->addAction(QString::fromLatin1(number));
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    mnuFile = menuBar()->addMenu(QStringLiteral("2102"));
    mnuFileNew = item(mnuFile, "2103", &frmMain::mnuFileNew_Click);
    mnuFileNew->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    mnuFileOpen = item(mnuFile, "2104", &frmMain::mnuFileOpen_Click);
    mnuFileOpen->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    mnuFileClose = item(mnuFile, "2101", &frmMain::mnuFileClose_Click);
    mnuFile->addSeparator();
    mnuFileSave = item(mnuFile, "2105", &frmMain::mnuFileSave_Click);
    mnuFileSave->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    mnuFileSaveAs = item(mnuFile, "2106", &frmMain::mnuFileSaveAs_Click);
    mnuFile->addSeparator();
    mnuOptions = item(mnuFile, "2108", &frmMain::mnuOptions_Click);
    mPassword = item(mnuFile, "2109", &frmMain::mPassword_Click);
    mnuFile->addSeparator();
    mnuFileExit = item(mnuFile, "2107", &frmMain::mnuFileExit_Click);
    connect(mnuFile, &QMenu::aboutToShow, this, &frmMain::mnuFile_Click);

    mnuWindow = menuBar()->addMenu(QStringLiteral("2110"));
    mnuWindowCascade = item(mnuWindow, "2111", &frmMain::mnuWindowCascade_Click);
    mnuWindowTileHorizontal = item(mnuWindow, "2112", &frmMain::mnuWindowTileHorizontal_Click);
    mnuWindowTileVertical = item(mnuWindow, "2113", &frmMain::mnuWindowTileVertical_Click);
    mnuWindowArrangeIcons = item(mnuWindow, "2114", &frmMain::mnuWindowArrangeIcons_Click);
    connect(mnuWindow, &QMenu::aboutToShow, this, &frmMain::listSessionWindows);

    MTools = menuBar()->addMenu(QStringLiteral("2122"));
    mPingTool = item(MTools, "2123", &frmMain::mPingTool_Click);
    mResolve = item(MTools, "2124", &frmMain::mResolve_Click);

    mnuHelp = menuBar()->addMenu(QStringLiteral("2125"));
    mnuHelpContents = item(mnuHelp, "2126", &frmMain::mnuHelpContents_Click);
    mnuHelpSearch = item(mnuHelp, "2129", &frmMain::mnuHelpSearch_Click);
    mnuHelp->addSeparator();
    // Added without a handler and disabled, so choosing it does nothing.
    mnuVorka = mnuHelp->addAction(QStringLiteral("2127"));
    mnuVorka->setEnabled(false);
    mnuHelp->addSeparator();
    mnuHelpAbout = item(mnuHelp, "2128", &frmMain::mnuHelpAbout_Click);

    // The tray menu is not part of the menu bar. Its default action is About.
    mnuPopUp = new QMenu(this);
    mnuOpen = item(mnuPopUp, "2130", &frmMain::mnuOpen_Click);
    mnuHide = item(mnuPopUp, "2131", &frmMain::mnuHide_Click);
    mnuHide->setVisible(false);
    mnuExit = item(mnuPopUp, "2132", &frmMain::mnuExit_Click);
    mnuPopUp->addSeparator();
    mnuAbout = item(mnuPopUp, "2128", &frmMain::mnuAbout_Click);
    mnuPopUp->setDefaultAction(mnuAbout);
}

// ---- sessions ----

frmDocument* frmMain::NewSession() {
    // addSubWindow wraps the session in a frame that owns it. WA_DeleteOnClose makes closing the
    // frame delete both, and keepInside runs after show, once the frame has its size.
    auto* session = new frmDocument(m_services.prompts);
    session->setWindowTitle(frmDocument::captionFor(LoadResString(5119)));
    QMdiSubWindow* frame = m_area->addSubWindow(session);
    frame->setAttribute(Qt::WA_DeleteOnClose);
    frame->show();
    MdiArrange::keepInside(m_area, frame);
    return session;
}

QList<frmDocument*> frmMain::sessions() const {
    QList<frmDocument*> open;
    // qobject_cast skips frames holding anything other than a session, so the result can be
    // shorter than the sub-window list.
    for (QMdiSubWindow* frame : m_area->subWindowList(QMdiArea::CreationOrder))
        if (auto* session = qobject_cast<frmDocument*>(frame->widget())) open << session;
    return open;
}

void frmMain::closeSessions() {
    const QList<QMdiSubWindow*> frames = m_area->subWindowList(QMdiArea::CreationOrder);
    // Walks creation order backwards, so the newest session closes first.
    for (auto frame = frames.rbegin(); frame != frames.rend(); ++frame)
        (*frame)->close();
}

QString frmMain::defaultSessionFile() const {
    return QDir(m_services.programFolder).filePath(QStringLiteral("default.vmr"));
}

// ---- File menu ----

void frmMain::mnuFile_Click() {
    // Close is enabled only while at least one session is open.
    mnuFileClose->setEnabled(!sessions().isEmpty());
}

void frmMain::mnuFileNew_Click() {
    NewSession();
}

void frmMain::mnuFileOpen_Click() {
    Prompts::FileRequest request;
    request.filter = SessionFileFilter;
    request.filterIndex = 1;
    const QString name = m_services.prompts.openFileName(this, request);
    if (name.isEmpty()) return;
    // When the file cannot be loaded, m_currentFile and the open sessions stay as they were.
    if (!canLoad(name, true, QStringLiteral("The open sessions stay as they are."))) return;
    m_currentFile = name;
    getprofilesettings(name);
}

void frmMain::mnuFileClose_Click() {
    if (QMdiSubWindow* frame = m_area->currentSubWindow()) frame->close();
}

void frmMain::mnuFileSave_Click() {
    if (m_currentFile.isEmpty())
        mnuFileSaveAs_Click();
    else
        saveTo(m_currentFile);
}

void frmMain::mnuFileSaveAs_Click() {
    Prompts::FileRequest request;
    request.filter = SessionFileFilter;
    request.filterIndex = 1;
    QString name = m_services.prompts.saveFileName(this, request);
    if (name.isEmpty()) return;
    // A suffix is added only when there is none: "work" becomes "work.vmr", "work.txt" stays as it
    // is. m_currentFile takes the name before the save, so it is kept even if the write fails.
    if (QFileInfo(name).suffix().isEmpty()) name += u'.' + SessionFileSuffix;
    m_currentFile = name;
    saveTo(name);
}

void frmMain::saveTo(const QString& fileName) {
    // The user asked for this save, so a failure is told rather than lost.
    if (!writeprofilesettings(fileName))
        m_services.prompts.messageBox(
            this, QStringLiteral("The sessions could not be saved to %1.").arg(fileName),
            ProgramTitle, Prompts::MbOk | Prompts::MbIconWarning);
}

void frmMain::mnuOptions_Click() {
    // The dialog lives on the stack, so runModal must return before it is destroyed.
    frmOptions dialog(GlobalSettings::shared(), m_services.prompts, this);
    m_services.prompts.runModal(dialog);
}

void frmMain::mPassword_Click() {
    Form1 dialog(GlobalSettings::shared(), m_services.prompts, this);
    m_services.prompts.runModal(dialog);
}

void frmMain::mnuFileExit_Click() {
    // Goes through closeEvent like the window's own close button.
    close();
}

// ---- Window menu ----

void frmMain::mnuWindowCascade_Click() {
    m_area->cascadeSubWindows();
}

void frmMain::mnuWindowTileHorizontal_Click() {
    MdiArrange::tileHorizontally(m_area);
}

void frmMain::mnuWindowTileVertical_Click() {
    MdiArrange::tileVertically(m_area);
}

void frmMain::mnuWindowArrangeIcons_Click() {
    MdiArrange::arrangeIcons(m_area);
}

void frmMain::listSessionWindows() {
    // Deleting the previous separator and entries removes them from the menu, so the list is not
    // duplicated each time the menu opens.
    qDeleteAll(m_windowList);
    m_windowList.clear();
    const QList<QMdiSubWindow*> frames = m_area->subWindowList(QMdiArea::CreationOrder);
    if (frames.isEmpty()) return;
    m_windowList << mnuWindow->addSeparator();
    int number = 0;
    for (QMdiSubWindow* frame : frames) {
        QString title = frame->windowTitle();
        // The menu is built as it opens: its counters are as fresh as the session window's.
        if (const auto* session = qobject_cast<const frmDocument*>(frame->widget()))
            title += QStringLiteral("  ") + session->countersText();
        // Example: the second session titled "Session" becomes "&2 Session  " plus its counters;
        // the & makes the digit the entry's mnemonic.
        QAction* entry = mnuWindow->addAction(QStringLiteral("&%1 %2").arg(++number).arg(title));
        entry->setCheckable(true);
        entry->setChecked(frame == m_area->currentSubWindow());
        // With the frame as context object, the connection ends when the frame is deleted, so an
        // old entry never activates a closed window.
        connect(entry, &QAction::triggered, frame,
                [this, frame] { m_area->setActiveSubWindow(frame); });
        m_windowList << entry;
    }
}

// ---- Tools menu ----

void frmMain::mPingTool_Click() {
    frmPing dialog(m_services.prompts, this);
    m_services.prompts.runModal(dialog);
}

void frmMain::mResolve_Click() {
    frmResolve dialog(m_services.prompts, this);
    m_services.prompts.runModal(dialog);
}

// ---- Help menu ----

void frmMain::mnuHelpContents_Click() {
    openHelpPage();
}

void frmMain::mnuHelpSearch_Click() {
    // The page has no index of its own; the desktop's viewer finds words in it.
    openHelpPage();
}

void frmMain::openHelpPage() {
    const QString& page = m_services.helpPath;
    // With no help path configured, a beep is the only response.
    if (page.isEmpty()) {
        QApplication::beep();
        return;
    }
    QString problem;
    // A missing file and a file the desktop cannot open are told apart in the message.
    if (!QFileInfo::exists(page))
        problem = QStringLiteral("The help page %1 is missing.");
    else if (!m_services.shell.openUrl(QUrl::fromLocalFile(page)))
        problem = QStringLiteral("The help page %1 could not be opened.");
    if (!problem.isEmpty())
        m_services.prompts.messageBox(this, problem.arg(page), ProgramTitle,
                                      Prompts::MbOk | Prompts::MbIconWarning);
}

void frmMain::mnuHelpAbout_Click() {
    // The menu's About box is modal and on the stack, while showAboutBox opens a non-modal one
    // that deletes itself when closed.
    frmAbout box(m_services.shell, m_services.prompts, this);
    m_services.prompts.runModal(box);
}

void frmMain::showAboutBox() {
    auto* box = new frmAbout(m_services.shell, m_services.prompts, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->show();
}
