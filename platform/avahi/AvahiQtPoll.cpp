#include "platform/avahi/AvahiQtPoll.h"

#include <QSocketNotifier>
#include <QTimer>

#include <sys/time.h>

#include <algorithm>

// Avahi names these types but leaves them to the poll implementation.
struct AvahiWatch {
    int fd = -1;
    AvahiWatchEvent fired = AvahiWatchEvent(0); // what the latest callback was for
    AvahiWatchCallback callback = nullptr;
    void* userdata = nullptr;
    QSocketNotifier* reader = nullptr;
    QSocketNotifier* writer = nullptr;
};

struct AvahiTimeout {
    QTimer* timer = nullptr;
    AvahiTimeoutCallback callback = nullptr;
    void* userdata = nullptr;
};

namespace {

// A callback may free its own watch or timeout: the Qt object that is signalling then must
// not be deleted under its feet, only silenced and deleted once control is back in the loop.
void retire(QObject* object) {
    object->disconnect();
    object->deleteLater();
}

void notifyWhen(AvahiWatch* w, AvahiWatchEvent event, QSocketNotifier* notifier) {
    QObject::connect(notifier, &QSocketNotifier::activated, [w, event] {
        w->fired = event;
        // `w` may be freed by the callback; nothing of it is touched afterwards.
        w->callback(w, w->fd, event, w->userdata);
    });
}

void watchUpdate(AvahiWatch* w, AvahiWatchEvent events) {
    w->reader->setEnabled((events & (AVAHI_WATCH_IN | AVAHI_WATCH_HUP | AVAHI_WATCH_ERR)) != 0);
    w->writer->setEnabled((events & AVAHI_WATCH_OUT) != 0);
}

AvahiWatch* watchNew(const AvahiPoll*, int fd, AvahiWatchEvent events, AvahiWatchCallback callback,
                     void* userdata) {
    auto* w = new AvahiWatch;
    w->fd = fd;
    w->callback = callback;
    w->userdata = userdata;
    w->reader = new QSocketNotifier(fd, QSocketNotifier::Read);
    w->writer = new QSocketNotifier(fd, QSocketNotifier::Write);
    notifyWhen(w, AVAHI_WATCH_IN, w->reader);
    notifyWhen(w, AVAHI_WATCH_OUT, w->writer);
    watchUpdate(w, events);
    return w;
}

AvahiWatchEvent watchGetEvents(AvahiWatch* w) {
    return w->fired;
}

void watchFree(AvahiWatch* w) {
    // The descriptor may be closed and its number reused before the notifiers are gone.
    w->reader->setEnabled(false);
    w->writer->setEnabled(false);
    retire(w->reader);
    retire(w->writer);
    delete w;
}

// Milliseconds from now until `when`, rounded up so that a timer never fires early.
int millisecondsUntil(const timeval& when) {
    timeval now{};
    ::gettimeofday(&now, nullptr);
    const long long micro =
        (when.tv_sec - now.tv_sec) * 1000000LL + (when.tv_usec - now.tv_usec) + 999;
    return static_cast<int>(std::clamp(micro / 1000, 0LL, 24LL * 3600 * 1000));
}

void timeoutUpdate(AvahiTimeout* t, const timeval* when) {
    if (when == nullptr) {
        t->timer->stop();
        return;
    }
    t->timer->start(millisecondsUntil(*when));
}

AvahiTimeout* timeoutNew(const AvahiPoll*, const timeval* when, AvahiTimeoutCallback callback,
                         void* userdata) {
    auto* t = new AvahiTimeout;
    t->callback = callback;
    t->userdata = userdata;
    t->timer = new QTimer;
    t->timer->setSingleShot(true);
    QObject::connect(t->timer, &QTimer::timeout, [t] { t->callback(t, t->userdata); });
    timeoutUpdate(t, when);
    return t;
}

void timeoutFree(AvahiTimeout* t) {
    t->timer->stop();
    retire(t->timer);
    delete t;
}

} // namespace

AvahiQtPoll::AvahiQtPoll() {
    m_api.userdata = this;
    m_api.watch_new = watchNew;
    m_api.watch_update = watchUpdate;
    m_api.watch_get_events = watchGetEvents;
    m_api.watch_free = watchFree;
    m_api.timeout_new = timeoutNew;
    m_api.timeout_update = timeoutUpdate;
    m_api.timeout_free = timeoutFree;
}
