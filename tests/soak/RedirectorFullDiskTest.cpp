// The redirector's default session file on a disk that is full or read-only: a save the user
// asked for is reported, the save at closing is logged, and either way the file keeps the
// sessions it held; once the disk takes writes again, so does the program.

#include "tests/redirector/shell/ShellTest.h"
#include "tests/soak/SmallDisk.h"

#include <QFile>

namespace {

QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class RedirectorFullDisk : public ShellTest,
                           public ::testing::WithParamInterface<SmallDisk::State> {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        disk = std::make_unique<SmallDisk>(programFolder());
        if (!disk->supports(GetParam())) GTEST_SKIP() << qPrintable(disk->whyNot(GetParam()));
    }
    void TearDown() override {
        disk.reset();
        ShellTest::TearDown();
    }

    std::unique_ptr<SmallDisk> disk;
};

} // namespace

TEST_P(RedirectorFullDisk, DefaultSessionFileKeepsTheSessionsItHeld) {
    std::unique_ptr<frmMain> window = startWindow();
    window->NewSession();
    ASSERT_TRUE(window->writeprofilesettings(QString()));
    const QByteArray saved = contentOf(defaultFile());
    ASSERT_TRUE(saved.contains("NumSessions=2"));

    window->NewSession();
    ASSERT_TRUE(disk->set(GetParam()));
    m_prompts.setNextFileName(defaultFile());
    window->mnuFileSaveAs_Click();
    ASSERT_NE(m_prompts.lastQuestion(), nullptr);
    EXPECT_EQ(m_prompts.lastQuestion()->text,
              QStringLiteral("The sessions could not be saved to %1.").arg(defaultFile()));
    EXPECT_EQ(contentOf(defaultFile()), saved);
    window->close(); // saves to the default file without asking
    EXPECT_EQ(contentOf(defaultFile()), saved);
    window.reset();
    EXPECT_EQ(contentOf(defaultFile()), saved) << "DEBUG after reset";

    ASSERT_TRUE(disk->set(SmallDisk::State::Writable));
    EXPECT_EQ(contentOf(defaultFile()), saved) << "DEBUG after writable";
    window = startWindow();
    EXPECT_EQ(window->sessions().size(), 2);
    window->NewSession();
    window->close();
    EXPECT_TRUE(contentOf(defaultFile()).contains("NumSessions=3"));
}

INSTANTIATE_TEST_SUITE_P(Disk, RedirectorFullDisk,
                         ::testing::Values(SmallDisk::State::Full, SmallDisk::State::ReadOnly),
                         [](const auto& info) {
                             return info.param == SmallDisk::State::Full ? "Full" : "ReadOnly";
                         });
