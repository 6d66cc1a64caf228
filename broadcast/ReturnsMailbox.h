#pragma once

#include <QString>

#include <optional>

namespace corvane {

/// What happens to a return once its effect is stored.
enum class AfterProcessing { MarkRead, Move, Delete };

/// The mailbox where an account's bounces and complaints arrive, read over IMAP. The password
/// is kept only in its stored form, protected as the SMTP password is.
struct ReturnsMailboxSettings
{
    QString server;
    int port = 993; // TLS from the first byte; other ports use STARTTLS
    QString user;
    QString storedPassword;
    QString folder = QStringLiteral("INBOX");
    AfterProcessing after = AfterProcessing::MarkRead;
    QString moveFolder; // where processed returns go with AfterProcessing::Move

    /// Sets the password from its clear text (stored protected).
    void setPassword(const QString& clear);
    /// The clear password; throws corvane::Error when the stored form cannot be read.
    QString clearPassword() const;
};

/// The returns mailbox of each delivery account (optional), kept in ReturnsMailbox keyed by
/// the account's name.
namespace ReturnsMailbox {

/// The account's mailbox (letter case of the name ignored), if one is set.
std::optional<ReturnsMailboxSettings> read(const QString& account);
/// Stores the account's mailbox, replacing what was stored; a plain stored password is
/// protected first.
void save(const QString& account, const ReturnsMailboxSettings& settings);
/// Forgets the account's mailbox.
void remove(const QString& account);

/// "" when the settings can be stored, else what is wrong: no server, user or password, a
/// port out of range, or moving without a folder to move to.
QString problem(const ReturnsMailboxSettings& settings);

/// The word stored for each choice: "read", "move", "delete".
QString afterWord(AfterProcessing after);
std::optional<AfterProcessing> afterOf(const QString& word);

} // namespace ReturnsMailbox
} // namespace corvane
