// The bench's files on a disk that is full or read-only: the settings file and a receive file
// keep what they held, the user is told, and once the disk takes writes again so does the
// program.

#include "bench/serial/Qxcommdevice.h"
#include "tests/bench/serial/PtyPair.h"
#include "tests/bench/shell/FormNetFixture.h"
#include "tests/soak/SmallDisk.h"
#include "tests/support/TestWait.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace {

QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class BenchFullDisk : public FormNetTest, public ::testing::WithParamInterface<SmallDisk::State> {
protected:
    void SetUp() override {
        FormNetTest::SetUp();
        disk = std::make_unique<SmallDisk>(folder.filePath(QStringLiteral("disk")));
        if (!disk->supports(GetParam())) GTEST_SKIP() << qPrintable(disk->whyNot(GetParam()));
        // The window as it starts with its settings file on the small disk.
        settingsPath = disk->path(QStringLiteral("tavrin.cfg"));
        start();
    }
    void TearDown() override {
        FormNetTest::TearDown();
        disk.reset();
    }

    std::unique_ptr<SmallDisk> disk;
};

} // namespace

TEST_P(BenchFullDisk, SettingsFileKeepsItsContentAndTheSaveIsReported) {
    form->M0101Click();
    const QByteArray saved = contentOf(settingsPath);
    ASSERT_TRUE(saved.contains("SendInterval=1000"));
    const std::size_t asked = prompts.questions().size();

    form->Edit_SendInterval->setText(QStringLiteral("250"));
    ASSERT_TRUE(disk->set(GetParam()));
    form->M0101Click();
    ASSERT_EQ(prompts.questions().size(), asked + 1);
    EXPECT_EQ(prompts.lastQuestion()->text, QStringLiteral("Unable to write to ") + settingsPath);
    EXPECT_EQ(prompts.lastQuestion()->caption, "Warning");
    EXPECT_EQ(contentOf(settingsPath), saved);

    ASSERT_TRUE(disk->set(SmallDisk::State::Writable));
    form->M0101Click();
    EXPECT_EQ(prompts.questions().size(), asked + 1);
    EXPECT_TRUE(contentOf(settingsPath).contains("SendInterval=250"));
}

TEST_P(BenchFullDisk, ReceiveFileKeepsWholeChunksAndTheLossIsShown) {
    PtyPair pty;
    ASSERT_TRUE(pty.isValid());
    ASSERT_TRUE(pty.linkAs(portFolder, 2));
    form->cbSerial->setCurrentIndex(1);
    form->cmBtn_NetConnect_L->click();
    ASSERT_TRUE(form->QxCommDevice1->Active());
    form->CheckBox_ReceiveShowHex_L->setChecked(false);
    const QString capture = disk->path(QStringLiteral("capture.bin"));
    prompts.setNextFileName(capture, 2);
    form->CheckBox_FileOutput_L->setChecked(true);
    ASSERT_TRUE(form->CheckBox_FileOutput_L->isChecked());

    const auto receive = [&](const QByteArray& bytes) {
        const std::int32_t expected = form->SerialRecvCount + std::int32_t(bytes.size());
        ASSERT_TRUE(pty.send(bytes));
        ASSERT_TRUE(waitUntil([&] { return form->SerialRecvCount == expected; }));
    };
    receive("first;");
    ASSERT_EQ(contentOf(capture), "first;");

    ASSERT_TRUE(disk->set(GetParam()));
    // A full disk still fills the file's last page: the chunks that fit are kept whole, the
    // first one that does not is refused and shown.
    receive(QByteArray(8192, 'x'));
    const QByteArray kept = contentOf(capture);
    ASSERT_TRUE(kept.startsWith("first;"));
    EXPECT_EQ(kept.mid(6), QByteArray(kept.size() - 6, 'x'));
    EXPECT_LT(kept.size(), 6 + 8192);
    EXPECT_TRUE(form->HintLabelL->text().startsWith(QStringLiteral("Can not")))
        << qPrintable(form->HintLabelL->text());

    ASSERT_TRUE(disk->set(SmallDisk::State::Writable));
    receive("third;");
    EXPECT_EQ(contentOf(capture), kept + "third;");
}

INSTANTIATE_TEST_SUITE_P(Disk, BenchFullDisk,
                         ::testing::Values(SmallDisk::State::Full, SmallDisk::State::ReadOnly),
                         [](const auto& info) {
                             return info.param == SmallDisk::State::Full ? "Full" : "ReadOnly";
                         });
