#pragma once

// File systems a test or fuzz target mounts for itself, seen by no other program. Before main,
// while the process still has one thread, it moves into a mount namespace of its own (this
// needs root); what it mounts there goes away with the process at the latest.

#include <QString>

// Why this process cannot mount; empty when it can.
QString privateMountsUnavailable();

// Mounts a tmpfs of `sizeKiB` at the existing folder `folder`; empty, or why it failed.
QString mountTmpfs(const QString& folder, int sizeKiB);
// Makes the mount at `folder` read-only or writable again; false when refused.
bool remountReadOnly(const QString& folder, bool readOnly);
void unmount(const QString& folder);
