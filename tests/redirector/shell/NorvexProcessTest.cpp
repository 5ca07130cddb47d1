// The real program, run as the service manager runs it: headless, with its files in a state
// folder, reporting to a notify socket, and stopped by a signal.
#include "tests/redirector/shell/NorvexProcessTest.h"
#include "platform/ProfileFile.h"

#include <QFileInfo>
#include <QRandomGenerator>

#include <csignal>

namespace {

// One session, saved active: a virtual COM4 behind a TCP server on loopback.
const QByteArray ActiveSession = "[Velmar]\nNumSessions=1\n"
                                 "[Session1]\nConnector=4\nCreateVirtualPort=1\nTCPOption=1\n"
                                 "LocalIP=127.0.0.1\nPortNumber=0\nAutoActivate=1\n";

TEST_F(NorvexProcessTest, StopSignalSavesTheSessionsWholeAndEndsTheProgram) {
    struct Case {
        const char* name;
        int signalNumber;
        int times;
    } cases[] = {{"SIGTERM, twice", SIGTERM, 2}, {"SIGINT", SIGINT, 1}};
    listenAsServiceManager();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(path("state/default.vmr"), ActiveSession);
        QProcess norvex;
        start(norvex);
        ASSERT_EQ(nextNotification(10000), QByteArray("READY=1"));
        EXPECT_TRUE(QFileInfo(linkPath(4)).isSymLink()); // the session is active

        for (int i = 0; i < c.times; ++i)
            ::kill(pid_t(norvex.processId()), c.signalNumber);
        ASSERT_TRUE(norvex.waitForFinished(5000));
        EXPECT_EQ(norvex.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(norvex.exitCode(), 0);
        EXPECT_EQ(nextNotification(0), QByteArray("STOPPING=1"));

        const ProfileFile saved(path("state/default.vmr"));
        EXPECT_EQ(saved.readInt("Velmar", "NumSessions", -1), 1);
        EXPECT_EQ(saved.readInt("Session1", "Connector", -1), 4);
        EXPECT_EQ(saved.readInt("Session1", "AutoActivate", -1), 1);
        EXPECT_FALSE(QFileInfo(linkPath(4)).exists()); // the session closed
        EXPECT_TRUE(QDir(path("state")).entryList(QDir::Files).contains("default.vmr"));
        EXPECT_EQ(QDir(path("state")).entryList(QDir::Files).size(), 1); // no temporary left
    }
}

TEST_F(NorvexProcessTest, SwitchWithoutDisplayTellsStandardErrorAndEnds) {
    struct Case {
        const char* commandLine;
        const char* failingCommand;
        const char* message;
        int exitCode;
    } cases[] = {
        {"-I", "", "norvex service installed successfully.", 0},
        {"-U", "disable", "norvex service did not uninstall successfully.", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.commandLine);
        if (*c.failingCommand) writeFile(path(QStringLiteral("fail-") + c.failingCommand), {});
        QProcess norvex;
        start(norvex, {QString::fromLatin1(c.commandLine)});
        ASSERT_TRUE(norvex.waitForFinished(10000));
        EXPECT_EQ(norvex.exitCode(), c.exitCode);
        EXPECT_TRUE(norvex.readAllStandardError().contains(c.message));
        if (QByteArray(c.commandLine) == "-I") {
            QFile unit(path("units/norvex.service"));
            ASSERT_TRUE(unit.open(QIODevice::ReadOnly));
            EXPECT_TRUE(unit.readAll().contains("\nEnvironment=\"QT_QPA_PLATFORM=offscreen\"\n"));
        }
    }
    EXPECT_FALSE(QFileInfo::exists(path("state/default.vmr")));
}

// Help, version, a mistyped switch and a session file that cannot be loaded: each ends the
// program before anything is loaded, shown or saved, with the status a script can act on.
TEST_F(NorvexProcessTest, CommandLineEndsBeforeAnythingIsLoadedOrSaved) {
    const QByteArray saved = "; the user's own\n[Velmar]\nNumSessions=1\nMainLeft=1000\n"
                             "[Session1]\nPortNumber=4000\nTimeoutValue=12.5\n";
    const QByteArray autostart = "[Desktop Entry]\nExec=as the user left it\n";
    writeFile(path("state/default.vmr"), saved);
    ASSERT_TRUE(QDir().mkpath(path("config/autostart")));
    writeFile(path("config/autostart/Dunmor.desktop"), autostart);
    QByteArray noise(4096, '\0');
    QRandomGenerator(19).fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);
    writeFile(path("noise.vmr"), noise);
    const QByteArray usageStart = "Usage: norvex [SESSION-FILE]\n";
    const struct {
        const char* argument;
        int exitCode;
        QByteArray out; // standard output starts with it
        QByteArray err; // standard error holds it, on one line
    } cases[] = {
        {"--help", 0, usageStart, ""},
        {"-h", 0, usageStart, ""},
        {"--version", 0, "norvex " PROJECT_VERSION_TEXT "\n", ""},
        {"--nosuch", 2, "", "norvex: unknown option --nosuch\n" + usageStart},
        {"missing.vmr", 1, "",
         "missing.vmr cannot be loaded: it does not exist. Nothing is "
         "loaded or saved.\n"},
        {"noise.vmr", 1, "",
         "noise.vmr cannot be loaded: it holds no [Velmar] section. Nothing "
         "is loaded or saved.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.argument);
        QProcess norvex;
        start(norvex, {QString::fromLatin1(c.argument)});
        ASSERT_TRUE(norvex.waitForFinished(10000));
        EXPECT_EQ(norvex.exitCode(), c.exitCode);
        const QByteArray out = norvex.readAllStandardOutput();
        const QByteArray err = norvex.readAllStandardError();
        EXPECT_TRUE(c.out.isEmpty() ? out.isEmpty() : out.startsWith(c.out)) << out.constData();
        EXPECT_TRUE(c.err.isEmpty() ? err.isEmpty() : err.contains(c.err)) << err.constData();
        if (c.exitCode == 1) {
            EXPECT_EQ(err.count('\n'), 1) << err.constData();
        }
        EXPECT_EQ(readFile(path("state/default.vmr")), saved);
        EXPECT_EQ(readFile(path("config/autostart/Dunmor.desktop")), autostart);
        EXPECT_EQ(QDir(path("state")).entryList(QDir::Files), QStringList{"default.vmr"});
    }
}

// A service whose own file is damaged fails where systemd shows it, and keeps the file.
TEST_F(NorvexProcessTest, DamagedDefaultFileEndsTheServiceAndStaysAsItWas) {
    QByteArray noise(4096, '\0');
    QRandomGenerator(7).fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);
    writeFile(path("state/default.vmr"), noise);
    QProcess norvex;
    start(norvex);
    ASSERT_TRUE(norvex.waitForFinished(10000));
    EXPECT_EQ(norvex.exitCode(), 1);
    EXPECT_TRUE(norvex.readAllStandardError().contains(
        "/default.vmr cannot be loaded: it holds no [Velmar] section. Nothing is loaded or "
        "saved.\n"));
    EXPECT_EQ(readFile(path("state/default.vmr")), noise);
}

TEST_F(NorvexProcessTest, HelpNamesEverySwitchAndVariable) {
    QProcess norvex;
    start(norvex, {QStringLiteral("--help")});
    ASSERT_TRUE(norvex.waitForFinished(10000));
    const QByteArray usage = norvex.readAllStandardOutput();
    for (const char* word : {"-I,", "/I", "-IH,", "/IH", "-U,", "/U", "SESSION-FILE", "--help",
                             "--version", "COMPORTS_DIR", "NORVEX_UNIT_DIR", "NORVEX_SYSTEMCTL",
                             "STATE_DIRECTORY", "--status", "--json", "--service"})
        EXPECT_TRUE(usage.contains(word)) << word;
}

// The state loaded is the state saved: a stop, even a repeated one, leaves the file byte for
// byte as it was, values that would not read back the same included.
TEST_F(NorvexProcessTest, StopAfterAnUnchangedRunLeavesTheFileByteIdentical) {
    const QByteArray saved = "; the user's own\n[Velmar]\nNumSessions=1\nMainLeft=1000\n"
                             "[Session1]\nPortNumber=4000\nTimeoutValue=12.5\n";
    writeFile(path("state/default.vmr"), saved);
    listenAsServiceManager();
    QProcess norvex;
    start(norvex);
    ASSERT_EQ(nextNotification(10000), QByteArray("READY=1"));
    ::kill(pid_t(norvex.processId()), SIGTERM);
    ::kill(pid_t(norvex.processId()), SIGTERM);
    ASSERT_TRUE(norvex.waitForFinished(5000));
    EXPECT_EQ(norvex.exitCode(), 0);
    EXPECT_EQ(readFile(path("state/default.vmr")), saved);
    EXPECT_FALSE(QFile::exists(path("config/autostart/Dunmor.desktop")));
}

// Two copies would save their sessions over each other's: the second says so and ends.
TEST_F(NorvexProcessTest, SecondCopySaysAnotherRunsAndEnds) {
    writeFile(path("state/default.vmr"), ActiveSession);
    listenAsServiceManager();
    QProcess first;
    start(first);
    ASSERT_EQ(nextNotification(10000), QByteArray("READY=1"));
    QProcess second;
    start(second);
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitCode(), 1);
    EXPECT_EQ(second.readAllStandardError(),
              "Norvex: Another copy of norvex is running; this one ends.\n");
    EXPECT_TRUE(QFileInfo(linkPath(4)).isSymLink()); // the first copy's port stays
    EXPECT_EQ(first.state(), QProcess::Running);
    ::kill(pid_t(first.processId()), SIGTERM);
    ASSERT_TRUE(first.waitForFinished(5000));
    EXPECT_EQ(readFile(path("state/default.vmr")), ActiveSession);
}

// Without a display the refusal of a client to port 0 reaches standard error and the log.
TEST_F(NorvexProcessTest, ClientToPortZeroIsToldOnStandardErrorAndInTheLog) {
    writeFile(path("state/default.vmr"),
              "[Velmar]\nNumSessions=1\nLogErrors=1\n[Session1]\nConnector=4\n"
              "CreateVirtualPort=1\nIPAddress=127.0.0.1\nPortNumber=abc65\nAutoActivate=1\n");
    listenAsServiceManager();
    QProcess norvex;
    start(norvex);
    ASSERT_EQ(nextNotification(10000), QByteArray("READY=1"));
    ::kill(pid_t(norvex.processId()), SIGTERM);
    ASSERT_TRUE(norvex.waitForFinished(5000));
    const QByteArray told = "Error - Invalid Port Number: \"abc65\" is port 0, which a TCP "
                            "client cannot connect to.";
    EXPECT_TRUE(norvex.readAllStandardError().contains("Error: " + told + "\n"));
    const QList<QByteArray> log = readFile(path("state/errorlog.txt")).split('\n');
    ASSERT_EQ(log.size(), 2);
    EXPECT_TRUE(log.front().startsWith("Velmar Error: " + told + ", "));
    EXPECT_FALSE(QFileInfo(linkPath(4)).exists()); // the session stayed inactive
}

} // namespace
