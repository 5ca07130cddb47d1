// The error log on a disk that is full or read-only: the session goes on carrying bytes, the
// log keeps what it held without a torn line at its end, and logs again once the disk allows.
#include "tests/redirector/session/DataPathTest.h"
#include "tests/soak/SmallDisk.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class ErrorLogOnSmallDisk : public DataPathTest,
                            public ::testing::WithParamInterface<SmallDisk::State> {
protected:
    void SetUp() override {
        DataPathTest::SetUp();
        disk = std::make_unique<SmallDisk>(path(QStringLiteral("disk")));
        if (!disk->supports(GetParam())) GTEST_SKIP() << qPrintable(disk->whyNot(GetParam()));
        ErrorLog::shared().setFolder(path(QStringLiteral("disk")));
        GlobalSettings::shared().LogErrors = 1;
    }
    void TearDown() override {
        ErrorLog::shared().setFolder(QString());
        disk.reset();
        DataPathTest::TearDown();
    }

    std::unique_ptr<SmallDisk> disk;
};

TEST_P(ErrorLogOnSmallDisk, SessionGoesOnAndTheLogKeepsWhatItHeld) {
    frmDocument& w = *m_window;
    const QString log = disk->path(QStringLiteral("errorlog.txt"));
    // The log ends a few bytes short of a page, where the last bytes of a full disk are.
    {
        QFile file(log);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(QByteArray(4096 - 6, 'x') + "\r\n"), 4096 - 4);
    }
    const QByteArray saved = contentOf(log);
    Endpoint peer = activateClient();
    ASSERT_TRUE(disk->set(GetParam()));

    for (int error = 0; error < 3; ++error)
        w.LogErrors(QStringLiteral("on a disk that refuses it"));
    ASSERT_TRUE(m_device.master.send(ToNetwork));
    EXPECT_EQ(peer.receive(ToNetwork.size()), ToNetwork);
    ASSERT_TRUE(peer.send(ToSerial));
    EXPECT_EQ(m_device.master.receive(ToSerial.size()), ToSerial);
    EXPECT_EQ(contentOf(log), saved);

    ASSERT_TRUE(disk->set(SmallDisk::State::Writable));
    w.LogErrors(QStringLiteral("once the disk allows"));
    const QByteArray after = contentOf(log);
    EXPECT_TRUE(after.startsWith(saved));
    EXPECT_TRUE(after.mid(saved.size()).startsWith("Velmar Error: once the disk allows, "));
    EXPECT_TRUE(after.endsWith("\r\n"));
    EXPECT_EQ(after.count("Velmar Error: "), 1);
}

INSTANTIATE_TEST_SUITE_P(Disk, ErrorLogOnSmallDisk,
                         ::testing::Values(SmallDisk::State::Full, SmallDisk::State::ReadOnly),
                         [](const auto& info) {
                             return info.param == SmallDisk::State::Full ? "Full" : "ReadOnly";
                         });

} // namespace
