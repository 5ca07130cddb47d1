// The real program, run as the service manager runs it: headless, with its files in a state
// folder, reporting to a notify socket, and stopped by a signal.
#include "tests/redirector/shell/NorvexProcessTest.h"
#include "platform/ProfileFile.h"

#include <QFileInfo>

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

} // namespace
