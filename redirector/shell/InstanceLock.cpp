/*
 * Keeps a second copy of the program from running by taking an exclusive flock on a file. The lock
 * lasts as long as the descriptor stays open, and it goes with the destructor's close or with the
 * end of the process.
 */
#include "redirector/shell/InstanceLock.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

InstanceLock::InstanceLock(QString path) : m_path(std::move(path)) {}

InstanceLock::~InstanceLock() {
    if (m_fd >= 0) ::close(m_fd);
}

bool InstanceLock::acquire() {
    if (m_fd >= 0) return true;
    const int fd =
        ::open(QFile::encodeName(m_path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // A lock file that cannot be opened is treated as not held by anyone else.
    if (fd < 0) return true;
    int result;
    // A call cut short by a signal is retried.
    do {
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result == 0) {
        m_fd = fd;
        return true;
    }
    // Only EWOULDBLOCK means another holder; any other failure lets this instance run.
    const bool heldElsewhere = errno == EWOULDBLOCK;
    ::close(fd);
    return !heldElsewhere;
}

// Uses XDG_RUNTIME_DIR when it exists, otherwise the temp folder with the user id in the file
// name, so each user gets a separate lock.
QString InstanceLock::defaultPath(const QString& program) {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir(runtime).exists())
        return QDir(runtime).filePath(program + QStringLiteral(".lock"));
    return QDir(QDir::tempPath())
        .filePath(QStringLiteral("%1-%2.lock").arg(program).arg(::getuid()));
}
