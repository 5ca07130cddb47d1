/*
 * Starts a private dbus-daemon and then, on its bus, an avahi-daemon limited to loopback, so a
 * test can browse services without touching the host's daemons. The constructor checks for the
 * tools and for root, writes both configuration files into the folder, and points
 * DBUS_SYSTEM_BUS_ADDRESS at the private socket. It then starts the bus and, after it, Avahi. The
 * first failure stores its reason in m_whyNot and ends the sequence. start() waits for each
 * daemon's readiness text, and the destructor stops Avahi before the bus and restores the
 * variable.
 */
#include "tests/support/PrivateAvahiDaemon.h"

#include "tests/support/TestWait.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <unistd.h>

namespace {

// Milliseconds each daemon gets to report that it is ready, and that avahi-browse gets to finish.
constexpr int StartMs = 10000;

bool writeText(const QString& path, const QString& text) {
    QFile file(path);
    // Counts as written only when the file opened and every UTF-8 byte went out.
    return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) == text.toUtf8().size();
}

} // namespace

PrivateAvahiDaemon::PrivateAvahiDaemon(const QString& folder) : m_folder(folder) {
    // Checked first, so a missing tool becomes a plain skip reason instead of an obscure start
    // failure.
    for (const char* program : {"dbus-daemon", "avahi-daemon", "avahi-browse", "unshare"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty()) {
            m_whyNot = QStringLiteral("%1 is not installed").arg(QString::fromLatin1(program));
            return;
        }
    // unshare -m and the bind mount over /run below both need root.
    if (::geteuid() != 0) {
        m_whyNot = QStringLiteral("avahi-daemon needs root for a run-time folder of its own");
        return;
    }
    const QString socket = folder + QStringLiteral("/bus");
    const QString busConfig = folder + QStringLiteral("/bus.conf");
    const QString avahiConfig = folder + QStringLiteral("/avahi-daemon.conf");
    // Made in advance so the daemon finds its run-time directory under the bound /run.
    QDir(folder).mkpath(QStringLiteral("run/avahi-daemon"));
    // Everyone may own and call anything: the bus is this test's alone.
    const bool written =
        writeText(busConfig,
                  QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus "
                                 "Configuration 1.0//EN\" "
                                 "\"http://www.freedesktop.org/standards/dbus/1.0/"
                                 "busconfig.dtd\">\n<busconfig><type>system</type>"
                                 "<listen>unix:path=%1</listen><auth>EXTERNAL</auth>"
                                 "<policy context=\"default\"><allow user=\"*\"/>"
                                 "<allow own=\"*\"/><allow send_destination=\"*\"/>"
                                 "<allow receive_sender=\"*\"/></policy></busconfig>\n")
                      .arg(socket)) &&
        writeText(avahiConfig, QStringLiteral("[server]\nhost-name=norvex-test\n"
                                              "domain-name=local\nuse-ipv4=yes\nuse-ipv6=no\n"
                                              "allow-interfaces=lo\nenable-dbus=yes\n"
                                              "ratelimit-interval-usec=0\n[publish]\n"
                                              "publish-hinfo=no\npublish-workstation=no\n"));
    if (!written) {
        m_whyNot = QStringLiteral("cannot write the daemons' configuration in ") + folder;
        return;
    }
    // Whether the variable existed is kept apart from its value, so the destructor can tell an
    // unset variable from an empty one.
    m_hadAddress = qEnvironmentVariableIsSet("DBUS_SYSTEM_BUS_ADDRESS");
    m_savedAddress = qgetenv("DBUS_SYSTEM_BUS_ADDRESS");
    // Set before either daemon starts, so both processes and later clients inherit the private
    // address.
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", QStringLiteral("unix:path=%1").arg(socket).toUtf8());

    m_bus = std::make_unique<QProcess>();
    // --print-address prints the bus address once it listens, so "unix:path=" in the output marks
    // the bus ready; without the bus Avahi is not attempted.
    if (!start(*m_bus, QStringLiteral("dbus-daemon"),
               {QStringLiteral("--nofork"), QStringLiteral("--print-address"),
                QStringLiteral("--config-file=") + busConfig},
               "unix:path="))
        return;
    // /run of the daemon's own mount namespace is the test's folder, so its pid file and
    // socket land there.
    m_avahi = std::make_unique<QProcess>();
    // In sh -c, $0 is the argument after the script, here folder; exec replaces the shell, so
    // m_avahi is the daemon itself and terminate() reaches it. A failure needs no check because
    // start() already stored the reason.
    start(*m_avahi, QStringLiteral("unshare"),
          {QStringLiteral("-m"), QStringLiteral("sh"), QStringLiteral("-c"),
           QStringLiteral("mount --bind \"$0/run\" /run && exec avahi-daemon --no-drop-root "
                          "--no-chroot --no-rlimits -f \"$0/avahi-daemon.conf\""),
           folder},
          "Server startup complete");
}

PrivateAvahiDaemon::~PrivateAvahiDaemon() {
    // Avahi is stopped before the bus it uses; a null pointer means the constructor returned
    // before creating that process. Each process gets SIGTERM, then five seconds, then SIGKILL.
    for (QProcess* process : {m_avahi.get(), m_bus.get()}) {
        if (process == nullptr || process->state() == QProcess::NotRunning) continue;
        process->terminate();
        if (!process->waitForFinished(5000)) process->kill();
        process->waitForFinished(1000);
    }
    // Restored only after both daemons are gone.
    if (m_hadAddress)
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", m_savedAddress);
    else
        qunsetenv("DBUS_SYSTEM_BUS_ADDRESS");
}

bool PrivateAvahiDaemon::start(QProcess& process, const QString& program,
                               const QStringList& arguments, const QByteArray& readyText) {
    // Output is accumulated across polls because the readiness text may arrive split over several
    // reads.
    QByteArray output;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    const bool ready = waitUntil(
        [&] {
            output += process.readAll();
            return output.contains(readyText) || process.state() == QProcess::NotRunning;
        },
        StartMs);
    // ready is also true when the process exited, so the text is checked again.
    if (ready && output.contains(readyText)) return true;
    // The reason carries at most the last 300 bytes of the daemon's merged output.
    m_whyNot = program + QStringLiteral(" did not start here: ") +
               QString::fromLocal8Bit(output.trimmed().right(300));
    return false;
}

QStringList PrivateAvahiDaemon::browse(const QString& type) const {
    QProcess browser;
    // -r resolves each service, -p prints parsable lines, and -t ends once the current entries are
    // listed.
    browser.start(QStringLiteral("avahi-browse"), {QStringLiteral("-rpt"), type});
    QByteArray output;
    // The session answering the daemon runs on this thread's loop: keep it turning.
    waitUntil(
        [&] {
            output += browser.readAllStandardOutput();
            return browser.state() == QProcess::NotRunning;
        },
        StartMs);
    // After StartMs the browser is killed; the final read collects what arrived in the meantime.
    if (browser.state() != QProcess::NotRunning) browser.kill();
    browser.waitForFinished(1000);
    output += browser.readAllStandardOutput();
    // One string per non-empty output line.
    return QString::fromUtf8(output).split(u'\n', Qt::SkipEmptyParts);
}
