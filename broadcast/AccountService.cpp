/*
 * Stores broadcast delivery accounts in DeliverAccount and keeps the tables that hang on an
 * account's name in step with them. Saves go through insert or rewrite, which check the account
 * and report a SaveOutcome. atomicSave runs them in one transaction and turns a refusal into a
 * rollback, so a save that spans several tables is stored whole or not at all. announced sends the
 * change signal after that transaction has ended.
 */
#include "broadcast/AccountService.h"

#include "broadcast/AccountDeliverability.h"
#include "broadcast/AccountWizardRules.h"
#include "broadcast/BroadcastSql.h"
#include "broadcast/SendingPlan.h"
#include "core/PasswordVault.h"
#include "datastore/ChangeNotifier.h"
#include "datastore/Statement.h"

#include <functional>

namespace corvane {

void DeliveryAccount::setPassword(const QString& clear)
{
    storedPassword = PasswordVault::protect(clear);
}

// find copies the password as stored, so the clear text comes into being only when a caller asks
// for it here.
QString DeliveryAccount::clearPassword() const
{
    return PasswordVault::unprotect(storedPassword, QStringLiteral("in the delivery account"));
}

namespace AccountService {
namespace {

// An account that was loaded and is saved again already carries a protected password; protecting
// it twice would make clearPassword return the inner protected form. A password that is still in
// clear text gets protected on its way into the table.
QString protectedForm(const QString& stored)
{
    return PasswordVault::isProtected(stored) ? stored : PasswordVault::protect(stored);
}

// No port and automatic security are kept as NULL, as accounts made before they existed.
QVariantList fieldsOf(const DeliveryAccount& a)
{
    const QString security = AccountSecurity::word(a.security);
    // The nine values are bound by position, so their order must match the column lists of both
    // insert and rewrite. The name is left out because insert binds it first and rewrite binds it
    // last.
    return {a.description,
            a.from.trimmed(),
            a.reply.trimmed(),
            a.smtp,
            a.authentication,
            a.userName,
            protectedForm(a.storedPassword),
            a.port > 0 ? QVariant(a.port) : QVariant(),
            security.isEmpty() ? QVariant() : QVariant(security)};
}

// The checks of what an account holds, after those of its name.
SaveOutcome contentOutcome(const DeliveryAccount& account)
{
    if (!addressProblem(account).isEmpty())
        return SaveOutcome::InvalidAddress;
    if (!securityProblem(account).isEmpty())
        return SaveOutcome::InvalidSecurity;
    return SaveOutcome::Saved;
}

// The name is checked before the content, so a duplicate with a bad address is reported as
// DuplicateName. Callers run this inside atomicSave, which puts the exists check and the INSERT in
// the same transaction.
SaveOutcome insert(const DeliveryAccount& account)
{
    if (account.name.isEmpty())
        return SaveOutcome::EmptyName;
    if (exists(account.name))
        return SaveOutcome::DuplicateName;
    if (const SaveOutcome refused = contentOutcome(account); refused != SaveOutcome::Saved)
        return refused;
    BroadcastSql::run(QStringLiteral("INSERT INTO DeliverAccount (BroadAccount, Description, "
                                     "[From], Reply, SMTP, AuthenOp, UserName, Password, "
                                     "ServerPort, ServerSecurity) "
                                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                      QVariantList{account.name} + fieldsOf(account));
    return SaveOutcome::Saved;
}

// The name is the key and is not changed here. min(rowid) picks the same row that find reads,
// should several share the name. For an unknown name the subquery gives NULL, no row matches, and
// the count of 0 becomes NoSuchAccount.
SaveOutcome rewrite(const DeliveryAccount& account)
{
    if (const SaveOutcome refused = contentOutcome(account); refused != SaveOutcome::Saved)
        return refused;
    const long long changed = BroadcastSql::run(
        QStringLiteral("UPDATE DeliverAccount SET Description=?, [From]=?, Reply=?, SMTP=?, "
                       "AuthenOp=?, UserName=?, Password=?, ServerPort=?, ServerSecurity=? "
                       "WHERE rowid=(SELECT min(rowid) FROM DeliverAccount WHERE "
                       "BroadAccount=?)"),
        fieldsOf(account) + QVariantList{account.name});
    return changed > 0 ? SaveOutcome::Saved : SaveOutcome::NoSuchAccount;
}

// Runs a save in one transaction; an outcome other than Saved rolls everything back.
struct Refused
{
    SaveOutcome outcome;
};

// Returning normally from the inner function would commit what the work had already written, such
// as the sending options saveWizard stores before insert finds a duplicate name. Throwing makes
// atomically roll back, and the outcome is recovered outside it. Other exceptions pass through to
// the caller.
SaveOutcome atomicSave(const std::function<SaveOutcome()>& work)
{
    try {
        SaveOutcome outcome = SaveOutcome::Saved;
        BroadcastSql::atomically([&] {
            outcome = work();
            if (outcome != SaveOutcome::Saved)
                throw Refused{outcome};
        });
        return outcome;
    } catch (const Refused& refused) {
        return refused.outcome;
    }
}

// Tells the windows about a saved account; any other outcome changed nothing.
SaveOutcome announced(SaveOutcome outcome)
{
    if (outcome == SaveOutcome::Saved)
        emit ChangeNotifier::instance().accountsChanged();
    return outcome;
}

} // namespace

QString title()
{
    return QStringLiteral("Broadcast delivery account");
}

QString duplicateMessage()
{
    return QStringLiteral("A broadcast delivery account of this name already exists, please "
                          "enter a new name.");
}

QString addressProblem(const DeliveryAccount& account)
{
    const PageCheck check = AccountWizardRules::checkAddresses(account.from, account.reply);
    return check.ok ? QString() : check.message;
}

QString securityProblem(const DeliveryAccount& account)
{
    // Port 0 stands for "none chosen" and is passed as an empty text, which the check accepts as
    // the global port; "0" would be refused as outside 1 to 65535. A negative port is passed as it
    // is and so refused, before fieldsOf could store it as NULL.
    const QString port = account.port == 0 ? QString() : QString::number(account.port);
    return AccountSecurity::problem(account.smtp, port, account.security);
}

QList<AccountSummary> accounts()
{
    QList<AccountSummary> result;
    Statement rows = BroadcastSql::prepare(
        QStringLiteral("SELECT BroadAccount, Description FROM DeliverAccount ORDER BY rowid"));
    while (rows.step())
        result.append({rows.text(0), rows.text(1)});
    return result;
}

bool exists(const QString& name)
{
    return BroadcastSql::count(
               QStringLiteral("SELECT count(*) FROM DeliverAccount WHERE BroadAccount=?"), {name}) >
           0;
}

std::optional<DeliveryAccount> find(const QString& name)
{
    Statement row = BroadcastSql::prepare(
        QStringLiteral("SELECT BroadAccount, Description, [From], Reply, SMTP, AuthenOp, "
                       "UserName, Password, ServerPort, ServerSecurity FROM DeliverAccount "
                       "WHERE BroadAccount=? ORDER BY rowid LIMIT 1"),
        {name});
    if (!row.step())
        return std::nullopt;
    DeliveryAccount account;
    account.name = row.text(0);
    account.description = row.text(1);
    account.from = row.text(2);
    account.reply = row.text(3);
    account.smtp = row.text(4);
    const QString authen = row.text(5);
    // Two stored forms count as yes: the word "true" in any letter case, and a number other than
    // 0, such as 1 or -1.
    account.authentication =
        authen.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || row.integer(5) != 0;
    account.userName = row.text(6);
    account.storedPassword = row.text(7);
    // NULL becomes 0, which fieldsOf writes back as NULL, so loading and saving leaves the column
    // unchanged.
    account.port = row.isNull(8) ? 0 : int(row.integer(8));
    // A word this version does not know keeps the old behaviour rather than failing the send.
    account.security =
        AccountSecurity::fromWord(row.text(9)).value_or(ConnectionSecurity::Automatic);
    return account;
}

SaveOutcome create(const DeliveryAccount& account)
{
    return announced(atomicSave([&] { return insert(account); }));
}

SaveOutcome create(const DeliveryAccount& account, const Deliverability& settings,
                   const std::optional<ReturnsMailboxSettings>& returns)
{
    return atomicSave([&] {
        const SaveOutcome outcome = insert(account);
        // The settings are written only once the insert has succeeded, so a refused duplicate name
        // leaves the existing account's settings alone. Without returns nothing is written for the
        // mailbox.
        if (outcome == SaveOutcome::Saved) {
            AccountDeliverability::save(account.name, settings);
            if (returns)
                ReturnsMailbox::save(account.name, *returns);
        }
        return outcome;
    });
}

SaveOutcome update(const DeliveryAccount& account)
{
    return announced(atomicSave([&] { return rewrite(account); }));
}

// One transaction covers all the tables, so a failure part way leaves the account complete. The
// signal follows the transaction and is sent even when no account had the name.
void remove(const QString& name)
{
    BroadcastSql::atomically([&] {
        BroadcastSql::run(QStringLiteral("DELETE FROM DeliverAccount WHERE BroadAccount=?"),
                          {name});
        // Its sign-ins go with it: a new account of the same name must not inherit them.
        BroadcastSql::run(QStringLiteral("DELETE FROM OAuthGrant WHERE BroadAccount=?"), {name});
        AccountDeliverability::remove(name);
        ReturnsMailbox::remove(name);
        SendingPlans::remove(name);
    });
    emit ChangeNotifier::instance().accountsChanged();
}

WizardResult saveWizard(const WizardSave& save)
{
    WizardResult result;
    // The option texts are checked before anything is written, since parse below works on the same
    // texts. A negative index means that all of them are valid.
    result.invalidOption = SendingOptionsService::firstInvalid(save.optionTexts);
    if (result.invalidOption >= 0) {
        result.outcome = SaveOutcome::InvalidOptions;
        return result;
    }
    result.outcome = atomicSave([&] {
        // The options are stored before the account's outcome is known. That holds only because a
        // refusal returned further down makes atomicSave undo this write too.
        SendingOptionsService::save(SendingOptionsService::parse(save.optionTexts, save.ticks));
        const SaveOutcome outcome =
            save.updateExisting ? rewrite(save.account) : insert(save.account);
        if (outcome != SaveOutcome::Saved)
            return outcome;
        // A policy that is not given leaves the stored one as it is, whereas a returns mailbox
        // that is not given is removed below.
        if (save.sendingPolicy)
            SendingPolicyService::save(*save.sendingPolicy);
        AccountDeliverability::save(save.account.name, save.deliverability);
        if (save.returnsMailbox)
            ReturnsMailbox::save(save.account.name, *save.returnsMailbox);
        else
            ReturnsMailbox::remove(save.account.name);
        // Comes after the account is stored, so entries are switched only to an account that was
        // accepted, and the switch is rolled back with the rest if it fails.
        if (save.replaceFor)
            EntryService::replaceAccount(*save.replaceFor, save.account.name);
        return outcome;
    });
    // Called for its signal alone; the outcome is already in the result.
    announced(result.outcome);
    return result;
}

} // namespace AccountService
} // namespace corvane
