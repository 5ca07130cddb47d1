#pragma once

#include <QString>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

// A FIFO nobody writes to or reads from: a reader that opens it waits for good, as a reader of
// /proc/kmsg does, and so does a writer. So that a faulty program under test still ends, a
// watchdog lets such a reader or writer go every `rescueMs`; readerCameBy() then tells that
// someone tried to read it.
class StuckFifo {
public:
    explicit StuckFifo(const QString& path, int rescueMs = 5000);
    ~StuckFifo();

    bool isValid() const { return m_valid; }
    const QString& path() const { return m_path; }
    // Someone opened the FIFO for reading: the watchdog had to free a reader, or one holds it
    // open now.
    bool readerCameBy();

private:
    // Opens the FIFO for writing without waiting: true when a reader has it open.
    bool freeReader() const;
    void freeWriter() const;

    QString m_path;
    bool m_valid = false;
    std::atomic<bool> m_rescued = false;
    bool m_done = false;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::thread m_watchdog;
};
