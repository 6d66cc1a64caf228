#pragma once

#include "datastore/ResultSet.h"

#include <QString>
#include <QVariant>

#include <memory>

namespace corvane {

class Database;

/// The program's only gateway to its database: the one shared connection, SELECT texts,
/// result sets, single statements and batches in one transaction, safe field reads and SQL
/// literals. Everything runs on the user-interface thread, except where a thread was given a
/// connection of its own (SetThreadConnection).
namespace Connections_DB {

/// Kinds of SQL literal made by SqlValue.
enum SqlKind { sqlDate = 1, sqlTime = 2, sqlDateTime = 4, sqlNumber = 8, sqlText = 16 };

/// The database file's name relative to the application folder.
QString gDbPath();
/// Full path of the database file in the application folder.
QString databaseFile();
/// The database in use: the file's path, or the PostgreSQL URL (without a password).
QString databaseLocation();

/// Opens the shared connection to the database in use (DatabaseLocation::current), creating
/// the file, or the tables of an empty PostgreSQL database, when missing. Does nothing when it
/// is open already. Failures throw Error.
void OpenDatabase();
/// Closes the shared connection (end of the program, or between tests).
void CloseDatabase();
bool IsOpen();
/// The shared connection; opens it first when needed. On a thread given a connection of its
/// own, that one.
Database& gConnection();
/// Makes connection the one gConnection() (and everything built on it) gives on the calling
/// thread until it is called again; nullptr gives the shared connection back. The caller owns
/// the connection and keeps it open meanwhile. This is how a server's worker threads each use
/// a connection of their own, as no connection may be used by two threads at once.
void SetThreadConnection(Database* connection);

/// "SELECT [DISTINCT ]fields|* FROM table[ WHERE where]".
QString BuildSelect(const QString& table, const QString& fields, const QString& where,
                    bool distinct = false);
/// Runs a SELECT on the shared connection; the caller owns the rows.
std::unique_ptr<ResultSet> OpenResultSet(const QString& sql);
/// Runs text inside one transaction. With batch true, every non-empty CR LF line is one
/// statement and nothing is returned; otherwise text is one statement and its rows (for a
/// SELECT) are returned. Any failure rolls everything back and throws the same Error.
std::unique_ptr<ResultSet> ExecuteSql(const QString& text, bool batch);
/// Runs one statement directly on the shared connection, without a transaction of its own.
void Execute(const QString& sql);

/// Null-safe read of a field of the current row: numbers and dates give 0 for NULL, yes/no
/// as it is, text trimmed of surrounding spaces ("" for NULL). Never throws: a failed read
/// gives "".
QVariant FieldValue(const ResultSet& rs, const QString& name);
QVariant FieldValue(const ResultSet& rs, int index);

/// An SQL literal of the given kind (see SqlKind); "NULL" for empty values when nullIfEmpty,
/// "," appended when addComma. Text is trimmed, inner quotes doubled, enclosed in quotes.
QString SqlValue(const QVariant& value, int kind, bool nullIfEmpty = false, bool addComma = false);
/// Shorthand for a text literal: SqlValue(text, sqlText).
QString Quote(const QString& text);

} // namespace Connections_DB
} // namespace corvane
