#include "platform/SharedTimer.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <map>
#include <vector>

namespace {

// The timers of one interval and the QTimer that ticks for them.
struct Ticker {
    QPointer<QTimer> timer; // the application's child, so it never outlives the event loop
    std::vector<SharedTimer*> members;
    int ticking = 0;    // ticks under way (a tick's receiver may run a nested event loop)
    bool holes = false; // members stopped during a tick leave a null until it ends
};

std::map<int, Ticker>& tickers() {
    static std::map<int, Ticker> byInterval;
    return byInterval;
}

void tick(int interval) {
    Ticker& ticker = tickers()[interval];
    ++ticker.ticking;
    // By index: a member started meanwhile is appended and waits for the next tick.
    const std::size_t count = ticker.members.size();
    for (std::size_t i = 0; i < count; ++i)
        if (SharedTimer* member = ticker.members[i]) member->fire();
    if (--ticker.ticking == 0 && ticker.holes) {
        std::erase(ticker.members, nullptr);
        ticker.holes = false;
    }
    if (ticker.members.empty() && ticker.timer) ticker.timer->stop();
}

void join(SharedTimer* member, int interval) {
    Ticker& ticker = tickers()[interval];
    ticker.members.push_back(member);
    if (!ticker.timer) {
        ticker.timer = new QTimer(QCoreApplication::instance());
        ticker.timer->setInterval(interval);
        QObject::connect(ticker.timer, &QTimer::timeout, [interval] { tick(interval); });
    }
    if (!ticker.timer->isActive()) ticker.timer->start();
}

void leave(SharedTimer* member, int interval) {
    Ticker& ticker = tickers()[interval];
    const auto found = std::find(ticker.members.begin(), ticker.members.end(), member);
    if (found == ticker.members.end()) return;
    if (ticker.ticking > 0) {
        *found = nullptr;
        ticker.holes = true;
        return;
    }
    ticker.members.erase(found);
    if (ticker.members.empty() && ticker.timer) ticker.timer->stop();
}

} // namespace

SharedTimer::SharedTimer(QObject* parent) : QObject(parent) {}

SharedTimer::~SharedTimer() {
    stop();
}

void SharedTimer::setInterval(int ms) {
    if (ms == m_interval) return;
    const bool wasActive = m_active;
    stop();
    m_interval = ms;
    if (wasActive) start();
}

void SharedTimer::start() {
    if (m_active) return;
    m_active = true;
    join(this, m_interval);
}

void SharedTimer::stop() {
    if (!m_active) return;
    m_active = false;
    leave(this, m_interval);
}
