#pragma once
// Waiting in the tests of Qt code: the event loop runs in slices of 10 ms until a condition holds
// or a deadline passes.

#include <QCoreApplication>
#include <QDeadlineTimer>

namespace test_support {

// Processes events until pred holds or the deadline passes; returns pred().
template <typename Pred> bool WaitFor(Pred pred, int ms = 5000) {
    QDeadlineTimer deadline(ms);
    while (!pred() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return pred();
}

// Lets the event loop run for a while, for asserting that something does not happen.
inline void ProcessEventsFor(int ms) {
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

} // namespace test_support
