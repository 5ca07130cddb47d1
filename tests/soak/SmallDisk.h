#pragma once

// A folder on a disk of its own that a test can fill up or make read-only, to see how a
// program saves its files when the disk refuses them.
//
// Where the process may mount (root), the folder is a small tmpfs of the process's own
// (PrivateMount.h): full means full (ENOSPC), read-only is a read-only remount (EROFS).
// Elsewhere the folder is plain and can only be made read-only by its mode, which binds users
// other than root; supports() says which states can be had here, and whyNot() why not.

#include <QString>

class SmallDisk {
public:
    enum class State { Writable, Full, ReadOnly };

    // At `folder` (made when missing), inside a test's temporary folder.
    explicit SmallDisk(const QString& folder, int sizeKiB = 256);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    // Whether `state` can be brought about here; whyNot() says why not.
    bool supports(State state) const;
    QString whyNot(State state) const;
    // False (with whyNot) when the state could not be set.
    bool set(State state);

    QString path(const QString& name) const;

private:
    QString m_folder;
    bool m_mounted = false;
    QString m_mountError;
    State m_state = State::Writable;
};
