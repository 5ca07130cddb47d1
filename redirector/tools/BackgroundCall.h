#pragma once

// Running a blocking call (a ping, a name look-up) without stopping the GUI thread: the
// sessions' timers and sockets, and the dialog that asked, go on while it runs.

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QThreadPool>

#include <utility>

// Runs `work` on a thread of the pool and hands its result to `done` on the GUI thread, unless
// `receiver` has been deleted by then, in which case the result is dropped. `work` must touch
// no widget and no state of the GUI thread: give it copies of what it needs. The pool waits for
// running calls when the program ends, so `work` must itself be bounded in time.
template <class Work, class Done> void runInBackground(QObject* receiver, Work work, Done done) {
    QPointer<QObject> alive(receiver);
    QThreadPool::globalInstance()->start(
        [alive = std::move(alive), work = std::move(work), done = std::move(done)]() mutable {
            auto result = work();
            // Queued to the application object, which outlives every receiver.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [alive = std::move(alive), done = std::move(done),
                 result = std::move(result)]() mutable {
                    if (alive) done(std::move(result));
                },
                Qt::QueuedConnection);
        });
}
