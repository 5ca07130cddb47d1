#pragma once

#include <QString>

// Tells a second copy of the program that one runs already: the first copy holds an exclusive
// lock (flock) on a file while it lives. The kernel drops the lock when the process ends, so a
// copy that crashed leaves nothing that needs cleaning. GUI thread only.
class InstanceLock {
public:
    explicit InstanceLock(QString path);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Takes the lock for as long as this object lives. False only when another copy holds it;
    // a lock file that cannot be made counts as free, since no other copy can hold it either.
    bool acquire();

    // $XDG_RUNTIME_DIR/<program>.lock; without a runtime folder, <program>-<uid>.lock in the
    // temporary folder, so that users do not share it.
    static QString defaultPath(const QString& program);

private:
    QString m_path;
    int m_fd = -1;
};
