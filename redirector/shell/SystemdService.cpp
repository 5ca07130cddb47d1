/*
 * Installs and removes the program as a systemd system service and reports start and stop to the
 * manager. fromEnvironment fills a Setup from the process environment. install picks the service's
 * environment, gets the unit text from SystemdUnit, writes it in one replacement, then runs
 * systemctl daemon-reload and enable, stopping at the first failure. uninstall runs disable,
 * removal and reload whatever each returns, and succeeds only when all three do. reportStarted and
 * reportStopping reach the manager only after serviceStart has connected the notifier, and every
 * systemctl call blocks until the process ends or times out.
 */
#include "redirector/shell/SystemdService.h"

#include "redirector/shell/SystemdUnit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>

namespace {

// ServiceName is only shown to the user; UnitName is both the file in the unit folder and the unit
// systemctl is told about.
const QString ServiceName = QStringLiteral("norvex");
const QString UnitName = QStringLiteral("norvex.service");
// Stopping the service waits for it to save its sessions; systemd itself gives up after 90 s.
constexpr int SystemctlTimeoutMs = 120'000;

} // namespace

SystemdService::SystemdService(Setup setup) : m_setup(std::move(setup)) {}

// An unset or empty variable keeps the Setup default. Without displayReached, display and
// xauthority stay empty, so install falls back to the offscreen platform.
SystemdService::Setup SystemdService::fromEnvironment(const QString& programPath,
                                                      bool displayReached) {
    Setup setup;
    setup.programPath = programPath;
    if (const QString folder = qEnvironmentVariable("NORVEX_UNIT_DIR"); !folder.isEmpty())
        setup.unitFolder = folder;
    if (const QString command = qEnvironmentVariable("NORVEX_SYSTEMCTL"); !command.isEmpty())
        setup.systemctl = command;
    if (displayReached) {
        setup.display = qEnvironmentVariable("DISPLAY");
        setup.xauthority = qEnvironmentVariable("XAUTHORITY");
    }
    return setup;
}

QString SystemdService::displayName() const {
    return ServiceName;
}

QString SystemdService::unitPath() const {
    return QDir(m_setup.unitFolder).filePath(UnitName);
}

bool SystemdService::install() {
    SystemdUnit::Environment environment;
    // Example: with DISPLAY ":0" and no XAUTHORITY the unit gets QT_QPA_PLATFORM="xcb;offscreen"
    // and DISPLAY=":0" only; with interaction switched off it gets QT_QPA_PLATFORM="offscreen"
    // even when a display is known.
    if (m_interacts && !m_setup.display.isEmpty()) {
        // Back to no desktop when the display is not there, as at boot before anyone logs on.
        environment << qMakePair(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb;offscreen"))
                    << qMakePair(QStringLiteral("DISPLAY"), m_setup.display);
        if (!m_setup.xauthority.isEmpty())
            environment << qMakePair(QStringLiteral("XAUTHORITY"), m_setup.xauthority);
    } else {
        environment << qMakePair(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    }
    // SystemdUnit quotes every name and value itself and gives nothing when it refuses the path or
    // has no template text.
    const std::optional<QString> unit = SystemdUnit::text(m_setup.programPath, environment);
    if (!unit) {
        qWarning("systemd cannot start a program from %s: the path must be absolute, without "
                 "quotes, backslashes or control characters",
                 qPrintable(m_setup.programPath));
        return false;
    }
    // The && chain stops early: a failed reload leaves the unit written but not enabled, and
    // enable runs only after the manager has reread the folder.
    return writeUnit(*unit) && systemctl({QStringLiteral("daemon-reload")}) &&
           systemctl({QStringLiteral("enable"), UnitName});
}

bool SystemdService::uninstall() {
    // --now also stops a running service. The result is kept rather than returned at once, so the
    // file is still removed and the manager reloaded when the unit was never enabled.
    const bool disabled = systemctl({QStringLiteral("disable"), QStringLiteral("--now"), UnitName});
    const QFileInfo unit(unitPath());
    bool removed = true;
    // exists() follows a symlink and is false when its target is gone; checking isSymLink as well
    // removes such a dangling link.
    if (unit.exists() || unit.isSymLink()) {
        removed = QFile::remove(unit.filePath());
        if (!removed) qWarning("Cannot remove %s", qPrintable(unit.filePath()));
    }
    // Reloads after the removal so the manager drops the deleted unit.
    const bool reloaded = systemctl({QStringLiteral("daemon-reload")});
    return disabled && removed && reloaded;
}

void SystemdService::reportStarted() {
    m_notifier.notify("READY=1");
}

void SystemdService::reportStopping() {
    m_notifier.notify("STOPPING=1");
}

// QSaveFile writes to a temporary file and renames it on commit; when a step fails, the temporary
// file is discarded and any earlier unit stays untouched.
bool SystemdService::writeUnit(const QString& text) {
    // Whole or not at all: the manager may read the folder at any moment.
    QSaveFile file(unitPath());
    const QByteArray bytes = text.toUtf8();
    // A short write counts as a failure, just like a failed open or commit.
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return true;
    qWarning("Cannot write %s: %s", qPrintable(unitPath()), qPrintable(file.errorString()));
    return false;
}

// The command line is split with quoting rules, e.g. "systemctl --root=/tmp/x" runs systemctl with
// --root=/tmp/x before the given arguments. An empty command fails at once, without a warning.
bool SystemdService::systemctl(const QStringList& arguments) {
    QStringList command = QProcess::splitCommand(m_setup.systemctl);
    if (command.isEmpty()) return false;
    QProcess process;
    // What systemctl says (the links it made, why it failed) reaches the user as it is.
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    const QString program = command.takeFirst();
    process.start(program, command + arguments);
    if (!process.waitForStarted()) {
        qWarning("Cannot run %s: %s", qPrintable(m_setup.systemctl),
                 qPrintable(process.errorString()));
        return false;
    }
    // After a timeout the process is killed and waited for again, so it has ended before QProcess
    // goes out of scope.
    if (!process.waitForFinished(SystemctlTimeoutMs)) {
        process.kill();
        process.waitForFinished();
        qWarning("%s %s did not finish", qPrintable(m_setup.systemctl),
                 qPrintable(arguments.join(u' ')));
        return false;
    }
    // A crash counts as failure even when the reported exit code is 0.
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}
