// Announcing server sessions on the local network: what is announced, through a real Avahi
// daemon started by the test, and a session that works on where no daemon answers.
#include "tests/redirector/session/DataPathTest.h"

#include "platform/ServiceBrowser.h"
#include "redirector/session/SessionAnnouncement.h"
#include "tests/support/PrivateAvahiDaemon.h"

#include <QSysInfo>

#include <gtest/gtest.h>

namespace {

TEST(SessionAnnouncementRecords, NameTheLayersAndTheDevice) {
    // Each case pairs the TLS and port-control switches with a device path; the stack record lists
    // the layers outermost first, and an empty device path leaves out the device record.
    const struct {
        bool tls;
        bool portControl;
        const char* device;
        QStringList txt;
    } cases[] = {
        {false, false, "/dev/ttyUSB0", {"provider=norvex", "stack=tcp", "device=/dev/ttyUSB0"}},
        {false,
         true,
         "/dev/ttyS0",
         {"provider=norvex", "stack=telnet(rfc2217),tcp", "device=/dev/ttyS0"}},
        {true, false, "", {"provider=norvex", "stack=ssl,tcp"}},
        {true,
         true,
         "/dev/pts/4",
         {"provider=norvex", "stack=ssl,telnet(rfc2217),tcp", "device=/dev/pts/4"}},
    };
    for (const auto& c : cases) {
        // Session number 7 appears in the name as COM7, followed by the host name.
        const NetworkService service = SessionAnnouncement{7,
                                                           QStringLiteral("bench-pc"),
                                                           4001,
                                                           c.tls,
                                                           c.portControl,
                                                           QString::fromLatin1(c.device)}
                                           .service();
        EXPECT_EQ(service.name, QStringLiteral("norvex COM7 on bench-pc"));
        EXPECT_EQ(service.type, QStringLiteral("_iostream._tcp"));
        EXPECT_EQ(service.port, 4001);
        EXPECT_EQ(service.txt, c.txt);
    }
}

class AnnouncedSession : public DataPathTest {
protected:
    void SetUp() override {
        DataPathTest::SetUp();
        // Errors are logged, so a failed announcement would leave a line to check.
        GlobalSettings::shared().LogErrors = 1;
        m_window->Announce = 1;
    }
    // avahi-browse's resolved line for this session, or empty text.
    static QString sessionLine(const QStringList& lines) {
        // avahi-browse writes each space in a name as \032, so the expected name is escaped the
        // same way, host name included.
        const QString name = QStringLiteral("norvex\\032COM3\\032on\\032") +
                             QSysInfo::machineHostName().replace(u' ', QStringLiteral("\\032"));
        // Resolved entries start with '=' and separate fields with ';', so the name is matched
        // between two semicolons.
        for (const QString& line : lines)
            if (line.startsWith(u'=') && line.contains(u';' + name + u';')) return line;
        return QString();
    }
};

TEST_F(AnnouncedSession, IsListedWithItsRecordsWhileActiveAndGoneAfter) {
    PrivateAvahiDaemon avahi(dir());
    // Skips with the daemon's reason when it could not be started.
    if (!avahi.whyNot().isEmpty()) GTEST_SKIP() << avahi.whyNot().toStdString();
    // With remote control on, the stack record must name telnet(rfc2217) over tcp.
    m_window->chkRemoteControl->setChecked(true);
    const std::uint16_t port = activateServer();

    QString line;
    ASSERT_TRUE(waitUntil(
        [&] {
            return !(line = sessionLine(avahi.browse(QStringLiteral("_iostream._tcp")))).isEmpty();
        },
        20000));
    // The resolved line must carry the loopback address and the session's port.
    EXPECT_TRUE(line.contains(QStringLiteral(";127.0.0.1;%1;").arg(port))) << line.toStdString();
    for (const QString& record :
         {QStringLiteral("\"provider=norvex\""), QStringLiteral("\"stack=telnet(rfc2217),tcp\""),
          QStringLiteral("\"device=") + m_device.slavePath + u'"'})
        EXPECT_TRUE(line.contains(record)) << record.toStdString() << " in " << line.toStdString();

    // The browser tavrin offers servers from finds it too, with an address to connect to.
    std::unique_ptr<ServiceBrowser> browser = ServiceBrowser::create();
    browser->browse(QStringLiteral("_iostream._tcp"));
    ASSERT_TRUE(waitUntil(
        [&] {
            for (const NetworkService& found : browser->services())
                if (found.port == port && found.address == QStringLiteral("127.0.0.1") &&
                    found.txt.contains(QStringLiteral("provider=norvex")))
                    return true;
            return false;
        },
        10000));

    m_window->Command1_Click(); // de-activate
    ASSERT_FALSE(m_window->isActive());
    // After deactivation the entry must leave both avahi-browse's listing and the browser's list.
    EXPECT_TRUE(waitUntil(
        [&] { return sessionLine(avahi.browse(QStringLiteral("_iostream._tcp"))).isEmpty(); },
        20000));
    // The browser drops the service too, within 10 s.
    EXPECT_TRUE(waitUntil([&] { return browser->services().isEmpty(); }, 10000));
    // The whole run, announcement and withdrawal, must log nothing.
    EXPECT_TRUE(logLines().isEmpty()) << logLines().join(u'\n').toStdString();
}

TEST_F(AnnouncedSession, WithoutADaemonTheSessionSaysSoOnceAndServes) {
    // A bus address where nothing listens, inside the test's folder.
    const QByteArray saved = qgetenv("DBUS_SYSTEM_BUS_ADDRESS");
    // Kept apart from the value, so an unset variable is unset again at the end rather than set to
    // an empty one.
    const bool hadAddress = qEnvironmentVariableIsSet("DBUS_SYSTEM_BUS_ADDRESS");
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + path(QStringLiteral("no-bus")).toUtf8());
    const std::uint16_t port = activateServer();
    Endpoint client = connectClient(port);
    // Data still flows from the client to the device although the announcement failed.
    ASSERT_TRUE(client.send(ToSerial));
    EXPECT_EQ(m_device.master.receive(ToSerial.size()), ToSerial);
    // Events run for a while after the transfer, so a repeated error would have time to be logged.
    pumpEvents(200);
    // Exactly one line: the failure is reported once.
    ASSERT_EQ(logLines().size(), 1);
    EXPECT_TRUE(logLines().first().startsWith(
        QStringLiteral("Velmar Error: Could not announce the session: ")))
        << logLines().first().toStdString();
    if (hadAddress)
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", saved);
    else
        qunsetenv("DBUS_SYSTEM_BUS_ADDRESS");
}

} // namespace
