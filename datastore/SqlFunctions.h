#pragma once

#include <QStringList>

struct sqlite3;

namespace corvane::SqlFunctions {

/// Registers the functions the program's SQL texts use: Len, Mid, InStr, IIf, IsNull, Trim,
/// String(n, character) and FoldCase(text) (the key of CaseFold). Positions and lengths count
/// characters, 1-based. ISNULL is also a keyword of SQLite's grammar, so SQL texts test for NULL
/// with "IS NULL" and the function is reachable only where the grammar allows it.
void registerAll(sqlite3* db);

/// The same functions for a PostgreSQL database, as statements that create them (run once,
/// when the schema is created). They give SQLite's results, errors included; Trim is
/// PostgreSQL's own trim(text), which also removes spaces only.
QStringList postgresDefinitions();

} // namespace corvane::SqlFunctions
