/*
 * Runs Qt's event loop in short turns until a condition holds or the time is up.
 */
#include "support/EventWait.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>

namespace corvane::test {

bool waitForEvents(const std::function<bool()>& done, int milliseconds)
{
    const QDeadlineTimer limit(milliseconds);
    // The condition is asked before the limit, so one that already holds succeeds even with 0
    // milliseconds.
    while (!done()) {
        if (limit.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}

} // namespace corvane::test
