// Before and after a broadcast: the preflight check.
#include "cli/CliCommand.h"
#include "datastore/Connections_DB.h"
#include "delivery/Preflight.h"

namespace corvane::cli {
namespace {

EntryKey entryOf(const Arguments& args)
{
    const EntryKey key{args.required(0, QStringLiteral("GROUP")),
                       args.required(1, QStringLiteral("LIST")),
                       args.required(2, QStringLiteral("MESSAGE"))};
    if (args.positional().size() > 3)
        throw UsageError{QStringLiteral("too many arguments")};
    return key;
}

int preflight(Context& context)
{
    const Arguments args(context.words, {}, {});
    const EntryKey key = entryOf(args);
    Connections_DB::OpenDatabase();
    const QList<PreflightFinding> findings = Preflight::run(key);
    for (const PreflightFinding& finding : findings)
        context.out << Preflight::line(finding) << '\n';
    return Preflight::anyFailed(findings) ? 1 : 0;
}

const Registration preflightCommand(QStringLiteral("preflight"),
                                    QStringLiteral("preflight GROUP LIST MESSAGE"), preflight);

} // namespace
} // namespace corvane::cli
