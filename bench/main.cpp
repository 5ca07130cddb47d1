#include "bench/automation/SequenceCommandLine.h"
#include "bench/shell/Unitnet.h"
#include "platform/ProgramDocument.h"
#include "platform/ProgramFolder.h"
#include "platform/QtPrompts.h"
#include "platform/QtShell.h"

#include <QApplication>
#include <QDir>

#include <optional>

int main(int argc, char** argv) {
    // A sequence run needs no window, so it is decided before any display is asked for.
    if (const std::optional<int> status = runSequenceCommandLine(argc, argv)) return *status;
    QApplication app(argc, argv);
    const QString program = QStringLiteral("tavrin");
    QApplication::setApplicationName(program);
    // Ties the windows to the installed menu entry, whose icon the desktop then shows.
    QGuiApplication::setDesktopFileName(program);
    QtPrompts prompts;
    QtShell shell;
    const QString guide =
        programDocument(program, QStringLiteral("tavrin.md"), QStringLiteral(BENCH_GUIDE_PATH));
    const QString settings =
        QDir(ProgramFolder::path(program)).filePath(QStringLiteral("tavrin.cfg"));
    TFormNet window({prompts, shell, guide, settings});
    window.show();
    return app.exec();
}
