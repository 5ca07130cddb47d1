// The real program, run as the service manager runs it: headless, with its files in a state
// folder, reporting to a notify socket, and stopped by a signal.
#include "platform/ProfileFile.h"
#include "tests/redirector/support/FarEnds.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// One session, saved active: a virtual COM4 behind a TCP server on loopback.
const QByteArray ActiveSession = "[Velmar]\nNumSessions=1\n"
                                 "[Session1]\nConnector=4\nCreateVirtualPort=1\nTCPOption=1\n"
                                 "LocalIP=127.0.0.1\nPortNumber=0\nAutoActivate=1\n";

class NorvexProcessTest : public PortFolderTest {
protected:
    void SetUp() override {
        PortFolderTest::SetUp();
        for (const char* folder : {"home", "config", "runtime", "state", "units"})
            ASSERT_TRUE(QDir().mkpath(path(folder)));
        QFile::setPermissions(path("runtime"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        writeFile(path("systemctl"), "#!/bin/sh\n[ ! -e \"$(dirname \"$0\")/fail-$1\" ]\n");
        QFile::setPermissions(path("systemctl"), QFile::ReadOwner | QFile::ExeOwner);

        // Nothing of the user's desktop, home or services: every folder is the test's, the
        // port folder included (PortFolderTest has set COMPORTS_DIR).
        m_environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "NOTIFY_SOCKET", "INVOCATION_ID",
                                 "QT_QPA_PLATFORM", "XAUTHORITY"})
            m_environment.remove(QString::fromLatin1(name));
        m_environment.insert("HOME", path("home"));
        m_environment.insert("XDG_CONFIG_HOME", path("config"));
        m_environment.insert("XDG_RUNTIME_DIR", path("runtime"));
        m_environment.insert("STATE_DIRECTORY", path("state"));
        m_environment.insert("NORVEX_UNIT_DIR", path("units"));
        m_environment.insert("NORVEX_SYSTEMCTL", path("systemctl"));
    }

    void TearDown() override {
        if (m_notify >= 0) ::close(m_notify);
        PortFolderTest::TearDown();
    }

    void writeFile(const QString& file, const QByteArray& text) {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        ASSERT_EQ(out.write(text), text.size());
    }

    // A socket in the manager's place; the program gets its path as NOTIFY_SOCKET.
    void listenAsServiceManager() {
        m_notify = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        ASSERT_GE(m_notify, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray socketPath = QFile::encodeName(path("notify"));
        ASSERT_LT(socketPath.size(), qsizetype(sizeof(address.sun_path)));
        std::copy(socketPath.begin(), socketPath.end(), address.sun_path);
        ASSERT_EQ(::bind(m_notify, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        m_environment.insert("NOTIFY_SOCKET", path("notify"));
    }

    // The next message to the manager, empty when none came in time.
    QByteArray nextNotification(int timeoutMs) {
        pollfd ready{m_notify, POLLIN, 0};
        if (::poll(&ready, 1, timeoutMs) != 1) return {};
        char buffer[256];
        const ssize_t size = ::recv(m_notify, buffer, sizeof(buffer), 0);
        return size > 0 ? QByteArray(buffer, size) : QByteArray();
    }

    void start(QProcess& norvex, const QStringList& arguments = {}) {
        norvex.setProcessEnvironment(m_environment);
        norvex.setWorkingDirectory(dir());
        norvex.start(QStringLiteral(NORVEX_BINARY), arguments);
        ASSERT_TRUE(norvex.waitForStarted(5000));
    }

    QProcessEnvironment m_environment;
    int m_notify = -1;
};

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
