/*
 * Tests how the folder for a program's own files is chosen. `choose()` is pure: it maps an
 * executable folder, a writability flag and a config home to a cleaned path.
 * `forExecutableFolder()` decides from the real file system. The fixture points XDG_CONFIG_HOME at
 * a temporary "config" folder and restores it afterwards, so each system test can see where the
 * fallback lands and whether it was created on disk. The expected paths show that trailing slashes
 * are dropped and that the program name is appended only when falling back to the config home.
 */
#include "platform/ProgramFolder.h"

#include "tests/support/TempDir.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// Trailing slashes are trimmed on both inputs: "/opt/tavrin/" gives "/opt/tavrin", and "/xdg/"
// gives "/xdg/tavrin" rather than "/xdg//tavrin".
TEST(ProgramFolderTest, ChoosesExecutableFolderOnlyWhenWritable) {
    const struct {
        const char* executableFolder;
        bool writable;
        const char* configHome;
        const char* expected;
    } cases[] = {
        {"/opt/tavrin", true, "/home/u/.config", "/opt/tavrin"},
        {"/opt/tavrin/", true, "/home/u/.config", "/opt/tavrin"},
        {"/usr/bin", false, "/home/u/.config", "/home/u/.config/tavrin"},
        {"/usr/bin", false, "/xdg/", "/xdg/tavrin"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.executableFolder + std::string(c.writable ? " writable" : " read-only"));
        EXPECT_EQ(ProgramFolder::choose(c.executableFolder, c.writable, c.configHome, "tavrin"),
                  c.expected);
    }
}

class ProgramFolderSystemTest : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        // The value and whether it was set are both kept, because unset and empty differ; TearDown
        // restores whichever applied.
        m_saved = qgetenv("XDG_CONFIG_HOME");
        m_wasSet = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(path("config")));
    }
    void TearDown() override {
        if (m_wasSet)
            qputenv("XDG_CONFIG_HOME", m_saved);
        else
            qunsetenv("XDG_CONFIG_HOME");
    }

private:
    QByteArray m_saved;
    bool m_wasSet = false;
};

TEST_F(ProgramFolderSystemTest, UsesWritableExecutableFolderAsItIs) {
    EXPECT_EQ(ProgramFolder::forExecutableFolder(dir(), "norvex"), QDir::cleanPath(dir()));
    // Using the executable folder must not create the config fallback as a side effect.
    EXPECT_FALSE(QFileInfo::exists(path("config")));
}

TEST_F(ProgramFolderSystemTest, CreatesConfigFolderWhenExecutableFolderIsUnusable) {
    // Root may write to any existing folder; a missing one is unwritable for everyone.
    const QString folder = ProgramFolder::forExecutableFolder(path("missing"), "norvex");
    EXPECT_EQ(folder, path("config/norvex"));
    // The fallback is created on disk, not only named.
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

TEST_F(ProgramFolderSystemTest, InstalledProgramNeverWritesIntoItsBinFolder) {
    ASSERT_TRUE(QDir().mkpath(path("usr/bin")));
    ASSERT_TRUE(QDir().mkpath(path("usr/share/norvex"))); // its help page lives there
    // A writable bin folder with a share/<name> sibling still sends this program to the config
    // folder.
    EXPECT_EQ(ProgramFolder::forExecutableFolder(path("usr/bin"), "norvex"), path("config/norvex"));
    // Another program's data beside it does not count.
    EXPECT_EQ(ProgramFolder::forExecutableFolder(path("usr/bin"), "tavrin"),
              QDir::cleanPath(path("usr/bin")));
}

} // namespace
