#pragma once

#include <QString>

namespace corvane {

/// Which database the program uses: a PostgreSQL database named by a URL
/// (postgresql://user@host:port/name) or the SQLite file in the application folder.
namespace DatabaseLocation {

/// The application folder's settings file, where "database/url" may name a PostgreSQL
/// database.
QString settingsFile();
/// The database in use: $CORVANE_DATABASE when set (corvane-cli --database sets it), else the
/// settings file's URL, else the application folder's SQLite file.
QString current();
/// Writes the URL into the settings file (an empty URL returns to the SQLite file).
void save(const QString& url);

/// True for postgresql:// and postgres:// URLs, in any letter case.
bool isPostgresUrl(const QString& location);
/// The location with a PostgreSQL URL's scheme in lower case ("POSTGRESQL://" is
/// "postgresql://"), the only spelling libpq takes for a URL; anything else unchanged.
QString normalised(const QString& location);
/// The password a PostgreSQL URL carries in its user information, percent-decoded: the text
/// between the first ":" after "//" and the last "@" (so also a password that holds "/", "?",
/// "#" or "@" unencoded); "" when there is none.
QString writtenPassword(const QString& location);
/// The URL with any password taken out (user:password@ and a password= parameter), for
/// captions, messages and logs; a password written without percent-encoding is taken out
/// whole (up to the last "@").
QString withoutPassword(const QString& location);
/// The PostgreSQL database as people name it, "user@host:port/name" (parts the URL leaves out
/// are left out), never with a password; the key of its stored password.
QString serverDatabase(const QString& location);
/// What a window shows of the database: "PostgreSQL user@host:port/name" or the file path.
QString describe(const QString& location);
/// What the main window's caption adds: nothing for the SQLite file (the usual case), else
/// " - " and the PostgreSQL database, so that a team member sees which database is in use.
QString captionSuffix(const QString& location);

} // namespace DatabaseLocation
} // namespace corvane
