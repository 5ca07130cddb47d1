#include "platform/HeadlessPrompts.h"
#include "platform/ProgramDocument.h"
#include "platform/ProgramFolder.h"
#include "platform/ProgramSwitches.h"
#include "platform/QtPrompts.h"
#include "platform/QtShell.h"
#include "redirector/monitor/StatusQuery.h"
#include "redirector/monitor/StatusSocket.h"
#include "redirector/monitor/StatusSocketPath.h"
#include "redirector/net/OwnCertificate.h"
#include "redirector/session/frmDocument.h"
#include "redirector/shell/InstanceLock.h"
#include "redirector/shell/NorvexUsage.h"
#include "redirector/shell/ProgramIcon.h"
#include "redirector/shell/QtTrayIcon.h"
#include "redirector/shell/StopSignals.h"
#include "redirector/shell/SystemdService.h"
#include "redirector/shell/frmMain.h"

#include <QApplication>

#include <algorithm>
#include <cstdio>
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

// `norvex --status [--json] [--service]`: asks the running copy and prints its answer. 3 when
// no copy runs, 2 for a switch that does not belong here.
int printStatus(const std::vector<std::string>& arguments) {
    bool json = false;
    bool service = false;
    for (const std::string& argument : arguments) {
        if (argument == "--json")
            json = true;
        else if (argument == "--service")
            service = true;
        else if (argument != "--status") {
            std::fprintf(stderr, "norvex: --status does not go with \"%s\"\n", argument.c_str());
            return 2;
        }
    }
    const StatusAnswer answer =
        queryStatus(statusSocketPath(service), json ? "status json" : "status");
    if (answer.status == 3) {
        std::fprintf(stderr, "norvex: no running copy answers (%s)\n", answer.error.c_str());
        return 3;
    }
    if (answer.status != 0 || answer.text.rfind("error:", 0) == 0) {
        std::fprintf(stderr, "norvex: %s",
                     answer.status != 0 ? (answer.error + '\n').c_str() : answer.text.c_str());
        return 1;
    }
    std::fputs(answer.text.c_str(), stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // Help, version and a mistyped switch are answered before anything is loaded or shown.
    if (const std::optional<int> status =
            answerCommonSwitches(programArguments(argc, argv), norvexUsage()))
        return *status;
    const std::vector<std::string> arguments = programArguments(argc, argv);
    if (std::find(arguments.begin(), arguments.end(), "--status") != arguments.end())
        return printStatus(arguments);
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
    StatusSocket status([&window] {
        std::vector<SessionStatus> sessions;
        const QList<frmDocument*> open = window.sessions();
        for (int i = 0; i < open.size(); ++i)
            sessions.push_back(open[i]->statusReport(i + 1));
        return sessions;
    });
    // Without it the program runs on; only --status cannot reach it.
    if (!status.listen(QString::fromStdString(statusSocketToServe())) &&
        !status.errorText().isEmpty())
        std::fprintf(stderr, "norvex: no status socket: %s\n", qPrintable(status.errorText()));
    // A stop request closes the window as the user would: the sessions are saved first.
    QObject::connect(&stopSignals, &StopSignals::received, &window, &QWidget::close);
    QObject::connect(
        &window, &frmMain::finished, &app, [&window] { QCoreApplication::exit(window.exitCode()); },
        Qt::QueuedConnection);
    return app.exec();
}
