#pragma once

#include <QDateTime>

namespace corvane::LocalClock {

/// The local time now, to the second, as a date-time with a fixed offset from UTC.
///
/// Asking for the local time consults the time zone each time (the C library looks at the
/// zone file on every call), which costs more than the rest of a fast broadcast step. Each
/// thread reads the zone once a second here, and the value it hands out formats and compares
/// without reading it again.
QDateTime now();

} // namespace corvane::LocalClock
