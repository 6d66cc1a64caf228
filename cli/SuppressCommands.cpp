// The commands of the suppression list: addresses that no broadcast sends to.
#include "cli/CliCommand.h"
#include "cli/TerminalProgress.h"
#include "core/ControlEscape.h"
#include "datastore/SuppressionList.h"

namespace corvane::cli {
namespace {

SuppressionReason reasonOption(const Arguments& args)
{
    const QString word = args.value(QStringLiteral("reason"), QStringLiteral("manual"));
    const std::optional<SuppressionReason> reason = SuppressionList::reasonOf(word);
    // A word with a space is refused even if reasonOf knows it, which keeps the option to the
    // one-word forms in the message. Without --reason the word is "manual".
    if (!reason || word.contains(QLatin1Char(' ')))
        throw UsageError{
            QStringLiteral("--reason must be unsubscribed, bounce, complaint or manual")};
    return *reason;
}

QStringList addresses(const Arguments& args, const QString& command)
{
    if (args.positional().size() < 2)
        throw UsageError{QStringLiteral("suppress %1 needs at least one ADDRESS").arg(command)};
    return args.positional().mid(1);
}

int add(Context& context)
{
    const Arguments args(context.words, {QStringLiteral("reason")}, {});
    // Both arguments are worked out before the call, so a bad reason or a missing address leaves
    // the list unchanged.
    SuppressionList::add(addresses(args, QStringLiteral("add")), reasonOption(args));
    return 0;
}

int remove(Context& context)
{
    const Arguments args(context.words, {}, {});
    SuppressionList::remove(addresses(args, QStringLiteral("remove")));
    return 0;
}

int list(Context& context)
{
    const Arguments args(context.words, {}, {});
    if (args.positional().size() > 1)
        throw UsageError{QStringLiteral("suppress list takes no arguments")};
    // Escaping keeps a control character in a stored address from breaking the tab-separated row.
    for (const Suppression& entry : SuppressionList::all())
        context.out << escapeControls(entry.address) << '\t'
                    << SuppressionList::reasonWord(entry.reason) << '\t'
                    << entry.date.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) << '\n';
    return 0;
}

int import(Context& context)
{
    const Arguments args(context.words, {}, {});
    // The two positionals are the word "import" and the file.
    if (args.positional().size() != 2)
        throw UsageError{QStringLiteral("suppress import needs one FILE")};
    const int added = SuppressionList::importFile(
        args.positional()[1], terminalProgress(context, QStringLiteral("reading")));
    // The progress line may share the terminal with the count, so it is cleared first.
    endProgressLine(context);
    context.out << added << '\n';
    return 0;
}

// Takes the first word before any options are parsed, so the action must lead: "suppress --reason
// bounce add ..." is a usage error. With no words at all, value(0) is empty and ends at the same
// throw.
int suppress(Context& context)
{
    const QString action = context.words.value(0);
    if (action == QLatin1String("add"))
        return add(context);
    if (action == QLatin1String("remove"))
        return remove(context);
    if (action == QLatin1String("list"))
        return list(context);
    if (action == QLatin1String("import"))
        return import(context);
    throw UsageError{QStringLiteral("suppress needs add, remove, list or import")};
}

const Registration suppressCommand(
    QStringLiteral("suppress"),
    QStringLiteral("suppress add ADDRESS... [--reason unsubscribed|bounce|complaint|manual] | "
                   "suppress remove ADDRESS... | suppress list | suppress import FILE"),
    suppress);

} // namespace
} // namespace corvane::cli
