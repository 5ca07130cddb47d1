#include "platform/SharedTimer.h"

#include "tests/support/TestWait.h"

#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>

namespace {

constexpr int TickMs = 10;

// The application's QTimers that are running: the shared tickers are its children.
long runningTimers() {
    const QList<QTimer*> timers = QCoreApplication::instance()->findChildren<QTimer*>();
    return std::count_if(timers.begin(), timers.end(), [](QTimer* t) { return t->isActive(); });
}

TEST(SharedTimerTest, ManyTimersOfOneIntervalTickOnOneQTimer) {
    ASSERT_EQ(runningTimers(), 0);
    std::array<SharedTimer, 50> timers;
    std::array<int, 50> ticks{};
    for (std::size_t i = 0; i < timers.size(); ++i) {
        timers[i].setInterval(TickMs);
        timers[i].onTimeout([&ticks, i] { ++ticks[i]; });
        timers[i].start();
    }
    EXPECT_EQ(runningTimers(), 1);
    EXPECT_TRUE(waitUntil([&] { return *std::min_element(ticks.begin(), ticks.end()) >= 3; }));
    for (SharedTimer& timer : timers)
        timer.stop();
    EXPECT_EQ(runningTimers(), 0);
    const std::array<int, 50> before = ticks;
    pumpEvents(5 * TickMs);
    EXPECT_EQ(ticks, before);
}

// A receiver that stops, deletes or starts timers of the same tick: a stopped or deleted one
// gets no tick any more, a started one waits for the next tick, and nothing is freed twice.
TEST(SharedTimerTest, ChangesDuringATickTakeEffectAtOnce) {
    SharedTimer first, stopped, restarted;
    auto deleted = std::make_unique<SharedTimer>();
    int firstTicks = 0, stoppedTicks = 0, restartedTicks = 0, deletedTicks = 0;
    for (SharedTimer* timer : {&first, &stopped, deleted.get(), &restarted})
        timer->setInterval(TickMs);
    first.onTimeout([&] {
        if (++firstTicks != 1) return;
        stopped.stop();
        deleted.reset();
        restarted.stop();
        restarted.start();
    });
    stopped.onTimeout([&] { ++stoppedTicks; });
    deleted->onTimeout([&] { ++deletedTicks; });
    restarted.onTimeout([&] {
        ++restartedTicks;
        EXPECT_GE(firstTicks, 2) << "a timer started during a tick ticked in that tick";
    });
    for (SharedTimer* timer : {&first, &stopped, deleted.get(), &restarted})
        timer->start();
    EXPECT_TRUE(waitUntil([&] { return restartedTicks >= 2; }));
    EXPECT_EQ(stoppedTicks, 0);
    EXPECT_EQ(deletedTicks, 0);
    EXPECT_TRUE(first.isActive());
    EXPECT_FALSE(stopped.isActive());
}

} // namespace
