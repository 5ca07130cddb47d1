// The program's command line, answered before anything starts: it works without a display,
// shows nothing and saves nothing.

#include "tests/support/TempDir.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

using TavrinProcessTest = TempDirTest;

TEST_F(TavrinProcessTest, HelpVersionAndUnknownSwitchWithoutADisplay) {
    const QString besideProgram =
        QFileInfo(QStringLiteral(TAVRIN_BINARY)).dir().filePath("tavrin.cfg");
    // Records whether a file already sits beside the binary, so the check after each run compares
    // against that state instead of requiring its absence.
    const bool settingsBeside = QFileInfo::exists(besideProgram);
    struct Case {
        const char* argument;
        int status;
        const char* outStart; // what standard output starts with
        const char* errStart; // what standard error starts with
    } cases[] = {
        {"--help", 0, "Usage: tavrin [OPTION]\n", ""},
        {"-h", 0, "Usage: tavrin [OPTION]\n", ""},
        {"--version", 0, "tavrin " PROJECT_VERSION_TEXT "\n", ""},
        {"--x", 2, "", "tavrin: unknown option --x\nUsage: tavrin [OPTION]\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        // Without display variables, any attempt to open a window would fail. HOME and the XDG
        // folders point into the temporary folder, so any save would create path("config").
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XAUTHORITY"})
            environment.remove(QString::fromLatin1(name));
        environment.insert("HOME", path("home"));
        environment.insert("XDG_CONFIG_HOME", path("config"));
        environment.insert("XDG_RUNTIME_DIR", dir());
        QProcess tavrin;
        tavrin.setProcessEnvironment(environment);
        tavrin.setWorkingDirectory(dir());
        tavrin.start(QStringLiteral(TAVRIN_BINARY), {QString::fromLatin1(c.argument)});
        // Waits at most 20 seconds; a timeout stops the test instead of hanging it.
        ASSERT_TRUE(tavrin.waitForFinished(20000));
        EXPECT_EQ(tavrin.exitStatus(), QProcess::NormalExit);
        // Help and version end with 0, and the unknown switch ends with 2.
        EXPECT_EQ(tavrin.exitCode(), c.status);
        const QByteArray out = tavrin.readAllStandardOutput();
        const QByteArray err = tavrin.readAllStandardError();
        EXPECT_TRUE(out.startsWith(c.outStart)) << out.toStdString();
        EXPECT_TRUE(err.startsWith(c.errStart)) << err.toStdString();
        // An empty expected start would match anything, so it instead requires that stream to be
        // empty.
        if (!*c.outStart) {
            EXPECT_TRUE(out.isEmpty()) << out.toStdString();
        }
        if (!*c.errStart) {
            EXPECT_TRUE(err.isEmpty()) << err.toStdString();
        }
        // Nothing was saved: no settings anywhere.
        EXPECT_FALSE(QFileInfo::exists(path("config")));
        EXPECT_EQ(QFileInfo::exists(besideProgram), settingsBeside);
    }
}

// Only the display variables are removed here, since the check concerns what the usage text names,
// not where settings go.
TEST_F(TavrinProcessTest, HelpNamesEverySwitchAndTheEnvironmentThatMatters) {
    QProcess tavrin;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("DISPLAY");
    environment.remove("WAYLAND_DISPLAY");
    environment.remove("QT_QPA_PLATFORM");
    tavrin.setProcessEnvironment(environment);
    tavrin.start(QStringLiteral(TAVRIN_BINARY), {"--help"});
    ASSERT_TRUE(tavrin.waitForFinished(20000));
    const QString usage = QString::fromUtf8(tavrin.readAllStandardOutput());
    for (const char* word : {"--help", "-h", "--version", "COMPORTS_DIR", "LANG", "LC_ALL"})
        EXPECT_TRUE(usage.contains(QString::fromLatin1(word))) << word;
}
