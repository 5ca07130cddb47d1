#pragma once

// The redirector's main window: a frame whose sub-windows are the sessions, in the order they
// were opened. It runs the start-up, loads and saves session files, holds the menus and the
// tray icon, locks itself behind the password while minimized and saves everything to the
// default session file when it closes. GUI thread only.

#include "redirector/shell/InstanceLock.h"
#include "redirector/shell/RedirectorServices.h"

#include <QList>
#include <QMainWindow>
#include <QStringList>

#include <cstdint>
#include <optional>

class QAction;
class QMdiArea;
class QMenu;
class QTimer;
class frmDocument;

class frmMain : public QMainWindow {
    Q_OBJECT
public:
    // Hidden and without sessions until Timer1's first tick runs StartMain, one second later.
    // Makes the service start call, so that a service run can report to its manager.
    explicit frmMain(RedirectorServices services, QWidget* parent = nullptr);

    // ---- menus ----
    QMenu* mnuFile = nullptr;
    QAction* mnuFileNew = nullptr;
    QAction* mnuFileOpen = nullptr;
    QAction* mnuFileClose = nullptr;
    QAction* mnuFileSave = nullptr;
    QAction* mnuFileSaveAs = nullptr;
    QAction* mnuOptions = nullptr;
    QAction* mPassword = nullptr;
    QAction* mnuFileExit = nullptr;
    QMenu* mnuWindow = nullptr; // the arrange commands, then the open sessions
    QAction* mnuWindowCascade = nullptr;
    QAction* mnuWindowTileHorizontal = nullptr;
    QAction* mnuWindowTileVertical = nullptr;
    QAction* mnuWindowArrangeIcons = nullptr;
    QMenu* MTools = nullptr;
    QAction* mPingTool = nullptr;
    QAction* mResolve = nullptr;
    QMenu* mnuHelp = nullptr;
    QAction* mnuHelpContents = nullptr;
    QAction* mnuHelpSearch = nullptr;
    QAction* mnuVorka = nullptr; // Website: no address is configured, so it stays disabled
    QAction* mnuHelpAbout = nullptr;
    QMenu* mnuPopUp = nullptr; // the tray icon's menu
    QAction* mnuOpen = nullptr;
    QAction* mnuHide = nullptr; // never visible
    QAction* mnuExit = nullptr;
    QAction* mnuAbout = nullptr;

    QTimer* Timer1 = nullptr; // start-up, once

    QMdiArea* mdiArea() const { return m_area; }

    // ---- sessions and session files ----
    // A new session window, titled "New - Serial to TCP/IP", shown as the last sub-window.
    // Closing its sub-window deletes it, which releases whatever the session holds.
    frmDocument* NewSession();
    // The open sessions, oldest first.
    QList<frmDocument*> sessions() const;
    // Replaces every session with those of the file (empty name: the default file) and takes
    // its window place and global settings. Never fails: what cannot be read keeps its default.
    void getprofilesettings(const QString& fileName);
    // Saves the window, the global settings and every session into the file (empty name: the
    // default file), readable by its owner only, in one replacement of the file; brings the
    // autostart entry in line. False, with the file as it was, when it cannot be written.
    bool writeprofilesettings(const QString& fileName);
    // What a save would write now, one "[section] key=value" line per key: closing saves only
    // when it differs from what the default file is known to hold (loaded at start-up or saved
    // since), so that an unchanged state leaves the file and the autostart entry as they are.
    QStringList stateToSave() const;
    QString defaultSessionFile() const;
    // The file last opened or saved under a new name; empty until then.
    QString currentSessionFile() const { return m_currentFile; }
    // Entry n is 1 when session n of the file loaded last was saved active; only the start-up
    // acts on it.
    QList<std::int16_t> AutoActivate;

    // ---- start-up ----
    void Timer1_Timer();
    void StartMain();
    bool isStarted() const { return m_started; }
    // What the program ends with: 1 when a service switch failed, another copy runs or, without
    // a display, the session file named cannot be loaded; else 0.
    int exitCode() const { return m_exitCode; }

    // ---- menu commands ----
    void mnuFile_Click(); // the File menu opens
    void mnuFileNew_Click();
    void mnuFileOpen_Click();
    void mnuFileClose_Click();
    void mnuFileSave_Click();
    void mnuFileSaveAs_Click();
    void mnuOptions_Click();
    void mPassword_Click();
    void mnuFileExit_Click();
    void mnuWindowCascade_Click();
    void mnuWindowTileHorizontal_Click();
    void mnuWindowTileVertical_Click();
    void mnuWindowArrangeIcons_Click();
    void mPingTool_Click();
    void mResolve_Click();
    void mnuHelpContents_Click();
    void mnuHelpSearch_Click();
    void mnuHelpAbout_Click();

    // ---- tray icon, lock and unlock ----
    // What the tray icon reports; acted on only while the window is minimized.
    void Picture1_MouseMove(int message);
    void mnuOpen_Click();
    void mnuHide_Click();
    void mnuExit_Click();
    void mnuAbout_Click();
    // The window was minimized or restored: minimizing locks it (and hides it in the tray);
    // restoring a locked window asks for the password.
    void Form_Resize();
    bool isLocked() const { return m_locked; }
    bool isTrayIconShown() const { return m_trayShown; }

Q_SIGNALS:
    // The window has saved the state and closed its sessions: the program may end.
    void finished();

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenus();
    // Closes every session window, the most recently opened first.
    void closeSessions();
    void listSessionWindows();
    // The session file to load (empty for the default file), or nothing when a service switch
    // was handled and the program ends.
    std::optional<QString> handleCommandLine();
    // "norvex " and the numbered string, in a message box with the given icon.
    void tellAboutService(int stringNumber, int icon);
    // True when the file can be loaded; else tells why, followed by `consequence`.
    bool canLoad(const QString& fileName, bool mustExist, const QString& consequence);
    // The file to load (empty: the default file) once `named` (empty: none) and the default
    // file are found loadable or told about; nothing when, without a display, the program ends.
    std::optional<QString> loadableSessionFile(const QString& named);
    // A frame smaller than a session window, as the default size is, grows to hold it, as far
    // as its screen allows.
    void growToHoldSessions();
    // The start-up ends here: nothing is loaded, and closing saves nothing.
    void endStartUp(int exitCode);
    bool passwordMatches();
    void showAboutBox();
    void openHelpPage();
    void saveTo(const QString& fileName);
    void shutDown();

    RedirectorServices m_services;
    InstanceLock m_instanceLock;
    QMdiArea* m_area = nullptr;
    QList<QAction*> m_windowList;
    QString m_launchFolder; // the current folder when the program started
    QString m_currentFile;
    QString m_enteredPassword;
    QString m_startFile;      // the file the start-up loaded, empty for the default file
    QStringList m_savedState; // stateToSave() as the default file holds it; empty if unknown
    bool m_started = false;
    bool m_locked = false;
    bool m_trayShown = false;
    bool m_restoreInProgress = false;
    bool m_shutDown = false;
    int m_exitCode = 0;
};
