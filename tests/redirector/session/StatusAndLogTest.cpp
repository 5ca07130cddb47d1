// The error log on a real file with a fixed clock, the program started on errors, the clients
// box, and a serial device that goes away and comes back.
#include "tests/redirector/session/DataPathTest.h"

#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QGroupBox>
#include <QMouseEvent>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// The log line names the session's role: before any activation it reads as client mode with an
// empty host and port 0, and once a server is active it reads as server mode with the listening
// port, so the two lines differ only in message and tail.
TEST_F(DataPathTest, ErrorLogLineTellsTheSessionsRoleAndPeer) {
    frmDocument& w = *m_window;
    GlobalSettings::shared().LogErrors = 1;
    const QString address = QStringLiteral(", Velmar IP Address: ") + w.LocalAddress;
    w.LogErrors(QStringLiteral("never active"));
    const std::uint16_t port = activateServer();
    w.LogErrors(QStringLiteral("as server"));
    EXPECT_EQ(
        logLines(),
        QStringList({QStringLiteral("Velmar Error: never active, 03-04-2026, 05:06:07") + address +
                         QStringLiteral(", Client Mode, Remote Host: , RemotePort: 0"),
                     QStringLiteral("Velmar Error: as server, 03-04-2026, 05:06:07") + address +
                         QStringLiteral(", Server Mode, Local Port: %1").arg(port)}));

    // With LogErrors at 0 the call writes nothing, so the file still holds exactly the two lines
    // written above.
    GlobalSettings::shared().LogErrors = 0;
    w.LogErrors(QStringLiteral("not written"));
    EXPECT_EQ(logLines().size(), 2);
}

TEST_F(DataPathTest, ErrorLogSitsInTheFolderWhetherOrNotItsNameEndsInASlash) {
    // Both spellings of the folder must give one separator, so dir() + "/" still yields dir() +
    // "/errorlog.txt" and never a doubled slash.
    for (const QString& folder : {dir(), dir() + u'/'}) {
        ErrorLog::shared().setFolder(folder);
        EXPECT_EQ(ErrorLog::shared().filePath(), dir() + QStringLiteral("/errorlog.txt"));
    }
}

TEST_F(DataPathTest, ErrorProgramStartsOncePerErrorAndNeverTwiceAtOnce) {
    frmDocument& w = *m_window;
    const QString runs = path(QStringLiteral("runs"));
    // Counts starts by newlines, since the program appends one "run" line each time it starts; a
    // file not yet created counts as zero.
    const auto runCount = [&] {
        QFile file(runs);
        return file.open(QIODevice::ReadOnly) ? file.readAll().count('\n') : 0;
    };
    // Quick program: each error starts it once, also without logging.
    GlobalSettings::shared().OnErrorRunApp =
        QStringLiteral("/bin/sh -c \"echo run >> '%1'\"").arg(runs);
    // Each round first waits for the previous program to end, because a start asked for while one
    // runs is skipped, as the storm below shows; the count then reaches exactly the round number.
    for (int error = 1; error <= 3; ++error) {
        ASSERT_TRUE(waitUntil([&] { return !ErrorLog::shared().programRunning(); }));
        w.LogErrors(QStringLiteral("error"));
        EXPECT_TRUE(waitUntil([&] { return runCount() == error; })) << error;
    }
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("errorlog.txt"))));

    // Slow program: a storm of errors while it runs starts no second one.
    ASSERT_TRUE(waitUntil([&] { return !ErrorLog::shared().programRunning(); }));
    GlobalSettings::shared().OnErrorRunApp =
        QStringLiteral("/bin/sh -c \"echo run >> '%1'; sleep 1\"").arg(runs);
    // Fifty errors arrive within the one-second run, yet only the first starts the program, taking
    // the count from 3 to 4.
    for (int error = 0; error < 50; ++error)
        w.LogErrors(QStringLiteral("storm"));
    EXPECT_TRUE(waitUntil([&] { return runCount() == 4; }));
    // Events keep running for a while after the fourth start appears; the count must stay at 4, so
    // no skipped error starts a run later.
    pumpEvents(200);
    EXPECT_EQ(runCount(), 4);
}

TEST_F(DataPathTest, DoubleClickOnTheNetworkFrameListsConnectedClients) {
    frmDocument& w = *m_window;
    // The double-click is sent straight to the network frame, so no real window or pointer is
    // needed.
    const auto doubleClick = [&] {
        QMouseEvent click(QEvent::MouseButtonDblClick, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w.Frame2, &click);
    };
    QStringList shown;
    // Records the dialog's title and the host part of each row, the text before the first colon,
    // and returns 0 as the dialog's result.
    const auto listRows = [&](QDialog& dialog) {
        const auto* list = dialog.findChild<QTreeWidget*>();
        shown = QStringList{dialog.windowTitle()};
        for (int row = 0; list && row < list->topLevelItemCount(); ++row)
            shown << list->topLevelItem(row)->text(0).section(u':', 0, 0);
        return 0;
    };
    m_prompts.setNextModal(listRows);
    doubleClick(); // client layout: nothing
    // No dialog opened, so the hook set above is still waiting and handles the double-click after
    // activation.
    EXPECT_TRUE(shown.isEmpty());

    const std::uint16_t port = activateServer();
    doubleClick();
    EXPECT_EQ(shown, QStringList({"Connected Clients (0)"}));
    Endpoint one = connectClient(port), two = connectClient(port);
    m_prompts.setNextModal(listRows);
    doubleClick();
    EXPECT_EQ(shown, QStringList({"Connected Clients (2)", "127.0.0.1", "127.0.0.1"}));
}

TEST_F(DataPathTest, LostSerialDeviceIsReopenedWhenItComesBack) {
    frmDocument& w = *m_window;
    Endpoint peer = activateClient();
    // The device is unplugged by closing the master and pointing COM3's link at a path that does
    // not exist.
    m_device.master.close(); // the adapter is unplugged
    // and its device node goes (the pseudo-terminal's number may soon be another's)
    QFile::remove(linkPath(3));
    ASSERT_TRUE(QFile::link(path(QStringLiteral("unplugged")), linkPath(3)));
    // Losing the device starts a reopen timer that retries every 5000 ms, as checked just below.
    ASSERT_TRUE(waitUntil([&] { return w.reopenTimer()->isActive(); }));
    EXPECT_EQ(comStatus(), QStringLiteral("COM Status: Error - COM3 has gone away"));
    EXPECT_EQ(w.reopenTimer()->interval(), 5000);
    EXPECT_TRUE(w.isConnected(0));    // the network side stays up
    ASSERT_TRUE(peer.send(ToSerial)); // waits for the device
    // Network data for the missing device is held in SerialOutBuffer rather than dropped; the same
    // bytes reach the new device further down.
    ASSERT_TRUE(waitUntil([&] { return w.SerialOutBuffer.Count == ToSerial.size(); }));

    w.reopenTimer()->setInterval(20); // rather than wait five seconds
    pumpEvents(100);
    // Even at a 20 ms interval the timer stays on while the link leads nowhere.
    EXPECT_TRUE(w.reopenTimer()->isActive()); // still gone: it keeps looking

    PseudoTerminal plugged;
    QFile::remove(linkPath(3));
    ASSERT_TRUE(plugged.linkAs(dir(), 3));
    // Once the link points at a live pseudo-terminal, a tick reopens it, the timer stops and the
    // held bytes go out.
    ASSERT_TRUE(waitUntil([&] { return comStatus() == QStringLiteral("COM Status: Open"); }));
    EXPECT_FALSE(w.reopenTimer()->isActive());
    EXPECT_EQ(plugged.master.receive(ToSerial.size()), ToSerial);
    ASSERT_TRUE(plugged.master.send(ToNetwork));
    EXPECT_EQ(peer.receive(ToNetwork.size()), ToNetwork);
}

} // namespace
