#pragma once

#include <QByteArray>

namespace corvane {

class Database;

/// The database's own secret: 32 random bytes made when the database is made (or first opened
/// by a version that knows of it) and kept in it, so that every program and server that shares
/// the database signs and checks the same tokens. The secret is never shown or printed; only
/// the code that signs reads it.
namespace DatabaseSecret {

/// Creates the secret when the database has none (inside the caller's transaction).
void ensure(Database& db);
/// The key that signs the tokens of copies. Throws corvane::Error when the database has none.
QByteArray tokenKey(Database& db);

} // namespace DatabaseSecret
} // namespace corvane
