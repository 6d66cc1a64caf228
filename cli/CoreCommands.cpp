// The commands of the data store itself: version and init.
#include "cli/CliCommand.h"
#include "datastore/Connections_DB.h"
#include "datastore/Database.h"
#include "datastore/DatabaseCopy.h"
#include "datastore/DatabaseLocation.h"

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

const Registration versionCommand(QStringLiteral("version"), QStringLiteral("version"), version);
const Registration initCommand(QStringLiteral("init"), QStringLiteral("init"), init);
const Registration migrateCommand(QStringLiteral("migrate"),
                                  QStringLiteral("migrate --to URL | --from URL"), migrate);

} // namespace
} // namespace corvane::cli
