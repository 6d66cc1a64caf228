// Before a broadcast: the preflight check and a test copy.
#include "cli/CliCommand.h"
#include "datastore/Connections_DB.h"
#include "delivery/Preflight.h"
#include "delivery/SmtpLogLines.h"
#include "delivery/TestCopy.h"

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

int sendTest(Context& context)
{
    const Arguments args(context.words, {QStringLiteral("to"), QStringLiteral("member")}, {});
    TestCopy::Request request;
    request.entry = entryOf(args);
    request.to = args.value(QStringLiteral("to"));
    request.member = args.value(QStringLiteral("member"));
    if (request.to.isEmpty())
        throw UsageError{QStringLiteral("--to ADDRESS is required")};
    Connections_DB::OpenDatabase();
    TestCopy::send(request, [&context](const QString& line) {
        context.out << SmtpLogLines::oneLine(line) << '\n';
    });
    return 0;
}

const Registration preflightCommand(QStringLiteral("preflight"),
                                    QStringLiteral("preflight GROUP LIST MESSAGE"), preflight);
const Registration
    sendTestCommand(QStringLiteral("send-test"),
                    QStringLiteral("send-test GROUP LIST MESSAGE --to ADDRESS [--member ADDRESS]"),
                    sendTest);

} // namespace
} // namespace corvane::cli
