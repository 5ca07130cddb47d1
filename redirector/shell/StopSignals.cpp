/*
 * Turns SIGTERM and SIGINT into a Qt signal through a pipe. The handler writes the signal number
 * as a single byte, and a notifier on the read end drains the pipe from the event loop. The pipe
 * sits in a file-scope array because that is all the handler can reach.
 */
#include "redirector/shell/StopSignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int Handled[] = {SIGTERM, SIGINT};
// The pipe the handler writes into: [0] read by the notifier, [1] written by the handler.
int stopPipe[2] = {-1, -1};

extern "C" void onStopSignal(int signalNumber) {
    // errno is saved because write() may change it under the interrupted code.
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    // A full pipe already holds a stop request; losing this one changes nothing.
    [[maybe_unused]] const ssize_t written = ::write(stopPipe[1], &byte, 1);
    errno = savedErrno;
}

} // namespace

StopSignals::StopSignals(QObject* parent) : QObject(parent) {
    // Non-blocking ends keep the handler from stalling on a full pipe, and they let the drain loop
    // stop once the pipe is empty.
    if (::pipe2(stopPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        qWarning("Stop signals cannot be handled: %s", strerror(errno));
        return;
    }
    m_notifier = new QSocketNotifier(stopPipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &StopSignals::readPipe);
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signalNumber : Handled)
        ::sigaction(signalNumber, &action, nullptr);
}

StopSignals::~StopSignals() {
    // When the pipe failed, no handler was installed and there is nothing to undo.
    if (!m_notifier) return;
    for (const int signalNumber : Handled)
        ::signal(signalNumber, SIG_DFL);
    ::close(stopPipe[0]);
    ::close(stopPipe[1]);
    stopPipe[0] = stopPipe[1] = -1;
}

void StopSignals::readPipe() {
    unsigned char byte = 0;
    while (::read(stopPipe[0], &byte, 1) == 1)
        Q_EMIT received(byte);
}
