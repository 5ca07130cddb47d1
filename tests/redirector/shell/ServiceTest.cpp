// The service switches of the command line and the systemd service behind them: what each
// switch asks of systemctl, what it says, the unit it writes, and that it ends the program.
#include "tests/redirector/shell/ShellTest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

using ServiceTest = ShellTest;

// What a successful install runs, in order: the reload comes before enable.
const QStringList InstallCalls = {QStringLiteral("daemon-reload"),
                                  QStringLiteral("enable norvex.service")};
// disable --now also stops the running unit, and the reload follows it.
const QStringList UninstallCalls = {QStringLiteral("disable --now norvex.service"),
                                    QStringLiteral("daemon-reload")};

// One command line, the fake systemctl state it meets, and everything it must lead to.
struct SwitchCase {
    const char* commandLine;
    const char* failingCommand; // the systemctl command that fails; empty: none
    // When true, a unit file is written before the switch runs.
    bool installedBefore;
    QStringList calls;
    const char* message; // empty: no message
    // Compared with the flags of the single prompt. It is only checked when message is not empty.
    int flags;
    bool installedAfter;
    int exitCode;
};

TEST_F(ServiceTest, EachSwitchDoesItsWorkSaysSoAndEndsTheProgram) {
    // "/ih " with blanks and lower case installs silently. With enable failing, both calls still
    // run and the unit stays. With daemon-reload failing, the calls stop after the first one, yet
    // the unit file is there, since it was written before systemctl ran.
    const SwitchCase cases[] = {
        {" /ih ", "", false, InstallCalls, "", 0, true, 0},
        {"-I", "", false, InstallCalls, "norvex service installed successfully.", Prompts::MbOk,
         true, 0},
        {"/i", "enable", false, InstallCalls, "norvex service did not install successfully.",
         Prompts::MbIconError, true, 1},
        {"-IH",
         "daemon-reload",
         false,
         {QStringLiteral("daemon-reload")},
         "norvex service did not install successfully.",
         Prompts::MbIconError,
         true,
         1},
        {"-u", "", true, UninstallCalls, "norvex service uninstalled successfully.", Prompts::MbOk,
         false, 0},
        {"/U", "disable", false, UninstallCalls, "norvex service did not uninstall successfully.",
         Prompts::MbOk, false, 1},
    };
    for (const SwitchCase& c : cases) {
        SCOPED_TRACE(c.commandLine);
        // One fixture serves every case, so the unit file and any fail- markers from an earlier
        // case are cleared first.
        QFile::remove(unitFile());
        if (c.installedBefore) writeFile(unitFile(), "[Unit]\n");
        for (const char* command : {"daemon-reload", "enable", "disable"})
            QFile::remove(path(QStringLiteral("fail-") + QLatin1String(command)));
        if (*c.failingCommand) makeSystemctlFail(QString::fromLatin1(c.failingCommand));
        m_prompts.clear();

        // The window is built with the command line, and the timer step that acts on it is called
        // directly.
        std::unique_ptr<frmMain> window = makeWindow(QString::fromLatin1(c.commandLine));
        QSignalSpy finished(window.get(), &frmMain::finished);
        window->Timer1_Timer();

        // Calls are joined with "|", so a mismatch prints the whole sequence.
        EXPECT_EQ(takeSystemctlCalls().join(u'|').toStdString(), c.calls.join(u'|').toStdString());
        if (*c.message) {
            ASSERT_EQ(m_prompts.questions().size(), 1u);
            EXPECT_EQ(m_prompts.lastQuestion()->text.toStdString(), c.message);
            EXPECT_EQ(m_prompts.lastQuestion()->flags, c.flags);
        } else {
            EXPECT_TRUE(m_prompts.questions().empty());
        }
        EXPECT_EQ(QFileInfo::exists(unitFile()), c.installedAfter);
        EXPECT_EQ(window->exitCode(), c.exitCode);
        // The program ends there: nothing loaded, shown, added to the tray or saved.
        EXPECT_EQ(finished.size(), 1);
        EXPECT_FALSE(window->isStarted());
        EXPECT_FALSE(window->isVisible());
        EXPECT_TRUE(window->sessions().isEmpty());
        EXPECT_FALSE(m_tray.isShown());
        window->close();
        // Closing the window after a switch must not save the default session file.
        EXPECT_FALSE(QFileInfo::exists(defaultFile()));
    }
}

// A switch followed by more text is no switch. The file gets exactly that name and the current
// folder is set to the test's, so the name resolves.
TEST_F(ServiceTest, SwitchFollowedByMoreTextIsASessionFileName) {
    writeFile(path("-IH more text"), "[Velmar]\nNumSessions=2\n");
    ASSERT_TRUE(QDir::setCurrent(dir()));
    std::unique_ptr<frmMain> window = startWindow(QStringLiteral("-IH more text"));
    EXPECT_TRUE(window->isStarted());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->sessions().size(), 2);
    EXPECT_TRUE(takeSystemctlCalls().isEmpty());
    EXPECT_TRUE(m_prompts.questions().empty());
}

// Gives an empty list for a missing file. The split leaves an empty last item after a final
// newline.
QStringList linesOf(const QString& file) {
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(in.readAll()).split(u'\n');
}

// DISPLAY and XAUTHORITY go into the unit only when desktop interaction is on and a display is
// set. The value with a space stays inside its quotes.
TEST_F(ServiceTest, UnitRunsTheProgramOnTheDesktopOnlyWhenInstalledFromOne) {
    struct Case {
        const char* name;
        bool hidden;
        const char* display;
        const char* environment;
    } cases[] = {
        {"hidden", true, ":7", R"(Environment="QT_QPA_PLATFORM=offscreen")"},
        {"desktop", false, ":7",
         R"(Environment="QT_QPA_PLATFORM=xcb;offscreen" "DISPLAY=:7" "XAUTHORITY=/home/a b/.Xauthority")"},
        {"no display reached", false, "", R"(Environment="QT_QPA_PLATFORM=offscreen")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SystemdService::Setup setup = serviceSetup();
        setup.display = QString::fromLatin1(c.display);
        setup.xauthority = QStringLiteral("/home/a b/.Xauthority");
        SystemdService service(setup);
        // "hidden" turns desktop interaction off, the other two cases turn it on.
        service.setDesktopInteraction(!c.hidden);
        ASSERT_TRUE(service.install());
        const QStringList lines = linesOf(unitFile());
        // Each line must be present whole, including ExecStart's quotes around the path with a
        // space.
        for (const char* line :
             {"[Unit]", "Description=RS232 to TCP/IP Converter", "Wants=network-online.target",
              "After=network-online.target", "[Service]", "Type=notify",
              R"(ExecStart="/opt/nor vex/norvex")", "StateDirectory=norvex",
              "WorkingDirectory=/var/lib/norvex", "Restart=on-failure", "[Install]",
              "WantedBy=multi-user.target", c.environment})
            EXPECT_TRUE(lines.contains(QString::fromLatin1(line))) << line;
        // Exactly one Environment line, so the desktop values never spread over several lines.
        EXPECT_EQ(lines.filter(QStringLiteral("Environment=")).size(), 1);
    }
}

TEST_F(ServiceTest, ProgramPathSystemdCannotRunIsRefusedBeforeAnythingIsWritten) {
    // Refused paths: relative ones, ones holding a double quote, a backslash or an apostrophe, and
    // one whose newline would start an ExecStartPre line.
    for (const char* programPath : {"norvex", "bin/norvex", "/opt/a\"b/norvex", "/opt/a\\b/norvex",
                                    "/opt/it's/norvex", "/opt/a\nExecStartPre=/bin/false/norvex"}) {
        SCOPED_TRACE(programPath);
        SystemdService::Setup setup = serviceSetup();
        setup.programPath = QString::fromUtf8(programPath);
        SystemdService service(setup);
        EXPECT_FALSE(service.install());
        // A refused path leaves no unit file and makes no systemctl call.
        EXPECT_FALSE(QFileInfo::exists(unitFile()));
        EXPECT_TRUE(takeSystemctlCalls().isEmpty());
    }
}

TEST_F(ServiceTest, UnwritableUnitFolderOrMissingSystemctlFailsTheInstall) {
    // A plain file stands where the unit folder should be.
    writeFile(path("not-a-folder"), {});
    SystemdService::Setup setup = serviceSetup();
    setup.unitFolder = path("not-a-folder");
    SystemdService service(setup);
    EXPECT_FALSE(service.install());
    EXPECT_TRUE(takeSystemctlCalls().isEmpty());

    setup = serviceSetup();
    // With systemctl missing, install must report failure.
    setup.systemctl = path("no-such-systemctl");
    EXPECT_FALSE(SystemdService(setup).install());
}

// systemd reads the unit as written: the program's odd path runs, and a display value cannot
// add a setting of its own.
TEST_F(ServiceTest, SystemdAcceptsTheUnitWithAnOddProgramPathAndDisplay) {
    // Needs systemd's own checker. Without it the test is skipped.
    const QString analyze = QStandardPaths::findExecutable(QStringLiteral("systemd-analyze"));
    if (analyze.isEmpty()) GTEST_SKIP() << "systemd-analyze is not installed";
    // The name holds a space, %, $, ; and a non-ASCII letter, each of which needs care in a unit
    // file.
    const QString folder = path(QStringLiteral("nor vex 100% $HOME;x é"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString program = QDir(folder).filePath(QStringLiteral("norvex"));
    // A copy of true gives verify a real executable to find.
    ASSERT_TRUE(QFile::copy(QStandardPaths::findExecutable(QStringLiteral("true")), program));

    SystemdService::Setup setup = serviceSetup();
    setup.programPath = program;
    // The display holds a quote, %n and a newline, all aimed at breaking out of its value.
    setup.display = QStringLiteral(":0\" %n\nExecStartPre=/bin/false");
    SystemdService service(setup);
    ASSERT_TRUE(service.install());
    for (const QString& line : linesOf(unitFile()))
        EXPECT_FALSE(line.startsWith(QStringLiteral("ExecStartPre"))) << line.toStdString();
    // Expected escapes: \" for the quote, %% for the percent sign and a two-character \n. All stay
    // inside the one quoted value.
    EXPECT_TRUE(
        linesOf(unitFile())
            .contains(QStringLiteral(
                R"(Environment="QT_QPA_PLATFORM=xcb;offscreen" "DISPLAY=:0\" %%n\nExecStartPre=/bin/false")")));

    QProcess verify;
    verify.setProcessChannelMode(QProcess::MergedChannels);
    // Exit code 0 means systemd parsed the unit. The merged output explains a failure.
    verify.start(analyze, {QStringLiteral("verify"), unitFile()});
    ASSERT_TRUE(verify.waitForFinished(30000));
    EXPECT_EQ(verify.exitCode(), 0) << verify.readAll().toStdString();
}

} // namespace
