/*
 * Checks the life of a virtual serial port. create publishes a symbolic link for a COMn name that
 * points at a pseudo-terminal under /dev/pts, and deletePort or the destructor removes both. While
 * notifications are on, a program that opens the link is followed through openedChanged and
 * dataReceived. Each test works in the folder that PortFolderTest provides and finds links by port
 * number through linkPath. Tests wait with waitUntil or pumpEvents, because the port notices
 * openers and data only while the event loop runs.
 */
#include "redirector/controls/VirtualSerialPort.h"
#include "tests/redirector/support/FarEnds.h"
#include "tests/support/TestWait.h"

#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Adds nothing of its own: the temporary folder, linkPath and path all come from PortFolderTest.
class VirtualSerialPortTest : public PortFolderTest {};

TEST_F(VirtualSerialPortTest, CreatePublishesTheLinkAndDeleteRemovesIt) {
    VirtualSerialPort port;
    // A name of COM5 maps to the link that linkPath(5) names, so the number in the name picks the
    // link.
    ASSERT_TRUE(port.create(QStringLiteral("COM5")));
    EXPECT_TRUE(port.exists());
    const QFileInfo link(linkPath(5));
    ASSERT_TRUE(link.isSymLink());
    EXPECT_EQ(link.symLinkTarget(), port.devicePath());
    EXPECT_TRUE(port.devicePath().startsWith(QStringLiteral("/dev/pts/")));
    pumpEvents(150); // long enough for the port to look for an opener several times
    // Creating the port on its own does not count as opened; only a program that opens the link
    // does.
    EXPECT_FALSE(port.isOpened());
    EXPECT_FALSE(port.create(QStringLiteral("COM6"))); // one port per object

    // Kept before deletion so the test can check afterwards that the pseudo-terminal itself is
    // gone.
    const QString device = port.devicePath();
    ASSERT_TRUE(port.deletePort());
    EXPECT_FALSE(QFileInfo(linkPath(5)).isSymLink());
    EXPECT_FALSE(QFileInfo::exists(device));
    EXPECT_FALSE(port.exists());
    EXPECT_TRUE(port.deletePort()); // nothing left to delete

    // The lowercase name is accepted and takes number 5 again, which deletePort just freed.
    ASSERT_TRUE(port.create(QStringLiteral("com5"))); // the name in any case
    {
        // Its scope ends before the next check, so its destructor runs; an object whose create
        // failed must leave the live port's link alone.
        VirtualSerialPort other;
        EXPECT_FALSE(other.create(QStringLiteral("COM5"))); // taken by a live port
    }
    EXPECT_TRUE(QFileInfo(linkPath(5)).isSymLink()); // the other one did not touch it
}

// COM0 and COM257 lie outside the accepted numbers, LPT1 and a bare COM are not COMn names, and
// COM2 is already a user's link to a plain file.
TEST_F(VirtualSerialPortTest, RefusesNamesItCannotTake) {
    QFile plain(path("device"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    // A link whose target is an ordinary file, not a pseudo-terminal, is treated as a mapping to
    // keep.
    ASSERT_TRUE(QFile::link(plain.fileName(), linkPath(2))); // a user's own mapping
    VirtualSerialPort port;
    for (const char* name : {"COM0", "COM257", "LPT1", "COM", "COM2"})
        EXPECT_FALSE(port.create(QString::fromLatin1(name))) << name;
    // After all five refusals, the user's link still points at the same file.
    EXPECT_EQ(QFileInfo(linkPath(2)).symLinkTarget(), plain.fileName());

    // A stale link from a program that ended is replaced.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/pts/999999"), linkPath(9)));
    // The target under /dev/pts does not exist, so create replaces the link instead of refusing
    // COM9.
    ASSERT_TRUE(port.create(QStringLiteral("COM9")));
    EXPECT_EQ(QFileInfo(linkPath(9)).symLinkTarget(), port.devicePath());
}

TEST_F(VirtualSerialPortTest, FollowsTheProgramThatOpensItAndCarriesItsData) {
    VirtualSerialPort port;
    ASSERT_TRUE(port.create(QStringLiteral("COM7")));
    // Both signals fire only after this; WithoutTheOptionItOnlyKeepsCount shows that neither fires
    // otherwise.
    port.setNotifications(true);
    QSignalSpy opened(&port, &VirtualSerialPort::openedChanged);
    QSignalSpy data(&port, &VirtualSerialPort::dataReceived);
    // With no program on the far end, write accepts nothing and returns 0.
    EXPECT_EQ(port.write("nobody listens"), 0);

    // Two rounds show that a second opener is noticed after the first one closed. openedChanged
    // fires true on open and false on close, so round r waits for 2r+1 and then 2r+2 emissions.
    for (int round = 0; round < 2; ++round) {
        Endpoint program = Endpoint::openDevice(linkPath(7));
        ASSERT_TRUE(program.isOpen());
        ASSERT_TRUE(waitUntil([&] { return opened.size() == 2 * round + 1; }));
        EXPECT_TRUE(opened.back().at(0).toBool());
        EXPECT_TRUE(port.isOpened());

        const QByteArray written = patternBytes(100000);
        ASSERT_TRUE(program.send(written));
        QByteArray received;
        // The data can come in several pieces, so each poll appends whatever waitingCount reports
        // until the full 100000 bytes are there.
        ASSERT_TRUE(waitUntil([&] {
            received += port.read(port.waitingCount());
            return received.size() >= written.size();
        }));
        EXPECT_TRUE(received == written);
        EXPECT_FALSE(data.isEmpty());

        // Raw both ways: CR LF arrive as sent, and nothing is echoed back.
        const QByteArray reply = "line\r\n" + patternBytes(50000);
        // The whole reply, including the 50000-byte tail, is accepted in one write.
        EXPECT_EQ(port.write(reply), reply.size());
        EXPECT_TRUE(program.receive(reply.size()) == reply);
        // Gives any echo time to arrive before checking that nothing is waiting.
        pumpEvents(50);
        EXPECT_EQ(port.waitingCount(), 0);

        program.close();
        ASSERT_TRUE(waitUntil([&] { return opened.size() == 2 * round + 2; }));
        EXPECT_FALSE(opened.back().at(0).toBool());
        EXPECT_FALSE(port.isOpened());
    }
}

// Without setNotifications(true), isOpened and waitingCount still track the program, but neither
// signal is emitted.
TEST_F(VirtualSerialPortTest, WithoutTheOptionItOnlyKeepsCount) {
    VirtualSerialPort port;
    ASSERT_TRUE(port.create(QStringLiteral("COM4")));
    QSignalSpy opened(&port, &VirtualSerialPort::openedChanged);
    QSignalSpy data(&port, &VirtualSerialPort::dataReceived);
    Endpoint program = Endpoint::openDevice(linkPath(4));
    ASSERT_TRUE(waitUntil([&] { return port.isOpened(); }));
    ASSERT_TRUE(program.send("abc"));
    ASSERT_TRUE(waitUntil([&] { return port.waitingCount() == 3; }));
    // Drops the three waiting bytes, so the count goes back to 0.
    EXPECT_TRUE(port.discard());
    EXPECT_EQ(port.waitingCount(), 0);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(data.isEmpty());
}

// The program still holds the link when it is deleted; waitForEnd sees the hang-up, and opened
// keeps only its single true.
TEST_F(VirtualSerialPortTest, DeletingHangsUpTheProgram) {
    VirtualSerialPort port;
    ASSERT_TRUE(port.create(QStringLiteral("COM3")));
    port.setNotifications(true);
    QSignalSpy opened(&port, &VirtualSerialPort::openedChanged);
    Endpoint program = Endpoint::openDevice(linkPath(3));
    ASSERT_TRUE(waitUntil([&] { return port.isOpened(); }));
    ASSERT_TRUE(port.deletePort());
    EXPECT_TRUE(program.waitForEnd());
    EXPECT_FALSE(QFileInfo(linkPath(3)).isSymLink());
    pumpEvents(50);
    EXPECT_EQ(opened.size(), 1); // deleting raises no notification
}

// A fresh object's ResetBus looks at the links in the folder and removes only a COMn link whose
// /dev/pts target is gone. It keeps a live port's link, a link to a missing path outside /dev/pts,
// and a link whose name is not a port's.
TEST_F(VirtualSerialPortTest, ResetBusRemovesOnlyLinksToVanishedPseudoTerminals) {
    VirtualSerialPort live;
    ASSERT_TRUE(live.create(QStringLiteral("COM1")));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/pts/999998"), linkPath(2)));
    ASSERT_TRUE(QFile::link(path("missing-adapter"), linkPath(3)));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/pts/999997"), path("notes")));

    VirtualSerialPort other;
    other.ResetBus();
    EXPECT_TRUE(QFileInfo(linkPath(1)).isSymLink());   // a live port
    EXPECT_FALSE(QFileInfo(linkPath(2)).isSymLink());  // a vanished pseudo-terminal
    EXPECT_TRUE(QFileInfo(linkPath(3)).isSymLink());   // a user's device, unplugged
    EXPECT_TRUE(QFileInfo(path("notes")).isSymLink()); // not a port's name
}

// Leaving the scope deletes the link and the pseudo-terminal, as deletePort does.
TEST_F(VirtualSerialPortTest, EndingTheObjectDeletesThePort) {
    QString device;
    {
        VirtualSerialPort port;
        ASSERT_TRUE(port.create(QStringLiteral("COM8")));
        device = port.devicePath();
    }
    EXPECT_FALSE(QFileInfo(linkPath(8)).isSymLink());
    EXPECT_FALSE(QFileInfo::exists(device));
}

} // namespace
