/*
 * Starts one detached program at a time and tracks it through a Linux process descriptor rather
 * than its pid. isRunning() polls that descriptor without waiting and closes it once it reports
 * the end. start() refuses while it still reports a running instance.
 */
#include "redirector/session/ExternalProgram.h"

#include <QProcess>
#include <QStringList>

#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// A descriptor that becomes readable when the process ends; -1 when it has ended already.
int openProcess(qint64 pid) {
    return static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0));
}

} // namespace

ExternalProgram::~ExternalProgram() {
    forget();
}

void ExternalProgram::forget() {
    if (m_processFd >= 0) ::close(m_processFd);
    m_processFd = -1;
}

bool ExternalProgram::isRunning() {
    if (m_processFd < 0) return false;
    pollfd ended{m_processFd, POLLIN, 0};
    // No ready descriptor with a zero timeout means the process has not ended; readiness or a poll
    // error both count as ended.
    if (::poll(&ended, 1, 0) == 0) return true;
    forget();
    return false;
}

bool ExternalProgram::start(const QString& commandLine) {
    if (isRunning()) return false;
    QStringList arguments = QProcess::splitCommand(commandLine);
    if (arguments.isEmpty()) return false;
    const QString program = arguments.takeFirst();
    qint64 pid = 0;
    if (!QProcess::startDetached(program, arguments, QString(), &pid)) return false;
    // If the process has already ended, the descriptor is -1 and the next start is not blocked.
    m_processFd = openProcess(pid);
    return true;
}
