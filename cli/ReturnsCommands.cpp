// Reading the returns mailbox of a delivery account: bounces, complaints and mailed requests to
// leave that answer copies of this database are applied; the rest is listed and left alone.
#include "cli/CliCommand.h"
#include "core/ControlEscape.h"
#include "returns/ReturnsProcessor.h"

namespace corvane::cli {
namespace {

int bounces(Context& context)
{
    Arguments args(context.words, {}, {QStringLiteral("dry-run")});
    ReturnsRunOptions options;
    options.dryRun = args.has(QStringLiteral("dry-run"));
    const ReturnsReport report =
        ReturnsProcessor::run(args.required(0, QStringLiteral("ACCOUNT")), options);
    // Addresses, statuses and a server's reasons come from outside: shown escaped, none of
    // them can end a line or forge one.
    for (const ReturnLine& line : report.lines)
        context.out << escapeControls(line.address) << '\t' << line.word() << '\t'
                    << escapeControls(line.detail()) << '\n';
    context.out << "hard: " << report.hard << '\n'
                << "soft: " << report.soft << '\n'
                << "delayed: " << report.delayed << '\n'
                << "complaint: " << report.complaint << '\n'
                << "unsubscribed: " << report.unsubscribed << '\n'
                << "unmatched: " << report.unmatched << '\n'
                << "other: " << report.other << '\n';
    return 0;
}

const Registration bouncesCommand(QStringLiteral("bounces"),
                                  QStringLiteral("bounces ACCOUNT [--dry-run]"), bounces);

} // namespace
} // namespace corvane::cli
