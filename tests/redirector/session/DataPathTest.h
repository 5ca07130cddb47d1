#pragma once

// A session on a pseudo-terminal mapped as COM3, with the program's settings at their
// defaults and the error log in the test's folder, dated by a fixed clock.

#include "redirector/session/ErrorLog.h"
#include "redirector/tools/GlobalSettings.h"
#include "tests/redirector/session/SessionWindowTest.h"
#include "tests/support/TestWait.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>

inline const QByteArray ToNetwork("from the device");
inline const QByteArray ToSerial("from the network");

class DataPathTest : public SessionWindowTest {
protected:
    void SetUp() override {
        SessionWindowTest::SetUp();
        GlobalSettings::shared() = GlobalSettings{};
        ErrorLog::shared().setFolder(dir());
        ErrorLog::shared().setClock([] { return QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)); });
        frmDocument::PingTicks = 0;
        ASSERT_TRUE(m_device.linkAs(dir(), 3));
        m_window->Combo2->setCurrentIndex(3);
    }
    void TearDown() override {
        GlobalSettings::shared() = GlobalSettings{};
        ErrorLog::shared().setFolder(QString());
        ErrorLog::shared().setClock([] { return QDateTime::currentDateTime(); });
        SessionWindowTest::TearDown();
    }

    // An active TCP client session connected to a loopback listener; the accepted peer.
    Endpoint activateClient() {
        m_listener = Endpoint::tcpListener();
        m_window->IPAddress->setText(QStringLiteral("127.0.0.1"));
        m_window->PortNumber->setText(QString::number(m_listener.localPort()));
        m_window->Command1_Click();
        Endpoint peer = m_listener.acceptConnection();
        EXPECT_TRUE(waitUntil([&] { return m_window->isConnected(0); }));
        return peer;
    }
    // An active server session (TCP or UDP) on a port of the system's choice.
    std::uint16_t activateServer(bool udp = false) {
        m_window->chkUDP->setChecked(udp);
        m_window->TCPOption[1]->setChecked(true);
        m_window->LocalIP->setEditText(QStringLiteral("127.0.0.1"));
        m_window->PortNumber->setText(QStringLiteral("0"));
        m_window->Command1_Click();
        EXPECT_TRUE(m_window->isActive());
        return static_cast<std::uint16_t>(m_window->Winsock1[0].localPort());
    }
    // The status line of the server session while it listens on the port the system chose.
    QString listeningStatus() const {
        return QStringLiteral("TCP/IP Status: Listening... (port %1)")
            .arg(m_window->Winsock1[0].localPort());
    }
    // A client of the server session, once the session counts it.
    Endpoint connectClient(std::uint16_t port) {
        const int before = m_window->ConnectedClients;
        Endpoint client = Endpoint::tcpConnect(port);
        EXPECT_TRUE(waitUntil([&] { return m_window->ConnectedClients == before + 1; }));
        return client;
    }
    QStringList logLines() const {
        QFile file(path(QStringLiteral("errorlog.txt")));
        if (!file.open(QIODevice::ReadOnly)) return {};
        QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
        lines.removeLast(); // after the last CR LF
        return lines;
    }
    // Nothing arrives at `end` within a short while.
    static bool staysQuiet(Endpoint& end) { return end.receiveFor(150).isEmpty(); }

    PseudoTerminal m_device;
    Endpoint m_listener;
};
