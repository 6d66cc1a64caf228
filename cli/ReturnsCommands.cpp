// Reading the returns mailbox of a delivery account: bounces and complaints suppressed.
#include "cli/CliCommand.h"
#include "delivery/ReturnsProcessor.h"

namespace corvane::cli {
namespace {

int bounces(Context& context)
{
    Arguments args(context.words, {}, {QStringLiteral("dry-run")});
    ReturnsRunOptions options;
    options.dryRun = args.has(QStringLiteral("dry-run"));
    const ReturnsReport report =
        ReturnsProcessor::run(args.required(0, QStringLiteral("ACCOUNT")), options);
    for (const ReturnLine& line : report.lines)
        context.out << line.address << '\t' << ReturnClassifier::kindWord(line.kind) << '\t'
                    << line.status << '\n';
    context.out << "hard: " << report.hard << '\n'
                << "soft: " << report.soft << '\n'
                << "complaint: " << report.complaint << '\n'
                << "other: " << report.other << '\n';
    return 0;
}

const Registration bouncesCommand(QStringLiteral("bounces"),
                                  QStringLiteral("bounces ACCOUNT [--dry-run]"), bounces);

} // namespace
} // namespace corvane::cli
