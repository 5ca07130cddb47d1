#include "platform/ProgramFolder.h"
#include "platform/QtPrompts.h"
#include "platform/QtShell.h"
#include "redirector/shell/InstanceLock.h"
#include "redirector/shell/ProgramIcon.h"
#include "redirector/shell/QtTrayIcon.h"
#include "redirector/shell/frmMain.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

namespace {

const QString Program = QStringLiteral("norvex");

// The help page: installed beside the program, else the one in the source tree.
QString helpPath() {
    const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath("docs/norvex.md");
    return QFileInfo::exists(beside) ? beside : QStringLiteral(NORVEX_HELP_PATH);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(Program);
    QApplication::setWindowIcon(programIcon());
    // The window may hide in the tray: the program ends when the main window has closed.
    QApplication::setQuitOnLastWindowClosed(false);
    QtPrompts prompts;
    QtShell shell;
    QtTrayIcon tray;
    frmMain window({prompts, shell, tray, ProgramFolder::path(Program),
                    QCoreApplication::applicationFilePath(), helpPath(),
                    InstanceLock::defaultPath(Program), app.arguments().mid(1).join(u' ')});
    QObject::connect(&window, &frmMain::finished, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    return app.exec();
}
