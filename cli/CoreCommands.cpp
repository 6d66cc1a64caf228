// The commands of the data store itself: version and init.
#include "cli/CliCommand.h"
#include "datastore/Connections_DB.h"
#include "datastore/Database.h"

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
    context.out << Connections_DB::databaseFile() << '\n';
    return 0;
}

const Registration versionCommand(QStringLiteral("version"), QStringLiteral("version"), version);
const Registration initCommand(QStringLiteral("init"), QStringLiteral("init"), init);

} // namespace
} // namespace corvane::cli
