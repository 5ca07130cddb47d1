#include "StuckFifo.h"

#include <QFile>

#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

StuckFifo::StuckFifo(const QString& path, int rescueMs) : m_path(path) {
    m_valid = ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
    if (!m_valid) return;
    m_watchdog = std::thread([this, rescueMs] {
        std::unique_lock lock(m_mutex);
        while (!m_wake.wait_for(lock, std::chrono::milliseconds(rescueMs),
                                [this] { return m_done; })) {
            if (freeReader()) m_rescued = true;
            freeWriter();
        }
    });
}

StuckFifo::~StuckFifo() {
    if (!m_valid) return;
    {
        const std::lock_guard lock(m_mutex);
        m_done = true;
    }
    m_wake.notify_all();
    m_watchdog.join();
    QFile::remove(m_path);
}

bool StuckFifo::freeReader() const {
    // Without a reader this fails with ENXIO; with one waiting, the reader gets an empty FIFO
    // that ends at once when this side closes.
    const int fd = ::open(QFile::encodeName(m_path).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

void StuckFifo::freeWriter() const {
    // A writer waiting in open() goes on once a reader came, even one that left again.
    const int fd = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) ::close(fd);
}

bool StuckFifo::readerCameBy() {
    return m_rescued || freeReader();
}
