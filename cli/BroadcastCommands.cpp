// The commands of the broadcast setup: groups, delivery accounts, sending options, entries.
#include "broadcast/AccountDeliverability.h"
#include "broadcast/AccountService.h"
#include "broadcast/BroadcastSql.h"
#include "broadcast/EntryService.h"
#include "broadcast/GroupService.h"
#include "broadcast/SendingOptions.h"
#include "broadcast/SendingPolicy.h"
#include "cli/CliCommand.h"
#include "compose/DkimSigner.h"
#include "core/Error.h"
#include "signin/OAuthGrantStore.h"
#include "signin/OAuthIssuer.h"

#include <QDir>
#include <QFileInfo>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <optional>

namespace corvane::cli {
namespace {

// A refusal in the program's own words: one line on standard error, status 1.
int refuse(Context& context, const QString& message)
{
    // Texts written for message boxes can contain line breaks, so each pair becomes a space:
    // "one\r\ntwo" is printed as "one two". The replacement works on a copy because the message is
    // const.
    context.err << QString(message).replace(QStringLiteral("\r\n"), QStringLiteral(" ")) << '\n';
    return 1;
}

// Shared by group-delete and entries, so both answer a wrong group name with the same words and
// status 1.
int refuseMissingGroup(Context& context, const QString& name)
{
    return refuse(context, QStringLiteral("The broadcast group '%1' does not exist.").arg(name));
}

// required() throws only when the word is missing; a word given as "" is present and is refused
// here. Either way the caller gets a UsageError or a text with at least one character. Blanks are
// not trimmed, so " " passes.
QString nonEmpty(const Arguments& args, int index, const QString& what)
{
    const QString value = args.required(index, what);
    if (value.isEmpty())
        throw UsageError{QStringLiteral("%1 is empty").arg(what)};
    return value;
}

int groupCreate(Context& context)
{
    Arguments args(context.words, {QStringLiteral("description")}, {});
    const QString name = nonEmpty(args, 0, QStringLiteral("NAME"));
    // The service decides about duplicates while creating, so no separate exists() call is made
    // first. Without --description the group gets an empty description.
    if (GroupService::create(name, args.value(QStringLiteral("description"))) ==
        GroupService::CreateOutcome::Duplicate) {
        return refuse(context, GroupService::duplicateMessage());
    }
    return 0;
}

int groupDelete(Context& context)
{
    Arguments args(context.words, {}, {});
    const QString name = nonEmpty(args, 0, QStringLiteral("NAME"));
    // Tested first so that a mistyped name is reported with status 1 instead of looking like a
    // successful deletion.
    if (!GroupService::exists(name))
        return refuseMissingGroup(context, name);
    GroupService::remove(name);
    return 0;
}

// The returns mailbox options of account-create; none given: no mailbox.
std::optional<ReturnsMailboxSettings> returnsOptions(const Arguments& args)
{
    const QStringList names = {QStringLiteral("imap-server"),         QStringLiteral("imap-port"),
                               QStringLiteral("imap-user"),           QStringLiteral("imap-folder"),
                               QStringLiteral("imap-password-stdin"), QStringLiteral("imap-oauth")};
    if (std::none_of(names.begin(), names.end(), [&](const QString& n) { return args.has(n); }))
        return std::nullopt;
    // A mailbox that signs in (--imap-oauth) has no password; a preset's knows its server, and
    // its login is the account's.
    const bool signsIn = args.has(QStringLiteral("imap-oauth"));
    const OAuthIssuer::MailServer preset =
        signsIn
            ? OAuthIssuer::mailServer(OAuthIssuer::normalized(args.value(QStringLiteral("oauth"))),
                                      SignInPurpose::Returns)
            : OAuthIssuer::MailServer{};
    const bool known = !preset.host.isEmpty();
    if ((!known &&
         (!args.has(QStringLiteral("imap-server")) || !args.has(QStringLiteral("imap-user")))) ||
        args.has(QStringLiteral("imap-password-stdin")) == signsIn)
        throw UsageError{QStringLiteral("--imap-server, --imap-user and --imap-password-stdin (or "
                                        "--imap-oauth) go together")};
    ReturnsMailboxSettings settings;
    settings.server = args.value(QStringLiteral("imap-server"), preset.host);
    settings.port =
        int(args.number(QStringLiteral("imap-port"), known ? preset.port : settings.port));
    settings.user =
        args.value(QStringLiteral("imap-user"),
                   args.value(QStringLiteral("user"), args.value(QStringLiteral("from"))));
    settings.folder = args.value(QStringLiteral("imap-folder"), settings.folder);
    return settings;
}

// The unsubscribe, DKIM and return path options of account-create; the key is read now, so that a
// key that cannot be used is refused before the account exists.
Deliverability deliverabilityOptions(const Arguments& args)
{
    Deliverability settings;
    settings.unsubscribeMailto = args.value(QStringLiteral("unsubscribe-mailto"));
    settings.unsubscribeUrl = args.value(QStringLiteral("unsubscribe-url"));
    settings.dkimDomain = args.value(QStringLiteral("dkim-domain"));
    settings.dkimSelector = args.value(QStringLiteral("dkim-selector"));
    settings.returnPath = args.value(QStringLiteral("return-path"));
    settings.postalAddress = args.value(QStringLiteral("postal-address"));
    if (args.has(QStringLiteral("dkim-key")))
        settings.dkimKeyFile = QFileInfo(args.value(QStringLiteral("dkim-key"))).absoluteFilePath();
    const bool anyDkim = args.has(QStringLiteral("dkim-domain")) ||
                         args.has(QStringLiteral("dkim-selector")) ||
                         args.has(QStringLiteral("dkim-key"));
    if (anyDkim && (settings.dkimDomain.isEmpty() || settings.dkimSelector.isEmpty() ||
                    settings.dkimKeyFile.isEmpty()))
        throw UsageError{
            QStringLiteral("--dkim-domain, --dkim-selector and --dkim-key go together")};
    return settings;
}

// --port and --security of account-create: without --security the port says it (465 TLS,
// any other STARTTLS); neither given: the global port, connecting as accounts always did.
void readConnection(const Arguments& args, DeliveryAccount& account)
{
    // The port must be handled before --security, because it sets a security of its own that the
    // explicit word then replaces: --port 465 --security starttls ends with STARTTLS on 465.
    if (args.has(QStringLiteral("port"))) {
        const long long port = args.number(QStringLiteral("port"), 0);
        // Checked as long long before the cast to int, so a huge number is refused instead of
        // being cut down to one that seems valid.
        if (port < 1 || port > 65535)
            throw UsageError{QStringLiteral("--port takes a number from 1 to 65535")};
        account.port = int(port);
        account.security = AccountSecurity::defaultFor(account.port);
    }
    if (args.has(QStringLiteral("security"))) {
        const QString word = args.value(QStringLiteral("security"));
        const std::optional<ConnectionSecurity> security = AccountSecurity::fromWord(word);
        // An empty word is refused here whatever fromWord() makes of it, so --security "" cannot
        // pass as a choice.
        if (word.isEmpty() || !security)
            throw UsageError{QStringLiteral("--security takes tls, starttls or none")};
        account.security = *security;
    }
}

// --oauth, --client-id and --tenant of account-create: the sign-in of the SMTP login, its
// tokens not obtained yet (account-signin does that). A preset fills in the server, port and
// security the user left out.
std::optional<OAuthGrant> signInOptions(const Arguments& args, DeliveryAccount& account)
{
    if (!args.has(QStringLiteral("oauth"))) {
        if (args.has(QStringLiteral("client-id")) || args.has(QStringLiteral("tenant")))
            throw UsageError{QStringLiteral("--client-id and --tenant go with --oauth")};
        return std::nullopt;
    }
    OAuthGrant grant;
    grant.account = account.name;
    grant.purpose = SignInPurpose::Sending;
    grant.provider = OAuthIssuer::normalized(args.value(QStringLiteral("oauth")));
    if (grant.provider.isEmpty())
        throw UsageError{QStringLiteral("--oauth takes microsoft, google or the address of an "
                                        "issuer (https, or http on this computer)")};
    if (args.has(QStringLiteral("password-stdin")))
        throw UsageError{QStringLiteral("an account that signs in with --oauth has no password")};
    if (args.has(QStringLiteral("tenant")) && grant.provider != OAuthIssuer::microsoft())
        throw UsageError{QStringLiteral("--tenant goes with --oauth microsoft")};
    grant.tenant = args.value(QStringLiteral("tenant"));
    grant.clientId =
        args.value(QStringLiteral("client-id"), OAuthIssuer::defaultClientId(grant.provider));
    const OAuthIssuer::MailServer preset =
        OAuthIssuer::mailServer(grant.provider, SignInPurpose::Sending);
    if (!preset.host.isEmpty() && !args.has(QStringLiteral("server"))) {
        account.smtp = preset.host;
        if (!args.has(QStringLiteral("port")) && !args.has(QStringLiteral("security"))) {
            account.port = preset.port;
            account.security = preset.security;
        }
    }
    account.authentication = true;
    account.userName = args.value(QStringLiteral("user"), args.value(QStringLiteral("from")));
    return grant;
}

int accountCreate(Context& context)
{
    Arguments args(context.words,
                   {QStringLiteral("from"),
                    QStringLiteral("reply"),
                    QStringLiteral("server"),
                    QStringLiteral("description"),
                    QStringLiteral("user"),
                    QStringLiteral("unsubscribe-mailto"),
                    QStringLiteral("unsubscribe-url"),
                    QStringLiteral("dkim-domain"),
                    QStringLiteral("dkim-selector"),
                    QStringLiteral("dkim-key"),
                    QStringLiteral("imap-server"),
                    QStringLiteral("imap-port"),
                    QStringLiteral("imap-user"),
                    QStringLiteral("imap-folder"),
                    QStringLiteral("return-path"),
                    QStringLiteral("port"),
                    QStringLiteral("security"),
                    QStringLiteral("oauth"),
                    QStringLiteral("client-id"),
                    QStringLiteral("tenant"),
                    QStringLiteral("postal-address")},
                   {QStringLiteral("password-stdin"), QStringLiteral("imap-password-stdin"),
                    QStringLiteral("imap-oauth")});
    DeliveryAccount account;
    account.name = nonEmpty(args, 0, QStringLiteral("NAME"));
    // A reply-to address is for replies elsewhere: without one they go to the sender. A preset of
    // the sign-in knows its server.
    const bool serverKnown =
        args.has(QStringLiteral("oauth")) &&
        OAuthIssuer::isPreset(OAuthIssuer::normalized(args.value(QStringLiteral("oauth"))));
    for (const char* required : {"from", "server"}) {
        if (args.value(QLatin1String(required)).isEmpty() &&
            !(serverKnown && QLatin1String(required) == QLatin1String("server")))
            throw UsageError{QStringLiteral("--%1 is required").arg(QLatin1String(required))};
    }
    if (!args.has(QStringLiteral("oauth")) &&
        args.has(QStringLiteral("user")) != args.has(QStringLiteral("password-stdin")))
        throw UsageError{QStringLiteral("--user and --password-stdin go together")};
    readConnection(args, account);
    const Deliverability settings = deliverabilityOptions(args);
    if (const QString problem = AccountDeliverability::problem(settings); !problem.isEmpty())
        return refuse(context, problem);
    if (settings.signs()) {
        try {
            DkimSigner::load(settings.dkimDomain, settings.dkimSelector, settings.dkimKeyFile);
        } catch (const Error& error) {
            return refuse(context, error.description());
        }
    }
    std::optional<ReturnsMailboxSettings> returns = returnsOptions(args);
    if (returns) {
        returns->storedPassword = QStringLiteral("-"); // checked before stdin is read
        if (const QString problem = ReturnsMailbox::problem(*returns); !problem.isEmpty())
            return refuse(context, problem);
    }
    account.description = args.value(QStringLiteral("description"));
    account.from = args.value(QStringLiteral("from"));
    account.reply = args.value(QStringLiteral("reply"));
    account.smtp = args.value(QStringLiteral("server"));
    const std::optional<OAuthGrant> signIn = signInOptions(args, account);
    const bool returnsSignIn = args.has(QStringLiteral("imap-oauth"));
    if (returnsSignIn && !signIn)
        throw UsageError{QStringLiteral("--imap-oauth goes with --oauth")};
    if (signIn && signIn->clientId.isEmpty())
        return refuse(context, QStringLiteral("Signing in needs the client ID of an application "
                                              "registered with the issuer: give --client-id."));
    if (signIn) {
        if (const QString problem = OAuthIssuer::tenantProblem(signIn->tenant); !problem.isEmpty())
            return refuse(context, problem);
    }
    // Checked before standard input is read, in the order the service checks them.
    if (AccountService::exists(account.name))
        return refuse(context, AccountService::duplicateMessage());
    if (const QString problem = AccountService::addressProblem(account); !problem.isEmpty())
        return refuse(context, problem);
    if (const QString problem = AccountService::securityProblem(account); !problem.isEmpty())
        return refuse(context, problem);
    // With both passwords on standard input, the SMTP password comes first.
    const bool smtpLogin = args.has(QStringLiteral("user")) && !signIn;
    const bool returnsPassword = returns && !returnsSignIn;
    const QStringList passwords = passwordsFromStdin(int(smtpLogin) + int(returnsPassword));
    if (smtpLogin) {
        account.authentication = true;
        account.userName = args.value(QStringLiteral("user"));
        account.setPassword(passwords.first());
    }
    if (returns && returnsSignIn) {
        returns->storedPassword.clear();
    } else if (returns) {
        if (passwords.last().isEmpty())
            return refuse(context, QStringLiteral("The returns mailbox needs a user name and a "
                                                  "password."));
        returns->setPassword(passwords.last());
    }
    AccountService::SaveOutcome outcome = AccountService::SaveOutcome::Saved;
    BroadcastSql::atomically([&] {
        outcome = AccountService::create(account, settings, returns);
        if (signIn && outcome == AccountService::SaveOutcome::Saved)
            OAuthGrantStore::saveSettings(*signIn);
        if (returnsSignIn && outcome == AccountService::SaveOutcome::Saved) {
            // The returns mailbox signs in with the same issuer and application.
            OAuthGrant returnsGrant = *signIn;
            returnsGrant.purpose = SignInPurpose::Returns;
            OAuthGrantStore::saveSettings(returnsGrant);
        }
    });
    switch (outcome) {
    case AccountService::SaveOutcome::DuplicateName:
        return refuse(context, AccountService::duplicateMessage());
    case AccountService::SaveOutcome::InvalidAddress:
        return refuse(context, AccountService::addressProblem(account));
    case AccountService::SaveOutcome::InvalidSecurity:
        return refuse(context, AccountService::securityProblem(account));
    case AccountService::SaveOutcome::Saved:
        return 0;
    default:
        return refuse(context, QStringLiteral("The delivery account was not created."));
    }
}

// Prints one name, a tab and the value per line. The names are those of the command's options, so
// a printed line shows which option changes it. Scripts may read this output, so names and order
// should stay stable.
void printOptions(Context& context, const SendingOptions& options, const SendingPolicy& policy)
{
    context.out << "port\t" << options.port << '\n'
                << "timeout\t" << options.timeout << '\n'
                << "block\t" << options.block << '\n'
                << "block-seconds\t" << options.blockSeconds << '\n'
                << "delay\t" << options.delay << '\n'
                << "mode\t" << SendingOptionsService::modeOf(options.ticks) << '\n'
                << "connections\t" << policy.connections << '\n'
                << "retry-pauses\t" << SendingPolicyService::pausesText(policy.retryPauses) << '\n'
                << "on-refusal\t" << SendingPolicyService::onRefusalWord(policy.skipRefused)
                << '\n';
}

// The sending policy's options; answers whether any was given. Throws UsageError for a value
// of the wrong form.
bool readPolicy(const Arguments& args, SendingPolicy& policy)
{
    // Only given options overwrite a field; the others keep what the caller read from the store. A
    // field may already be changed when a later option throws, which does no harm as long as the
    // caller saves only after a normal return.
    bool changed = false;
    if (args.has(QStringLiteral("connections"))) {
        bool ok = false;
        policy.connections = args.value(QStringLiteral("connections")).toInt(&ok);
        // toInt() clears ok for text such as "2.5" or "many", and the range test then refuses 0
        // and numbers above the maximum.
        if (!ok || policy.connections < 1 || policy.connections > SendingPolicy::MaxConnections)
            throw UsageError{QStringLiteral("--connections takes a number from 1 to %1")
                                 .arg(SendingPolicy::MaxConnections)};
        changed = true;
    }
    if (args.has(QStringLiteral("retry-pauses"))) {
        if (!SendingPolicyService::parsePauses(args.value(QStringLiteral("retry-pauses")),
                                               policy.retryPauses))
            throw UsageError{QStringLiteral("--retry-pauses takes seconds separated by commas, "
                                            "for example 30,120,600")};
        changed = true;
    }
    if (args.has(QStringLiteral("on-refusal"))) {
        if (!SendingPolicyService::parseOnRefusal(args.value(QStringLiteral("on-refusal")),
                                                  policy.skipRefused))
            throw UsageError{QStringLiteral("--on-refusal takes stop or skip")};
        changed = true;
    }
    return changed;
}

// Changes the options that are given and prints the resulting set; with no options it only prints.
// Values are merged into the stored ones as texts, checked together and then saved, so an option
// left out keeps its stored value.
int options(Context& context)
{
    // The order must match boxes below, which pairs the two by index: "block" at index 2 belongs
    // to texts.block. A new number has to be added at the same place in both.
    const QStringList numbers = {QStringLiteral("port"), QStringLiteral("timeout"),
                                 QStringLiteral("block"), QStringLiteral("block-seconds"),
                                 QStringLiteral("delay")};
    Arguments args(context.words,
                   numbers + QStringList{QStringLiteral("mode"), QStringLiteral("connections"),
                                         QStringLiteral("retry-pauses"),
                                         QStringLiteral("on-refusal")},
                   {});
    if (!args.positional().isEmpty())
        throw UsageError{QStringLiteral("options takes no positional arguments")};
    SendingPolicy policy = SendingPolicyService::read();
    // Only validates and notes the change; saving waits until the sending options have been
    // accepted too.
    const bool policyChanged = readPolicy(args, policy);
    SendingOptions current = SendingOptionsService::read();
    OptionTexts texts = SendingOptionsService::texts(current);
    QString* boxes[] = {&texts.port, &texts.timeout, &texts.block, &texts.blockSeconds,
                        &texts.delay};
    bool changed = false;
    for (int i = 0; i < numbers.size(); ++i) {
        if (args.has(numbers[i])) {
            *boxes[i] = args.value(numbers[i]);
            changed = true;
        }
    }
    // Starts from the stored ticks, so changing only a number keeps the mode as it is.
    OptionTicks ticks = current.ticks;
    if (args.has(QStringLiteral("mode"))) {
        if (!SendingOptionsService::ticksForMode(args.value(QStringLiteral("mode")), ticks))
            throw UsageError{QStringLiteral("--mode takes none, delay, blocks or blocks+delay")};
        changed = true;
    }
    if (changed) {
        // A result of 0 or more means that some text was refused. All five are looked at,
        // including those taken over from the store. Returning here also skips the policy, so a
        // command with one bad number saves neither part.
        if (SendingOptionsService::firstInvalid(texts) >= 0)
            return refuse(context, SendingOptionsService::invalidMessage());
        current = SendingOptionsService::parse(texts, ticks);
        SendingOptionsService::save(current);
    }
    if (policyChanged)
        SendingPolicyService::save(policy);
    // Read again after saving, so the output shows what is stored and not what was typed.
    printOptions(context, SendingOptionsService::read(), SendingPolicyService::read());
    return 0;
}

int entryAddList(Context& context)
{
    Arguments args(context.words, {}, {});
    const QString group = nonEmpty(args, 0, QStringLiteral("GROUP"));
    const QString list = nonEmpty(args, 1, QStringLiteral("LIST"));
    // The service tells a duplicate from other failures. The duplicate gets its wording here, the
    // rest use outcomeMessage(), and Added alone leads to status 0.
    const EntryService::AddOutcome outcome = EntryService::addList(group, list);
    if (outcome == EntryService::AddOutcome::Duplicate)
        return refuse(context, QStringLiteral("This list already exists in the group, please "
                                              "select another one."));
    if (outcome != EntryService::AddOutcome::Added)
        return refuse(context, EntryService::outcomeMessage(outcome));
    return 0;
}

// Builds the whole entry from the arguments and hands it over in one call. Files are tested on the
// way, so a missing message file or attachment is refused before anything is added.
int entryAddMessage(Context& context)
{
    Arguments args(context.words,
                   {QStringLiteral("account"), QStringLiteral("from-name"), QStringLiteral("to"),
                    QStringLiteral("subject"), QStringLiteral("attach")},
                   {});
    BroadcastEntry entry;
    entry.group = nonEmpty(args, 0, QStringLiteral("GROUP"));
    entry.list = nonEmpty(args, 1, QStringLiteral("LIST"));
    const QFileInfo file(nonEmpty(args, 2, QStringLiteral("FILE")));
    entry.deliveryAccount = args.value(QStringLiteral("account"));
    // An option cannot be declared as mandatory in Arguments, so it is tested by hand; --account
    // "" is treated like a missing one.
    if (entry.deliveryAccount.isEmpty())
        throw UsageError{QStringLiteral("--account is required")};
    // isFile() is false for a directory as well as for a path that does not exist, so both get
    // this answer.
    if (!file.isFile())
        return refuse(context,
                      EntryService::readinessMessage(EntryService::Readiness::MissingFile));
    // The bare name and the full path are kept apart: for letters/may.html the message is
    // "may.html", while filename holds the absolute path with the platform's separators.
    entry.message = file.fileName();
    entry.filename = QDir::toNativeSeparators(file.absoluteFilePath());
    entry.originator = args.value(QStringLiteral("from-name"));
    entry.to = args.value(QStringLiteral("to"));
    entry.subject = args.value(QStringLiteral("subject"));
    // --attach may be repeated, so values() is used where value() would give only the last one.
    // Each path is added to the text built so far, in the order given.
    for (const QString& path : args.values(QStringLiteral("attach"))) {
        const QFileInfo attachment(path);
        if (!attachment.isFile())
            return refuse(context, QStringLiteral("The attachment %1 does not exist.").arg(path));
        entry.attachment = EntryService::appendAttachment(
            entry.attachment, QDir::toNativeSeparators(attachment.absoluteFilePath()));
    }
    const EntryService::AddOutcome outcome = EntryService::addMessage(entry);
    if (outcome == EntryService::AddOutcome::Duplicate)
        return refuse(context,
                      QStringLiteral("Message already exists, please choose another message."));
    if (outcome != EntryService::AddOutcome::Added)
        return refuse(context, EntryService::outcomeMessage(outcome));
    return 0;
}

int entries(Context& context)
{
    Arguments args(context.words, {}, {});
    const QString group = nonEmpty(args, 0, QStringLiteral("GROUP"));
    // Separates a wrong name from an empty group: a group without entries prints nothing and still
    // returns 0.
    if (!GroupService::exists(group))
        return refuseMissingGroup(context, group);
    for (const BroadcastEntry& entry : EntryService::load(group)) {
        context.out << entry.list << '\t' << entry.message << '\t' << entry.totalSent << '\t'
                    << entry.date << '\n';
    }
    return 0;
}

const Registration groupCreateCommand(QStringLiteral("group-create"),
                                      QStringLiteral("group-create NAME [--description TEXT]"),
                                      groupCreate);
const Registration groupDeleteCommand(QStringLiteral("group-delete"),
                                      QStringLiteral("group-delete NAME"), groupDelete);
const Registration accountCreateCommand(
    QStringLiteral("account-create"),
    QStringLiteral("account-create NAME --from ADDRESS [--reply ADDRESS] --server HOST "
                   "[--description TEXT] [--user NAME --password-stdin] "
                   "[--unsubscribe-mailto ADDRESS] [--unsubscribe-url URL] "
                   "[--dkim-domain DOMAIN --dkim-selector NAME --dkim-key FILE] "
                   "[--imap-server HOST [--imap-port N] --imap-user NAME [--imap-folder NAME] "
                   "--imap-password-stdin] [--return-path ADDRESS] [--port N] "
                   "[--security tls|starttls|none] "
                   "[--oauth microsoft|google|ISSUER_URL [--client-id ID] [--tenant T] "
                   "[--imap-oauth]]"),
    accountCreate);
const Registration optionsCommand(
    QStringLiteral("options"),
    QStringLiteral("options [--port N] [--timeout S] [--block N] [--block-seconds S] "
                   "[--delay MS] [--mode none|delay|blocks|blocks+delay] [--connections N] "
                   "[--retry-pauses S,S,S] [--on-refusal stop|skip]"),
    options);
const Registration entryAddListCommand(QStringLiteral("entry-add-list"),
                                       QStringLiteral("entry-add-list GROUP LIST"), entryAddList);
const Registration entryAddMessageCommand(
    QStringLiteral("entry-add-message"),
    QStringLiteral("entry-add-message GROUP LIST FILE --account NAME [--from-name TEXT] "
                   "[--to TEXT] [--subject TEXT] [--attach FILE]..."),
    entryAddMessage);
const Registration entriesCommand(QStringLiteral("entries"), QStringLiteral("entries GROUP"),
                                  entries);

} // namespace
} // namespace corvane::cli
