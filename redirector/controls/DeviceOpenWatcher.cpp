/*
 * One inotify descriptor serves every watch. Its QSocketNotifier calls readEvents, which drains
 * all pending events, collects each inotify watch descriptor that saw IN_OPEN, and calls the
 * action of every handle on those descriptors. Handles count up from 1, so 0 can mean "not
 * watched". Watching one file twice gives the same inotify descriptor, so m_users counts the
 * handles on each descriptor, and the kernel watch is removed only when the last handle goes.
 */
#include "redirector/controls/DeviceOpenWatcher.h"

#include <QCoreApplication>
#include <QFile>
#include <QPointer>
#include <QSocketNotifier>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/inotify.h>
#include <unistd.h>
#include <vector>

DeviceOpenWatcher* DeviceOpenWatcher::shared() {
    // QPointer drops back to null if the watcher is deleted, and a later call then makes a new
    // one. Before a QCoreApplication exists this returns null, so callers must check.
    static QPointer<DeviceOpenWatcher> watcher;
    if (!watcher && QCoreApplication::instance())
        watcher = new DeviceOpenWatcher(QCoreApplication::instance());
    return watcher;
}

DeviceOpenWatcher::DeviceOpenWatcher(QObject* parent)
    : QObject(parent), m_inotify(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    // With no inotify descriptor there is no notifier, and watch() returns 0 for every path.
    if (m_inotify < 0) return;
    m_notifier = new QSocketNotifier(m_inotify, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &DeviceOpenWatcher::readEvents);
}

DeviceOpenWatcher::~DeviceOpenWatcher() {
    if (m_inotify >= 0) ::close(m_inotify);
}

int DeviceOpenWatcher::watch(const QString& path, std::function<void()> opened) {
    if (m_inotify < 0) return 0;
    const int descriptor =
        ::inotify_add_watch(m_inotify, QFile::encodeName(path).constData(), IN_OPEN);
    if (descriptor < 0) return 0;
    // Pre-increment, so the first handle is 1 and 0 is never handed out.
    m_watches.emplace(++m_lastHandle, Watch{descriptor, std::move(opened)});
    ++m_users[descriptor];
    return m_lastHandle;
}

void DeviceOpenWatcher::unwatch(int handle) {
    const auto found = m_watches.find(handle);
    if (found == m_watches.end()) return;
    const int descriptor = found->second.descriptor;
    m_watches.erase(found);
    // Other handles still use this descriptor, so the kernel watch stays.
    if (--m_users[descriptor] > 0) return;
    m_users.erase(descriptor);
    // Fails harmlessly when the file has gone and the kernel ended the watch itself.
    ::inotify_rm_watch(m_inotify, descriptor);
}

void DeviceOpenWatcher::readEvents() {
    // Each open descriptor once, however many events it had: a report means "look now".
    std::vector<int> opened;
    alignas(inotify_event) std::array<char, 4096> buffer;
    for (;;) {
        // The descriptor is non-blocking, so the loop ends when read fails with EAGAIN once the
        // queue is empty.
        const ssize_t got = ::read(m_inotify, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        for (ssize_t at = 0; at < got;) {
            inotify_event event;
            // Copies the fixed header out of the byte buffer. The event's name follows it, `len`
            // bytes long, and is skipped by advancing `at` past both.
            std::memcpy(&event, buffer.data() + at, sizeof event);
            if ((event.mask & IN_OPEN) &&
                std::find(opened.begin(), opened.end(), event.wd) == opened.end())
                opened.push_back(event.wd);
            at += static_cast<ssize_t>(sizeof event + event.len);
        }
    }
    // By handle, looked up afresh: a report may unwatch or watch other files.
    std::vector<int> handles;
    for (const auto& [handle, entry] : m_watches)
        if (std::find(opened.begin(), opened.end(), entry.descriptor) != opened.end())
            handles.push_back(handle);
    for (const int handle : handles) {
        const auto found = m_watches.find(handle);
        if (found == m_watches.end()) continue;
        // A copy: the report may unwatch, and with it the stored action.
        const std::function<void()> report = found->second.opened;
        report();
    }
}
