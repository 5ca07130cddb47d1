// tavrin --run as CI runs it: a process of its own, with no display and no platform chosen.
#include "tests/bench/automation/EchoDevice.h"
#include "tests/bench/net/SocketTestSupport.h"
#include "tests/support/TempDir.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <poll.h>

namespace {

// exitCode stays -1 when the run crashed or never ended, which no expected code matches.
struct Outcome {
    int exitCode = -1;
    QString out;
    QString err;

    // Empty lines are skipped, so the trailing newline adds no line to the count.
    QStringList outLines() const { return out.split(u'\n', Qt::SkipEmptyParts); }
};

class TavrinRun : public TempDirTest {
protected:
    // Every test here is skipped without python3, including the one that starts no echo device.
    void SetUp() override {
        TempDirTest::SetUp();
        if (EchoDevice::python().isEmpty()) GTEST_SKIP() << "python3 is not installed";
    }

    // Writes the script into the temporary folder and returns its path; a failed open is reported,
    // but the path is still returned.
    QString script(const std::string& text, const QString& name = QStringLiteral("rig.seq")) {
        const QString file = path(name);
        QFile out(file);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(text.data(), static_cast<qint64>(text.size()));
        return file;
    }

    // Runs the program with the display variables removed, so it has no display. Home, config,
    // runtime and COMPORTS_DIR all point at the temporary folder, so the run sees only that folder
    // in their place.
    Outcome tavrin(const QStringList& arguments) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QString::fromLatin1(name));
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR", "COMPORTS_DIR"})
            env.insert(QString::fromLatin1(name), dir());
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(TAVRIN_PROGRAM), arguments);
        Outcome outcome;
        // A run still going after 60 s is killed, and the test fails with the empty outcome.
        if (!process.waitForFinished(60000)) {
            process.kill();
            process.waitForFinished(5000);
            ADD_FAILURE() << "tavrin did not end";
            return outcome;
        }
        // Output is read only once the process has ended.
        if (process.exitStatus() == QProcess::NormalExit) outcome.exitCode = process.exitCode();
        outcome.out = QString::fromUtf8(process.readAllStandardOutput());
        outcome.err = QString::fromUtf8(process.readAllStandardError());
        return outcome;
    }
};

// Three steps, tcp, send and expect, give three result lines and the summary. Only the start and
// end of the third line are checked, since the time between them varies.
TEST_F(TavrinRun, PassingRunEndsWithZeroAndTheSummaryLast) {
    EchoDevice tcp = EchoDevice::onTcp();
    ASSERT_TRUE(tcp.isReady());
    const Outcome outcome =
        tavrin({QStringLiteral("--run"), script("tcp 127.0.0.1:" + std::to_string(tcp.port()) +
                                                "\nsend \"ping\"\n" + "expect \"ping\" 5000\n")});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err.toStdString();
    const QStringList lines = outcome.outLines();
    ASSERT_EQ(lines.size(), 4) << outcome.out.toStdString();
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("PASS  "))) << lines[2].toStdString();
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral(" ms  expect \"ping\" 5000")));
    EXPECT_EQ(lines[3], QStringLiteral("3 passed, 0 failed"));
}

TEST_F(TavrinRun, FailedStepEndsWithOneAndTheJUnitReportShowsIt) {
    EchoDevice tcp = EchoDevice::onTcp();
    ASSERT_TRUE(tcp.isReady());
    const QString report = path(QStringLiteral("report.xml"));
    const Outcome outcome =
        tavrin({QStringLiteral("--run"),
                script("tcp 127.0.0.1:" + std::to_string(tcp.port()) +
                       "\nrepeat 2\n  send \"<&>\"\n  expect \"<&>\" 5000\nend\n"
                       "expect \"nope\" 200\nclose\n"),
                QStringLiteral("--junit"), report});
    EXPECT_EQ(outcome.exitCode, 1) << outcome.err.toStdString();
    const QStringList lines = outcome.outLines();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.last(), QStringLiteral("6 passed, 1 failed"));
    EXPECT_TRUE(outcome.out.contains(QStringLiteral("ms  expect \"nope\" 200: got nothing")))
        << outcome.out.toStdString();

    // Python's own XML reader, as CI tools read the report.
    QProcess reader;
    // Prints the suite's tests and failures counts, then each test case's name and PASS or FAIL.
    reader.start(EchoDevice::python(),
                 {QStringLiteral("-c"),
                  QStringLiteral(
                      "import sys, xml.etree.ElementTree as T\n"
                      "suite = T.parse(sys.argv[1]).getroot().find('testsuite')\n"
                      "print(suite.get('tests'), suite.get('failures'))\n"
                      "for case in suite.findall('testcase'):\n"
                      "    print(case.get('name'), '|', 'FAIL' if case.find('failure') is not None "
                      "else 'PASS')\n"),
                  report});
    ASSERT_TRUE(reader.waitForFinished(30000));
    EXPECT_EQ(QString::fromUtf8(reader.readAllStandardOutput()),
              QStringLiteral("7 1\n"
                             "line 1: tcp 127.0.0.1:%1 | PASS\n"
                             "line 3: send \"<&>\" | PASS\n"
                             "line 4: expect \"<&>\" 5000 | PASS\n"
                             "line 3: send \"<&>\" | PASS\n"
                             "line 4: expect \"<&>\" 5000 | PASS\n"
                             "line 6: expect \"nope\" 200 | FAIL\n"
                             "line 7: close | PASS\n")
                  .arg(tcp.port()));
}

// Each faulty command line must end with 2, with its reason on stderr and nothing on stdout, and
// none may connect to the listener that the scripts name.
TEST_F(TavrinRun, FileFaultsEndWithTwoBeforeAnythingOpens) {
    PlainSocket listener = PlainSocket::listener();
    const std::string target = "tcp 127.0.0.1:" + std::to_string(listener.localPort()) + "\n";
    struct Case {
        const char* name;
        QStringList arguments;
        QString stderrHolds;
    };
    const QString missing = path(QStringLiteral("missing.seq"));
    const Case cases[] = {
        {"syntax error",
         {QStringLiteral("--run"), script(target + "send \"a\"\n\nsend hex 0G\n")},
         QStringLiteral("rig.seq:4: not a hex byte: 0G")},
        {"unclosed repeat",
         {QStringLiteral("--run"),
          script(target + "repeat 2\nsend \"a\"\n", QStringLiteral("loop.seq"))},
         QStringLiteral("loop.seq:2: repeat without an end")},
        {"unreadable file", {QStringLiteral("--run"), missing}, missing},
        {"report that cannot be written",
         {QStringLiteral("--run"), script(target, QStringLiteral("fine.seq")),
          QStringLiteral("--junit"), path(QStringLiteral("no/such/folder/report.xml"))},
         QStringLiteral("cannot write")},
        {"run without a file", {QStringLiteral("--run")}, QStringLiteral("--run needs a file")},
    };
    for (const Case& c : cases) {
        const Outcome outcome = tavrin(c.arguments);
        EXPECT_EQ(outcome.exitCode, 2) << c.name;
        EXPECT_TRUE(outcome.err.contains(c.stderrHolds))
            << c.name << ": " << outcome.err.toStdString();
        EXPECT_TRUE(outcome.out.isEmpty()) << c.name << ": " << outcome.out.toStdString();
    }
    // Nobody connected to the peer the scripts named.
    pollfd waiting{listener.fd(), POLLIN, 0};
    // A poll with no wait returns 0 when no connection is pending on the listener.
    EXPECT_EQ(::poll(&waiting, 1, 0), 0);
}

} // namespace
