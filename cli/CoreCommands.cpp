// The commands of the data store itself: version, init, migrate and db-password.
#include "cli/CliCommand.h"
#include "datastore/Connections_DB.h"
#include "datastore/Database.h"
#include "datastore/DatabaseCopy.h"
#include "datastore/DatabaseLocation.h"
#include "datastore/DatabasePassword.h"

namespace corvane::cli {
namespace {

int version(Context& context)
{
    Arguments args(context.words, {}, {});
    Connections_DB::OpenDatabase();
    const QString ver = Connections_DB::gConnection()
                            .scalar(QStringLiteral("SELECT ver FROM proginfo"))
                            .toString()
                            .trimmed();
    context.out << ver << '\n';
    return 0;
}

int init(Context& context)
{
    Arguments args(context.words, {}, {});
    Connections_DB::OpenDatabase();
    context.out << Connections_DB::databaseLocation() << '\n';
    return 0;
}

// migrate --to URL: the application folder's SQLite file into an empty PostgreSQL database;
// migrate --from URL: back into a new SQLite file.
int migrate(Context& context)
{
    Arguments args(context.words, {QStringLiteral("to"), QStringLiteral("from")}, {});
    const QString to = args.value(QStringLiteral("to"));
    const QString from = args.value(QStringLiteral("from"));
    if (to.isEmpty() == from.isEmpty() || !args.positional().isEmpty())
        throw UsageError{QStringLiteral("migrate needs either --to URL or --from URL")};
    const QString url = to.isEmpty() ? from : to;
    if (!DatabaseLocation::isPostgresUrl(url))
        throw UsageError{QStringLiteral("migrate needs a postgresql:// URL")};
    Connections_DB::CloseDatabase();
    Database file(Connections_DB::databaseFile());
    Database server(url);
    const auto counts =
        to.isEmpty() ? DatabaseCopy::copy(server, file) : DatabaseCopy::copy(file, server);
    for (const auto& [table, rows] : counts)
        context.out << table << '\t' << rows << '\n';
    return 0;
}

// db-password --password-stdin: the PostgreSQL database's password, from the first line of
// standard input (never the command line), checked by connecting and then stored protected
// for the other commands. Nothing is printed, least of all the password.
int dbPassword(Context& context)
{
    Arguments args(context.words, {}, {QStringLiteral("password-stdin")});
    if (!args.has(QStringLiteral("password-stdin")) || !args.positional().isEmpty())
        throw UsageError{QStringLiteral("db-password needs --password-stdin")};
    const QString location = DatabaseLocation::current();
    if (!DatabaseLocation::isPostgresUrl(location)) {
        throw UsageError{QStringLiteral(
            "db-password needs a PostgreSQL database (--database URL or the settings)")};
    }
    const QString password = passwordsFromStdin(1).value(0);
    if (password.isEmpty())
        throw UsageError{QStringLiteral("db-password found no password on standard input")};
    DatabasePassword::checkAndStore(location, password);
    return 0;
}

const Registration versionCommand(QStringLiteral("version"), QStringLiteral("version"), version);
const Registration initCommand(QStringLiteral("init"), QStringLiteral("init"), init);
const Registration migrateCommand(QStringLiteral("migrate"),
                                  QStringLiteral("migrate --to URL | --from URL"), migrate);
const Registration dbPasswordCommand(QStringLiteral("db-password"),
                                     QStringLiteral("db-password --password-stdin"), dbPassword);

} // namespace
} // namespace corvane::cli
