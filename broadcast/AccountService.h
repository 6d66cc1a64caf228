#pragma once

#include "broadcast/AccountDeliverability.h"
#include "broadcast/AccountSecurity.h"
#include "broadcast/EntryService.h"
#include "broadcast/ReturnsMailbox.h"
#include "broadcast/SendingOptions.h"
#include "broadcast/SendingPolicy.h"

#include <QList>
#include <QString>

#include <optional>

namespace corvane {

/// A delivery account: a row of DeliverAccount. The password is kept only in its stored form
/// (protected at rest); clearPassword() unprotects it for the moment it is needed.
struct DeliveryAccount
{
    QString name; // BroadAccount
    QString description;
    QString from;                // sender address
    QString reply;               // reply-to address
    QString smtp;                // outgoing mail server host
    bool authentication = false; // AuthenOp: the server wants a login
    QString userName;
    QString storedPassword; // as kept in the database: "enc:v1:..." (or plain from old files)
    int port = 0;           // the server's port; 0: the global port of the sending options
    ConnectionSecurity security = ConnectionSecurity::Automatic;

    /// Sets the password from its clear text (stored protected).
    void setPassword(const QString& clear);
    /// The clear password; throws corvane::Error when the stored form cannot be read.
    QString clearPassword() const;
};

/// A name and description, as the account lists show them.
struct AccountSummary
{
    QString name;
    QString description;
};

/// Delivery accounts and the wizard's combined save. Names are unique without regard to
/// letter case; every change runs in one transaction.
namespace AccountService {

enum class SaveOutcome {
    Saved,
    EmptyName,
    DuplicateName,
    InvalidOptions,
    NoSuchAccount,
    InvalidAddress,  // the sender or reply-to address is not one (addressProblem says which)
    InvalidSecurity, // a port out of range, or no encryption to another computer
};

/// Title of the account windows' message boxes.
QString title();
/// The warning for a name already taken.
QString duplicateMessage();

/// "" when the account's sender and reply-to addresses are addresses, else the warning that
/// names the wrong one (the sender first).
QString addressProblem(const DeliveryAccount& account);
/// "" when the account's port and security can be stored, else what is wrong.
QString securityProblem(const DeliveryAccount& account);

/// Every account in the order they were created.
QList<AccountSummary> accounts();
bool exists(const QString& name);
/// The first account of that name (letter case ignored), if any.
std::optional<DeliveryAccount> find(const QString& name);

/// Stores a new account; a plain stored password is protected first. The name is checked
/// first (empty, taken), then the addresses, then the port and security.
SaveOutcome create(const DeliveryAccount& account);
/// Stores a new account and its deliverability settings (and its returns mailbox, when one is
/// given) in one transaction.
SaveOutcome create(const DeliveryAccount& account, const Deliverability& settings,
                   const std::optional<ReturnsMailboxSettings>& returns = std::nullopt);
/// Rewrites every field of the account of that name; a plain stored password is protected.
SaveOutcome update(const DeliveryAccount& account);
/// Deletes the account, its deliverability settings and returns mailbox; entries that name it
/// keep the name.
void remove(const QString& name);

/// What the wizard's "OK" (or "Next >>") stores.
struct WizardSave
{
    OptionTexts optionTexts; // the five number boxes as typed
    OptionTicks ticks;       // the three option boxes
    DeliveryAccount account;
    bool updateExisting = false;                // view mode: the account is rewritten, not added
    std::optional<EntryKey> replaceFor;         // replace mode: the entry that gets the new account
    std::optional<SendingPolicy> sendingPolicy; // the options page's policy; none: kept as it is
    Deliverability deliverability;              // the unsubscribe and DKIM page
    std::optional<ReturnsMailboxSettings> returnsMailbox; // the returns page; none: no mailbox
};
struct WizardResult
{
    SaveOutcome outcome = SaveOutcome::Saved;
    int invalidOption = -1; // the first wrong number box (see SendingOptionsService)
};
/// Checks the five numbers, then stores the options, the account, the sending policy, the
/// account's deliverability settings and returns mailbox (and in replace mode gives the entry
/// the new account) in one transaction. Nothing is stored when a number is wrong, the name is
/// empty or taken (creating), or the account is gone (updating), nor when a write fails
/// (the Error is thrown on).
WizardResult saveWizard(const WizardSave& save);

} // namespace AccountService
} // namespace corvane
