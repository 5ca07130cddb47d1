/*
 * Handles a command-line run from start to exit status. The switches are read before any
 * application object exists, and a switch fault ends with status 2. Otherwise the file is read and
 * parsed, the report file is opened, and the parsed steps go to a SequenceRunner over a
 * BenchSequenceTransport. Each finished step is printed and added to the report. When the runner
 * finishes, a timer polls until the transport has no unsent bytes or the drain time runs out, and
 * then the event loop quits. Last come the report and the summary.
 */
#include "bench/automation/SequenceCommandLine.h"

#include "bench/automation/BenchSequenceTransport.h"
#include "bench/automation/SequenceExpectation.h"
#include "bench/automation/SequenceJUnitReport.h"
#include "bench/automation/SequenceParser.h"
#include "bench/automation/SequenceRunner.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Bytes still on their way when the last step ended get this long to go out.
constexpr int DrainMs = 2000;
// How often the drain checks the transport's unsent bytes.
constexpr int DrainPollMs = 10;

struct RunSwitches {
    QString file;
    QString report;
    std::string fault;
};

// Scans every argument and takes only --run and --junit, each with the next argument as its file;
// a later one of the same switch wins, and other arguments are left alone. Nothing comes back when
// neither switch appears. For example, "--junit r.xml" alone gives the fault "--junit needs
// --run".
std::optional<RunSwitches> runSwitches(int argc, char** argv) {
    RunSwitches switches;
    bool wanted = false;
    for (int i = 1; i < argc; ++i) {
        const bool run = std::strcmp(argv[i], "--run") == 0;
        const bool junit = std::strcmp(argv[i], "--junit") == 0;
        if (!run && !junit) continue;
        wanted = true;
        // A switch given as the last argument has no file name: scanning stops with a fault.
        if (i + 1 == argc) {
            switches.fault = std::string(argv[i]) + " needs a file name";
            break;
        }
        (run ? switches.file : switches.report) = QFile::decodeName(argv[++i]);
    }
    if (!wanted) return std::nullopt;
    // An earlier fault, such as a missing file name, is kept in place of this one.
    if (switches.fault.empty() && switches.file.isEmpty()) switches.fault = "--junit needs --run";
    return switches;
}

void printLine(std::FILE* to, const std::string& line) {
    std::fputs(line.c_str(), to);
    std::fputc('\n', to);
    std::fflush(to); // a CI log shows each step as it ends
}

int fail(const std::string& reason) {
    printLine(stderr, "tavrin: " + reason);
    return 2;
}

} // namespace

std::optional<int> runSequenceCommandLine(int& argc, char** argv) {
    const std::optional<RunSwitches> switches = runSwitches(argc, argv);
    if (!switches) return std::nullopt;
    if (!switches->fault.empty()) return fail(switches->fault);

    // The application object is made only after the switches have been checked; the runner's
    // signals and the timers need its event loop.
    QCoreApplication app(argc, argv);
    const std::string fileName = switches->file.toStdString();
    QFile file(switches->file);
    if (!file.open(QIODevice::ReadOnly))
        return fail("cannot read " + fileName + ": " + file.errorString().toStdString());
    const QByteArray text = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return fail("cannot read " + fileName + ": " + file.errorString().toStdString());

    const SequenceParseResult parsed =
        SequenceParser(&SequenceExpectation::patternFault).parse(text.toStdString());
    if (!parsed.ok()) {
        printLine(stderr, SequenceParser::describe(parsed, fileName));
        return 2;
    }

    // The QFile exists even without --junit, but it is opened only when a report was asked for.
    // Opening it before the run means a path that cannot be written fails before any step runs.
    QFile reportFile(switches->report);
    if (!switches->report.isEmpty() && !reportFile.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return fail("cannot write " + switches->report.toStdString() + ": " +
                    reportFile.errorString().toStdString());
    SequenceJUnitReport report(QFileInfo(switches->file).fileName());

    BenchSequenceTransport transport;
    SequenceRunner runner(transport);
    QObject::connect(&runner, &SequenceRunner::stepFinished, [&](const SequenceStepResult& result) {
        printLine(stdout, result.line());
        report.add(result);
    });
    QTimer drain;
    QDeadlineTimer drainDeadline;
    // Polls every DrainMs/DrainPollMs tick and quits once nothing is left unsent or the 2000 ms
    // since the last step have passed.
    QObject::connect(&drain, &QTimer::timeout, [&] {
        if (transport.unsentBytes() == 0 || drainDeadline.hasExpired()) app.quit();
    });
    QObject::connect(&runner, &SequenceRunner::finished, [&] {
        // The deadline starts when the runner finishes, so the drain time counts from the last
        // step.
        drainDeadline.setRemainingTime(DrainMs);
        drain.start(DrainPollMs);
    });
    runner.start(parsed.steps);
    // Returns only when the drain timer calls quit.
    app.exec();

    if (reportFile.isOpen() && (!report.write(reportFile) || !reportFile.flush()))
        return fail("cannot write " + switches->report.toStdString() + ": " +
                    reportFile.errorString().toStdString());
    printLine(stdout, std::to_string(runner.passedCount()) + " passed, " +
                          std::to_string(runner.failedCount()) + " failed");
    return runner.failedCount() == 0 ? 0 : 1;
}
