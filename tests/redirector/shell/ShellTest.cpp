/*
 * Gives each shell test its own sandbox and a main window wired to test doubles. SetUp saves the
 * working folder and XDG_CONFIG_HOME, points that variable into the temporary folder, makes the
 * program and unit folders, resets the shared GlobalSettings, writes a logging systemctl script
 * and builds the SystemdService from serviceSetup. TearDown restores both before the base class
 * tears down. makeWindow passes the scripted prompts, shell, tray and that service to a new
 * frmMain, and startWindow also runs its start-up at once. takeSystemctlCalls and
 * makeSystemctlFail read and steer the script through files beside it.
 */
#include "tests/redirector/shell/ShellTest.h"

#include "redirector/tools/GlobalSettings.h"

#include <QDir>
#include <QFile>

void ShellTest::SetUp() {
    PortFolderTest::SetUp();
    m_savedFolder = QDir::currentPath();
    // Both whether it is set and its value are kept, so TearDown can unset it again rather than
    // leave it set to an empty value.
    m_hadConfigHome = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    m_savedConfigHome = qgetenv("XDG_CONFIG_HOME");
    // The autostart entry is written under this variable, so pointing it at the temporary folder
    // keeps tests away from the user's real configuration.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(path(QStringLiteral("config"))));
    ASSERT_TRUE(QDir().mkpath(programFolder()));
    m_helpPath = path(QStringLiteral("program/docs/norvex.md"));
    // The settings object is shared by the whole process, so a value left by an earlier test, such
    // as PacketSize, would otherwise carry over.
    GlobalSettings::shared() = GlobalSettings();
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("units"))));
    const QString systemctl = path(QStringLiteral("systemctl"));
    // The script's last test is its exit status: with a file fail-enable beside it, "systemctl
    // enable x" is logged and then exits non-zero.
    writeFile(systemctl, "#!/bin/sh\n"
                         "here=$(dirname \"$0\")\n"
                         "echo \"$*\" >> \"$here/systemctl.log\"\n"
                         "[ ! -e \"$here/fail-$1\" ]\n");
    ASSERT_TRUE(
        QFile::setPermissions(systemctl, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // Built last, because serviceSetup names the units folder and the script made above.
    m_service = std::make_unique<SystemdService>(serviceSetup());
}

SystemdService::Setup ShellTest::serviceSetup() const {
    SystemdService::Setup setup;
    setup.programPath = QString::fromLatin1(ProgramPath);
    setup.unitFolder = path(QStringLiteral("units"));
    setup.systemctl = path(QStringLiteral("systemctl"));
    return setup;
}

QStringList ShellTest::takeSystemctlCalls() const {
    const QString log = path(QStringLiteral("systemctl.log"));
    const QString calls = QString::fromUtf8(readFile(log));
    // Removing the log makes the next call return only calls made after this one; with no log,
    // readFile gives empty bytes and the list is empty.
    QFile::remove(log);
    return calls.split(u'\n', Qt::SkipEmptyParts);
}

void ShellTest::makeSystemctlFail(const QString& command) const {
    // An empty file is enough, since the script only checks whether the file exists.
    writeFile(path(QStringLiteral("fail-") + command), {});
}

void ShellTest::TearDown() {
    // The start-up moves into the program folder, which goes with the test.
    QDir::setCurrent(m_savedFolder);
    if (m_hadConfigHome)
        qputenv("XDG_CONFIG_HOME", m_savedConfigHome);
    else
        qunsetenv("XDG_CONFIG_HOME");
    PortFolderTest::TearDown();
}

std::unique_ptr<frmMain> ShellTest::makeWindow(const QString& commandLine) {
    return std::make_unique<frmMain>(
        RedirectorServices{m_prompts, m_shell, m_tray, *m_service, programFolder(),
                           QString::fromLatin1(ProgramPath), m_helpPath, lockPath(), commandLine});
}

std::unique_ptr<frmMain> ShellTest::startWindow(const QString& commandLine) {
    std::unique_ptr<frmMain> window = makeWindow(commandLine);
    // Calls the timer's slot directly instead of waiting the one second for Timer1 to fire.
    window->Timer1_Timer();
    return window;
}

void ShellTest::writeFile(const QString& file, const QByteArray& text) const {
    QFile out(file);
    // A fatal assertion here returns only from this helper; the test carries on unless it checks
    // for the failure.
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    ASSERT_EQ(out.write(text), text.size());
}

QByteArray ShellTest::readFile(const QString& file) const {
    QFile in(file);
    // A missing or unreadable file reads as an empty array, not as a failure.
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}
