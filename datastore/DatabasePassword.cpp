#include "datastore/DatabasePassword.h"

#include "core/Error.h"
#include "core/PasswordVault.h"
#include "datastore/DatabaseLocation.h"
#include "datastore/PostgresConnection.h"

#include <QSettings>

namespace corvane::DatabasePassword {
namespace {

// The settings file's group of stored passwords; the key within it names the database.
QString settingsKey(const QString& location)
{
    return QStringLiteral("database-passwords/") + DatabaseLocation::serverDatabase(location);
}

} // namespace

QString stored(const QString& location)
{
    const QSettings settings(DatabaseLocation::settingsFile(), QSettings::IniFormat);
    const QString value = settings.value(settingsKey(location)).toString();
    // Only the protected form is ever written: anything else was not written by the program.
    if (!PasswordVault::isProtected(value))
        return QString();
    try {
        return PasswordVault::unprotect(value);
    } catch (const Error&) {
        return QString(); // another key, or a damaged value: the password is asked for again
    }
}

void checkAndStore(const QString& location, const QString& password)
{
    if (password.isEmpty())
        throw Error(ErrorCode::InvalidArgument, QStringLiteral("No password was given."));
    {
        PostgresConnection probe(location, password);
    }
    QSettings settings(DatabaseLocation::settingsFile(), QSettings::IniFormat);
    settings.setValue(settingsKey(location), PasswordVault::protect(password));
    settings.sync();
    if (settings.status() != QSettings::NoError) {
        throw Error(ErrorCode::PathAccess, QStringLiteral("The settings file %1 cannot be written.")
                                               .arg(DatabaseLocation::settingsFile()));
    }
}

void forget(const QString& location)
{
    QSettings settings(DatabaseLocation::settingsFile(), QSettings::IniFormat);
    settings.remove(settingsKey(location));
}

bool isPasswordError(const Error& error)
{
    return error.number() == ErrorCode::DatabasePassword;
}

} // namespace corvane::DatabasePassword
