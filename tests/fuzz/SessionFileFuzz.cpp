// The redirector's session file loader on any file content: it never fails, it opens at least
// one session and at most one per COM port, and what it loaded saves to a file that loads and
// saves again to the very same bytes.

#include "platform/ScriptedPrompts.h"
#include "platform/ScriptedShell.h"
#include "redirector/shell/QtTrayIcon.h"
#include "redirector/shell/SystemdService.h"
#include "redirector/shell/frmMain.h"
#include "redirector/tools/GlobalSettings.h"
#include "tests/fuzz/FuzzSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QTimer>

#include <cstdlib>

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

// Answers the warnings about values out of range; forgets them after each load.
ScriptedPrompts& fuzzPrompts() {
    static ScriptedPrompts prompts;
    return prompts;
}

frmMain& mainWindow() {
    static ScriptedShell shell;
    static QtTrayIcon tray;
    // Never installed here: its unit folder and command point into the fuzz folder.
    static SystemdService service({fuzzFolder() + QStringLiteral("/program/norvex"),
                                   fuzzFolder() + QStringLiteral("/units"),
                                   fuzzFolder() + QStringLiteral("/no-systemctl"), QString(),
                                   QString()});
    static frmMain* window = [] {
        const QString folder = fuzzFolder();
        QDir(folder).mkpath(QStringLiteral("program"));
        QDir(folder).mkpath(QStringLiteral("comports"));
        qputenv("COMPORTS_DIR", QFile::encodeName(folder + QStringLiteral("/comports")));
        auto* made = new frmMain(RedirectorServices{
            fuzzPrompts(), shell, tray, service, folder + QStringLiteral("/program"),
            folder + QStringLiteral("/program/norvex"), folder + QStringLiteral("/norvex.md"),
            folder + QStringLiteral("/norvex.lock"), QString()});
        made->Timer1->stop(); // no start-up: only the file is under test
        return made;
    }();
    return *window;
}

// Loads the file, then lets the closed sessions of the previous load go.
void load(frmMain& window, const QString& path) {
    GlobalSettings::shared() = GlobalSettings();
    window.getprofilesettings(path);
    fuzzPrompts().clear();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QByteArray saved(frmMain& window, const QString& path) {
    QFile::remove(path);
    check(window.writeprofilesettings(path));
    QFile file(path);
    check(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    startFuzzApplication();
    frmMain& window = mainWindow();
    static const QString input = fuzzFolder() + QStringLiteral("/input.vmr");
    static const QString first = fuzzFolder() + QStringLiteral("/first.vmr");
    static const QString second = fuzzFolder() + QStringLiteral("/second.vmr");
    check(writeFuzzFile(input, bytesOf(data, size)));

    load(window, input);
    const qsizetype sessions = window.sessions().size();
    check(sessions >= 1 && sessions <= 256);
    const QByteArray firstSave = saved(window, first);
    load(window, first);
    check(window.sessions().size() == sessions);
    check(saved(window, second) == firstSave);
    return 0;
}
