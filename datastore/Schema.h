#pragma once

namespace corvane {

class Database;

/// The tables of the program's database, their seed rows and the schema version.
namespace Schema {

/// Schema version (SQLite: PRAGMA user_version; PostgreSQL: the table corvane_schema).
/// 2: deliverability settings per account; imports and merges stage their rows in temporary
/// tables of their own, and the shared scratch tables are emptied once.
/// 3: the suppression list, the sending policy, the returns mailbox of each account.
/// 4: the senders of an entry and their claims.
/// 5: suppressed addresses keyed by their case folding (CaseFold), unique by that key.
/// 6: the secret that signs tokens, the copies whose tokens can be checked, the return path.
/// 7: the events of each broadcast (copies sent, skips, refusals, retries, returns).
/// 8: the port and connection security of each delivery account.
/// 9: the names of each list's data columns.
/// 10: sign-ins with OAuth 2.0 per account; 11: keyed marks in Message-IDs since a moment kept in
/// the database, sendlist by address; 12: the sender's postal address per account; 13: sending
/// plans, the copies each account sent, scheduled starts.
constexpr int Version = 13;

/// True when the database holds no tables at all (a new or zero-length file, an empty
/// PostgreSQL database).
bool isEmpty(Database& db);
/// Creates the tables of a new or empty database, or brings an existing one up to date. A
/// PostgreSQL database that holds tables but not the program's is refused.
void openOrCreate(Database& db, bool isNew);
/// Creates every table, index and seed row, and sets the schema version, in one transaction.
void create(Database& db);
/// Brings an existing file up to date: adds tables and seed rows that are missing and runs the
/// migration steps of the versions after the file's, never touching rows that exist except the
/// scratch rows an earlier version left behind and suppressed addresses that a later version
/// finds to be one address written in two letter cases (the first entry is kept).
void upgrade(Database& db);

} // namespace Schema
} // namespace corvane
