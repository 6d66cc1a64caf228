// The commands of the e-mail lists: catalogue, members, validation, search, merge.
#include "cli/CliCommand.h"
#include "cli/TerminalProgress.h"
#include "core/ControlEscape.h"
#include "core/Error.h"
#include "lists/GlobalSearch.h"
#include "lists/ListCatalog.h"
#include "lists/MergeService.h"
#include "lists/ValidationService.h"
#include "transfer/ExportService.h"

#include <QFile>

#include <memory>

namespace corvane::cli {
namespace {

// Prints one line per list, the name and its member count parted by a tab, so that a script can
// split it. Any positional word is refused as wrong usage before the catalogue is read.
int lists(Context& context)
{
    Arguments args(context.words, {}, {});
    if (!args.positional().isEmpty())
        throw UsageError{QStringLiteral("lists takes no arguments")};
    for (const ListSummary& list : ListCatalog::lists())
        context.out << list.name << '\t' << list.members << '\n';
    return 0;
}

int listCreate(Context& context)
{
    Arguments args(context.words, {QStringLiteral("description")}, {});
    const QString name = args.required(0, QStringLiteral("NAME"));
    // The trimmed name serves only for this test: a name of blanks alone is refused, while any
    // other goes to create exactly as typed, outer blanks included. Without --description the
    // description is an empty string.
    if (name.trimmed().isEmpty())
        throw UsageError{QStringLiteral("the list name is empty")};
    ListCatalog::create(name, args.value(QStringLiteral("description")));
    return 0;
}

int listDelete(Context& context)
{
    Arguments args(context.words, {}, {});
    // existingList turns the typed name into the stored one and throws when there is no such list,
    // so remove is not reached for an unknown name.
    ListCatalog::remove(existingList(args.required(0, QStringLiteral("NAME"))));
    return 0;
}

int members(Context& context)
{
    Arguments args(context.words, {}, {});
    const QString list = existingList(args.required(0, QStringLiteral("NAME")));
    // The rows below go to stdout past context.out, so whatever that stream still buffers has to
    // leave first or it would come out after them.
    context.out.flush();
    QFile standardOutput;
    // A QFile opened on an existing FILE handle does not close it when destroyed, so stdout stays
    // usable after this command.
    if (!standardOutput.open(stdout, QIODevice::WriteOnly))
        throw Error(ErrorCode::PathAccess,
                    QStringLiteral("The standard output cannot be written."));
    ExportService::writeCsv(list, standardOutput);
    return 0;
}

// Works in two steps: scan builds the plan, and apply carries out that same plan only when --apply
// is given. Without the switch the command just reports.
int validate(Context& context)
{
    Arguments args(context.words, {}, {QStringLiteral("apply"), QStringLiteral("show")});
    const QString list = existingList(args.required(0, QStringLiteral("NAME")));
    const ValidationPlan plan =
        ValidationService::scan(list, terminalProgress(context, QStringLiteral("validating")));
    // A plan without problems skips apply, so --apply on a list with nothing to delete behaves
    // like a plain validate.
    if (args.has(QStringLiteral("apply")) && plan.hasProblems()) {
        if (context.progressToTerminal)
            context.err << "\rDeleting invalid emails...\x1b[K";
        ValidationService::apply(plan);
    }
    endProgressLine(context);
    // The counts come from the plan made before any deletion, so they read the same with and
    // without --apply.
    context.out << "invalid: " << plan.invalid << '\n' << "duplicates: " << plan.duplicates << '\n';
    // What is (or would be) deleted, to look at before --apply.
    if (args.has(QStringLiteral("show"))) {
        for (const ValidationPlan::Step& step : plan.steps)
            context.out << escapeControls(step.address) << '\t'
                        << ValidationService::reasonText(step) << '\n';
    }
    return 0;
}

// Prints the hits first, then one FOUND or NON line per address in the order typed. The exit
// status is 0 even when no address is found, so a script has to read the output.
int search(Context& context)
{
    Arguments args(context.words, {QStringLiteral("list")}, {});
    const QStringList& addresses = args.positional();
    if (addresses.isEmpty())
        throw UsageError{QStringLiteral("search needs at least one ADDRESS")};
    // This local hides the lists function above. With --list A --list B it holds the two stored
    // names; one unknown name throws before anything is searched.
    QStringList lists;
    for (const QString& name : args.values(QStringLiteral("list")))
        lists << existingList(name);
    // No --list at all means every list name the catalogue returns.
    if (lists.isEmpty())
        lists = ListCatalog::names();
    const GlobalSearch::Result result = GlobalSearch::search(lists, addresses);
    for (const QString& hit : result.hits)
        context.out << escapeControls(hit) << '\n';
    for (int i = 0; i < addresses.size(); ++i) {
        // states is read by the index of the address, so states[1] answers for the second address
        // typed.
        const bool found = result.states[i] == GlobalSearch::SlotState::Found;
        context.out << escapeControls(addresses[i].trimmed()) << '\t' << (found ? "FOUND" : "NON")
                    << '\n';
    }
    return 0;
}

int deleteAddress(Context& context)
{
    Arguments args(context.words, {}, {});
    if (args.positional().isEmpty())
        throw UsageError{QStringLiteral("delete-address needs at least one ADDRESS")};
    // All addresses go over in one call, and no list is named. Nothing is printed on success.
    GlobalSearch::deleteAddresses(args.positional());
    return 0;
}

// Both source names are resolved first, so an unknown list is reported ahead of an empty new name
// or description.
int merge(Context& context)
{
    Arguments args(context.words, {QStringLiteral("description")}, {});
    const QString first = existingList(args.required(0, QStringLiteral("FIRST")));
    const QString second = existingList(args.required(1, QStringLiteral("SECOND")));
    const QString name = args.required(2, QStringLiteral("NEW"));
    const QString description = args.value(QStringLiteral("description"));
    // A missing --description yields an empty string and is caught here too, which makes the
    // option mandatory although it is parsed like an optional one.
    if (name.trimmed().isEmpty() || description.trimmed().isEmpty())
        throw UsageError{QStringLiteral("Please type in a list name and it's description.")};
    const long long entries = MergeService::merge(
        first, second, name, description, terminalProgress(context, QStringLiteral("merging")));
    // Ends the progress display before the result is written, so that the count does not land on
    // the progress line.
    endProgressLine(context);
    context.out << entries << '\n';
    return 0;
}

// These constants exist for their constructors, which register each handler with its usage line
// during static initialisation. A new command needs its own constant here to be found by name.
const Registration listsCommand(QStringLiteral("lists"), QStringLiteral("lists"), lists);
const Registration createCommand(QStringLiteral("list-create"),
                                 QStringLiteral("list-create NAME [--description TEXT]"),
                                 listCreate);
const Registration deleteCommand(QStringLiteral("list-delete"), QStringLiteral("list-delete NAME"),
                                 listDelete);
const Registration membersCommand(QStringLiteral("members"), QStringLiteral("members NAME"),
                                  members);
const Registration validateCommand(QStringLiteral("validate"),
                                   QStringLiteral("validate NAME [--apply] [--show]"), validate);
const Registration searchCommand(QStringLiteral("search"),
                                 QStringLiteral("search ADDRESS... [--list NAME]..."), search);
const Registration deleteAddressCommand(QStringLiteral("delete-address"),
                                        QStringLiteral("delete-address ADDRESS..."), deleteAddress);
const Registration mergeCommand(QStringLiteral("merge"),
                                QStringLiteral("merge FIRST SECOND NEW --description TEXT"), merge);

} // namespace
} // namespace corvane::cli
