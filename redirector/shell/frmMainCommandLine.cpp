// The command line's step of the start-up: the service switches, or the session file to load.
#include "redirector/shell/frmMain.h"

#include "platform/Prompts.h"
#include "redirector/shell/ServiceControl.h"
#include "redirector/tools/ProgramTitle.h"
#include "redirector/tools/StringTable.h"

#include <QDir>

std::optional<QString> frmMain::handleCommandLine() {
    const QString& commandLine = m_services.commandLine;
    if (commandLine.isEmpty()) return QString();
    const QString word = commandLine.trimmed().toUpper();
    ServiceControl& service = m_services.service;
    if (word == u"-IH" || word == u"/IH") {
        service.setDesktopInteraction(false);
        if (!service.install()) {
            tellAboutService(5062, Prompts::MbIconError);
            m_exitCode = 1;
        }
    } else if (word == u"-I" || word == u"/I") {
        if (service.install()) {
            tellAboutService(5061, 0);
        } else {
            tellAboutService(5062, Prompts::MbIconError);
            m_exitCode = 1;
        }
    } else if (word == u"-U" || word == u"/U") {
        if (service.uninstall()) {
            tellAboutService(5063, 0);
        } else {
            tellAboutService(5064, 0);
            m_exitCode = 1;
        }
    } else {
        // Anything else names a session file, as typed; relative to where the program started.
        return QDir(m_launchFolder).absoluteFilePath(commandLine);
    }
    return std::nullopt;
}

void frmMain::tellAboutService(int stringNumber, int icon) {
    m_services.prompts.messageBox(
        this, m_services.service.displayName() + u' ' + LoadResString(stringNumber), ProgramTitle,
        Prompts::MbOk | icon);
}
