#pragma once

// What the fuzz targets share: a scratch folder of the process and, for the targets that
// drive windows, one application on the offscreen platform.

#include <QString>

#include <cstddef>
#include <cstdint>

class QByteArray;

// A folder of this run, removed at exit. HOME and the XDG folders point into it, so nothing a
// target does reaches the user's own settings.
const QString& fuzzFolder();

// The application for targets that make widgets: offscreen, made at the first call.
void startFuzzApplication();

// Replaces the file at `path` with `content`; false when it cannot be written.
bool writeFuzzFile(const QString& path, const QByteArray& content);

QByteArray bytesOf(const std::uint8_t* data, std::size_t size);
