#pragma once

#include <QDateTime>

namespace corvane {

class Database;

/// When this database began to mark its copies' Message-IDs with keyed marks (signed with its
/// secret) instead of the unkeyed mark of the group. Returns of copies sent before then can
/// only quote an unkeyed mark, which is read for them alone: a member recorded as sent at or
/// after this moment is never bound by one. The moment is kept in the database, in UTC, from
/// the version that brought keyed marks on (its creation, for a database made since).
namespace KeyedMarks {

/// Records the moment as now when the database has none (inside the caller's transaction).
void ensure(Database& db);
/// The moment; throws corvane::Error when the database has none.
QDateTime since(Database& db);

} // namespace KeyedMarks
} // namespace corvane
