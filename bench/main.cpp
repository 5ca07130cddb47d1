#include "bench/automation/SequenceCommandLine.h"
#include "bench/shell/BenchUsage.h"
#include "bench/shell/Unitnet.h"
#include "platform/ProgramDocument.h"
#include "platform/ProgramFolder.h"
#include "platform/QtPrompts.h"
#include "platform/QtShell.h"

#include <QApplication>
#include <QDir>

#include <optional>

int main(int argc, char** argv) {
    // Help and version need no display: they are answered before anything starts.
    if (const std::optional<int> status =
            answerCommonSwitches(programArguments(argc, argv), benchUsage()))
        return *status;
    // A sequence run needs no window either.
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
    QApplication::setWindowIcon(window.windowIcon()); // for its dialogs too
    window.show();
    return app.exec();
}
