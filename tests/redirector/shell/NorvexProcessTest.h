#pragma once

// The real program, started as the service manager starts it: headless, with every folder it
// uses (home, settings, state, port folder) in the test's temporary folder, reporting to a
// notify socket the test holds.
#include "tests/redirector/support/FarEnds.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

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

    QByteArray readFile(const QString& file) const {
        QFile in(file);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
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
