#pragma once

#include <avahi-common/watch.h>

// Runs Avahi's client library on Qt's event loop: its descriptor watches become
// QSocketNotifiers and its timeouts QTimers, so that every Avahi callback arrives on the
// thread that owns this object, which must be the GUI thread. Every client made on api() must
// be freed before this object is destroyed.
class AvahiQtPoll {
public:
    AvahiQtPoll();
    AvahiQtPoll(const AvahiQtPoll&) = delete;
    AvahiQtPoll& operator=(const AvahiQtPoll&) = delete;

    const AvahiPoll* api() const { return &m_api; }

private:
    AvahiPoll m_api{};
};
