#pragma once

#include <QString>

namespace corvane {

class Error;

/// The password of a PostgreSQL database that the user typed once: kept in the application
/// folder's settings file (DatabaseLocation::settingsFile), protected by the PasswordVault and
/// keyed by the database as DatabaseLocation::serverDatabase names it (user@host:port/name).
/// The connection offers it to the server only when neither the URL nor libpq's own sources
/// (~/.pgpass, PGPASSWORD) gave a password the server took.
namespace DatabasePassword {

/// The stored password of the database of location, in clear; "" when none is stored or the
/// stored value can no longer be read (the user is then asked again).
QString stored(const QString& location);
/// Connects to the database of location with password and, when the server accepts it,
/// stores it protected; otherwise throws the connection's Error and stores nothing.
void checkAndStore(const QString& location, const QString& password);
/// Removes the stored password of the database of location.
void forget(const QString& location);
/// True when error says that the server asked for a password that was missing or wrong.
bool isPasswordError(const Error& error);

} // namespace DatabasePassword
} // namespace corvane
