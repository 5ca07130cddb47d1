/*
 * Gives a test a folder whose writes can be made to succeed, to fail for lack of space, or to fail
 * as read-only. The constructor tries to mount a private tmpfs at the folder, and whether that
 * worked (m_mounted) decides how set() reaches each state. On the mount, Full fills a filler file
 * until ENOSPC and ReadOnly remounts the folder read-only. Without the mount, only the folder's
 * owner permissions change. whyNot() decides beforehand which states are possible, and set()
 * checks it first.
 */
#include "tests/soak/SmallDisk.h"

#include "tests/support/PrivateMount.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

// File that takes up the tmpfs's space in the Full state; set() removes it on each change of state
// to give the space back.
constexpr char Filler[] = "filler";

bool isRoot() {
    return ::geteuid() == 0;
}

// Writes until the disk says it is full; true when it did.
bool fillUp(const QString& file) {
    const int fd = ::open(QFile::encodeName(file).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) return false;
    static const char block[4096] = {};
    // The loop stops at the first write that writes nothing or fails with anything but EINTR;
    // errno then holds the reason.
    ssize_t written;
    do {
        written = ::write(fd, block, sizeof block);
    } while (written > 0 || (written < 0 && errno == EINTR));
    // Read before the one-byte writes below can overwrite errno; any other error counts as a
    // failed fill.
    const bool full = errno == ENOSPC;
    // Smaller writes take the last partial block too.
    while (::write(fd, block, 1) == 1) {
    }
    ::close(fd);
    // The file stays behind, holding the space until set() removes it.
    return full;
}

} // namespace

// mount() needs an existing folder, hence mkpath; a failed mount leaves its reason in m_mountError
// and the folder plain.
SmallDisk::SmallDisk(const QString& folder, int sizeKiB) : m_folder(folder) {
    QDir().mkpath(m_folder);
    m_mountError = mountTmpfs(m_folder, sizeKiB);
    m_mounted = m_mountError.isEmpty();
}

// Without the mount, set(ReadOnly) may have left the folder unwritable, which would stop the test
// from deleting it; owner rwx restores it.
SmallDisk::~SmallDisk() {
    if (m_mounted)
        unmount(m_folder);
    else
        QFile::setPermissions(m_folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

bool SmallDisk::supports(State state) const {
    return whyNot(state).isEmpty();
}

QString SmallDisk::whyNot(State state) const {
    // Writable always works, and a mount gives every state; without one, Full is refused, and
    // ReadOnly by mode is refused only for root, who ignores the mode.
    if (state == State::Writable || m_mounted) return {};
    if (state == State::Full) return QStringLiteral("a full disk needs a tmpfs: ") + m_mountError;
    if (isRoot()) return QStringLiteral("root writes into read-only folders, and ") + m_mountError;
    return {};
}

bool SmallDisk::set(State state) {
    if (!supports(state)) return false;
    if (m_mounted) {
        // Back to writable first, so that the filler can go or be written.
        if (m_state == State::ReadOnly && !remountReadOnly(m_folder, false)) return false;
        // A missing filler is simply not removed, so every state starts from an empty disk.
        QFile::remove(path(QString::fromLatin1(Filler)));
        if (state == State::Full) {
            // For example, the default 256 KiB tmpfs takes roughly 64 blocks of 4 KiB before
            // ENOSPC.
            if (!fillUp(path(QString::fromLatin1(Filler)))) return false;
        } else if (state == State::ReadOnly && !remountReadOnly(m_folder, true)) {
            return false;
        }
    } else {
        // Full cannot reach here because supports() refused it, so only ReadOnly drops the owner's
        // write bit.
        const QFile::Permissions writable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
        if (!QFile::setPermissions(
                m_folder, state == State::ReadOnly ? QFile::ReadOwner | QFile::ExeOwner : writable))
            return false;
    }
    // Updated only on success; the next set() reads it to know whether a remount to writable must
    // come first.
    m_state = state;
    return true;
}

QString SmallDisk::path(const QString& name) const {
    return QDir(m_folder).filePath(name);
}
