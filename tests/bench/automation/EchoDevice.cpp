/*
 * Starts the Python device with its mode arguments and waits for its first output line, which
 * marks it ready. Ending it closes its input and waits for it to exit.
 */
#include "tests/bench/automation/EchoDevice.h"

#include <QDeadlineTimer>
#include <QStandardPaths>

EchoDevice::EchoDevice(const QStringList& arguments) {
    m_process.setProgram(python());
    m_process.setArguments(QStringList{QStringLiteral(ECHO_DEVICE_SCRIPT)} + arguments);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start();
    // Waits up to 5 s for the process, then up to 10 s in all for a full line, since output can
    // arrive in pieces; with no line m_readyLine stays empty and isReady is false.
    if (!m_process.waitForStarted(5000)) return;
    const QDeadlineTimer deadline(10000);
    while (!m_process.canReadLine() && !deadline.hasExpired())
        m_process.waitForReadyRead(static_cast<int>(deadline.remainingTime()));
    if (m_process.canReadLine()) m_readyLine = QString::fromUtf8(m_process.readLine()).trimmed();
}

EchoDevice::~EchoDevice() {
    // The device ends when its input closes.
    m_process.closeWriteChannel();
    // Kills it only when it has not exited 5 s after its input closed.
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

// Searches the PATH for python3 and gives an empty string when it is not found.
QString EchoDevice::python() {
    return QStandardPaths::findExecutable(QStringLiteral("python3"));
}
