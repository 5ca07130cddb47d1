// The main window's sessions and menus: the File commands through the file dialogs, the
// Window arrangements, help and about.
#include "redirector/shell/frmMain.h"
#include "redirector/session/frmDocument.h"
#include "redirector/shell/frmAbout.h"
#include "tests/redirector/shell/ShellTest.h"
#include "tests/support/StuckFifo.h"
#include "tests/support/TestWait.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

const QString Loopback = QStringLiteral("127.0.0.1");
// The filter the Open and Save As dialogs are expected to receive, together with flags 1 for its
// first entry.
const QString SessionFilter = QStringLiteral("Velmar Files (*.vmr);;All Files (*)");

using frmMainTest = ShellTest;

TEST_F(frmMainTest, NewSessionsKeepTheirOpeningOrder) {
    std::unique_ptr<frmMain> window = startWindow();
    // The frame's title, which the session windows below do not change.
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Norvex"));
    ASSERT_EQ(window->sessions().size(), 1);
    frmDocument* first = window->sessions().front();
    EXPECT_EQ(first->windowTitle(), QStringLiteral("New - Serial to TCP/IP"));
    EXPECT_EQ(window->mdiArea()->subWindowList().front()->windowTitle(),
              QStringLiteral("New - Serial to TCP/IP"));

    // The menu command and a direct NewSession call both append the new session at the end of the
    // list.
    window->mnuFileNew->trigger();
    frmDocument* second = window->sessions().back();
    frmDocument* third = window->NewSession();
    EXPECT_EQ(window->sessions(), (QList<frmDocument*>{first, second, third}));
    // CreationOrder makes index 1 the second session whatever window is active; closing its frame
    // must remove only that session.
    window->mdiArea()->subWindowList(QMdiArea::CreationOrder).at(1)->close();
    // The session leaves the list after the close is processed, so the test waits for it.
    ASSERT_TRUE(waitUntil([&] { return window->sessions().size() == 2; }));
    EXPECT_EQ(window->sessions(), (QList<frmDocument*>{first, third}));
}

TEST_F(frmMainTest, ClosingASessionWindowReleasesWhatTheSessionHolds) {
    PseudoTerminal device;
    // A pseudo-terminal linked in the temporary folder as port 3, for the serial session to open.
    ASSERT_TRUE(device.linkAs(dir(), 3));
    Endpoint listener = Endpoint::tcpListener();
    std::unique_ptr<frmMain> window = makeWindow();

    // A serial session as TCP client, and a virtual-port session as TCP server.
    frmDocument* serial = window->NewSession();
    // Index 3 makes this session the TCP client described above, connecting to the listener on
    // loopback.
    serial->Combo2->setCurrentIndex(3);
    serial->IPAddress->setText(Loopback);
    serial->PortNumber->setText(QString::number(listener.localPort()));
    serial->Command1_Click();
    ASSERT_TRUE(serial->isActive());
    // Accepting gives the test the far end of the connection, so it can see when the session
    // closes it.
    Endpoint peer = listener.acceptConnection();
    frmDocument* server = window->NewSession();
    server->chkVPort->setChecked(true);
    server->Combo2->setCurrentIndex(4);
    server->TCPOption[1]->setChecked(true);
    server->LocalIP->setEditText(Loopback);
    // Port 0 lets the system pick a free port, which is read back from Winsock1[0] below.
    server->PortNumber->setText(QStringLiteral("0"));
    server->Command1_Click();
    ASSERT_TRUE(server->isActive());
    const int listening = server->Winsock1[0].localPort();
    ASSERT_TRUE(QFileInfo(linkPath(4)).isSymLink());

    // The QPointer becomes null once the session's object is deleted, which shows when deletion
    // happens.
    const QPointer<frmDocument> watched(serial);
    for (QMdiSubWindow* frame : window->mdiArea()->subWindowList())
        frame->close();
    ASSERT_TRUE(window->sessions().isEmpty());
    // Released on closing already, before the windows are deleted.

    SerialPortControl port;
    // Each check below passes only if the session let go on closing: the device opens again, the
    // peer sees its end, the port binds again and the COM4 link is gone.
    ASSERT_TRUE(port.setPortNumber(3));
    EXPECT_TRUE(port.setPortOpen(true)) << port.errorDescription().toStdString();
    EXPECT_TRUE(peer.waitForEnd());
    SocketControl probe;
    EXPECT_TRUE(probe.bind(listening, Loopback) && probe.listen());
    EXPECT_FALSE(QFileInfo(linkPath(4)).isSymLink());

    // Runs the pending deferred deletions; the session objects outlive their closed windows until
    // this point.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watched.isNull());
}

TEST_F(frmMainTest, MenusCarryTheirCaptionsAndShortcuts) {
    std::unique_ptr<frmMain> window = startWindow();
    frmMain& w = *window;
    const struct {
        QAction* item;
        const char* caption;
        QKeySequence shortcut;
    } items[] = {
        {w.mnuFile->menuAction(), "&File", {}},
        {w.mnuFileNew, "&New", QKeySequence(QStringLiteral("Ctrl+N"))},
        {w.mnuFileOpen, "&Open", QKeySequence(QStringLiteral("Ctrl+O"))},
        {w.mnuFileClose, "&Close", {}},
        {w.mnuFileSave, "&Save", QKeySequence(QStringLiteral("Ctrl+S"))},
        {w.mnuFileSaveAs, "Save &As...", {}},
        {w.mnuOptions, "Options...", {}},
        {w.mPassword, "Password...", {}},
        {w.mnuFileExit, "E&xit", {}},
        {w.mnuWindow->menuAction(), "&Window", {}},
        {w.mnuWindowCascade, "&Cascade", {}},
        {w.mnuWindowTileHorizontal, "Tile &Horizontal", {}},
        {w.mnuWindowTileVertical, "Tile &Vertical", {}},
        {w.mnuWindowArrangeIcons, "&Arrange All", {}},
        {w.MTools->menuAction(), "&Tools", {}},
        {w.mPingTool, "&Ping IP Address...", {}},
        {w.mResolve, "&Resolve IP Address from Host Name...", {}},
        {w.mnuHelp->menuAction(), "&Help", {}},
        {w.mnuHelpContents, "&Contents", {}},
        {w.mnuHelpSearch, "&Search For Help On...", {}},
        {w.mnuVorka, "&Website", {}},
        {w.mnuHelpAbout, "&About...", {}},
        {w.mnuOpen, "&Open", {}},
        {w.mnuHide, "&Hide", {}},
        {w.mnuExit, "E&xit", {}},
        {w.mnuAbout, "&About...", {}},
    };
    for (const auto& i : items) {
        EXPECT_EQ(i.item->text(), QString::fromLatin1(i.caption));
        EXPECT_EQ(i.item->shortcut(), i.shortcut) << i.caption;
    }
    // The tray menu's Hide entry is expected to be hidden right after start-up.
    EXPECT_FALSE(w.mnuHide->isVisible());
    EXPECT_FALSE(w.mnuVorka->isEnabled()); // no web address is configured
    EXPECT_EQ(w.mnuPopUp->defaultAction(), w.mnuAbout);
    // Eight commands plus three separators make the eleven actions.
    EXPECT_EQ(w.mnuFile->actions().size(), 11); // three separators among the eight items
}

TEST_F(frmMainTest, OpenAndSaveAsGoThroughTheFileDialogs) {
    // Only session 2 is given a port; session 1 takes the defaults.
    writeFile(path("two.vmr"), "[Velmar]\nNumSessions=2\n[Session2]\nPortNumber=2000\n");
    std::unique_ptr<frmMain> window = startWindow();

    // No file name is scripted, so the dialog comes back cancelled and nothing changes.
    window->mnuFileOpen_Click(); // cancelled
    EXPECT_EQ(window->sessions().size(), 1);
    EXPECT_TRUE(window->currentSessionFile().isEmpty());
    m_prompts.setNextFileName(path("two.vmr"));
    window->mnuFileOpen->trigger();
    ASSERT_EQ(window->sessions().size(), 2);
    EXPECT_EQ(window->sessions()[1]->PortNumber->text(), QStringLiteral("2000"));
    EXPECT_EQ(window->currentSessionFile(), path("two.vmr"));
    // Every file question so far was an Open dialog with the session filter and its first entry
    // selected.
    for (const ScriptedPrompts::Question& asked : m_prompts.questions()) {
        EXPECT_EQ(asked.kind, ScriptedPrompts::Kind::OpenFile);
        EXPECT_EQ(asked.filter, SessionFilter);
        EXPECT_EQ(asked.flags, 1); // the first filter
    }

    // A file that cannot be read, or whose read would wait, is refused and changes nothing.
    StuckFifo fifo(path("fifo.vmr"));
    ASSERT_TRUE(fifo.isValid());
    // A fifo whose read would wait, and a folder; each must be refused without replacing the
    // sessions or the current file.
    for (const QString& unreadable : {fifo.path(), dir()}) {
        m_prompts.setNextFileName(unreadable);
        window->mnuFileOpen_Click();
        EXPECT_TRUE(m_prompts.lastQuestion()->text.startsWith(
            "The session file " + unreadable + " cannot be loaded: "));
        EXPECT_EQ(window->sessions().size(), 2);
        EXPECT_EQ(window->currentSessionFile(), path("two.vmr"));
    }
    // The fifo was never opened for reading, so no wait happened.
    EXPECT_FALSE(fifo.readerCameBy());

    // Save As adds the extension to a bare name and makes it the current file.
    m_prompts.clear();
    // A bare name without an extension; the save is expected to land in copy.vmr.
    m_prompts.setNextFileName(path("copy"));
    window->mnuFileSaveAs_Click();
    ASSERT_EQ(m_prompts.questions().size(), 1u);
    EXPECT_EQ(m_prompts.questions().front().kind, ScriptedPrompts::Kind::SaveFile);
    EXPECT_EQ(m_prompts.questions().front().filter, SessionFilter);
    EXPECT_EQ(window->currentSessionFile(), path("copy.vmr"));
    EXPECT_TRUE(readFile(path("copy.vmr")).contains("NumSessions=2\n"));

    // Save then writes the current file without asking.
    window->NewSession();
    // The current file is now copy.vmr, so Save writes three sessions there and asks nothing.
    window->mnuFileSave->trigger();
    EXPECT_EQ(m_prompts.questions().size(), 1u);
    EXPECT_TRUE(readFile(path("copy.vmr")).contains("NumSessions=3\n"));
    // The file opened earlier is left as it was.
    EXPECT_TRUE(readFile(path("two.vmr")).contains("NumSessions=2\n"));
}

TEST_F(frmMainTest, FailedSaveIsToldAndTheSessionsStay) {
    // A plain file sits where a folder would have to be, so writing plain/x.vmr fails.
    writeFile(path("plain"), "not a folder");
    std::unique_ptr<frmMain> window = startWindow();
    m_prompts.setNextFileName(path("plain/x.vmr"));
    window->mnuFileSaveAs_Click();
    const ScriptedPrompts::Question* told = m_prompts.lastQuestion();
    ASSERT_EQ(told->kind, ScriptedPrompts::Kind::Message);
    EXPECT_EQ(told->text, "The sessions could not be saved to " + path("plain/x.vmr") + ".");
    // The failure is shown as a warning box with only an OK button.
    EXPECT_EQ(told->flags, Prompts::MbOk | Prompts::MbIconWarning);
    EXPECT_EQ(window->sessions().size(), 1);
}

TEST_F(frmMainTest, CloseIsOfferedWhileASessionIsOpenAndClosesTheCurrentOne) {
    std::unique_ptr<frmMain> window = startWindow();
    frmDocument* second = window->NewSession();
    // Makes the first session current, so Close removes it rather than the newer one.
    window->mdiArea()->setActiveSubWindow(window->mdiArea()->subWindowList().front());
    // Opening the File menu updates whether Close is enabled.
    window->mnuFile_Click();
    EXPECT_TRUE(window->mnuFileClose->isEnabled());
    window->mnuFileClose->trigger();
    EXPECT_EQ(window->sessions(), QList<frmDocument*>{second});
    // Closes the last session; with none left, Close is disabled.
    window->mnuFileClose_Click();
    window->mnuFile_Click();
    EXPECT_FALSE(window->mnuFileClose->isEnabled());
}

TEST_F(frmMainTest, WindowMenuArrangesAndListsTheSessions) {
    std::unique_ptr<frmMain> window = startWindow();
    // A fixed size makes the tile positions predictable.
    window->resize(600, 500);
    window->NewSession();
    window->NewSession();
    QMdiArea* area = window->mdiArea();
    const QList<QMdiSubWindow*> frames = area->subWindowList(QMdiArea::CreationOrder);
    const QSize space = area->viewport()->size();

    window->mnuWindowTileHorizontal->trigger();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(frames[i]->geometry().width(), space.width());
        // Tiled into rows of a third each: a viewport 450 high gives tops 0, 150 and 300.
        EXPECT_EQ(frames[i]->geometry().top(), space.height() * i / 3);
    }
    window->mnuWindowTileVertical->trigger();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(frames[i]->geometry().height(), space.height());
        // Tiled into columns the same way, each taking the full height.
        EXPECT_EQ(frames[i]->geometry().left(), space.width() * i / 3);
    }
    window->mnuWindowCascade->trigger();
    EXPECT_LT(frames[0]->pos().x(), frames[2]->pos().x());

    frames[0]->showMinimized();
    frames[1]->showMinimized();
    window->mnuWindowArrangeIcons->trigger();
    // Minimized frames line up from the bottom-left corner, each starting right after the one
    // before.
    EXPECT_EQ(frames[0]->geometry().bottomLeft(), QPoint(0, space.height() - 1));
    EXPECT_EQ(frames[1]->geometry().left(), frames[0]->geometry().right() + 1);

    area->setActiveSubWindow(frames[2]);
    // Emitted twice to show the session list is rebuilt each time the menu opens.
    Q_EMIT window->mnuWindow->aboutToShow();
    Q_EMIT window->mnuWindow->aboutToShow(); // listed afresh, not twice
    QStringList listed;
    // Only session entries are checkable; the active one is marked with a star.
    for (const QAction* item : window->mnuWindow->actions())
        if (item->isCheckable()) listed << item->text() + (item->isChecked() ? "*" : "");
    // Each entry carries its session's counters: bytes to the network and to the serial side.
    EXPECT_EQ(listed, QStringList({"&1 New - Serial to TCP/IP  \u21910 B \u21930 B",
                                   "&2 New - Serial to TCP/IP  \u21910 B \u21930 B",
                                   "&3 New - Serial to TCP/IP  \u21910 B \u21930 B*"}));
}

TEST_F(frmMainTest, ToolsMenuOpensThePingToolAndTheResolver) {
    std::unique_ptr<frmMain> window = startWindow();
    window->mPingTool->trigger();
    window->mResolve->trigger();
    ASSERT_EQ(m_prompts.questions().size(), 2u);
    // Both tools are expected to open as modal dialogs through the prompts.
    EXPECT_EQ(m_prompts.questions()[0].kind, ScriptedPrompts::Kind::Modal);
    EXPECT_EQ(m_prompts.questions()[0].text, QStringLiteral("Ping IP Address"));
    EXPECT_EQ(m_prompts.questions()[1].text, QStringLiteral("Resolve IP Address from Host Name:"));
}

TEST_F(frmMainTest, HelpOpensTheHelpPageOrSaysWhyNot) {
    std::unique_ptr<frmMain> window = startWindow();
    window->mnuHelpContents->trigger(); // the page is missing
    ASSERT_NE(m_prompts.lastQuestion(), nullptr);
    EXPECT_EQ(m_prompts.lastQuestion()->text, "The help page " + m_helpPath + " is missing.");

    ASSERT_TRUE(QDir().mkpath(QFileInfo(m_helpPath).path()));
    writeFile(m_helpPath, "# norvex\n");
    m_prompts.clear();
    window->mnuHelpContents_Click();
    window->mnuHelpSearch->trigger();
    // Contents and Search both open the same page as a local file URL.
    EXPECT_EQ(m_shell.opened, QStringList(2, QUrl::fromLocalFile(m_helpPath).toString()));
    EXPECT_TRUE(m_prompts.questions().empty());

    m_shell.succeed = false; // the desktop has no viewer for it
    window->mnuHelpContents_Click();
    EXPECT_EQ(m_prompts.lastQuestion()->text,
              "The help page " + m_helpPath + " could not be opened.");
}

TEST_F(frmMainTest, AboutBoxShowsTheVersionAndStartsSystemInformation) {
    std::unique_ptr<frmMain> window = startWindow();
    // Only the test's own folder of programs is searched, whatever happens below.
    struct SearchPath {
        // Restored when the test ends, even after a fatal assertion returns early.
        QByteArray saved = qgetenv("PATH");
        ~SearchPath() { qputenv("PATH", saved); }
    } restore;
    const QString tools = path("bin");
    ASSERT_TRUE(QDir().mkpath(tools));
    // PATH holds only the test's folder, so whether the system-information program exists depends
    // on this test alone.
    qputenv("PATH", QFile::encodeName(tools));
    // The first round runs without a hardinfo program, the second with one.
    for (const bool installed : {false, true}) {
        if (installed) {
            writeFile(tools + "/hardinfo", "#!/bin/sh\n");
            QFile::setPermissions(tools + "/hardinfo", QFile::ReadOwner | QFile::ExeOwner);
        }
        // The scripted callback drives the about box: it checks the labels, presses System Info
        // and then OK.
        m_prompts.setNextModal([](QDialog& shown) {
            auto& box = dynamic_cast<frmAbout&>(shown);
            EXPECT_EQ(box.windowTitle(), QStringLiteral("About"));
            EXPECT_EQ(box.lblTitle->text(), QStringLiteral("Serial to TCP/IP Redirector"));
            EXPECT_EQ(box.lblVersion->text(),
                      QStringLiteral("Norvex  Version ") + QStringLiteral(PROJECT_VERSION_TEXT));
            EXPECT_EQ(box.lblDisclaimer->text(),
                      QStringLiteral("We work harder to earn your business."));
            box.cmdSysInfo->click();
            box.cmdOK->click();
            return box.result();
        });
        window->mnuHelpAbout->trigger();
    }
    // Only the first round shows an unscripted message, because hardinfo is missing then.
    EXPECT_EQ(m_prompts.unscripted(), 1); // the message of the first round
    EXPECT_EQ(m_prompts.questions()[1].text,
              QStringLiteral("System Information Is Unavailable At This Time"));
    // The second round starts the program by its quoted full path.
    EXPECT_EQ(m_shell.started, QStringList(u'"' + tools + "/hardinfo\""));
}

} // namespace
