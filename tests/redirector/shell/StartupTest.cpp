// The main window's start-up and end: which file loads, which sessions come back active, when
// stale virtual ports are cleared, and what closing saves.
#include "redirector/session/frmDocument.h"
#include "redirector/shell/InstanceLock.h"
#include "redirector/tools/GlobalSettings.h"
#include "tests/redirector/shell/ShellTest.h"
#include "tests/support/TestWait.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using StartupTest = ShellTest;

// Session 2 of 2 was active when saved: a virtual COM4 behind a TCP server on loopback.
const QByteArray TwoSessions = "[Velmar]\nNumSessions=2\n"
                               "[Session1]\nConnector=0\nPortNumber=1111\n"
                               "[Session2]\nConnector=4\nCreateVirtualPort=1\nTCPOption=1\n"
                               "LocalIP=127.0.0.1\nPortNumber=0\nAutoActivate=1\n";

TEST_F(StartupTest, StartsOneSecondAfterCreationAndOnlyOnce) {
    std::unique_ptr<frmMain> window = makeWindow();
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(window->sessions().isEmpty());
    // The one-second timer is already armed at construction, and nothing has loaded yet.
    EXPECT_TRUE(window->Timer1->isActive());
    EXPECT_EQ(window->Timer1->interval(), 1000);
    // Waits for the real timer here, unlike startWindow, which calls the slot directly.
    ASSERT_TRUE(waitUntil([&] { return window->isStarted(); }, 3000));
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->Timer1->isActive());
    EXPECT_EQ(window->mnuFile->title(), QStringLiteral("&File")); // captions applied
    // Compared canonically, because the start-up resolves the program folder and the temporary
    // folder's path may pass through links.
    EXPECT_EQ(QDir::currentPath(), QDir(programFolder()).canonicalPath());
    // With no default file, the start-up opens one new session.
    ASSERT_EQ(window->sessions().size(), 1);

    frmDocument* first = window->sessions().front();
    // A second run of the timer's slot adds nothing: the list still holds only the first session.
    window->Timer1_Timer();
    EXPECT_EQ(window->sessions(), QList<frmDocument*>{first});
}

TEST_F(StartupTest, ActiveSessionComesBackActiveAfterARestart) {
    writeFile(defaultFile(), TwoSessions);
    // The second run loads the file that the first run saved on closing, so the active flag must
    // survive a full save and load.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        std::unique_ptr<frmMain> window = startWindow();
        ASSERT_EQ(window->sessions().size(), 2);
        EXPECT_FALSE(window->sessions()[0]->isActive());
        EXPECT_TRUE(window->sessions()[1]->isActive());
        // linkPath(4) is the virtual COM4 link, which exists only while session 2 is active.
        EXPECT_TRUE(QFileInfo(linkPath(4)).isSymLink());
        EXPECT_EQ(window->AutoActivate[2], 0); // consumed
        window->close();
        EXPECT_FALSE(QFileInfo(linkPath(4)).exists()); // the session closed with the window
    }
    // The file saved after two runs still holds session 2 as a TCP server session.
    EXPECT_TRUE(readFile(defaultFile()).contains("[Session2]\nConnector=4\n"));
}

TEST_F(StartupTest, FileOpenedLaterDoesNotReactivateItsSessions) {
    writeFile(path("other.vmr"), TwoSessions);
    std::unique_ptr<frmMain> window = startWindow();
    m_prompts.setNextFileName(path("other.vmr"));
    window->mnuFileOpen_Click();
    ASSERT_EQ(window->sessions().size(), 2);
    EXPECT_FALSE(window->sessions()[1]->isActive());
    EXPECT_EQ(window->AutoActivate[2], 1); // read, but only the start-up acts on it
    EXPECT_EQ(window->currentSessionFile(), path("other.vmr"));
}

TEST_F(StartupTest, FileThatCannotBeLoadedIsRefusedAndTheOpenSessionsStay) {
    writeFile(defaultFile(), TwoSessions);
    writeFile(path("plain.txt"), "just some text\n");
    std::unique_ptr<frmMain> window = startWindow();
    const QList<frmDocument*> open = window->sessions();
    m_prompts.setNextFileName(path("plain.txt"));
    window->mnuFileOpen_Click();
    EXPECT_EQ(window->sessions(), open);
    // A refused file does not become the current file, so a later Save still asks for a name.
    EXPECT_TRUE(window->currentSessionFile().isEmpty());
    EXPECT_EQ(m_prompts.lastQuestion()->text,
              QStringLiteral("The session file %1 cannot be loaded: it holds no [Velmar] "
                             "section. The open sessions stay as they are.")
                  .arg(path("plain.txt")));
}

TEST_F(StartupTest, CommandLineFileLoadsButSavingAsksAndClosingWritesTheDefaultFile) {
    writeFile(path("other.vmr"), TwoSessions);
    // The command line names a relative path, so it is resolved against the temporary folder made
    // current here.
    ASSERT_TRUE(QDir::setCurrent(dir()));
    std::unique_ptr<frmMain> window = startWindow(QStringLiteral("other.vmr"));
    ASSERT_EQ(window->sessions().size(), 2);
    EXPECT_TRUE(window->sessions()[1]->isActive());
    // A file named on the command line is not made current, which is why the Save below asks for a
    // name.
    EXPECT_TRUE(window->currentSessionFile().isEmpty());

    window->sessions()[0]->PortNumber->setText(QStringLiteral("2222"));
    window->mnuFileSave_Click(); // no current file: asks for one, and is cancelled
    ASSERT_EQ(m_prompts.questions().size(), 1u);
    EXPECT_EQ(m_prompts.questions().front().kind, ScriptedPrompts::Kind::SaveFile);
    window->close();
    // The command-line file stays byte for byte as written; closing writes the edit to the default
    // file instead.
    EXPECT_EQ(readFile(path("other.vmr")), TwoSessions);
    EXPECT_TRUE(readFile(defaultFile()).contains("[Session1]\nConnector=0\n"));
    EXPECT_TRUE(readFile(defaultFile()).contains("PortNumber=2222\n"));
}

// A second copy would save its sessions over the first one's: it says so and ends, touching
// neither the files nor the virtual ports of the copy that runs.
TEST_F(StartupTest, OnlyTheFirstCopyStartsAndClearsStaleVirtualPorts) {
    writeFile(defaultFile(), TwoSessions);
    // First with the lock held by another InstanceLock, then with the lock free; both rounds start
    // from the same stale link.
    for (const bool otherCopy : {true, false}) {
        SCOPED_TRACE(otherCopy);
        // A stale link to a terminal that does not exist; only the copy that starts removes it.
        ASSERT_TRUE(QFile::link(QStringLiteral("/dev/pts/999999"), linkPath(7)));
        // Destroyed at the end of each round, which frees the lock for the next.
        InstanceLock other(lockPath());
        if (otherCopy) {
            ASSERT_TRUE(other.acquire());
        }
        m_prompts.clear();
        std::unique_ptr<frmMain> window = startWindow();
        EXPECT_EQ(QFileInfo(linkPath(7)).isSymLink(), otherCopy);
        EXPECT_EQ(window->isStarted(), !otherCopy);
        // The refused copy ends with exit code 1; the copy that starts reports 0.
        EXPECT_EQ(window->exitCode(), otherCopy ? 1 : 0);
        EXPECT_EQ(window->sessions().isEmpty(), otherCopy);
        EXPECT_EQ(m_tray.isShown(), !otherCopy);
        if (otherCopy) {
            ASSERT_EQ(m_prompts.questions().size(), 1u);
            EXPECT_EQ(m_prompts.lastQuestion()->text,
                      QStringLiteral("Another copy of norvex is running; this one ends."));
        }
        window->close();
        // In both rounds the default file keeps its exact bytes: the refused copy never saves, and
        // the one that starts saves unchanged sessions.
        EXPECT_EQ(readFile(defaultFile()), TwoSessions);
        QFile::remove(linkPath(7));
    }
}

TEST_F(StartupTest, ASecondCopyFindsTheLockTakenUntilTheFirstEnds) {
    // Held through a unique_ptr so that reset can release the lock partway through the test.
    auto first = std::make_unique<InstanceLock>(lockPath());
    ASSERT_TRUE(first->acquire());
    InstanceLock second(lockPath());
    EXPECT_FALSE(second.acquire());
    first.reset();
    EXPECT_TRUE(second.acquire());

    // The folder does not exist, so no lock file can be made there, and acquire still reports
    // success.
    InstanceLock unusable(path("no/such/folder/norvex.lock"));
    EXPECT_TRUE(unusable.acquire()); // nothing else could hold it either
}

TEST_F(StartupTest, ClosingSavesToTheDefaultFileClosesTheSessionsAndRemovesTheTrayIcon) {
    std::unique_ptr<frmMain> window = startWindow();
    EXPECT_TRUE(m_tray.isShown());
    EXPECT_EQ(m_tray.tip(), QStringLiteral("Norvex"));
    window->NewSession();
    // Set directly on the shared settings, which closing saves together with the sessions.
    GlobalSettings::shared().PacketSize = 123; // as the options dialog leaves it
    QSignalSpy finished(window.get(), &frmMain::finished);
    window->mnuFileExit_Click();
    EXPECT_TRUE(window->sessions().isEmpty());
    EXPECT_FALSE(m_tray.isShown());
    EXPECT_EQ(finished.count(), 1);
    const QByteArray saved = readFile(defaultFile());
    // Two sessions: the one the start-up opened plus the one from NewSession.
    EXPECT_TRUE(saved.contains("NumSessions=2\n"));
    EXPECT_TRUE(saved.contains("PacketSize=123\n"));
}

// A file named on the command line that cannot be loaded is told, and the default file's
// sessions load instead; closing unchanged leaves the default file and the autostart entry
// byte for byte as they were.
TEST_F(StartupTest, UnloadableCommandLineFileIsToldAndTheDefaultFileLoadsInstead) {
    QByteArray noise(4096, '\0');
    // 4096 bytes filled as 1024 32-bit words from a fixed seed, so the noise is the same on every
    // run.
    QRandomGenerator(19).fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);
    writeFile(path("noise.vmr"), noise);
    writeFile(path("sessionsonly.vmr"), "[Session1]\nConnector=4\n");
    // A named pipe with no writer, whose read would block; the expected reason shows it is refused
    // before any open.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("fifo.vmr")).constData(), 0600), 0);
    const QByteArray autostart = "[Desktop Entry]\nExec=as the user left it\n";
    ASSERT_TRUE(QDir().mkpath(QFileInfo(autostartEntry()).path()));
    writeFile(autostartEntry(), autostart);
    writeFile(defaultFile(), TwoSessions);
    const struct {
        const char* file;
        const char* reason;
    } cases[] = {
        {"missing.vmr", "it does not exist"},
        {"noise.vmr", "it holds no [Velmar] section"},
        {"sessionsonly.vmr", "it holds no [Velmar] section"},
        {"fifo.vmr", "it is not a regular file"}, // never opened, so never waited on
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        m_prompts.clear();
        // Each file is named by its full path, and the message quotes that same path.
        std::unique_ptr<frmMain> window = startWindow(path(c.file));
        ASSERT_EQ(m_prompts.questions().size(), 1u);
        EXPECT_EQ(m_prompts.lastQuestion()->text,
                  QStringLiteral("The session file %1 cannot be loaded: %2. The default session "
                                 "file is loaded instead.")
                      .arg(path(c.file), QString::fromLatin1(c.reason)));
        ASSERT_EQ(window->sessions().size(), 2);
        EXPECT_TRUE(window->sessions()[1]->isActive());
        window->close();
        // After each case the default file is unchanged, which shows closing wrote back the same
        // bytes.
        EXPECT_EQ(readFile(defaultFile()), TwoSessions);
        EXPECT_EQ(readFile(autostartEntry()), autostart);
    }
}

// Session windows open wholly inside the frame, which grows to hold them when it is stored
// smaller, or has the default size.
TEST_F(StartupTest, SessionWindowsOpenInsideTheFrame) {
    // A stored frame larger than any session window, a stored width only, and no stored size.
    for (const char* place : {"MainWidth=9000\nMainHeight=9000\n", "MainWidth=4500\n", ""}) {
        SCOPED_TRACE(place);
        // NumSessions=3 with no [SessionN] sections, followed by the frame size for this round.
        writeFile(defaultFile(), QByteArray("[Velmar]\nNumSessions=3\n") + place);
        std::unique_ptr<frmMain> window = startWindow();
        window->NewSession();
        // The viewport's rect and each subwindow's geometry are in the same coordinates, so
        // containment can be checked directly.
        const QRect area = window->mdiArea()->viewport()->rect();
        for (QMdiSubWindow* frame : window->mdiArea()->subWindowList()) {
            const QRect inside = frame->geometry();
            EXPECT_TRUE(area.contains(inside))
                << inside.x() << "," << inside.y() << " " << inside.width() << "x"
                << inside.height() << " in " << area.width() << "x" << area.height();
        }
        window->close();
    }
}

TEST_F(StartupTest, ClosingBeforeTheStartLeavesTheDefaultFileAlone) {
    writeFile(defaultFile(), TwoSessions);
    std::unique_ptr<frmMain> window = makeWindow();
    // Closed before the one-second timer fires, so the start-up has not loaded anything.
    window->close();
    EXPECT_EQ(readFile(defaultFile()), TwoSessions);
    EXPECT_FALSE(window->Timer1->isActive()); // and it does not start afterwards
}

TEST_F(StartupTest, WithoutATrayMinimizingOnlyMinimizes) {
    // With this set, the tray double's add returns false and the icon is never shown.
    m_tray.available = false;
    std::unique_ptr<frmMain> window = startWindow();
    EXPECT_FALSE(window->isTrayIconShown());
    // With no tray icon, minimizing leaves the window visible instead of hiding it.
    window->setWindowState(Qt::WindowMinimized);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->isLocked());
    window->close();
}

} // namespace
