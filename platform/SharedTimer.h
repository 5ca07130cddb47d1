#pragma once

#include <QObject>

#include <functional>

// A repeating timer whose ticks come from one QTimer shared by every SharedTimer of the same
// interval. Hundreds of sessions, each ticking every 50 ms, then cost the event loop one timer
// instead of hundreds: Qt keeps its running timers in one list that every start, stop and
// tick walks, so each further timer makes all the others dearer.
//
// Each running SharedTimer calls its action once per tick of its interval, in the order they
// were started (a direct call: hundreds of signal emissions per tick would cost more than the
// actions themselves); one started or stopped during a tick takes no part in that tick. The first
// tick comes within one interval of start(), as with any free-running timer joined at a random
// moment. GUI thread only.
class SharedTimer : public QObject {
    Q_OBJECT
public:
    explicit SharedTimer(QObject* parent = nullptr);
    ~SharedTimer() override;

    // A running timer moves to the ticks of the new interval.
    void setInterval(int ms);
    int interval() const { return m_interval; }
    void start();
    void stop();
    bool isActive() const { return m_active; }
    // What each tick does; it may start, stop or delete any SharedTimer, this one included.
    void onTimeout(std::function<void()> action) { m_action = std::move(action); }
    void fire() const {
        // A copy: the action may delete this timer, and with it m_action.
        if (const std::function<void()> action = m_action) action();
    }

private:
    std::function<void()> m_action;
    int m_interval = 0;
    bool m_active = false;
};
