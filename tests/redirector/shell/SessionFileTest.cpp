// Session files on disk: what loading makes of every kind of stored value, what saving writes,
// key by key and in order, and who may read the file.
#include "redirector/session/frmDocument.h"
#include "redirector/shell/WindowPlacement.h"
#include "redirector/tools/GlobalSettings.h"
#include "tests/redirector/shell/ShellTest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScreen>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using SessionFileTest = ShellTest;

// The stat result is not checked: a failed stat leaves the zeroed struct and yields 0. 07777 keeps
// the setuid, setgid and sticky bits as well.
unsigned modeOf(const QString& file) {
    struct stat status {};
    ::stat(QFile::encodeName(file).constData(), &status);
    return status.st_mode & 07777;
}

// Combo2 comes first, then each Combo1 list in order, matching the expected lists below.
QList<int> listIndexes(const frmDocument* session) {
    QList<int> indexes{session->Combo2->currentIndex()};
    for (const QComboBox* list : session->Combo1)
        indexes << list->currentIndex();
    return indexes;
}

// A missing file and a file with NumSessions=0 load alike. The Session1 section of none.vmr is not
// read, so its PortNumber=7 never shows up.
TEST_F(SessionFileTest, NoFileOrNoSessionsGiveOneNewSessionWithTheWindowsOwnValues) {
    writeFile(path("none.vmr"), "[Velmar]\nNumSessions=0\n[Session1]\nPortNumber=7\n");
    for (const QString& file : {path("missing.vmr"), path("none.vmr")}) {
        SCOPED_TRACE(file.toStdString());
        std::unique_ptr<frmMain> window = makeWindow();
        // Two sessions are open before loading, to show that loading closes them.
        window->NewSession();
        window->NewSession();
        window->getprofilesettings(file);
        ASSERT_EQ(window->sessions().size(), 1); // the two open ones were closed
        const frmDocument* session = window->sessions().front();
        // The window's own values for a new session. In the next test an empty section loads
        // different ones, for example 0 instead of 6 and an empty port instead of 1000.
        EXPECT_EQ(listIndexes(session), (QList<int>{0, 6, 0, 3, 0, 0, 2}));
        EXPECT_EQ(session->PortNumber->text(), QStringLiteral("1000"));
        EXPECT_EQ(session->txtTimeoutValue->text(), QStringLiteral("150"));
        EXPECT_EQ(window->pos(), QPoint(67, 67)); // 1000 twips
        // Default 7000 twips: 7000 / 15 is 466.7, which rounds to 467.
        EXPECT_EQ(window->size(), QSize(467, 467));
        EXPECT_FALSE(window->isMinimized() || window->isMaximized());
        // GlobalSettings is shared, and loading a file without its keys sets these values.
        const GlobalSettings& settings = GlobalSettings::shared();
        EXPECT_EQ(settings.PingFrequency, 1);
        EXPECT_EQ(settings.PingTimeout, 9);
        EXPECT_EQ(settings.PacketSize, 2000);
        EXPECT_TRUE(settings.Password.isEmpty());
    }
}

// A section that exists but is empty loads the loader's defaults, not those of a new window.
TEST_F(SessionFileTest, EmptySectionLoadsTheLoadersDefaults) {
    writeFile(defaultFile(), "[Velmar]\nNumSessions=1\n[Session1]\n");
    std::unique_ptr<frmMain> window = makeWindow();
    // An empty path loads defaultFile(), which was written just above.
    window->getprofilesettings(QString());
    ASSERT_EQ(window->sessions().size(), 1);
    const frmDocument* session = window->sessions().front();
    EXPECT_EQ(listIndexes(session), (QList<int>{0, 0, 0, 0, 0, 0, 2}));
    EXPECT_EQ(session->txtTimeoutValue->text(), QStringLiteral("150"));
    EXPECT_TRUE(session->PortNumber->text().isEmpty());
    EXPECT_TRUE(session->LocalIP->currentText().isEmpty());
    // TCPOption[0] is the choice that a stored 0 selects.
    EXPECT_TRUE(session->TCPOption[0]->isChecked());
    EXPECT_EQ(session->AllowMultiConnect, 1);
    EXPECT_EQ(session->ConnectOnVirtualOpen, 1);
    EXPECT_EQ(session->UserPrompt, QStringLiteral("Username:"));
    EXPECT_EQ(session->PasswordPrompt, QStringLiteral("Password:"));
    EXPECT_TRUE(session->AllowedClients.isEmpty());
    EXPECT_EQ(QList<int>({session->MaxClients, session->Announce}), QList<int>({0, 0}));
    EXPECT_EQ(window->AutoActivate, (QList<std::int16_t>{0, 0, 0}));
}

TEST_F(SessionFileTest, StoredValuesReadAsOldFilesExpect) {
    // 250 characters are written and 199 are expected back, so the loader cuts longer values.
    const QByteArray longText(250, 'x');
    writeFile(path("odd.vmr"), "[Velmar]\nNumSessions=3\nOnErrorRunApp=" + longText +
                                   "\nPacketSize=abc\nLogErrors=\nPingTimeout=-1\n"
                                   "PingFrequency=12abc\n"
                                   "[Session1]\nTCPOption=7\nAutoActivate=2\nBaudRate=13\n"
                                   "Parity=2\nTimeoutValue=12.5\nAllowMultiConnect=70000\n"
                                   "BufferSerialData=2\nUseUDP=5\n"
                                   "[Session2]\nAutoActivate=1\nConnector=-1\nBufferSize=99\n"
                                   "UserPrompt=" +
                                   longText + "\n");
    std::unique_ptr<frmMain> window = makeWindow();
    window->getprofilesettings(path("odd.vmr"));
    ASSERT_EQ(window->sessions().size(), 3); // Session3 is missing: it loads the defaults

    const GlobalSettings& settings = GlobalSettings::shared();
    // Cut from 250 to 199 characters.
    EXPECT_EQ(settings.OnErrorRunApp, QString(199, u'x'));
    EXPECT_EQ(settings.PacketSize, 0);   // not a number
    EXPECT_EQ(settings.LogErrors, 0);    // empty: the default
    EXPECT_EQ(settings.PingTimeout, -1); // kept as stored; the ping routines judge it
    // The leading digits of "12abc" count, while "abc" alone gives 0.
    EXPECT_EQ(settings.PingFrequency, 12);

    const frmDocument* first = window->sessions()[0];
    EXPECT_TRUE(first->TCPOption[1]->isChecked()); // any value but 0 is the server
    EXPECT_FALSE(first->LocalIP->isHidden());
    // The label follows the server choice that TCPOption=7 selected.
    EXPECT_EQ(first->Label2->text(), QStringLiteral("Local IP Address"));
    EXPECT_EQ(first->Combo1[0]->currentIndex(), 6); // beyond the list: the window's own
    EXPECT_EQ(first->Combo1[1]->currentIndex(), 2); // the keys after it still load
    // 12.5 loads as its whole part, 12.
    EXPECT_EQ(first->txtTimeoutValue->text(), QStringLiteral("12"));
    EXPECT_EQ(first->AllowMultiConnect, 1); // beyond 16 bits: the session's own
    // A stored 2 is the third check state.
    EXPECT_EQ(first->BufferSerData->checkState(), Qt::PartiallyChecked);
    EXPECT_FALSE(first->chkUDP->isChecked()); // no check-box value

    const frmDocument* second = window->sessions()[1];
    // Connector=-1 leaves index 0. BufferSize=99 lies beyond the list and keeps the new-window
    // value 2, just as BaudRate=13 kept 6.
    EXPECT_EQ(second->Combo2->currentIndex(), 0);
    EXPECT_EQ(second->Combo1[5]->currentIndex(), 2);
    EXPECT_EQ(second->UserPrompt, QString(199, u'x'));
    // Only 1 marks a session saved active.
    EXPECT_EQ(window->AutoActivate, (QList<std::int16_t>{0, 0, 1, 0, 0}));

    // Saving writes back what the window shows: the server as 1, the greyed box as 2.
    ASSERT_TRUE(window->writeprofilesettings(path("odd.vmr")));
    const QByteArray saved = readFile(path("odd.vmr"));
    // Each value is saved as shown, not as read: TCPOption 7 becomes 1, AutoActivate 2 becomes 0
    // and BaudRate 13 becomes 6.
    EXPECT_TRUE(saved.contains("[Session1]\nTCPOption=1\nAutoActivate=0\nBaudRate=6\n"));
    EXPECT_TRUE(saved.contains("BufferSerialData=2\n"));
}

// Traced: "abc" saves 0 and loads 0. "12.5" saves 12.5 and loads 12. "  300ms" skips its blanks
// and saves 300. "-20" saves -20, but loading refuses a negative value and keeps 150.
TEST_F(SessionFileTest, TimeoutBoxSavesItsLeadingNumber) {
    const struct {
        const char* typed;
        const char* saved;
        const char* loaded;
    } cases[] = {{"abc", "0", "0"},
                 {"12.5", "12.5", "12"},
                 {"  300ms", "300", "300"},
                 {"-20", "-20", "150"}}; // no time-out is negative: the window's own
    for (const auto& c : cases) {
        std::unique_ptr<frmMain> window = makeWindow();
        // NewSession returns the session it opened, so its box can be filled directly.
        window->NewSession()->txtTimeoutValue->setText(QString::fromLatin1(c.typed));
        ASSERT_TRUE(window->writeprofilesettings(path("timeout.vmr")));
        EXPECT_TRUE(readFile(path("timeout.vmr")).contains(QByteArray("TimeoutValue=") + c.saved))
            << c.typed;
        std::unique_ptr<frmMain> reloaded = makeWindow();
        reloaded->getprofilesettings(path("timeout.vmr"));
        EXPECT_EQ(reloaded->sessions().front()->txtTimeoutValue->text(),
                  QString::fromLatin1(c.loaded));
    }
}

TEST_F(SessionFileTest, SavesEveryKeyInOrderAndLoadsItBack) {
    std::unique_ptr<frmMain> window = makeWindow();
    // Pixels times 15 give twips: 100,50 becomes 1500,750, and 400x300 becomes 6000x4500.
    window->move(100, 50);
    window->resize(400, 300);
    GlobalSettings& settings = GlobalSettings::shared();
    // "Secret " with a trailing space comes back quoted in the file, so the space survives. "plain
    // text" later has no outer space and is saved without quotes.
    settings = {QStringLiteral("/usr/bin/logger -t norvex"),
                QStringLiteral("Secret "),
                1,
                1,
                11,
                0,
                512,
                0};
    frmDocument* session = window->NewSession();
    session->Combo2->setCurrentIndex(3);
    // Each of the six lists gets its last entry. The saved indexes 12, 4, 3, 2, 3, 8 are those
    // last entries.
    for (int i = 0; i < 6; ++i)
        session->Combo1[size_t(i)]->setCurrentIndex(session->Combo1[size_t(i)]->count() - 1);
    session->chkVPort->setChecked(true);
    session->chkUDP->setChecked(true);
    session->BufferSerData->setCheckState(Qt::PartiallyChecked);
    session->LocalIP->setEditText(QStringLiteral("127.0.0.1"));
    session->IPAddress->setText(QStringLiteral("device.example"));
    session->PortNumber->setText(QStringLiteral("4001"));
    session->TCPOption[1]->setChecked(true);
    session->WaitForCr->setChecked(true);
    session->txtTimeoutValue->setText(QStringLiteral("250"));
    session->AllowMultiConnect = 0;
    session->ServerSerialOptions = 2;
    session->ServerTCPOptions = 1;
    session->ClientOptions = 2;
    session->ConnectOnVirtualOpen = 0;
    session->UserPrompt = QStringLiteral("login:");
    session->UserPromptResponse = QStringLiteral("admin");
    session->PasswordPrompt = QStringLiteral("pass:");
    session->PasswordPromptResponse = QStringLiteral("hunter2");
    session->chkRemoteControl->setChecked(true);
    session->chkTls->setChecked(true);
    session->tlsSettings = {QStringLiteral("/etc/norvex/a.crt"),
                            QStringLiteral("/etc/norvex/a.key"),
                            QStringLiteral("/etc/norvex/ca.crt"), QStringLiteral("AB:CD")};
    session->AllowedClients = QStringLiteral("10.0.0.0/8, ::1");
    session->MaxClients = 7;
    session->Announce = 1;
    session->txtSessionName->setText(QStringLiteral("Weighing scale"));
    session->txtTraceFile->setText(QStringLiteral("/tmp/trace-%n-%p.txt"));
    // The untouched session produces the newSession key block: the window's own values for a new
    // session.
    window->NewSession(); // a second, untouched session

    ASSERT_TRUE(window->writeprofilesettings(path("all.vmr")));
    // The LocalIP value is taken from the session's own box, not written out as fixed text.
    const QByteArray newSession = "Connector=0\nBaudRate=6\nParity=0\nDatabits=3\nStopbits=0\n"
                                  "FlowControl=0\nBufferSize=2\nCreateVirtualPort=0\nUseUDP=0\n"
                                  "BufferSerialData=0\nLocalIP=" +
                                  window->sessions()[1]->LocalIP->currentText().toUtf8() +
                                  "\nIPAddress=\nPortNumber=1000\nTCPOption=0\nAutoActivate=0\n"
                                  "WaitForCr=0\nTimeoutValue=150\nAllowMultiConnect=1\n"
                                  "ServerSerialOptions=0\nServerTCPOptions=0\nClientOptions=0\n"
                                  "ConnectOnVirtualOpen=1\nUserPrompt=\nUserPromptResponse=\n"
                                  "PasswordPrompt=\nPasswordPromptResponse=\n"
                                  "RemotePortControl=0\nTls=0\nTlsCertificate=\nTlsKey=\n"
                                  "TlsPeerCa=\nTlsPeerFingerprint=\n"
                                  "AllowedClients=\nMaxClients=0\nAnnounce=0\n"
                                  "SessionName=\nTraceFile=\n";
    // The exact text pins the key order within each section, the blank line before every section
    // and the end of the file.
    EXPECT_EQ(readFile(path("all.vmr")),
              "[Velmar]\nMainLeft=1500\nMainTop=750\nMainWidth=6000\nMainHeight=4500\n"
              "NumSessions=2\nWindowState=0\nOnErrorRunApp=/usr/bin/logger -t norvex\n"
              "LogErrors=1\nLoadWithWindows=0\nPingEnabled=1\nPingFrequency=11\nPingTimeout=0\n"
              "PacketSize=512\nPassword=\"Secret \"\n"
              "\n[Session1]\nConnector=3\nBaudRate=12\nParity=4\nDatabits=3\nStopbits=2\n"
              "FlowControl=3\nBufferSize=8\nCreateVirtualPort=1\nUseUDP=1\nBufferSerialData=2\n"
              "LocalIP=127.0.0.1\nIPAddress=device.example\nPortNumber=4001\nTCPOption=1\n"
              "AutoActivate=0\nWaitForCr=1\nTimeoutValue=250\nAllowMultiConnect=0\n"
              "ServerSerialOptions=2\nServerTCPOptions=1\nClientOptions=2\n"
              "ConnectOnVirtualOpen=0\nUserPrompt=login:\nUserPromptResponse=admin\n"
              "PasswordPrompt=pass:\nPasswordPromptResponse=hunter2\nRemotePortControl=1\n"
              "Tls=1\nTlsCertificate=/etc/norvex/a.crt\nTlsKey=/etc/norvex/a.key\n"
              "TlsPeerCa=/etc/norvex/ca.crt\nTlsPeerFingerprint=AB:CD\n"
              "AllowedClients=10.0.0.0/8, ::1\nMaxClients=7\nAnnounce=1\n"
              "SessionName=Weighing scale\nTraceFile=/tmp/trace-%n-%p.txt\n"
              "\n[Session2]\n" +
                  newSession);

    // Settings go back to defaults before reloading, so every value checked afterwards has to come
    // from the file.
    const GlobalSettings saved = settings;
    settings = GlobalSettings();
    std::unique_ptr<frmMain> reloaded = makeWindow();
    reloaded->getprofilesettings(path("all.vmr"));
    // 1500 / 15 = 100 and 750 / 15 = 50, so the place survives the round trip exactly.
    EXPECT_EQ(reloaded->pos(), QPoint(100, 50));
    EXPECT_EQ(reloaded->size(), QSize(400, 300));
    EXPECT_EQ(settings.OnErrorRunApp, saved.OnErrorRunApp);
    EXPECT_EQ(settings.Password, saved.Password);
    EXPECT_EQ(QList<int>({settings.LogErrors, settings.PingEnabled, settings.PingFrequency,
                          settings.PingTimeout, settings.PacketSize, settings.LoadWithWindows}),
              QList<int>({1, 1, 11, 0, 512, 0}));
    ASSERT_EQ(reloaded->sessions().size(), 2);
    const frmDocument* loaded = reloaded->sessions().front();
    EXPECT_EQ(listIndexes(loaded), (QList<int>{3, 12, 4, 3, 2, 3, 8}));
    EXPECT_TRUE(loaded->chkVPort->isChecked());
    EXPECT_TRUE(loaded->chkUDP->isChecked());
    EXPECT_EQ(loaded->BufferSerData->checkState(), Qt::PartiallyChecked);
    EXPECT_EQ(loaded->LocalIP->currentText(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(loaded->IPAddress->text(), QStringLiteral("device.example"));
    EXPECT_EQ(loaded->PortNumber->text(), QStringLiteral("4001"));
    EXPECT_TRUE(loaded->TCPOption[1]->isChecked());
    EXPECT_TRUE(loaded->WaitForCr->isChecked());
    EXPECT_EQ(loaded->txtTimeoutValue->text(), QStringLiteral("250"));
    EXPECT_EQ(
        QList<int>({loaded->AllowMultiConnect, loaded->ServerSerialOptions,
                    loaded->ServerTCPOptions, loaded->ClientOptions, loaded->ConnectOnVirtualOpen}),
        QList<int>({0, 2, 1, 2, 0}));
    EXPECT_EQ(QStringList({loaded->UserPrompt, loaded->UserPromptResponse, loaded->PasswordPrompt,
                           loaded->PasswordPromptResponse}),
              QStringList({"login:", "admin", "pass:", "hunter2"}));
    EXPECT_TRUE(loaded->chkRemoteControl->isChecked());
    EXPECT_TRUE(loaded->chkTls->isChecked());
    // Compared against the values set on the saved session.
    EXPECT_EQ(loaded->tlsSettings, session->tlsSettings);
    EXPECT_EQ(loaded->AllowedClients, QStringLiteral("10.0.0.0/8, ::1"));
    EXPECT_EQ(QList<int>({loaded->MaxClients, loaded->Announce}), QList<int>({7, 1}));
    // Named from loading on, before any activation.
    EXPECT_EQ(loaded->windowTitle(), QStringLiteral("Weighing scale - Serial to TCP/IP"));
    EXPECT_EQ(loaded->txtTraceFile->text(), QStringLiteral("/tmp/trace-%n-%p.txt"));
    // A file from before the option loads with it off.
    EXPECT_FALSE(reloaded->sessions()[1]->chkRemoteControl->isChecked());
}

// The file claims 2 sessions but holds 5 sections. Two load, a third is added, and saving 3
// rewrites Session3 with new-window values (port 1000). Sections 4 and 5 stay as they were.
TEST_F(SessionFileTest, SavingFewerSessionsKeepsTheLaterSections) {
    QByteArray text = "[Velmar]\nNumSessions=2\n";
    for (int n = 1; n <= 5; ++n)
        text += QStringLiteral("[Session%1]\nPortNumber=%1%1\n").arg(n).toUtf8();
    writeFile(path("five.vmr"), text);
    std::unique_ptr<frmMain> window = makeWindow();
    window->getprofilesettings(path("five.vmr"));
    ASSERT_EQ(window->sessions().size(), 2);
    EXPECT_EQ(window->sessions()[1]->PortNumber->text(), QStringLiteral("22"));
    window->NewSession();
    ASSERT_TRUE(window->writeprofilesettings(path("five.vmr")));

    std::unique_ptr<frmMain> reloaded = makeWindow();
    reloaded->getprofilesettings(path("five.vmr"));
    QStringList ports;
    for (const frmDocument* session : reloaded->sessions())
        ports << session->PortNumber->text();
    EXPECT_EQ(ports, QStringList({"11", "22", "1000"}));
    const QByteArray saved = readFile(path("five.vmr"));
    EXPECT_TRUE(saved.contains("[Session4]\nPortNumber=44\n[Session5]\nPortNumber=55\n"));
}

// Saving while minimized stores WindowState=1 but keeps the place from the file (1500), not the
// window's moved one (200 pixels, which would be 3000 twips).
TEST_F(SessionFileTest, MinimizedSaveKeepsTheStoredPlace) {
    writeFile(path("place.vmr"), "[Velmar]\nMainLeft=1500\nMainTop=1500\nMainWidth=6000\n"
                                 "MainHeight=4500\nWindowState=0\n");
    std::unique_ptr<frmMain> window = makeWindow();
    window->getprofilesettings(path("place.vmr"));
    window->show();
    window->move(200, 200);
    window->setWindowState(Qt::WindowMinimized);
    ASSERT_TRUE(window->writeprofilesettings(path("place.vmr")));
    EXPECT_TRUE(readFile(path("place.vmr"))
                    .startsWith("[Velmar]\nMainLeft=1500\nMainTop=1500\nMainWidth=6000\n"
                                "MainHeight=4500\nWindowState=1\n"));

    std::unique_ptr<frmMain> reloaded = makeWindow();
    reloaded->getprofilesettings(path("place.vmr"));
    EXPECT_TRUE(reloaded->isMinimized());
}

TEST_F(SessionFileTest, PlaceOffEveryScreenMovesOntoThePrimaryScreen) {
    const QRect primary = QGuiApplication::primaryScreen()->availableGeometry();
    const struct {
        int left, top; // twips
        bool kept;
    } cases[] = {
        {1500, 1500, true}, {-150000, 1500, false}, {1500, 900000, false}, {1500, -3000, false}};
    for (const auto& c : cases) {
        writeFile(
            path("far.vmr"),
            QStringLiteral("[Velmar]\nMainLeft=%1\nMainTop=%2\n").arg(c.left).arg(c.top).toUtf8());
        std::unique_ptr<frmMain> window = makeWindow();
        window->getprofilesettings(path("far.vmr"));
        // A kept place divides by 15, for example 1500 to 100. A moved one goes to the primary
        // screen's top-left.
        const QPoint expected = c.kept ? QPoint(c.left / 15, c.top / 15) : primary.topLeft();
        EXPECT_EQ(window->pos(), expected) << c.left << ", " << c.top;
    }
}

// Each value outside its key's range keeps the default, and one warning names them all.
TEST_F(SessionFileTest, OutOfRangeValuesKeepTheirDefaultsAndAreToldOnce) {
    writeFile(path("range.vmr"), "[Velmar]\nNumSessions=2\nMainLeft=-150000\nMainWidth=900000\n"
                                 "[Session1]\nBaudRate=99\nPortNumber=99999\nTimeoutValue=-100\n"
                                 "[Session2]\nTCPOption=1\nLocalIP=not.an.ip\nPortNumber=80\n");
    std::unique_ptr<frmMain> window = makeWindow();
    // A fresh session window gives the values that out-of-range keys fall back to.
    const frmDocument fresh(m_prompts); // what a new session window has of its own
    window->getprofilesettings(path("range.vmr"));
    ASSERT_EQ(m_prompts.questions().size(), 1u);
    // The [Velmar] part names all four place keys and fills in the defaults MainTop=1000 and
    // MainHeight=7000. Session2's TCPOption=1 and PortNumber=80 are in range and are not named.
    EXPECT_EQ(m_prompts.lastQuestion()->text,
              QStringLiteral("Some values in %1 are out of range; the window is placed on the "
                             "screen and the other values keep their defaults: [Velmar] "
                             "MainLeft=-150000 MainTop=1000 MainWidth=900000 MainHeight=7000; "
                             "[Session1] BaudRate=99 PortNumber=99999 TimeoutValue=-100; "
                             "[Session2] LocalIP=not.an.ip")
                  .arg(path("range.vmr")));
    ASSERT_EQ(window->sessions().size(), 2);
    const frmDocument& first = *window->sessions()[0];
    EXPECT_EQ(first.Combo1[0]->currentIndex(), fresh.Combo1[0]->currentIndex());
    EXPECT_EQ(first.PortNumber->text(), fresh.PortNumber->text());
    EXPECT_EQ(first.txtTimeoutValue->text(), fresh.txtTimeoutValue->text());
    const frmDocument& second = *window->sessions()[1];
    // The invalid LocalIP gives way to the session's LocalAddress.
    EXPECT_EQ(second.LocalIP->currentText(), second.LocalAddress);
    EXPECT_EQ(second.PortNumber->text(), QStringLiteral("80"));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The oversized, far-off place ends up wholly on the primary screen.
    EXPECT_TRUE(screen.contains(window->geometry()))
        << window->x() << "," << window->y() << " " << window->width() << "x" << window->height()
        << " on " << screen.width() << "x" << screen.height();
}

TEST(WindowPlacement, KeepsAPlaceWhoseTitleBarCanBeGrabbed) {
    using WindowPlacement::onSomeScreen;
    // Two screens side by side. The primary one is the first.
    const QList<QRect> screens = {QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};
    const QRect primary = screens.front();
    const struct {
        QRect window;
        QRect placed;
    } cases[] = {
        {QRect(100, 100, 800, 600), QRect(100, 100, 800, 600)},
        {QRect(2000, 900, 800, 600), QRect(2000, 900, 800, 600)}, // the second screen
        {QRect(-760, 10, 800, 600), QRect(-760, 10, 800, 600)},   // 40 pixels reach in
        {QRect(-790, 10, 800, 600), QRect(0, 0, 800, 600)},       // 10 do not
        {QRect(100, 1070, 800, 600), QRect(0, 0, 800, 600)},      // 10 high do not
        {QRect(100, -20, 800, 600), QRect(0, 0, 800, 600)},       // title bar above
        {QRect(3300, 100, 800, 600), QRect(0, 0, 800, 600)},      // beyond the right
        {QRect(5000, 5000, 4000, 3000), QRect(0, 0, 1920, 1080)}, // shrunk to fit
        {QRect(100, 100, 2500, 900), QRect(0, 100, 1920, 900)},   // wider than its screen
        {QRect(2000, 500, 800, 1200), QRect(2000, 0, 800, 1024)}, // higher than the second
    };
    // A place is kept when enough of its top edge lies on some screen: 40 pixels pass, 10 do not.
    // Otherwise it moves to the primary top-left. An oversized side is cut to the screen's size,
    // for example width 2500 becomes 1920 while y 100 stays.
    for (const auto& c : cases)
        EXPECT_EQ(onSomeScreen(c.window, screens, primary), c.placed) << c.window.x();
    // 1000 / 15 is 66.7, which rounds to 67. Back again, 67 × 15 = 1005, so a round trip can drift
    // by a few twips.
    EXPECT_EQ(WindowPlacement::pixelsFromTwips(1000), 67);
    EXPECT_EQ(WindowPlacement::twipsFromPixels(67), 1005);
}

// Applies both to a newly made file and to an existing one that was readable by others.
TEST_F(SessionFileTest, OnlyTheOwnerMayReadTheFile) {
    std::unique_ptr<frmMain> window = makeWindow();
    window->NewSession();
    GlobalSettings::shared().Password = QStringLiteral("plain text");
    ASSERT_TRUE(window->writeprofilesettings(path("new.vmr")));
    EXPECT_EQ(modeOf(path("new.vmr")), 0600u);
    // The password is stored as plain text, and the 0600 mode is what keeps it from other users.
    EXPECT_TRUE(readFile(path("new.vmr")).contains("Password=plain text\n"));

    // A leading comment line and mode 0644: saving must keep the comment and tighten the mode.
    writeFile(path("wide.vmr"), "; kept\n[Velmar]\nNumSessions=0\n");
    ASSERT_EQ(::chmod(QFile::encodeName(path("wide.vmr")).constData(), 0644), 0);
    ASSERT_TRUE(window->writeprofilesettings(path("wide.vmr")));
    EXPECT_EQ(modeOf(path("wide.vmr")), 0600u);
    // NumSessions=1 reflects the one session opened before the first save.
    EXPECT_TRUE(readFile(path("wide.vmr")).startsWith("; kept\n[Velmar]\nNumSessions=1\n"));
}

// The parent is a plain file in one call and missing in the other. Both fail without creating the
// folder or changing the file.
TEST_F(SessionFileTest, UnwritablePlaceFailsAndLeavesNothingBehind) {
    writeFile(path("plain"), "not a folder");
    std::unique_ptr<frmMain> window = makeWindow();
    window->NewSession();
    EXPECT_FALSE(window->writeprofilesettings(path("plain/x.vmr")));
    EXPECT_FALSE(window->writeprofilesettings(path("missing/x.vmr")));
    EXPECT_EQ(readFile(path("plain")), "not a folder");
    EXPECT_FALSE(QFile::exists(path("missing")));
}

} // namespace
