#include "platform/UserFile.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString systemReason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// A descriptor of the regular file at `path`, opened without waiting; -1 with `error` set.
int openRegularFile(const QString& path, QString& error) {
    int fd;
    do
        fd = ::open(QFile::encodeName(path).constData(),
                    O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        error = systemReason(errno);
        return -1;
    }
    struct stat info {};
    QString refusal;
    if (::fstat(fd, &info) != 0)
        refusal = systemReason(errno);
    else if (S_ISDIR(info.st_mode))
        refusal = systemReason(EISDIR);
    else if (!S_ISREG(info.st_mode))
        refusal = QStringLiteral("Not a regular file");
    if (!refusal.isEmpty()) {
        ::close(fd);
        error = refusal;
        return -1;
    }
    return fd;
}

} // namespace

bool openUserFile(const QString& path, QFile& file, QString& error) {
    const int fd = openRegularFile(path, error);
    if (fd < 0) return false;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        error = file.errorString();
        ::close(fd);
        return false;
    }
    return true;
}

UserFileContent readUserFile(const QString& path, qint64 maxBytes) {
    UserFileContent content;
    const int fd = openRegularFile(path, content.error);
    if (fd < 0) return content;
    // In pieces, so that a small file costs little however much may be asked for; one byte
    // more than asked tells whether the file was cut. Files under /proc tell no size, so the
    // reads alone decide.
    constexpr qint64 Piece = 16384;
    char piece[Piece];
    while (content.bytes.size() <= maxBytes) {
        const ssize_t n = ::read(
            fd, piece, static_cast<size_t>(std::min(Piece, maxBytes + 1 - content.bytes.size())));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            content.error = systemReason(errno);
            content.bytes.clear();
            break;
        }
        if (n == 0) break;
        content.bytes.append(piece, n);
    }
    ::close(fd);
    if (content.bytes.size() > maxBytes) {
        content.bytes.truncate(maxBytes);
        content.cut = true;
    }
    return content;
}
