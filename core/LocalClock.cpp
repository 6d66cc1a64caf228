/*
 * Caches the local time per thread, so no locking is needed, and looks up the zone offset again
 * only when the second changes.
 */
#include "core/LocalClock.h"

namespace corvane::LocalClock {

QDateTime now()
{
    thread_local qint64 second = -1;
    thread_local QDateTime value;
    const qint64 current = QDateTime::currentSecsSinceEpoch();
    if (current != second) {
        second = current;
        const int offset = QDateTime::fromSecsSinceEpoch(current).offsetFromUtc();
        value = QDateTime::fromSecsSinceEpoch(current, Qt::OffsetFromUTC, offset);
    }
    return value;
}

} // namespace corvane::LocalClock
