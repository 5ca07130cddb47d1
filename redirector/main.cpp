#include "platform/HeadlessPrompts.h"
#include "platform/ProgramDocument.h"
#include "platform/ProgramFolder.h"
#include "platform/ProgramSwitches.h"
#include "platform/QtPrompts.h"
#include "platform/QtShell.h"
#include "redirector/net/OwnCertificate.h"
#include "redirector/shell/InstanceLock.h"
#include "redirector/shell/NorvexUsage.h"
#include "redirector/shell/ProgramIcon.h"
#include "redirector/shell/QtTrayIcon.h"
#include "redirector/shell/StopSignals.h"
#include "redirector/shell/SystemdService.h"
#include "redirector/shell/frmMain.h"

#include <QApplication>

#include <cstring>

namespace {

const QString Program = QStringLiteral("norvex");

// With no display at all (a service, a login over ssh) the program still runs, drawn off
// screen, rather than failing at its first line.
void drawOffScreenWithoutDisplay() {
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) return;
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

bool displayReached() {
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

// Where default.vmr and errorlog.txt live: the state folder systemd gives the service
// (STATE_DIRECTORY, /var/lib/norvex), else the program folder.
QString programFolder() {
    const QString stateFolder = qEnvironmentVariable("STATE_DIRECTORY").section(u':', 0, 0);
    return stateFolder.isEmpty() ? ProgramFolder::path(Program) : stateFolder;
}

} // namespace

int main(int argc, char** argv) {
    // Help, version and a mistyped switch are answered before anything is loaded or shown.
    if (const std::optional<int> status =
            answerCommonSwitches(programArguments(argc, argv), norvexUsage()))
        return *status;
    if (argc == 2 && std::strcmp(argv[1], "--fingerprint") == 0) {
        QCoreApplication core(argc, argv); // no display needed to print it
        QCoreApplication::setApplicationName(Program);
        return printOwnFingerprint(programFolder());
    }
    drawOffScreenWithoutDisplay();
    QApplication app(argc, argv);
    QApplication::setApplicationName(Program);
    QGuiApplication::setDesktopFileName(Program);
    QApplication::setWindowIcon(programIcon());
    // The window may hide in the tray: the program ends when the main window has closed.
    QApplication::setQuitOnLastWindowClosed(false);
    const bool headless = !displayReached();
    QtPrompts desktopPrompts;
    HeadlessPrompts headlessPrompts; // nobody could answer a box: its text goes to stderr
    Prompts& prompts = headless ? static_cast<Prompts&>(headlessPrompts) : desktopPrompts;
    QtShell shell;
    QtTrayIcon tray;
    SystemdService service(
        SystemdService::fromEnvironment(QCoreApplication::applicationFilePath(), !headless));
    StopSignals stopSignals;
    frmMain window(
        {prompts, shell, tray, service, programFolder(), QCoreApplication::applicationFilePath(),
         programDocument(Program, QStringLiteral("norvex.md"), QStringLiteral(NORVEX_HELP_PATH)),
         InstanceLock::defaultPath(Program), app.arguments().mid(1).join(u' '), headless});
    // A stop request closes the window as the user would: the sessions are saved first.
    QObject::connect(&stopSignals, &StopSignals::received, &window, &QWidget::close);
    QObject::connect(
        &window, &frmMain::finished, &app, [&window] { QCoreApplication::exit(window.exitCode()); },
        Qt::QueuedConnection);
    return app.exec();
}
