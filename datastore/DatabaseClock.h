#pragma once

#include <QString>

namespace corvane {

class Database;

/// The database's own clock, for times that several machines compare (leases of senders
/// sharing a broadcast): one clock for all of them, whatever their own clocks say.
namespace DatabaseClock {

/// An SQL expression for the current time in milliseconds since 1970 on the database's clock
/// (it moves on within a transaction).
QString nowMs(const Database& db);

} // namespace DatabaseClock
} // namespace corvane
