#pragma once

// Reading a file the user named. Such a file may be anything: a FIFO nobody writes to, a
// device, a file under /proc that waits for data. Opening never waits (O_NONBLOCK), only
// regular files are taken, and a read that would wait fails instead, so the GUI thread never
// hangs on the user's choice. Failures come with the reason in the system's words.

#include <QByteArray>
#include <QString>

class QFile;

struct UserFileContent {
    QByteArray bytes;
    bool cut = false; // the file holds more than was asked for
    QString error;    // why it could not be read; empty on success
};

// Opens `path` for reading into `file`; false with `error` set when it cannot be opened, is
// not a regular file, or is a directory.
bool openUserFile(const QString& path, QFile& file, QString& error);

// At most `maxBytes` of the file.
UserFileContent readUserFile(const QString& path, qint64 maxBytes);
