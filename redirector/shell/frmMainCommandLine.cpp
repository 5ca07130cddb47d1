// The command line's step of the start-up: the service switches, or the session file to load
// and whether it can be.
#include "redirector/shell/frmMain.h"

#include "platform/Prompts.h"
#include "redirector/shell/ServiceControl.h"
#include "redirector/shell/SessionFileProblem.h"
#include "redirector/tools/ProgramTitle.h"
#include "redirector/tools/StringTable.h"

#include <QDir>

// Returns an empty name when there is no command line, so the default session file is used.
// Returns no value after a service switch, which ends the program. Returns a full path otherwise.
// The switch is trimmed and upper-cased before it is compared, so " -i" matches "/I", but the path
// is built from the untrimmed text.
std::optional<QString> frmMain::handleCommandLine() {
    const QString& commandLine = m_services.commandLine;
    if (commandLine.isEmpty()) return QString();
    const QString word = commandLine.trimmed().toUpper();
    ServiceControl& service = m_services.service;
    if (word == u"-IH" || word == u"/IH") {
        // Desktop interaction is turned off before installing. A successful install then shows no
        // message; only a failure is reported.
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
            // A failed uninstall sets exit code 1, but its message carries no error icon.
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
    // The text is the service's display name, a space, then the string-table entry, for example
    // the name followed by string 5061 after an install.
    m_services.prompts.messageBox(
        this, m_services.service.displayName() + u' ' + LoadResString(stringNumber), ProgramTitle,
        Prompts::MbOk | icon);
}

bool frmMain::canLoad(const QString& fileName, bool mustExist, const QString& consequence) {
    // An empty problem means the file can be loaded; mustExist is passed on, so a missing default
    // file need not count as a problem.
    const QString problem = sessionFileProblem(fileName, mustExist);
    if (problem.isEmpty()) return true;
    m_services.prompts.messageBox(this,
                                  QStringLiteral("The session file %1 cannot be loaded: %2. %3")
                                      .arg(fileName, problem, consequence),
                                  ProgramTitle, Prompts::MbOk | Prompts::MbIconError);
    return false;
}

std::optional<QString> frmMain::loadableSessionFile(const QString& named) {
    // Without a display nobody would see what was loaded instead: the program ends, and the
    // service manager shows why.
    const bool ends = m_services.withoutDisplay;
    const QString nothingLoaded = QStringLiteral("Nothing is loaded or saved.");
    // With a display, a named file that fails falls back to the default file. A default file that
    // fails is still returned as the empty name, since it stays untouched until sessions change.
    // Without a display, either failure returns no value.
    if (!named.isEmpty()) {
        if (canLoad(named, true,
                    ends ? nothingLoaded
                         : QStringLiteral("The default session file is loaded instead.")))
            return named;
        if (ends) return std::nullopt;
    }
    if (!canLoad(defaultSessionFile(), false,
                 ends ? nothingLoaded
                      : QStringLiteral("It stays as it is unless the sessions are changed.")) &&
        ends)
        return std::nullopt;
    return QString();
}
