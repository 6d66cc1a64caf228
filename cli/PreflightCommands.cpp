// Before and after a broadcast: the preflight check, a test copy, the report.
#include "cli/CliCommand.h"
#include "core/Error.h"
#include "datastore/Connections_DB.h"
#include "preflight/Preflight.h"
#include "reports/BroadcastReport.h"
#include "run/TestCopy.h"
#include "transport/SmtpLogLines.h"

namespace corvane::cli {
namespace {

// Gives the three commands below one reading of GROUP LIST MESSAGE. They call it before opening
// the database, so a usage error ends the command without touching any data; main then prints the
// usage and returns 2.
EntryKey entryOf(const Arguments& args)
{
    const EntryKey key{args.required(0, QStringLiteral("GROUP")),
                       args.required(1, QStringLiteral("LIST")),
                       args.required(2, QStringLiteral("MESSAGE"))};
    // An unquoted name with a space shows up here: "News Main List Hello" would otherwise run on
    // list "Main" and message "List", with "Hello" silently dropped.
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
    // The findings themselves are printed either way; the status lets a script stop. A thrown
    // Error also ends in status 1, through main.
    return Preflight::anyFailed(findings) ? 1 : 0;
}

int sendTest(Context& context)
{
    const Arguments args(context.words, {QStringLiteral("to"), QStringLiteral("member")}, {});
    TestCopy::Request request;
    request.entry = entryOf(args);
    request.to = args.value(QStringLiteral("to"));
    request.member = args.value(QStringLiteral("member"));
    // An empty address counts as a missing one. --member stays optional and is passed on as given.
    if (request.to.isEmpty())
        throw UsageError{QStringLiteral("--to ADDRESS is required")};
    Connections_DB::OpenDatabase();
    // Each line of the exchange is reduced to one output line as it arrives. The status below is 0
    // unless send throws.
    TestCopy::send(request, [&context](const QString& line) {
        context.out << SmtpLogLines::oneLine(line) << '\n';
    });
    return 0;
}

int report(Context& context)
{
    const Arguments args(context.words, {},
                         {QStringLiteral("by-domain"), QStringLiteral("by-day")});
    const EntryKey key = entryOf(args);
    Connections_DB::OpenDatabase();
    BroadcastEntry entry;
    // The key can also find a list's own row, which is no broadcast and is reported like a missing
    // entry. isListRow is asked only after find has filled the entry.
    if (!EntryService::find(key, entry) || entry.isListRow())
        throw Error(ErrorCode::InvalidArgument,
                    QStringLiteral("The broadcast entry %1 / %2 / %3 does not exist.")
                        .arg(key.group, key.list, key.message));
    // Everything is gathered before the first line is printed, so an error in a later step leaves
    // no partial report.
    QStringList lines = BroadcastReport::lines(BroadcastReport::figures(key));
    // Under a sending plan: how many are left, and when the last of them goes.
    const RestFigures rest = BroadcastReport::rest(key, QDateTime::currentDateTimeUtc());
    if (rest.goesBy.isValid())
        lines << QStringLiteral("rest: %1\t%2").arg(rest.remaining).arg(rest.stamp);
    // Days come before domains whatever the order of the options on the command line.
    if (args.has(QStringLiteral("by-day")))
        lines += BroadcastReport::dayLines(BroadcastReport::sentPerDay(key));
    if (args.has(QStringLiteral("by-domain")))
        lines += BroadcastReport::domainLines(BroadcastReport::byDomain(key));
    for (const QString& line : lines)
        context.out << line << '\n';
    return 0;
}

const Registration preflightCommand(QStringLiteral("preflight"),
                                    QStringLiteral("preflight GROUP LIST MESSAGE"), preflight);
const Registration
    sendTestCommand(QStringLiteral("send-test"),
                    QStringLiteral("send-test GROUP LIST MESSAGE --to ADDRESS [--member ADDRESS]"),
                    sendTest);
const Registration
    reportCommand(QStringLiteral("report"),
                  QStringLiteral("report GROUP LIST MESSAGE [--by-domain] [--by-day]"), report);

} // namespace
} // namespace corvane::cli
