#pragma once

#include <QByteArray>
#include <QString>

// Replaces the file at `path` with `content` in one step (a temporary file beside it, then a
// rename): a reader sees the old file or the new one, and a disk that refuses the bytes (full,
// read-only) leaves the old one as it was. False when that happens, with the system's reason in
// `error` when one is given. A missing file is created.
bool replaceFile(const QString& path, const QByteArray& content, QString* error = nullptr);
