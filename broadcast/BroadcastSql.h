#pragma once

#include <QString>
#include <QVariant>

#include <functional>

namespace corvane {

class Database;
class Statement;

/// Small helpers the broadcast services share: every value reaches SQLite as a bound
/// parameter, never spliced into the text, and grouped changes run in one transaction.
namespace BroadcastSql {

/// The shared connection, opened when needed.
Database& db();
/// A prepared statement with its parameters bound in order.
Statement prepare(const QString& sql, const QVariantList& binds = {});
/// Runs a statement that returns no rows; answers the number of rows it changed.
long long run(const QString& sql, const QVariantList& binds = {});
/// The first column of the first row as a whole number (0 when there is no row).
long long count(const QString& sql, const QVariantList& binds = {});
/// Runs work in one transaction (joins the running one when there is one), so a failure
/// leaves nothing half-written.
void atomically(const std::function<void()>& work);

} // namespace BroadcastSql
} // namespace corvane
