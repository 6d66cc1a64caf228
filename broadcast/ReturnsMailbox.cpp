/*
 * Stores one returns mailbox per delivery account and converts between its table row and
 * ReturnsMailboxSettings. Reading repairs gaps with defaults, while saving trims the text fields,
 * protects the password and replaces the whole row. The check in problem is separate: save does
 * not call it, so a caller that wants bad settings refused has to ask problem first.
 */
#include "broadcast/ReturnsMailbox.h"

#include "broadcast/BroadcastSql.h"
#include "core/PasswordVault.h"
#include "datastore/Statement.h"

namespace corvane {

void ReturnsMailboxSettings::setPassword(const QString& clear)
{
    storedPassword = PasswordVault::protect(clear);
}

QString ReturnsMailboxSettings::clearPassword() const
{
    return PasswordVault::unprotect(storedPassword, QStringLiteral("in the delivery account"));
}

namespace ReturnsMailbox {

std::optional<ReturnsMailboxSettings> read(const QString& account)
{
    // The column order here fixes the indexes used below, so a column added in the middle shifts
    // all those after it.
    Statement row = BroadcastSql::prepare(
        QStringLiteral("SELECT ImapServer, ImapPort, ImapUser, ImapPassword, ImapFolder, "
                       "AfterProcessing, MoveFolder FROM ReturnsMailbox WHERE BroadAccount=? "
                       "LIMIT 1"),
        {account});
    if (!row.step())
        return std::nullopt;
    ReturnsMailboxSettings s;
    s.server = row.text(0);
    s.port = int(row.integer(1));
    s.user = row.text(2);
    s.storedPassword = row.text(3);
    // A row without a folder reads as INBOX, the same fallback save applies before writing.
    s.folder = row.text(4).isEmpty() ? QStringLiteral("INBOX") : row.text(4);
    // An unknown or empty word becomes MarkRead, which neither moves nor deletes the message.
    s.after = afterOf(row.text(5)).value_or(AfterProcessing::MarkRead);
    s.moveFolder = row.text(6);
    return s;
}

void save(const QString& account, const ReturnsMailboxSettings& s)
{
    // A password that came from read is already protected and passes through unchanged; protecting
    // it again would make clearPassword return the protected form instead of the clear text.
    const QString password = PasswordVault::isProtected(s.storedPassword)
                                 ? s.storedPassword
                                 : PasswordVault::protect(s.storedPassword);
    const QString folder =
        s.folder.trimmed().isEmpty() ? QStringLiteral("INBOX") : s.folder.trimmed();
    // The old row is deleted and a new one inserted as one unit, so a failed insert does not cost
    // the account its earlier settings.
    BroadcastSql::atomically([&] {
        remove(account);
        BroadcastSql::run(
            QStringLiteral("INSERT INTO ReturnsMailbox (BroadAccount, ImapServer, ImapPort, "
                           "ImapUser, ImapPassword, ImapFolder, AfterProcessing, MoveFolder) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
            {account, s.server.trimmed(), s.port, s.user.trimmed(), password, folder,
             afterWord(s.after), s.moveFolder.trimmed()});
    });
}

void remove(const QString& account)
{
    BroadcastSql::run(QStringLiteral("DELETE FROM ReturnsMailbox WHERE BroadAccount=?"), {account});
}

QString problem(const ReturnsMailboxSettings& s)
{
    // Checks run in a fixed order and the first failure is the one reported. Names are judged
    // after trimming, as save stores them, but the password is not trimmed because spaces may
    // belong to it.
    if (s.server.trimmed().isEmpty())
        return QStringLiteral("The returns mailbox needs an IMAP server.");
    if (s.port < 1 || s.port > 65535)
        return QStringLiteral("The IMAP port must be a number from 1 to 65535.");
    if (s.user.trimmed().isEmpty() || s.storedPassword.isEmpty())
        return QStringLiteral("The returns mailbox needs a user name and a password.");
    if (s.after == AfterProcessing::Move && s.moveFolder.trimmed().isEmpty())
        return QStringLiteral("Moving processed returns needs a folder to move them to.");
    return QString();
}

QString afterWord(AfterProcessing after)
{
    switch (after) {
    case AfterProcessing::MarkRead:
        return QStringLiteral("read");
    case AfterProcessing::Move:
        return QStringLiteral("move");
    case AfterProcessing::Delete:
        return QStringLiteral("delete");
    }
    // Reached only by a value outside the enumeration; it gives the same word as MarkRead.
    return QStringLiteral("read");
}

std::optional<AfterProcessing> afterOf(const QString& word)
{
    // Trimming and lowering let a stored " Move " still match "move".
    const QString w = word.trimmed().toLower();
    if (w == QLatin1String("read"))
        return AfterProcessing::MarkRead;
    if (w == QLatin1String("move"))
        return AfterProcessing::Move;
    if (w == QLatin1String("delete"))
        return AfterProcessing::Delete;
    return std::nullopt;
}

} // namespace ReturnsMailbox
} // namespace corvane
