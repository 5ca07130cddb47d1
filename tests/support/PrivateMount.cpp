/*
 * Moves the process into a mount namespace of its own during static initialization and provides
 * mount helpers for use inside it. The result of that step stays in NamespaceError, which
 * mountTmpfs checks first, so without root it returns the reason instead of mounting.
 */
#include "tests/support/PrivateMount.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <sched.h>
#include <sys/mount.h>

namespace {

QString enterPrivateMountNamespace() {
    // unshare refuses a process whose threads share its file-system context, hence before main.
    if (::unshare(CLONE_NEWNS) != 0)
        return QStringLiteral("no mount namespace of its own: %1").arg(std::strerror(errno));
    // Making every mount private stops the tmpfs mounts made later from propagating to the host's
    // namespace.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return QStringLiteral("mounts cannot be made private: %1").arg(std::strerror(errno));
    return {};
}

const QString NamespaceError = enterPrivateMountNamespace();

} // namespace

QString privateMountsUnavailable() {
    return NamespaceError;
}

QString mountTmpfs(const QString& folder, int sizeKiB) {
    if (!NamespaceError.isEmpty()) return NamespaceError;
    // For sizeKiB 256 this gives "size=256k,mode=0700".
    const QByteArray options = "size=" + QByteArray::number(sizeKiB) + "k,mode=0700";
    if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, options.constData()) !=
        0)
        return QStringLiteral("tmpfs not mounted: %1").arg(std::strerror(errno));
    return {};
}

bool remountReadOnly(const QString& folder, bool readOnly) {
    const unsigned long flags = MS_REMOUNT | (readOnly ? MS_RDONLY : 0);
    return ::mount(nullptr, QFile::encodeName(folder).constData(), nullptr, flags, nullptr) == 0;
}

void unmount(const QString& folder) {
    ::umount2(QFile::encodeName(folder).constData(), MNT_DETACH);
}
