/*
 * Tests the shared DeviceOpenWatcher, which calls back when a watched file is opened. A
 * pseudo-terminal provides a device file nobody holds open. The test opens the slave itself and
 * waits for the callbacks. It then checks that unwatching one handle leaves another on the same
 * file reporting, and that a fully unwatched file reports nothing. Watching a missing file yields
 * handle 0, which is also why the tests treat 0 as failure.
 */
#include "redirector/controls/DeviceOpenWatcher.h"
#include "tests/support/TestWait.h"

#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

namespace {

// A pseudo-terminal whose slave nobody has open.
class PseudoTerminal {
public:
    PseudoTerminal() {
        int slave = -1;
        char name[128] = {};
        // On failure m_slavePath stays empty, which each test asserts before going on.
        if (::openpty(&m_master, &slave, name, nullptr, nullptr) != 0) return;
        ::close(slave);
        m_slavePath = QString::fromLocal8Bit(name);
    }
    ~PseudoTerminal() {
        if (m_master >= 0) ::close(m_master);
    }
    const QString& slavePath() const { return m_slavePath; }
    // Opens and closes the slave, as a program that looks at the port does.
    bool openSlave() const {
        const int slave = ::open(QFile::encodeName(m_slavePath).constData(), O_RDWR | O_NOCTTY);
        if (slave < 0) return false;
        ::close(slave);
        return true;
    }

private:
    int m_master = -1;
    QString m_slavePath;
};

TEST(DeviceOpenWatcherTest, ReportsOpensOfAPseudoTerminalSlaveUntilUnwatched) {
    PseudoTerminal terminal;
    ASSERT_FALSE(terminal.slavePath().isEmpty());
    DeviceOpenWatcher* watcher = DeviceOpenWatcher::shared();
    ASSERT_NE(watcher, nullptr);
    int first = 0;
    int second = 0;
    // Two watches on one path get separate handles, so they can be removed one at a time.
    const int firstHandle = watcher->watch(terminal.slavePath(), [&] { ++first; });
    const int secondHandle = watcher->watch(terminal.slavePath(), [&] { ++second; });
    ASSERT_NE(firstHandle, 0);
    ASSERT_NE(secondHandle, 0);

    ASSERT_TRUE(terminal.openSlave());
    ASSERT_TRUE(waitUntil([&] { return first > 0 && second > 0; }));

    // One watcher of a file going leaves the other one's reports.
    watcher->unwatch(firstHandle);
    const int firstSeen = first;
    // Reset so that only opens after the unwatch count.
    second = 0;
    ASSERT_TRUE(terminal.openSlave());
    ASSERT_TRUE(waitUntil([&] { return second > 0; }));
    EXPECT_EQ(first, firstSeen);

    watcher->unwatch(secondHandle);
    second = 0;
    ASSERT_TRUE(terminal.openSlave());
    // Absence cannot be waited for, so events are pumped for a fixed while before checking that
    // nothing was reported.
    pumpEvents(50);
    EXPECT_EQ(second, 0);
}

TEST(DeviceOpenWatcherTest, AFileThatCannotBeWatchedGivesNoHandle) {
    const QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    EXPECT_EQ(DeviceOpenWatcher::shared()->watch(folder.filePath(QStringLiteral("gone")), [] {}),
              0);
}

} // namespace
